/*
 * Builds the network variant of the serial panel shell: it derives the engine policy from its
 * setup, renames and places the shell's standard parts, builds the Network and Factory groups, and
 * routes the unit's SER, VER, MAC, NOP, NET, RWC, WSN and DWN replies to handlers that fill labels
 * and queue follow-up commands. Engine signals drive the link state: linkOpened starts a first
 * load, VerReply picks boot or normal mode and may open the login dialog, and linkClosed tears
 * down once per loss. Polls come from supplyPolls, chosen by link, login, upload and first-load
 * state. A per-link epoch lets a login dialog left over from an earlier link settle nothing.
 */
#include "panels/network/networkpanel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "link/linkchecks.h"
#include "link/replyfields.h"
#include "panels/network/commandbuilder.h"
#include "panels/network/networkwords.h"
#include "panels/shell/panelparts.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>

namespace {
// The window caption; SetWriteAccess appends " - Read Only" to it while writes are off.
const QString kQuarvel = QStringLiteral("Quarvel Vok");

// Gives the label an object name so namedPart and findChild can reach it by that name.
QLabel* valueLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Every button starts at the origin at 110 x 22; callers move or resize it afterwards.
TzcFancyButton* skinButton(const char* name, const QString& text, QWidget* parent)
{
    return TSerialPanel::MakeButton(parent, name, text, QRect(0, 0, 110, 22));
}
} // namespace

// Replies must carry setup.modelId exactly, up to the first comma, and there is no identification
// chain or alternates. With MaxResends and MissLimit at -1 a head that times out is resent at once
// with no limit, which is why headTimedOut warns the user instead.
EnginePolicy TNetworkPanel::NetworkPolicy(const NetSetup& setup)
{
    EnginePolicy p;
    p.StatusTick = 200;
    p.IndicatorTick = 100;
    p.ReplyTimeout = setup.replyTimeout;
    p.ModelId = {setup.modelId};
    p.ModelRule = ModelMatch::Equals;
    p.ModelFieldEnd = QLatin1Char(',');
    p.IdentChain.clear();
    p.IdentFollowUps = setup.identFollowUps;
    p.IdentAlternates.clear();
    p.PollInBootstrap = false;
    p.PollLogWords = {QStringLiteral("SRQ")};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = {QStringLiteral("SRQ"), QStringLiteral("DRQ")};
    p.StatusRule = WordMatch::Contains;
    // Lines containing these words are logged as events.
    p.EventLogWords = {QStringLiteral("DMS"), QStringLiteral("CMS"), QStringLiteral("AMS"), QStringLiteral("PMR")};
    p.MissWords.clear();
    p.MissLimit = -1;
    p.OnTimeout = TimeoutRule::Resend;
    p.MaxResends = -1;
    p.Resend = ResendWhen::AtOnce;
    p.RebootNotice.clear();
    p.UpperCaseReplies = false;
    p.UpperCaseHeadToPick = true;
    // A stray line (a second line in one read, a late answer) settles no
    // command that is not yet on the wire.
    p.JudgeOnlyOutstanding = true;
    // Acknowledgement words; the handlers below also read them by word (ACK, NAK, ERR) to settle
    // their own heads.
    p.AckReplies = {QStringLiteral("ACK:"), QStringLiteral("NAK:"), QStringLiteral("ERR:")};
    p.BuiltInSerialWrite = false;
    // Runs last, so a panel's hook can override any field set above.
    if (setup.tunePolicy) setup.tunePolicy(p);
    return p;
}

namespace {
// The shell takes the policy already built from the network setup, plus the registry model,
// version, clock and the network flag.
TSerialPanel::Setup shellSetup(const TNetworkPanel::NetSetup& s)
{
    TSerialPanel::Setup setup;
    setup.policy = TNetworkPanel::NetworkPolicy(s);
    setup.modelKey = s.registryModel;
    setup.version = s.version;
    setup.clock = s.clock;
    setup.network = true;
    return setup;
}
} // namespace

