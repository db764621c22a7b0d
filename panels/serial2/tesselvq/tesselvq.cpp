/*
 * Drives the TESSEL-VQ panel: it lays Status, Options and Misc tabs on a TSerialPanel, hooks the
 * device engine's tick, chain, identity and time-out signals, and installs dispatch rows that
 * route each reply into the form. Status replies are decoded into m_status, which later steps
 * read: whether input 2 is enabled, the threshold maxima, and what the input-select and lock
 * buttons send next. Options are read with "OPR:" and written whole by Save, with a Link box that
 * mirrors input 1 onto input 2. Factory mode adds serial-number and calibration entries, whose
 * open state sits in each button's "Tag" property, and a settings-switch mimic. An upload goes
 * from file choice to "DWN:" to the stream, with m_uploadAsked covering the wait for the answer.
 */
#include "panels/serial2/tesselvq/tesselvq.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "framework/controls/basic/tzled.h"
#include "panels/shell/panelparts.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

using namespace TesselVq;

namespace {

const char* const kPanelVersion = "V1.000 30th Oct 2009";
const QString kDwn = QStringLiteral("DWN:");
const QString kOpr = QStringLiteral("OPR:");

const QColor kSwitchOn(0xFF, 0xFF, 0xFF);
const QColor kSwitchOff(0x80, 0x80, 0x80);

// Plain prefix test used by the dispatch rows, which must tell "SRQ:BOOT", "ERR:" and "ACK:" apart
// from the expected word.
bool begins(const QString& line, const char* word) { return line.startsWith(QLatin1String(word)); }

void setLit(TzLed* lamp, bool lit)
{
    // Changes the lamp only when its state differs, so a repeated status poll does not reset an
    // unchanged lamp.
    if (lamp->Enabled() != lit) lamp->SetEnabled(lit);
}

void setColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    // Nothing is set when the colour is already shown with background filling on; otherwise both
    // are set, since a palette colour alone draws no background.
    if (pal.color(QPalette::Window) == c && w->autoFillBackground()) return;
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Any name other than "green" or "red", "white" included, gives the near-white colour.
QColor glyphColour(const QString& name)
{
    if (name == QLatin1String("green")) return QColor(0, 200, 0);
    if (name == QLatin1String("red")) return QColor(230, 0, 0);
    return QColor(245, 245, 245);
}

// The select and lock buttons: the skin's button face with a coloured lamp
// in it, the same picture for every look but the pressed one, which sits a
// pixel lower.
void showGlyph(TzcFancyButton* b, const QString& name)
{
    // The "glyph" property remembers the colour drawn last, so a poll reporting the same state
    // draws nothing; the faces are dressed afresh before each new lamp is painted.
    if (b->property("glyph").toString() == name) return;
    b->setProperty("glyph", name);
    SkinArt::Dress(b);
    const QColor colour = glyphColour(name);
    for (auto look : {TzcFancyButton::lkUp, TzcFancyButton::lkDown, TzcFancyButton::lkFocused,
                      TzcFancyButton::lkDisabled}) {
        QImage& face = b->Glyph(look);
        // A look the skin gave no picture for is skipped rather than painted.
        if (face.isNull()) continue;
        const qreal shift = look == TzcFancyButton::lkDown ? 1.0 : 0.0;
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 24, 34), 1.0));
        p.setBrush(colour);
        // The lamp is half the face's shorter side and centred: a 40 by 40 face gets a 20-pixel
        // circle at (10, 10), at (11, 11) when pressed.
        const qreal side = qMin(face.width(), face.height()) * 0.5;
        p.drawEllipse(QRectF((face.width() - side) / 2.0 + shift, (face.height() - side) / 2.0 + shift, side, side));
    }
    b->update();
}

QLabel* valueLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

QLabel* caption(QWidget* parent, const QString& text, const QRect& place, const char* name = nullptr)
{
    auto* l = NewPlainLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    return l;
}

TzLed* lamp(QWidget* parent, const char* name, int x, int y, TzLed::LedColorType colour)
{
    auto* l = new TzLed(parent);
    l->setObjectName(QLatin1String(name));
    l->SetLedStyle(TzLed::lstSimpleRound);
    l->SetLEDColor(colour);
    l->setGeometry(x, y, 13, 13);
    return l;
}

TzcFancyButton* skinButton(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    return TSerialPanel::MakeButton(parent, name, text, place);
}

QSpinBox* spin(QWidget* parent, const QString& name, int min, int max, int step, int value, const QRect& place)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setGeometry(place);
    return s;
}

void setSilently(QSpinBox* s, int value)
{
    // Signals are blocked, so a value set from a reply does not reach the Link mirrors or
    // enableThresholds, which hang on valueChanged.
    const QSignalBlocker quiet(s);
    s->setValue(value);
}

void setChecked(TdxfCheckBox* box, bool on)
{
    if (box->Checked() != on) box->SetChecked(on);
}

void setRadio(QRadioButton* mono, QRadioButton* stereo, bool isStereo)
{
    // Both buttons are blocked because checking one unchecks the other, and either toggle would
    // otherwise run the Link mirror.
    const QSignalBlocker q1(mono), q2(stereo);
    (isStereo ? stereo : mono)->setChecked(true);
}

// A check box that shows its state but takes no clicks.
void setReadOnly(TdxfCheckBox* box, bool on) { box->setAttribute(Qt::WA_TransparentForMouseEvents, on); }

} // namespace

// ---------------------------------------------------------------- engine values

EnginePolicy TTESSELVQFrm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("PV-VQ"), 500, 4000, 100);
    // Six models by equality: "PV-34" is no PV-340.
    p.ModelId = {QStringLiteral("PV-VQ"), QStringLiteral("PV-340"), QStringLiteral("PV-350"),
                 QStringLiteral("PV-360"), QStringLiteral("PV-370"), QStringLiteral("PV-380")};
    // No base-code or front-panel query: the chain ends at the serial number.
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:")};
    // Each chain query is paired with a second reply it may get: "BOOT:" to "VER:" and "ERR:" to
    // "SER:".
    p.IdentAlternates = {
        {QStringLiteral("VER:"), QStringLiteral("BOOT:"), IdentAlternate::Bootstrap},
        {QStringLiteral("SER:"), QStringLiteral("ERR:"), IdentAlternate::Next},
    };
    // Only lines starting "SRQ:" are treated as status replies.
    p.StatusPrefixes = {QStringLiteral("SRQ:")};
    return p;
}

UploadParams TTESSELVQFrm::Upload()
{
    // 100 ms after each line behind a USB adaptor, 20 ms on a direct port.
    // The meter restarts after every stream, whether it went through or not:
    // it is identified again in both cases.
    UploadParams u;
    u.FirmwarePrefix = kFirmwarePrefix;
    // The prefix is also kept in lower case for the text shown to the user.
    u.PrefixShown = kFirmwarePrefix.toLower();
    u.FirmwareExtension = QStringLiteral("HEX");
    u.UsbLinePause = 100;
    u.LinePause = 20;
    u.AskUsbAdaptor = true;
    u.ForgetIdentity = true;
    return u;
}

SerialRules TTESSELVQFrm::Serial()
{
    SerialRules r;
    // The unit's word for each port rate the serial settings dialog can choose; a rate missing
    // here has no word to send.
    r.baudWords = {{br9600, QStringLiteral("B96:")},  {br19200, QStringLiteral("B19:")},
                   {br38400, QStringLiteral("B38:")}, {br57600, QStringLiteral("B57:")},
                   {br115200, QStringLiteral("B11:")}};
    return r;
}

namespace {
TSerialPanel::Setup tesselSetup(EngineClock* clock)
{
    // Built before the TSerialPanel base, so the policy, upload and serial rules exist before any
    // of this form's own members.
    TSerialPanel::Setup setup{TTESSELVQFrm::Policy(), TTESSELVQFrm::Upload(), QStringLiteral("TESSELVQ"),
                              QLatin1String(kPanelVersion), 362, clock};
    setup.serial = TTESSELVQFrm::Serial();
    return setup;
}
} // namespace

