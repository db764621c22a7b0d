/*
 * Runs the serial panel for the desktop monitor unit. It builds the info, code-set, protocol and
 * firmware pages, then drives a start-up conversation through the engine's poll supplier. At each
 * status tick IdleCommand picks the next query from m_state. DispatchReply routes each reply by
 * the head command's word to a Parse function, which fills m_unit or m_slots and advances m_state,
 * so the queries run UID, VER, BSV, SER, DES, POD, MAP and then a header and a codes read for each
 * slot. After the last slot, SlotsComplete opens the pages and polling turns to SRQ status, or to
 * LRN while learning. User edits change m_unit or the working copy m_work and queue writes through
 * QueueCommand; a lost link or a missed reply sets m_state back to 2, so start-up begins again.
 */
#include "panels/hld/hldmon.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/xibutton/xibutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "link/datafolder.h"
#include "panels/hld/hlddefine.h"
#include "panels/hld/hldlearn.h"
#include "panels/hld/hldwidgets.h"
#include "panels/hld/protocollibrary.h"
#include "panels/shell/panelparts.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace {
using hld_ui::makeGroup;
using hld_ui::makeLabel;
using hld_ui::makeXiButton;

// Version string handed to the base panel's setup in MakeSetup.
constexpr char kPanelVersion[] = "1.0";
// Status text shown at construction and again whenever the link is lost or a reply times out.
const QString kDisconnected = QStringLiteral("DISCONNECTED");
// Captions of the seven source buttons; the first five also caption the control buttons, and each
// index is the bit position the monitor button toggles in the monitor mask.
const QStringList kSourceNames = {"TV1", "TV2", "TV3", "TV4", "STB", "PC", "AUX"};
// Object names by index; each array's length matches the loop that uses it: five control buttons,
// seven monitor buttons, five device groups and five combos.
const char* const kCSelNames[] = {"TV1CSelBtn", "TV2CSelBtn", "TV3CSelBtn", "TV4CSelBtn", "RadioCSelBtn"};
const char* const kMSelNames[] = {"TV1MSelBtn", "TV2MSelBtn", "TV3MSelBtn", "TV4MSelBtn",
                                  "RadioMSelBtn", "PCMSelBtn", "AuxMSelBtn"};
const char* const kDevSelNames[] = {"TV1DevSelBox", "TV2DevSelBox", "TV3DevSelBox", "TV4DevSelBox", "RadioDevSelBox"};
const char* const kSelComboNames[] = {"TV1SelCombo", "TV2SelCombo", "TV3SelCombo", "TV4SelCombo", "RadioSelCombo"};
// Titles of the five device-select groups; ParseUID renames the first to "TV Device Select" on
// one-TV units and restores this title otherwise.
const QStringList kDevSelCaptions = {"TV 1 Device Select", "TV 2 Device Select", "TV 3 Device Select",
                                     "TV 4 Device Select", "Audio (STB) Device Select"};
// Names of grid rows 1..36 in order, so grid row r shows Codes[r] and the code selector's item i
// edits Codes[i + 1].
const QStringList kButtonRows = {
    "Power On", "Power Off", "Power Toggle", "Info", "Up Arrow", "Channel List", "Left Arrow", "Okay",
    "Right Arrow", "Star Key", "Down Arrow", "Exit", "Prog Up", "Prog Down", "Number 0", "Number 1",
    "Number 2", "Number 3", "Number 4", "Number 5", "Number 6", "Number 7", "Number 8", "Number 9",
    "Hash Key", "Red Button", "Green Button", "Subtitle", "Yellow Button", "Blue Button", "Alternate Audio",
    "Guide", "TV/Radio", "Text", "Shift 0", "Shift Hash"};
// One value per control button, one bit each: ControlButtonClick sends the value at the pressed
// index, and ShowControlSelect maps a reported value back to its index.
const int kControlValues[] = {1, 2, 4, 8, 16};

// Design places of the source groups and buttons; the unit type moves some.
const QRect kDevSelPlace[] = {{346, 8, 326, 56}, {346, 70, 326, 56}, {346, 132, 326, 56},
                              {346, 194, 326, 56}, {346, 256, 326, 56}};
// Control buttons sit in one row, 62 pixels apart; button 2, for example, starts at x 10 + 2 * 62
// = 134.
QRect cselPlace(int i) { return {10 + i * 62, 24, 56, 26}; }
// Monitor buttons 0..3 fill the first row and 4..6 start a second row at y 56; button 5, for
// example, lands at x 10 + 62 = 72, y 56.
QRect mselPlace(int i) { return i < 4 ? QRect(10 + i * 62, 24, 56, 26) : QRect(10 + (i - 4) * 62, 56, 56, 26); }

// Removes every character below space and also DEL, so "AB\r\nC" becomes "ABC"; used for each
// queued command and for typed descriptions.
QString withoutControlCharacters(QString text)
{
    // XOFF, XON and line ends inside a command would reach the unit as flow
    // marks or a second command.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return text;
}

// Row text for slot n in every slot combo: number, description and version when the slot holds a
// code set, otherwise "n  Unassigned  ----".
QString slotRowText(int n, const CodeSetSlot& s)
{
    return s.defined() ? QStringLiteral("%1  %2  %3").arg(n).arg(s.description(), s.version())
                       : QStringLiteral("%1  Unassigned  ----").arg(n);
}

// Builds the base panel's setup from this panel's engine policy and upload parameters, under the
// name "HLD", with the caller's clock.
TSerialPanel::Setup MakeSetup(EngineClock* clock)
{
    TSerialPanel::Setup s{THLDFrm::Policy(), THLDFrm::Upload(), QStringLiteral("HLD"),
                          QLatin1String(kPanelVersion), 0, clock};
    // The unit's busy marks must reach the panel: no flow control on the port
    // except while the firmware lines stream.
    s.serial.xonXoff = false;
    return s;
}
} // namespace

// Engine policy for the unit: the panel identifies the unit itself, and the base ident chain,
// alternates, poll words and miss words are emptied, so identification and polling come only from
// IdleCommand and the Parse functions.
EnginePolicy THLDFrm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("QN-R4T2"), 250, 4000, 100);
    p.ModelId = {QStringLiteral("QN-R4T2"), QStringLiteral("QN-R4T2M"), QStringLiteral("QN-R7T5"),
                 QStringLiteral("QN-BOOT")};
    p.PanelIdentifies = true;
    p.IdentChain.clear();
    p.IdentAlternates.clear();
    p.PollWords.clear();
    p.MissWords.clear();
    p.MissLimit = -1;
    // One unanswered command closes the link; the status tick opens it again.
    p.OnTimeout = TimeoutRule::Reopen;
    p.ReopenOnTick = true;
    p.RebootNotice.clear();
    // XON/XOFF from the unit are read as flow marks; MakeSetup turns the port's own flow control
    // off so these marks reach the engine.
    p.FlowMarks = true;
    // The description keeps the case the unit sent; the panel upper-cases the rest.
    p.UpperCaseReplies = false;
    p.BuiltInSerialWrite = false;
    p.AckReplies.clear();
    // SRQ: lines go to the poll log, and SRQ:, ERQ: and DRQ: mark status lines; both lists match
    // anywhere in a line, not only at its start.
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = {QStringLiteral("SRQ:"), QStringLiteral("ERQ:"), QStringLiteral("DRQ:")};
    p.StatusRule = WordMatch::Contains;
    return p;
}

// Firmware upload settings: the panel name and the "DWN" command word used to announce a download;
// log lines are kept and no USB adaptor is asked for.
UploadParams THLDFrm::Upload()
{
    UploadParams u{QStringLiteral("HLD"), QStringLiteral("DWN"), 100, 100};
    u.AskUsbAdaptor = false;
    u.LogLines = true;
    return u;
}

// The protocol library file sits in the data folder; LoadProtocols and the protocol page both
// reach it through this path.
QString THLDFrm::ProtocolFilePath() { return DataFilePath(QStringLiteral("Protocol.ini")); }

THLDFrm::THLDFrm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, MakeSetup(clock))
{
    setObjectName(QStringLiteral("HLDFrm"));
    // Each slot starts as zeroSlot() before buildForm builds the combo rows from the slots.
    for (CodeSetSlot& s : m_slots) s = zeroSlot();
    // The timer hides the upload label and the error line after 8000 ms; ShowDeviceError and the
    // end of a firmware stream start it.
    m_msgTimeout = engine()->clock()->createTimer(8000, true, [this] {
        lblUpload->hide();
        ErrorLabel->hide();
        ErrorMsg->hide();
    });
    buildForm();
    wireLink();
    // Until the unit answers, only the Info tab is visible and every page is disabled;
    // SlotsComplete or a bootstrap VER reply reveals the rest.
    ShowStatus(kDisconnected);
    PageControl->setCurrentWidget(TS_Info);
    SetPagesEnabled(false);
    for (QWidget* page : {TS_CodeSet, TS_Protocol, TS_Upgrade})
        PageControl->setTabVisible(PageControl->indexOf(page), false);
}

THLDFrm::~THLDFrm() = default;

// ---------------------------------------------------------------- form

void THLDFrm::buildForm()
{
    // Fixed 700x650 window; the shell's device labels are hidden, because this panel shows that
    // data on its own Info page.
    setFixedSize(700, 650);
    setWindowTitle(QStringLiteral("HLD Utility"));
    setFont(SkinFont(11));
    PlaceTitleParts(420, 460, 572, 648);
    WindowTitle = CaptionLabel;
    WindowTitle->setText(QStringLiteral("Desktop Monitor Utility"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblCom, lblProduct, lblFirmware, lblBasecode, lblSerial, lblStatus,
                                                      lblUploadRate, edtSerialNumber})
        w->hide();
    // The shell's status label becomes the centred box that ShowStatus paints.
    lblStatusDesc->setGeometry(16, 44, 220, 22);
    lblStatusDesc->setAlignment(Qt::AlignCenter);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 74, 684, 536);
    TS_Info = new QWidget;
    TS_Info->setObjectName(QStringLiteral("TS_Info"));
    TS_CodeSet = new QWidget;
    TS_CodeSet->setObjectName(QStringLiteral("TS_CodeSet"));
    TS_Protocol = new QWidget;
    TS_Protocol->setObjectName(QStringLiteral("TS_Protocol"));
    TS_Upgrade = new QWidget;
    TS_Upgrade->setObjectName(QStringLiteral("TS_Upgrade"));
    for (QWidget* page : {TS_Info, TS_CodeSet, TS_Protocol, TS_Upgrade}) PaintAsBody(page);
    PanelParts::StylePageTabs(PageControl, font());
    PageControl->addTab(TS_Info, QStringLiteral("Info && Settings"));
    PageControl->addTab(TS_CodeSet, QStringLiteral("Select Codesets"));
    PageControl->addTab(TS_Protocol, QStringLiteral("Define Protocols"));
    PageControl->addTab(TS_Upgrade, QStringLiteral("Firmware Upgrades"));
    // A page change waits while an upload or a learning runs.
    PageControl->tabBar()->installEventFilter(this);
    // The options model's settings are read again whenever its page shows.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        // Coming back to the code-set page while an edit is still open cancels it, so the grid
        // shows the saved slot rather than unsaved work.
        if (PageControl->currentWidget() == TS_CodeSet && m_editing) CS_CancelBtnClick();
        // The protocol page refreshes itself each time it is entered.
        if (PageControl->currentWidget() == TS_Protocol) ProtocolPage->PageEntered();
        // On an options unit with a live link, entering Info reads the options again, so the
        // controls match the unit.
        if (PageControl->currentWidget() == TS_Info && m_unit.HasOptions && m_linkUp)
            QueueCommand(QStringLiteral("OPT:?"));
    });

    ErrorLabel = makeLabel(this, "ErrorLabel", QStringLiteral("Error Message:"), {16, 618, 110, 20}, true);
    ErrorMsg = makeLabel(this, "ErrorMsg", QString(), {130, 618, 550, 20});
    ErrorLabel->hide();
    ErrorMsg->hide();

    buildInfoPage();
    buildOptionsGroup();
    // The protocol page gets pointers to this panel's library and name list, so the lists that
    // LoadProtocols replaces are the ones it sees after ProtocolsLoaded.
    ProtocolPage = new HldProtocolPage(TS_Protocol, {&m_protocols, &m_protocolNames, &THLDFrm::ProtocolFilePath});
    buildCodeSetPage();
    buildUpgradePage();
    // Protocols added on the protocol page become new items in the code-set protocol combo;
    // CS_ProtocolChange depends on a combo index being the same as the library position.
    connect(ProtocolPage, &HldProtocolPage::protocolAppended, this, [this](const QString& name) { CS_Protocol->addItem(name); });
    connect(ProtocolPage, &HldProtocolPage::nameRefused, this,
            [this](const QString& why) { MessageDlg(why, mtWarning, mbOK, this); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuDebug = MakeAction("MenuDebug", QStringLiteral("Show Debug"));
    MenuProtocolEdit = MakeAction("MenuProtocolEdit", QStringLiteral("Show Define Protocols Tab"));
    PopupMenu->addAction(MenuDebug);
    PopupMenu->addAction(MenuProtocolEdit);
    connect(MenuDebug, &QAction::triggered, this, &THLDFrm::DebugClick);
    connect(MenuProtocolEdit, &QAction::triggered, this, &THLDFrm::MenuProtocolEditClick);
    // The shell's own handler on the menu button is removed first, so a click only opens this
    // panel's popup.
    disconnect(MenuBtn, &TzcFancyButton::clicked, this, nullptr);
    connect(MenuBtn, &TzcFancyButton::clicked, this, &THLDFrm::MenuBtnClick);

    // Lists and edits in the application's colours (dark text on light fields).
    for (QWidget* part : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(part) || qobject_cast<QLineEdit*>(part) || qobject_cast<QSpinBox*>(part)
            || qobject_cast<QTableWidget*>(part)) {
            part->setPalette(QApplication::palette(part));
            part->setFont(font());
        }
    }
}

