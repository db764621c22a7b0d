/*
 * Drives the LX-180 on the shared serial panel: the engine policy and upload settings, the Status,
 * Channel Status and Misc pages, the reply rows, and the handling of engine and upload signals.
 * The constructor builds the form, menu and reply rows, then wires the engine, loads the saved
 * port settings and shows "Attempting to connect...". An identity reply clears the write
 * bookkeeping of the last session. A "VER:" reply records the firmware and applies the version
 * rules that choose which tabs and controls show, while "BOOT:" leaves only the Misc page. A
 * firmware update runs from the button click through the queued announcement to the upload's
 * signals, with m_uploadAsked shared by the click, each tick, a reset and
 * restoreAfterUploadStopped.
 */
#include "panels/serial2/lxq180/lxq180.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "link/linkchecks.h"
#include "panels/shell/panelparts.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>

namespace {

const char* const kPanelVersion = "V1.006 2nd Jun 2014";
const QString kModel = QStringLiteral("LX-180");

} // namespace

// ---------------------------------------------------------------- engine values

EnginePolicy TLXQ180Frm::Policy()
{
    EnginePolicy p = StandardPolicy(kModel, 125, 4000, 100);
    // Any unit that answers is driven; version and serial are asked at once,
    // the network details behind them.
    p.ModelRule = ModelMatch::Any;
    // Both identity queries go out together; the replies are handled by the chainReply connection
    // in wireEngine, where "VER:" sets the pages and "SER:" decides whether the factory serial
    // controls show.
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:")};
    p.IdentChainAtOnce = true;
    p.IdentFollowUps = {QStringLiteral("MAC:"), QStringLiteral("NOP:0"), QStringLiteral("NET:1")};
    // A "VER:" query may be answered with "BOOT:", which the engine takes as the bootstrap
    // alternate; the dispatch row for "BOOT:" passes either word to showVersion.
    p.IdentAlternates = {{QStringLiteral("VER:"), QStringLiteral("BOOT:"), IdentAlternate::Bootstrap}};
    // "CHS:" and "SRQ:" are the poll, and none is sent in bootstrap; only "SRQ:" is logged, read
    // as status and counted for misses, and two missed replies are allowed.
    p.PollWords = {QStringLiteral("CHS:"), QStringLiteral("SRQ:")};
    p.PollInBootstrap = false;
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = {QStringLiteral("SRQ:")};
    p.StatusRule = WordMatch::Contains;
    p.MissWords = {QStringLiteral("SRQ:")};
    p.MissLimit = 2;
    // An empty reboot notice means the engine shows no notice of its own for this model.
    p.RebootNotice.clear();
    // "WSN:" with a number is settled by "ACK:"/"NAK:"; a bare "WSN:" by its own row.
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams TLXQ180Frm::Upload()
{
    // The size in the announcement, 2 ms after each line, no USB question and
    // no line log; the result stays 3 s, then the link closes.
    UploadParams u{QStringLiteral("LXQ180"), QStringLiteral("DWN"), 2, 2};
    u.AskUsbAdaptor = false;
    u.SizedAnnounce = true;
    u.StopLampTick = true;
    u.ResultHoldMs = 3000;
    u.DisconnectAfter = true;
    return u;
}

// Maps the panel's state numbers to the Misc page's state line; for example ShowCommState(4) shows
// "Normal communication", and a number outside 0 to 5 gives an empty text.
QString TLXQ180Frm::CommStateText(int state)
{
    static const char* const texts[] = {
        "Please wait while settings are being loaded", "No Communication - press Connect button to reconnect",
        "Attempting to connect...", "Uploading firmware", "Normal communication",
        "BootStrap Mode - press Update Firmware button",
    };
    return state >= 0 && state <= 5 ? QLatin1String(texts[state]) : QString();
}

// ---------------------------------------------------------------- creation

namespace {
TSerialPanel::Setup MakeSetup(EngineClock* clock)
{
    TSerialPanel::Setup s{TLXQ180Frm::Policy(), TLXQ180Frm::Upload(), QStringLiteral("LXQ180"),
                          QLatin1String(kPanelVersion), 0, clock};
    // The shell is asked for the network parts and the five-rate port dialog; the network panel is
    // placed by buildNetworkPanel on the Misc page.
    s.network = true;
    s.fiveRateDialog = true;
    return s;
}
} // namespace

TLXQ180Frm::TLXQ180Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, MakeSetup(clock))
{
    setObjectName(QStringLiteral("LXQ180Frm"));
    // The one-second timer calls clearcontrolTimer; it is stopped on each identity reply so that a
    // countdown of an earlier session does not carry over.
    m_clearControl = engine()->clock()->createTimer(1000, false, [this] { clearcontrolTimer(); });
    buildForm();
    buildMenu();
    installRows();
    // Wiring comes after the form exists because the handlers touch lblCom, the pages and the
    // buttons created in buildForm.
    wireEngine();
    // Nothing is set from here before the unit reports remote control.
    EnableSetupControls(false);

    // Until a unit identifies itself only Misc shows; the identity reply makes the Status tab
    // visible again, and applyVersionRules decides on Channel Status.
    PageControl->setCurrentWidget(tsMisc);
    PageControl->setTabVisible(PageControl->indexOf(tsStatus), false);
    // Nothing to show there before a unit says which firmware it runs.
    PageControl->setTabVisible(PageControl->indexOf(tsChanSt), false);
    LoadCommSettings();
    ShowNetworkState(0);
    ShowCommState(2);
}

