/*
 * Declares the serial-panel form for the HLD unit and the state it keeps about that unit. Replies
 * from the unit go through DispatchReply and the Parse methods into m_unit, m_slots and the
 * protocol lists, and the Show methods copy that state onto the pages. User actions on the pages
 * queue commands back through QueueCommand. The Select Codesets page edits a copy of one slot in
 * m_work, and change flags and edit marks record which parts changed. Code and protocol learning
 * is run by an HldLearnMachine that the form drives and that reports back through hooks.
 */
#pragma once
// The HLD utility: the panel of the QN desk monitors (one or four TVs, with
// or without options) and their boot loader. The unit is walked through a
// fixed start-up by the panel's own status state (identity, settings, the
// ten infrared code-set slots), then polled; it marks itself busy with
// XOFF/XON while it works.
#include "panels/hld/hldrecords.h"
#include "panels/hld/hldsettings.h"
#include "panels/shell/serialpanel.h"

#include <array>
#include <memory>

class HldLearnMachine;
class HldProtocolPage;
class QProgressBar;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TXiButton;

class THLDFrm : public TSerialPanel {
    Q_OBJECT
public:
    THLDFrm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~THLDFrm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();
    static constexpr int kLastStartUpState = 28;

    int statusState() const { return m_state; }
    bool linkUp() const { return m_linkUp; }
    bool programmingAllowed() const { return m_programmingAllowed; }
    bool uploading() const { return m_uploading; }
    const HldSettings& unitSettings() const { return m_unit; }
    // The slot count is fixed at ten, the same count LoadCfgBtnClick walks when it sends every
    // slot to the unit.
    const std::array<CodeSetSlot, 10>& codeSets() const { return m_slots; }
    const CodeSetSlot& workingSlot() const { return m_work; }
    bool editingCodeSet() const { return m_editing; }
    const QList<IrProtocol>& protocols() const { return m_protocols; }
    const QStringList& protocolNames() const { return m_protocolNames; }
    // Dereferences m_learn, which buildLearnBox creates, so it may be called only once the form
    // has been built.
    const HldLearnMachine& learning() const;
    // The path of the user's protocol library.
    static QString ProtocolFilePath();

    // Parts named as the form's components.
    QLabel* WindowTitle;
    QTabWidget* PageControl;
    QWidget* TS_Info;
    QWidget* TS_CodeSet;
    QWidget* TS_Protocol;
    QWidget* TS_Upgrade;
    QLabel* ErrorLabel;
    QLabel* ErrorMsg;
    QMenu* PopupMenu;
    QAction* MenuDebug;
    QAction* MenuProtocolEdit;

    QGroupBox* SysInfoGroup;
    QLabel* DescriptionCap;
    QLabel* UIDCap;
    QLabel* SerialNumberCap;
    QLabel* FirmwareCap;
    QLabel* BootVersionCap;
    QLabel* Label40;
    QLineEdit* EditIdent;
    QSpinBox* PowerDelaySpin;
    QGroupBox* CtrlSelBox;
    QGroupBox* MonSelBox;
    std::array<TXiButton*, 5> CSelBtn{};   // TV1CSelBtn .. TV4CSelBtn, RadioCSelBtn
    std::array<TXiButton*, 7> MSelBtn{};   // TV1MSelBtn .. TV4MSelBtn, RadioMSelBtn, PCMSelBtn, AuxMSelBtn
    TXiButton* MuteButton;
    QCheckBox* MuteLocked;
    std::array<QGroupBox*, 5> DevSelBox{};   // TV1DevSelBox .. TV4DevSelBox, RadioDevSelBox
    // Index i shows m_unit.SlotMapping[i], which goes out as MAP:i+1=value, so the first combo is
    // mapping 1.
    std::array<QComboBox*, 5> SelCombo{};    // TV1SelCombo .. TV4SelCombo, RadioSelCombo

    QGroupBox* OptionsGroupBox;
    std::array<QRadioButton*, 3> OptSourceRadio{};   // Interlock, MixMon, MixRec (Tag 0, 1, 2)
    std::array<QRadioButton*, 3> OptMicRadio{};      // Rec, MonRec1, MonRec2
    QRadioButton* OptSrcMonPostFaderRadioButton;
    QRadioButton* OptSrcMonPreFaderRadioButton;
    QRadioButton* MonMicPostFaderRadioButton;
    QRadioButton* MonMicPrefaderRadioButton;
    QCheckBox* MICAutoMuteCheckBox;
    QCheckBox* OptMuteLockCheckBox;
    TXiButton* OptMuteButton;