void THLDFrm::buildInfoPage()
{
    SysInfoGroup = makeGroup(TS_Info, "SysInfoGroup", QStringLiteral("System Information"), {8, 8, 330, 193});
    DescriptionCap = makeLabel(SysInfoGroup, "DescriptionCap", QStringLiteral("Description:"), {10, 24, 90, 22});
    EditIdent = new QLineEdit(QStringLiteral("Name of specific desktop monitor"), SysInfoGroup);
    EditIdent->setObjectName(QStringLiteral("EditIdent"));
    EditIdent->setGeometry(100, 24, 220, 22);
    // Pressing Return in the description field sends it through SendDescription; leaving the field
    // without Return sends nothing.
    connect(EditIdent, &QLineEdit::returnPressed, this, &THLDFrm::SendDescription);
    UIDCap = makeLabel(SysInfoGroup, "UIDCap", QStringLiteral("ID:"), {10, 52, 310, 22});
    SerialNumberCap = makeLabel(SysInfoGroup, "SerialNumberCap", QStringLiteral("Serial:"), {10, 76, 310, 22});
    FirmwareCap = makeLabel(SysInfoGroup, "FirmwareCap", QStringLiteral("Firmware:"), {10, 100, 310, 22});
    BootVersionCap = makeLabel(SysInfoGroup, "BootVersionCap", QStringLiteral("Boot Version:"), {10, 124, 310, 22});
    Label40 = makeLabel(SysInfoGroup, "Label40", QStringLiteral("Power On Delay:"), {10, 154, 110, 22});
    PowerDelaySpin = new QSpinBox(SysInfoGroup);
    PowerDelaySpin->setObjectName(QStringLiteral("PowerDelaySpin"));
    PowerDelaySpin->setGeometry(130, 152, 60, 24);
    // The delay runs from 1 to 99 and shows 3 until the unit's POD reply sets it.
    PowerDelaySpin->setRange(1, 99);
    PowerDelaySpin->setValue(3);
    // Only the arrows change it.
    PowerDelaySpin->findChild<QLineEdit*>()->setReadOnly(true);
    // valueChanged also fires for changes made by the program; PowerDelaySpinChange acts only
    // while the spin box has focus.
    connect(PowerDelaySpin, &QSpinBox::valueChanged, this, &THLDFrm::PowerDelaySpinChange);

    CtrlSelBox = makeGroup(TS_Info, "CtrlSelBox", QStringLiteral("Control Selection"), {8, 210, 330, 62});
    // Each control button passes its index, which ControlButtonClick turns into a value through
    // kControlValues.
    for (int i = 0; i < 5; ++i) {
        CSelBtn[size_t(i)] = makeXiButton(CtrlSelBox, kCSelNames[i], kSourceNames.at(i), cselPlace(i));
        connect(CSelBtn[size_t(i)], &TXiButton::clicked, this, [this, i] { ControlButtonClick(i); });
    }
    MonSelBox = makeGroup(TS_Info, "MonSelBox", QStringLiteral("Monitor Selection"), {8, 280, 330, 130});
    // Each monitor button passes its index i and toggles bit 1 << i of the monitor mask.
    for (int i = 0; i < 7; ++i) {
        MSelBtn[size_t(i)] = makeXiButton(MonSelBox, kMSelNames[i], kSourceNames.at(i), mselPlace(i));
        connect(MSelBtn[size_t(i)], &TXiButton::clicked, this, [this, i] { MonitorButtonClick(i); });
    }
    MuteButton = makeXiButton(MonSelBox, "MuteButton", QStringLiteral("MUTE"), {10, 92, 80, 26});
    connect(MuteButton, &TXiButton::clicked, this, &THLDFrm::MuteButtonClick);
    // Checked means mute is locked; MuteButtonClick ignores clicks while it is.
    MuteLocked = new QCheckBox(QStringLiteral("Locked"), MonSelBox);
    MuteLocked->setObjectName(QStringLiteral("MuteLocked"));
    MuteLocked->setGeometry(104, 94, 100, 22);
    MuteLocked->setChecked(true);
    connect(MuteLocked, &QCheckBox::clicked, this, &THLDFrm::MuteLockedClick);
    // Both selection groups stay hidden until ParseUID picks the layout for the unit type.
    CtrlSelBox->hide();
    MonSelBox->hide();

    // Each of the five source groups gets a combo of the ten slots; the combo index is the slot
    // number that SlotComboChange sends.
    for (int i = 0; i < 5; ++i) {
        QGroupBox* box = makeGroup(TS_Info, kDevSelNames[i], kDevSelCaptions.at(i), kDevSelPlace[i]);
        DevSelBox[size_t(i)] = box;
        auto* combo = new QComboBox(box);
        combo->setObjectName(QLatin1String(kSelComboNames[i]));
        combo->setGeometry(10, 24, 306, 24);
        for (int n = 0; n < 10; ++n) combo->addItem(slotRowText(n, m_slots[size_t(n)]));
        SelCombo[size_t(i)] = combo;
        // Only the user's choices send; the program's selections are silent.
        connect(combo, &QComboBox::activated, this, [this, i] { SlotComboChange(i); });
        box->hide();
    }
    // The audio combo starts disabled; ParseIRP enables any combo once the slot mapped to it is
    // read as stored.
    SelCombo[4]->setEnabled(false);
}

void THLDFrm::buildOptionsGroup()
{
    // Options group for units whose UID ends in 'M'; it stays hidden until ParseUID shows it, and
    // each control in it resends the whole option set.
    OptionsGroupBox = makeGroup(TS_Info, "OptionsGroupBox", QStringLiteral("Options"), {8, 300, 664, 196});
    // Makes a radio button whose click runs OptionsControlClick; the hint becomes a tool tip only
    // when one is given.
    auto radio = [this](QWidget* parent, const char* name, const QString& text, const QRect& place,
                        const QString& hint = QString()) {
        auto* r = new QRadioButton(text, parent);
        r->setObjectName(QLatin1String(name));
        r->setGeometry(place);
        if (!hint.isEmpty()) r->setToolTip(hint);
        connect(r, &QRadioButton::clicked, this, &THLDFrm::OptionsControlClick);
        return r;
    };
    // Index 0..2 in OptSourceRadio is the SourceSelectMode value that OptionsControlClick writes
    // and ShowOptions reads.
    QGroupBox* g4 = makeGroup(OptionsGroupBox, "GroupBox4", QStringLiteral("Source Select Mode"), {8, 20, 210, 96});
    OptSourceRadio[0] = radio(g4, "OptInterlockRadioButton", QStringLiteral("Interlock"), {10, 20, 190, 22},
                              QStringLiteral("Select sources are interlocked in both\r\nrecord and monitor modes."));
    OptSourceRadio[1] = radio(g4, "OptMixMonRadioButton", QStringLiteral("Mix in monitor only"), {10, 44, 190, 22},
                              QStringLiteral("Select sources are interlocked in record mode,\r\nand mixed in monitor mode."));
    OptSourceRadio[2] = radio(g4, "OptMixRecRadioButton", QStringLiteral("Mix in monitor + record"), {10, 68, 190, 22});
    OptSourceRadio[1]->setChecked(true);
    // Index 0..2 in OptMicRadio is the MicRouting value.
    QGroupBox* g2 = makeGroup(OptionsGroupBox, "GroupBox2", QStringLiteral("MIC Monitor Routing"), {226, 20, 210, 96});
    OptMicRadio[0] = radio(g2, "OptMicRecRadioButton", QStringLiteral("Record only"), {10, 20, 190, 22},
                           QStringLiteral("Microphone audio is only routed to record upon mic\r\nbutton activation.  It is "
                                          "possible to monitor or\r\nrecord+monitor other sources."));
    OptMicRadio[1] = radio(g2, "OptMicMonRec1RadioButton", QStringLiteral("Mon+Rec (Option 1)"), {10, 44, 190, 22},
                           QStringLiteral("Microphone audio is routed to monitor + record upon mic\r\nbutton activation.  "
                                          "It is also possible to monitor or\r\nrecord+monitor other sources."));
    OptMicRadio[2] = radio(g2, "OptMicMonRec2RadioButton", QStringLiteral("Mon+Rec (Option 2)"), {10, 68, 190, 22},
                           QStringLiteral("Microphone audio is routed to monitor + record upon mic\r\nbutton activation.  "
                                          "It is only possible to record+monitor other sources."));
    OptMicRadio[2]->setChecked(true);
    QGroupBox* g3 = makeGroup(OptionsGroupBox, "GroupBox3", QStringLiteral("Mute Control"), {444, 20, 210, 96});
    MICAutoMuteCheckBox = new QCheckBox(QStringLiteral("MIC auto mutes\nspeaker"), g3);
    MICAutoMuteCheckBox->setObjectName(QStringLiteral("MICAutoMuteCheckBox"));
    MICAutoMuteCheckBox->setGeometry(10, 20, 190, 36);
    MICAutoMuteCheckBox->setChecked(true);
    connect(MICAutoMuteCheckBox, &QCheckBox::clicked, this, &THLDFrm::OptionsControlClick);
    OptMuteLockCheckBox = new QCheckBox(QStringLiteral("Locked"), g3);
    OptMuteLockCheckBox->setObjectName(QStringLiteral("OptMuteLockCheckBox"));
    OptMuteLockCheckBox->setGeometry(100, 62, 100, 24);
    OptMuteLockCheckBox->setChecked(true);
    connect(OptMuteLockCheckBox, &QCheckBox::clicked, this, &THLDFrm::OptionsControlClick);
    // Toggles mute and resends the options through OptMuteButtonClick.
    OptMuteButton = makeXiButton(g3, "OptMuteButton", QStringLiteral("MUTE"), {10, 62, 80, 26});
    connect(OptMuteButton, &TXiButton::clicked, this, &THLDFrm::OptMuteButtonClick);

    // In each pair, the post-fader button checked sets the post-fader flag true; the pre-fader
    // button is the other state.
    QGroupBox* g5 = makeGroup(OptionsGroupBox, "GroupBox5", QStringLiteral("Source Monitoring"), {8, 122, 210, 64});
    OptSrcMonPostFaderRadioButton = radio(g5, "OptSrcMonPostFaderRadioButton", QStringLiteral("Post-fader"), {10, 24, 95, 22});
    OptSrcMonPreFaderRadioButton = radio(g5, "OptSrcMonPreFaderRadioButton", QStringLiteral("Pre-fader"), {108, 24, 95, 22});
    OptSrcMonPostFaderRadioButton->setChecked(true);
    QGroupBox* g1 = makeGroup(OptionsGroupBox, "GroupBox1", QStringLiteral("MIC Monitoring"), {226, 122, 210, 64});
    MonMicPostFaderRadioButton = radio(g1, "MonMicPostFaderRadioButton", QStringLiteral("Post-fader"), {10, 24, 95, 22});
    MonMicPrefaderRadioButton = radio(g1, "MonMicPrefaderRadioButton", QStringLiteral("Pre-fader"), {108, 24, 95, 22});
    MonMicPostFaderRadioButton->setChecked(true);
    OptionsGroupBox->hide();
}

