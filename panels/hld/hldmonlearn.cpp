// The HLD form's infrared learning (code and protocol), Test and Step, and
// the code-set and setup files of the Select Codesets page.
#include "panels/hld/hldmon.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/xibutton/xibutton.h"
#include "link/datafolder.h"
#include "panels/hld/hlddefine.h"
#include "panels/hld/hldfiles.h"
#include "panels/hld/hldlearn.h"
#include "panels/hld/hldwidgets.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>

namespace {
using hld_ui::makeXiButton;

// The folder the file dialogs start in and the Save button writes to: the
// user's own data folder.
QString dataFolder() { return QFileInfo(DataFilePath(QStringLiteral("Protocol.ini"))).absolutePath(); }

// Runs a file dialog of the Select Codesets page in the data folder.
bool chooseDataFile(TFileDialog& dialog, QWidget* parent, const QString& title, const QString& ext, const QString& filter)
{
    dialog.Title = title;
    dialog.DefaultExt = ext;
    dialog.Filter = filter;
    dialog.InitialDir = dataFolder();
    // Callers go on only when this returns true, and then read the chosen path from
    // dialog.FileName.
    return dialog.Execute(parent);
}
} // namespace

// Adds the file and learn buttons to the code-set groups, builds the learn box, wires the protocol
// page's Accept and Cancel, and creates the learning machine. CS_DefBox, CS_CSBox, CS_ManuID and
// ProtocolPage must already exist, because the buttons and hooks use them.
void THLDFrm::buildLearnBox()
{
    CS_LoadBtn = makeXiButton(CS_DefBox, "CS_LoadBtn", QStringLiteral("Load"), {318, 25, 60, 26});
    LoadCfgBtn = makeXiButton(CS_DefBox, "LoadCfgBtn", QStringLiteral("Load All"), {516, 25, 68, 26});
    SaveCfgBtn = makeXiButton(CS_DefBox, "SaveCfgBtn", QStringLiteral("Save All"), {590, 25, 66, 26});
    connect(CS_LoadBtn, &TXiButton::clicked, this, &THLDFrm::CS_LoadBtnClick);
    connect(LoadCfgBtn, &TXiButton::clicked, this, &THLDFrm::LoadCfgBtnClick);
    connect(SaveCfgBtn, &TXiButton::clicked, this, &THLDFrm::SaveCfgBtnClick);

    CS_LearnCodeBtn = makeXiButton(CS_CSBox, "CS_LearnCodeBtn", QStringLiteral("Learn"), {356, 25, 66, 26});
    CS_TestCodeBtn = makeXiButton(CS_CSBox, "CS_TestCodeBtn", QStringLiteral("Test"), {428, 25, 60, 26});
    CS_StepCodeBtn = makeXiButton(CS_CSBox, "CS_StepCodeBtn", QStringLiteral("Step"), {494, 25, 60, 26});
    CS_LearnProtocolBtn =
        makeXiButton(CS_CSBox, "CS_LearnProtocolBtn", QStringLiteral("Learn Protocol"), {520, 63, 134, 26});
    connect(CS_LearnCodeBtn, &TXiButton::clicked, this, &THLDFrm::CS_LearnCodeBtnClick);
    connect(CS_TestCodeBtn, &TXiButton::clicked, this, &THLDFrm::CS_TestCodeBtnClick);
    connect(CS_StepCodeBtn, &TXiButton::clicked, this, &THLDFrm::CS_StepCodeBtnClick);
    connect(CS_LearnProtocolBtn, &TXiButton::clicked, this, &THLDFrm::CS_LearnProtocolBtnClick);

    CS_RCBox = new QGroupBox(QStringLiteral("Learn Code"), CS_CSBox);
    CS_RCBox->setObjectName(QStringLiteral("CS_RCBox"));
    CS_RCBox->setGeometry(10, 98, 644, 100);
    lblLearn = NewPlainLabel(CS_RCBox);
    lblLearn->setObjectName(QStringLiteral("lblLearn"));
    lblLearn->setGeometry(10, 22, 220, 22);
    LearnBar = new QProgressBar(CS_RCBox);
    LearnBar->setObjectName(QStringLiteral("LearnBar"));
    LearnBar->setGeometry(10, 60, 300, 20);
    LearnBar->setRange(0, 100);
    LearnBar->setTextVisible(false);
    auto* codeLabel = NewPlainLabel(QStringLiteral("Code:"), CS_RCBox);
    codeLabel->setObjectName(QStringLiteral("lblRCCode"));
    codeLabel->setGeometry(240, 22, 44, 22);
    CS_RCCodeValue = new QLineEdit(CS_RCBox);
    CS_RCCodeValue->setObjectName(QStringLiteral("CS_RCCodeValue"));
    CS_RCCodeValue->setGeometry(284, 22, 60, 22);
    auto* devLabel = NewPlainLabel(QStringLiteral("Device ID:"), CS_RCBox);
    devLabel->setObjectName(QStringLiteral("lblRCDevID"));
    devLabel->setGeometry(356, 22, 76, 22);
    CS_RCDevID = new QLineEdit(CS_RCBox);
    CS_RCDevID->setObjectName(QStringLiteral("CS_RCDevID"));
    CS_RCDevID->setGeometry(432, 22, 70, 22);
    for (QLineEdit* e : {CS_RCCodeValue, CS_RCDevID}) {
        e->setReadOnly(true);
        e->setPalette(QApplication::palette(e));
        e->setFont(font());
    }
    CS_LearnAcceptBtn = makeXiButton(CS_RCBox, "CS_LearnAcceptBtn", QStringLiteral("Accept"), {330, 56, 90, 28});
    CS_LearnAddBtn = makeXiButton(CS_RCBox, "CS_LearnAddBtn", QStringLiteral("Add && Next"), {428, 56, 110, 28});
    CS_LearnCancelBtn = makeXiButton(CS_RCBox, "CS_LearnCancelBtn", QStringLiteral("Cancel"), {546, 56, 86, 28});
    connect(CS_LearnAcceptBtn, &TXiButton::clicked, this, &THLDFrm::CS_LearnAcceptBtnClick);
    connect(CS_LearnAddBtn, &TXiButton::clicked, this, &THLDFrm::CS_LearnAddBtnClick);
    connect(CS_LearnCancelBtn, &TXiButton::clicked, this, &THLDFrm::CS_LearnCancelBtnClick);
    // The box stays hidden until a code is learned; this call also shrinks CS_CSBox to its short
    // height.
    showLearnBox(false);

    connect(ProtocolPage->PE_AcceptBtn, &TXiButton::clicked, this, &THLDFrm::PE_AcceptBtnClick);
    connect(ProtocolPage->PE_CancelBtn, &TXiButton::clicked, this, &THLDFrm::PE_CancelBtnClick);

    // The machine is given only these callbacks and the values prepareLearning sets, so its
    // effects on the form come through here.
    HldLearnMachine::Hooks h;
    h.queue = [this](const QString& c) { QueueCommand(c); };
    h.error = [this](int n) { ShowDeviceError(n); };
    h.replyError = [this](const QString& t) { ShowReplyError(t); };
    h.text = [this](const QString& t) { lblLearn->setText(t); };
    h.connected = [this] { ShowStatus(QStringLiteral("CONNECTED")); };
    h.complete = [this] { enableLearnResultButtons(); };
    h.aborted = [this] {
        showLearnBox(false);
        ShowCodeSelectForEditing();
    };
    // A key without a code leaves the entry and both result fields as they were. The code is cut
    // to eight bits for the entry but shown in full. The manufacturer is shown whenever it is
    // present, with or without a code.
    h.keyLearned = [this](const LearnedKey& k) {
        if (k.code) {
            m_learnEntry.Code = quint8(*k.code);
            CS_RCCodeValue->setText(QString::number(*k.code));
            CS_RCDevID->setText(QString::number(k.device));
        }
        if (k.manufacturer) CS_ManuID->setText(QString::number(*k.manufacturer));
    };
    // p counts from 1 into the protocol library, so protocol p sits at index p-1 of both lists;
    // finding one enables Accept on the protocol page.
    h.protocolFound = [this](int p) {
        ProtocolPage->ShowProtocol(m_protocols.at(p - 1));
        ProtocolPage->PE_EditName->setText(m_protocolNames.value(p - 1));
        ProtocolPage->PE_AcceptBtn->setEnabled(true);
    };
    h.repeatCaptured = [this] { enableLearnResultButtons(); };
    m_learn = std::make_unique<HldLearnMachine>(h);
    // Follows the unit's busy mark only while learning. Busy means the unit is sampling the
    // handset, and the return to not busy shows Calculating. The label is copied to the protocol
    // page so both views read the same.
    connect(engine(), &DeviceEngine::unitBusyChanged, this, [this](bool busy) {
        if (m_learn->state() == lsIdle) return;
        if (busy) showSampling();
        else lblLearn->setText(QStringLiteral("Calculating"));
        ProtocolPage->PE_lblLearn->setText(lblLearn->text());
    });
}