    QGroupBox* CS_DefBox;
    QComboBox* CS_CodeSetBox;
    TXiButton* CS_ClearBtn;
    TXiButton* CS_EditBtn;
    TXiButton* CS_SaveBtn;
    TXiButton* CS_CancelBtn;
    QGroupBox* CS_PDBox;
    QTableWidget* CS_Grid;
    QLabel* CS_SlotInfo;
    QLineEdit* CS_Description;
    QSpinBox* CS_Version;
    QComboBox* CS_Protocol;
    QLineEdit* CS_DevID;
    QLabel* lblManu;
    QLineEdit* CS_ManuID;
    QGroupBox* CS_CSBox;
    // Its current index picks the entry that selectedButton returns; learning treats index 35 as
    // the last button.
    QComboBox* CS_ButtonSel;
    QLineEdit* CS_CodeValue;
    QCheckBox* CS_NoFuncCB;
    QCheckBox* CS_AutoRepeatCB;
    QCheckBox* CS_RepeatCodeCB;
    TXiButton* CS_LoadBtn;
    TXiButton* LoadCfgBtn;
    TXiButton* SaveCfgBtn;
    TXiButton* CS_LearnCodeBtn;
    TXiButton* CS_TestCodeBtn;
    TXiButton* CS_StepCodeBtn;
    TXiButton* CS_LearnProtocolBtn;
    QGroupBox* CS_RCBox;
    QLabel* lblLearn;
    // Range 0 to 100, filled from the learning machine's progress; the protocol page has its own
    // bar for protocol progress.
    QProgressBar* LearnBar;
    // Read-only: this field and CS_RCDevID show what the handset sent, which reaches the slot only
    // when Accept or Add & Next copies it in.
    QLineEdit* CS_RCCodeValue;
    QLineEdit* CS_RCDevID;
    TXiButton* CS_LearnAcceptBtn;
    TXiButton* CS_LearnAddBtn;
    TXiButton* CS_LearnCancelBtn;

    // The Define Protocols page's parts and handlers.
    HldProtocolPage* ProtocolPage;

    QGroupBox* ElGroupBox2;
    QLabel* BootStrapLabel;
    TXiButton* UpdateFirmwareButton;
    QGroupBox* SerialNumberGroupBox;
    QLineEdit* EditSerialNumber;
    TXiButton* SetSerialNumberBtn;

public slots:
    // This is also the path the learning machine's commands take, through its queue hook.
    void QueueCommand(const QString& command) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;