void THLDFrm::buildCodeSetPage()
{
    CS_DefBox = makeGroup(TS_CodeSet, "CS_DefBox", QStringLiteral("Select Codeset Definitions"), {8, 8, 664, 64});
    CS_CodeSetBox = new QComboBox(CS_DefBox);
    CS_CodeSetBox->setObjectName(QStringLiteral("CS_CodeSetBox"));
    CS_CodeSetBox->setGeometry(10, 26, 300, 24);
    // Ten slot rows; the row index is the slot number.
    for (int n = 0; n < 10; ++n) CS_CodeSetBox->addItem(slotRowText(n, m_slots[size_t(n)]));
    // currentIndexChanged also fires for changes made by the program, so the details refresh
    // whenever the selection moves.
    connect(CS_CodeSetBox, &QComboBox::currentIndexChanged, this, &THLDFrm::CS_CodeSetBoxChange);
    // Clear starts disabled; CS_CodeSetBoxChange and ShowSlotRow enable it only for a defined
    // slot.
    CS_ClearBtn = makeXiButton(CS_DefBox, "CS_ClearBtn", QStringLiteral("Clear"), {384, 25, 60, 26});
    CS_ClearBtn->setEnabled(false);
    connect(CS_ClearBtn, &TXiButton::clicked, this, &THLDFrm::CS_ClearBtnClick);
    CS_EditBtn = makeXiButton(CS_DefBox, "CS_EditBtn", QStringLiteral("Edit"), {450, 25, 60, 26});
    connect(CS_EditBtn, &TXiButton::clicked, this, &THLDFrm::CS_EditBtnClick);
    // Save and Cancel take the places of Clear and Edit; entering and leaving edit mode swaps
    // which pair is shown.
    CS_SaveBtn = makeXiButton(CS_DefBox, "CS_SaveBtn", QStringLiteral("Save"), {384, 25, 60, 26});
    connect(CS_SaveBtn, &TXiButton::clicked, this, &THLDFrm::CS_SaveBtnClick);
    CS_CancelBtn = makeXiButton(CS_DefBox, "CS_CancelBtn", QStringLiteral("Cancel"), {450, 25, 60, 26});
    connect(CS_CancelBtn, &TXiButton::clicked, this, &THLDFrm::CS_CancelBtnClick);

    CS_PDBox = makeGroup(TS_CodeSet, "CS_PDBox", QStringLiteral("Control Set Data"), {8, 78, 664, 422});
    CS_SlotInfo = makeLabel(CS_PDBox, "CS_SlotInfo", QString(), {10, 22, 640, 20});
    // Row 0 holds the column titles and rows 1..36 the buttons; no header sections are shown, and
    // the cells are read-only.
    CS_Grid = new QTableWidget(37, 4, CS_PDBox);
    CS_Grid->setObjectName(QStringLiteral("CS_Grid"));
    CS_Grid->setGeometry(10, 46, 644, 366);
    CS_Grid->horizontalHeader()->hide();
    CS_Grid->verticalHeader()->hide();
    CS_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList header = {"Button Function", "Device ID", "Button Code", "Repeat Type"};
    for (int c = 0; c < 4; ++c) {
        CS_Grid->setItem(0, c, new QTableWidgetItem(header.at(c)));
        CS_Grid->setColumnWidth(c, c == 0 ? 200 : 140);
    }
    for (int r = 1; r <= 36; ++r) CS_Grid->setItem(r, 0, new QTableWidgetItem(kButtonRows.at(r - 1)));
    CS_Grid->verticalHeader()->setDefaultSectionSize(20);
    // CS_CancelBtnClick hides and shows the editor widgets, so they are built first; the call
    // leaves the page in view mode.
    buildCodeSetEditor();
    buildLearnBox();
    ShowSlotDetails();
    CS_CancelBtnClick();
}

void THLDFrm::buildCodeSetEditor()
{
    auto field = [](QWidget* parent, const char* name, const QRect& place) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(place);
        return e;
    };
    makeLabel(CS_PDBox, "lblDescription", QStringLiteral("Description:"), {10, 50, 90, 22});
    CS_Description = field(CS_PDBox, "CS_Description", {100, 50, 200, 22});
    // 20 characters, the same limit CS_DescriptionExit applies.
    CS_Description->setMaxLength(20);
    // textEdited fires only for typing, so the flag marks a change by the user, and
    // editingFinished acts on it once.
    connect(CS_Description, &QLineEdit::textEdited, this, [this] { m_descriptionChanged = true; });
    connect(CS_Description, &QLineEdit::editingFinished, this, &THLDFrm::CS_DescriptionExit);
    makeLabel(CS_PDBox, "lblVersion", QStringLiteral("Version:"), {320, 50, 60, 22});
    CS_Version = new QSpinBox(CS_PDBox);
    CS_Version->setObjectName(QStringLiteral("CS_Version"));
    CS_Version->setGeometry(380, 50, 80, 22);
    CS_Version->setRange(0, 9999);
    // The version counts as edited only while the spin box has focus; the automatic increase in
    // MarkCodeSetEdited runs with signals blocked.
    connect(CS_Version, &QSpinBox::valueChanged, this, [this] {
        if (!CS_Version->hasFocus()) return;
        m_versionChanged = true;
        MarkCodeSetEdited(1);
    });
    connect(CS_Version, &QSpinBox::editingFinished, this, &THLDFrm::CS_VersionExit);
    makeLabel(CS_PDBox, "lblProtocol", QStringLiteral("Protocol:"), {10, 80, 90, 22});
    CS_Protocol = new QComboBox(CS_PDBox);
    CS_Protocol->setObjectName(QStringLiteral("CS_Protocol"));
    CS_Protocol->setGeometry(100, 80, 200, 22);
    // activated means the user chose the protocol, so CS_ProtocolChange copies it into the working
    // slot.
    connect(CS_Protocol, &QComboBox::activated, this, [this] { CS_ProtocolChange(true); });
    makeLabel(CS_PDBox, "lblDevID", QStringLiteral("Device ID:"), {320, 80, 70, 22});
    CS_DevID = field(CS_PDBox, "CS_DevID", {390, 80, 70, 22});
    // The manufacturer label and field show only for protocols with flag 0x1000 set.
    lblManu = makeLabel(CS_PDBox, "lblManu", QStringLiteral("Manufacturer:"), {476, 80, 90, 22});
    CS_ManuID = field(CS_PDBox, "CS_ManuID", {570, 80, 70, 22});
    // Both id fields share one change flag and one exit handler, which reads both fields together.
    for (QLineEdit* e : {CS_DevID, CS_ManuID}) {
        connect(e, &QLineEdit::textEdited, this, [this] { m_devIdChanged = true; });
        connect(e, &QLineEdit::editingFinished, this, &THLDFrm::CS_DevIDExit);
    }

    // In edit mode the data box shrinks to height 116 (78 + 116 = 194), so this box at y 206 sits
    // just below it.
    CS_CSBox = makeGroup(TS_CodeSet, "CS_CSBox", QStringLiteral("Code Select"), {8, 206, 664, 110});
    CS_ButtonSel = new QComboBox(CS_CSBox);
    CS_ButtonSel->setObjectName(QStringLiteral("CS_ButtonSel"));
    CS_ButtonSel->setGeometry(10, 26, 200, 24);
    // The selector follows the grid's order; only two names are reworded.
    QStringList buttons = kButtonRows;
    buttons[9] = QStringLiteral("Star");
    buttons[32] = QStringLiteral("Radio / TV");
    CS_ButtonSel->addItems(buttons);
    // activated means the user picked a button; the repeat boxes and the code field are filled
    // again for it.
    connect(CS_ButtonSel, &QComboBox::activated, this, &THLDFrm::CS_ButtonSelChange);
    makeLabel(CS_CSBox, "lblCode", QStringLiteral("Code:"), {226, 26, 44, 24});
    CS_CodeValue = field(CS_CSBox, "CS_CodeValue", {270, 26, 70, 24});
    connect(CS_CodeValue, &QLineEdit::textEdited, this, [this] { m_codeChanged = true; });
    connect(CS_CodeValue, &QLineEdit::editingFinished, this, &THLDFrm::CS_CodeValueExit);
    auto box = [this](const char* name, const QString& text, const QRect& place) {
        auto* c = new QCheckBox(text, CS_CSBox);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(place);
        return c;
    };
    // No Function makes the selected button undefined; the two repeat boxes choose its repeat
    // kind.
    CS_NoFuncCB = box("CS_NoFuncCB", QStringLiteral("No Function"), {10, 64, 140, 24});
    CS_AutoRepeatCB = box("CS_AutoRepeatCB", QStringLiteral("Use Auto Repeat"), {160, 64, 160, 24});
    CS_RepeatCodeCB = box("CS_RepeatCodeCB", QStringLiteral("Use Code Repeat"), {330, 64, 160, 24});
    connect(CS_NoFuncCB, &QCheckBox::clicked, this, &THLDFrm::CS_NoFuncCBClick);
    // Both repeat boxes share one handler, which keeps them exclusive.
    connect(CS_AutoRepeatCB, &QCheckBox::clicked, this, [this] { CS_RepeatBoxClick(true); });
    connect(CS_RepeatCodeCB, &QCheckBox::clicked, this, [this] { CS_RepeatBoxClick(false); });
}