// The shell is built first with the derived policy; everything below may use engine() and the
// shell's parts.
TNetworkPanel::TNetworkPanel(QWidget* owner, bool factory, const NetSetup& setup)
    : TSerialPanel(owner, factory, shellSetup(setup)), m_netSetup(setup)
{
    // RememberedLogin gets the keychain store's raw pointer; setCredentialStore can later rebuild
    // it on another store.
    m_ownStore = std::make_unique<KeychainCredentialStore>(this);
    m_remembered = std::make_unique<RememberedLogin>(settings().baseKey(), setup.registryModel, m_ownStore.get());
    m_netUpload = new NetworkFirmwareUpload(setup.upload, engine(), this);

    // The standard parts under the network panels' names.
    lblProduct->setObjectName(QStringLiteral("LabelProduct"));
    lblSerial->setObjectName(QStringLiteral("LabelSerial"));
    lblFirmware->setObjectName(QStringLiteral("LabelFirmware"));
    lblStatusDesc->setObjectName(QStringLiteral("LabelStatusDesc"));
    // The serial shell's port, basecode and status labels have no use here; the IP address and
    // state line below replace them.
    lblCom->hide();
    lblBasecode->hide();
    lblStatus->hide();
    FileLabel->setObjectName(QStringLiteral("UpdateFileLabel"));
    lblFile->setObjectName(QStringLiteral("lblUpdateFileName"));
    lblUpload->setObjectName(QStringLiteral("lblUploadFile"));
    pbProgress->setObjectName(QStringLiteral("pbFileProgress"));
    // The factory group builds its own EditSerialNumber, so the shell's edit is kept under a
    // different name.
    edtSerialNumber->setObjectName(QStringLiteral("edtSerialNumberUnused"));

    // State 0 text until ShowCommState runs at the end of the constructor.
    CurrentStateLabel = valueLabel("CurrentStateLabel", PanelParts::CommStateText(0), this);
    LabelIPAddr = valueLabel("LabelIPAddr", QStringLiteral("N/A"), this);
    ConnectBtn = skinButton("ConnectBtn", QStringLiteral("Connect"), this);
    UpdateFileButton = skinButton("UpdateFileButton", QStringLiteral("Update Firmware"), this);

    // finished() feeds loginFinished for both the login and the change-login dialog; m_loginMode
    // tells them apart.
    LoginForm = new TLoginFrm(this, setup.loginBuild);
    connect(LoginForm, &QDialog::finished, this, &TNetworkPanel::loginFinished);

    // Menu: Connection, View, the unit's account and factory items; a panel
    // adds its own behind them.
    PopupMenu1->clear();
    QMenu* connection = PopupMenu1->addMenu(QStringLiteral("Connection"));
    connection->addAction(Connect1);
    connection->addAction(Disconnect1);
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->addAction(Debug1);
    view->addAction(Launcher1);
    MenuItemFactoryReset = MakeAction("MenuItemFactoryReset", QStringLiteral("Factory Reset"));
    MenuItemChangeLogin = MakeAction("MenuItemChangeLogin", QStringLiteral("Change Username/Password"));
    PopupMenu1->addAction(MenuItemFactoryReset);
    PopupMenu1->addAction(MenuItemChangeLogin);
    connect(MenuItemFactoryReset, &QAction::triggered, this, &TNetworkPanel::MenuItemFactoryResetClick);
    connect(MenuItemChangeLogin, &QAction::triggered, this, &TNetworkPanel::MenuItemChangeLoginClick);

    // The groups must exist before the handlers below, which touch their widgets.
    buildNetworkGroup();
    buildFactoryGroup();

    connect(ConnectBtn, &TzcFancyButton::clicked, this, &TNetworkPanel::ConnectBtnClick);
    // Drops every earlier connection from Connect1 to this panel so the menu item runs the same
    // connect/disconnect toggle as ConnectBtn.
    disconnect(Connect1, nullptr, this, nullptr);
    connect(Connect1, &QAction::triggered, this, &TNetworkPanel::ConnectBtnClick);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TNetworkPanel::UpdateFileButtonClick);

    DeviceEngine* e = engine();
    // The debug window shows the login's password masked, the re-sends too.
    disconnect(e, &DeviceEngine::logLine, this, nullptr);
    connect(e, &DeviceEngine::logLine, this,
            [this](const QString& text, int category) { LogDebug(NetworkWords::masked(text), category); });
    connect(e, &DeviceEngine::linkOpened, this, &TNetworkPanel::linkOpened);
    // An orderly close and a transport error both end in linkClosed; only the error path shows a
    // message box with the code.
    connect(e, &DeviceEngine::linkClosed, this, [this] { linkClosed(false, 0); });
    connect(e, &DeviceEngine::linkError, this, [this](int code, const QString&) { linkClosed(true, code); });
    connect(e, &DeviceEngine::headTimedOut, this, &TNetworkPanel::headTimedOut);
    // On every tick a resend warning is cleared once its head is no longer first in the queue, and
    // the Connect/Disconnect menu items follow the link state.
    connect(e, &DeviceEngine::ticked, this, [this](bool) {
        if (m_warning && (engine()->queue().isEmpty() || engine()->queue().first() != m_warnedHead))
            restoreStateLine();
        Connect1->setEnabled(m_linkState == LinkState::Disconnected);
        Disconnect1->setEnabled(m_linkState != LinkState::Disconnected);
    });
    // The engine asks for polls through supplyPolls, which returns none outside a connected,
    // dialog-free link.
    e->setPollSupplier([this] { return supplyPolls(); });
    // Each row binds a word to its handler. The handler's Verdict accepts a reply, rejects it as
    // not its answer, or keeps the head waiting (as VerReply does while the login dialog is open).
    e->setPanelRows({
        DispatchRow::is({QStringLiteral("SER:")}, [this](const QString& l, const QString&) { return SerReply(l); }),
        DispatchRow::is({QStringLiteral("VER:")}, [this](const QString& l, const QString&) { return VerReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("MAC:")}, [this](const QString& l, const QString&) { return MacReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("NOP:")}, [this](const QString& l, const QString&) { return NopReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("NET:")}, [this](const QString& l, const QString&) { return NetReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("RWC:")}, [this](const QString& l, const QString&) { return RwcReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("WSN:")}, [this](const QString& l, const QString&) { return WsnReply(l); }),
        DispatchRow::beginsWith({QStringLiteral("DWN:")},
                                [this](const QString& l, const QString&) { return DwnReply(l); }),
    });

    NetworkFirmwareUpload* u = m_netUpload;
    // While lines stream, the firmware button and the factory-reset and login menu items stay off;
    // the bar counts lines, from 0 to the stream's line count.
    connect(u, &NetworkFirmwareUpload::streamStarted, this, [this](int lines) {
        UpdateFileButton->setEnabled(false);
        MenuItemFactoryReset->setEnabled(false);
        MenuItemChangeLogin->setEnabled(false);
        pbProgress->SetCaption(QStringLiteral("Uploading..."));
        pbProgress->SetMax(lines);
        pbProgress->SetValue(0);
        pbProgress->show();
    });
    connect(u, &NetworkFirmwareUpload::lineSent, this, [this](int sent, int) { pbProgress->SetValue(sent); });
    // States with no caption leave the bar as it is.
    connect(u, &NetworkFirmwareUpload::progress, this, [this](int state, int position, int maximum) {
        const QString caption = NetworkFirmwareUpload::StateCaption(state);
        if (caption.isEmpty()) return;
        pbProgress->SetCaption(caption);
        pbProgress->SetMax(maximum);
        pbProgress->SetValue(position);
    });
    // Hides the file row, upload text and bar again and asks the user to restart the unit.
    connect(u, &NetworkFirmwareUpload::completed, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(lblFile),
                           static_cast<QWidget*>(lblUpload), static_cast<QWidget*>(pbProgress)})
            w->hide();
        MessageForm->Execute(QStringLiteral("Update Complete"), QStringLiteral("Please disconnect and restart the unit"), 24);
    });
    // The file row stays visible; only the bar is replaced by the abort text.
    connect(u, &NetworkFirmwareUpload::aborted, this, [this] {
        pbProgress->hide();
        lblUpload->setText(QStringLiteral("Upload aborted"));
        lblUpload->show();
        LogDebug(QStringLiteral("Upload aborted: the link was lost"), DeviceEngine::LogEvent);
    });

    // The panel starts read-only; write access comes from the first VER reply or a successful
    // login.
    SetWriteAccess(false);
    CaptionLabel->setText(kQuarvel);
    ShowCommState(0);
}

TNetworkPanel::~TNetworkPanel()
{
    // The dialog's finished() must not reach a half-destroyed panel.
    disconnect(LoginForm, nullptr, this, nullptr);
}

// A null store falls back to the panel's own keychain store; the remembered login is rebuilt on
// the chosen store.
void TNetworkPanel::setCredentialStore(CredentialStore* store)
{
    m_remembered = std::make_unique<RememberedLogin>(settings().baseKey(), m_netSetup.registryModel,
                                                     store ? store : m_ownStore.get());
}