// ---------------------------------------------------------------- form

TTESSELVQFrm::TTESSELVQFrm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, tesselSetup(clock))
{
    setObjectName(QStringLiteral("TESSELVQFrm"));
    // This panel's message box shows no icon.
    delete MessageForm;
    MessageForm = new TMessageFrm(this, TMessageBuild::NoIcon);

    // The pages must exist before the menu and dispatch rows, whose handlers write into these
    // widgets; saved port settings load last.
    buildForm();
    buildMenu();
    installRows();
    serialLink()->loadSaved();

    DeviceEngine* e = engine();
    connect(e, &DeviceEngine::ticked, this, &TTESSELVQFrm::onTick);
    connect(e, &DeviceEngine::chainReply, this, &TTESSELVQFrm::onChainReply);
    // Only a PV-340 shows the input-select and lock controls; any other id hides them again, so
    // they follow the unit now connected.
    connect(e, &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        const bool pv340 = unitId == QLatin1String("PV-340");
        for (QWidget* w : {static_cast<QWidget*>(CtrlBevel), static_cast<QWidget*>(SelPanel),
                           static_cast<QWidget*>(IpSelButton), static_cast<QWidget*>(IpSelLabel),
                           static_cast<QWidget*>(FPLockButton), static_cast<QWidget*>(FPLockLabel)})
            w->setVisible(pv340);
    });
    connect(e, &DeviceEngine::headTimedOut, this, [this](const QString& head) {
        // The unit never answered "DWN:": nothing was sent.
        if (head == kDwn && !upload()->streaming()) restoreAfterUploadStopped();
    });

    FirmwareLineUpload* u = upload();
    // The "DWN:" was answered: the wait flag clears, open factory entries close, and the buttons
    // that would send during the stream are disabled.
    connect(u, &FirmwareLineUpload::streamStarted, this, [this](int) {
        m_uploadAsked = false;
        lblUploadRate->hide();
        closeSerialEntry();
        closeCalibrationEntry();
        for (QWidget* w : {static_cast<QWidget*>(UpdateFileButton), static_cast<QWidget*>(SetSNumButton),
                           static_cast<QWidget*>(SetCalOffsetButton), static_cast<QWidget*>(SaveCalOffsetButton)})
            w->setEnabled(false);
    });
    connect(u, &FirmwareLineUpload::streamFinished, this, [this](bool) {
        ShowCommState(2);
        // The meter restarts on its new firmware: the port is opened afresh
        // and the status tick identifies the unit again.
        engine()->Disconnect();
        engine()->Connect();
    });
    // The unit turned the upload down, so the panel goes back as if nothing was sent.
    connect(u, &FirmwareLineUpload::refused, this, [this](const QString&) { restoreAfterUploadStopped(); });

    // The panel opens on the state shown while the port is being opened, and on view 0, which also
    // hides the Status and Options tabs.
    ShowCommState(2);
    ShowView(0);
}

TTESSELVQFrm::~TTESSELVQFrm() = default;

void TTESSELVQFrm::buildForm()
{
    setFixedSize(605, 586);
    setWindowTitle(QStringLiteral("TESSEL-VQ"));
    setFont(SkinFont(11));
    PlaceTitleParts(330, 362, 481, 548);
    lblStatus->hide();
    lblBasecode->hide();
    lblUploadRate->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 40, 589, 538);
    StatusTab = new QWidget;
    StatusTab->setObjectName(QStringLiteral("StatusTab"));
    OptionsTab = new QWidget;
    OptionsTab->setObjectName(QStringLiteral("OptionsTab"));
    MiscTab = new QWidget;
    MiscTab->setObjectName(QStringLiteral("MiscTab"));
    // All three pages share the body background before their tabs are styled and added.
    for (QWidget* page : {StatusTab, OptionsTab, MiscTab}) PaintAsBody(page);
    PanelParts::StylePageTabs(PageControl1, font());
    PageControl1->addTab(StatusTab, QStringLiteral("Status"));
    PageControl1->addTab(OptionsTab, QStringLiteral("Options"));
    PageControl1->addTab(MiscTab, QStringLiteral("Misc"));
    StatusPanel = new QWidget(StatusTab);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setGeometry(0, 0, 585, 508);
    OptionsPanel = new QWidget(OptionsTab);
    OptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
    OptionsPanel->setGeometry(0, 0, 585, 508);

    buildStatusPage();
    buildOptionsPage();
    buildMiscPage();

    // Lists, spin edits and the serial edit in the application's colours.
    for (QWidget* part : PageControl1->findChildren<QWidget*>()) {
        if (!qobject_cast<QComboBox*>(part) && !qobject_cast<QAbstractSpinBox*>(part) && !qobject_cast<QLineEdit*>(part))
            continue;
        if (qobject_cast<QLineEdit*>(part) && part->parentWidget() && qobject_cast<QAbstractSpinBox*>(part->parentWidget()))
            continue;
        part->setPalette(QApplication::palette(part));
        part->setFont(font());
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &TTESSELVQFrm::PageControl1Change);
}