void THLDFrm::buildUpgradePage()
{
    ElGroupBox2 = makeGroup(TS_Upgrade, "ElGroupBox2", QStringLiteral("Update Firmware"), {8, 8, 664, 150});
    UpdateFirmwareButton = makeXiButton(ElGroupBox2, "UpdateFirmwareButton", QStringLiteral("Update Firmware"),
                                        {10, 26, 150, 28});
    connect(UpdateFirmwareButton, &TXiButton::clicked, this, &THLDFrm::UpdateFirmwareButtonClick);
    BootStrapLabel = makeLabel(ElGroupBox2, "BootStrapLabel", QStringLiteral("BootStrap Mode"), {180, 30, 200, 22}, true);
    BootStrapLabel->hide();
    // The shell's upload parts, in this page's group.
    FileLabel->setParent(ElGroupBox2);
    FileLabel->setText(QStringLiteral("File:"));
    FileLabel->setGeometry(10, 66, 40, 20);
    lblFile->setParent(ElGroupBox2);
    lblFile->setText(QStringLiteral("N/A"));
    lblFile->setGeometry(54, 66, 590, 20);
    lblUpload->setParent(ElGroupBox2);
    lblUpload->setGeometry(10, 90, 300, 20);
    pbProgress->setParent(ElGroupBox2);
    pbProgress->setObjectName(QStringLiteral("pbFileProgress"));
    pbProgress->setGeometry(10, 116, 644, 22);
    // The upload parts stay hidden until a file is chosen in UpdateFirmwareButtonClick.
    for (QWidget* w : std::initializer_list<QWidget*>{FileLabel, lblFile, lblUpload, pbProgress}) w->hide();

    SerialNumberGroupBox = makeGroup(TS_Upgrade, "SerialNumberGroupBox", QStringLiteral("Serial Number"), {8, 166, 664, 64});
    makeLabel(SerialNumberGroupBox, "QV_Label", QStringLiteral("QV"), {10, 28, 24, 22}, true);
    EditSerialNumber = new QLineEdit(SerialNumberGroupBox);
    EditSerialNumber->setObjectName(QStringLiteral("EditSerialNumber"));
    EditSerialNumber->setGeometry(38, 26, 120, 24);
    // Seven digits exactly; the mask lets only digits in, and SetSerialNumberBtnClick pads short
    // input with leading zeros.
    EditSerialNumber->setMaxLength(7);
    EditSerialNumber->setInputMask(QStringLiteral("0000000;_"));
    SetSerialNumberBtn = makeXiButton(SerialNumberGroupBox, "SetSerialNumberBtn", QStringLiteral("Set Serial Number"),
                                      {172, 24, 150, 28});
    connect(SetSerialNumberBtn, &TXiButton::clicked, this, &THLDFrm::SetSerialNumberBtnClick);
    // Hidden until ParseSER finds an unset serial in factory mode.
    SerialNumberGroupBox->hide();
}

// ---------------------------------------------------------------- link

void THLDFrm::wireLink()
{
    // Hooks the panel into the engine: polls come from IdleCommand, replies go to DispatchReply,
    // and the firmware upload's events switch flow control and the upgrade button.
    DeviceEngine* e = engine();
    // The status label is the panel's own (start-up texts, learning texts).
    disconnect(e, &DeviceEngine::linkLabelChanged, this, nullptr);
    e->setPollSupplier([this] { return IdleCommand(); });
    // The only row has an empty prefix, so DispatchReply gets the replies and its verdict accepts
    // or rejects each one.
    e->setPanelRows({DispatchRow::beginsWith({QString()}, [this](const QString& line, const QString& head) {
        return DispatchReply(line, head);
    })});
    connect(e, &DeviceEngine::tickStarting, this, &THLDFrm::onTickStarting);
    connect(e, &DeviceEngine::headTimedOut, this, &THLDFrm::onHeadTimedOut);
    // The upload's own row is kept so ParseDWN can settle DWN ACK and NAK replies with it.
    m_dwnRow = upload()->dispatchRow();
    connect(upload(), &FirmwareLineUpload::refused, this, [this] {
        // A refused upload ends uploading, which unlocks the tab bar again.
        m_uploading = false;
        setFlowControl(false);
    });
    connect(upload(), &FirmwareLineUpload::streamStarted, this, [this] {
        // Flow control is on only while the firmware lines stream, as the note in MakeSetup
        // requires.
        setFlowControl(true);
        UpdateFirmwareButton->setEnabled(false);
    });
    connect(upload(), &FirmwareLineUpload::streamFinished, this, [this] {
        // At the end the upgrade button comes back and the upload label shows until the message
        // timer hides it.
        setFlowControl(false);
        m_uploading = false;
        UpdateFirmwareButton->setEnabled(true);
        lblUpload->show();
        m_msgTimeout->start();
    });
}

void THLDFrm::setTick(int ms) { engine()->setStatusTick(ms); }

void THLDFrm::setFlowControl(bool on)
{
    // Without a serial link object nothing changes.
    if (serialLink()) serialLink()->setSoftwareFlowControl(on);
}

void THLDFrm::QueueCommand(const QString& command)
{
    // Each command makes the next tick fast (50 ms) so it goes out promptly; IdleCommand or
    // ParseSRQ slow the tick again later.
    setTick(50);
    TSerialPanel::QueueCommand(withoutControlCharacters(command));
}

void THLDFrm::showEvent(QShowEvent* event)
{
    TSerialPanel::showEvent(event);
    // The next tick loads the protocol library and starts over.
    m_state = 1;
}

void THLDFrm::closeEvent(QCloseEvent* event)
{
    if (!m_closingDown) {
        // m_closingDown makes the shutdown steps run only on the first close event.
        m_closingDown = true;
        // Nothing may tick, reopen the port or time out into a closing panel.
        engine()->stopStatusTimer();
        engine()->stopReplyTimeout();
        m_msgTimeout->stop();
        setFlowControl(false);
    }
    TSerialPanel::closeEvent(event);
}

void THLDFrm::onTickStarting(bool open)
{
    // Called at each status tick with whether the port is open; state 1, set by showEvent, loads
    // the protocol library once and moves on to 2.
    if (m_state == 1) {
        m_state = 2;
        LoadProtocols();
    }
    // With the port open nothing more happens here.
    if (open) return;
    // A closed port after a live link resets the panel: learning is dropped, the queue is emptied,
    // and the pages are disabled on the Info tab.
    if (m_linkUp) {
        abandonLearning();
        m_linkUp = false;
        m_programmingAllowed = false;
        ShowStatus(kDisconnected);
        engine()->clearQueue();
        PageControl->setCurrentWidget(TS_Info);
        SetPagesEnabled(false);
    }
    m_state = 2;   // the engine opens the port again in this tick
}

void THLDFrm::onHeadTimedOut(const QString&)
{
    // One miss is enough: the link is closed (the engine does it) and opened
    // again at the slow pace; the pages and the rest of the queue stay.
    setTick(3000);
    // State 2 starts the queries again from UID once the link is open again.
    m_state = 2;
    abandonLearning();
    m_linkUp = false;
    m_programmingAllowed = false;
    ShowStatus(kDisconnected);
}

// Returns the next poll command for the engine, chosen by m_state, and sets the tick pace to
// match.
QStringList THLDFrm::IdleCommand()
{
    // Before SER or a bootstrap VER reply marks the link up, only the early identity queries run,
    // fast; any other state drops back to 2 and asks UID again.
    if (!m_linkUp) {
        setTick(50);
        switch (m_state) {
        case 3: return {QStringLiteral("VER:?")};
        case 4: return {QStringLiteral("BSV:?")};
        case 5: return {QStringLiteral("SER:?")};
        default: m_state = 2; return {QStringLiteral("UID:?")};
        }
    }
    // State 0 is bootstrap mode: only UID is asked, slowly, to keep the link alive.
    if (m_state == 0) {
        setTick(3000);
        return {QStringLiteral("UID:?")};
    }
    // Once start-up is over, polling runs at a 500 ms pace.
    if (m_state > kLastStartUpState) {
        setTick(500);
        // While learning the unit is asked for its samples instead; not while it samples.
        if (m_learn->state() != lsIdle) return engine()->unitBusy() ? QStringList() : QStringList{QStringLiteral("LRN:?")};
        return {QStringLiteral("SRQ:?")};
    }
    setTick(50);
    // Start-up queries by state: 2 UID, 3 VER, 4 BSV, 5 SER, 7 DES, 6 POD, 8 MAP; each Parse
    // function moves m_state to the next one in that order.
    switch (m_state) {
    case 2: return {QStringLiteral("UID:?")};
    case 3: return {QStringLiteral("VER:?")};
    case 4: return {QStringLiteral("BSV:?")};
    case 5: return {QStringLiteral("SER:?")};
    case 7: return {QStringLiteral("DES:?")};
    case 6: return {QStringLiteral("POD:?")};
    case 8: return {QStringLiteral("MAP:?")};
    default: break;
    }
    // From state 9 each slot s takes two states: 9 + 2s asks for its header (IRP) and 10 + 2s for
    // its codes (IRS); state 13, for example, gives slot (13 - 9) / 2 = 2 and, being odd,
    // "IRP:2?".
    if (m_state >= 9) {
        const int slot = (m_state - 9) / 2;
        return {(m_state % 2 ? QStringLiteral("IRP:%1?") : QStringLiteral("IRS:%1?")).arg(slot)};
    }
    return {};
}

// Reads Protocol.ini through the library loader and refills the code-set protocol combo and the
// protocol page.
void THLDFrm::LoadProtocols()
{
    const ProtocolLibrary lib = ::LoadProtocols(ProtocolFilePath());
    // A file refused leaves the protocols shown; a panel without any takes the built-in one.
    if (lib.refusal.isEmpty() || m_protocols.isEmpty()) {
        m_protocols = lib.protocols;
        m_protocolNames = lib.names;
        CS_Protocol->clear();
        CS_Protocol->addItems(m_protocolNames);
        ProtocolPage->ProtocolsLoaded();
    }
    // A refusal text is shown as given; a missing file gets its own message.
    if (!lib.refusal.isEmpty())
        MessageForm->Execute(QStringLiteral("Protocol Library"), lib.refusal, 20);
    else if (!lib.fileFound)
        MessageForm->Execute(QStringLiteral("Protocol Library"), QStringLiteral("No Protocol.Ini file - Please re-install"), 20);
}

void THLDFrm::ResetDeviceInfo()
{
    // The engine's reset (queue and buffer emptied) ran already; the panel's
    // own labels are its start-up's business.
}

void THLDFrm::ShowView(int) {}

void THLDFrm::ShowStatus(const QString& text)
{
    // Every status text uses the same fixed style.
    lblStatusDesc->setText(text);
    lblStatusDesc->setStyleSheet(QStringLiteral(
        "background-color: #6666CC; color: white; font-weight: bold; border: 1px solid #0c1020; border-radius: 3px;"));
}

void THLDFrm::SetPagesEnabled(bool on)
{
    // Enables or disables the tab widget and each page together; SlotsComplete enables them and a
    // lost link disables them.
    PageControl->setEnabled(on);
    for (QWidget* page : {TS_Info, TS_CodeSet, TS_Protocol, TS_Upgrade}) page->setEnabled(on);
}

bool THLDFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Swallows presses, keys and wheel turns on the tab bar while a firmware upload or a learning
    // runs, so the page cannot change under them; other events go to the base class.
    if (watched == PageControl->tabBar()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress
            || event->type() == QEvent::Wheel)
        && (m_uploading || (m_learn && m_learn->state() != lsIdle)))
        return true;
    return TSerialPanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------- dispatcher