// A second protocol sample asks for a different button; every other learning state asks for a
// press.
void THLDFrm::showSampling()
{
    // The unit samples the handset while it is busy.
    lblLearn->setText(m_learn->state() == lsProtocolAgain ? QStringLiteral("Different Button")
                                                          : QStringLiteral("Press Button"));
}

const HldLearnMachine& THLDFrm::learning() const { return *m_learn; }

// Does nothing when no learning runs. Otherwise it tells the machine, shows an error in the label
// and puts back whichever views the learning had taken over.
void THLDFrm::abandonLearning()
{
    if (m_learn->state() == lsIdle) return;
    m_learn->Abandon();
    lblLearn->setText(QStringLiteral("Learn Error"));
    showLearnBox(false);
    if (m_editing) ShowCodeSelectForEditing();
    // The learn panel showing on the protocol page is how a protocol learn is recognised here.
    if (!ProtocolPage->PE_LearnPanel->isHidden()) endProtocolLearning();
}

void THLDFrm::showLearnBox(bool on)
{
    // The code group grows by the learn box while it shows.
    CS_CSBox->resize(CS_CSBox->width(), on ? 206 : 110);
    CS_RCBox->setVisible(on);
}

void THLDFrm::showPageQuietly(QWidget* page)
{
    // The learning moves between its pages itself: what a change of page by
    // the user does (cancelling the code-set edit that the learning works
    // for) must not happen here.
    const QSignalBlocker quiet(PageControl);
    // The blocker releases PageControl's signals when it goes out of scope at the end of this
    // method.
    PageControl->setCurrentWidget(page);
}