void TTESSELVQFrm::buildStatusPage()
{
    QWidget* pg = StatusPanel;
    // Input 1 at the left, input 2 at the right.
    Label69 = caption(pg, QStringLiteral("Input 1"), QRect(20, 12, 200, 20), "Label69");
    Label69->setFont(SkinFont(13, true));
    caption(pg, QStringLiteral("Input Gain:"), QRect(20, 44, 90, 18));
    InputGain1 = valueLabel(pg, "InputGain1", QStringLiteral("-"), QRect(112, 44, 160, 18));
    caption(pg, QStringLiteral("Meter Type:"), QRect(20, 68, 90, 18));
    MeterType1 = valueLabel(pg, "MeterType1", QStringLiteral("-"), QRect(112, 68, 170, 18));
    AESLock1 = lamp(pg, "AESLock1", 22, 104, TzLed::lctRed);
    caption(pg, QStringLiteral("AES Lock"), QRect(44, 101, 200, 18));
    LowLevelAlarm1 = lamp(pg, "LowLevelAlarm1", 22, 130, TzLed::lctRed);
    caption(pg, QStringLiteral("Low Level Alarm"), QRect(44, 127, 200, 18));
    HighLevelAlarm1 = lamp(pg, "HighLevelAlarm1", 22, 156, TzLed::lctRed);
    caption(pg, QStringLiteral("High Level Alarm"), QRect(44, 153, 200, 18));
    PhaseAlarm1 = lamp(pg, "PhaseAlarm1", 22, 182, TzLed::lctRed);
    caption(pg, QStringLiteral("Phase Alarm"), QRect(44, 179, 200, 18));
    // Each clear button sends "ALC:" with its input number (0 or 1) through Clear1ButtonClick or
    // Clear2ButtonClick.
    Clear1Button = skinButton(pg, "Clear1Button", QString(), QRect(20, 216, 26, 24));
    SkinArt::Dress(Clear1Button, SkinArt::Glyph::Close);
    Clear1Label = caption(pg, QStringLiteral("Clear Alarm"), QRect(54, 219, 160, 18), "Clear1Label");

    Ip2StatusLabel = caption(pg, QStringLiteral("Input 2"), QRect(310, 12, 200, 20), "Ip2StatusLabel");
    Ip2StatusLabel->setFont(SkinFont(13, true));
    InputGain2Label = caption(pg, QStringLiteral("Input Gain:"), QRect(310, 44, 90, 18), "InputGain2Label");
    InputGain2 = valueLabel(pg, "InputGain2", QStringLiteral("-"), QRect(402, 44, 160, 18));
    MeterType2Label = caption(pg, QStringLiteral("Meter Type:"), QRect(310, 68, 90, 18), "MeterType2Label");
    MeterType2 = valueLabel(pg, "MeterType2", QStringLiteral("-"), QRect(402, 68, 170, 18));
    // Input 2's lamps start white and turn red in applyStatus once the unit reports two inputs.
    AESLock2 = lamp(pg, "AESLock2", 312, 104, TzLed::lctWhite);
    AESLock2Label = caption(pg, QStringLiteral("AES Lock"), QRect(334, 101, 200, 18), "AESLock2Label");
    LowLevelAlarm2 = lamp(pg, "LowLevelAlarm2", 312, 130, TzLed::lctWhite);
    LowLevelAlarm2Label = caption(pg, QStringLiteral("Low Level Alarm"), QRect(334, 127, 200, 18), "LowLevelAlarm2Label");
    HighLevelAlarm2 = lamp(pg, "HighLevelAlarm2", 312, 156, TzLed::lctWhite);
    HighLevelAlarm2Label = caption(pg, QStringLiteral("High Level Alarm"), QRect(334, 153, 200, 18), "HighLevelAlarm2Label");
    PhaseAlarm2 = lamp(pg, "PhaseAlarm2", 312, 182, TzLed::lctWhite);
    PhaseAlarm2Label = caption(pg, QStringLiteral("Phase Alarm"), QRect(334, 179, 200, 18), "PhaseAlarm2Label");
    Clear2Button = skinButton(pg, "Clear2Button", QString(), QRect(310, 216, 26, 24));
    SkinArt::Dress(Clear2Button, SkinArt::Glyph::Close);
    Clear2Label = caption(pg, QStringLiteral("Clear Alarm"), QRect(344, 219, 160, 18), "Clear2Label");
    // Input 2's captions, values and clear button stay disabled until a status reply says the unit
    // has two inputs.
    for (QWidget* w : {static_cast<QWidget*>(Ip2StatusLabel), static_cast<QWidget*>(InputGain2Label),
                       static_cast<QWidget*>(InputGain2), static_cast<QWidget*>(MeterType2Label),
                       static_cast<QWidget*>(MeterType2), static_cast<QWidget*>(AESLock2Label),
                       static_cast<QWidget*>(LowLevelAlarm2Label), static_cast<QWidget*>(HighLevelAlarm2Label),
                       static_cast<QWidget*>(PhaseAlarm2Label), static_cast<QWidget*>(Clear2Label),
                       static_cast<QWidget*>(Clear2Button)})
        w->setEnabled(false);

    // The PV-340's input select and front-panel lock.
    CtrlBevel = new QFrame(pg);
    CtrlBevel->setObjectName(QStringLiteral("CtrlBevel"));
    CtrlBevel->setFrameShape(QFrame::StyledPanel);
    CtrlBevel->setFrameShadow(QFrame::Sunken);
    CtrlBevel->setGeometry(12, 270, 560, 120);
    IpSelButton = skinButton(pg, "IpSelButton", QString(), QRect(30, 292, 40, 40));
    IpSelLabel = caption(pg, QStringLiteral("Input Select"), QRect(78, 303, 110, 18), "IpSelLabel");
    SelPanel = new QWidget(pg);
    SelPanel->setObjectName(QStringLiteral("SelPanel"));
    SelPanel->setGeometry(30, 346, 260, 30);
    // The legend explains the select button's lamp: white for "1", green for "MONO MIX" and red
    // for "2", the same colours applyStatus draws for input select 0, 1 and 2.
    const struct { QFrame** mark; QLabel** label; const char* markName; const char* labelName; const char* text;
                   QColor colour; int x; int w; } legend[] = {
        {&Sel1White, &Sel1Label, "Sel1White", "Sel1Label", "1", glyphColour(QStringLiteral("white")), 0, 30},
        {&SelMixGreen, &SelMixLabel, "SelMixGreen", "SelMixLabel", "MONO MIX", glyphColour(QStringLiteral("green")), 54, 80},
        {&Sel2Red, &Sel2Label, "Sel2Red", "Sel2Label", "2", glyphColour(QStringLiteral("red")), 162, 30},
    };
    for (const auto& l : legend) {
        auto* mark = new QFrame(SelPanel);
        mark->setObjectName(QLatin1String(l.markName));
        mark->setFrameShape(QFrame::Box);
        mark->setGeometry(l.x, 8, 14, 14);
        setColour(mark, l.colour);
        *l.mark = mark;
        *l.label = caption(SelPanel, QLatin1String(l.text), QRect(l.x + 20, 6, l.w, 18), l.labelName);
    }
    FPLockButton = skinButton(pg, "FPLockButton", QString(), QRect(320, 292, 40, 40));
    FPLockLabel = caption(pg, QStringLiteral("Front Panel Lock"), QRect(368, 303, 150, 18), "FPLockLabel");
    // Both buttons start with the white lamp, the colour applyStatus also shows for input select 0
    // and an unlocked panel.
    showGlyph(IpSelButton, QStringLiteral("white"));
    showGlyph(FPLockButton, QStringLiteral("white"));
    // Hidden until the identity reply names a PV-340.
    for (QWidget* w : {static_cast<QWidget*>(CtrlBevel), static_cast<QWidget*>(SelPanel),
                       static_cast<QWidget*>(IpSelButton), static_cast<QWidget*>(IpSelLabel),
                       static_cast<QWidget*>(FPLockButton), static_cast<QWidget*>(FPLockLabel)})
        w->hide();

    connect(Clear1Button, &TzcFancyButton::clicked, this, &TTESSELVQFrm::Clear1ButtonClick);
    connect(Clear2Button, &TzcFancyButton::clicked, this, &TTESSELVQFrm::Clear2ButtonClick);
    connect(IpSelButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::IpSelButtonClick);
    connect(FPLockButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::FPLockButtonClick);
}