TLXQ180Frm::~TLXQ180Frm() = default;

void TLXQ180Frm::buildForm()
{
    setFixedSize(800, 560);
    setWindowTitle(kModel);
    setFont(SkinFont(11));
    PlaceTitleParts(520, 560, 672, 748);
    // The shell's status, upload rate and basecode labels are not used on this panel's layout.
    lblStatus->hide();
    lblUploadRate->hide();
    lblBasecode->hide();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 38, 784, 514);
    tsStatus = new QWidget;
    tsStatus->setObjectName(QStringLiteral("tsStatus"));
    tsChanSt = new QWidget;
    tsChanSt->setObjectName(QStringLiteral("tsChanSt"));
    tsMisc = new QWidget;
    tsMisc->setObjectName(QStringLiteral("tsMisc"));
    for (QWidget* page : {tsStatus, tsChanSt, tsMisc}) PaintAsBody(page);
    PanelParts::StylePageTabs(PageControl, font());
    PageControl->addTab(tsStatus, QStringLiteral("Status"));
    PageControl->addTab(tsChanSt, QStringLiteral("Channel Status"));
    PageControl->addTab(tsMisc, QStringLiteral("Misc"));

    // The pages are built only after the three tabs exist, so each builder can place its controls
    // on its page.
    buildStatusPage();
    buildChannelStatusPage();
    buildMiscPage();

    // Lists and edits in the application's colours (dark text on light fields).
    for (QWidget* page : {tsStatus, tsChanSt, tsMisc}) {
        // Runs after all three pages are built, so it reaches every combo and edit they create;
        // one added later keeps the page's body colours.
        for (QWidget* part : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QComboBox*>(part) && !qobject_cast<QLineEdit*>(part)) continue;
            part->setPalette(QApplication::palette(part));
            part->setFont(font());
        }
    }
}

void TLXQ180Frm::PaintFormImage(QImage& picture) { TSerialPanel::PaintFormImage(picture); }