// The group stays hidden until linkOpened. Its Current page shows reply-fed address labels, and
// its Static page holds three rows of four digit edits for the address, mask and gateway.
void TNetworkPanel::buildNetworkGroup()
{
    NetworkGroupBox = new QGroupBox(QStringLiteral("Network"), this);
    NetworkGroupBox->setObjectName(QStringLiteral("NetworkGroupBox"));
    NetworkGroupBox->resize(300, 190);
    auto* macCaption = NewPlainLabel(QStringLiteral("MAC Address:"), NetworkGroupBox);
    macCaption->setGeometry(10, 20, 90, 18);
    LabelMAC = valueLabel("LabelMAC", QStringLiteral("FF:FF:FF:FF:FF:FF"), NetworkGroupBox);
    LabelMAC->setGeometry(104, 20, 150, 18);
    auto* dhcpCaption = NewPlainLabel(QStringLiteral("Enable DHCP:"), NetworkGroupBox);
    dhcpCaption->setGeometry(10, 42, 90, 18);
    DHCPCheckBox = new TdxfCheckBox(NetworkGroupBox);
    DHCPCheckBox->setObjectName(QStringLiteral("DHCPCheckBox"));
    DHCPCheckBox->SetColor(SkinArt::BodyColor());
    DHCPCheckBox->move(104, 43);
    // Display only: NopReply sets it through SetCheckSilently.
    DHCPCheckBox->setEnabled(false);

    NetworkPageControl = new QTabWidget(NetworkGroupBox);
    NetworkPageControl->setObjectName(QStringLiteral("NetworkPageControl"));
    NetworkPageControl->setGeometry(8, 64, 284, 118);
    NetworkCurrentTabSheet = new QWidget;
    NetworkCurrentTabSheet->setObjectName(QStringLiteral("NetworkCurrentTabSheet"));
    NetworkStaticTabSheet = new QWidget;
    NetworkStaticTabSheet->setObjectName(QStringLiteral("NetworkStaticTabSheet"));
    NetworkPageControl->addTab(NetworkCurrentTabSheet, QStringLiteral("Current"));
    NetworkPageControl->addTab(NetworkStaticTabSheet, QStringLiteral("Static"));
    for (QWidget* page : {NetworkCurrentTabSheet, NetworkStaticTabSheet}) PaintAsBody(page);

    // Parallel arrays, indexed by row: caption, current label, its name, the static edits and
    // their name stem.
    const char* rows[] = {"IP Address:", "Subnet Mask:", "Gateway:"};
    QLabel** current[] = {&IPAddrLabel, &SubnetLabel, &GatewayLabel};
    const char* currentNames[] = {"IPAddrLabel", "SubnetLabel", "GatewayLabel"};
    std::array<QLineEdit*, 4>* edits[] = {&EditIPAddress, &EditSubnet, &EditGateway};
    const char* editNames[] = {"EditIPAddress", "EditSubnet", "EditGateway"};
    for (int r = 0; r < 3; ++r) {
        auto* c = NewPlainLabel(QLatin1String(rows[r]), NetworkCurrentTabSheet);
        // Rows sit 24 pixels apart: y 6, 30 and 54.
        c->setGeometry(8, 6 + r * 24, 86, 18);
        *current[r] = valueLabel(currentNames[r], QStringLiteral("255.255.255.255"), NetworkCurrentTabSheet);
        (*current[r])->setGeometry(98, 6 + r * 24, 170, 18);
        auto* s = NewPlainLabel(QLatin1String(rows[r]), NetworkStaticTabSheet);
        s->setGeometry(8, 6 + r * 24, 86, 18);
        for (int p = 0; p < 4; ++p) {
            auto* e = new QLineEdit(QStringLiteral("0"), NetworkStaticTabSheet);
            // Names run from "EditIPAddress1" to "EditIPAddress4", and likewise for the other
            // rows.
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(editNames[r])).arg(p + 1));
            // Parts step 42 pixels across: x 98, 140, 182 and 224.
            e->setGeometry(98 + p * 42, 4 + r * 24, 36, 20);
            e->setMaxLength(3);
            e->setAlignment(Qt::AlignCenter);
            // Allows up to three digits, so 0 to 999; staticKeyUp and StaticAddress::problem
            // enforce the 0..255 range.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), e));
            // eventFilter hands this edit's key releases to staticKeyUp.
            e->installEventFilter(this);
            // textEdited fires only on the user's edits and not on setText, so NET replies filling
            // the parts never start editing mode.
            connect(e, &QLineEdit::textEdited, this, [this, e] { staticEdited(e); });
            (*edits[r])[p] = e;
        }
    }
    NetSaveBtn = skinButton("NetSaveBtn", QStringLiteral("Save"), NetworkStaticTabSheet);
    NetSaveBtn->setGeometry(98, 76, 76, 18);
    NetCancelBtn = skinButton("NetCancelBtn", QStringLiteral("Cancel"), NetworkStaticTabSheet);
    NetCancelBtn->setGeometry(182, 76, 76, 18);
    // Save and Cancel appear with the first user edit, in staticEdited.
    NetSaveBtn->hide();
    NetCancelBtn->hide();
    connect(NetSaveBtn, &TzcFancyButton::clicked, this, &TNetworkPanel::NetSaveBtnClick);
    connect(NetCancelBtn, &TzcFancyButton::clicked, this, &TNetworkPanel::NetCancelBtnClick);
    NetworkGroupBox->hide();
}

// The group is visible only in factory mode; SerReply further limits it to units that report
// serial 000000.
void TNetworkPanel::buildFactoryGroup()
{
    FactoryGroupBox = new QGroupBox(QStringLiteral("Factory"), this);
    FactoryGroupBox->setObjectName(QStringLiteral("FactoryGroupBox"));
    FactoryGroupBox->resize(300, 52);
    auto* caption = NewPlainLabel(QStringLiteral("Serial No:"), FactoryGroupBox);
    caption->setGeometry(10, 22, 70, 18);
    EditSerialNumber = new QLineEdit(FactoryGroupBox);
    EditSerialNumber->setObjectName(QStringLiteral("EditSerialNumber"));
    EditSerialNumber->setGeometry(82, 20, 80, 20);
    // Up to seven digits; SetSerialNumBtnClick pads anything shorter than six to six with leading
    // zeros.
    EditSerialNumber->setMaxLength(7);
    EditSerialNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), EditSerialNumber));
    SetSerialNumBtn = skinButton("SetSerialNumBtn", QStringLiteral("Set Serial Number"), FactoryGroupBox);
    SetSerialNumBtn->setGeometry(170, 20, 122, 22);
    connect(SetSerialNumBtn, &TzcFancyButton::clicked, this, &TNetworkPanel::SetSerialNumBtnClick);
    connect(EditSerialNumber, &QLineEdit::returnPressed, this, &TNetworkPanel::SetSerialNumBtnClick);
    FactoryGroupBox->setVisible(factoryMode());
}

// The inner page control keeps 8-pixel side margins and 64 pixels above for the MAC and DHCP rows;
// e.g. a 370 x 196 place gives it 354 x 124.
void TNetworkPanel::PlaceNetworkGroup(QWidget* parent, const QRect& place)
{
    NetworkGroupBox->setParent(parent);
    NetworkGroupBox->setGeometry(place);
    NetworkPageControl->setGeometry(8, 64, place.width() - 16, place.height() - 72);
}

