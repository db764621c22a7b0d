/*
 * Builds and runs the LX-280 panel on top of TSerialPanel. The form has four views (basic
 * controls, delay controls, start and dump play-file lists) that ShowView swaps into one spot,
 * plus a popup menu that selects them. Replies from the unit are routed by the dispatch rows
 * installed in the constructor. parseStatus spreads the STA: status fields over the controls and,
 * once the firmware version can be read, enables or disables the play-file actions. User actions
 * on the controls queue short commands back to the unit. PaintFormImage makes the one picture that
 * whichever view is shown lies on.
 */
#include "panels/serial1/lx280/lx280.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/datafolder.h"
#include "link/replyfields.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

// Command prefix for the output gain, queued with the fader value.
const QString kSog = QStringLiteral("SOG:");

QLabel* makeText(QWidget* parent, const QString& text, int x, int y, int w, int h = 18)
{
    auto* l = NewPlainLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

// Starts from the standard policy for the LX-280, then replaces the identity alternates and the
// poll setting and turns off the built-in serial-number write.
EnginePolicy TLX280Frm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("LX-280"), 100, 6000, 250);
    p.IdentAlternates = BootOnlyBasecodeAlternates();
    p.PollEvery = 6;
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams TLX280Frm::Upload()
{
    UploadParams u{QStringLiteral("X280FW"), QStringLiteral("DWN"), 100, 0};
    u.PrefixShown = QStringLiteral("x280fw");
    return u;
}

qint32 TLX280Frm::HexFieldToInt(const QString& text)
{
    return ReplyFields::LeadingHex(text);
}

double TLX280Frm::RoundToDecimals(int n, double x)
{
    // Rounds halves upward at n decimals: with n = 1, 2.46 becomes floor(24.6 + 0.5)/10 = 2.5, and
    // -1.25 becomes -1.2.
    const double scale = std::pow(10.0, n);
    return std::floor(x * scale + 0.5) / scale;
}

QString TLX280Frm::SecondsText(const QString& hexMilliseconds)
{
    // For example, hex "5DC" is 1500 ms, shown as "1.5"; "BB8" is 3000 ms, which gives "3.0" and
    // then "3" once the ".0" is dropped. The point is then replaced by the desktop's decimal
    // separator.
    const double seconds = RoundToDecimals(1, HexFieldToInt(hexMilliseconds) / 1000.0);
    QString text = QString::number(seconds, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QStringList TLX280Frm::SplitNames(const QString& text)
{
    QStringList names;
    // Character 0 does not count as blank, so in an unquoted name it stays part of the name until
    // clean removes it.
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    const auto clean = [](QString s) {
        // A name goes back to the unit inside a command line and into the
        // settings file: no control character may travel with it.
        s.removeIf([](QChar c) { return c.unicode() < ' ' || c.unicode() == 0x7f; });
        return s;
    };
    const int n = text.size();
    int i = 0;
    while (i < n && blank(text.at(i))) ++i;
    // Names are split at blanks or commas, and a quoted name may contain both, with "" standing
    // for one quote. For example, "a ""b""", c d gives a "b", then c, then d. Empty names such as
    // the one between ",," are dropped.
    while (i < n) {
        QString name;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && !blank(text.at(i)) && text.at(i) != QLatin1Char(',')) ++i;
            name = text.mid(start, i - start);
        }
        name = clean(name);
        if (!name.isEmpty()) names.append(name);
        while (i < n && blank(text.at(i))) ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && blank(text.at(i))) ++i;
        }
    }
    return names;
}

double TLX280Frm::DelayLimit(const QString& sampleRate, const QString& sampleWidth)
{
    const bool wide = sampleWidth == QLatin1String("24bit");
    // Any width other than the two known ones, and any rate not in the table, gives 0. At each
    // rate the 24-bit limit is half the 16-bit one.
    if (!wide && sampleWidth != QLatin1String("16bit")) return 0;
    if (sampleRate == QLatin1String("32kHz")) return wide ? 27.5 : 55;
    if (sampleRate == QLatin1String("44.1kHz")) return wide ? 20 : 40;
    if (sampleRate == QLatin1String("48kHz")) return wide ? 18.5 : 37;
    return 0;
}