void THLDFrm::enableLearnResultButtons()
{
    CS_LearnAcceptBtn->setEnabled(true);
    // Add & Next needs a following button: index 34 gives 35 < 36 and enables it, while index 35
    // gives 36 and leaves it off.
    CS_LearnAddBtn->setEnabled(CS_ButtonSel->currentIndex() + 1 < 36);
}

void THLDFrm::showLearnProgress()
{
    LearnBar->setValue(m_learn->progress());
    ProtocolPage->PE_LearnBar->setValue(m_learn->protocolProgress());
}

// Copies what the machine cannot read itself: the chosen protocol item, the working slot's second
// device and character masks, the same masks of the library's second protocol (empty when the
// library has fewer than two) and the library size. Each start of learning calls this first, so
// the values match the current slot.
void THLDFrm::prepareLearning()
{
    m_learn->protocolItem = CS_Protocol->currentIndex();
    m_learn->slotMasks = {m_work.Protocol.DeviceData[1], m_work.Protocol.CharData[1]};
    m_learn->protocol2Masks = m_protocols.size() > 1
                                  ? IrInvertMasks{m_protocols.at(1).DeviceData[1], m_protocols.at(1).CharData[1]}
                                  : IrInvertMasks{};
    m_learn->libraryCount = int(m_protocols.size());
}

bool THLDFrm::ParseLRN(const QString& line)
{
    // The machine parses first; the form then refreshes from the state the machine is left in,
    // whether or not the line was handled.
    const bool handled = m_learn->ParseLRN(line);
    // The busy mark may come in the same read as the reply before it.
    if (engine()->unitBusy() && m_learn->state() != lsIdle) showSampling();
    showLearnProgress();
    ProtocolPage->PE_lblLearn->setText(lblLearn->text());
    // When the reply ends a protocol learn, the form leaves the protocol page without triggering
    // the page-change handling.
    if (m_learn->state() == lsIdle && PageControl->currentWidget() == TS_Protocol) showPageQuietly(TS_CodeSet);
    return handled;
}

// Locks the button choice and its fields while a code is learned, since m_learnEntry was copied
// from the selected button and is copied back to it.
void THLDFrm::ShowCodeSelectForLearning()
{
    showLearnBox(true);
    for (QWidget* w : std::initializer_list<QWidget*>{CS_ButtonSel, CS_CodeValue, CS_NoFuncCB, CS_AutoRepeatCB,
                                                      CS_RepeatCodeCB, CS_LearnCodeBtn, CS_TestCodeBtn,
                                                      CS_StepCodeBtn, CS_LearnProtocolBtn})
        w->setEnabled(false);
    EnableCodeSetFields(false);
}