void TTESSELVQFrm::buildOptionsPage()
{
    QWidget* pg = OptionsPanel;
    const int rowY[] = {44, 72, 100, 128, 156, 184, 212};
    const char* const rowText[] = {"Low Level Threshold (Analogue)", "Low Level Threshold (Digital)",
                                   "Low Level Time-out (s)", "High Level Threshold (Analogue)",
                                   "High Level Threshold (Digital)", "High Level Time-out (s)",
                                   "Phase Time-out (s)"};
    const char* const labelNames[] = {"LoAlmThrA1Label", "LoAlmThrD1Label", "LoAlmTout1Label", "HiAlmThrA1Label",
                                      "HiAlmThrD1Label", "HiAlmTout1Label", "PhTout1Label"};
    for (int input = 0; input < 2; ++input) {
        const int x = input == 0 ? 14 : 300;
        const QString n = QString::number(input);
        QLabel* head = caption(pg, input == 0 ? QStringLiteral("Input 1") : QStringLiteral("Input 2"),
                               QRect(x, 12, 120, 20), input == 0 ? nullptr : "Ip2OptionsLabel");
        head->setFont(SkinFont(13, true));
        if (input == 1) Ip2OptionsLabel = head;
        QSpinBox** column[] = {&LoAlmThrA[input], &LoAlmThrD[input], &LoAlmTout[input], &HiAlmThrA[input],
                               &HiAlmThrD[input], &HiAlmTout[input], &PhTout[input]};
        const char* const names[] = {"LoAlmThrA", "LoAlmThrD", "LoAlmTout", "HiAlmThrA", "HiAlmThrD", "HiAlmTout", "PhTout"};
        for (int r = 0; r < 7; ++r) {
            QLabel* l = caption(pg, QLatin1String(rowText[r]), QRect(x, rowY[r], 196, 20),
                                input == 1 ? labelNames[r] : nullptr);
            if (input == 1) Input2FieldLabels << l;
            // Rows 0, 1, 3 and 4 are thresholds, -60 to 18 in steps of 3; rows 2, 5 and 6 are
            // time-outs, 0 to 200 in steps of 1, starting at 0.
            const bool threshold = r != 2 && r != 5 && r != 6;
            // A threshold goes no higher than the reference level of the
            // input's meter type (18 dB until the unit reported it). Low
            // thresholds start at -36 dB, high ones at +12 dB.
            *column[r] = threshold ? spin(pg, QLatin1String(names[r]) + n, -60, 18, 3, r < 2 ? -36 : 12,
                                          QRect(x + 200, rowY[r], 64, 22))
                                   : spin(pg, QLatin1String(names[r]) + n, 0, 200, 1, 0, QRect(x + 200, rowY[r], 64, 22));
        }
        caption(pg, QStringLiteral("Alarm Options:"), QRect(x, 246, 110, 20));
        Mono[input] = new QRadioButton(QStringLiteral("Mono"), pg);
        Mono[input]->setObjectName(QStringLiteral("Mono") + n);
        Mono[input]->setGeometry(x + 110, 246, 70, 20);
        Stereo[input] = new QRadioButton(QStringLiteral("Stereo"), pg);
        Stereo[input]->setObjectName(QStringLiteral("Stereo") + n);
        Stereo[input]->setGeometry(x + 184, 246, 80, 20);
        auto* group = new QButtonGroup(pg);
        group->addButton(Mono[input]);
        group->addButton(Stereo[input]);
        // The two radio buttons of each input sit in their own group, so inputs 1 and 2 choose
        // mono or stereo apart.
        Mono[input]->setChecked(true);
        AutoClear[input] = new TdxfCheckBox(pg);
        AutoClear[input]->setObjectName(QStringLiteral("AutoClear") + n);
        AutoClear[input]->SetCaption(QStringLiteral("Auto Clearing"));
        AutoClear[input]->SetColor(SkinArt::BodyColor());
        AutoClear[input]->move(x, 276);
        caption(pg, QStringLiteral("Front Panel Indication:"), QRect(x, 306, 150, 20));
        FPInd[input] = new QComboBox(pg);
        FPInd[input]->setObjectName(QStringLiteral("FPInd") + n);
        FPInd[input]->addItems({QStringLiteral("Low Level Alarm"), QStringLiteral("High Level Alarm"),
                                QStringLiteral("Input Clip")});
        // Each input starts on "Input Clip", index 2, until "OPR:" reports otherwise.
        FPInd[input]->setCurrentIndex(2);
        FPInd[input]->setGeometry(x, 330, 180, 22);
    }
    for (QRadioButton* r : {Mono[0], Mono[1], Stereo[0], Stereo[1]}) {
        QPalette pal = r->palette();
        pal.setColor(QPalette::WindowText, SkinArt::LabelColor());
        r->setPalette(pal);
    }
    LinkChan = new TdxfCheckBox(pg);
    LinkChan->setObjectName(QStringLiteral("LinkChan"));
    LinkChan->SetCaption(QStringLiteral("Link >>"));
    LinkChan->SetColor(SkinArt::BodyColor());
    LinkChan->move(160, 14);
    // The Link box stays disabled until applyInput2Rule finds two inputs.
    LinkChan->setEnabled(false);

    SaveOptButton = skinButton(pg, "SaveOptButton", QStringLiteral("Save"), QRect(14, 400, 130, 24));
    CancelOptButton = skinButton(pg, "CancelOptButton", QStringLiteral("Cancel/Reload"), QRect(156, 400, 130, 24));
    DefOptButton = skinButton(pg, "DefOptButton", QStringLiteral("Load Defaults"), QRect(298, 400, 130, 24));

    // Input 2 waits for a unit with two inputs.
    applyInput2Rule();

    connect(SaveOptButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::SaveOptButtonClick);
    connect(CancelOptButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::CancelOptButtonClick);
    connect(DefOptButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::DefOptButtonClick);
    connect(LinkChan, &TdxfCheckBox::OnClick, this, &TTESSELVQFrm::LinkChanClick);

    // Linked, input 2 follows what the user changes on input 1.
    const auto linked = [this] { return LinkChan->Checked(); };
    for (auto pair : {std::pair{LoAlmThrA[0], LoAlmThrA[1]}, std::pair{LoAlmThrD[0], LoAlmThrD[1]},
                      std::pair{HiAlmThrA[0], HiAlmThrA[1]}, std::pair{HiAlmThrD[0], HiAlmThrD[1]},
                      std::pair{PhTout[0], PhTout[1]}}) {
        // Only a change on input 1 is copied, silently, so input 2's own spin box fires nothing
        // back.
        connect(pair.first, &QSpinBox::valueChanged, this, [linked, twin = pair.second](int v) {
            if (linked()) setSilently(twin, v);
        });
    }
    for (auto pair : {std::pair{LoAlmTout[0], LoAlmTout[1]}, std::pair{HiAlmTout[0], HiAlmTout[1]}}) {
        // A time-out of 0 disables its two thresholds, so a change rechecks both inputs: input 1
        // for its own box, input 2 because the mirror set its twin silently.
        connect(pair.first, &QSpinBox::valueChanged, this, [this, linked, twin = pair.second](int v) {
            if (linked()) setSilently(twin, v);
            enableThresholds(0);
            enableThresholds(1);
        });
        // A change made on input 2 itself rechecks only input 2.
        connect(pair.second, &QSpinBox::valueChanged, this, [this](int) { enableThresholds(1); });
    }
    for (QRadioButton* r : {Mono[0], Stereo[0]}) {
        connect(r, &QRadioButton::toggled, this, [this, linked] {
            // Both buttons fire toggled on a switch; each time the copy reads Stereo[0], so input
            // 2 ends on input 1's final choice.
            if (linked()) setRadio(Mono[1], Stereo[1], Stereo[0]->isChecked());
        });
    }
    connect(AutoClear[0], &TdxfCheckBox::OnClick, this, [this, linked] {
        if (linked()) setChecked(AutoClear[1], AutoClear[0]->Checked());
    });
    // activated fires for the user's choice only, so setting FPInd[0] from a reply copies nothing.
    connect(FPInd[0], &QComboBox::activated, this, [this, linked](int index) {
        if (!linked()) return;
        const QSignalBlocker quiet(FPInd[1]);
        FPInd[1]->setCurrentIndex(index);
    });
}