// The delay controls (view 2) come up once the unit is identified; an upload
// from the menu starts from the device information.
TLX280Frm::TLX280Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, {Policy(), Upload(), QStringLiteral("LX280"), QString(), 362, clock, 2, true})
{
    // The settings path has to be known before the controls are built.
    setObjectName(QStringLiteral("LX280Frm"));
    // The play-file choices are written as the user works: the user's own
    // copy, not the installed one.
    m_iniPath = DataFilePath(QStringLiteral("X280.Ini"));
    buildForm();
    buildMenu();

    // Each timer calls its handler on this panel; only the file timer is started here.
    m_listProcessTimer = engine()->clock()->createTimer(100, true, [this] { ListProcessTimerTimer(); });
    m_fileTimer = engine()->clock()->createTimer(2000, false, [this] { FileTimerTimer(); });
    m_fileTimer->start();

    connect(engine(), &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        // The debug controls are hidden only for an identity of exactly "LX-280" and only when the
        // debug form exists.
        if (unitId != QLatin1String("LX-280") || !DebugForm) return;
        // This unit sends no lock traffic worth filtering.
        for (const char* name : {"cbLCK", "Label5"})
            if (auto* w = DebugForm->findChild<QWidget*>(QLatin1String(name))) w->hide();
    });

    const auto delayRow = [this](const QString& line, const QString& head) {
        // An ACK is accepted and a NAK goes to DropRefused with the command head; anything else is
        // rejected, so another row may take it.
        if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
        if (line.startsWith(QLatin1String("NAK:"))) return DropRefused(head);
        return Verdict::Reject;
    };
    engine()->setPanelRows({
        DispatchRow::beginsWith({QStringLiteral("WSN:")}, SerialNumberRow()),
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) {
            // SRQ: at the start of the line is the echo that means boot mode. Otherwise only a
            // STA: line is parsed as status.
            if (line.startsWith(QLatin1String("SRQ:"))) {
                // The boot code echoes the poll: the unit waits for firmware.
                ShowBootstrapMode();
                return Verdict::Reject;
            }
            return line.startsWith(QLatin1String("STA:")) ? parseStatus(line) : Verdict::Reject;
        }),
        DispatchRow::beginsWith({QStringLiteral("GDL:")}, [this](const QString& line, const QString&) {
            return folderListStep(line);
        }),
        DispatchRow::beginsWith({QStringLiteral("GFL:")}, [this](const QString& line, const QString&) {
            return fileListStep(line);
        }),
        upload()->dispatchRow(),
        DispatchRow::contains({QStringLiteral("DLY:")}, delayRow),
    });
    // View 0 matches none of the four panels, so all of them stay hidden.
    ShowView(0);
}

TLX280Frm::~TLX280Frm()
{
    // Releases the timers first: their callbacks capture this and must not run while the rest of
    // the panel is being destroyed.
    m_listProcessTimer.reset();
    m_fileTimer.reset();
}

void TLX280Frm::buildForm()
{
    setFixedSize(435, 249);
    setWindowTitle(QStringLiteral("LX-280"));
    setFont(SkinFont(11));

    PlaceTitleParts(230, 262, 330, 383);
    PlaceDeviceInfoRows(58, 22, 30, 90, 124, 180);
    lblStatusDesc->setGeometry(280, 146, 130, 20);
    edtSerialNumber->setGeometry(124, 124, 70, 20);
    pbProgress->setGeometry(30, 206, 375, 14);
    lblUpload->setGeometry(30, 222, 180, 18);
    lblUploadRate->setGeometry(220, 222, 185, 18);

    auto makeView = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        PaintAsBody(w);
        // Out of sight until ShowView places it.
        w->setGeometry(14, 300, 408, 183);
        w->hide();
        return w;
    };
    MainPanel = makeView("MainPanel");
    MainPanelImage = NewPlainLabel(MainPanel);
    MainPanelImage->setObjectName(QStringLiteral("MainPanelImage"));
    DelayControlsPanel = makeView("DelayControlsPanel");
    StartPlayPanel = makeView("StartPlayPanel");
    DumpPlayPanel = makeView("DumpPlayPanel");

    // These build into the view widgets, so the views must exist first.
    buildBasicControls();
    buildDelayControls();
    buildPlayLists();
}