Verdict THLDFrm::DispatchReply(const QString& received, const QString& headText)
{
    // Replies are upper-cased here because the policy keeps the unit's case; only ParseDES gets
    // the raw line, so the description keeps its case.
    const QString line = received.toUpper();
    QString headRest = headText.toUpper();
    // The head command's word picks the parser; a '?' in the rest of the head marks a query, which
    // decides whether an ERR reply leads to a fresh read.
    const QString word = SplitReplyWord(headRest);
    const bool query = headRest.contains(QLatin1Char('?'));
    bool ok = false;
    if (word == QLatin1String("UID")) ok = ParseUID(line);
    else if (word == QLatin1String("VER")) ok = ParseVER(line);
    else if (word == QLatin1String("BSV")) ok = ParseBSV(line);
    else if (word == QLatin1String("DWN")) return ParseDWN(line, headText.toUpper());
    else if (word == QLatin1String("DES")) ok = ParseDES(received, query);
    else if (word == QLatin1String("SER")) ok = ParseSER(line);
    else if (word == QLatin1String("POD")) ok = ParsePOD(line, query);
    else if (word == QLatin1String("IRP")) ok = ParseIRP(line, headRest, query);
    else if (word == QLatin1String("IRS")) ok = ParseIRS(line, headRest, query);
    else if (word == QLatin1String("MAP")) ok = ParseMAP(line, query);
    else if (word == QLatin1String("OPT")) ok = ParseOPT(line, query);
    else if (word == QLatin1String("SRQ")) ok = ParseSRQ(line);
    else if (word == QLatin1String("LRN")) ok = ParseLRN(line);
    else if (word == QLatin1String("WSN")) {
        // The serial-number write is answered by the bare word.
        ok = line == QLatin1String("ACK") || line == QLatin1String("ERR");
        if (line == QLatin1String("ACK")) QueueCommand(QStringLiteral("SER:?"));
    } else {
        // For any other head, an ACK, NAK or ERR reply is accepted and everything else is
        // rejected.
        QString rest = line;
        const QString w = SplitReplyWord(rest);
        ok = w == QLatin1String("ACK") || w == QLatin1String("NAK") || w == QLatin1String("ERR");
    }
    return ok ? Verdict::Accept : Verdict::Reject;
}

bool THLDFrm::ParseUID(const QString& line)
{
    QString rest = line;
    if (SplitReplyWord(rest) != QLatin1String("UID")) return false;
    // BOOT anywhere in the rest marks a unit running its boot code.
    const bool boot = rest.contains(QLatin1String("BOOT"));
    // The model is read from fixed places: for a rest of "QN-R4T2M", the character at index 4 is
    // '4' (one TV) and the last is 'M' (options).
    m_unit.OneTvModel = rest.mid(4, 1) == QLatin1String("4");
    m_unit.HasOptions = rest.endsWith(QLatin1Char('M'));
    QString fields = rest;
    UIDCap->setText(QStringLiteral("ID: ") + TakeField(fields, QLatin1Char(',')));
    // Only during start-up does UID move on to the VER query; later UID replies just lay the page
    // out again.
    if (m_state == 2) m_state = 3;
    SysInfoGroup->resize(SysInfoGroup->width(), 193);

    // Each layout starts from the design places with every button shown, so repeated UID replies
    // never pile up moves.
    for (int i = 0; i < 5; ++i) DevSelBox[size_t(i)]->setGeometry(kDevSelPlace[i]);
    for (int i = 0; i < 5; ++i) CSelBtn[size_t(i)]->setGeometry(cselPlace(i));
    for (int i = 0; i < 7; ++i) MSelBtn[size_t(i)]->setGeometry(mselPlace(i));
    for (TXiButton* b : CSelBtn) b->show();
    for (TXiButton* b : MSelBtn) b->show();
    OptionsGroupBox->hide();
    if (boot) {
        for (QGroupBox* b : DevSelBox) b->hide();
        CtrlSelBox->hide();
        MonSelBox->hide();
    } else if (m_unit.OneTvModel) {
        DevSelBox[0]->setTitle(QStringLiteral("TV Device Select"));
        DevSelBox[0]->show();
        DevSelBox[4]->show();
        for (int i = 1; i < 4; ++i) DevSelBox[size_t(i)]->hide();
        // With options, the selection groups give way to the Options group under the two device
        // groups, and the options are read.
        if (m_unit.HasOptions) {
            DevSelBox[0]->setGeometry(kDevSelPlace[2]);
            DevSelBox[4]->setGeometry(kDevSelPlace[3]);
            CtrlSelBox->hide();
            MonSelBox->hide();
            OptionsGroupBox->show();
            SysInfoGroup->resize(SysInfoGroup->width(), 286);
            QueueCommand(QStringLiteral("OPT:?"));
        } else {
            // Without options the audio group moves up under the TV group and the TV2..TV4 buttons
            // hide; the remaining buttons close the gap, so monitor button 5, for example, moves
            // to mselPlace(2) at x 134 in the first row.
            DevSelBox[4]->setGeometry(kDevSelPlace[1]);
            CtrlSelBox->show();
            MonSelBox->show();
            CSelBtn[0]->SetCaption(QStringLiteral("TV"));
            MSelBtn[0]->SetCaption(QStringLiteral("TV"));
            for (int i = 1; i < 4; ++i) {
                CSelBtn[size_t(i)]->hide();
                MSelBtn[size_t(i)]->hide();
            }
            CSelBtn[4]->setGeometry(cselPlace(1));
            for (int i = 4; i < 7; ++i) MSelBtn[size_t(i)]->setGeometry(mselPlace(i - 3));
        }
    } else {
        DevSelBox[0]->setTitle(kDevSelCaptions.at(0));
        for (QGroupBox* b : DevSelBox) b->show();
        CtrlSelBox->show();
        MonSelBox->show();
        CSelBtn[0]->SetCaption(QStringLiteral("TV1"));
        MSelBtn[0]->SetCaption(QStringLiteral("TV1"));
    }
    // In bootstrap state 0 the slow 3000 ms tick set by IdleCommand is kept.
    if (m_state != 0) setTick(50);
    return true;
}

bool THLDFrm::ParseVER(const QString& line)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    const QString field = TakeField(rest, QLatin1Char(','));
    // A VER reply carries the firmware version; the Info tab is made visible and current.
    if (word == QLatin1String("VER")) {
        FirmwareCap->setText(QStringLiteral("Firmware: ") + field);
        if (m_state == 3) m_state = 4;
        BootStrapLabel->hide();
        PageControl->setTabVisible(PageControl->indexOf(TS_Info), true);
        PageControl->setCurrentWidget(TS_Info);
        return true;
    }
    // A BOOT reply means bootstrap mode: the link counts as up at once, only the upgrade page
    // stays, and a start-up at state 3 stops at state 0.
    if (word == QLatin1String("BOOT")) {
        FirmwareCap->setText(QStringLiteral("Bootstrap Mode"));
        BootVersionCap->setText(QStringLiteral("Boot Version: ") + field);
        m_linkUp = true;
        SerialNumberGroupBox->hide();
        ShowStatus(QStringLiteral("BOOTSTRAP MODE"));
        PageControl->setTabVisible(PageControl->indexOf(TS_Upgrade), true);
        PageControl->setCurrentWidget(TS_Upgrade);
        for (QWidget* page : {TS_Info, TS_CodeSet, TS_Protocol})
            PageControl->setTabVisible(PageControl->indexOf(page), false);
        PageControl->setEnabled(true);
        TS_Upgrade->setEnabled(true);
        BootStrapLabel->show();
        if (m_state == 3) m_state = 0;
        return true;
    }
    return false;
}

bool THLDFrm::ParseBSV(const QString& line)
{
    QString rest = line;
    // The boot version comes with the word BOOT; it moves start-up from 4 to 5.
    if (SplitReplyWord(rest) != QLatin1String("BOOT")) return false;
    BootVersionCap->setText(QStringLiteral("Boot Version: ") + TakeField(rest, QLatin1Char(',')));
    if (m_state == 4) m_state = 5;
    return true;
}

bool THLDFrm::ParseSER(const QString& line)
{
    QString rest = line;
    if (SplitReplyWord(rest) != QLatin1String("SER")) return false;
    // The serial is the reply's first seven characters.
    const QString serial = rest.left(7);
    // The serial-number box appears only in factory mode and only for an unset serial of seven
    // zeros.
    SerialNumberGroupBox->setVisible(serial.contains(QLatin1String("0000000")) && factoryMode());
    SerialNumberCap->setText(QStringLiteral("Serial: QV") + serial);
    SendSerialNumber(LauncherWnd, this, serial);
    EditSerialNumber->clear();
    // The link counts as up from the serial reply on; after it, IdleCommand leaves its early-query
    // branch.
    m_linkUp = true;
    ShowStatus(QStringLiteral("GET PARAMETERS"));
    // SER moves to state 7 (DES), which comes before 6 (POD).
    if (m_state == 5) m_state = 7;
    return true;
}

bool THLDFrm::ParseDES(const QString& line, bool query)
{
    QString rest = line;
    // The line keeps the unit's case, so the word is upper-cased before the comparison.
    const QString word = SplitReplyWord(rest).toUpper();
    if (word == QLatin1String("DES")) {
        const QString ident = TakeField(rest, QLatin1Char(','));
        EditIdent->setText(ident);
        // Only the first 20 characters are kept, and SendDescription restores them after a refused
        // write.
        m_unit.UnitIdent = ident.left(20);
        if (m_state == 7) m_state = 6;
        return true;
    }
    // An ERR to a write shows the error and reads the description again; an ERR to the query still
    // moves start-up on, so it does not stall.
    if (word == QLatin1String("ERR")) {
        if (!query) {
            ShowReplyError(rest);
            QueueCommand(QStringLiteral("DES:?"));
        }
        if (m_state == 7) m_state = 6;
        return true;
    }
    // The ACK to a DES:= write is accepted without any change.
    return word == QLatin1String("ACK");
}

bool THLDFrm::ParsePOD(const QString& line, bool query)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    if (word == QLatin1String("POD")) {
        // Read back in hexadecimal, written in decimal: both kept as they are
        // until the unit's documentation settles which is meant.
        const int v = HexPairToByte(rest);
        // Signals are blocked so the program's value does not send POD back; the spin range clamps
        // the value into 1..99, and that clamped value is the one kept.
        const QSignalBlocker quiet(PowerDelaySpin);
        PowerDelaySpin->setValue(v);
        m_unit.PowerOnDelay = PowerDelaySpin->value();
        if (m_state == 6) m_state = 8;
        return true;
    }
    // Same pattern as DES: an ERR to a write is shown and the delay read again, and an ERR to the
    // query still moves start-up on.
    if (word == QLatin1String("ERR")) {
        if (!query) {
            ShowReplyError(rest);
            QueueCommand(QStringLiteral("POD:?"));
        }
        if (m_state == 6) m_state = 8;
        return true;
    }
    return word == QLatin1String("ACK");
}

bool THLDFrm::ParseMAP(const QString& line, bool query)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    if (word == QLatin1String("MAP")) {
        // Five fields separated by '_', one per source; the first digit of each is read as hex and
        // is its slot, and a field that is empty or gives no digit value leaves that mapping as it
        // was.
        for (int i = 0; i < 5; ++i) {
            const QString field = TakeField(rest, QLatin1Char('_'));
            const int v = field.isEmpty() ? -1 : HexDigitValue(field.at(0));
            if (v >= 0) m_unit.SlotMapping[size_t(i)] = v;
        }
        // During start-up MAP moves on to the slot reads, and SlotsComplete shows the mappings at
        // the end; later replies show them at once.
        if (m_state == 8) m_state = 9;
        else ShowSlotMappings();
        return true;
    }
    if (word == QLatin1String("ERR")) {
        if (!query) {
            ShowReplyError(rest);
            QueueCommand(QStringLiteral("MAP:?"));
        }
        if (m_state == 8) m_state = 9;
        return true;
    }
    return word == QLatin1String("ACK");
}