void TTESSELVQFrm::buildMiscPage()
{
    QWidget* pg = MiscTab;
    QPalette valuePal = palette();
    valuePal.setColor(QPalette::WindowText, Qt::white);
    // The shell's product, serial, firmware and port labels move onto this page with white text.
    const struct { const char* caption; QLabel* value; int x; int y; } rows[] = {
        {"Product:", lblProduct, 14, 12}, {"Serial No.:", lblSerial, 14, 32}, {"Firmware:", lblFirmware, 14, 52},
        {"RS-232:", lblCom, 300, 12},
    };
    for (const auto& r : rows) {
        caption(pg, QLatin1String(r.caption), QRect(r.x, r.y, 76, 18));
        r.value->setParent(pg);
        r.value->setGeometry(r.x + 80, r.y, 190, 18);
        r.value->setPalette(valuePal);
    }
    caption(pg, QStringLiteral("Status:"), QRect(300, 32, 76, 18));
    lblStatusDesc->setParent(pg);
    lblStatusDesc->setGeometry(380, 32, 130, 18);

    CurrentStateLabel = caption(pg, CommStateText(0), QRect(14, 82, 560, 18), "CurrentStateLabel");
    C_DButton = skinButton(pg, "C_DButton", QStringLiteral("Connect"), QRect(14, 108, 130, 24));
    UpdateFileButton = skinButton(pg, "UpdateFileButton", QStringLiteral("Update Firmware"), QRect(156, 108, 130, 24));
    UpdateFileButton->setEnabled(false);

    // The shell's upload display, under this panel's names.
    UpdateFileLabel = FileLabel;
    UpdateFileLabel->setParent(pg);
    UpdateFileLabel->setObjectName(QStringLiteral("UpdateFileLabel"));
    UpdateFileLabel->setGeometry(14, 144, 40, 18);
    lblUpdateFileName = lblFile;
    lblUpdateFileName->setParent(pg);
    lblUpdateFileName->setObjectName(QStringLiteral("lblUpdateFileName"));
    lblUpdateFileName->setGeometry(58, 144, 500, 18);
    pbFileProgress = pbProgress;
    pbFileProgress->setParent(pg);
    pbFileProgress->setObjectName(QStringLiteral("pbFileProgress"));
    pbFileProgress->setGeometry(14, 166, 556, 16);
    pbFileProgress->SetMax(150);
    lblUploadFile = lblUpload;
    lblUploadFile->setParent(pg);
    lblUploadFile->setObjectName(QStringLiteral("lblUploadFile"));
    lblUploadFile->setGeometry(14, 186, 300, 18);
    for (QWidget* w : {static_cast<QWidget*>(UpdateFileLabel), static_cast<QWidget*>(lblUpdateFileName),
                       static_cast<QWidget*>(lblUploadFile), static_cast<QWidget*>(pbFileProgress)})
        w->hide();

    // Factory items.
    SetSNumButton = skinButton(pg, "SetSNumButton", QStringLiteral("Set Serial Number"), QRect(14, 222, 150, 24));
    SerialNumberLabel = caption(pg, QStringLiteral("Serial No:"), QRect(176, 225, 70, 18), "SerialNumberLabel");
    edtSerialNumber->setParent(pg);
    edtSerialNumber->setGeometry(250, 223, 80, 22);
    // The serial number edit takes at most six digits, none included.
    edtSerialNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edtSerialNumber));
    SetCalOffsetButton = skinButton(pg, "SetCalOffsetButton", QStringLiteral("Set Calibration Offset"),
                                    QRect(14, 256, 150, 24));
    CalLabel0 = caption(pg, QStringLiteral("Input 1:"), QRect(176, 259, 56, 18), "CalLabel0");
    CalOffset0 = spin(pg, QStringLiteral("CalOffset0"), -8, 8, 1, 0, QRect(232, 257, 50, 22));
    CalLabel1 = caption(pg, QStringLiteral("Input 2:"), QRect(294, 259, 56, 18), "CalLabel1");
    CalOffset1 = spin(pg, QStringLiteral("CalOffset1"), -8, 8, 1, 0, QRect(350, 257, 50, 22));
    SaveCalOffsetButton = skinButton(pg, "SaveCalOffsetButton", QStringLiteral("Save"), QRect(412, 256, 80, 24));
    for (QWidget* w : {static_cast<QWidget*>(SerialNumberLabel), static_cast<QWidget*>(edtSerialNumber),
                       static_cast<QWidget*>(CalLabel0), static_cast<QWidget*>(CalOffset0),
                       static_cast<QWidget*>(CalLabel1), static_cast<QWidget*>(CalOffset1),
                       static_cast<QWidget*>(SaveCalOffsetButton)})
        w->hide();
    // "Tag" is 1 while an entry is open and 0 while closed; closeSerialEntry, SetSNumButtonClick
    // and the upload handlers read it.
    SetSNumButton->setProperty("Tag", 0);
    SetCalOffsetButton->setProperty("Tag", 0);

    // The settings-switch mimic: two banks of eight, "on" above "off".
    QList<QWidget*> mimic;
    // Switch index bank*8 + k runs 0 to 15; each switch has an upper "on" cell and a lower "off"
    // cell, and the white cell shows its position, starting off.
    for (int bank = 0; bank < 2; ++bank) {
        const int x = bank == 0 ? 14 : 300;
        QLabel* title = caption(pg, bank == 0 ? QStringLiteral("SETTINGS 1") : QStringLiteral("SETTINGS 2"),
                                QRect(x, 300, 120, 18), bank == 0 ? "S1Label" : "S2Label");
        (bank == 0 ? S1Label : S2Label) = title;
        auto* frame = new QFrame(pg);
        frame->setObjectName(bank == 0 ? QStringLiteral("Settings1") : QStringLiteral("Settings2"));
        frame->setFrameShape(QFrame::Box);
        frame->setGeometry(x, 320, 250, 100);
        setColour(frame, QColor(0x20, 0x30, 0x90));
        (bank == 0 ? Settings1 : Settings2) = frame;
        QLabel* on = caption(frame, QStringLiteral("ON"), QRect(8, 6, 30, 16), bank == 0 ? "S1OnLabel" : "S2OnLabel");
        on->setPalette(valuePal);
        mimic << title << frame;
        for (int k = 0; k < 8; ++k) {
            const int index = bank * 8 + k;
            const QString n = QString::number(index + 1);
            const int sx = 40 + k * 26;
            DIPon[index] = new QFrame(frame);
            DIPon[index]->setObjectName(QStringLiteral("DIP") + n + QStringLiteral("on"));
            DIPon[index]->setGeometry(sx, 22, 14, 22);
            DIPoff[index] = new QFrame(frame);
            DIPoff[index]->setObjectName(QStringLiteral("DIP") + n + QStringLiteral("off"));
            DIPoff[index]->setGeometry(sx, 44, 14, 22);
            setColour(DIPon[index], kSwitchOff);
            setColour(DIPoff[index], kSwitchOn);
            QLabel* l = caption(frame, QString::number(k + 1), QRect(sx, 72, 14, 16),
                                qPrintable(QStringLiteral("DIP") + n + QStringLiteral("Label")));
            l->setAlignment(Qt::AlignCenter);
            l->setPalette(valuePal);
        }
    }
    // Factory items and the mimic show only in factory mode.
    for (QWidget* w : mimic) w->setVisible(factoryMode());
    SetSNumButton->setVisible(factoryMode());
    SetCalOffsetButton->setVisible(factoryMode());

    connect(C_DButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::Connect1Click);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::UploadFirmware1Click);
    connect(SetSNumButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::SetSNumButtonClick);
    connect(edtSerialNumber, &QLineEdit::returnPressed, this, &TTESSELVQFrm::edtSerialNumberKeyPress);
    connect(SetCalOffsetButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::SetCalOffsetButtonClick);
    connect(SaveCalOffsetButton, &TzcFancyButton::clicked, this, &TTESSELVQFrm::SaveCalOffsetButtonClick);
}

void TTESSELVQFrm::buildMenu()
{
    // C_DButton and the menu's Connect share this panel's handler; so do the
    // settings dialog and its baud words.
    disconnect(Connect1, &QAction::triggered, this, nullptr);
    connect(Connect1, &QAction::triggered, this, &TTESSELVQFrm::Connect1Click);
    disconnect(Properties1, &QAction::triggered, this, nullptr);
    connect(Properties1, &QAction::triggered, this, &TTESSELVQFrm::Properties1Click);
    AddConnectionMenu();
    PopupMenu1->addMenu(QStringLiteral("View"))->addActions({Debug1, Launcher1});
    PopupMenu1->addSeparator();
}

bool TTESSELVQFrm::SwitchShownOn(int index) const
{
    // The switch reads as on when its upper cell shows kSwitchOn, the colour applyStatus gives it.
    return DIPon[index]->palette().color(QPalette::Window) == kSwitchOn;
}

QString TTESSELVQFrm::GlyphOf(const TzcFancyButton* button) { return button->property("glyph").toString(); }

// ---------------------------------------------------------------- link

void TTESSELVQFrm::installRows()
{
    engine()->setPanelRows({
        // "SRQ:BOOT" is tested before "SRQ:", which it also starts with, so the boot loader's
        // answer is accepted without being decoded as a status.
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) {
            // The boot loader answers the poll without a status.
            if (begins(line, "SRQ:BOOT")) return Verdict::Accept;
            if (!begins(line, "SRQ:")) return Verdict::Reject;
            DecodeStatus(line);
            // A status that decoded only part way is rejected, although its readable fields were
            // already applied.
            return m_status.complete ? Verdict::Accept : Verdict::Reject;
        }),
        DispatchRow::beginsWith({kOpr}, [this](const QString& line, const QString&) {
            if (begins(line, "OPR:")) {
                ReadOptions(line);
                return Verdict::Accept;
            }
            // An "ERR:" answers the options query, so it is accepted and leaves the page as it
            // was.
            return begins(line, "ERR:") ? Verdict::Accept : Verdict::Reject;
        }),
        upload()->dispatchRow(),
        DispatchRow::beginsWith({QStringLiteral("MCR:")}, [this](const QString& line, const QString&) {
            if (begins(line, "ERR:")) return Verdict::Accept;
            if (!begins(line, "MCR:")) return Verdict::Reject;
            // An offset that is no number ends the reading: the first may be set.
            const Calibration c = ReadCalibration(line);
            // Each offset that was read is shown; only both read together accept the reply.
            if (c.input1) setSilently(CalOffset0, *c.input1);
            if (c.input2) setSilently(CalOffset1, *c.input2);
            return c.complete() ? Verdict::Accept : Verdict::Reject;
        }),
        DispatchRow::beginsWith({QStringLiteral("MCW:")}, [this](const QString& line, const QString&) {
            // "ACK:" confirms the written offsets and closes the calibration entry; "ERR:" is
            // accepted and leaves it open.
            if (begins(line, "ACK:")) {
                closeCalibrationEntry();
                return Verdict::Accept;
            }
            return begins(line, "ERR:") ? Verdict::Accept : Verdict::Reject;
        }),
        serialLink()->baudWordRow(engine()),
    });
}