void TLX280Frm::buildBasicControls()
{
    QWidget* v = MainPanel;
    makeText(v, QStringLiteral("Main Settings"), 6, 2, 200);
    auto list = [this, v](QComboBox*& combo, const char* name, const char* caption, const QStringList& items,
                          int x, int y) {
        makeText(v, QLatin1String(caption), x, y + 2, 110);
        combo = new QComboBox(v);
        combo->setObjectName(QLatin1String(name));
        combo->addItems(items);
        // Each list starts with no selection until a status line fills it.
        combo->setCurrentIndex(-1);
        combo->setGeometry(x + 110, y, 120, 22);
    };
    list(cbSource, "cbSource", "Source:", {"Analogue", "Analogue Sync", "Digital"}, 6, 24);
    list(cbPeak, "cbPeak", "Input Peak Digits:", {"+12dB", "+18dB", "+24dB"}, 6, 50);
    list(cbSample, "cbSample", "Sample Rate:", {"32kHz", "44.1kHz", "48kHz"}, 6, 76);
    list(cbWidth, "cbWidth", "Sample Width:", {"16bit", "24bit"}, 6, 102);
    list(StartModeCombo, "StartModeCombo", "Start Mode:", {"Build Delay", "Play File"}, 6, 128);
    list(DumpModeCombo, "DumpModeCombo", "Dump Mode:", {"Dump Buffer", "Play File"}, 6, 154);

    // Only the user's choice goes to the unit; values set from the status do not.
    const auto send = [this](QComboBox* combo, const char* word) {
        const QString command = QLatin1String(word);
        connect(combo, &QComboBox::activated, this, [this, command](int index) {
            // The index is sent as it stands, so choosing "44.1kHz" sends "SSR:1".
            QueueCommand(command + QString::number(index));
        });
    };
    send(cbSource, "SSC:");
    send(cbPeak, "SIP:");
    send(cbSample, "SSR:");
    send(cbWidth, "SSW:");
    connect(StartModeCombo, &QComboBox::activated, this, [this] {
        // Changing a mode asks for the delay amount to be read again.
        DelayAmountRefresh = true;
        const QString t = StartModeCombo->currentText();
        if (t == QLatin1String("Build Delay")) QueueCommand(QStringLiteral("SMS:0"));
        else if (t == QLatin1String("Play File")) QueueCommand(QStringLiteral("SMS:1"));
    });
    connect(DumpModeCombo, &QComboBox::activated, this, [this] {
        DelayAmountRefresh = true;
        const QString t = DumpModeCombo->currentText();
        if (t == QLatin1String("Dump Buffer")) QueueCommand(QStringLiteral("SMD:0"));
        else if (t == QLatin1String("Play File")) QueueCommand(QStringLiteral("SMD:1"));
    });

    auto box = [this, v](TdxfCheckBox*& b, TLX280ClickLabel*& label, const char* name, const char* labelName,
                         const char* caption, const char* word, int y) {
        b = new TdxfCheckBox(v);
        b->setObjectName(QLatin1String(name));
        b->SetColor(SkinArt::BodyColor());
        b->move(238, y);
        b->resize(18, 17);
        label = new TLX280ClickLabel(QLatin1String(caption), labelName, v);
        label->setGeometry(258, y, 86, 17);
        TdxfCheckBox* target = b;
        const QString command = QLatin1String(word);
        const auto sendState = [this, target, command] {
            QueueCommand(command + (target->Checked() ? QLatin1Char('1') : QLatin1Char('0')));
        };
        connect(b, &TdxfCheckBox::OnClick, this, sendState);
        // A click on the label flips the box and then sends exactly what a click on the box sends,
        // for example "SAM:1".
        connect(label, &TLX280ClickLabel::clicked, this, [target, sendState] {
            target->SetChecked(!target->Checked());
            sendState();
        });
    };
    box(cbAnaMute, lblAnaMute, "cbAnaMute", "lblAnaMute", "Analogue Mute", "SAM:", 128);
    box(cbDigMute, lblDigMute, "cbDigMute", "lblDigMute", "Digital Mute", "SDM:", 154);

    // Output gain: 0 to 30 on the fader, shown as -6dB to +24dB, so the
    // quick-set marks 0, 6 and 30 all lie within it.
    makeText(v, QStringLiteral("Output Gain"), 320, 2, 86);
    sbOutputGain = MakeOutputGainFader(v, QRect(360, 22, 25, 117));
    sbOutputGain->SetTickSpace(8);
    sbOutputGain->SetTickStyle(TzSlideBar::tsOwnerDraw);
    lblVolume = MakeGainReadout(v, QRect(340, 142, 64, 18));
    lblVol30 = new TLX280ClickLabel(QStringLiteral(">"), "lblVol30", v);
    lbl6 = new TLX280ClickLabel(QStringLiteral(">"), "lbl6", v);
    lbl0 = new TLX280ClickLabel(QStringLiteral(">"), "lbl0", v);
    lblVol30->setGeometry(346, 24, 10, 14);
    lbl6->setGeometry(346, 104, 10, 14);
    lbl0->setGeometry(346, 124, 10, 14);
    connect(sbOutputGain, &TzSlideBar::OnChange, this, &TLX280Frm::sbOutputGainChange);
    ConnectQuickSet(sbOutputGain, {{lblVol30, 30}, {lbl6, 6}, {lbl0, 0}});
    // Level-meter ticks: green going lime, yellow and red as the gain rises.
    connect(sbOutputGain, &TzSlideBar::OnOwnerDraw, this, [this](QPainter* p, int x, int y, bool left, int tick) {
        // At least 1, so a fader whose maximum is below one tick's step does not divide by zero.
        const int steps = std::max(1, sbOutputGain->Max() / sbOutputGain->StepPerTick());
        const int h = (sbOutputGain->height() / steps) / 3;
        QColor colour;
        // A tick is lit once the value reaches tick × StepPerTick. Lit ticks are bright green up
        // to 4, yellow from 5 to 7 and red above; unlit ticks are dark green up to 6 and dark red
        // above.
        if (sbOutputGain->Value() < tick * sbOutputGain->StepPerTick())
            colour = tick <= 6 ? QColor(0, 128, 0) : QColor(128, 0, 0);
        else
            colour = tick <= 4 ? QColor(0, 255, 0) : tick <= 7 ? QColor(255, 255, 0) : QColor(255, 0, 0);
        p->setPen(colour);
        p->setBrush(colour);
        if (left) p->drawRect(QRect(QPoint(x - 8, y - h + 2), QPoint(x, y + h)));
        else p->drawRect(QRect(QPoint(x + 1, y - h + 2), QPoint(x + 9, y + h)));
    });
}