void TNetworkPanel::PlaceFactoryGroup(QWidget* parent, const QRect& place)
{
    // setParent hides a widget, so visibility is read beforehand and restored afterwards.
    const bool shown = FactoryGroupBox->isVisibleTo(this);
    FactoryGroupBox->setParent(parent);
    FactoryGroupBox->setGeometry(place);
    FactoryGroupBox->setVisible(shown);
}

void TNetworkPanel::PlaceWindow(const QString& objectName)
{
    setObjectName(objectName);
    setFont(SkinFont(11));
    setFixedSize(800, 600);
    // Title parts go at y 560 on the fixed 800 x 600 window.
    PlaceTitleParts(520, 560, 672, 748);
}

// Looks the list up by object name through the namedPart cache; null if no combo box has that
// name.
QComboBox* TNetworkPanel::list(const QString& name) const { return part<QComboBox>(name); }

// Caches name lookups in QPointers, so a destroyed part reads as null and is searched for again. A
// miss is remembered only once the panel is visible.
QObject* TNetworkPanel::namedPart(const QString& name) const
{
    // operator[] inserts an empty pointer for a name not yet asked for.
    QPointer<QObject>& known = m_namedParts[name];
    if (known) return known;
    if (m_absentParts.contains(name)) return nullptr;
    known = findChild<QObject*>(name);
    // Once the panel is up its parts are all made: a name it lacks (a
    // caption some unit's form has and this one has not) is not searched
    // for again.
    if (!known && isVisible()) m_absentParts.insert(name);
    return known;
}

// Builds the Device Information box at (8, 6, 370, 150), moves the connect button and upload parts
// into it, and puts the Network group below it at y 164.
QGroupBox* TNetworkPanel::PlaceDeviceGroups(QWidget* page, const QString& infoName)
{
    auto* info = new QGroupBox(QStringLiteral("Device Information"), page);
    info->setObjectName(infoName);
    info->setGeometry(8, 6, 370, 150);
    ConnectBtn->setParent(info);
    ConnectBtn->setGeometry(10, 22, 110, 22);
    // With x 130 and width 230 the file caption covers 130..160, the file name starts at 162 with
    // width 198, and the bar runs from 130 to 360.
    PlaceUploadParts(info, 130, 22, 230);
    PlaceNetworkGroup(page, QRect(8, 164, 370, 196));
    PanelParts::StylePageTabs(NetworkPageControl, font());
    return info;
}

// The parts stack under the button: the file row at y + 28, the upload text at y + 48 and the bar
// at y + 70. All stay hidden until a file is chosen.
void TNetworkPanel::PlaceUploadParts(QWidget* parent, int x, int y, int width)
{
    UpdateFileButton->setParent(parent);
    UpdateFileButton->setGeometry(x, y, 120, 22);
    FileLabel->setParent(parent);
    FileLabel->setGeometry(x, y + 28, 30, 18);
    lblFile->setParent(parent);
    lblFile->setGeometry(x + 32, y + 28, width - 32, 18);
    lblUpload->setParent(parent);
    lblUpload->setGeometry(x, y + 48, width, 18);
    pbProgress->setParent(parent);
    pbProgress->setGeometry(x, y + 70, width, 16);
    for (QWidget* w : {static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(lblFile),
                       static_cast<QWidget*>(lblUpload), static_cast<QWidget*>(pbProgress)})
        w->hide();
}

// Records n so restoreStateLine can bring the line back after a resend warning. When setup texts
// are given, an n outside them gives an empty line.
void TNetworkPanel::ShowCommState(int n)
{
    m_commState = n;
    m_warning = false;
    CurrentStateLabel->setText(m_netSetup.commStateTexts.isEmpty() ? PanelParts::CommStateText(n)
                                                                    : m_netSetup.commStateTexts.value(n));
}

void TNetworkPanel::restoreStateLine() { ShowCommState(m_commState); }

// Counts consecutive timeouts of one head; a different head restarts the count at 1.
void TNetworkPanel::headTimedOut(const QString& head)
{
    if (head == m_warnedHead) ++m_headTimeouts;
    else {
        m_warnedHead = head;
        m_headTimeouts = 1;
    }
    // With resendWarnAfter 3, the third timeout of one head shows "sent 4 times": the first send
    // plus three resends.
    if (m_headTimeouts < m_netSetup.resendWarnAfter) return;
    // The head is sent again for as long as the link is up; the user learns
    // what the panel is waiting for.
    const QString word = NetworkWords::masked(head).section(QLatin1Char(':'), 0, 0);
    CurrentStateLabel->setText(QStringLiteral("No answer to %1 - sent %2 times, still trying").arg(word).arg(m_headTimeouts + 1));
    m_warning = true;
}

// When the shell's call left the transport open, the panel counts as connecting and the button
// stays off until linkOpened or linkClosed.
void TNetworkPanel::SetAddressAndConnect(const QString& portText)
{
    TSerialPanel::SetAddressAndConnect(portText);
    if (networkLink()) LabelIPAddr->setText(networkLink()->address());
    if (m_linkState == LinkState::Disconnected && engine()->transport()
        && engine()->transport()->state() != EngineTransport::State::Closed) {
        m_linkState = LinkState::Connecting;
        m_linkDownDone = false;
        ConnectBtn->setEnabled(false);
    }
    ShowCommState(2);
}

// Only typed commands are uppercased, and only when the setup asks; QueueWrite sends lines as
// given.
void TNetworkPanel::QueueCommand(const QString& command)
{
    engine()->QueueCommand(m_netSetup.upperCaseTyped ? command.toUpper() : command);
}

// A counted line is tallied per text so PendingWrites can hold back list updates while it waits. A
// line the engine refuses is not counted.
bool TNetworkPanel::QueueWrite(const QString& line, bool counted)
{
    if (!engine()->QueueCommand(line)) return false;
    if (counted) ++m_counted[line];
    return true;
}

// Prunes m_counted while summing, though const: each tally is cut to the copies of that line still
// queued, e.g. tally 3 with one copy queued keeps 1, and none queued drops the entry.
int TNetworkPanel::PendingWrites() const
{
    int total = 0;
    for (auto it = m_counted.begin(); it != m_counted.end();) {
        // A counted write that left the queue (answered, dropped, or the
        // queue emptied on a disconnect) no longer holds anything back.
        const int left = std::min(it.value(), int(engine()->queue().count(it.key())));
        if (left == 0) {
            it = m_counted.erase(it);
            continue;
        }
        it.value() = left;
        total += left;
        ++it;
    }
    return total;
}

// Toggles: an open transport is disconnected, and the engine's close signal then reaches
// linkClosed. Without a link nothing happens. A Connect that fails at once goes through the error
// path with code -1.
void TNetworkPanel::ConnectBtnClick()
{
    EngineTransport* t = engine()->transport();
    if (t && t->state() != EngineTransport::State::Closed) {
        engine()->Disconnect();
        return;
    }
    if (!link()) return;
    m_linkState = LinkState::Connecting;
    m_linkDownDone = false;
    ConnectBtn->setEnabled(false);
    if (!engine()->Connect()) linkClosed(true, -1);
}