void TLXQ180Frm::buildMiscPage()
{
    QWidget* pg = tsMisc;
    QPalette valuePal = palette();
    valuePal.setColor(QPalette::WindowText, Qt::white);

    auto* device = new QGroupBox(QStringLiteral("Device"), pg);
    device->setGeometry(8, 6, 380, 150);
    MACLabel = NewPlainLabel(QStringLiteral("N/A"), device);
    MACLabel->setObjectName(QStringLiteral("MACLabel"));
    CommsLabel = NewPlainLabel(QStringLiteral("RS-232"), device);
    CommsLabel->setObjectName(QStringLiteral("CommsLabel"));
    lblCom->setText(QStringLiteral("N/A"));
    // The last row has no caption of its own: CommsLabel stands as its caption, and
    // SetAddressAndConnect switches that text between "RS-232:" and "TCP/IP" while lblCom shows
    // the port or address.
    const struct { const char* caption; QLabel* value; } rows[] = {
        {"Product:", lblProduct}, {"Serial No.:", lblSerial}, {"Firmware:", lblFirmware},
        {"MAC Address:", MACLabel}, {nullptr, lblCom},
    };
    // Five rows at 20-pixel steps fill y 20 to 100, so the Status row lands at y 120.
    int y = 20;
    for (const auto& r : rows) {
        QLabel* caption = r.caption ? NewPlainLabel(QLatin1String(r.caption), device) : CommsLabel;
        caption->setGeometry(10, y, 90, 18);
        r.value->setParent(device);
        r.value->setGeometry(104, y, 270, 18);
        r.value->setPalette(valuePal);
        y += 20;
    }
    auto* status = NewPlainLabel(QStringLiteral("Status:"), device);
    status->setGeometry(10, y, 90, 18);
    lblStatusDesc->setParent(device);
    lblStatusDesc->setGeometry(104, y, 130, 18);

    // This text differs from state 0's by its full stop, so the first ShowCommState call always
    // replaces it.
    CurrentStateLabel = NewPlainLabel(QStringLiteral("Please wait while settings are being loaded."), pg);
    CurrentStateLabel->setObjectName(QStringLiteral("CurrentStateLabel"));
    CurrentStateLabel->setGeometry(12, 164, 376, 18);

    auto button = [pg](const char* name, const QString& text, int x, int y) {
        return MakeButton(pg, name, text, QRect(x, y, 120, 24));
    };
    C_DButton = button("C_DButton", QStringLiteral("Connect"), 12, 190);
    UpdateFileButton = button("UpdateFileButton", QStringLiteral("Update Firmware"), 140, 190);
    UpdateFileButton->setEnabled(false);
    SetSNumButton = button("SetSNumButton", QStringLiteral("Set Serial No."), 268, 190);
    // The serial number controls are for factory mode only; a "SER:" reply later narrows them
    // further to a unit whose number is all zeros.
    SetSNumButton->setVisible(factoryMode());
    SetSNumButton->setEnabled(false);
    SerialNumberLabel = NewPlainLabel(QStringLiteral("Serial No:"), pg);
    SerialNumberLabel->setObjectName(QStringLiteral("SerialNumberLabel"));
    SerialNumberLabel->setGeometry(212, 222, 60, 20);
    SerialNumberLabel->setVisible(factoryMode());
    edtSerialNumber->setParent(pg);
    edtSerialNumber->setGeometry(278, 222, 110, 20);
    edtSerialNumber->setMaxLength(7);
    // Up to seven digits may be typed; SetSNumButtonClick pads a shorter entry to six digits.
    edtSerialNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), edtSerialNumber));
    edtSerialNumber->setVisible(factoryMode());

    PlaceUploadDisplay(pg, 12, 376, 252, 274, 294);
    lblUpload->resize(376, 18);
    FileLabel->setText(QStringLiteral("File:"));
    pbProgress->SetColor(Qt::black);
    pbProgress->SetBarColor(QColor(0, 255, 0));

    // General options.
    auto* general = new QGroupBox(QStringLiteral("General"), pg);
    general->setObjectName(QStringLiteral("Panel9"));
    general->setGeometry(8, 324, 380, 100);
    Panel9 = general;
    // Each General option is a check box with a clickable caption; a click on the caption toggles
    // the box only while it is enabled, and every box reports to OptionCheckClick with itself.
    auto option = [this, general](const char* name, const QString& text, int y) {
        auto* b = new TdxfCheckBox(general);
        b->setObjectName(QLatin1String(name));
        b->SetColor(SkinArt::BodyColor());
        b->move(12, y + 1);
        auto* l = new TPanelClickLabel(text, "", general);
        l->setGeometry(34, y, 330, 18);
        connect(l, &TPanelClickLabel::clicked, b, [b] {
            if (b->isEnabled()) b->Click();
        });
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] { OptionCheckClick(b); });
        return b;
    };
    STCheckBox = option("STCheckBox", QStringLiteral("Multichannel Detection"), 22);
    RSCheckBox = option("RSCheckBox", QStringLiteral("Remote Start Latched"), 46);
    LLCheckBox = option("LLCheckBox", QStringLiteral("Loss of Lock = Critical Failure"), 70);

    buildNetworkPanel(pg);

    connect(C_DButton, &TzcFancyButton::clicked, this, &TLXQ180Frm::Connect1Click);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TLXQ180Frm::UpdateFileButtonClick);
    connect(SetSNumButton, &TzcFancyButton::clicked, this, &TLXQ180Frm::SetSNumButtonClick);
    // Return in the serial number edit does the same as the Set Serial No. button.
    connect(edtSerialNumber, &QLineEdit::returnPressed, this, &TLXQ180Frm::SetSNumButtonClick);
}