void TLX280Frm::buildMenu()
{
    Controls1 = MakeAction("Controls1", QStringLiteral("Basic Controls"));
    DelayControls1 = MakeAction("DelayControls1", QStringLiteral("Delay Controls"));
    ResettoDefaults1 = MakeAction("ResettoDefaults1", QStringLiteral("Reset to Defaults"));
    StartPlayFile1 = MakeAction("StartPlayFile1", QStringLiteral("Start Play-File"));
    DumpPlayFile1 = MakeAction("DumpPlayFile1", QStringLiteral("Dump Play-File"));
    // These two actions come from the base panel; only their captions are set here.
    LockFrontPanel1->setText(QStringLiteral("Lock Front Panel"));
    UnlockFrontPanel1->setText(QStringLiteral("Unlock Front Panel"));
    connect(Controls1, &QAction::triggered, this, [this] { ShowView(1); });
    connect(DelayControls1, &QAction::triggered, this, [this] { ShowView(2); });
    connect(ResettoDefaults1, &QAction::triggered, this, &TLX280Frm::ResettoDefaults1Click);
    connect(StartPlayFile1, &QAction::triggered, this, &TLX280Frm::StartPlayFile1Click);
    connect(DumpPlayFile1, &QAction::triggered, this, &TLX280Frm::DumpPlayFile1Click);

    QMenu* connection = AddConnectionMenu();
    connection->setObjectName(QStringLiteral("Connection1"));
    QMenu* mode = PopupMenu1->addMenu(QStringLiteral("Mode"));
    mode->setObjectName(QStringLiteral("Mode1"));
    QMenu* advanced = mode->addMenu(QStringLiteral("Advanced"));
    advanced->setObjectName(QStringLiteral("Advanced1"));
    advanced->addActions({UploadFirmware1, SetSerialNumber1});
    mode->addActions({LockFrontPanel1, UnlockFrontPanel1, ResettoDefaults1});
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    view->addActions({Controls1, DelayControls1, DeviceInformation1, Debug1, Launcher1});
    // The play-file and upload actions sit at the menu's top level, after the submenus.
    PopupMenu1->addActions({StartPlayFile1, DumpPlayFile1, UploadChanges1});
}

