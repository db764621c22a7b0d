#pragma once
// The LX-280 profanity delay panel: basic settings (source, peak, sample rate
// and width, start and dump modes, mutes, output gain), the delay controls
// (delay, safe period, dump buffer length, build/exit/cough/drop/dump/bypass
// with the unit's delay state), the start-play and dump-play file lists filled
// by walking the unit's folders, front-panel lock, factory reset and firmware
// upload. Everything a panel keeps (the folder walk, the firmware check, the
// refresh flags) is its own: two LX-280 panels never share it.
#include "panels/shell/serialpanel.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TdxfCheckBox;
class TzSlideBar;
class TzcFancyButton;

// A label that acts on a click (quick-set marks, check-box captions).
class TLX280ClickLabel : public TPanelClickLabel {
    Q_OBJECT
public:
    using TPanelClickLabel::TPanelClickLabel;
};

class TLX280Frm : public TSerialPanel {
    Q_OBJECT
    // Where the play-file choices are kept: the user's "X280.Ini" (DataFilePath).
    Q_PROPERTY(QString SettingsFileName READ SettingsFileName WRITE SetSettingsFileName)
public:
    TLX280Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX280Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    // Helpers of the status reply (fields: ReplyField).
    static qint32 HexFieldToInt(const QString& text);
    static double RoundToDecimals(int n, double x);
    // Milliseconds (hexadecimal text) as seconds with at most one decimal,
    // in the desktop's number format: "2.5", "12".
    static QString SecondsText(const QString& hexMilliseconds);
    // Names of a unit's list reply, split as comma text: separated by commas
    // or blanks, a name in double quotes may hold both ("" is a quote).
    // Empty names and control characters are dropped.
    static QStringList SplitNames(const QString& text);
    // The upper delay limit in seconds for the sample rate and width texts;
    // 0 when they give no known combination.
    static double DelayLimit(const QString& sampleRate, const QString& sampleWidth);

    QString SettingsFileName() const { return m_iniPath; }
    void SetSettingsFileName(const QString& path)
    {
        m_iniPath = path;
        m_keptSection.clear();
    }

    // Views.
    QWidget* MainPanel;
    QWidget* DelayControlsPanel;
    QWidget* StartPlayPanel;
    QWidget* DumpPlayPanel;
    QLabel* MainPanelImage;

    // Basic controls.
    QComboBox* cbSource;
    QComboBox* cbPeak;
    QComboBox* cbSample;
    QComboBox* cbWidth;
    QComboBox* StartModeCombo;
    QComboBox* DumpModeCombo;
    TdxfCheckBox* cbAnaMute;
    TdxfCheckBox* cbDigMute;
    TLX280ClickLabel* lblAnaMute;
    TLX280ClickLabel* lblDigMute;
    TzSlideBar* sbOutputGain;
    QLabel* lblVolume;
    TLX280ClickLabel* lbl0;
    TLX280ClickLabel* lbl6;
    TLX280ClickLabel* lblVol30;

    // Delay controls.
    QLineEdit* SafePeriod;
    QLineEdit* BufferLength;
    QLineEdit* DelayAmount;
    QLabel* myDelayLabel;
    QLabel* LblCurrentDelay;
    QLabel* StatusLabel;
    TzcFancyButton* zBuildDelay;
    TzcFancyButton* zExitDelay;
    TzcFancyButton* zCoughStart;
    TzcFancyButton* zDropStart;
    TzcFancyButton* zDumpStart;
    TzcFancyButton* zBypass;
    QImage bigRed, bigWhite, buttonRed, buttonWhite, buttonGreen;

    // Play-file lists.
    QTreeWidget* PlayFileListView;
    QTreeWidget* DumpFileListView;
    TzcFancyButton* zOk1;
    TzcFancyButton* zOk2;

    // Menu items of this panel.
    QAction* Controls1;
    QAction* DelayControls1;
    QAction* ResettoDefaults1;
    QAction* StartPlayFile1;
    QAction* DumpPlayFile1;

    // What the status reply fills.
    QString CurrentDelayText, SetDelayText, SafePeriodText, BufferLengthText;
    QString UnitStartFile, UnitDumpFile;
    QString StartFilePath, DumpFilePath;

public slots:
    void UploadChanges1Click() override;
    void ShowView(int view) override;
    void ResettoDefaults1Click();
    void sbOutputGainChange();
    void StartPlayFile1Click();
    void DumpPlayFile1Click();
    void zOk1Click();
    void zOk2Click();
    void FileTimerTimer();
    void ListProcessTimerTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void PaintFormImage(QImage& picture) override;

private:
    enum Edit { EditDelay, EditSafe, EditBuffer };

    void buildForm();
    void buildBasicControls();
    void buildDelayControls();
    void buildPlayLists();
    void buildMenu();
    void placeView(QWidget* view);

    Verdict parseStatus(const QString& line);
    void applyDelayStatus(const QString& text);
    void applyStateWord(const QString& word);
    // True when the firmware is too old for play files (the caller tells the user).
    bool firmwareCheck(const QString& playFiles);

    // Delay controls.
    void setGlyph(TzcFancyButton* button, const QImage& glyph, const char* name);
    bool editKey(Edit which, QKeyEvent* key);
    void editConfirmed(Edit which);
    void editLeft(Edit which);
    QLineEdit* editOf(Edit which) const;
    bool& refreshOf(Edit which);
    QString& shownOf(Edit which);

    // Play files.
    void openList(bool start);
    void RequestRootFileList();
    Verdict fileListStep(const QString& line);
    Verdict folderListStep(const QString& line);
    void listChecked(QTreeWidget* list, QTreeWidgetItem* item);
    void LoadFileSelections();
    bool writeIni(const QString& section, const QString& key, const QString& value);
    QTreeWidget* activeList() const;

    std::unique_ptr<EngineTimer> m_listProcessTimer;
    std::unique_ptr<EngineTimer> m_fileTimer;
    QString m_iniPath;
    QPixmap m_viewPicture;
    bool m_iniFailLogged = false;
    // The file name the file timer last wrote (section and value), and the
    // count of settings-file writes (of every LX-280 panel) after it.
    QString m_keptSection, m_keptFileName;
    quint64 m_keptAfterWrites = 0;

    bool FirmwareCheckPending = true;
    bool SafePeriodRefresh = false;
    bool BufferLengthRefresh = false;
    bool DelayAmountRefresh = false;
    QString ShownSafePeriod, ShownBufferLength, ShownDelay;

    QStringList FolderList;
    QStringList NameList;
    bool WalkAtRoot = false;
    bool FoldersNext = false;
    bool StartListActive = true;
    bool LastTickedStart = false;
    bool m_ticking = false;   // rows ticked by program raise no check-box event
};