void THLDFrm::ShowCodeSelectForEditing()
{
    // ShowCodeSelect redraws the selection, and then the four learn and test buttons come back on.
    ShowCodeSelect();
    for (QWidget* w : std::initializer_list<QWidget*>{CS_LearnCodeBtn, CS_TestCodeBtn, CS_StepCodeBtn, CS_LearnProtocolBtn})
        w->setEnabled(true);
}

// ---------------------------------------------------------------- code learning

void THLDFrm::CS_LearnCodeBtnClick()
{
    if (ProgrammingRefused()) return;
    ShowCodeSelectForLearning();
    // The result buttons stay off until the machine's complete or repeatCaptured hook enables
    // them.
    CS_LearnAcceptBtn->setEnabled(false);
    CS_LearnAddBtn->setEnabled(false);
    CS_RCCodeValue->clear();
    // Starts with the slot's device ID; the keyLearned hook replaces it when a code arrives.
    CS_RCDevID->setText(CS_DevID->text());
    // The entry is taken before prepareLearning and the start, so a learned code lands on a copy
    // of the current button.
    m_learnEntry = selectedButton();
    prepareLearning();
    m_learn->StartCodeLearning();
    showLearnProgress();
}

void THLDFrm::CS_LearnAcceptBtnClick()
{
    // Accept stores the learned entry on the selected button and returns the page to editing. The
    // code field shows m_learnEntry.Code, which is the learned value cut to eight bits.
    MarkCodeSetEdited(2);
    CS_CodeValue->setText(QString::number(m_learnEntry.Code));
    selectedButton() = m_learnEntry;
    m_learn->Accept();
    showLearnBox(false);
    ShowCodeSelectForEditing();
}

void THLDFrm::CS_LearnAddBtnClick()
{
    selectedButton() = m_learnEntry;
    // The learned code must reach the unit with the next save.
    MarkCodeSetEdited(2);
    const int item = CS_ButtonSel->currentIndex();
    // At index 35, the last button, the entry is only stored and the result buttons are turned
    // off. Otherwise the selection moves on and learning restarts for the next button from that
    // button's own stored entry.
    if (item < 35) {
        CS_ButtonSel->setCurrentIndex(item + 1);
        ShowCodeSelectForLearning();
        m_learnEntry = selectedButton();
        ShowButtonCode();
        CS_RCCodeValue->clear();
        prepareLearning();
        m_learn->StartNextCode();
        showLearnProgress();
    }
    CS_LearnAcceptBtn->setEnabled(false);
    CS_LearnAddBtn->setEnabled(false);
}

void THLDFrm::CS_LearnCancelBtnClick()
{
    m_learn->Cancel();
    showLearnBox(false);
    ShowCodeSelectForEditing();
}

// Sends SND: followed by HexByte of the selected button's stored code; nothing in the form
// changes.
void THLDFrm::CS_TestCodeBtnClick() { QueueCommand(QStringLiteral("SND:") + HexByte(selectedButton().Code)); }

void THLDFrm::CS_StepCodeBtnClick()
{
    ButtonCode& e = selectedButton();
    // NextFreeCode picks the next code from the working slot after the current one. The new code
    // is shown, sent with SND: so the user can try it, and marked as a codes change.
    e.Code = quint8(NextFreeCode(m_work, e.Code));
    CS_CodeValue->setText(QString::number(e.Code));
    QueueCommand(QStringLiteral("SND:") + HexByte(e.Code));
    MarkCodeSetEdited(2);
}

// ---------------------------------------------------------------- protocol learning