void TLX280Frm::placeView(QWidget* view)
{
    // The common picture goes behind whichever view is shown.
    MainPanelImage->setParent(view);
    // Reparented and lowered so the picture lies behind the view's controls and keeps the view's
    // size.
    MainPanelImage->setPixmap(m_viewPicture);
    MainPanelImage->setGeometry(0, 0, view->width(), view->height());
    MainPanelImage->lower();
    MainPanelImage->show();
    // 14,54 is the same rectangle PaintFormImage copies, so the picture matches the body it
    // covers.
    view->move(14, 54);
    view->show();
    view->raise();
}

void TLX280Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    QWidget* const views[] = {MainPanel, DelayControlsPanel, StartPlayPanel, DumpPlayPanel};
    // Views 1 to 4 map to the panels in this order; any other number shows none.
    QWidget* shown = view >= 1 && view <= 4 ? views[view - 1] : nullptr;
    // A play-file list shown earlier must not stay over the device information.
    for (QWidget* w : views)
        if (w != shown) w->hide();
    if (shown) placeView(shown);
    if (view == 2) {
        // Opening the delay view marks all three delay readings to be refreshed.
        SafePeriodRefresh = true;
        BufferLengthRefresh = true;
        DelayAmountRefresh = true;
    }
}

void TLX280Frm::sbOutputGainChange()
{
    lblVolume->setText(OutputGainText(sbOutputGain->Value()));
    // Every fader change, including one made by parseStatus, queues the value after "SOG:".
    QueueNewest(kSog, QString::number(sbOutputGain->Value()));
}

void TLX280Frm::ResettoDefaults1Click() { AskResetToDefaults(QStringLiteral("LX-280")); }

void TLX280Frm::UploadChanges1Click() { QueueSerialNumberChange(); }

