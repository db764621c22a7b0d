#pragma once
// The HVK-31 panel: the telephone hybrids HVK-31, -31X, -31R, -41, -41M and
// -41W. Its link ends every command with LF CR, identifies the unit with
// "UID:" then "SER:", "VER:", "BSV:", and polls "SRQ:", whose "STA:" answer
// carries the call state. In the telephone states (on hook, ringing, call
// connected) the panel shows the dial pad with an emulated two-line display
// and the phone book; entering the unit's settings mode reads its parameter
// dump and user set names, shows them on the settings pages
// (hvk31settings.cpp) and writes the edits back with Upload Changes
// (hvk31upload.cpp), which also keeps configuration files and loads firmware.
#include "panels/hvk31/hvk31logic.h"
#include "panels/hvk31/hvk31params.h"
#include "panels/hvk31/hvk31settings.h"
#include "panels/hvk31/phonebook.h"
#include "panels/shell/serialpanel.h"

#include <array>
#include <memory>

class QLineEdit;
class TzBigLabel;

// One parameter record as the unit has it and as edited on the panel.
using THvk31Param = Hvk31::ParamRecord;

class THVK31Frm : public TSerialPanel {
    Q_OBJECT
public:
    static EnginePolicy Policy();
    static UploadParams Upload();

    THVK31Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~THVK31Frm() override;

    // ---- state the tests read
    float FirmwareVersion() const { return m_firmwareVersion; }
    bool ParamsLoaded() const { return m_paramsLoaded; }
    bool DeviceInfoShown() const { return m_deviceInfoShown; }
    const THvk31Param& Param(int index) const { return m_params.at(index); }
    const QString& DeviceSetName(int n) const { return m_deviceSetNames.at(n); }
    const QString& EditedSetName(int n) const { return m_editedSetNames.at(n); }
    // Settings: the records as the pages edit them, the bank on view, the
    // lists the description file gave, the Defaults key's mark.
    THvk31Param& EditParam(int index) { return m_params.at(index); }
    int DisplayedSet() const { return m_displayedSet; }
    bool ForceParam1() const { return m_forceParam1; }
    bool LoadingParameters() const { return m_loadingParameters; }
    const Hvk31::DescriptionLists& Lists() const { return m_lists; }
    // Lines written straight to the port whose answers are still awaited;
    // the queue waits for them.
    int DirectAnswersPending() const { return m_directPending; }
    // The page on show, null when the settings panel is hidden.
    QWidget* ShownPage() const { return m_shownPage; }
    QString LastNumber() const { return m_lastNumber; }
    PhoneBook& Book() { return *m_book; }
    bool AddingEntry() const { return m_addingEntry; }
    bool EditingEntry() const { return m_editingEntry; }
    int EditRow() const { return m_editRow; }
    // The entry a book row shows, -1 for an empty row.
    int RowEntry(int row) const { return m_rowEntry.at(row - 1); }

    // ---- parts named as their objectNames
    QWidget* DialPanel;
    QWidget* ParamPanel;
    QLabel* LCDImage;
    QLabel* LineLabel;
    QLabel* TopLineLabel;
    QLineEdit* edtNumber;
    TzBigLabel* BottomLineLabel;
    std::array<TzcFancyButton*, 10> DialBtn{};   // index = digit
    TzcFancyButton* DialDropBtn;
    TzcFancyButton* ClearBtn;
    TzcFancyButton* BookNewBtn;
    TzcFancyButton* BookDeleteBtn;
    TzcFancyButton* btnUp;
    TzcFancyButton* btnDown;
    QLabel* lblBookFile;
    struct BookRow {
        QWidget* panel;
        QLabel *desc, *number, *image, *arrow, *phoneImage, *headImage;
        QLineEdit *edtDesc, *edtBook;
    };
    std::array<BookRow, 3> Rows{};

    QAction *File1, *Open1, *Save1, *Edit1, *Standard1, *MeterSelect1, *JumperFunction1, *ShowTISettings1;
    QAction *UserSetNames1, *Mode1, *Normal1, *Settings1, *DialControls1, *Refresh1;
    QAction *AlternativePhoneBook1, *DefaultPhoneBook1;
    QMenu *CurrentTISettings1Menu, *UserTISettings1Menu, *UserDTSettings1Menu;
    std::array<QAction*, 6> SaveasUSER1{}, UserTISettings1{}, UserDTSettings1{};
    Hvk31Pages Pages;

public slots:
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;
    // Refuses (logs "Tx Refused") a command holding a control character.
    void QueueCommand(const QString& command) override;