void THLDFrm::CS_LearnProtocolBtnClick()
{
    if (ProgrammingRefused()) return;
    // Turns the protocol page into the learn view. The selector goes to its first item, the name
    // field shows Learn Protocol, and the editor, save and flag controls are hidden or disabled.
    // Only Cancel is live until the protocolFound hook enables Accept.
    HldProtocolPage* pe = ProtocolPage;
    pe->PE_ProtocolSel->setCurrentIndex(0);
    pe->PE_EditName->setText(QStringLiteral("Learn Protocol"));
    pe->PE_EditName->show();
    pe->PE_ProtocolSel->hide();
    pe->PE_LearnPanel->show();
    pe->PE_SaveBtn->hide();
    pe->PE_SaveAsBtn->hide();
    pe->PE_Panel->setEnabled(false);
    pe->PE_EditFlagBox->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{pe->PE_FlagValue, pe->PE_EditFlagBtn, pe->PE_AcceptBtn})
        w->setEnabled(false);
    pe->PE_CancelBtn->setEnabled(true);
    // The protocol tab is made visible first, since showPageQuietly only switches to it.
    PageControl->setTabVisible(PageControl->indexOf(TS_Protocol), true);
    showPageQuietly(TS_Protocol);
    prepareLearning();
    m_learn->StartProtocolLearning();
    showLearnProgress();
}

// Undoes the learn view. It goes back to the code-set page only when the protocol page is still
// current, so a user who moved away stays where they are.
void THLDFrm::endProtocolLearning()
{
    HldProtocolPage* pe = ProtocolPage;
    pe->PE_EditName->hide();
    pe->PE_ProtocolSel->show();
    pe->PE_LearnPanel->hide();
    // The page is the editor again.
    pe->PE_SaveAsBtn->show();
    pe->PE_Panel->setEnabled(true);
    pe->PE_FlagValue->setEnabled(true);
    pe->PE_EditFlagBtn->setEnabled(true);
    if (PageControl->currentWidget() == TS_Protocol) showPageQuietly(TS_CodeSet);
}

void THLDFrm::PE_AcceptBtnClick()
{
    m_learn->AcceptProtocol();
    const int p = m_learn->detectedProtocol();
    // p counts from 1; a result outside the library ends the learn view without touching the slot.
    if (p >= 1 && p <= m_protocols.size()) {
        CS_Protocol->setCurrentIndex(p - 1);
        ProtocolPage->PE_ProtocolSel->setCurrentIndex(p - 1);
        // The page's working copy of protocol p is taken once its selector is set, and becomes the
        // slot's protocol.
        IrProtocol protocol = ProtocolPage->working();
        // Without flag bit 0x200, the second repeat space is cleared in the copy.
        if (!(protocol.Flags & 0x200)) protocol.RepeatSpace[1] = 0;
        m_work.Protocol = protocol;
        const IrDecoded& d = m_learn->decoded();
        // Protocols 7, 8 and 10 carry a two-byte device ID: D1 = 0x34 and D2 = 0x12 give 0x1234 =
        // 4660. The other protocols use D1 alone.
        const bool wide = p == 7 || p == 8 || p == 10;
        m_work.DeviceID = quint16(wide ? d.D2 * 256 + d.D1 : d.D1);
        CS_DevID->setText(QString::number(m_work.DeviceID));
        CS_RCDevID->setText(CS_DevID->text());
        // Only protocol 8 has a manufacturer ID, built the same way from M2 and M1, and only then
        // are its field and label shown.
        if (p == 8) {
            m_work.ManufacturerID = quint16(d.M2 * 256 + d.M1);
            CS_ManuID->setText(QString::number(m_work.ManufacturerID));
        }
        CS_ManuID->setVisible(p == 8);
        lblManu->setVisible(p == 8);
        ShowCodeSelectForEditing();
        // Marks the header part changed, since the protocol and device ID were set.
        MarkCodeSetEdited(1);
    }
    endProtocolLearning();
}

void THLDFrm::PE_CancelBtnClick()
{
    m_learn->CancelProtocol();
    endProtocolLearning();
}

// ---------------------------------------------------------------- files

