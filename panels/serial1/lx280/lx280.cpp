#include "panels/serial1/lx280/lx280.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

const QString kSog = QStringLiteral("SOG:");

bool decimal(const QString& field, int& value)
{
    bool ok = false;
    const int v = field.trimmed().toInt(&ok, 10);
    if (ok) value = v;
    return ok;
}

bool listDroppedDown(const QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

// Sets a list's index from a status field, unless the user has it open.
void setList(QComboBox* combo, const QString& field)
{
    int index = 0;
    if (!listDroppedDown(combo) && decimal(field, index) && index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

QLabel* makeText(QWidget* parent, const QString& text, int x, int y, int w, int h = 18)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

TLX280ClickLabel::TLX280ClickLabel(const QString& text, const char* name, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QLatin1String(name));
    setCursor(Qt::PointingHandCursor);
}

void TLX280ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit clicked();
}

EnginePolicy TLX280Frm::Policy()
{
    EnginePolicy p;
    p.StatusTick = 100;
    p.IndicatorTick = 250;
    p.ReplyTimeout = 6000;
    p.ModelId = {QStringLiteral("LX-280")};
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("BSV:")};
    // The basecode query is answered "BOOT:" only; an "ERR:" to it is no answer.
    p.IdentAlternates = {
        {QStringLiteral("VER:"), QStringLiteral("BOOT:"), IdentAlternate::Bootstrap},
        {QStringLiteral("SER:"), QStringLiteral("ERR:"), IdentAlternate::Next},
        {QStringLiteral("BSV:"), QStringLiteral("BOOT:"), IdentAlternate::Next},
    };
    p.PollWords = {QStringLiteral("SRQ:")};
    p.PollEvery = 6;
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.StatusPrefixes = {QStringLiteral("STA:"), QStringLiteral("SRQ:")};
    p.MissWords = {QStringLiteral("SRQ:")};
    p.MissLimit = 2;
    p.RebootNotice = QStringLiteral("INIT");
    p.LineEnd = QByteArrayLiteral("\r\n");
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams TLX280Frm::Upload() { return {QStringLiteral("X280FW"), QStringLiteral("DWN"), 100, 0}; }

QString TLX280Frm::ReplyField(const QString& text, int n)
{
    const QStringList fields = text.split(QLatin1Char('_'));
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

qint32 TLX280Frm::HexFieldToInt(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        quint32 digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else break;
        value = value * 16u + digit;   // wraps like the unit's 32-bit arithmetic
    }
    return negative ? qint32(0u - value) : qint32(value);
}

double TLX280Frm::RoundToDecimals(int n, double x)
{
    const double scale = std::pow(10.0, n);
    return std::floor(x * scale + 0.5) / scale;
}

QString TLX280Frm::SecondsText(const QString& hexMilliseconds)
{
    const double seconds = RoundToDecimals(1, HexFieldToInt(hexMilliseconds) / 1000.0);
    QString text = QString::number(seconds, 'f', 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QStringList TLX280Frm::SplitNames(const QString& text)
{
    QStringList names;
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
    if (!wide && sampleWidth != QLatin1String("16bit")) return 0;
    if (sampleRate == QLatin1String("32kHz")) return wide ? 27.5 : 55;
    if (sampleRate == QLatin1String("44.1kHz")) return wide ? 20 : 40;
    if (sampleRate == QLatin1String("48kHz")) return wide ? 18.5 : 37;
    return 0;
}

TLX280Frm::TLX280Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, {Policy(), Upload(), QStringLiteral("LX280"), QString(), 362, clock})
{
    setObjectName(QStringLiteral("LX280Frm"));
    // The launcher keeps its data files in "ini" beside itself.
    m_iniPath = QCoreApplication::applicationDirPath() + QStringLiteral("/ini/X280.Ini");
    buildForm();
    buildMenu();

    m_listProcessTimer = engine()->clock()->createTimer(100, true, [this] { ListProcessTimerTimer(); });
    m_fileTimer = engine()->clock()->createTimer(2000, false, [this] { FileTimerTimer(); });
    m_fileTimer->start();

    // The chain ends with the basecode; the delay controls come up then.
    disconnect(engine(), &DeviceEngine::identificationComplete, this, nullptr);
    connect(engine(), &DeviceEngine::identificationComplete, this, [this] { ShowView(2); });
    // An upload starts from the device information, where its progress shows.
    disconnect(UploadFirmware1, &QAction::triggered, this, nullptr);
    connect(UploadFirmware1, &QAction::triggered, this, [this] {
        ShowView(0);
        UploadFirmware1Click();
    });
    connect(engine(), &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        if (unitId != QLatin1String("LX-280") || !DebugForm) return;
        // This unit sends no lock traffic worth filtering.
        for (const char* name : {"cbLCK", "Label5"})
            if (auto* w = DebugForm->findChild<QWidget*>(QLatin1String(name))) w->hide();
    });

    const auto serialRow = [this](const QString& line, const QString&) {
        if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
        if (line.startsWith(QLatin1String("NAK:"))) {
            engine()->acceptHead();   // settled before the box runs its own loop
            MessageForm->Execute(QStringLiteral("You have attempted to set the device serial number."),
                                 QStringLiteral("The device serial number has already been set."), 20);
            return Verdict::Keep;
        }
        return Verdict::Reject;
    };
    const auto delayRow = [this](const QString& line, const QString& head) {
        if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
        if (line.startsWith(QLatin1String("NAK:"))) {
            // The refused delay goes with its exact copies; a different value
            // that merely starts with the same digits stays.
            engine()->stopReplyTimeout();
            DropQueuedCommands(head);
            return Verdict::Keep;
        }
        return Verdict::Reject;
    };
    engine()->setPanelRows({
        DispatchRow::beginsWith({QStringLiteral("WSN:")}, serialRow),
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) {
            if (line.startsWith(QLatin1String("SRQ:"))) {
                // The boot code echoes the poll: the unit waits for firmware.
                lblStatusDesc->setText(QStringLiteral("BOOTSTRAP MODE"));
                lblStatusDesc->setStyleSheet(QStringLiteral("background-color: #6666CC; color: white;"));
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
    ShowView(0);
}

TLX280Frm::~TLX280Frm()
{
    m_listProcessTimer.reset();
    m_fileTimer.reset();
}

void TLX280Frm::buildForm()
{
    setFixedSize(435, 249);
    setWindowTitle(QStringLiteral("LX-280"));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    CaptionLabel->setGeometry(18, 5, 230, 18);
    MenuBtn->setGeometry(262, 18, 54, 17);
    RxIndicator->move(330, 21);
    TxIndicator->move(347, 21);
    MinimiseBtn->setGeometry(383, 18, 17, 17);
    CloseBtn->setGeometry(401, 18, 17, 17);

    const struct { const char* caption; QLabel* value; } rows[] = {
        {"Product:", lblProduct}, {"Basecode:", lblBasecode}, {"Firmware:", lblFirmware},
        {"Serial No.:", lblSerial}, {"Status:", lblStatus}, {"RS-232:", lblCom},
    };
    int y = 58;
    for (const auto& r : rows) {
        makeText(this, QLatin1String(r.caption), 30, y, 90, 20);
        r.value->setGeometry(124, y, 180, 20);
        y += 22;
    }
    FileLabel->setGeometry(30, y, 90, 20);
    lblFile->setGeometry(124, y, 180, 20);
    lblStatusDesc->setGeometry(280, 146, 130, 20);
    edtSerialNumber->setGeometry(124, 124, 70, 20);
    pbProgress->setGeometry(30, 206, 375, 14);
    lblUpload->setGeometry(30, 222, 180, 18);
    lblUploadRate->setGeometry(220, 222, 185, 18);

    auto makeView = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        w->setAutoFillBackground(true);
        QPalette mp = w->palette();
        mp.setColor(QPalette::Window, SkinArt::BodyColor());
        mp.setColor(QPalette::WindowText, SkinArt::LabelColor());
        w->setPalette(mp);
        // Out of sight until ShowView places it.
        w->setGeometry(14, 300, 408, 183);
        w->hide();
        return w;
    };
    MainPanel = makeView("MainPanel");
    MainPanelImage = new QLabel(MainPanel);
    MainPanelImage->setObjectName(QStringLiteral("MainPanelImage"));
    DelayControlsPanel = makeView("DelayControlsPanel");
    StartPlayPanel = makeView("StartPlayPanel");
    DumpPlayPanel = makeView("DumpPlayPanel");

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
            QueueCommand(command + QString::number(index));
        });
    };
    send(cbSource, "SSC:");
    send(cbPeak, "SIP:");
    send(cbSample, "SSR:");
    send(cbWidth, "SSW:");
    connect(StartModeCombo, &QComboBox::activated, this, [this] {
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
    sbOutputGain = new TzSlideBar(v);
    sbOutputGain->setObjectName(QStringLiteral("sbOutputGain"));
    sbOutputGain->setGeometry(360, 22, 25, 117);
    sbOutputGain->SetColor(SkinArt::BodyColor());
    sbOutputGain->SetMax(30);
    sbOutputGain->SetMin(0);
    sbOutputGain->SetStepPerTick(3);
    sbOutputGain->SetTickSpace(8);
    sbOutputGain->SetTickStyle(TzSlideBar::tsOwnerDraw);
    sbOutputGain->SetValue(6);
    lblVolume = new QLabel(QStringLiteral("0dB"), v);
    lblVolume->setObjectName(QStringLiteral("lblVolume"));
    lblVolume->setGeometry(340, 142, 64, 18);
    lblVolume->setAlignment(Qt::AlignCenter);
    lblVol30 = new TLX280ClickLabel(QStringLiteral(">"), "lblVol30", v);
    lbl6 = new TLX280ClickLabel(QStringLiteral(">"), "lbl6", v);
    lbl0 = new TLX280ClickLabel(QStringLiteral(">"), "lbl0", v);
    lblVol30->setGeometry(346, 24, 10, 14);
    lbl6->setGeometry(346, 104, 10, 14);
    lbl0->setGeometry(346, 124, 10, 14);
    connect(sbOutputGain, &TzSlideBar::OnChange, this, &TLX280Frm::sbOutputGainChange);
    connect(lblVol30, &TLX280ClickLabel::clicked, this, [this] { sbOutputGain->SetValue(30); });
    connect(lbl6, &TLX280ClickLabel::clicked, this, [this] { sbOutputGain->SetValue(6); });
    connect(lbl0, &TLX280ClickLabel::clicked, this, [this] { sbOutputGain->SetValue(0); });
    // Level-meter ticks: green going lime, yellow and red as the gain rises.
    connect(sbOutputGain, &TzSlideBar::OnOwnerDraw, this, [this](QPainter* p, int x, int y, bool left, int tick) {
        const int steps = std::max(1, sbOutputGain->Max() / sbOutputGain->StepPerTick());
        const int h = (sbOutputGain->height() / steps) / 3;
        QColor colour;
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
    auto make = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Controls1 = make("Controls1", QStringLiteral("Basic Controls"));
    DelayControls1 = make("DelayControls1", QStringLiteral("Delay Controls"));
    ResettoDefaults1 = make("ResettoDefaults1", QStringLiteral("Reset to Defaults"));
    StartPlayFile1 = make("StartPlayFile1", QStringLiteral("Start Play-File"));
    DumpPlayFile1 = make("DumpPlayFile1", QStringLiteral("Dump Play-File"));
    LockFrontPanel1->setText(QStringLiteral("Lock Front Panel"));
    UnlockFrontPanel1->setText(QStringLiteral("Unlock Front Panel"));
    connect(Controls1, &QAction::triggered, this, [this] { ShowView(1); });
    connect(DelayControls1, &QAction::triggered, this, [this] { ShowView(2); });
    connect(ResettoDefaults1, &QAction::triggered, this, &TLX280Frm::ResettoDefaults1Click);
    connect(StartPlayFile1, &QAction::triggered, this, &TLX280Frm::StartPlayFile1Click);
    connect(DumpPlayFile1, &QAction::triggered, this, &TLX280Frm::DumpPlayFile1Click);

    QMenu* connection = PopupMenu1->addMenu(QStringLiteral("Connection"));
    connection->setObjectName(QStringLiteral("Connection1"));
    connection->addActions({Connect1, Disconnect1, Properties1});
    QMenu* mode = PopupMenu1->addMenu(QStringLiteral("Mode"));
    mode->setObjectName(QStringLiteral("Mode1"));
    QMenu* advanced = mode->addMenu(QStringLiteral("Advanced"));
    advanced->setObjectName(QStringLiteral("Advanced1"));
    advanced->addActions({UploadFirmware1, SetSerialNumber1});
    mode->addActions({LockFrontPanel1, UnlockFrontPanel1, ResettoDefaults1});
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    view->addActions({Controls1, DelayControls1, DeviceInformation1, Debug1, Launcher1});
    PopupMenu1->addActions({StartPlayFile1, DumpPlayFile1, UploadChanges1});
}

void TLX280Frm::placeView(QWidget* view)
{
    // The common picture goes behind whichever view is shown.
    MainPanelImage->setParent(view);
    MainPanelImage->setPixmap(m_viewPicture);
    MainPanelImage->setGeometry(0, 0, view->width(), view->height());
    MainPanelImage->lower();
    MainPanelImage->show();
    view->move(14, 54);
    view->show();
    view->raise();
}

void TLX280Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    QWidget* const views[] = {MainPanel, DelayControlsPanel, StartPlayPanel, DumpPlayPanel};
    QWidget* shown = view >= 1 && view <= 4 ? views[view - 1] : nullptr;
    // A play-file list shown earlier must not stay over the device information.
    for (QWidget* w : views)
        if (w != shown) w->hide();
    if (shown) placeView(shown);
    if (view == 2) {
        SafePeriodRefresh = true;
        BufferLengthRefresh = true;
        DelayAmountRefresh = true;
    }
}

void TLX280Frm::DropQueuedCommands(const QString& command)
{
    engine()->removeQueued([&command](int, const QString& queued) { return queued == command; });
}

void TLX280Frm::DropWaitingCommands(const QString& word)
{
    const bool outstanding = engine()->replyOutstanding();
    engine()->removeQueued([&word, outstanding](int index, const QString& queued) {
        return !(index == 0 && outstanding) && queued.startsWith(word);
    });
}

void TLX280Frm::sbOutputGainChange()
{
    const int db = sbOutputGain->Value() - 6;
    lblVolume->setText((db > 0 ? QStringLiteral("+") : QString()) + QString::number(db) + QStringLiteral("dB"));
    // Dragging leaves one gain command waiting: the newest. One already on the
    // wire stays, so its answer does not settle the newer one.
    DropWaitingCommands(kSog);
    QueueCommand(kSog + QString::number(sbOutputGain->Value()));
}

void TLX280Frm::ResettoDefaults1Click()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("LX-280"), QStringLiteral("Reset settings to factory defaults?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("Yes"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("No"));
    if (box.exec() == QMessageBox::Yes) QueueCommand(QStringLiteral("RES:"));
}

void TLX280Frm::UploadChanges1Click()
{
    const QString serial = edtSerialNumber->text();
    if (!serial.isEmpty() && serial != lblSerial->text()) QueueCommand(QStringLiteral("WSN:") + serial);
}

Verdict TLX280Frm::parseStatus(const QString& line)
{
    // A status read while a change of the user's waits behind it would undo
    // that change on screen.
    if (engine()->queue().size() != 1) return Verdict::Accept;
    const QString text = line.mid(4);
    auto field = [&text](int n) { return ReplyField(text, n); };
    int v = 0;

    if (decimal(field(20), v)) {
        zBypass->setProperty("on", v != 0);
        setGlyph(zBypass, v != 0 ? buttonRed : buttonWhite, v != 0 ? "red" : "white");
    }
    if (decimal(field(21), v)) {
        LockFrontPanel1->setChecked(v != 0);
        UnlockFrontPanel1->setChecked(v == 0);
    }
    if (decimal(field(18), v)) cbAnaMute->SetChecked(v != 0);
    if (decimal(field(19), v)) cbDigMute->SetChecked(v != 0);
    // File names also go into the settings file: no control characters.
    const auto clean = [](QString s) {
        s.removeIf([](QChar c) { return c.unicode() < ' ' || c.unicode() == 0x7f; });
        return s;
    };
    UnitStartFile = clean(field(5));
    UnitDumpFile = clean(field(9));
    const bool oldFirmware = FirmwareCheckPending && firmwareCheck(field(22));
    applyDelayStatus(text);
    setList(cbPeak, field(16));
    // A new gain moves the fader, whose change sends it back once.
    if (decimal(field(17), v)) sbOutputGain->SetValue(v);
    setList(cbSource, field(10));
    setList(cbSample, field(11));
    setList(cbWidth, field(12));
    setList(StartModeCombo, field(4));
    setList(DumpModeCombo, field(7));
    if (!oldFirmware) return Verdict::Accept;
    // The poll is settled before the box runs its own loop, so a reply
    // time-out meanwhile cannot take the next command instead.
    engine()->acceptHead();
    MessageForm->Execute(QStringLiteral("LX-280"),
                         QStringLiteral("Old firmware has been detected.  Please visit the Quarvel website for an "
                                        "update which allows full functionality."),
                         16);
    return Verdict::Keep;
}

bool TLX280Frm::firmwareCheck(const QString& playFiles)
{
    // "V1.023" gives 1.023: the number at the start of characters 2 to 6.
    const QString digits = lblFirmware->text().mid(1, 5);
    int end = 0;
    bool dot = false;
    while (end < digits.size() && (digits.at(end).isDigit() || (!dot && digits.at(end) == QLatin1Char('.')))) {
        dot = dot || digits.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double version = QLocale::c().toDouble(digits.left(end), &ok);
    // No version to judge by (the chain's answer is missing): judge at a later status.
    if (!ok) return false;
    FirmwareCheckPending = false;
    if (version >= 1.023 - 1e-9) {
        int available = 0;
        const bool on = decimal(playFiles, available) && available != 0;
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
    m_viewPicture = QPixmap::fromImage(view);
    for (QWidget* w : {MainPanel, DelayControlsPanel, StartPlayPanel, DumpPlayPanel})
        if (w->isVisible()) placeView(w);
    SkinArt::DrawPod(picture, QRect(22, 50, 392, 190));
}