bool THLDFrm::ParseSRQ(const QString& line)
{
    QString rest = line;
    // The status reply's word is STA; three two-digit hex fields at offsets 0, 3 and 6 give the
    // monitor mask, the control value and the flags.
    if (SplitReplyWord(rest) != QLatin1String("STA")) return false;
    const auto hexAt = [&rest](int at) {
        // Upper-case digits only, as the unit sends them; others count 0.
        int v = 0;
        for (QChar c : rest.mid(at, 2)) {
            const int d = c.isDigit() ? c.digitValue() : (c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10 : 0);
            v = v * 16 + d;
        }
        return v;
    };
    // A rest of "05 04 A2", for example, gives mask 5 (sources 0 and 2), control 4 (button 2) and
    // flags 0xA2: muted, mappings changed, programming allowed.
    m_unit.MonitorMask = hexAt(0);
    ShowMonitorSelect();
    m_unit.ControlSelect = hexAt(3);
    ShowControlSelect();
    const int flags = hexAt(6);
    // Bit 0x80 means muted; the mute button of the current layout turns rose.
    m_unit.Muted = flags & 0x80;
    (m_unit.HasOptions ? OptMuteButton : MuteButton)
        ->SetColorScheme(m_unit.Muted ? TXiButton::csNeoRose : TXiButton::csNeoSilver);
    // Bit 0x40 is taken as the lock only on units without options; options units get the lock from
    // the OPT reply.
    if (!m_unit.HasOptions) {
        m_unit.MuteIsLocked = flags & 0x40;
        MuteLocked->setChecked(m_unit.MuteIsLocked);
    }
    // Bit 0x20 asks for the slot mappings to be read again; otherwise, when the queue holds a
    // single command, the tick goes back to 500 ms.
    if (flags & 0x20) QueueCommand(QStringLiteral("MAP:?"));
    else if (engine()->queue().size() == 1) setTick(500);
    // Bit 0x08 is the interlock passed to ToggleMonitorSource; bit 0x02 permits writes, which
    // ProgrammingRefused and the other writing handlers check.
    m_unit.Interlock = flags & 0x08;
    m_programmingAllowed = flags & 0x02;
    return true;
}

Verdict THLDFrm::ParseDWN(const QString& line, const QString& head)
{
    // Replies other than ACK: or NAK: count only if they contain ERR; then the upload stops, its
    // parts hide, and the two characters after "ERR" and one more character give the error shown.
    if (!line.startsWith(QLatin1String("ACK:")) && !line.startsWith(QLatin1String("NAK:"))) {
        const qsizetype err = line.indexOf(QLatin1String("ERR"));
        if (err < 0) return Verdict::Reject;
        for (QWidget* w : std::initializer_list<QWidget*>{pbProgress, lblUpload, FileLabel, lblFile}) w->hide();
        m_uploading = false;
        setFlowControl(false);
        ShowReplyError(line.mid(err + 4, 2));
        return Verdict::Accept;
    }
    // "ACK:" starts the stream (the announcement stays the head until it
    // ends); "NAK:" is settled before the refusal box opens.
    return m_dwnRow.parse(line, head);
}

bool THLDFrm::ParseIRP(const QString& line, const QString& headRest, bool query)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    if (word == QLatin1String("IRP")) {
        // DecodeSlotHeader reports the slot the reply names and whether it stored a header there.
        const SlotReadResult r = DecodeSlotHeader(rest, m_slots, m_protocolNames);
        if (rest.size() >= 130 && r.slot < 0) return true;   // no slot digit: nothing changed
        // A stored header refreshes the slot's combo rows, and each source mapped to that slot
        // selects it and is enabled.
        if (r.stored) {
            ShowSlotRow(r.slot);
            for (int i = 0; i < 5; ++i)
                if (m_unit.SlotMapping[size_t(i)] == r.slot) {
                    SelCombo[size_t(i)]->setCurrentIndex(r.slot);
                    SelCombo[size_t(i)]->setEnabled(true);
                }
        }
        // A short reply names no slot: the query's own digit tells which.
        const int asked = headRest.isEmpty() ? -1 : HexDigitValue(headRest.at(0));
        const int slot = r.slot >= 0 ? r.slot : (asked >= 0 && asked <= 9 ? asked : -1);
        // During the slot reads, a header reply moves from the header step to the codes step.
        if (m_state >= 9 && m_state <= 27) ++m_state;
        // An undefined slot has no codes to read, so its code table is zeroed and its IRS step
        // skipped; with slot 0 undefined, for example, state goes 9 → 10 → 11, straight to
        // "IRP:1?".
        if (slot >= 0 && !m_slots[size_t(slot)].defined()) {
            std::memset(m_slots[size_t(slot)].Codes, 0, sizeof m_slots[size_t(slot)].Codes);
            if (m_state >= 10 && m_state <= kLastStartUpState) ++m_state;
        }
        // One past the last start-up state, the panel turns connected.
        if (m_state == kLastStartUpState + 1) SlotsComplete();
        // The code-set page refreshes only when the reply is for the slot it shows.
        if (slot == CS_CodeSetBox->currentIndex()) ShowSlotDetails();
        return true;
    }
    if (word == QLatin1String("ERR")) {
        if (!query) {
            ShowReplyError(rest);
            // An ERR to a write reads that slot's header again, using the slot digit from the
            // write's head.
            QueueCommand(QStringLiteral("IRP:") + headRest.left(1) + QLatin1Char('?'));
        }
        return true;
    }
    return word == QLatin1String("ACK");
}

bool THLDFrm::ParseIRS(const QString& line, const QString& headRest, bool query)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    if (word == QLatin1String("IRS")) {
        const SlotReadResult r = DecodeSlotCodes(rest, m_slots);
        // A reply of 166 or more characters that names no slot changes nothing and is accepted.
        if (rest.size() >= 166 && r.slot < 0) return true;
        // A codes reply ends that slot's two steps.
        if (m_state >= 10 && m_state <= kLastStartUpState) ++m_state;
        if (m_state == kLastStartUpState + 1) SlotsComplete();
        if (r.stored && r.slot == CS_CodeSetBox->currentIndex()) ShowSlotDetails();
        return true;
    }
    if (word == QLatin1String("ERR")) {
        if (!query) {
            ShowReplyError(rest);
            QueueCommand(QStringLiteral("IRS:") + headRest.left(1) + QLatin1Char('?'));
        }
        return true;
    }
    return word == QLatin1String("ACK");
}

bool THLDFrm::ParseOPT(const QString& line, bool query)
{
    QString rest = line;
    const QString word = SplitReplyWord(rest);
    // Only a reply to OPT:? carries values: the first '_' field is the options byte, which
    // ApplyOptionsByte splits, also setting the lock, and a second field above zero means muted.
    if (word == QLatin1String("OPT") && query) {
        const int byte = TakeHexField(rest, QLatin1Char('_'));
        if (byte >= 0) ApplyOptionsByte(byte, m_unit.Options, m_unit.MuteIsLocked);
        m_unit.Muted = TakeHexField(rest, QLatin1Char('_')) > 0;
        ShowOptions();
        return true;
    }
    if (word == QLatin1String("ACK")) return true;
    // ERR is shown whether it answers a query or a write, and nothing is read again.
    if (word == QLatin1String("ERR")) {
        ShowReplyError(rest);
        return true;
    }
    return false;
}

void THLDFrm::SlotsComplete()
{
    // Ends start-up: status CONNECTED, pages enabled, code-set and upgrade tabs shown, the
    // protocol tab left for the menu to reveal, and the mappings selected in the combos.
    ShowStatus(QStringLiteral("CONNECTED"));
    SetPagesEnabled(true);
    PageControl->setTabVisible(PageControl->indexOf(TS_CodeSet), true);
    PageControl->setTabVisible(PageControl->indexOf(TS_Upgrade), true);
    PageControl->setTabVisible(PageControl->indexOf(TS_Protocol), false);
    ShowSlotMappings();
}

// ---------------------------------------------------------------- showing

void THLDFrm::ShowSlotRow(int n)
{
    // The same row text goes to all five source combos and to the code-set combo, keeping item n
    // as slot n everywhere.
    const QString text = slotRowText(n, m_slots[size_t(n)]);
    for (QComboBox* c : SelCombo) c->setItemText(n, text);
    CS_CodeSetBox->setItemText(n, text);
    // Clear is enabled only while the slot shown holds a code set.
    if (n == CS_CodeSetBox->currentIndex()) CS_ClearBtn->setEnabled(m_slots[size_t(n)].defined());
}

void THLDFrm::ShowSlotMappings()
{
    // setCurrentIndex does not emit activated, so selecting the mapped slots sends nothing.
    for (int i = 0; i < 5; ++i) SelCombo[size_t(i)]->setCurrentIndex(m_unit.SlotMapping[size_t(i)]);
}

void THLDFrm::ShowMonitorSelect()
{
    // Bit i of the monitor mask lights monitor button i green, the others silver.
    for (int i = 0; i < 7; ++i)
        MSelBtn[size_t(i)]->SetColorScheme(m_unit.MonitorMask & (1 << i) ? TXiButton::csNeoGrass : TXiButton::csNeoSilver);
}

void THLDFrm::ShowControlSelect()
{
    // Indices 1..4 are matched against the reported value; anything else, the value 1 included,
    // selects button 0.
    int selected = 0;
    for (int i = 1; i < 5; ++i)
        if (m_unit.ControlSelect == kControlValues[i]) selected = i;
    for (int i = 0; i < 5; ++i)
        CSelBtn[size_t(i)]->SetColorScheme(i == selected ? TXiButton::csNeoGrass : TXiButton::csNeoSilver);
}

void THLDFrm::ShowOptions()
{
    // The flag is raised while the controls are set, so OptionsControlClick ignores any click then
    // and sends nothing.
    m_updatingOptions = true;
    const HldOptions& o = m_unit.Options;
    OptSourceRadio[size_t(o.SourceSelectMode)]->setChecked(true);
    OptMicRadio[size_t(o.MicRouting)]->setChecked(true);
    (o.MicPostFader ? MonMicPostFaderRadioButton : MonMicPrefaderRadioButton)->setChecked(true);
    (o.SourcePostFader ? OptSrcMonPostFaderRadioButton : OptSrcMonPreFaderRadioButton)->setChecked(true);
    MICAutoMuteCheckBox->setChecked(o.MicAutoMute);
    OptMuteLockCheckBox->setChecked(m_unit.MuteIsLocked);
    OptMuteButton->SetColorScheme(m_unit.Muted ? TXiButton::csNeoRose : TXiButton::csNeoSilver);
    m_updatingOptions = false;
}

void THLDFrm::ShowSlotDetails()
{
    // A combo with no selection (-1) shows slot 0.
    const int n = std::max(0, CS_CodeSetBox->currentIndex());
    const CodeSetSlot& s = m_slots[size_t(n)];
    CS_SlotInfo->setText(s.defined() ? QStringLiteral("Protocol: %1    Device ID: %2")
                                           .arg(s.Protocol.name())
                                           .arg(s.DeviceID)
                                     : QStringLiteral("Slot %1 holds no code set").arg(n));
    for (int r = 1; r <= 36; ++r) {
        // Grid row r shows Codes[r]; Codes[0] never appears in the grid.
        const ButtonCode& b = s.Codes[r];
        // Repeat Code wins over Auto Repeat when both are set; undefined buttons show No Repeat.
        const QString repeat = !b.Defined ? QStringLiteral("No Repeat")
                               : b.RepeatCode ? QStringLiteral("Repeat Code")
                               : b.AutoRepeat ? QStringLiteral("Auto Repeat")
                                              : QStringLiteral("No Repeat");
        const QStringList cells = {s.defined() ? QString::number(s.DeviceID) : QString(),
                                   b.Defined ? QString::number(b.Code) : QStringLiteral("No Function"), repeat};
        for (int c = 1; c < 4; ++c) {
            if (!CS_Grid->item(r, c)) CS_Grid->setItem(r, c, new QTableWidgetItem);
            // An undefined slot blanks every data cell.
            CS_Grid->item(r, c)->setText(s.defined() ? cells.at(c - 1) : QString());
        }
    }
}