void TTESSELVQFrm::ShowCommState(int state)
{
    const QString text = CommStateText(state);
    // The label is rewritten only when its text changes, as each tick calls this.
    if (CurrentStateLabel->text() != text) CurrentStateLabel->setText(text);
}

void TTESSELVQFrm::showIdentifiedTabs(bool on)
{
    // The Misc page first: hiding the page on show would show the next one.
    if (!on) PageControl1->setCurrentWidget(MiscTab);
    PageControl1->setTabVisible(PageControl1->indexOf(StatusTab), on);
    PageControl1->setTabVisible(PageControl1->indexOf(OptionsTab), on);
}

void TTESSELVQFrm::onTick(bool open)
{
    if (open) {
        // An open but unidentified port offers Disconnect.
        if (!engine()->identified()) {
            C_DButton->SetCaption(QStringLiteral("Disconnect"));
            C_DButton->setEnabled(true);
        }
    } else {
        C_DButton->SetCaption(QStringLiteral("Connect"));
        C_DButton->setEnabled(true);
        // Properties1Click closed the old port for a new one; the first closed tick opens the new
        // port.
        if (m_reconnectPending) {
            // Another COM port was chosen: open it now.
            m_reconnectPending = false;
            engine()->Connect();
            ShowCommState(2);
        } else {
            ShowCommState(1);
        }
        showIdentifiedTabs(false);
    }
    // The upload and factory buttons need an open, identified unit, and Update Firmware also waits
    // while "DWN:" is unanswered or a stream runs.
    const bool ready = open && engine()->identified();
    // Update Firmware waits while a "DWN:" waits for its answer.
    UpdateFileButton->setEnabled(ready && !m_uploadAsked && !upload()->streaming());
    SetSNumButton->setEnabled(ready);
    SetCalOffsetButton->setEnabled(ready);
}

void TTESSELVQFrm::onChainReply(const QString& query, const QString& line)
{
    if (query != QLatin1String("VER:")) return;
    // "V" and what follows the word: "VER:1.02" gives V1.02, the boot
    // loader's "BOOT:1.02" gives V:1.02.
    m_firmwareVersion = QStringLiteral("V") + line.mid(4);
    lblFirmware->setText(m_firmwareVersion);
    // A reply under the "VER:" word means the running firmware: the Status page and state 4 show;
    // anything else, such as the boot loader's "BOOT:", gives state 5 on the Misc page.
    if (line.startsWith(query)) {
        showIdentifiedTabs(true);
        PageControl1->setCurrentWidget(StatusTab);
        lblUploadFile->hide();
        UpdateFileLabel->hide();
        ShowCommState(4);
    } else {
        ShowCommState(5);
        PageControl1->setCurrentWidget(MiscTab);
    }
}

void TTESSELVQFrm::SetDeviceName(const QString& name) { Description = name; }

void TTESSELVQFrm::SetAddressAndConnect(const QString& portText)
{
    TSerialPanel::SetAddressAndConnect(portText);
    // Only a COM port text shows state 2 at once.
    if (portText.startsWith(QLatin1String("COM"))) ShowCommState(2);
}

void TTESSELVQFrm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    m_uploadAsked = false;
    SerialNumberLabel->hide();
    showIdentifiedTabs(false);
}

void TTESSELVQFrm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // The Status and Options tabs come with the firmware version; anything
    // else (a reset, the boot loader, a stream starting) leaves the Misc page.
    if (view != 1) showIdentifiedTabs(false);
}

void TTESSELVQFrm::Connect1Click()
{
    // One button and one menu item both connect and disconnect, chosen by whether the port is
    // open.
    if (engine()->isOpen()) {
        Disconnect1Click();
        return;
    }
    TSerialPanel::Connect1Click();
    ShowCommState(2);
}

void TTESSELVQFrm::Properties1Click()
{
    if (!ExecCommSettings()) return;
    const SerialSettings now = serialLink()->settings();
    SerialSettings chosen = ChosenCommSettings();
    // A new port number means reconnecting; a change of rate or other settings alone keeps the
    // port open.
    m_reconnectPending = chosen.port != now.port;
    // A new port: closed now, the status tick opens the new one.
    if (m_reconnectPending) Disconnect1Click();
    // The unit changes its rate first: its word goes out at the old rate and
    // the port follows the unit's "ACK:". Rates without a word, or nobody
    // listening, change the port at once.
    const TBaudRate rate = chosen.baud;
    // The port is set to the chosen settings but kept at the old rate, so the unit's baud word
    // reaches it at the rate it still listens at.
    chosen.baud = now.baud;
    serialLink()->apply(chosen);
    // The word is asked for only when the same port stays open with an identified unit; otherwise
    // the rate changes at once and no word comes back.
    const QString word = serialLink()->requestBaudRate(rate, !m_reconnectPending && engine()->identified());
    if (word.isEmpty()) {
        // The rate is set and saved; the launcher keeps the new settings.
        SendPortSettings(LauncherWnd, this, serialLink()->portText());
    } else {
        QueueCommand(word);
    }
}

void TTESSELVQFrm::PageControl1Change()
{
    // Showing the Options page asks for the options each time, unless its tab is hidden.
    if (PageControl1->currentWidget() == OptionsTab && PageControl1->isTabVisible(PageControl1->indexOf(OptionsTab)))
        QueueCommand(kOpr);
}

// ---------------------------------------------------------------- status page

void TTESSELVQFrm::DecodeStatus(const QString& line)
{
    const Status read = TesselVq::DecodeStatus(line, factoryMode());
    // Fields past the first that failed keep what the last reply said.
    Status& s = m_status;
    int* const fields[] = {&s.inputCount, &s.inputSelect, &s.panelLock, &s.gain1, &s.meter1,
                           &s.gain2,      &s.meter2,      &s.alarmWord, &s.settingsCode};
    const int* const from[] = {&read.inputCount, &read.inputSelect, &read.panelLock, &read.gain1, &read.meter1,
                               &read.gain2,      &read.meter2,      &read.alarmWord, &read.settingsCode};
    // The two arrays pair up by position, so a reply that decoded 4 fields updates inputCount,
    // inputSelect, panelLock and gain1 and leaves meter1 onward as before.
    for (int i = 0; i < read.decoded; ++i) *fields[i] = *from[i];
    s.decoded = read.decoded;
    s.complete = read.complete;
    applyStatus(s);
}

