#pragma once
// The HVK-31 panel: the telephone hybrids HVK-31, -31X, -31R, -41, -41M and
// -41W. Its link ends every command with LF CR, identifies the unit with
// "UID:" then "SER:", "VER:", "BSV:", and polls "SRQ:", whose "STA:" answer
// carries the call state. In the telephone states (on hook, ringing, call
// connected) the panel shows the dial pad with an emulated two-line display
// and the phone book; entering the unit's settings mode reads its parameter
// dump and user set names.
#include "panels/hvk31/hvk31logic.h"
#include "panels/hvk31/phonebook.h"
#include "panels/shell/serialpanel.h"

#include <array>
#include <memory>

class QLineEdit;
class TzBigLabel;

// One parameter record as the unit has it and as edited on the panel.
struct THvk31Param {
    QString DeviceValue;
    QString EditedValue;
};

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

public slots:
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;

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

protected:
    // Filled by the settings pages, the user sets and the firmware upload.
    virtual void ShowParameters() {}
    virtual void CopyToUserSet(int set) { Q_UNUSED(set); }
    virtual void StreamFirmwareLines() {}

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

    EngineClock* m_clock;
    std::unique_ptr<EngineTimer> m_displayTimer, m_dialTimer, m_scrollTimer, m_phoneBookTimer;
    std::unique_ptr<PhoneBook> m_book;
    std::array<THvk31Param, Hvk31::kParamRecords> m_params{};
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