void TLXQ180Frm::buildMenu()
{
    // Connection and View, nothing else.
    PopupMenu1->clear();
    AddConnectionMenu();
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    view->addAction(Debug1);
    view->addAction(Launcher1);
    // The menu's Connect and C_DButton share this panel's handler.
    disconnect(Connect1, &QAction::triggered, this, nullptr);
    connect(Connect1, &QAction::triggered, this, &TLXQ180Frm::Connect1Click);
    disconnect(Properties1, &QAction::triggered, this, nullptr);
    connect(Properties1, &QAction::triggered, this, &TLXQ180Frm::Properties1Click);
}

// ---------------------------------------------------------------- engine wiring

void TLXQ180Frm::installRows()
{
    // Setting replies are settled by ParseSettingAck with the head they answer.
    const auto settle = [this](const QString& line, const QString& head) { return ParseSettingAck(line, head); };
    const auto begins = [](const QString& line, const char* word) { return line.startsWith(QLatin1String(word)); };
    const auto words = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* w : list) out << QLatin1String(w);
        return out;
    };
    engine()->setPanelRows({
        // The row for "BOOT:" passes both a "VER:" and a "BOOT:" line to showVersion and rejects
        // any other line.
        DispatchRow::is({QStringLiteral("BOOT:")},
                        [this, begins](const QString& line, const QString&) {
                            if (!begins(line, "VER:") && !begins(line, "BOOT:")) return Verdict::Reject;
                            showVersion(line);
                            return Verdict::Accept;
                        }),
        DispatchRow::beginsWith(words({"CSB:", "CSC:"}), settle),
        DispatchRow::beginsWith({QStringLiteral("CHS:")}, [this](const QString& line, const QString&) { return ParseCHS(line); }),
        DispatchRow::beginsWith(words({"DFT:", "DIS:", "DTL:", "DTT:"}), settle),
        DispatchRow::beginsWith({QStringLiteral("CFG:")},
                                [begins](const QString& line, const QString&) {
                                    // "CFG:" and "FOR:" replies are accepted and nothing is shown
                                    // for them.
                                    return begins(line, "CFG:") ? Verdict::Accept : Verdict::Reject;
                                }),
        DispatchRow::beginsWith({QStringLiteral("FOR:")},
                                [begins](const QString& line, const QString&) {
                                    return begins(line, "FOR:") ? Verdict::Accept : Verdict::Reject;
                                }),
        DispatchRow::beginsWith({QStringLiteral("DEF:")}, settle),
        upload()->dispatchRow(),
        DispatchRow::beginsWith(words({"FSC:", "ISL:", "LLK:", "LKS:", "LNK:"}), settle),
        DispatchRow::is({QStringLiteral("MAC:")}, [this](const QString& line, const QString&) { return ParseMAC(line); }),
        DispatchRow::contains({QStringLiteral("NET:")}, [this](const QString& line, const QString&) { return ParseNET(line); }),
        DispatchRow::contains({QStringLiteral("NOP:0")}, [this](const QString& line, const QString&) { return ParseNOP(line); }),
        DispatchRow::beginsWith(words({"OPF:", "ORT:", "RES:", "RET:", "RSC:", "SAR:"}), settle),
        DispatchRow::beginsWith({QStringLiteral("SMD:")}, settle),
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) { return ParseSRQ(line); }),
        DispatchRow::beginsWith(words({"STE:", "SYF:", "SYM:"}), settle),
        DispatchRow::is({QStringLiteral("WSN:")},
                        [this](const QString& line, const QString&) {
                            // The serial write reply may name a command to queue, which is sent
                            // before the row's verdict is given.
                            const SerialWriteReply r = ParseWSN(line);
                            if (!r.queue.isEmpty()) QueueCommand(r.queue);
                            return r.verdict;
                        }),
    });
}