void THLDFrm::CS_LoadBtnClick()
{
    if (ProgrammingRefused()) return;
    TOpenDialog dialog;
    if (!chooseDataFile(dialog, this, QStringLiteral("Load New CodeSet"), QStringLiteral("irc"),
                        QStringLiteral("Codeset Files|*.irc|All Files|*.*")))
        return;
    // With no current item the combo reports -1, so the file goes into slot 0.
    const int n = std::max(0, CS_CodeSetBox->currentIndex());
    QString error;
    // The file is read straight into the slot; on failure only the error text is shown and nothing
    // is sent.
    if (!ReadCodeSetFile(dialog.FileName, m_slots[size_t(n)], m_protocols, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        return;
    }
    LoadedSlotToUnit(n, true);
    ClearCodeSetEditFlags();
    ShowSlotDetails();
}

void THLDFrm::LoadedSlotToUnit(int n, bool highlighted)
{
    ShowSlotRow(n);
    if (highlighted) {
        // Clear and Edit follow whether the loaded slot is defined; other slots leave the buttons
        // alone.
        CS_ClearBtn->setEnabled(m_slots[size_t(n)].defined());
        CS_EditBtn->setEnabled(m_slots[size_t(n)].defined());
    }
    SendCodeSetHeader(n);
    SendCodeSetCodes(n);
}

void THLDFrm::LoadCfgBtnClick()
{
    if (ProgrammingRefused()) return;
    TOpenDialog dialog;
    if (!chooseDataFile(dialog, this, QStringLiteral("Load Complete Setup"), QStringLiteral("cfg"),
                        QStringLiteral("Config Files|*.cfg|All Files|*.*")))
        return;
    SetupGlobals g;
    QString error;
    // ReadSetupFile fills all ten slots and the one-TV model directly; on failure only its error
    // text is shown.
    if (!ReadSetupFile(dialog.FileName, m_slots, g, m_unit.OneTvModel, m_protocols, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        return;
    }
    // Only what the file holds goes to the unit; a key it lacks keeps the
    // unit's own value.
    if (g.powerOnDelay) {
        m_unit.PowerOnDelay = *g.powerOnDelay;
        // Blocks the spin box's signals while it is set, so the command after it is the only one
        // sent.
        const QSignalBlocker quiet(PowerDelaySpin);
        PowerDelaySpin->setValue(m_unit.PowerOnDelay);
        QueueCommand(PowerOnDelayCommand(m_unit.PowerOnDelay));
    }
    for (int i = 0; i < 5; ++i) {
        if (!g.mapping[size_t(i)]) continue;
        m_unit.SlotMapping[size_t(i)] = *g.mapping[size_t(i)];
        SelCombo[size_t(i)]->setCurrentIndex(m_unit.SlotMapping[size_t(i)]);
        // Mapping index i goes out as source i+1: i = 0 with mapping 3 gives MAP:1=3.
        QueueCommand(QStringLiteral("MAP:%1=%2").arg(i + 1).arg(m_unit.SlotMapping[size_t(i)]));
    }
    if (g.muted) m_unit.Muted = *g.muted;
    if (g.muteLocked) m_unit.MuteIsLocked = *g.muteLocked;
    // The mute controls are refreshed from m_unit whether or not the file held either key.
    MuteLocked->setChecked(m_unit.MuteIsLocked);
    MuteButton->SetColorScheme(m_unit.Muted ? TXiButton::csNeoRose : TXiButton::csNeoSilver);
    SendMonitorSelect();
    const int highlighted = CS_CodeSetBox->currentIndex();
    // Every slot is shown and sent, header then codes, but only the highlighted one updates Clear
    // and Edit.
    for (int n = 0; n < 10; ++n) LoadedSlotToUnit(n, n == highlighted);
    ClearCodeSetEditFlags();
    ShowSlotDetails();
}

void THLDFrm::SaveCfgBtnClick()
{
    // Saving only reads the form's slots and settings, so it does not ask whether the unit allows
    // programming.
    TSaveDialog dialog;
    if (!chooseDataFile(dialog, this, QStringLiteral("Save Complete Setup"), QStringLiteral("cfg"),
                        QStringLiteral("Config Files|*.cfg|All Files|*.*")))
        return;
    if (!WriteSetupFile(dialog.FileName, m_slots, m_unit))
        MessageDlg(QStringLiteral("The setup could not be written to %1").arg(dialog.FileName), mtError, mbOK, this);
}

void THLDFrm::WriteCodeSetFileOf(int n)
{
    const CodeSetSlot& slot = m_slots[size_t(n)];
    // The name comes from the slot's description and version; an empty path means no file is
    // written.
    const QString path = DataFilePath(SafeCodeSetFileName(slot.description(), slot.version()));
    if (path.isEmpty()) return;
    // Code sets of the same description and version share a file.
    if (QFileInfo::exists(path)
        && MessageDlg(QStringLiteral("The code-set file %1 exists already. Overwrite it?").arg(QFileInfo(path).fileName()),
                      mtConfirmation, mbYesNo, this)
               != mrYes)
        return;
    // Reached only for a new file or after the user agreed to overwrite the existing one.
    if (!WriteCodeSetFile(path, slot))
        MessageDlg(QStringLiteral("The code set could not be written to %1").arg(path), mtError, mbOK, this);
}