// ---------------------------------------------------------------- user actions

void THLDFrm::ShowDeviceError(int number)
{
    // DeviceErrorText gives the message; number 5 is the one shown for refused writes.
    ErrorMsg->setText(DeviceErrorText(number));
    // Running already, it keeps its time: a second message goes with the first.
    if (!m_msgTimeout->isActive()) m_msgTimeout->start();
    ErrorLabel->show();
    ErrorMsg->show();
}

// True, with error 5 shown, while the last status did not permit programming; writing handlers
// return early on it.
bool THLDFrm::ProgrammingRefused()
{
    if (m_programmingAllowed) return false;
    ShowDeviceError(5);
    return true;
}

// An error text that yields no number is not shown.
void THLDFrm::ShowReplyError(const QString& text)
{
    const int n = ReplyErrorNumber(text);
    if (n >= 0) ShowDeviceError(n);
}

void THLDFrm::MenuBtnClick()
{
    // The menu texts follow the current tab and debug window state, and the menu pops up just
    // below the menu button.
    MenuProtocolEdit->setText(PageControl->isTabVisible(PageControl->indexOf(TS_Protocol))
                                  ? QStringLiteral("Hide Define Protocols Tab")
                                  : QStringLiteral("Show Define Protocols Tab"));
    MenuDebug->setText(DebugForm && DebugForm->isVisible() ? QStringLiteral("Hide Debug Screen")
                                                           : QStringLiteral("Show Debug Screen"));
    PopupMenu->popup(mapToGlobal(QPoint(MenuBtn->x(), MenuBtn->geometry().bottom() + 1)));
}

void THLDFrm::DebugClick() { Debug1Click(); }

void THLDFrm::MenuProtocolEditClick()
{
    // Shows or hides the Define Protocols tab.
    const int i = PageControl->indexOf(TS_Protocol);
    PageControl->setTabVisible(i, !PageControl->isTabVisible(i));
}

void THLDFrm::PowerDelaySpinChange(int value)
{
    // Acts only on changes the user makes; refused, the spin box goes back to the stored delay, at
    // least 1, with signals blocked so this handler does not run again.
    if (!PowerDelaySpin->hasFocus()) return;
    if (m_programmingAllowed) {
        m_unit.PowerOnDelay = value;
        QueueCommand(PowerOnDelayCommand(value));
    } else {
        const QSignalBlocker quiet(PowerDelaySpin);
        PowerDelaySpin->setValue(std::max(1, m_unit.PowerOnDelay));
        ShowDeviceError(5);
    }
}

void THLDFrm::ControlButtonClick(int index)
{
    // The index picks a value from kControlValues; button 3, for example, sends 8.
    m_unit.ControlSelect = kControlValues[index];
    ShowControlSelect();
    QueueCommand(ControlCommand(m_unit.ControlSelect));
}

void THLDFrm::MonitorButtonClick(int index)
{
    // ToggleMonitorSource flips bit 1 << index, given the interlock flag from the last status, and
    // the whole selection is sent.
    m_unit.MonitorMask = ToggleMonitorSource(m_unit.MonitorMask, 1 << index, m_unit.Interlock);
    ShowMonitorSelect();
    SendMonitorSelect();
}

void THLDFrm::MuteButtonClick()
{
    // Nothing happens while mute is locked; otherwise mute toggles and is sent along with the
    // monitor selection.
    if (m_unit.MuteIsLocked) return;
    m_unit.Muted = !m_unit.Muted;
    MuteButton->SetColorScheme(m_unit.Muted ? TXiButton::csNeoRose : TXiButton::csNeoSilver);
    SendMonitorSelect();
}

void THLDFrm::MuteLockedClick()
{
    // The lock state is sent at once with the mask and mute.
    m_unit.MuteIsLocked = MuteLocked->isChecked();
    SendMonitorSelect();
}

void THLDFrm::SendMonitorSelect()
{
    // Monitor mask, lock and mute travel in one command.
    QueueCommand(MonitorCommand(m_unit.MonitorMask, m_unit.MuteIsLocked, m_unit.Muted));
}

void THLDFrm::SendDescription()
{
    // Without programming rights the field goes back to the unit's description; otherwise the
    // text, stripped of control characters and cut to 31, is sent as DES:= and kept.
    if (!m_programmingAllowed) {
        EditIdent->setText(m_unit.UnitIdent);
        ShowDeviceError(5);
        return;
    }
    const QString text = withoutControlCharacters(EditIdent->text()).left(31);
    EditIdent->setText(text);
    m_unit.UnitIdent = text;
    QueueCommand(QStringLiteral("DES:=") + text);
}

void THLDFrm::SlotComboChange(int source)
{
    QComboBox* combo = SelCombo[size_t(source)];
    // A refused choice puts the combo back to the stored mapping.
    if (!m_programmingAllowed) {
        combo->setCurrentIndex(m_unit.SlotMapping[size_t(source)]);
        ShowDeviceError(5);
        return;
    }
    const int slot = combo->currentIndex();
    m_unit.SlotMapping[size_t(source)] = slot;
    // Sources go out 1-based: slot 7 chosen in the audio combo (source 4) sends "MAP:5=7".
    QueueCommand(QStringLiteral("MAP:%1=%2").arg(source + 1).arg(slot));
}

void THLDFrm::OptionsControlClick()
{
    // Reads the whole option set from the controls, each radio index as its mode value, and sends
    // it.
    if (m_updatingOptions) return;
    HldOptions& o = m_unit.Options;
    for (int i = 0; i < 3; ++i) {
        if (OptSourceRadio[size_t(i)]->isChecked()) o.SourceSelectMode = i;
        if (OptMicRadio[size_t(i)]->isChecked()) o.MicRouting = i;
    }
    o.SourcePostFader = OptSrcMonPostFaderRadioButton->isChecked();
    o.MicPostFader = MonMicPostFaderRadioButton->isChecked();
    o.MicAutoMute = MICAutoMuteCheckBox->isChecked();
    m_unit.MuteIsLocked = OptMuteLockCheckBox->isChecked();
    SendOptions();
}

void THLDFrm::OptMuteButtonClick()
{
    // Toggles mute, recolours the button and sends it with the options.
    m_unit.Muted = !m_unit.Muted;
    OptMuteButton->SetColorScheme(m_unit.Muted ? TXiButton::csNeoRose : TXiButton::csNeoSilver);
    SendOptions();
}

void THLDFrm::SendOptions() { QueueCommand(OptionsCommand(m_unit.Options, m_unit.MuteIsLocked, m_unit.Muted)); }

void THLDFrm::CS_CodeSetBoxChange()
{
    const int n = CS_CodeSetBox->currentIndex();
    // A negative index (nothing selected) is ignored.
    if (n < 0) return;
    CS_ClearBtn->setEnabled(m_slots[size_t(n)].defined());
    ShowSlotDetails();
}

void THLDFrm::CS_ClearBtnClick()
{
    if (ProgrammingRefused()) return;
    const int n = CS_CodeSetBox->currentIndex();
    CodeSetSlot& s = m_slots[size_t(n)];
    // Clearing sets the slot to marker 0, "Unassigned" and "----" and sends only the header; the
    // codes in m_slots are left as they are.
    s.setDescription(QStringLiteral("Unassigned"));
    s.setVersion(QStringLiteral("----"));
    s.Marker = 0;
    ShowSlotRow(n);
    CS_ClearBtn->setEnabled(false);
    QueueCommand(QStringLiteral("IRP:%1=").arg(n) + EncodeSlotHeader(s));
    ShowSlotDetails();
}

void THLDFrm::SetSerialNumberBtnClick()
{
    if (ProgrammingRefused()) return;
    // Pads to seven digits with leading zeros, so "123" becomes "0000123"; the ACK makes
    // DispatchReply read the serial again.
    const QString number = EditSerialNumber->text().trimmed().rightJustified(7, QLatin1Char('0'));
    QueueCommand(QStringLiteral("WSN:=") + number);
    SerialNumberGroupBox->hide();
}

void THLDFrm::UpdateFirmwareButtonClick()
{
    // In bootstrap state 0 no SRQ status is polled, so the programming check is skipped there.
    if (m_state != 0 && !m_programmingAllowed) {
        ShowDeviceError(5);
        return;
    }
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.dwn"), QStringLiteral("dwn"));
    // An empty path means no file was chosen, and nothing happens.
    if (path.isEmpty()) return;
    QString error;
    // A file that cannot be loaded shows the loader's message and nothing is sent.
    if (!upload()->loadLines(path, &error)) {
        MessageForm->Execute(QStringLiteral("Update Firmware"), error, 17);
        return;
    }
    lblFile->setText(QFileInfo(path).fileName());
    settings().SaveLastFirmwarePath(path);
    lblUpload->setText(QStringLiteral("Erasing....."));
    for (QWidget* w : std::initializer_list<QWidget*>{lblUpload, lblFile, FileLabel}) w->show();
    // m_uploading locks the tab bar until the stream ends or is refused.
    m_uploading = true;
    // While the unit erases it may send XOFF: the port passes the marks on
    // (no flow control yet), so the busy unit holds the reply time-out.
    setFlowControl(false);
    // The announcement starts the exchange; ParseDWN and the upload row handle the replies.
    QueueCommand(upload()->announceCommand());
}

// ---------------------------------------------------------------- code-set editing

ButtonCode& THLDFrm::selectedButton() { return m_work.Codes[std::clamp(CS_ButtonSel->currentIndex(), 0, 35) + 1]; }

// Clears every change flag and the edit marks; called when an edit opens and when it closes.
void THLDFrm::ClearCodeSetEditFlags()
{
    m_descriptionChanged = m_devIdChanged = m_codeChanged = m_versionChanged = m_protocolChanged = false;
    m_editMarks = 0;
}

void THLDFrm::MarkCodeSetEdited(int mark)
{
    // Edit marks: bit 1 for header fields, bit 2 for button codes; CS_SaveBtnClick sends the
    // header, the codes or both by them.
    if (m_editMarks & mark) return;
    // The first mark of an edit raises the version once, so 7 shows as 8 and is written as "0008"
    // by CS_VersionExit at save; a version the user is typing is left alone.
    if (m_editMarks == 0) {
        // Every saved edit raises the version by one.
        if (!CS_Version->hasFocus()) {
            const QSignalBlocker quiet(CS_Version);
            CS_Version->setValue(CS_Version->value() + 1);
            m_versionChanged = true;
        }
        // Save is enabled only while the editor is open, which is when Cancel is enabled.
        CS_SaveBtn->setEnabled(CS_CancelBtn->isEnabled());
    }
    m_editMarks |= mark;
}

void THLDFrm::EnableCodeSetFields(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{CS_Description, CS_Version, CS_Protocol, CS_DevID, CS_CancelBtn})
        w->setEnabled(on);
    // Save stays off until something has been marked.
    CS_SaveBtn->setEnabled(on && m_editMarks != 0);
}

// Shows the selected button's code as a decimal number.
void THLDFrm::ShowButtonCode() { CS_CodeValue->setText(QString::number(selectedButton().Code)); }