// The new epoch voids any login dialog from an earlier link. Counted writes, resend warnings and
// the first-load flag start afresh before LinkUp lets the panel begin.
void TNetworkPanel::linkOpened()
{
    ++m_epoch;
    m_linkState = LinkState::Connected;
    m_linkDownDone = false;
    m_counted.clear();
    m_firstLoad = true;
    m_headTimeouts = 0;
    m_warnedHead.clear();
    ConnectBtn->SetCaption(QStringLiteral("Disconnect"));
    ConnectBtn->setEnabled(true);
    ShowCommState(0);
    NetworkGroupBox->show();
    LinkUp();
}

// Can be reached several times for one loss: close signal, error signal, a failed Connect, and the
// Disconnect call below. m_linkDownDone lets the teardown run once until the next connect attempt
// or open clears it.
void TNetworkPanel::linkClosed(bool error, int code)
{
    if (m_linkDownDone) return;
    if (m_closeOnLinkLoss) {
        // The unit was told to move to another address: when it hangs up
        // (in order or not) the panel goes and the launcher finds it again.
        m_closeOnLinkLoss = false;
        WrongDevice = true;
        error = false;
        // Queued, so the close runs after this teardown has finished.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    // No second box is raised over a message form that is already the active window.
    if (error && !(MessageForm && MessageForm->isActiveWindow()))
        MessageForm->Execute(QStringLiteral("Connection Error."),
                             QStringLiteral("Connection error (%1). Disconnecting...").arg(code), 17);
    if (Closing() || m_linkDownDone) return;   // the box's loop may have run the close already
    m_linkDownDone = true;
    // A login still open belongs to the link that is gone: it is closed, and
    // what it would have sent is dropped with it.
    if (m_loginMode != LoginMode::None) LoginForm->reject();
    m_netUpload->LinkLost();
    // If this emits linkClosed again, m_linkDownDone, set above, makes that call return at once.
    engine()->Disconnect();
    engine()->clearIdentified();
    engine()->ResetDeviceInfo();
    m_linkState = LinkState::Disconnected;
    ConnectBtn->SetCaption(QStringLiteral("Connect"));
    ConnectBtn->setEnabled(true);
    ShowCommState(1);
    SetWriteAccess(false);
    NetworkGroupBox->hide();
    FactoryGroupBox->hide();
    // Every guarded page control goes back to its first page, the one shown while changes are
    // blocked.
    for (QTabWidget* pages : m_guarded) pages->setCurrentIndex(0);
    if (m_statusGroup) m_statusGroup->hide();
    LinkDown();
}

void TNetworkPanel::ResetDeviceInfo()
{
    // The labels keep what the unit last reported; the link's own state is
    // reset by the disconnect steps.
}

// No polls while disconnected or while a login dialog is open. During a download only "DWN:" is
// polled, and in boot mode or any other non-idle upload phase nothing is. Otherwise the first-load
// or page polls are used, chosen by m_firstLoad.
QStringList TNetworkPanel::supplyPolls() const
{
    if (m_linkState != LinkState::Connected || m_loginMode != LoginMode::None) return {};
    if (m_netUpload->polling()) return {QStringLiteral("DWN:")};
    if (m_bootMode || m_netUpload->phase() != NetworkFirmwareUpload::Phase::Idle) return {};
    return m_firstLoad ? FirstLoadPolls() : PagePolls();
}

// A panel calls this when its first load is done; from then on PageChangeAllowed and
// UpdateFileButtonClick allow their actions.
void TNetworkPanel::EndFirstLoad()
{
    m_firstLoad = false;
    ShowCommState(4);
}

bool TNetworkPanel::PageChangeAllowed() const
{
    return m_linkState == LinkState::Connected && !m_firstLoad && !m_bootMode;
}

// Registered controls are reset to page 0 on link loss, and their tab bars' input is filtered by
// eventFilter.
void TNetworkPanel::GuardPageChanges(QTabWidget* pages)
{
    m_guarded << pages;
    pages->tabBar()->installEventFilter(this);
}

// Returning true swallows presses, double clicks, key presses and wheel turns on a guarded tab bar
// while page changes are not allowed. Static-address key releases go to staticKeyUp and then still
// pass to the shell's filter.
bool TNetworkPanel::eventFilter(QObject* watched, QEvent* event)
{
    for (QTabWidget* pages : m_guarded) {
        if (watched != pages->tabBar()) continue;
        const auto t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::KeyPress
             || t == QEvent::Wheel)
            && !PageChangeAllowed())
            return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->parent() == NetworkStaticTabSheet)
            staticKeyUp(edit, static_cast<QKeyEvent*>(event)->key());
    }
    return TSerialPanel::eventFilter(watched, event);
}

// While the flag is set, change handlers that test m_suppressWrites (such as the front lock box's)
// send nothing, so a reply setting the box is not echoed back as a write.
void TNetworkPanel::SetCheckSilently(TdxfCheckBox* box, bool checked)
{
    m_suppressWrites = true;
    box->SetChecked(checked);
    m_suppressWrites = false;
}

void TNetworkPanel::SetComboSilently(QComboBox* list, int index)
{
    // Skipped while the drop-down is open or the panel's own counted writes are queued, so a reply
    // does not overwrite a choice still on its way. An out-of-range index clears the selection.
    if (!list || list->view()->isVisible() || PendingWrites() > 0) return;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// Logs why the line was not taken and rejects it, so the head keeps waiting for its answer.
Verdict TNetworkPanel::refuse(const QString& line, const QString& why)
{
    LogDebug(QStringLiteral("Reply not taken (%1): %2").arg(why, line), DeviceEngine::LogEvent);
    return Verdict::Reject;
}

// Change login stays off in boot mode even with write access on; EnableWriteControls passes the
// state to the panel's own controls.
void TNetworkPanel::SetWriteAccess(bool on)
{
    m_writeAccess = on;
    UpdateFileButton->setEnabled(on);
    MenuItemFactoryReset->setEnabled(on);
    NetworkStaticTabSheet->setEnabled(on);
    MenuItemChangeLogin->setEnabled(on && !m_bootMode);
    CaptionLabel->setText(on ? kQuarvel : kQuarvel + QStringLiteral(" - Read Only"));
    EnableWriteControls(on);
}

// ---- identification

Verdict TNetworkPanel::SerReply(const QString& line)
{
    // The serial is the first field up to a comma. The factory group is offered only for a unit
    // reporting 000000 while in factory mode.
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("SER")) return Verdict::Reject;
    const QString serial = f.TakeField(QLatin1Char(','));
    lblSerial->setText(serial);
    SendSerialNumber(LauncherWnd, this, SanitiseSerialNumber(serial));
    FactoryGroupBox->setVisible(serial == QLatin1String("000000") && factoryMode());
    EditSerialNumber->clear();
    return Verdict::Accept;
}