void TLXQ180Frm::wireEngine()
{
    DeviceEngine* e = engine();
    // The port label is this panel's: the whole port text, or the unit's address.
    disconnect(e, &DeviceEngine::portLabelChanged, lblCom, nullptr);
    connect(e, &DeviceEngine::ticked, this, &TLXQ180Frm::onTick);
    connect(e, &DeviceEngine::linkClosed, this, &TLXQ180Frm::onLinkClosed);
    connect(e, &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        // A unit that does not call itself "LX-180" is still driven, but the firmware button asks
        // for confirmation first.
        m_ownModel = unitId == kModel;
        if (!m_ownModel)
            LogDebug(QStringLiteral("The unit is a ") + unitId + QStringLiteral(", not an ") + kModel
                         + QStringLiteral(": its settings are shown, not changed."),
                     DeviceEngine::LogEvent);
        // Writes of an earlier session settle no more.
        m_pendingWrites = 0;
        m_ackedWrites = 0;
        m_ownWrites.clear();
        m_clearControl->stop();
        m_shown.remote = -1;
        m_uploadAsked = false;
        PageControl->setTabVisible(PageControl->indexOf(tsStatus), true);
    });
    connect(e, &DeviceEngine::chainReply, this, [this](const QString& query, const QString& line) {
        if (query == QLatin1String("VER:")) {
            showVersion(line);
        } else if (query == QLatin1String("SER:") && line.startsWith(query)) {
            // The shell shows the number and tells the launcher.
            edtSerialNumber->clear();
            // The serial controls show only in factory mode and only for a unit reporting
            // "000000"; every other reply hides them, whatever buildMiscPage set.
            const bool unset = factoryMode() && line.mid(4) == QLatin1String("000000");
            for (QWidget* w : {static_cast<QWidget*>(edtSerialNumber), static_cast<QWidget*>(SetSNumButton),
                               static_cast<QWidget*>(SerialNumberLabel)})
                w->setVisible(unset);
        }
    });
    connect(e, &DeviceEngine::headTimedOut, this, [this](const QString& head) {
        // A write that timed out is settled like an answered one, so its count does not stay
        // pending.
        writeSettled(head);
        // The unit never answered "DWN:": nothing was sent.
        if (upload()->isAnnouncement(head) && !upload()->streaming()) restoreAfterUploadStopped();
    });
    connect(e, &DeviceEngine::baudChangeAcked, this, [this] {
        // The unit answered at the old rate and switches now: follow, keep it
        // and tell the launcher.
        SerialSettings s = serialLink()->settings();
        // The rate chosen in the dialog is applied now that the unit has switched; a custom rate
        // leaves the current baud as it is.
        const TBaudRate rate = TCommSettingsDlg::BaudIndexToRate(commSettingsDialog()->cbBaudRate->currentIndex());
        if (rate != brCustom) s.baud = rate;
        serialLink()->apply(s);
        lblCom->setText(serialLink()->portText());
        // Saving also sends the port text to the launcher.
        SaveCommSettings();
    });

    FirmwareLineUpload* u = upload();
    connect(u, &FirmwareLineUpload::streamStarted, this, [this](int) {
        m_uploadAsked = false;
        // Streaming counts as traffic, and the buttons stay disabled until the result goes.
        engine()->markTx();
        lblUploadRate->hide();
        UpdateFileButton->setEnabled(false);
        SetSNumButton->setEnabled(false);
        PageControl->setCurrentWidget(tsMisc);
        // While firmware streams only the Misc page can be reached.
        PageControl->setTabVisible(PageControl->indexOf(tsStatus), false);
    });
    connect(u, &FirmwareLineUpload::streamFinished, this, [this](bool ok) {
        // The shell hides the gauge and the file name; they stay until the result goes.
        lblUpload->setText(ok ? QStringLiteral("Update Complete") : QStringLiteral("Update Failed"));
        lblUpload->show();
        pbProgress->show();
        FileLabel->show();
        lblFile->show();
    });
    connect(u, &FirmwareLineUpload::resultCleared, this, [this](bool) {
        for (QWidget* w : {static_cast<QWidget*>(lblUpload), static_cast<QWidget*>(pbProgress),
                           static_cast<QWidget*>(lblFile), static_cast<QWidget*>(FileLabel)})
            w->hide();
        // C_DButton was disabled when the update was asked for in UpdateFileButtonClick.
        C_DButton->setEnabled(true);
    });
    connect(u, &FirmwareLineUpload::refused, this, [this](const QString&) { restoreAfterUploadStopped(); });
}