    // ---- dial pad and display
    void DialDropBtnClick();
    void DialKeyClick(int digit);
    void ClearBtnClick();
    void TopLineLabelClick();
    void DialTimerTimer();
    void RestartDialTimer();
    void DisplayTimerTimer();
    void BookRowClick(int row);
    void ShowDialPanel(bool on);
    void ShowParamPanel(bool on);

    // ---- phone book
    void LoadPhoneBook();
    void ShowPhoneBookPage(int first);
    void btnUpClick();
    void btnDownClick();
    void BookNewBtnClick();
    void BookDeleteBtnClick();
    void PhoneBookTimerTimer();
    void AlternativePhoneBook1Click();
    void DefaultPhoneBook1Click();
    void edtNumberChange();

    void Settings1Click();

    // ---- settings mode, user sets and Upload Changes
    void Normal1Click();
    void Refresh1Click();
    void UploadChanges1Click() override;
    void SaveasUserClick(int set);
    void CurrentTISettings1Click(int tag);
    void User1DTSettings1Click(int tag);
    void ShowParamPage(QWidget* page);
    void PopupMenu1Popup();

    // ---- configuration files and firmware
    void Save1Click();
    void Open1Click();
    bool SaveConfigurationFile(const QString& path);
    void OpenConfigurationFile(const QString& path);
    void UploadFirmwareClick();

    // ---- settings pages
    void ShowParametersNow() { ShowParameters(); }
    void cbSelectRegisterChange();
    void lblCurrentTISettingsClick();
    void lblAdvancedTISettingsClick();
    void lblPage3TISettingsClick();
    void lblR0DblClick(int bit);
    void Button1Click();

protected:
    // Fills every settings control from the records of the banks on view.
    virtual void ShowParameters();
    virtual void CopyToUserSet(int set);

    void ShowView(int view) override;
    void PaintFormImage(QImage& picture) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void buildDialPanel();
    void buildBook(QWidget* parent);
    void buildMenu();
    void installRows();
    void wirePanel();
    void onTick(bool open);
    void showStateLine(const QString& name, quint32 background, bool whiteText);
    void refuse(const QString& category, const QString& line);
    Verdict statusReply(const QString& line);
    Verdict dumpReply(const QString& line);
    Verdict setNameReply(const QString& line, const QString& head);
    void endNumberEntry();
    void setText(QLabel* label, const QString& text);
    void setCaption(TzcFancyButton* button, const QString& caption);
    void endBookEdit(int row);
    QString callState() const;

    // Settings pages (hvk31settings.cpp).
    void buildSettingsPages();
    void wireSettingsPages();
    void setEdited(int index, const QString& value);
    void setEditedHex(int index, int value) { setEdited(index, HexOf(value, 4)); }
    int valueOf(int index) const;
    int tiParam(int offset) const { return Hvk31::TiParam(m_displayedSet, offset); }
    int dtParam(int offset) const { return Hvk31::DtParam(m_displayedSet, offset); }
    void showRegisterBits(int value);
    void writeRegister();
    void toneChanged();
    void jumperClicked(int box);
    bool settingsKeyFilter(QObject* watched, QEvent* event);
    // Settings mode (hvk31upload.cpp).
    void sendDirectLines(const QStringList& lines);
    void releaseDirectHold();
    bool catchDirectAnswer(const QString& line);
    bool sendDirect(const QString& line);
    // One line of Upload Changes, logged; false when it is not in its wire
    // form (refused) or could not be sent: the upload stops there.
    bool uploadLine(const QString& line, bool wireForm);

    EngineClock* m_clock;
    std::unique_ptr<EngineTimer> m_displayTimer, m_dialTimer, m_scrollTimer, m_phoneBookTimer;
    std::unique_ptr<PhoneBook> m_book;
    Hvk31::ParamTable m_params{};
    Hvk31::DescriptionLists m_lists;
    int m_displayedSet = 0;
    bool m_loadingParameters = false;
    bool m_forceParam1 = false;
    QWidget* m_shownPage = nullptr;
    int m_directPending = 0;
    bool m_directHeld = false;
    std::unique_ptr<EngineTimer> m_directTimer;
    std::array<QString, 7> m_deviceSetNames{}, m_editedSetNames{};
    std::array<int, 3> m_rowEntry{{-1, -1, -1}};
    float m_firmwareVersion = 0.0f;
    bool m_deviceInfoShown = false;
    bool m_paramsLoaded = false;
    bool m_callTimerOn = false;
    qint64 m_callStart = 0;
    QString m_lastNumber;
    bool m_addingEntry = false;
    bool m_editingEntry = false;
    int m_editRow = 0;
    bool m_scrollingUp = false;
    bool m_scrollingDown = false;
    QString m_refusedAlternative;
};