// The first field is either "BOOT" or a dotted hex version; m_versionFields keeps it followed by
// every remaining comma field.
Verdict TNetworkPanel::VerReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("VER")) return Verdict::Reject;
    const QString f1 = f.TakeField(QLatin1Char(','));
    m_versionFields = QStringList{f1} + f.rest().split(QLatin1Char(','));
    if (f1 == QLatin1String("BOOT")) {
        m_bootMode = true;
        const QString f2 = f.TakeField(QLatin1Char(','));
        // In boot mode the major number is decimal, from the text before the first dot: "2.1"
        // gives 2.
        m_fwMajor = ReplyFields::Decimal(f2.section(QLatin1Char('.'), 0, 0)).value_or(0);
        const QString f3 = f.TakeField(QLatin1Char(','));
        lblFirmware->setText(QStringLiteral("BOOT:") + f2 + QStringLiteral(" \\ ") + f3);
        // The boot loader gets no first load; write access comes at once and the factory reset
        // item is hidden.
        m_firstLoad = false;
        SetWriteAccess(true);
        ShowCommState(5);
        MenuItemFactoryReset->setVisible(false);
        if (m_statusGroup) m_statusGroup->hide();
        BootLoaderFound();
        return Verdict::Accept;
    }
    ReplyFields version(f1);
    // Dotted hex parts: "1.0A.3" gives major 1, minor 10 and build 3.
    m_fwMajor = version.TakeHexField(QLatin1Char('.'));
    m_fwMinor = version.TakeHexField(QLatin1Char('.'));
    m_fwBuild = version.TakeHexField(QLatin1Char('.'));
    const QString f2 = f.TakeField(QLatin1Char(','));
    const QString f3 = f.TakeField(QLatin1Char(','));
    lblFirmware->setText(QStringList{f1, f2, f3}.join(QStringLiteral(" \\ ")));
    m_bootMode = false;
    MenuItemFactoryReset->setVisible(true);
    if (m_statusGroup) m_statusGroup->show();
    FirmwareKnown();
    // Later VER replies only refresh the label. On the first load, a panel that does not log in at
    // the first version gets write access at once.
    if (!m_firstLoad) return Verdict::Accept;
    if (!LoginAtFirstVersion()) {
        SetWriteAccess(true);
        return Verdict::Accept;
    }
    startLogin();
    // The version head stays while the dialog is up; the login's end settles it.
    return Verdict::Keep;
}

// The link is held while the dialog is open and released in loginFinished. The epoch recorded here
// lets loginFinished ignore a dialog that outlives its link.
void TNetworkPanel::startLogin()
{
    engine()->holdLink();
    m_loginEpoch = m_epoch;
    m_loginMode = LoginMode::Login;
    LoginForm->PrepareLogin();
    const QString serial = lblSerial->text();
    const RememberedLogin::Login saved =
        m_netSetup.rememberLogin ? m_remembered->load(serial) : RememberedLogin::Login{};
    if (saved.found && LoginForm->RememberCheckBox) LoginForm->RememberCheckBox->setChecked(saved.persist);
    // The user name and password are filled only when the saved login asked to persist; a found
    // entry only sets the remember box.
    if (saved.persist) {
        LoginForm->UsernameEdit->setText(saved.user);
        LoginForm->PasswordMaskEdit->setText(saved.password);
    }
    // Which unit is asking: its address and serial number.
    LoginForm->CaptionLabel->setText(QStringLiteral("Login - %1 (%2)").arg(LabelIPAddr->text(), serial));
    if (m_netSetup.rememberLogin && !m_remembered->keepsPasswords())
        LogDebug(QStringLiteral("No secret store on this desktop: only the user name is remembered"),
                 DeviceEngine::LogEvent);
    LoginForm->UsernameEdit->setFocus();
    LoginForm->open();
    emit loginShown();
}

// The mode is cleared first, so a second finished() for the same dialog, or one after linkClosed's
// reject, returns at the mode check.
void TNetworkPanel::loginFinished(int result)
{
    const LoginMode mode = m_loginMode;
    m_loginMode = LoginMode::None;
    if (mode == LoginMode::None) return;
    LogDebug(result == 1 ? QStringLiteral("Login dialog: OK") : QStringLiteral("Login dialog: cancelled"),
             DeviceEngine::LogEvent);
    engine()->releaseLink();
    // A dialog of a link that is gone sends nothing and settles nothing.
    if (m_loginEpoch != m_epoch || m_linkState != LinkState::Connected) return;
    const QString user = LoginForm->UsernameEdit->text();
    const QString password = LoginForm->PasswordMaskEdit->text();
    if (mode == LoginMode::Change) {
        // A change is sent only on OK (result 1); CommandBuilder's error is shown instead when a
        // field fails its checks.
        if (result != 1) return;
        CommandBuilder wal(QStringLiteral("WAL"));
        wal.text(user, QStringLiteral("User name")).text(password, QStringLiteral("Password"));
        if (!wal.ok()) MessageForm->Execute(QStringLiteral("Change Username/Password"), wal.error(), 20);
        else engine()->QueueCommand(wal.line());
        return;
    }
    const bool readOnly = LoginForm->ReadOnlyCheckBox->isChecked();
    // Cancel or the read-only box leaves writes off. Otherwise RWC is sent, and the try is kept so
    // RwcReply can save the login once it is acknowledged.
    if (result != 1 || readOnly) {
        SetWriteAccess(false);
    } else {
        CommandBuilder rwc(QStringLiteral("RWC"));
        rwc.text(user, QStringLiteral("User name")).text(password, QStringLiteral("Password"));
        if (!rwc.ok()) {
            MessageForm->Execute(QStringLiteral("Could not gain write access."), rwc.error(), 24);
            if (Closing()) return;
            SetWriteAccess(false);
        } else {
            m_loginTry = {lblSerial->text(), user, password,
                          LoginForm->RememberCheckBox && LoginForm->RememberCheckBox->isChecked()};
            engine()->QueueCommand(rwc.line());
        }
    }
    // Only the version head this login held is settled here.
    const QStringList& q = engine()->queue();
    // The version head is compared in upper case; any other head in front is left alone.
    if (!q.isEmpty() && q.first().toUpper() == QLatin1String("VER:")) engine()->acceptHead();
}

// Same hold-and-epoch steps as startLogin, without loading a saved login or setting the caption.
void TNetworkPanel::askLogin(LoginMode mode)
{
    engine()->holdLink();
    m_loginEpoch = m_epoch;
    m_loginMode = mode;
    LoginForm->open();
    emit loginShown();
}