void TLXQ180Frm::onTick(bool open)
{
    const bool identified = engine()->identified();
    if (open) {
        if (!identified) {
            // An open link without an identity shows Disconnect; once identified the caption is
            // left as it is here.
            C_DButton->SetCaption(QStringLiteral("Disconnect"));
            C_DButton->setEnabled(true);
        }
    } else {
        C_DButton->SetCaption(QStringLiteral("Connect"));
        C_DButton->setEnabled(true);
        // Set by Properties1Click after a port change: the first closed tick reconnects on the new
        // port.
        if (m_portChanged) {
            m_portChanged = false;
            engine()->Connect();
            ShowCommState(2);
        } else if (engine()->transport()->state() == EngineTransport::State::Closed) {
            ShowCommState(1);
        }
        if (PageControl->currentWidget() != tsMisc) PageControl->setCurrentWidget(tsMisc);
    }
    // Any part of an update, from the question to the held result, keeps the firmware and serial
    // buttons disabled.
    const bool busy = m_uploadAsked || upload()->streaming() || upload()->holdingResult();
    UpdateFileButton->setEnabled(open && identified && !busy);
    SetSNumButton->setEnabled(open && identified && !busy);
    showNetworkOptions();
}

void TLXQ180Frm::onLinkClosed()
{
    // A unit that hangs up on us (one that serves another PC turns us away).
    if (!m_tcpMode || !engine()->transport()->closedByPeer()) return;
    // The dialog is deferred out of the engine's signal, so the link closing finishes before the
    // message is shown.
    QTimer::singleShot(0, this, [this] {
        if (MessageForm)
            MessageForm->Execute(QStringLiteral("Unable to connect to unit."),
                                 QStringLiteral("Unit may already be in use."), 17);
    });
}

// ---------------------------------------------------------------- link

void TLXQ180Frm::SetDeviceName(const QString& name)
{
    // The launcher's description is kept; the caption stays the suite's.
    Description = name;
}

void TLXQ180Frm::SetAddressAndConnect(const QString& portText)
{
    // A "COM" address selects the serial link; a "LAN" address selects TCP, and lblCom drops its
    // first five characters. Any other text changes nothing and shows no state.
    if (portText.startsWith(QLatin1String("COM"))) {
        m_tcpMode = false;
        TSerialPanel::SetAddressAndConnect(portText);
        CommsLabel->setText(QStringLiteral("RS-232:"));
        lblCom->setText(portText);
    } else if (portText.startsWith(QLatin1String("LAN"))) {
        m_tcpMode = true;
        TSerialPanel::SetAddressAndConnect(portText);
        CommsLabel->setText(QStringLiteral("TCP/IP"));
        lblCom->setText(portText.mid(5));
    } else {
        return;
    }
    ShowCommState(2);
}