void TTESSELVQFrm::applyStatus(const Status& s)
{
    // Each section runs only once decoding has reached its field, so a short reply updates what it
    // holds and leaves the rest.
    const int n = s.decoded;
    if (n >= InputCountRead) {
        const bool two = s.twoInputs();
        for (QWidget* w : {static_cast<QWidget*>(Ip2StatusLabel), static_cast<QWidget*>(InputGain2Label),
                           static_cast<QWidget*>(InputGain2), static_cast<QWidget*>(MeterType2Label),
                           static_cast<QWidget*>(MeterType2), static_cast<QWidget*>(AESLock2Label),
                           static_cast<QWidget*>(LowLevelAlarm2Label), static_cast<QWidget*>(HighLevelAlarm2Label),
                           static_cast<QWidget*>(PhaseAlarm2Label), static_cast<QWidget*>(Clear2Label),
                           static_cast<QWidget*>(Clear2Button)})
            if (w->isEnabled() != two) w->setEnabled(two);
        // With one input, input 2's lamps are white; with two, red.
        for (TzLed* l : {AESLock2, LowLevelAlarm2, HighLevelAlarm2, PhaseAlarm2}) {
            const auto colour = two ? TzLed::lctRed : TzLed::lctWhite;
            if (l->LEDColor() != colour) l->SetLEDColor(colour);
        }
        applyInput2Rule();
    }
    if (n >= InputSelectRead) {
        static const char* const glyphs[] = {"white", "green", "red"};
        // An input select outside 0 to 2 leaves the button's lamp as it was.
        if (s.inputSelect >= 0 && s.inputSelect <= 2) showGlyph(IpSelButton, QLatin1String(glyphs[s.inputSelect]));
    }
    if (n >= PanelLockRead) showGlyph(FPLockButton, s.panelLock != 0 ? QStringLiteral("red") : QStringLiteral("white"));
    // A gain with no name leaves the label as it was.
    if (n >= Gain1Read && !GainName(s.gain1).isEmpty()) InputGain1->setText(GainName(s.gain1));
    if (n >= Meter1Read) {
        MeterType1->setText(MeterTypeName(s.meter1));
        const int ref = ReferenceLevel(s.meter1);
        // The thresholds' maximum follows the meter type's reference level; QSpinBox lowers a
        // current value above the new maximum to it.
        for (QSpinBox* t : {LoAlmThrA[0], LoAlmThrD[0], HiAlmThrA[0], HiAlmThrD[0]}) t->setMaximum(ref);
    }
    const bool two = s.twoInputs();
    // A unit with one input shows "-" for input 2 instead of the reported gain and meter type.
    if (n >= Gain2Read && !GainName(s.gain2).isEmpty())
        InputGain2->setText(two ? GainName(s.gain2) : QStringLiteral("-"));
    if (n >= Meter2Read) {
        MeterType2->setText(two ? MeterTypeName(s.meter2) : QStringLiteral("-"));
        const int ref = ReferenceLevel(s.meter2);
        for (QSpinBox* t : {LoAlmThrA[1], LoAlmThrD[1], HiAlmThrA[1], HiAlmThrD[1]}) t->setMaximum(ref);
    }
    if (n >= AlarmWordRead) {
        const int a = s.alarmWord;
        setLit(LowLevelAlarm1, a & LowLevel1);
        setLit(HighLevelAlarm1, a & HighLevel1);
        setLit(PhaseAlarm1, a & Phase1);
        setLit(AESLock1, a & AesLock1);
        // Input 2's alarm bits light nothing on a unit with one input.
        setLit(LowLevelAlarm2, two && (a & LowLevel2));
        setLit(HighLevelAlarm2, two && (a & HighLevel2));
        setLit(PhaseAlarm2, two && (a & Phase2));
        setLit(AESLock2, two && (a & AesLock2));
    }
    // The mimic is redrawn only in factory mode, where it is visible.
    if (factoryMode() && n >= SettingsCodeRead) {
        const auto banks = SettingsSwitches(s);
        for (int i = 0; i < 16; ++i) {
            const bool on = banks[i / 8][i % 8];
            setColour(DIPon[i], on ? kSwitchOn : kSwitchOff);
            setColour(DIPoff[i], on ? kSwitchOff : kSwitchOn);
        }
    }
}

void TTESSELVQFrm::Clear1ButtonClick() { QueueCommand(QStringLiteral("ALC:0")); }
void TTESSELVQFrm::Clear2ButtonClick() { QueueCommand(QStringLiteral("ALC:1")); }

void TTESSELVQFrm::IpSelButtonClick()
{
    // Sends the select that follows the last one the unit reported, not the one the lamp shows.
    QueueCommand(QStringLiteral("IPS:") + QString::number(NextInputSelect(m_status.inputSelect)));
}

void TTESSELVQFrm::FPLockButtonClick()
{
    // The lock toggles against the last reported state: 0 sends "FPL:1", any other value "FPL:0".
    QueueCommand(m_status.panelLock == 0 ? QStringLiteral("FPL:1") : QStringLiteral("FPL:0"));
}

// ---------------------------------------------------------------- options page

void TTESSELVQFrm::applyInput2Rule()
{
    // Run at build time and after each status that reads the input count, so input 2's options
    // follow the unit.
    const bool two = m_status.twoInputs();
    LinkChan->setEnabled(two);
    QList<QWidget*> follow = {Ip2OptionsLabel, LoAlmTout[1], HiAlmTout[1], PhTout[1], Mono[1], Stereo[1], AutoClear[1]};
    for (QLabel* l : Input2FieldLabels) follow << l;
    for (QWidget* w : follow)
        if (w->isEnabled() != two) w->setEnabled(two);
    enableThresholds(1);
    // Input 2's indication list is open only with two inputs and Link clear, the same rule
    // LinkChanClick keeps.
    FPInd[1]->setEnabled(two && !LinkChan->Checked());
}

void TTESSELVQFrm::enableThresholds(int input)
{
    // Input 1 always counts as present; a time-out of 0 disables that alarm's analogue and digital
    // thresholds.
    const bool present = input == 0 || m_status.twoInputs();
    const bool low = present && LoAlmTout[input]->value() != 0;
    const bool high = present && HiAlmTout[input]->value() != 0;
    LoAlmThrA[input]->setEnabled(low);
    LoAlmThrD[input]->setEnabled(low);
    HiAlmThrA[input]->setEnabled(high);
    HiAlmThrD[input]->setEnabled(high);
}

void TTESSELVQFrm::showInput(int input, const InputOptions& in)
{
    // Set silently, so a reply or default shown here triggers no Link copy or threshold recheck.
    setSilently(LoAlmThrA[input], in.lowAnalogue);
    setSilently(HiAlmThrA[input], in.highAnalogue);
    setSilently(LoAlmThrD[input], in.lowDigital);
    setSilently(HiAlmThrD[input], in.highDigital);
    setSilently(LoAlmTout[input], in.lowTimeout);
    setSilently(HiAlmTout[input], in.highTimeout);
    setSilently(PhTout[input], in.phaseTimeout);
    setRadio(Mono[input], Stereo[input], in.stereo);
    setChecked(AutoClear[input], in.autoClear);
    const QSignalBlocker quiet(FPInd[input]);
    FPInd[input]->setCurrentIndex(in.indication);
}

InputOptions TTESSELVQFrm::inputShown(int input) const
{
    InputOptions in;
    in.lowAnalogue = LoAlmThrA[input]->value();
    in.highAnalogue = HiAlmThrA[input]->value();
    in.lowDigital = LoAlmThrD[input]->value();
    in.highDigital = HiAlmThrD[input]->value();
    in.lowTimeout = LoAlmTout[input]->value();
    in.highTimeout = HiAlmTout[input]->value();
    in.phaseTimeout = PhTout[input]->value();
    in.stereo = Stereo[input]->isChecked();
    in.autoClear = AutoClear[input]->Checked();
    in.indication = FPInd[input]->currentIndex();
    // Only input 1 carries the link setting; input 2 always reports unlinked.
    in.linked = input == 0 && LinkChan->Checked();
    return in;
}

void TTESSELVQFrm::ReadOptions(const QString& line)
{
    const bool two = m_status.twoInputs();
    // Each input is read with its own meter type's reference level, so the values are interpreted
    // as the thresholds' maximum allows.
    const InputOptions in1 = ReadInput(line, 0, ReferenceLevel(m_status.meter1));
    showInput(0, in1);
    // Link can be ticked only on a unit with two inputs, whatever the reply says.
    setChecked(LinkChan, two && in1.linked);
    enableThresholds(0);
    // A single-input unit leaves input 2's controls alone and skips the Link handling.
    if (!two) return;
    // Linked, input 2's reported values are not shown: LinkChanClick below copies input 1 onto it
    // instead.
    if (!LinkChan->Checked()) {
        showInput(1, ReadInput(line, 1, ReferenceLevel(m_status.meter2)));
        enableThresholds(1);
    }
    LinkChanClick();
}