Verdict TNetworkPanel::RwcReply(const QString& line)
{
    // An ACK saves the tried login when remembering is on and turns writes on.
    if (NetworkWords::replyWord(line) == QLatin1String("ACK")) {
        if (m_netSetup.rememberLogin)
            m_remembered->save(m_loginTry.serial, m_loginTry.remember, m_loginTry.user, m_loginTry.password);
        m_loginTry = {};
        SetWriteAccess(true);
        return Verdict::Accept;
    }
    m_loginTry = {};
    engine()->acceptHead();
    // A NAK never reopens the dialog; other words do so only when the panel's AskLoginAgainOn
    // agrees.
    if (const QString word = NetworkWords::replyWord(line); word != QLatin1String("NAK") && AskLoginAgainOn(word)) {
        startLogin();
        return Verdict::Keep;
    }
    // The link is held while the modal box is open. If the panel closes from inside the box, the
    // method returns before touching anything else.
    engine()->holdLink();
    MessageForm->Execute(QStringLiteral("Could not gain write access."), QStringLiteral("Setting access to read-only."), 24);
    if (Closing()) return Verdict::Keep;
    engine()->releaseLink();
    SetWriteAccess(false);
    return Verdict::Keep;
}

void TNetworkPanel::MenuItemChangeLoginClick()
{
    // Ignored unless connected and no login dialog is already open.
    if (m_linkState != LinkState::Connected || loginOpen()) return;
    LoginForm->PrepareChangeLogin();
    askLogin(LoginMode::Change);
}

// Replaces the shell's message form with one that has a progress bar.
void TNetworkPanel::AddConfigurationMenu(QAction*& save, QAction*& load)
{
    delete MessageForm;
    MessageForm = new TMessageFrm(this, TMessageBuild::WithProgressBar);
    MessageForm->setObjectName(QStringLiteral("MessageFrm"));
    auto* configuration = new QMenu(QStringLiteral("Configuration"), PopupMenu1);
    save = MakeAction("Save1", QStringLiteral("Save..."));
    load = MakeAction("Load1", QStringLiteral("Load..."));
    configuration->addAction(save);
    configuration->addAction(load);
    // Index 2 of the constructor's order is Factory Reset, so Configuration goes between View and
    // Factory Reset; with fewer actions, value() gives null and the menu is appended.
    PopupMenu1->insertMenu(PopupMenu1->actions().value(2), configuration);
}

void TNetworkPanel::MenuItemFactoryResetClick()
{
    // Only answer 1 queues the reset; PFR: is sent uncounted and FactoryResetQueued lets the panel
    // react.
    if (MessageForm->Execute(QStringLiteral("Factory Reset"),
                             QStringLiteral("This will reset all values back to their default settings.\r"
                                            "Are you sure you want to continue?"),
                             52)
        == 1) {
        engine()->QueueCommand(QStringLiteral("PFR:"));
        FactoryResetQueued();
    }
}

// ---- network settings

Verdict TNetworkPanel::MacReply(const QString& line)
{
    // The MAC is the first field, formatted by macText. An ERR reply settles the head and leaves
    // the label as it was.
    ReplyFields f(line);
    const QString word = f.TakePrefix();
    if (word == QLatin1String("MAC")) {
        LabelMAC->setText(NetworkWords::macText(f.TakeField(QLatin1Char(','))));
        return Verdict::Accept;
    }
    return word == QLatin1String("ERR") ? Verdict::Accept : Verdict::Reject;
}

// Only selector 0 is taken; DHCP value 1 checks the box, and any other or unreadable value clears
// it. Then NET:0 asks for the static address and NET:1 for the current one.
Verdict TNetworkPanel::NopReply(const QString& line)
{
    ReplyFields f(line);
    const QString word = f.TakePrefix();
    if (word == QLatin1String("NOP")) {
        const int selector = f.TakeIntField(QLatin1Char(','));
        const int dhcp = ReplyFields::Decimal(f.TakeField(QLatin1Char(','))).value_or(0);
        if (selector != 0) return Verdict::Reject;
        SetCheckSilently(DHCPCheckBox, dhcp == 1);
        engine()->QueueCommand(QStringLiteral("NET:0"));
        engine()->QueueCommand(QStringLiteral("NET:1"));
        return Verdict::Accept;
    }
    // The panel's NetworkChangeAcknowledged decides whether the ACK is this head's; only then is
    // the current address read again.
    if (word == QLatin1String("ACK")) {
        if (!NetworkChangeAcknowledged()) return Verdict::Reject;
        engine()->QueueCommand(QStringLiteral("NET:1"));
        return Verdict::Accept;
    }
    return Verdict::Reject;
}

Verdict TNetworkPanel::NetReply(const QString& line)
{
    ReplyFields f(line);
    const QString word = f.TakePrefix();
    if (word == QLatin1String("ACK")) {
        NetSaveAcknowledged();
        return Verdict::Accept;
    }
    if (word != QLatin1String("NET")) return Verdict::Reject;
    // The selector is hex. The three comma fields are address, mask and gateway.
    const int selector = f.TakeHexField(QLatin1Char(','));
    const QString rows[3] = {f.TakeField(QLatin1Char(',')), f.TakeField(QLatin1Char(',')), f.TakeField(QLatin1Char(','))};
    if (selector == 0) {
        QStringList parts;
        // Splits each row into four parts, giving 12 in all; a row with fewer parts fills the rest
        // with empty strings.
        for (const QString& r : rows) {
            const QStringList four = r.split(QLatin1Char('.'));
            for (int p = 0; p < 4; ++p) parts << four.value(p);
        }
        // An address being edited stays as the user has it.
        if (!m_netEditing) setStaticParts(parts);
    } else if (selector == 1) {
        IPAddrLabel->setText(rows[0]);
        SubnetLabel->setText(rows[1]);
        GatewayLabel->setText(rows[2]);
    }
    return Verdict::Accept;
}

// Twelve strings in a fixed order: address parts 1..4, then mask, then gateway. setStaticParts and
// StaticAddress use the same order.
QStringList TNetworkPanel::staticParts() const
{
    QStringList parts;
    for (const auto* row : {&EditIPAddress, &EditSubnet, &EditGateway})
        for (QLineEdit* e : *row) parts << e->text();
    return parts;
}

// With fewer than 12 parts the remaining edits are emptied.
void TNetworkPanel::setStaticParts(const QStringList& parts)
{
    int i = 0;
    for (const auto* row : {&EditIPAddress, &EditSubnet, &EditGateway})
        for (QLineEdit* e : *row) e->setText(parts.value(i++));
}

// The first user edit starts editing mode, which stops NET:0 replies from overwriting the parts,
// and shows Save and Cancel.
void TNetworkPanel::staticEdited(QLineEdit*)
{
    if (m_netEditing) return;
    m_netEditing = true;
    NetSaveBtn->show();
    NetCancelBtn->show();
}