void TLXQ180Frm::Connect1Click()
{
    // The one button toggles: any link that is not closed is taken down instead of reopened.
    if (engine()->transport()->state() != EngineTransport::State::Closed) {
        Disconnect1Click();
        return;
    }
    engine()->Connect();
    ShowCommState(2);
}

void TLXQ180Frm::Properties1Click()
{
    if (!ExecCommSettings()) return;
    const SerialSettings now = serialLink()->settings();
    SerialSettings chosen = ChosenCommSettings();
    // Over TCP the dialog only keeps the serial settings for the next serial link.
    const bool serialLive = !m_tcpMode;
    // A new port cannot follow a live link: the link is closed and onTick reconnects on its first
    // closed tick.
    if (serialLive && chosen.port != now.port) {
        m_portChanged = true;
        Disconnect1Click();
    } else if (serialLive && engine()->identified() && chosen.baud != now.baud) {
        // The unit changes its speed first; the port follows its "ACK:".
        engine()->beginBaudChange(Lxq180::BaudWord(commSettingsDialog()->cbBaudRate->currentIndex()));
    }
    // While the unit has not yet acknowledged, the port keeps the old speed, and saving waits for
    // the baudChangeAcked handler.
    if (engine()->baudChangePending()) chosen.baud = now.baud;
    serialLink()->apply(chosen);
    if (!engine()->baudChangePending()) SaveCommSettings();
}

void TLXQ180Frm::LoadCommSettings() { serialLink()->loadSaved(); }

void TLXQ180Frm::SaveCommSettings()
{
    serialLink()->save();
    SendPortSettings(LauncherWnd, this, serialLink()->portText());
}

void TLXQ180Frm::ShowCommState(int state)
{
    const QString text = CommStateText(state);
    // Setting the text only when it differs leaves the label untouched on repeated calls for the
    // same state.
    if (CurrentStateLabel->text() != text) CurrentStateLabel->setText(text);
}

void TLXQ180Frm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    // The MAC address goes back to "N/A" until the next "MAC:" reply.
    MACLabel->setText(QStringLiteral("N/A"));
    // A "DWN:" still waiting went with the queue.
    if (m_uploadAsked) restoreAfterUploadStopped();
    PageControl->setCurrentWidget(tsMisc);
}

void TLXQ180Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // The pages follow the unit's firmware version; a reset brings the Misc page.
    if (view == 0) PageControl->setCurrentWidget(tsMisc);
}

void TLXQ180Frm::showMiscOnly()
{
    PageControl->setCurrentWidget(tsMisc);
    PageControl->setTabVisible(PageControl->indexOf(tsStatus), false);
    PageControl->setTabVisible(PageControl->indexOf(tsChanSt), false);
}

// ---------------------------------------------------------------- identification

void TLXQ180Frm::showVersion(const QString& line)
{
    // The text after "VER:" is the firmware shown and the version read.
    if (line.startsWith(QLatin1String("VER:"))) {
        const QString text = line.mid(4);
        lblFirmware->setText(text);
        PageControl->setCurrentWidget(tsMisc);
        PageControl->setTabVisible(PageControl->indexOf(tsStatus), true);
        lblUpload->hide();
        FileLabel->hide();
        Panel9->show();
        Panel10->show();
        const std::optional<Lxq180::Firmware> fw = Lxq180::ParseFirmware(text);
        // Whether the version held a number is kept apart from the fallback value stored below.
        m_firmwareKnown = fw.has_value();
        // A version that holds no number is read as the oldest firmware.
        m_firmware = fw.value_or(Lxq180::Firmware{1, 0});
        if (!fw) LogDebug(QStringLiteral("Unreadable firmware version: ") + text, DeviceEngine::LogEvent);
        // Runs after m_firmware is set, so tabs and controls follow this unit's version.
        applyVersionRules();
        ShowCommState(4);
    } else if (line.startsWith(QLatin1String("BOOT:"))) {
        // In bootstrap only Misc shows, and the General options and Panel10 are hidden until a
        // "VER:" reply shows them again.
        lblFirmware->setText(QStringLiteral("BOOT:") + line.mid(5));
        showMiscOnly();
        lblUpload->hide();
        FileLabel->hide();
        Panel9->hide();
        Panel10->hide();
        ShowCommState(5);
    }
}

