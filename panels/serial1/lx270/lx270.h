#pragma once
// The LX-270 tone generator panel: the unit's status and its five commands
// on the Control page, the user sequence editor with its files and its
// transfers to and from the unit on the User Sequence page, and the link,
// firmware upload, factory serial number and the unit's baud rate on the
// Misc page, on the shared serial command engine.
#include "panels/shell/serialpanel.h"
#include "panels/serial1/lx270/userseq.h"

#include <QLabel>

class QLineEdit;
class QSpinBox;
class QTabWidget;
class TCommSettingsDlg;
class TzLed;
class TzcFancyButton;
class TzcHairLine;
class TLX270Frm;

// One channel's time line on the User Sequence page; its paint event draws
// the channel's steps.
class TSeqChannelBox : public QWidget {
    Q_OBJECT
public:
    TSeqChannelBox(TLX270Frm* panel, int channel, const QColor& colour, QWidget* parent);
    int Channel() const { return m_channel; }
    QColor BoxColour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TLX270Frm* m_panel;
    int m_channel;
    QColor m_colour;
};

// A label that reports a left click (the channel labels).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    TClickLabel(const QString& text, const char* name, QWidget* parent);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TLX270Frm : public TSerialPanel {
    Q_OBJECT
public:
    TLX270Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX270Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    // The user sequence block (the .seq file image).
    UserSequence& Sequence() { return m_seq; }
    // The block's 6480 bytes, for whoever holds the panel only as a widget.
    Q_INVOKABLE QByteArray SequenceImage() const { return m_seq.bytes(); }
    bool identUnit() const { return m_identUnit; }
    bool programming() const { return m_programming; }
    int transferBusy() const { return m_busy; }
    bool copyPending() const { return m_copyPending; }

    // Device information and pages.
    QTabWidget* PageControl1;
    QWidget* ControlTab;
    QWidget* UserSeqTab;
    QWidget* MiscSheet;

    // Control page.
    TzcFancyButton* ChannelsBtn;
    TzcFancyButton* SeqModeBtn;
    TzcFancyButton* SeqBtn;
    TzcFancyButton* SeqLoopBtn;
    TzcFancyButton* SeqRestartBtn;
    TzLed* Chan2Led;
    TzLed* Chan4Led;
    TzLed* Chan6Led;
    TzLed* Chan8Led;
    TzLed* SeqModeAutoLed;
    TzLed* SeqModeManualLed;
    TzLed* SeqEBULineUpLed;
    TzLed* SeqGLITSLineUpLed;
    TzLed* SeqBLITSLineUpLed;
    TzLed* SeqEBUChanIdLed;
    TzLed* SeqBLITSChanIdLed;
    TzLed* SeqPhaseLed;
    TzLed* SeqUserLed;
    TzLed* SeqIdentLed;
    QLabel* IdentLabel;
    TzLed* SeqLoopOffLed;
    TzLed* SeqLoopOnLed;
    TzLed* ChanActiveLeds[8];   // Chan1ActiveLed .. Chan8ActiveLed
    QLabel* SampleRate;
    QLabel* SampleWidth;
    QLabel* AudioLineUp;
    QLabel* SyncMode;
    QLabel* SyncBoard;
    TzLed* SyncLockedLed;
    QLabel* SyncLabel;

    // Misc page.
    QLabel* CurrentStateLabel;
    TzcFancyButton* C_DButton;
    TzcFancyButton* UpdateFileButton;
    TzcFancyButton* SetSNumButton;
    QLabel* SerialNumberLabel;

    // User Sequence page.
    QLineEdit* TotalDurationEdit;
    TzcFancyButton* Load;
    TzcFancyButton* Save;
    TzcFancyButton* Delete;
    TzcFancyButton* Open;
    TzcFancyButton* SaveAs;
    QSpinBox* ChannelSelect;
    TzcFancyButton* ClearChannel;
    TzcFancyButton* CopyChannel;
    QSpinBox* StepSelect;
    TzcFancyButton* AddStep;
    TzcFancyButton* InsertStep;
    TzcFancyButton* DeleteStep;
    QLineEdit* FrequencyEdit;
    QSpinBox* AmplitudeSelect;
    QLineEdit* PositionEdit;
    QLineEdit* DurationEdit;
    QLabel* SeqStatus;
    TClickLabel* ChannelLabels[8];   // Channel1Label .. Channel8Label
    TSeqChannelBox* ChanBoxes[8];    // Chan1 .. Chan8
    TzcHairLine* HairLines[5];

public slots:
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;

    void ShowCommState(int state);
    void Connect1Click();
    void Properties1Click();
    void SaveCommSettings();
    void LoadCommSettings();
    void UploadFirmware1Click();
    void SetSNumButtonClick();
    void edtSerialNumberKeyPress();
    void PageControl1Change(int index);

    void ChannelsBtnClick();
    void SeqModeBtnClick();
    void SeqBtnClick();
    void SeqLoopBtnClick();
    void SeqRestartBtnClick();

    // User sequence editor.
    void ShowSequenceStatus(int which);
    void ShowUserSequence();
    void SelectChannel();
    void ShowStep();
    void PaintChannelSteps(int channel, QPainter& painter);
    void ClearUserSequence();
    void TotalDurationEditChange();
    void FrequencyEditChange();
    void PositionEditChange();
    void DurationEditChange();
    void AmplitudeSelectChange();
    void ChannelSelectChange();
    void StepSelectChange();
    void ChannelLabelClick(int channel);
    void AddStepClick();
    void InsertStepClick();
    void DeleteStepClick();
    void ClearChannelClick();
    void CopyChannelClick();
    void OpenClick();
    void SaveAsClick();
    // Reads a .seq file into the block and shows it; false when it cannot be opened.
    bool OpenSequenceFile(const QString& path);
    // Writes the block to a .seq file; a failure is reported and leaves any old file.
    bool SaveSequenceFile(const QString& path);

    // Transfers with the unit.
    void LoadClick();
    void SaveClick();
    void DeleteClick();
    void SendSequenceStep();


protected:
    void PaintFormImage(QImage& picture) override;

private:
    void buildForm();
    void buildControlPage();
    void buildUserSeqPage();
    void buildMiscPage();
    void buildMenu();
    void installRows();
    void onTick(bool open);
    void onChainReply(const QString& query, const QString& line);
    void showProgrammingLabel();
    void setControlTabsVisible(bool on);
    void showPage(QWidget* page);
    Verdict parseStatus(const QString& line);
    Verdict userSequenceReply(const QString& line, const QString& head);
    Verdict loadDataLine(const QString& line);
    void nextChannel();
    bool queueNextStep();
    void resetAfterDelete();
    void repaintChannel(int channel);
    int selectedChannel() const;   // 0-based
    int selectedSlot() const;      // 0-based, -1 when no step is selected
    void setStepFieldsEnabled(bool on);
    void setFieldColour(QLineEdit* edit, bool red);
    void setSpin(QSpinBox* spin, int min, int max, int value);

    UserSequence m_seq;
    int m_loadRecords[UserSequence::kChannels] = {};
    bool m_programming = false;
    bool m_streamFailed = false;
    bool m_portChange = false;
    bool m_identUnit = false;
    bool m_copyPending = false;
    quint16 m_busy = 0;
    int m_updating = 0;   // > 0 while the panel itself writes the editor's fields
};