void TNetworkPanel::staticKeyUp(QLineEdit* edit, int key)
{
    // Acts when the part holds three digits with the cursor at its end, or when the key was a
    // point, which the validator keeps out of the text.
    const bool full = edit->text().size() == 3 && edit->cursorPosition() == 3;
    if (!full && key != Qt::Key_Period) return;
    if (edit->text().isEmpty()) return;   // a point in an empty part has nothing to check
    // A value such as 300 shows the message and keeps focus on the part.
    if (edit->text().toInt() > 255) {
        MessageForm->Execute(QStringLiteral("Invalid Entry"), QStringLiteral("Please specify a value must be between 0 and 255."), 20);
        if (!Closing()) edit->setFocus();
        return;
    }
    // Moves focus to the next part in the same row: typing "192" in part 1 goes to part 2. The
    // last part of a row stays put, and rows that do not hold the edit give position 4, which is
    // skipped.
    for (const auto* row : {&EditIPAddress, &EditSubnet, &EditGateway}) {
        const int at = int(std::find(row->begin(), row->end(), edit) - row->begin());
        if (at < 3) (*row)[at + 1]->setFocus();
    }
}

void TNetworkPanel::NetSaveBtnClick()
{
    if (!m_netEditing && m_savedAddress.isEmpty()) m_savedAddress = staticParts();
    const QStringList parts = staticParts();
    const QString problem = StaticAddress::problem(parts);
    if (!problem.isEmpty()) {
        // Nothing goes to the unit until every part is a number from 0 to 255.
        MessageForm->Execute(QStringLiteral("Invalid Entry"), problem, 20);
        return;
    }
    if (!ConfirmStaticSave()) return;
    // Sent uncounted, so the address write does not hold back list updates.
    QueueWrite(StaticAddress::command(parts), false);
    m_netEditing = false;
    m_savedAddress.clear();
    NetSaveBtn->hide();
    NetCancelBtn->hide();
}

// Leaves editing mode. The parts return to m_savedAddress when one was recorded; otherwise they
// stay until the next NET:0 reply fills them.
void TNetworkPanel::NetCancelBtnClick()
{
    if (!m_netEditing) return;
    m_netEditing = false;
    if (!m_savedAddress.isEmpty()) setStaticParts(m_savedAddress);
    m_savedAddress.clear();
    NetSaveBtn->hide();
    NetCancelBtn->hide();
}

// ---- factory serial number

void TNetworkPanel::SetSerialNumBtnClick()
{
    QString serial = EditSerialNumber->text();
    // Short numbers are zero-padded: "42" becomes "000042"; seven digits are kept as typed.
    if (serial.size() < 6) serial = serial.rightJustified(6, QLatin1Char('0'));
    // An all-zero or invalid number is cleared and nothing is sent.
    if (serial == QLatin1String("000000") || !RememberedLogin::validSerial(serial)) {
        EditSerialNumber->clear();
        return;
    }
    engine()->QueueCommand(QStringLiteral("WSN:") + serial);
    // After the ACK, WsnReply reads SER again, and SerReply then decides whether the group shows.
    FactoryGroupBox->hide();
}

// An ERR settles the head without a new read.
Verdict TNetworkPanel::WsnReply(const QString& line)
{
    const QString word = NetworkWords::replyWord(line);
    if (word == QLatin1String("ACK")) {
        engine()->QueueCommand(QStringLiteral("SER:"));
        return Verdict::Accept;
    }
    return word == QLatin1String("ERR") ? Verdict::Accept : Verdict::Reject;
}

// ---- firmware upload

Verdict TNetworkPanel::DwnReply(const QString& line) { return m_netUpload->DwnReply(line, m_fwMajor); }

// Major versions below 2 take .dwn files, others .dw2; the filter is a description and a pattern
// separated by '|'.
QString TNetworkPanel::FirmwareFilter(int major) const
{
    return major < 2 ? QStringLiteral("Firmware Files (*.dwn)|*.DWN") : QStringLiteral("Firmware Files (*.dw2)|*.DW2");
}

QString TNetworkPanel::FirmwareType(int major) const
{
    return major < 2 ? QStringLiteral("DWN") : QStringLiteral("DW2");
}

void TNetworkPanel::ShowUploadFile(const QString& path)
{
    FileLabel->show();
    // Elided on the left so the end of the path, with the file name, stays visible; the tooltip
    // holds the full path.
    lblFile->setText(lblFile->fontMetrics().elidedText(path, Qt::ElideLeft, lblFile->width()));
    lblFile->setToolTip(path);
    lblFile->show();
}

void TNetworkPanel::UpdateFileButtonClick()
{
    // No upload before the first load ends or while not connected.
    if (m_firstLoad || m_linkState != LinkState::Connected) return;
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Open File");
    dialog.Filter = FirmwareFilter(m_fwMajor);
    dialog.FilterIndex = 1;
    if (!dialog.Execute(this)) return;
    const QString path = dialog.FileName;
    const QString name = QFileInfo(path).fileName();
    const QString nameQuestion = m_netSetup.askAboutFirmwareFile
                                     ? NetworkFirmwareUpload::NameQuestion(path, m_netSetup.upload.filePrefix)
                                     : QString();
    // Only when the setup asks is the user questioned about the file name; any answer but Yes
    // stops the upload.
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYes | mbNo, this) != mrYes) return;
    const QStringList types =
        m_netSetup.firmwareTypes.isEmpty() ? QStringList{FirmwareType(m_fwMajor)} : m_netSetup.firmwareTypes;
    // Compares the path's last three characters in upper case, e.g. "x.dw2" gives "DW2", against
    // the setup's types or the type matching the firmware major.
    if (m_netSetup.askAboutFirmwareFile && !types.contains(path.right(3).toUpper())) {
        const QString text = name + QStringLiteral(" is an illegal file type.\n\rQuarvel update files have a *.")
                             + types.join(QStringLiteral(", *.")).toLower()
                             + QStringLiteral(" file name.\n\rDownloading other file types are likely to corrupt the unit.\n\rAre you sure you wish to continue?");
        if (MessageDlg(text, mtConfirmation, mbYes | mbNo, this) != mrYes) return;
    }
    ShowUploadFile(path);
    QString error;
    // A file that fails to load hides the file row again and shows the loader's error.
    if (!m_netUpload->Load(path, &error)) {
        FileLabel->hide();
        lblFile->hide();
        MessageForm->Execute(QStringLiteral("Firmware file"), error, 20);
        return;
    }
    lblUpload->setText(QStringLiteral("%1 bytes").arg(m_netUpload->fileSize()));
    lblUpload->show();
    // The upload's request line goes out uncounted; the DWN replies and polls carry the transfer
    // from there.
    QueueWrite(m_netUpload->Request(), false);
}