// Chooses which version-dependent parts show; a major version other than 1 or 2 leaves them all as
// they were. For example 1.143 shows Channel Status but not the return time, 1.500 shows both, any
// 2.x shows those and the auto-IP box, and the fallback 1.0 hides all three.
void TLXQ180Frm::applyVersionRules()
{
    const int major = m_firmware.major, minor = m_firmware.minor;
    if (major != 1 && major != 2) return;
    const bool chanSt = major == 2 || minor >= 143;
    const bool returnTime = major == 2 || minor >= 500;
    PageControl->setTabVisible(PageControl->indexOf(tsChanSt), chanSt);
    RETLabel->setVisible(returnTime);
    RETEdit->setVisible(returnTime);
    lbl_ai->setVisible(major == 2);
    AutoipCheck->setVisible(major == 2);
}

void TLXQ180Frm::SetSNumButtonClick()
{
    if (!factoryMode()) return;
    // The entry is padded with zeros to six digits: "42" becomes "000042". An empty entry or all
    // zeros is cleared and nothing is sent.
    const QString number = edtSerialNumber->text().rightJustified(6, QLatin1Char('0'));
    if (number == QLatin1String("000000")) {
        edtSerialNumber->clear();
        return;
    }
    // The write is followed by a "SER:" query, so the new number is read back from the unit.
    QueueCommand(QStringLiteral("WSN:") + number);
    QueueCommand(QStringLiteral("SER:"));
    for (QWidget* w : {static_cast<QWidget*>(edtSerialNumber), static_cast<QWidget*>(SetSNumButton),
                       static_cast<QWidget*>(SerialNumberLabel)})
        w->hide();
}

// ---------------------------------------------------------------- firmware

void TLXQ180Frm::UpdateFileButtonClick()
{
    if (!engine()->isOpen() || !engine()->identified()) return;
    // A unit of another model needs the user's Yes before any file is chosen.
    if (!m_ownModel
        && MessageDlg(QStringLiteral("The unit reports itself as ") + lblProduct->text()
                          + QStringLiteral(", not as an LX-180.\n\rFirmware for the LX-180 is likely to corrupt it.\n\r"
                                           "Are you sure you wish to continue?"),
                      mtConfirmation, mbYesNo, this) != mrYes)
        return;
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.dwn"), QStringLiteral("dwn"));
    if (path.isEmpty()) return;
    QString error;
    // A file that cannot be read stops here, before any state changes or anything is queued.
    if (!upload()->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        return;
    }
    ShowCommState(3);
    C_DButton->setEnabled(false);
    lblFile->setText(QFileInfo(path).fileName());
    FileLabel->show();
    lblFile->show();
    // The path is remembered only once its lines have loaded.
    settings().SaveLastFirmwarePath(path);
    // This flag keeps the buttons disabled on each tick until streaming starts or the update is
    // given up.
    m_uploadAsked = true;
    UpdateFileButton->setEnabled(false);
    // Only the announcement is queued here; the lines stream once the upload reports
    // streamStarted.
    QueueCommand(upload()->announceCommand());
}

void TLXQ180Frm::restoreAfterUploadStopped()
{
    m_uploadAsked = false;
    C_DButton->setEnabled(true);
    FileLabel->hide();
    lblFile->hide();
    // The state line falls back to bootstrap (5), normal (4) or no communication (1), as the link
    // now stands.
    ShowCommState(engine()->isOpen() ? (engine()->bootstrap() ? 5 : 4) : 1);
}