    void MenuBtnClick();
    void DebugClick();
    void MenuProtocolEditClick();
    void PowerDelaySpinChange(int value);
    void ControlButtonClick(int index);
    void MonitorButtonClick(int index);
    void MuteButtonClick();
    void MuteLockedClick();
    void SendDescription();
    void SlotComboChange(int source);
    void OptionsControlClick();
    void OptMuteButtonClick();
    void CS_ClearBtnClick();
    void CS_EditBtnClick();
    void CS_SaveBtnClick();
    void CS_CancelBtnClick();
    void CS_DescriptionExit();
    void CS_VersionExit();
    void CS_DevIDExit();
    void CS_CodeValueExit();
    void CS_ProtocolChange(bool byUser);
    void CS_ButtonSelChange();
    void CS_NoFuncCBClick();
    void CS_RepeatBoxClick(bool autoRepeatBox);
    void CS_CodeSetBoxChange();
    void SetSerialNumberBtnClick();
    void UpdateFirmwareButtonClick();
    void CS_LoadBtnClick();
    void LoadCfgBtnClick();
    void SaveCfgBtnClick();
    void CS_LearnCodeBtnClick();
    void CS_LearnAcceptBtnClick();
    void CS_LearnAddBtnClick();
    void CS_LearnCancelBtnClick();
    void CS_TestCodeBtnClick();
    void CS_StepCodeBtnClick();
    void CS_LearnProtocolBtnClick();
    void PE_AcceptBtnClick();
    void PE_CancelBtnClick();
    // The learning machine's error hook reports through this as well.
    void ShowDeviceError(int number);
    void ShowReplyError(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False while the unit lets itself be programmed; otherwise shows the
    // unit's error 5 and says so.
    bool ProgrammingRefused();
    void buildForm();
    void buildInfoPage();
    void buildOptionsGroup();
    void buildCodeSetPage();
    void buildUpgradePage();
    void wireLink();
    void setTick(int ms);

    // The status tick's command for the present state (empty: none).
    QStringList IdleCommand();
    void onTickStarting(bool open);
    void onHeadTimedOut(const QString& head);
    void LoadProtocols();

    Verdict DispatchReply(const QString& line, const QString& head);
    bool ParseUID(const QString& line);
    bool ParseVER(const QString& line);
    bool ParseBSV(const QString& line);
    bool ParseSER(const QString& line);
    bool ParseDES(const QString& line, bool query);
    bool ParsePOD(const QString& line, bool query);
    bool ParseMAP(const QString& line, bool query);
    bool ParseSRQ(const QString& line);
    Verdict ParseDWN(const QString& line, const QString& head);
    bool ParseIRP(const QString& line, const QString& headRest, bool query);
    bool ParseIRS(const QString& line, const QString& headRest, bool query);
    bool ParseOPT(const QString& line, bool query);
    void SlotsComplete();
    void ShowSlotRow(int slot);
    // A slot read from a file: its row shown (and, when highlighted, the
    // Clear and Edit buttons following it), then sent to the unit.
    void LoadedSlotToUnit(int n, bool highlighted);
    void ShowSlotMappings();
    void ShowMonitorSelect();
    void ShowControlSelect();
    void ShowOptions();
    void SendMonitorSelect();
    void SendOptions();
    void SetPagesEnabled(bool on);
    void ShowStatus(const QString& text);
    void ShowSlotDetails();
    void setFlowControl(bool on);
    void buildCodeSetEditor();
    void MarkCodeSetEdited(int mark);
    void ClearCodeSetEditFlags();
    void ShowCodeSelect();
    void ShowButtonCode();
    void EnableCodeSetFields(bool on);
    ButtonCode& selectedButton();
    void SendCodeSetHeader(int slot);
    void SendCodeSetCodes(int slot);
    // Learning and files (hldmonlearn.cpp).
    void buildLearnBox();
    // Hands the line to the learning machine, then mirrors the machine's state onto both learn
    // bars and labels.
    bool ParseLRN(const QString& line);
    void prepareLearning();
    void showLearnProgress();
    void enableLearnResultButtons();
    void ShowCodeSelectForLearning();
    void ShowCodeSelectForEditing();
    void endProtocolLearning();
    void showPageQuietly(QWidget* page);
    void showSampling();
    void showLearnBox(bool on);
    void abandonLearning();
    void WriteCodeSetFileOf(int slot);

    // The form's copy of the unit's ten code-set slots; the file loads read straight into these
    // entries before they are sent.
    std::array<CodeSetSlot, 10> m_slots;
    QList<IrProtocol> m_protocols;
    QStringList m_protocolNames;
    HldSettings m_unit;
    int m_state = 0;
    bool m_linkUp = false;
    // Exposed by programmingAllowed(). The learn, load and setup-load actions ask
    // ProgrammingRefused before starting, while Save All does not.
    bool m_programmingAllowed = false;
    bool m_uploading = false;
    bool m_updatingOptions = false;
    bool m_closingDown = false;
    std::unique_ptr<EngineTimer> m_msgTimeout;
    DispatchRow m_dwnRow;
    // The slot being edited on the Select Codesets page and its edit state.
    CodeSetSlot m_work = zeroSlot();
    bool m_editing = false;
    // Set with 1 when a learned protocol is accepted and with 2 for each learned, stepped or added
    // code; ClearCodeSetEditFlags follows every file load.
    int m_editMarks = 0;   // bit 0 header, bit 1 codes
    bool m_descriptionChanged = false;
    bool m_devIdChanged = false;
    bool m_codeChanged = false;
    bool m_versionChanged = false;
    bool m_protocolChanged = false;
    // Owned by the form and created in buildLearnBox; its hooks capture this form.
    std::unique_ptr<HldLearnMachine> m_learn;
    // Working copy of the selected button while a code is learned. The keyLearned hook writes its
    // Code, and Accept or Add & Next copy it back over selectedButton.
    ButtonCode m_learnEntry{};
};