Verdict TLX280Frm::parseStatus(const QString& line)
{
    // A status read while a change of the user's waits behind it would undo
    // that change on screen.
    if (engine()->queue().size() != 1) return Verdict::Accept;
    const QString text = line.mid(4);
    const ReplyFields status(text);
    // Fields are numbered from 0 and separated by '_'.
    auto field = [&status](int n) { return status.Field(n, u'_'); };
    int v = 0;

    if (DecimalField(field(20), v)) {
        // The on property is written only when it changes; the glyph is set every time.
        if (zBypass->property("on").toBool() != (v != 0)) zBypass->setProperty("on", v != 0);
        setGlyph(zBypass, v != 0 ? buttonRed : buttonWhite, v != 0 ? "red" : "white");
    }
    if (DecimalField(field(21), v)) ShowFrontPanelLock(v != 0);
    if (DecimalField(field(18), v)) cbAnaMute->SetChecked(v != 0);
    if (DecimalField(field(19), v)) cbDigMute->SetChecked(v != 0);
    // File names also go into the settings file: no control characters.
    const auto clean = [](QString s) {
        s.removeIf([](QChar c) { return c.unicode() < ' ' || c.unicode() == 0x7f; });
        return s;
    };
    UnitStartFile = clean(field(5));
    UnitDumpFile = clean(field(9));
    // The && skips the check once it has been settled, so a later status does not repeat it.
    const bool oldFirmware = FirmwareCheckPending && firmwareCheck(field(22));
    applyDelayStatus(text);
    // Lists are set only from the fields shown here; the rest of the text goes to
    // applyDelayStatus.
    SetListFromField(cbPeak, field(16));
    // A new gain moves the fader, whose change sends it back once. A gain
    // outside the fader's range is refused and leaves the fader as it is.
    if (DecimalField(field(17), v)) {
        if (v < sbOutputGain->Min() || v > sbOutputGain->Max())
            engine()->LogDebug(QStringLiteral("Output gain out of range refused: ") + field(17),
                               DeviceEngine::LogEvent);
        else
            sbOutputGain->SetValue(v);
    }
    SetListFromField(cbSource, field(10));
    SetListFromField(cbSample, field(11));
    SetListFromField(cbWidth, field(12));
    SetListFromField(StartModeCombo, field(4));
    SetListFromField(DumpModeCombo, field(7));
    if (!oldFirmware) return Verdict::Accept;
    // The poll is settled before the box runs its own loop, so a reply
    // time-out meanwhile cannot take the next command instead.
    engine()->acceptHead();
    MessageForm->Execute(QStringLiteral("LX-280"),
                         QStringLiteral("Old firmware has been detected.  Please visit the Quarvel website for an "
                                        "update which allows full functionality."),
                         16);
    // Keep is returned only on the old-firmware path, after the head has been accepted.
    return Verdict::Keep;
}

bool TLX280Frm::firmwareCheck(const QString& playFiles)
{
    // "V1.023" gives 1.023: the number at the start of characters 2 to 6.
    const QString digits = lblFirmware->text().mid(1, 5);
    int end = 0;
    bool dot = false;
    // Takes digits and at most one point: "V1.023" gives "1.023", and "V1.0a" gives "1.0".
    while (end < digits.size() && (digits.at(end).isDigit() || (!dot && digits.at(end) == QLatin1Char('.')))) {
        dot = dot || digits.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double version = QLocale::c().toDouble(digits.left(end), &ok);
    // No version to judge by (the chain's answer is missing): judge at a later status.
    if (!ok) return false;
    FirmwareCheckPending = false;
    // The small tolerance keeps a parsed 1.023 from being judged old through rounding.
    if (version >= 1.023 - 1e-9) {
        int available = 0;
        // The play-file actions are enabled only when the status field reads as a nonzero decimal.
        const bool on = DecimalField(playFiles, available) && available != 0;
        StartPlayFile1->setEnabled(on);
        DumpPlayFile1->setEnabled(on);
        return false;
    }
    StartPlayFile1->setEnabled(false);
    DumpPlayFile1->setEnabled(false);
    return true;
}

void TLX280Frm::closeEvent(QCloseEvent* event)
{
    TSerialPanel::closeEvent(event);
    // The flag is held high for the whole time both lists are being cleared.
    m_ticking = true;
    DumpFileListView->clear();
    PlayFileListView->clear();
    m_ticking = false;
}

void TLX280Frm::PaintFormImage(QImage& picture)
{
    TSerialPanel::PaintFormImage(picture);
    // The views' common picture: the body they cover, in a holder.
    QImage view = picture.copy(QRect(QPoint(14, 54), MainPanel->size()));
    SkinArt::DrawPod(view, view.rect().adjusted(1, 1, -2, -2));
    m_viewPicture = SkinArt::SharedPixmap(view);
    for (QWidget* w : {MainPanel, DelayControlsPanel, StartPlayPanel, DumpPlayPanel})
        if (w->isVisible()) placeView(w);
    // The pod frame is drawn on the form picture only after the view picture has been copied, so
    // it does not appear inside the views.
    SkinArt::DrawPod(picture, QRect(22, 50, 392, 190));
}