void TTESSELVQFrm::copyInput1ToInput2()
{
    InputOptions in = inputShown(0);
    // The copy must not carry input 1's link flag into input 2's values.
    in.linked = false;
    showInput(1, in);
}

void TTESSELVQFrm::LinkChanClick()
{
    const bool linked = LinkChan->Checked();
    if (linked) {
        copyInput1ToInput2();
        enableThresholds(1);
    }
    // Linked, input 2's controls become read-only rather than disabled, so they still show the
    // copied values.
    for (QSpinBox* s : {LoAlmThrA[1], LoAlmThrD[1], HiAlmThrA[1], HiAlmThrD[1], LoAlmTout[1], HiAlmTout[1], PhTout[1]})
        s->setReadOnly(linked);
    setReadOnly(AutoClear[1], linked);
    for (QRadioButton* r : {Mono[1], Stereo[1]}) r->setAttribute(Qt::WA_TransparentForMouseEvents, linked);
    FPInd[1]->setEnabled(!linked && m_status.twoInputs());
}

void TTESSELVQFrm::SaveOptButtonClick()
{
    // Both inputs go out in one write, each with its own reference level.
    QueueCommand(OptionsWrite(inputShown(0), ReferenceLevel(m_status.meter1), inputShown(1),
                              ReferenceLevel(m_status.meter2)));
}

// Cancel discards edits by asking the unit for its options again.
void TTESSELVQFrm::CancelOptButtonClick() { QueueCommand(kOpr); }

void TTESSELVQFrm::DefOptButtonClick()
{
    for (int input = 0; input < 2; ++input) {
        // Defaults are only shown; nothing is sent until Save.
        showInput(input, DefaultOptions());
        enableThresholds(input);
    }
}

// ---------------------------------------------------------------- factory items

void TTESSELVQFrm::closeSerialEntry()
{
    // An entry already closed is left as it is.
    if (!SetSNumButton->property("Tag").toInt()) return;
    SerialNumberLabel->hide();
    edtSerialNumber->hide();
    SetSNumButton->setProperty("Tag", 0);
}

void TTESSELVQFrm::closeCalibrationEntry()
{
    for (QWidget* w : {static_cast<QWidget*>(CalLabel0), static_cast<QWidget*>(CalOffset0),
                       static_cast<QWidget*>(CalLabel1), static_cast<QWidget*>(CalOffset1),
                       static_cast<QWidget*>(SaveCalOffsetButton)})
        w->hide();
    SetCalOffsetButton->setProperty("Tag", 0);
}

void TTESSELVQFrm::SetSNumButtonClick()
{
    // Only one factory entry is open at a time: opening the serial entry closes the calibration
    // one.
    if (SetCalOffsetButton->property("Tag").toInt()) closeCalibrationEntry();
    edtSerialNumber->setText(lblSerial->text());
    edtSerialNumber->show();
    SerialNumberLabel->show();
    edtSerialNumber->setFocus();
    SetSNumButton->setProperty("Tag", 1);
}

void TTESSELVQFrm::edtSerialNumberKeyPress()
{
    const QString number = edtSerialNumber->text();
    // An emptied edit writes nothing: "000000" is no serial number.
    if (!number.isEmpty() && number != lblSerial->text() && SetSNumButton->isVisible())
        QueueCommand(SerialWrite(number));
    // The serial number is asked for again whether or not one was written, so the label shows what
    // the unit holds.
    QueueCommand(QStringLiteral("SER:"));
    edtSerialNumber->hide();
    // The button itself is hidden too, so the entry is not offered again on this panel.
    SetSNumButton->hide();
    SerialNumberLabel->hide();
    SetSNumButton->setProperty("Tag", 0);
}

void TTESSELVQFrm::SetCalOffsetButtonClick()
{
    closeSerialEntry();
    for (QWidget* w : {static_cast<QWidget*>(CalLabel0), static_cast<QWidget*>(CalOffset0),
                       static_cast<QWidget*>(CalLabel1), static_cast<QWidget*>(CalOffset1),
                       static_cast<QWidget*>(SaveCalOffsetButton)})
        w->show();
    SaveCalOffsetButton->setEnabled(true);
    SetCalOffsetButton->setProperty("Tag", 1);
    // The unit's current offsets are read into the spin boxes by the "MCR:" dispatch row.
    QueueCommand(QStringLiteral("MCR:"));
}

void TTESSELVQFrm::SaveCalOffsetButtonClick()
{
    QueueCommand(CalibrationWrite(CalOffset0->value(), CalOffset1->value()));
}

// ---------------------------------------------------------------- firmware upload

QString TTESSELVQFrm::chooseFirmwareFile()
{
    // The dialog's filter and the expected extension come from the firmware version last reported.
    const FirmwareType type = FirmwareTypeFor(m_firmwareVersion);
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.DefaultExt = QStringLiteral("hex");
    dlg.Filter = type.filter;
    dlg.FilterIndex = 1;
    const QString last = settings().LoadLastFirmwarePath();
    dlg.FileName = OfferLastPath(last) ? last : QString();
    if (!dlg.Execute(this)) return QString();
    const QString path = dlg.FileName;

    const QString nameQuestion = FirmwareLineUpload::nameWarning(path, upload()->params());
    // The name warning and then the extension question each ask Yes or No, and No to either
    // cancels the choice.
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYesNo, this) == mrNo) return QString();
    const QString extQuestion = ExtensionQuestion(path, type.extension);
    if (!extQuestion.isEmpty() && MessageDlg(extQuestion, mtConfirmation, mbYesNo, this) == mrNo) return QString();
    return path;
}

void TTESSELVQFrm::UploadFirmware1Click()
{
    closeSerialEntry();
    closeCalibrationEntry();
    const QString path = chooseFirmwareFile();
    if (path.isEmpty()) return;

    ShowCommState(3);
    // Connect is blocked from here until the stream ends or the upload is called off.
    C_DButton->setEnabled(false);
    // Checked before anything goes out: a file that is no text, or whose
    // hex records do not add up, is not sent.
    QString error;
    if (upload()->loadLines(path, &error)) {
        const QString fault = HexRecordFault(upload()->lines());
        // The lines loaded, the hex records are checked as a whole; a fault becomes the error,
        // naming the file.
        if (!fault.isEmpty()) error = QFileInfo(path).fileName() + QStringLiteral(" is not a firmware file: ") + fault;
    }
    if (!error.isEmpty()) {
        // The loaded lines are dropped, so a rejected file cannot be streamed later.
        upload()->setLines({});
        MessageDlg(error, mtError, mbOK, this);
        restoreAfterUploadStopped();
        return;
    }
    UpdateFileLabel->show();
    lblUpdateFileName->setText(QFileInfo(path).fileName());
    lblUpdateFileName->show();
    settings().SaveLastFirmwarePath(path);
    // A 1 from the dialog means a USB adaptor, which selects the slower pause between lines.
    upload()->setUsbPacing(MessageForm->Execute(QStringLiteral("Upload Connection Type"),
                                                QStringLiteral("Are you using a USB-to-Serial adaptor for this upload?"),
                                                50) == 1);
    // The panel closed during the modal question: nothing is queued.
    if (Closing()) return;
    // From here until the stream starts or is refused, onTick keeps Update Firmware disabled.
    m_uploadAsked = true;
    UpdateFileButton->setEnabled(false);
    // The "DWN:" answer reaches the upload's dispatch row; no answer ends in headTimedOut, which
    // restores the panel.
    QueueCommand(kDwn);
}

void TTESSELVQFrm::restoreAfterUploadStopped()
{
    // Refused, unanswered or not started: nothing was sent, the link goes on.
    m_uploadAsked = false;
    C_DButton->setEnabled(true);
    UpdateFileLabel->hide();
    lblUpdateFileName->hide();
    const bool ready = engine()->isOpen() && engine()->identified();
    UpdateFileButton->setEnabled(ready);
    // The state shown follows the engine: state 5 for the boot loader, 4 for running firmware, as
    // in onChainReply.
    if (ready) ShowCommState(engine()->bootstrap() ? 5 : 4);
}