void THLDFrm::ShowCodeSelect()
{
    const ButtonCode& e = selectedButton();
    const int item = CS_ButtonSel->currentIndex();
    // Protocol flag 0x20 permits auto repeat.
    const bool autoAllowed = m_work.Protocol.Flags & 0x20;
    CS_ButtonSel->setEnabled(true);
    CS_CodeValue->setEnabled(true);
    CS_NoFuncCB->setEnabled(true);
    CS_NoFuncCB->setChecked(!e.Defined);
    EnableCodeSetFields(true);
    // The first two buttons, Power On and Power Off, take no repeat options.
    if (item < 2) {
        CS_AutoRepeatCB->setEnabled(false);
        CS_RepeatCodeCB->setEnabled(false);
        return;
    }
    CS_AutoRepeatCB->setEnabled(e.Defined && autoAllowed);
    CS_AutoRepeatCB->setChecked(e.Defined && e.AutoRepeat);
    CS_RepeatCodeCB->setEnabled(e.Defined);
    CS_RepeatCodeCB->setChecked(e.Defined && e.RepeatCode);
}

void THLDFrm::CS_EditBtnClick()
{
    // Opens the editor on a copy of the selected slot in m_work; m_slots changes only when Save
    // copies it back.
    const int n = std::max(0, CS_CodeSetBox->currentIndex());
    m_editing = true;
    m_work = m_slots[size_t(n)];
    CS_Grid->hide();
    CS_SlotInfo->hide();
    // Every direct child of the data box except the grid and the slot info is shown, and the box
    // shrinks so the Code Select box below fits.
    for (QWidget* w : CS_PDBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != CS_Grid && w != CS_SlotInfo) w->show();
    CS_PDBox->resize(CS_PDBox->width(), 116);
    CS_CSBox->show();
    CS_EditBtn->hide();
    CS_ClearBtn->hide();
    CS_SaveBtn->show();
    CS_CancelBtn->show();
    // The slot choice and the load button are locked while editing.
    CS_CodeSetBox->setEnabled(false);
    CS_LoadBtn->setEnabled(false);
    // Signals are blocked so the version set by the program is not taken as an edit.
    const QSignalBlocker quiet(CS_Version);
    if (m_work.defined()) {
        CS_Version->setValue(m_work.version().toInt());
        CS_Description->setText(m_work.description());
        // The combo index is ProtocolID - 1, at least 0.
        CS_Protocol->setCurrentIndex(std::max(0, m_work.Protocol.ProtocolID - 1));
        CS_ManuID->setText(QString::number(m_work.ManufacturerID));
        CS_DevID->setText(QString::number(m_work.DeviceID));
    } else {
        // A new code set in an empty slot: it holds one once saved.
        m_work.Marker = CodeSetSlot::kDefined;
        m_work.setDescription(QStringLiteral("New Codeset"));
        m_work.setVersion(QStringLiteral("0000"));
        CS_Description->setText(m_work.description());
        // A new code set takes the default protocol, named after the first library entry, and
        // shows "--" ids until some are typed.
        FillDefaultProtocol(m_work.Protocol);
        m_work.Protocol.setName(m_protocolNames.value(0));
        CS_Protocol->setCurrentIndex(0);
        CS_DevID->setText(QStringLiteral("--"));
        CS_ManuID->setText(QStringLiteral("--"));
        CS_Version->setValue(0);
    }
    // The manufacturer field follows flag 0x1000 of the working protocol; isVisibleTo gives the
    // intended state even while the page itself is hidden.
    CS_ManuID->setVisible(m_work.Protocol.Flags & 0x1000);
    lblManu->setVisible(CS_ManuID->isVisibleTo(CS_PDBox));
    // Editing starts on index 2 (Power Toggle), the first button with repeat options.
    CS_ButtonSel->setCurrentIndex(2);
    // The flags clear only after the fields are filled, so filling them counts as no edit.
    ClearCodeSetEditFlags();
    ShowCodeSelect();
    ShowButtonCode();
}

void THLDFrm::CS_CancelBtnClick()
{
    // Leaves the editor without saving and returns to the grid of the saved slot, closing the
    // learn box.
    m_editing = false;
    // Hiding every direct child and then showing the grid and the slot info hides all editor
    // fields in one sweep.
    for (QWidget* w : CS_PDBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->hide();
    CS_Grid->show();
    CS_SlotInfo->show();
    CS_PDBox->resize(CS_PDBox->width(), 422);
    CS_CSBox->hide();
    CS_SaveBtn->hide();
    CS_CancelBtn->hide();
    CS_EditBtn->show();
    CS_ClearBtn->show();
    CS_CodeSetBox->setEnabled(true);
    CS_LoadBtn->setEnabled(true);
    showLearnBox(false);
    CS_EditBtn->setEnabled(true);
    CS_CodeSetBoxChange();
    ClearCodeSetEditFlags();
}

void THLDFrm::CS_SaveBtnClick()
{
    if (ProgrammingRefused()) return;
    // A field still being typed in counts as left.
    CS_DescriptionExit();
    CS_DevIDExit();
    CS_CodeValueExit();
    // The combo index becomes the 1-based ProtocolID.
    if (m_protocolChanged) m_work.Protocol.ProtocolID = quint16(CS_Protocol->currentIndex() + 1);
    if (m_versionChanged) CS_VersionExit();
    QString description = m_work.description();
    // Each of these characters in the description becomes a space before the slot is stored.
    for (QChar c : QStringLiteral("\"*/:<>?\\|")) description.replace(c, QLatin1Char(' '));
    m_work.setDescription(description);
    const int n = std::max(0, CS_CodeSetBox->currentIndex());
    // The working copy replaces the slot and is written to the code-set file before anything is
    // sent.
    m_slots[size_t(n)] = m_work;
    WriteCodeSetFileOf(n);
    // The header bit sends IRP and refreshes the combo rows; the codes bit sends IRS.
    if (m_editMarks & 1) {
        SendCodeSetHeader(n);
        ShowSlotRow(n);
    }
    if (m_editMarks & 2) SendCodeSetCodes(n);
    // Back to view mode, which also clears the flags.
    CS_CancelBtnClick();
}

// Both writes encode from m_slots, so they send what Save stored.
void THLDFrm::SendCodeSetHeader(int n) { QueueCommand(QStringLiteral("IRP:%1=").arg(n) + EncodeSlotHeader(m_slots[size_t(n)])); }
void THLDFrm::SendCodeSetCodes(int n) { QueueCommand(QStringLiteral("IRS:%1=").arg(n) + EncodeSlotCodes(m_slots[size_t(n)])); }

void THLDFrm::CS_DescriptionExit()
{
    // Runs once per typed change: strips control characters, cuts to 20 and turns dots into
    // underscores, so "Tv.1" becomes "Tv_1".
    if (!m_descriptionChanged) return;
    m_descriptionChanged = false;
    QString text = withoutControlCharacters(CS_Description->text()).left(20);
    text.replace(QLatin1Char('.'), QLatin1Char('_'));
    CS_Description->setText(text);
    m_work.setDescription(text);
    MarkCodeSetEdited(1);
}

void THLDFrm::CS_VersionExit()
{
    if (!m_versionChanged) return;
    m_versionChanged = false;
    // Stored as four digits modulo 10000; 7, for example, becomes "0007".
    m_work.setVersion(QStringLiteral("%1").arg(CS_Version->value() % 10000, 4, 10, QLatin1Char('0')));
    MarkCodeSetEdited(1);
}

void THLDFrm::CS_DevIDExit()
{
    if (!m_devIdChanged) return;
    m_devIdChanged = false;
    // Typed ids are decimal; text that is no number leaves the id as it was.
    bool ok = false;
    // Both ids are read as decimal up to 65535; "70000" or "x1" leaves an id unchanged, and the
    // device field then shows the id as stored.
    const uint dev = CS_DevID->text().trimmed().toUInt(&ok);
    if (ok && dev <= 0xFFFF) m_work.DeviceID = quint16(dev);
    const uint manu = CS_ManuID->text().trimmed().toUInt(&ok);
    if (ok && manu <= 0xFFFF) m_work.ManufacturerID = quint16(manu);
    MarkCodeSetEdited(1);
    CS_DevID->setText(QString::number(m_work.DeviceID));
}

void THLDFrm::CS_CodeValueExit()
{
    if (!m_codeChanged) return;
    m_codeChanged = false;
    QString text = CS_CodeValue->text().trimmed();
    // Accepts a hex byte in several forms: one digit gets "0x0" in front, two get "0x", five or
    // more are cut to four; "A" becomes 0x0A (10), "7F" 0x7F (127), "0x1234" 0x12 (18).
    if (text.size() >= 5) text = text.left(4);
    if (text.size() == 1) text = QStringLiteral("0x0") + text;
    else if (text.size() == 2) text = QStringLiteral("0x") + text;
    ButtonCode& e = selectedButton();
    bool ok = false;
    const int v = text.mid(2).toInt(&ok, 16);
    // Only four characters starting with 0x and two hex digits pass; "123" (three characters) or
    // "0xZZ" fails, and the field shows the current code instead.
    if (text.size() == 4 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && ok
        && HexDigitValue(text.at(2)) >= 0 && HexDigitValue(text.at(3)) >= 0) {
        e.Code = quint8(v);
        CS_CodeValue->setText(text);
    } else {
        CS_CodeValue->setText(QStringLiteral("0x") + HexByte(e.Code));
    }
    // Any exit after typing marks the codes changed, even when the input was turned down.
    MarkCodeSetEdited(2);
}

void THLDFrm::CS_ProtocolChange(bool byUser)
{
    const int item = CS_Protocol->currentIndex();
    // Only a valid choice by the user replaces the working protocol with the library entry at that
    // index; every call refreshes the manufacturer field and the auto-repeat box.
    if (byUser && item >= 0 && item < m_protocols.size()) {
        MarkCodeSetEdited(1);
        m_protocolChanged = true;
        m_work.Protocol = m_protocols.at(item);
    }
    CS_ManuID->setVisible(m_work.Protocol.Flags & 0x1000);
    lblManu->setVisible(m_work.Protocol.Flags & 0x1000);
    // Auto repeat needs a defined button past Power Off and flag 0x20; when it is not permitted
    // the box is also unchecked.
    const bool allowed = !CS_NoFuncCB->isChecked() && CS_ButtonSel->currentIndex() > 1 && (m_work.Protocol.Flags & 0x20);
    CS_AutoRepeatCB->setEnabled(allowed);
    if (!allowed) CS_AutoRepeatCB->setChecked(false);
}

void THLDFrm::CS_ButtonSelChange()
{
    ShowCodeSelect();
    ShowButtonCode();
}

void THLDFrm::CS_NoFuncCBClick()
{
    // Marks the codes changed, then sets the repeat boxes by the same rules as ShowCodeSelect
    // before defining or undefining the button.
    MarkCodeSetEdited(2);
    const bool none = CS_NoFuncCB->isChecked();
    const int item = CS_ButtonSel->currentIndex();
    CS_AutoRepeatCB->setEnabled(!none && item > 1 && (m_work.Protocol.Flags & 0x20));
    CS_RepeatCodeCB->setEnabled(!none && item > 1);
    selectedButton().Defined = none ? 0 : 1;
}

void THLDFrm::CS_RepeatBoxClick(bool autoRepeatBox)
{
    MarkCodeSetEdited(2);
    // At most one of the two repeat kinds.
    QCheckBox* clicked = autoRepeatBox ? CS_AutoRepeatCB : CS_RepeatCodeCB;
    QCheckBox* other = autoRepeatBox ? CS_RepeatCodeCB : CS_AutoRepeatCB;
    if (clicked->isChecked()) other->setChecked(false);
    // Both flags are written from the boxes, so the button holds at most one repeat kind.
    ButtonCode& e = selectedButton();
    e.AutoRepeat = CS_AutoRepeatCB->isChecked() ? 1 : 0;
    e.RepeatCode = CS_RepeatCodeCB->isChecked() ? 1 : 0;
}
