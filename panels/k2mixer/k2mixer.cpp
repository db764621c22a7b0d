/*
 * Builds and runs the K2 mixer panel on top of TSerialPanel. The form holds a painted surface with
 * ten strips (alias, select, PFL, on and config buttons, a fader) and a column of global buttons.
 * It also holds a popup made of TK2PopupItem rows and a tab widget of configuration pages that
 * replaces the surface. The constructor sets the engine policy, builds the widgets, then wires the
 * engine. Dispatch rows and interceptors decode the desk's replies into Surface, and ShowSurface
 * turns that state into glyphs, fader positions and lamps. Presses queue commands or popup queries
 * through QueueCommand, and PageLoadTick, run on each lampsChanged, watches page loads.
 */
#include "panels/k2mixer/k2mixer.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/xibutton/xibutton.h"
#include "framework/tdevice/vokmessages.h"
#include "link/datafolder.h"
#include "link/linkchecks.h"
#include "panels/k2mixer/k2glyphs.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTabWidget>

using namespace k2;

namespace {

// The surface's size; it sits at kSurfaceAt in the form, and PaintFormImage draws its inset around
// the same rectangle.
constexpr int kSurfaceW = 756;
constexpr int kSurfaceH = 700;
// Strip lanes: strip k (1..10) starts at x = kLane0 + (k - 1) * kLanePitch.
constexpr int kLane0 = 14;
// Strip 10 starts at 14 + 9 * 64 = 590 and ends at 646, left of the right-hand column at 672.
constexpr int kLanePitch = 64;
constexpr int kLaneW = 56;
// Tops of the alias, select, PFL, on and config rows, in surface coordinates.
constexpr int kAliasTop = 98;
constexpr int kSelTop = 140;
constexpr int kPflTop = 176;
constexpr int kOnTop = 212;
constexpr int kConfTop = 250;
// The right-hand column of the surface.
constexpr int kRightX = 672;
// The hover frame's colour, RGB(255, 128, 0).
const QColor kHover(255, 128, 0);

// Strips are 1-based: strip 1 starts at x = 14 and has its centre at 42.
int laneX(int strip) { return kLane0 + (strip - 1) * kLanePitch; }
int laneCentre(int strip) { return laneX(strip) + kLaneW / 2; }

// Fixed top-left corners of the global buttons in surface coordinates; makeAlias also places its
// labels from them. gbCount and any other value give (0, 0).
QPoint globalPlace(GlobalButton b)
{
    switch (b) {
    case gbAUX1Src: return {14, 40};
    case gbAUX2Src: return {78, 40};
    case gbGuestTB: return {160, 40};
    case gbGuestAutoPFL: return {242, 40};
    case gbMonAutoPFL: return {306, 40};
    case gbMonPGM: return {446, 40};
    case gbMonAUX1: return {504, 40};
    case gbMonAUX2: return {562, 40};
    case gbMonEXT1: return {620, 40};
    case gbMonEXT2: return {678, 40};
    case gbMtrDisp: return {kRightX, 140};
    case gbPresAutoPFL: return {kRightX, 212};
    case gbPresSplitPFL: return {kRightX, 250};
    case gbCount: break;
    }
    return {};
}

// The 16x16 check mark every popup item's Tick label shows, on a transparent ground; each call
// draws it anew.
QImage tickPicture()
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
    return img;
}

} // namespace

// ---------------------------------------------------------------- parts

TK2PopupItem::TK2PopupItem(PopupItem item, QWidget* parent) : QFrame(parent), m_item(item)
{
    // Tick and Cap take their object names from this one.
    setObjectName(QLatin1String(PopupItemName(item)));
    setFixedSize(153, 20);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // The frame keeps a grey WindowText; Cap sets its own black ink below so the caption stays
    // black.
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    setPalette(pal);
    Tick = NewPlainLabel(this);
    Tick->setObjectName(objectName() + QStringLiteral("Tick"));
    Tick->setGeometry(2, 2, 16, 16);
    Tick->setPixmap(QPixmap::fromImage(tickPicture()));
    // Both labels let the mouse through, so a press anywhere on the row reaches mousePressEvent.
    Tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    Cap = NewPlainLabel(PopupItemCaption(item), this);
    Cap->setObjectName(objectName() + QStringLiteral("Cap"));
    Cap->setGeometry(22, 2, 129, 16);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    Cap->setFont(font);
    QPalette ink = Cap->palette();
    ink.setColor(QPalette::WindowText, Qt::black);
    Cap->setPalette(ink);
    Cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until fillPopup or FaderMouseDown places and shows it.
    hide();
}

void TK2PopupItem::mousePressEvent(QMouseEvent* event)
{
    // Fires on the left press itself, not on release; other buttons do nothing.
    if (event->button() == Qt::LeftButton) emit clicked();
}

TK2SurfaceView::TK2SurfaceView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainFormPanel"));
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A press on bare surface emits pressed, which buildSurface connects to HidePopup.
void TK2SurfaceView::mousePressEvent(QMouseEvent*) { emit pressed(); }

// Paints everything behind the widgets: the body gradient and outline, the legends of the global
// rows, a groove, then per strip a shaded lane, its number, the fader slot and its scale.
void TK2SurfaceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all = rect();
    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0.0, QColor(0x3A, 0x3F, 0x4A));
    body.setColorAt(1.0, QColor(0x22, 0x25, 0x2C));
    p.fillRect(all, body);
    p.setPen(QColor(0x10, 0x12, 0x16));
    p.drawRect(all.adjusted(0, 0, -1, -1));

    QFont legend(QStringLiteral("DejaVu Sans"));
    legend.setPixelSize(9);
    legend.setBold(true);
    p.setFont(legend);
    p.setPen(QColor(0xB8, 0xC0, 0xCC));
    // Legends of the global rows.
    p.drawText(QRect(14, 24, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AUX SOURCE"));
    p.drawText(QRect(160, 24, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("GUEST"));
    p.drawText(QRect(242, 10, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AUTO PFL"));
    p.drawText(QRect(242, 24, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("GUEST"));
    p.drawText(QRect(306, 24, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MONITOR"));
    p.drawText(QRect(446, 10, 200, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MONITOR"));
    p.drawText(QRect(kRightX, 124, 80, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DISPLAY"));
    p.drawText(QRect(kRightX, 196, 80, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PRESENTER"));
    p.drawText(QRect(kRightX + 20, 300, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MUTE"));
    p.drawText(QRect(kRightX + 20, 324, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SYNC"));
    p.drawText(QRect(kRightX, 580, 80, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SETUP"));
    p.drawText(QRect(kRightX + 20, 670, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LINK"));
    // A groove under the global rows.
    p.setPen(QColor(0x14, 0x16, 0x1B));
    // A dark line with a light one a pixel below reads as a cut groove.
    p.drawLine(8, 78, width() - 8, 78);
    p.setPen(QColor(0x52, 0x58, 0x66));
    p.drawLine(8, 79, width() - 8, 79);

    QFont number(QStringLiteral("DejaVu Sans"));
    number.setPixelSize(16);
    number.setBold(true);
    for (int strip = 1; strip <= kStrips; ++strip) {
        const int x = laneX(strip);
        // Each lane runs from y = 88.5 for 600 pixels to 688.5, inside the 700-pixel surface.
        const QRectF lane(x + 0.5, 88.5, kLaneW - 1.0, 600.0);
        QLinearGradient shade(x, 0, x + kLaneW, 0);
        shade.setColorAt(0.0, QColor(0x2C, 0x30, 0x38));
        shade.setColorAt(0.5, QColor(0x34, 0x39, 0x43));
        shade.setColorAt(1.0, QColor(0x2A, 0x2E, 0x36));
        p.setPen(QColor(0x16, 0x18, 0x1D));
        p.setBrush(shade);
        p.drawRoundedRect(lane, 4, 4);
        // The strip's number.
        p.setFont(number);
        p.setPen(QColor(0x8A, 0x92, 0xA0));
        p.drawText(QRect(x, 290, kLaneW, 24), Qt::AlignCenter, strip == 10 ? QStringLiteral("10") : QString::number(strip));
        // The fader slot: from the grip at the upper stop to the lower one.
        const int cx = laneCentre(strip);
        // The slot spans the knob's grip line at its upper stop and at its lower stop, drawn 4
        // pixels longer at each end.
        const int top = kFaderUpTop + kFaderGrip, bottom = kFaderDownTop + kFaderGrip;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0B, 0x0C, 0x0F));
        p.drawRoundedRect(QRectF(cx - 2.5, top - 4, 5, bottom - top + 8), 2, 2);
        // Scale marks on the left of the slot.
        p.setPen(QColor(0x70, 0x78, 0x86));
        for (int i = 0; i <= 8; ++i) {
            // Nine marks from top (i = 0) to bottom (i = 8); even marks are 8 pixels long (x + 5
            // to x + 13), odd ones 5, so i = 4 is a long mark at mid-travel.
            const int y = top + (bottom - top) * i / 8;
            p.drawLine(x + 5, y, x + (i % 2 == 0 ? 13 : 10), y);
        }
    }
}

// ---------------------------------------------------------------- form

EnginePolicy TK2Frm::K2Policy()
{
    // Starts from the standard policy for this model and overrides the fields below.
    EnginePolicy p = StandardPolicy(QStringLiteral("K2-MIXER"), 325, 6000, 250);
    p.ModelRule = ModelMatch::Contains;
    // "VER:" is answered by the panel's own row: a boot loader says "BOOT"
    // anywhere in its line.
    p.IdentChain.clear();
    p.IdentFollowUps = {QStringLiteral("VER:")};
    p.IdentAlternates.clear();
    // No fixed poll words; wireLink supplies the poll line through setPollSupplier instead.
    p.PollWords.clear();
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.PollLogRule = WordMatch::BeginsWith;
    p.StatusPrefixes = {QStringLiteral("SRQ:")};
    p.StatusRule = WordMatch::BeginsWith;
    p.MissWords.clear();
    p.MissLimit = -1;
    p.OnTimeout = TimeoutRule::Resend;
    p.MaxResends = 2;
    p.Resend = ResendWhen::NextTick;
    p.ResendCountSpansHeads = true;
    p.RebootNotice = QStringLiteral("Initialising");
    p.RebootRule = WordMatch::Contains;
    p.OnReboot = EnginePolicy::RebootKind::Requery;
    p.UpperCaseReplies = false;
    p.DispatchEveryRow = true;
    p.BatchCompleteAnyHead = true;
    p.BuiltInSerialWrite = false;
    // Lines containing "ACK:" are the acknowledgements; interceptLine counts them during a
    // configuration load.
    p.AckReplies = {QStringLiteral("ACK:")};
    return p;
}

namespace {
// Bundles the policy, upload parameters, model key, version text and clock for the base
// constructor, which runs before TK2Frm's body.
TSerialPanel::Setup k2Setup(EngineClock* clock)
{
    TSerialPanel::Setup s;
    s.policy = TK2Frm::K2Policy();
    s.upload = UploadParams{QStringLiteral("K2"), QStringLiteral("DWN"), 100, 0};
    s.modelKey = QStringLiteral("K2MIXER");
    s.version = QStringLiteral("K2Mixer 1.0");
    s.clock = clock;
    s.fiveRateDialog = true;
    return s;
}
} // namespace

// The order matters: the saved port settings load first, and every widget exists before wireLink,
// whose handlers touch MenuItem, FirmwareCap, PageControl and MainFormPanel.
TK2Frm::TK2Frm(QWidget* owner, bool factory, EngineClock* clock) : TSerialPanel(owner, factory, k2Setup(clock))
{
    setObjectName(QStringLiteral("K2Frm"));
    resize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    // The standard parts this panel has no use for.
    const QList<QWidget*> unused = {lblStatusDesc, lblCom, lblProduct, lblFirmware, lblBasecode, lblSerial,
                                    lblStatus, lblUpload, lblUploadRate, FileLabel, lblFile, edtSerialNumber,
                                    pbProgress};
    // Hidden rather than deleted, so the base's pointers to them stay valid.
    for (QWidget* w : unused) w->hide();
    CaptionLabel->setText(QStringLiteral("Quarvel Vok"));
    PlaceTitleParts(300, 750, 700, 768);
    MenuBtn->setGeometry(750, 18, 17, 17);
    RxIndicator->move(700, 756);
    TxIndicator->move(717, 756);

    serialLink()->loadSaved();
    buildSurface();
    buildPopup();
    buildMenu();
    buildPages();
    wireLink();
    // In the pages view the title bar's Close returns to the surface.
    disconnect(CloseBtn, &TzcFancyButton::clicked, this, nullptr);
    connect(CloseBtn, &TzcFancyButton::clicked, this, &TK2Frm::FaderInterlockEnable);
    // The hooks PageLoadTick calls when its watchdog asks for a channel or system requery.
    ChannelRequery = [this] { QueryChannelSettings(); };
    SystemRequery = [this] { QuerySystemSettings(); };
    // Started by the acknowledged "SFD:" row in wireLink; when it fires it sends the reset and
    // clears the loaded channel, GPIO pin and system page.
    m_resetTimer = engine()->clock()->createTimer(250, true, [this] {
        // The desk restarts with its factory settings: every page reloads.
        QueueCommand(QStringLiteral("RST:"));
        ConfigChannelNumber = 0;
        GpioPin = 0;
        SystemPageLoaded = false;
    });
    // The drag mode follows the default ButtonControl until LoadDeviceIni reads the device file,
    // and the lamp starts grey.
    ApplyFaderDragMode();
    ShowSurface();
    showLinkLamp(0);
}

TK2Frm::~TK2Frm() = default;

// Skips work when the button already shows this pair. The isValid test matters for pair 0: a new
// button has no property, its toInt() is also 0, and without the test it would never get its
// pictures. Callers pass the even index; the up picture also serves as focused and disabled, pair
// + 1 is the down one, and the button takes the glyph's size (44x22 on a strip).
void TK2Frm::setPair(TzcFancyButton* b, int pair)
{
    if (b->property("pair").toInt() == pair && b->property("pair").isValid()) return;
    b->setProperty("pair", pair);
    const QImage& up = Glyph(pair);
    b->SetGlyphUp(up);
    b->SetGlyphFocused(up);
    b->SetGlyphDisabled(up);
    b->SetGlyphDown(Glyph(pair + 1));
    b->setFixedSize(up.size());
}

// Slot 1 holds the red forced knob, slot 0 the silver one; the QImage returned is a shared copy of
// the cached one.
QImage TK2Frm::FaderPicture(bool forced)
{
    // Two looks, drawn once and shared by every fader of every panel.
    static QImage looks[2];
    QImage& look = looks[forced ? 1 : 0];
    if (!look.isNull()) return look;
    QImage img(28, 45, QImage::Format_RGB32);
    img.fill(QColor(0x2C, 0x30, 0x38));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cap = forced ? QColor(0xD8, 0x4A, 0x3C) : QColor(0xC8, 0xCC, 0xD4);
    QLinearGradient shade(0, 0, 0, 45);
    shade.setColorAt(0.0, cap.lighter(125));
    shade.setColorAt(0.45, cap);
    shade.setColorAt(0.55, cap.darker(130));
    shade.setColorAt(1.0, cap.darker(115));
    p.setPen(QPen(QColor(0x0C, 0x0D, 0x10), 1.0));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(1.5, 1.5, 25, 42), 3, 3);
    // The grip line, 22 pixels below the top edge.
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 2.0));
    p.drawLine(QPointF(3, kFaderGrip), QPointF(25, kFaderGrip));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    // Four faint ridges, two above and two below the grip, at half-pixel rows so the 1-pixel lines
    // are crisp.
    for (int y : {8, 14, 30, 36}) p.drawLine(QPointF(5, y + 0.5), QPointF(23, y + 0.5));
    p.end();
    look = img;
    return look;
}

QPixmap TK2Frm::LampPicture(int kind)
{
    // Three looks, drawn once and shared by every lamp of every panel.
    static QPixmap looks[3];
    // Kinds: 0 dark, 1 amber, 2 green; anything else is clamped, e.g. 5 draws green and -1 dark.
    kind = qBound(0, kind, 2);
    if (!looks[kind].isNull()) return looks[kind];
    QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Kind 0 leaves an invalid QColor, which sends the gradient down the unlit branch.
    const QColor lit = kind == 2 ? QColor(40, 230, 70) : kind == 1 ? QColor(255, 190, 30) : QColor();
    // The gradient's centre sits up and left of the lamp's middle, giving a highlight.
    QRadialGradient glass(QPointF(5.5, 5), 9);
    if (lit.isValid()) {
        glass.setColorAt(0.0, Qt::white);
        glass.setColorAt(0.3, lit.lighter(120));
        glass.setColorAt(1.0, lit.darker(200));
    } else {
        glass.setColorAt(0.0, QColor(80, 86, 100));
        glass.setColorAt(1.0, QColor(10, 12, 16));
    }
    p.setPen(QPen(QColor(5, 6, 8), 1.0));
    p.setBrush(glass);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.end();
    looks[kind] = QPixmap::fromImage(img);
    return looks[kind];
}

void TK2Frm::buildSurface()
{
    MainFormPanel = new TK2SurfaceView(this);
    // Popup items are children of the form, not of the surface, so every popup position adds
    // kSurfaceAt.
    MainFormPanel->setGeometry(QRect(kSurfaceAt, QSize(kSurfaceW, kSurfaceH)));
    connect(MainFormPanel, &TK2SurfaceView::pressed, this, &TK2Frm::HidePopup);

    // No focus and no default look; mouse tracking makes mouseMove fire without a button held,
    // which drives the hover frame.
    auto makeButton = [this](const QString& name) {
        auto* b = new TzcFancyButton(MainFormPanel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->SetDefaultLook(TzcFancyButton::dlfNone);
        b->setMouseTracking(true);
        connect(b, &TzcFancyButton::mouseMove, this, [this, b] { showHover(b); });
        connect(b, &TzcFancyButton::mouseLeave, this, [this, b] { hideHover(b); });
        return b;
    };
    QFont aliasFont(QStringLiteral("DejaVu Sans"));
    aliasFont.setPixelSize(9);
    QPalette aliasPal = palette();
    aliasPal.setColor(QPalette::WindowText, QColor(0xE8, 0xEC, 0xF2));

    for (int strip = 1; strip <= kStrips; ++strip) {
        const int k = strip - 1;
        const QString n = QString::number(strip);
        // A 44-pixel strip button centred in its lane: strip 1's centre is 42, so x = 20.
        const int x = laneCentre(strip) - 22;
        ChAlias[k] = NewPlainLabel(QStringLiteral("Channel ") + n, MainFormPanel);
        ChAlias[k]->setObjectName(QStringLiteral("Ch%1Alias").arg(strip));
        ChAlias[k]->setAlignment(Qt::AlignCenter);
        ChAlias[k]->setFont(aliasFont);
        ChAlias[k]->setPalette(aliasPal);
        ChAlias[k]->setGeometry(laneX(strip) + 1, kAliasTop, kLaneW - 2, 28);
        ChAlias[k]->setAttribute(Qt::WA_TransparentForMouseEvents);

        SelBtn[k] = makeButton(QStringLiteral("Ch%1SelBtn").arg(strip));
        PflBtn[k] = makeButton(QStringLiteral("Ch%1PFLBtn").arg(strip));
        OnBtn[k] = makeButton(QStringLiteral("Ch%1OnBtn").arg(strip));
        ConfBtn[k] = makeButton(QStringLiteral("Ch%1ConfBtn").arg(strip));
        SelBtn[k]->move(x, kSelTop);
        PflBtn[k]->move(x, kPflTop);
        OnBtn[k]->move(x, kOnTop);
        ConfBtn[k]->move(x, kConfTop);
        // The config button always shows CONFIG (pair 12); ShowSurface sets the pairs of the other
        // three buttons.
        setPair(ConfBtn[k], 12);
        // mouseDown opens the popup, clicked performs the action. kind is copied into its own
        // capture because a structured binding cannot be captured by a lambda before C++20.
        for (auto [button, kind] : {std::pair{OnBtn[k], pkOn}, std::pair{PflBtn[k], pkPfl}, std::pair{SelBtn[k], pkSelect}})
            connect(button, &TzcFancyButton::mouseDown, this,
                    [this, kind = kind, strip](Qt::MouseButton mb, Qt::KeyboardModifiers, QPoint pos) {
                        StripMouseDown(kind, strip, mb, pos);
                    });
        connect(OnBtn[k], &TzcFancyButton::clicked, this, [this, strip] { ChOnClick(strip); });
        connect(PflBtn[k], &TzcFancyButton::clicked, this, [this, strip] { ChPFLClick(strip); });
        connect(SelBtn[k], &TzcFancyButton::clicked, this, [this, strip] { ChSelClick(strip); });
        connect(ConfBtn[k], &TzcFancyButton::mouseDown, this, &TK2Frm::HidePopup);
        connect(ConfBtn[k], &TzcFancyButton::clicked, this, [this, strip] { ShowPage(1, strip); });

        FaderImg[k] = new TzBitmap(MainFormPanel);
        FaderImg[k]->setObjectName(QStringLiteral("Ch%1FaderImg").arg(strip));
        FaderImg[k]->SetTransparent(false);
        FaderImg[k]->SetBitMap(FaderPicture(false));
        // Every knob starts at the lower stop; ShowSurface then moves it to Surface.Fader's top.
        FaderImg[k]->move(laneCentre(strip) - 14, kFaderDownTop);
        FaderImg[k]->setCursor(Qt::SplitVCursor);
        FaderImg[k]->setMouseTracking(true);
        FaderImg[k]->setProperty("Tag", 0);
        connect(FaderImg[k], &TzBitmap::mouseDown, this,
                [this, strip](Qt::MouseButton mb, QPoint pos) { FaderMouseDown(strip, mb, pos); });
        connect(FaderImg[k], &TzBitmap::mouseMove, this,
                [this, strip](Qt::MouseButtons mb, QPoint pos) { FaderMouseMove(strip, mb, pos); });
        connect(FaderImg[k], &TzBitmap::mouseUp, this,
                [this, strip](Qt::MouseButton mb, QPoint pos) { FaderMouseUp(strip, mb, pos); });
        // Only leaving is wired here; FaderMouseMove shows the frame.
        connect(FaderImg[k], &TzBitmap::mouseLeave, this, [this, k] { hideHover(FaderImg[k]); });
    }

    // GlobalBtn is indexed by the GlobalButton value, which GlobalMouseDown and ShowSurface rely
    // on.
    for (int i = 0; i < gbCount; ++i) {
        const auto b = GlobalButton(i);
        GlobalBtn[i] = makeButton(QLatin1String(GlobalButtonName(b)));
        GlobalBtn[i]->move(globalPlace(b));
        connect(GlobalBtn[i], &TzcFancyButton::mouseDown, this,
                [this, b](Qt::MouseButton mb, Qt::KeyboardModifiers, QPoint pos) { GlobalMouseDown(b, mb, pos); });
        connect(GlobalBtn[i], &TzcFancyButton::clicked, this, [this, b] { GlobalButtonClick(b); });
    }
    SysSetupBtn = makeButton(QStringLiteral("SysSetupBtn"));
    GPIOSetupBtn = makeButton(QStringLiteral("GPIOSetupBtn"));
    setPair(SysSetupBtn, 76);
    setPair(GPIOSetupBtn, 30);
    SysSetupBtn->move(kRightX, 598);
    GPIOSetupBtn->move(kRightX, 622);
    for (TzcFancyButton* b : {SysSetupBtn, GPIOSetupBtn}) connect(b, &TzcFancyButton::mouseDown, this, &TK2Frm::HidePopup);
    connect(SysSetupBtn, &TzcFancyButton::clicked, this, [this] { ShowPage(3, 0); });
    // With no pin loaded yet (GpioPin 0), the GPIO page opens at pin 1.
    connect(GPIOSetupBtn, &TzcFancyButton::clicked, this, [this] { ShowPage(2, GpioPin == 0 ? 1 : GpioPin); });

    auto makeAlias = [&](const char* name, const QString& text, GlobalButton under) {
        auto* l = NewPlainLabel(text, MainFormPanel);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(aliasFont);
        l->setPalette(aliasPal);
        const QPoint at = globalPlace(under);
        // Two pixels left of the button, 60 wide over its 56 pixels, in the legend row at y = 24:
        // gbMonAUX1 at 504 gets 502..562.
        l->setGeometry(at.x() - 2, 24, 60, 14);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    AUX1Alias = makeAlias("AUX1Alias", QStringLiteral("AUX 1"), gbMonAUX1);
    AUX2Alias = makeAlias("AUX2Alias", QStringLiteral("AUX 2"), gbMonAUX2);
    EXT1Alias = makeAlias("EXT1Alias", QStringLiteral("EXT 1"), gbMonEXT1);
    EXT2Alias = makeAlias("EXT2Alias", QStringLiteral("EXT 2"), gbMonEXT2);

    auto makeLamp = [this](const char* name, const QPoint& at) {
        auto* l = NewPlainLabel(MainFormPanel);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(QRect(at, QSize(14, 14)));
        l->setPixmap(LampPicture(0));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    MuteLEDImg = makeLamp("MuteLEDImg", {kRightX, 300});
    // Two lamps share one place; ShowSurface shows exactly one of them, and the on lamp is always
    // green.
    DigOutSyncLEDOn = makeLamp("DigOutSyncLEDOn", {kRightX, 324});
    DigOutSyncLEDOn->setPixmap(LampPicture(2));
    DigOutSyncLEDOff = makeLamp("DigOutSyncLEDOff", {kRightX, 324});
    // Its look and Tag are managed by showLinkLamp.
    ConnectedLED = makeLamp("ConnectedLED", {kRightX, 670});
    ConnectedLED->setToolTip(QStringLiteral("Link"));

    // The frame ignores the mouse, so moves, presses and leaves still reach the widget it
    // outlines.
    HoverFrame = new QWidget(MainFormPanel);
    HoverFrame->setObjectName(QStringLiteral("HoverFrame"));
    HoverFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    HoverFrame->setAttribute(Qt::WA_NoSystemBackground);
    HoverFrame->setStyleSheet(QStringLiteral("#HoverFrame { border: 1px solid rgb(255,128,0); background: transparent; }"));
    HoverFrame->setAttribute(Qt::WA_StyledBackground);
    HoverFrame->hide();

    // The pages (channel, GPIO, system, info) replace the surface when opened.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages are a child of the form, not of the surface; SurfaceShown is simply whether they
    // are hidden.
    PageControl->setGeometry(14, 53, 790, 690);
    for (auto [name, title] : {std::pair{"TabSheet1", "Channel Configuration"}, std::pair{"TabSheet2", "GPIO Configuration"},
                               std::pair{"TabSheet3", "System Configuration"}, std::pair{"TabSheet4", "Info && Updates"}}) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        PaintAsBody(sheet);
        PageControl->addTab(sheet, QLatin1String(title));
    }
    // Tab 3 is the fourth sheet, "Info && Updates"; the doubled ampersand shows as one literal "&"
    // in a tab title.
    QWidget* info = PageControl->widget(3);
    FirmwareCap = NewPlainLabel(QStringLiteral("Firmware: "), info);
    FirmwareCap->setObjectName(QStringLiteral("FirmwareCap"));
    FirmwareCap->setGeometry(20, 20, 400, 18);
    SerialNumberCap = NewPlainLabel(QStringLiteral("Serial: "), info);
    SerialNumberCap->setObjectName(QStringLiteral("SerialNumberCap"));
    SerialNumberCap->setGeometry(20, 44, 400, 18);
    // Disabled and hidden until versionReply enables it.
    PageControl->setEnabled(false);
    PageControl->hide();

    // Shown from the start and hidden by versionReply once the desk answers "VER:".
    LoadingPanel = NewPlainLabel(QStringLiteral("Loading"), this);
    LoadingPanel->setObjectName(QStringLiteral("LoadingPanel"));
    LoadingPanel->setAlignment(Qt::AlignCenter);
    LoadingPanel->setGeometry(328, 342, 164, 56);
    LoadingPanel->setFont(SkinFont(16, true));
    LoadingPanel->setStyleSheet(QStringLiteral(
        "#LoadingPanel { background: rgba(20,22,28,220); color: white; border: 1px solid #FF8000; border-radius: 6px; }"));
    LoadingPanel->show();
    LoadingPanel->raise();
}

void TK2Frm::buildPopup()
{
    // MenuItem is indexed by PopupItem value, e.g. MenuItem[piForceFader]; every item starts
    // hidden.
    for (int i = 0; i < piCount; ++i) {
        const auto item = PopupItem(i);
        MenuItem[i] = new TK2PopupItem(item, this);
        connect(MenuItem[i], &TK2PopupItem::clicked, this, [this, item] { MenuItemClick(item); });
    }
}

void TK2Frm::buildMenu()
{
    // Rebuilds the inherited menu from the base's actions, then adds the checkable Button Control
    // item.
    PopupMenu1->clear();
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    view->addActions({Debug1, Launcher1});
    View1 = view->menuAction();
    QMenu* connection = PopupMenu1->addMenu(QStringLiteral("Connection"));
    connection->setObjectName(QStringLiteral("Connection1"));
    connection->addActions({Connect1, Properties1});
    Connection1 = connection->menuAction();
    PopupMenu1->addSeparator();
    ButtonControl1 = MakeAction("ButtonControl1", QStringLiteral("Button Control"));
    ButtonControl1->setCheckable(true);
    ButtonControl1->setChecked(true);
    PopupMenu1->addAction(ButtonControl1);
    // Connect opens or closes the port; Properties applies the settings and
    // does the same.
    disconnect(Connect1, &QAction::triggered, nullptr, nullptr);
    disconnect(Properties1, &QAction::triggered, nullptr, nullptr);
    connect(Connect1, &QAction::triggered, this, &TK2Frm::ConnectToggle);
    connect(Properties1, &QAction::triggered, this, &TK2Frm::Properties1Click);
    connect(ButtonControl1, &QAction::triggered, this, [this] {
        // A checkable QAction flips its own mark when triggered; it is put back first so that only
        // ButtonControl1Click changes it.
        ButtonControl1->setChecked(ButtonControl);   // the handler decides
        ButtonControl1Click();
    });
}

void TK2Frm::wireLink()
{
    DeviceEngine* e = engine();
    // Polls only while the surface is showing and the desk is not in its boot loader; otherwise
    // the list is empty.
    e->setPollSupplier([this] {
        return SurfaceShown() && !BootstrapMode ? QStringList{QStringLiteral("SRQ:1?")} : QStringList{};
    });
    e->setBatchComplete([this](const QString& head) {
        // A load step's entry waits for every line's acknowledgement.
        if (LoadStep != 0 && LoadAcksPending > 0) return false;
        return CheckBatchComplete(Batch, head);
    });
    // A firmware upload takes every line; its parser settles the head itself
    // before a message box opens.
    e->setLineCatcher([this](const QString& line) {
        // With no upload running, false lets the line take the normal path; during one, true
        // consumes every line.
        if (UploadState == 0) return false;
        if (ParseDWN(line) == Verdict::Accept) engine()->acceptHead();
        return true;
    });
    e->setLineInterceptor([this](const QString& line) { return interceptLine(line); });
    e->setTimeoutHook([this] {
        // Outside an upload or a load, false leaves the timeout to the policy's own rule.
        if (UploadState != 0) return uploadTimeout();
        if (LoadStep == 0) return false;
        // An unanswered step is not sent again: the load stops there.
        if (!engine()->queue().isEmpty()) engine()->acceptHead();
        endLoad(QStringLiteral("The desk did not answer a setting; the load was stopped."));
        return true;
    });
    QList<DispatchRow> words;
    // Each configuration word except GPI gets a row matching "WORD:" anywhere in the line, handled
    // by configReply; GPI goes to ParseGPI.
    for (int w = 0; w < cwCount; ++w) {
        const auto word = ConfWord(w);
        if (word == cwGPI) continue;
        words << DispatchRow::contains({WordName(word) + QLatin1Char(':')}, [this, word](const QString& line, const QString&) {
            return configReply(word, line);
        });
    }
    words << DispatchRow::contains({QStringLiteral("GPI:")}, [this](const QString& line, const QString&) { return ParseGPI(line); });
    // The reset timer starts only when the "SFD:" line also carries "ACK:".
    words << DispatchRow::is({QStringLiteral("SFD:")}, [this](const QString& line, const QString&) {
        if (!line.contains(QLatin1String("ACK:"))) return Verdict::Reject;
        m_resetTimer->start();
        return Verdict::Accept;
    });
    e->setPanelRows(QList<DispatchRow>{
        DispatchRow::is({QStringLiteral("VER:")}, [this](const QString& line, const QString&) { return versionReply(line); }),
        DispatchRow::contains({QStringLiteral("SRQ:1")},
                              [this](const QString& line, const QString&) {
                                  // The current tick and the strip whose fader popup is open (0
                                  // for none) go in, so DecodeStatus1 can update the force mark of
                                  // that strip.
                                  bool tick = !MenuItem[piForceFader]->Tick->isHidden();
                                  const int strip = FaderPopupTarget.isEmpty() ? 0 : ChannelRecordOf(FaderPopupTarget);
                                  if (!Surface.DecodeStatus1(line, strip, &tick)) return Verdict::Reject;
                                  MenuItem[piForceFader]->Tick->setVisible(tick);
                                  ShowSurface();
                                  ShowTallies();
                                  return Verdict::Accept;
                              }),
        DispatchRow::contains({QStringLiteral("SRQ:2")},
                              [this](const QString& line, const QString&) {
                                  if (!DecodeStatus2(line, &SystemStatus)) return Verdict::Reject;
                                  FirmwareVersion = SystemStatus.Firmware;
                                  FirmwareCap->setText(QStringLiteral("Firmware: ") + FirmwareVersion);
                                  // Each status 2 line also refreshes the firmware text and the
                                  // interlock flag, not only the "VER:" reply.
                                  FaderInterlock = HasFaderInterlock(FirmwareVersion);
                                  showButtonIntensity(DecodeIntensityLevel(SystemStatus.IntensityCode));
                                  // SystemMarks[0] and [1] are what PageLoadTick waits for before
                                  // filling the system page.
                                  SystemMarks[0] = true;
                                  return Verdict::Accept;
                              }),
        DispatchRow::contains({QStringLiteral("BSV:")},
                              [this](const QString& line, const QString&) {
                                  if (!line.contains(QLatin1String("BOOT:"))) return Verdict::Reject;
                                  // Keeps the text after the first five characters.
                                  BootVersion = line.mid(5);
                                  SystemMarks[1] = true;
                                  return Verdict::Accept;
                              }),
        DispatchRow::contains({QStringLiteral("WSN:")},
                              [this](const QString& line, const QString&) {
                                  const SerialWriteReply r = ParseWSN(line);
                                  // ParseWSN may ask for a follow-up command, which is queued
                                  // here.
                                  if (!r.queue.isEmpty()) QueueCommand(r.queue);
                                  return r.verdict;
                              }),
    } + words);
    // Closed port: grey lamp, surface disabled. Open but not yet identified: amber lamp, surface
    // enabled. Open in any case: button blink and redraw each tick.
    connect(e, &DeviceEngine::tickStarting, this, [this](bool open) {
        if (!open) {
            MainFormPanel->setEnabled(false);
            showLinkLamp(0);
            Connect1->setText(QStringLiteral("Connect"));
            return;
        }
        if (!engine()->identified()) {
            showLinkLamp(1);
            MainFormPanel->setEnabled(true);
        }
        Connect1->setText(QStringLiteral("Disconnect"));
        Surface.BlinkButtons();
        ShowSurface();
    });
    // The shell's item states do not fit the one Connect item that toggles.
    connect(e, &DeviceEngine::ticked, this, [this] {
        Connect1->setEnabled(true);
        Properties1->setEnabled(true);
    });
    connect(e, &DeviceEngine::identityReply, this, [this](const QString& unitId) {
        // Only a reply naming K2-MIXER turns the lamp green.
        if (!unitId.contains(QLatin1String("K2-MIXER"))) return;
        ModelText = QStringLiteral("K2-MIXER");
        showLinkLamp(2);
        Connect1->setText(QStringLiteral("Disconnect"));
        MainFormPanel->setEnabled(true);
    });
    connect(e, &DeviceEngine::lampsChanged, this, [this] { PageLoadTick(); });
    // No fixed poll words: polling comes only from the supplier above.
    e->setPollWords({});
}

void TK2Frm::showLinkLamp(int kind)
{
    // The Look property caches the kind, so the pixmap is replaced only when it changes; Tag is 0
    // for the grey lamp and 1 otherwise, which ConnectToggle reads.
    if (ConnectedLED->property("Look").isValid() && ConnectedLED->property("Look").toInt() == kind) return;
    ConnectedLED->setPixmap(LampPicture(kind));
    ConnectedLED->setProperty("Tag", kind == 0 ? 0 : 1);
    ConnectedLED->setProperty("Look", kind);
}

bool TK2Frm::SurfaceShown() const { return PageControl->isHidden(); }

// "BOOT" is tested before the "VER:" prefix, so a boot-loader line is accepted whatever it starts
// with.
Verdict TK2Frm::versionReply(const QString& line)
{
    if (line.contains(QLatin1String("BOOT"))) {
        BootstrapMode = true;
        PageControl->setEnabled(true);
        LoadingPanel->hide();
        FirmwareCap->setText(QStringLiteral("Firmware: BOOTSTRAP MODE"));
        // Only the Info && Updates page is offered, and on it only what the
        // boot loader can do: take the output board's firmware.
        ShowPage(4, 0);
        setUploadButtons(true);
        for (QWidget* w : std::initializer_list<QWidget*>{SaveConfigBtn, LoadConfigBtn, FactorySettingsButton,
                                                          ChConfReturnBtn, UpdateStereoFirmwareButton})
            w->setEnabled(false);
        return Verdict::Accept;
    }
    // The firmware text comes only from its own reply; a status line that
    // happens to arrive while "VER:" is outstanding is no version.
    if (!line.startsWith(QLatin1String("VER:"))) return Verdict::Reject;
    PageControl->setEnabled(true);
    LoadingPanel->hide();
    // The firmware text is everything after "VER:".
    FirmwareVersion = line.mid(4);
    FirmwareCap->setText(QStringLiteral("Firmware: ") + FirmwareVersion);
    FaderInterlock = HasFaderInterlock(FirmwareVersion);
    // The serial number is asked for first, then the two queries, in this order after the version.
    QueueCommand(QStringLiteral("SER:"));
    QueueCommand(QStringLiteral("CHS:3?"));
    QueueCommand(QStringLiteral("CHS:4?"));
    return Verdict::Accept;
}

bool TK2Frm::serialReply(const QString& line)
{
    if (!line.contains(QLatin1String("SER:"))) return false;
    // Seven characters after the first four: "SER:0001234" gives "0001234".
    SerialNumber = line.mid(4, 7);
    SerialNumberCap->setText(QStringLiteral("Serial: QV") + SerialNumber);
    // The launcher puts the number into its device list and row label.
    SendSerialNumber(LauncherWnd, this, SanitiseSerialNumber(SerialNumber));
    // Shown only in factory mode with a number that is blank or all zeros: "0000000" trimmed and
    // stripped of '0' is empty.
    SerialNumberGroupBox->setVisible(factoryMode() && SerialNumber.trimmed().remove(QLatin1Char('0')).isEmpty());
    // The number just read decides which device file loads.
    LoadDeviceIni();
    return true;
}

bool TK2Frm::interceptLine(const QString& line)
{
    // The batch-end signals live for one line.
    Batch.clearSignals();
    // Without fader interlock the desk never answers FOL: its inputs count as on.
    if (!FaderInterlock) {
        // Each line marks FOL as received with both inputs on, so the channel page never waits for
        // it.
        Config.Conf.Received[cmFOL] = true;
        Config.Conf.FaderInterlock[0] = Config.Conf.FaderInterlock[1] = 1;
    }
    if (LoadStep != 0) {
        if (line.contains(QLatin1String("ACK:"))) {
            // With three acknowledgements pending, the first two return false and the third
            // advances the step.
            if (--LoadAcksPending > 0) return false;   // the rows see it; the step's entry stays
            // After the last step the load ends with an empty message.
            if (LoadStep >= kLoadSteps) endLoad(QString());
            else {
                ++LoadStep;
                LoadConfigStep();
            }
            return true;
        }
        if (line.startsWith(QLatin1String("NAK:")) || line.startsWith(QLatin1String("ERR:"))) {
            endLoad(QStringLiteral("The desk refused a setting (") + line + QStringLiteral("); the load was stopped."));
            return true;
        }
    }
    // Returning true consumes the line; only a "SER:" line does outside a load.
    return serialReply(line);
}

void TK2Frm::fillPopup(TPopupKind kind, const QString& line)
{
    // The record of the channel the popup was opened for; FillPopup decides from the reply whether
    // anything shows.
    const CChannel& rec = Surface.Channel[ChannelRecordOf(PopupTarget) - 1];
    const std::optional<PopupFill> fill = FillPopup(kind, PopupTarget, line, rec);
    if (!fill) return;
    int top = PopupTop;
    // Rows stack 20 pixels apart from PopupTop, the height of one item, each keeping the set and
    // query lines MenuItemClick sends.
    for (const PopupRow& row : fill->rows) {
        TK2PopupItem* item = MenuItem[row.item];
        // An empty caption keeps the item's current text.
        if (!row.caption.isEmpty()) item->Cap->setText(row.caption);
        item->Tick->setVisible(row.ticked);
        ItemSetLine[row.item] = row.setLine;
        ItemQueryLine[row.item] = row.queryLine;
        item->move(PopupLeft, top);
        item->raise();
        item->show();
        top += 20;
    }
    if (fill->lineSelectState >= 0) {
        const int strip = ChannelRecordOf(PopupTarget);
        // Only strips 3 and 4 keep a line-select state, indexed by strip number.
        if (strip == 3 || strip == 4) LineSelectState[strip] = quint8(fill->lineSelectState);
    }
}

void TK2Frm::HidePopup()
{
    // Every item, the force-fader item included, is lowered and hidden.
    for (TK2PopupItem* item : MenuItem) {
        item->lower();
        item->hide();
    }
    PopupKind = pkNone;
}

void TK2Frm::StripMouseDown(TPopupKind kind, int strip, Qt::MouseButton button, QPoint pos)
{
    HidePopup();
    // With Button Control on, only the right button opens a popup; with it off, any button does.
    if (button != Qt::RightButton && ButtonControl) return;
    const PopupRequest r = StripPopupRequest(kind, strip);
    PopupKind = r.kind;
    PopupTarget = r.target;
    // Only the query goes out now; the popup is laid out by fillPopup from the reply.
    QueueCommand(r.query);
    TzcFancyButton* b = kind == pkOn ? OnBtn[strip - 1] : kind == pkPfl ? PflBtn[strip - 1] : SelBtn[strip - 1];
    // In form coordinates: strip 1's select button at (20, 140) pressed at (5, 5) with offset 0
    // gives left 25 + kSurfaceAt.x(), top 145 + kSurfaceAt.y().
    PopupLeft = b->x() + pos.x() + kSurfaceAt.x() + r.offset;
    PopupTop = b->y() + pos.y() + kSurfaceAt.y();
}

void TK2Frm::GlobalMouseDown(GlobalButton gb, Qt::MouseButton button, QPoint pos)
{
    HidePopup();
    if (button != Qt::RightButton && ButtonControl) return;
    const PopupRequest r = GlobalPopupRequest(gb);
    PopupKind = r.kind;
    // A request without a target keeps the previous PopupTarget.
    if (!r.target.isEmpty()) PopupTarget = r.target;
    QueueCommand(r.query);
    TzcFancyButton* b = GlobalBtn[gb];
    PopupLeft = b->x() + pos.x() + kSurfaceAt.x() + r.offset;
    PopupTop = b->y() + pos.y() + kSurfaceAt.y();
}

void TK2Frm::FaderMouseDown(int strip, Qt::MouseButton button, QPoint pos)
{
    TzBitmap* f = FaderImg[strip - 1];
    // In drag mode a left press only starts the drag; any other press opens the force-fader item
    // at the pointer.
    if (button == Qt::LeftButton && m_faderDrag) {
        m_dragStrip = strip;
        return;
    }
    HidePopup();
    TK2PopupItem* item = MenuItem[piForceFader];
    // Ticked when the channel's FaderState is 2.
    item->Tick->setVisible(Surface.Channel[strip - 1].FaderState == 2);
    item->move(f->x() + pos.x() + kSurfaceAt.x(), f->y() + pos.y() + kSurfaceAt.y());
    // MenuItemClick appends the final '0' or '1' to this prefix.
    FaderPopupPrefix = QStringLiteral("CON:") + StripId(strip) + QStringLiteral(",2,2,2,2,2,");
    item->raise();
    item->show();
    // The SRQ:1 row reads this to pass the strip to DecodeStatus1.
    FaderPopupTarget = StripId(strip);
}

void TK2Frm::FaderMouseMove(int strip, Qt::MouseButtons buttons, QPoint pos)
{
    TzBitmap* f = FaderImg[strip - 1];
    // When this strip is not being dragged with the left button, the hover frame shows only if no
    // drag is running anywhere.
    if (m_dragStrip != strip || !(buttons & Qt::LeftButton)) {
        if (m_dragStrip == 0) showHover(f);
        return;
    }
    // The knob follows the pointer within its travel; outside it stays.
    if (!f->rect().contains(QPoint(f->width() / 2, pos.y())) || pos.x() < 0 || pos.x() >= f->width()) HidePopup();
    // FaderDragOver gives a new top or nothing; pos is relative to the knob.
    if (const std::optional<int> top = FaderDragOver(f->y(), pos.y())) f->move(f->x(), *top);
    if (HoverFrame->isVisible() && m_hoverOver == f) HoverFrame->setGeometry(f->geometry());
}

void TK2Frm::FaderMouseUp(int strip, Qt::MouseButton button, QPoint)
{
    // Only the left release on the strip being dragged ends a drag.
    if (button != Qt::LeftButton || m_dragStrip != strip) return;
    m_dragStrip = 0;
    TzBitmap* f = FaderImg[strip - 1];
    const CChannel ch = Surface.Channel[strip - 1];
    // FinishFaderDrag gives the final top, tag and any command from where the knob was released.
    const FaderRelease r = FinishFaderDrag(ch.Id, f->y(), f->property("Tag").toInt(), ch.FaderState);
    f->move(f->x(), r.top);
    f->setProperty("Tag", r.tag);
    // Stored in Surface.Fader so the next ShowSurface does not move the knob back.
    Surface.Fader[strip - 1].top = r.top;
    Surface.Fader[strip - 1].tag = r.tag;
    if (m_hoverOver == f) HoverFrame->setGeometry(f->geometry());
    if (!r.command.isEmpty()) QueueCommand(r.command);
}

void TK2Frm::showHover(QWidget* over)
{
    // Knobs latch: FaderMouseMove calls this on every move, but a knob's frame is placed once
    // until hideHover clears the latch. Buttons are not latched.
    const bool fader = qobject_cast<TzBitmap*>(over) != nullptr;
    // One fader at a time shows its frame, until the mouse has left it.
    if (fader && m_faderHoverShown) return;
    if (fader) m_faderHoverShown = true;
    m_hoverOver = over;
    HoverFrame->setGeometry(over->geometry());
    HoverFrame->raise();
    HoverFrame->show();
}

void TK2Frm::hideHover(QWidget* over)
{
    if (qobject_cast<TzBitmap*>(over)) {
        // Leaving the knob being dragged keeps its frame and latch.
        if (m_dragStrip != 0 && FaderImg[m_dragStrip - 1] == over) return;
        m_faderHoverShown = false;
    }
    // The frame hides only if it belongs to the widget left.
    if (m_hoverOver != over) return;
    m_hoverOver = nullptr;
    HoverFrame->hide();
}

void TK2Frm::ChOnClick(int strip)
{
    const CChannel ch = Surface.Channel[strip - 1];
    // Ignored with Button Control off or the strip locked; an empty command means nothing to send.
    if (!ButtonControl || ch.StripLocked != 0) return;
    const QString c = SendChannelOn(ch);
    if (!c.isEmpty()) QueueCommand(c);
}

void TK2Frm::ChPFLClick(int strip)
{
    // Unlike on and select, PFL has no lock check.
    if (!ButtonControl) return;
    QueueCommand(SendChannelPFL(Surface.Channel[strip - 1]));
}

void TK2Frm::ChSelClick(int strip)
{
    const CChannel ch = Surface.Channel[strip - 1];
    if (!ButtonControl || ch.StripLocked != 0) return;
    // Strips 3 and 4 pass the state fillPopup stored for them.
    const QString c = SendChannelSelect(strip, ch, LineSelectState[strip]);
    if (!c.isEmpty()) QueueCommand(c);
}

void TK2Frm::GlobalButtonClick(GlobalButton b)
{
    if (!ButtonControl) return;
    bool anyLocked = false;
    // A lock on any strip is passed on, along with this button's lit state.
    for (const CChannel& ch : Surface.Channel) anyLocked = anyLocked || ch.StripLocked != 0;
    const QString c = GlobalClick(b, Surface.GlobalButtonLit[b], anyLocked);
    if (!c.isEmpty()) QueueCommand(c);
}

void TK2Frm::MenuItemClick(PopupItem item)
{
    if (item == piForceFader) {
        // Sends '0' when the item is ticked and '1' when it is not, so each click asks for the
        // opposite.
        QueueCommand(FaderPopupPrefix + (MenuItem[piForceFader]->Ticked() ? QLatin1Char('0') : QLatin1Char('1')));
        return;
    }
    // An item fillPopup never filled has no set line and does nothing.
    if (ItemSetLine[item].isEmpty()) return;
    QueueCommand(ItemSetLine[item]);
    // The query follows the set line so the reply refreshes the state.
    QueueCommand(ItemQueryLine[item]);
}

void TK2Frm::ShowSurface()
{
    for (int k = 0; k < kStrips; ++k) {
        setPair(OnBtn[k], Surface.OnPair[k]);
        setPair(PflBtn[k], Surface.PflPair[k]);
        setPair(SelBtn[k], Surface.SelPair[k]);
        const FaderLook& look = Surface.Fader[k];
        TzBitmap* f = FaderImg[k];
        // The knob's picture changes only when its forced look changes or it has none.
        if (f->property("forced").toBool() != look.forced || f->BitMap().isNull()) {
            f->SetBitMap(FaderPicture(look.forced));
            f->setProperty("forced", look.forced);
        }
        // The knob being dragged keeps the pointer's position.
        if (m_dragStrip != k + 1) {
            f->move(f->x(), look.top);
            f->setProperty("Tag", look.tag);
        }
    }
    for (int b = 0; b < gbCount; ++b) setPair(GlobalBtn[b], Surface.GlobalPair[b]);
    // "lit" starts invalid, which reads as false, matching the dark pixmap makeLamp set, so an
    // unlit first state changes nothing.
    if (MuteLEDImg->property("lit").toBool() != Surface.MuteLamp) {
        MuteLEDImg->setProperty("lit", Surface.MuteLamp);
        MuteLEDImg->setPixmap(LampPicture(Surface.MuteLamp ? 2 : 0));
    }
    DigOutSyncLEDOn->setVisible(Surface.SyncLampOn);
    DigOutSyncLEDOff->setVisible(!Surface.SyncLampOn);
}

QString TK2Frm::ReadAlias(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (!DeviceIni) return defaultValue;
    // Stored aliases are unescaped; with no device file the default is returned.
    return UnescapeAlias(DeviceIni->ReadString(section, key, defaultValue));
}

void TK2Frm::LoadDeviceIni()
{
    // Only a plain serial number names a file; anything else (path
    // separators, "..", an empty reply) keeps the panel to its defaults.
    if (!SerialNamesDeviceFile(SerialNumber)) {
        DeviceIni.reset();
        LogDebug(QStringLiteral("No device file for the serial number \"") + SerialNumber + QLatin1Char('"'),
                 DeviceEngine::LogEvent);
        return;
    }
    // The file is "K2_<serial>.ini" in the data folder.
    const QString path = DataFilePath(QStringLiteral("K2_") + SerialNumber + QStringLiteral(".ini"));
    if (path.isEmpty()) return;
    DeviceIni = std::make_unique<TIniFile>(path);
    // Button Control is on only when the stored value is exactly "True"; a missing key reads
    // "False".
    ButtonControl = DeviceIni->ReadString(QStringLiteral("ButtonControl"), QStringLiteral("BC"), QStringLiteral("False"))
                    == QLatin1String("True");
    ButtonControl1->setChecked(ButtonControl);
    ApplyFaderDragMode();
    for (int strip = 1; strip <= kStrips; ++strip)
        ChAlias[strip - 1]->setText(ReadAlias(QStringLiteral("ChannelAlias"), QStringLiteral("C%1").arg(strip),
                                              QStringLiteral("Channel %1").arg(strip)));
    // Keys M1 to M4 belong to AUX 1, AUX 2, EXT 1 and EXT 2 in that order.
    const QLabel* monitors[4] = {AUX1Alias, AUX2Alias, EXT1Alias, EXT2Alias};
    const char* defaults[4] = {"AUX 1", "AUX 2", "EXT 1", "EXT 2"};
    for (int i = 0; i < 4; ++i)
        const_cast<QLabel*>(monitors[i])
            ->setText(ReadAlias(QStringLiteral("MonitorAlias"), QStringLiteral("M%1").arg(i + 1), QLatin1String(defaults[i])));
}

void TK2Frm::ButtonControl1Click()
{
    ButtonControl = !ButtonControl;
    // Saved only when a device file is loaded; otherwise the change lasts for the session.
    if (DeviceIni)
        DeviceIni->WriteString(QStringLiteral("ButtonControl"), QStringLiteral("BC"),
                               ButtonControl ? QStringLiteral("True") : QStringLiteral("False"));
    ButtonControl1->setChecked(ButtonControl);
    ApplyFaderDragMode();
}

void TK2Frm::ConnectToggle()
{
    // Disconnects when the lamp is amber or green or the engine is open, otherwise connects;
    // tickStarting and identityReply set the lamp after a connect.
    if (ConnectedLED->property("Tag").toInt() != 0 || engine()->isOpen()) {
        engine()->Disconnect();
        Connect1->setText(QStringLiteral("Connect"));
        showLinkLamp(0);
        MainFormPanel->setEnabled(false);
    } else {
        engine()->Connect();
        Connect1->setText(QStringLiteral("Disconnect"));
    }
}

void TK2Frm::Properties1Click()
{
    // A cancelled dialog changes nothing.
    if (!ExecCommSettings()) return;
    serialLink()->apply(ChosenCommSettings());
    // Applied settings then toggle the port: an open port closes, a closed one opens.
    ConnectToggle();
    serialLink()->save();
    SendPortSettings(LauncherWnd, this, serialLink()->portText());
}

void TK2Frm::ResetDeviceInfo()
{
    // The surface keeps its last picture; the link lamp shows the state.
    MainFormPanel->setEnabled(false);
    // Amber while the port is open, grey when closed.
    showLinkLamp(engine() && engine()->isOpen() ? 1 : 0);
}

void TK2Frm::ShowView(int) {}

void TK2Frm::PageLoadTick()
{
    // A configuration save takes over the tick.
    if (Config.ConfigSaving) {
        saveTick();
        return;
    }
    // A pin's table that never comes is asked for again, then given up.
    if (GpioLoadPending && LoadingPanel->isVisible()) {
        switch (PageLoadWatchdog.tick()) {
        case LoadWatchdog::Waiting: break;
        case LoadWatchdog::Requery:
            // Pins are 1-based, combo entries 0-based; the query is not queued twice.
            if (!engine()->queue().contains(QStringLiteral("GPI:%1?").arg(GPIOPinCombo->currentIndex() + 1))) QueryGpioSettings();
            break;
        case LoadWatchdog::GiveUp:
            GpioLoadPending = false;
            GpioPin = 0;
            LoadingPanel->hide();
            PageControl->setEnabled(true);
            MessageForm->Execute(QStringLiteral("GPIO Configuration"),
                                 QStringLiteral("Loading GPIO settings failed. Please check COM port settings and "
                                                "connectors and try again."),
                                 20);
            break;
        }
    }
    if (Batch.ChannelPageLoading) {
        bool complete = true;
        // The channel page fills once every mark is set.
        for (bool m : ChannelMarks) complete = complete && m;
        if (complete) {
            FillChannelPage();
        } else {
            // The GPIO, channel and system loads share one watchdog.
            switch (PageLoadWatchdog.tick()) {
            case LoadWatchdog::Waiting: break;
            case LoadWatchdog::Requery:
                if (ChannelRequery) ChannelRequery();
                break;
            case LoadWatchdog::GiveUp:
                Batch.ChannelPageLoading = false;
                MessageForm->Execute(QStringLiteral("Channel Configuration"),
                                     QStringLiteral("Loading channel configuration settings failed. Please check COM "
                                                    "port settings and connectors and try again."),
                                     20);
                LoadingPanel->hide();
                break;
            }
        }
    }
    if (Batch.SystemPageLoading) {
        bool complete = true;
        for (bool m : SystemMarks) complete = complete && m;
        if (complete) {
            FillSystemPage();
        } else {
            switch (PageLoadWatchdog.tick()) {
            case LoadWatchdog::Waiting: break;
            case LoadWatchdog::Requery:
                if (SystemRequery) SystemRequery();
                break;
            case LoadWatchdog::GiveUp:
                Batch.SystemPageLoading = false;
                MessageForm->Execute(QStringLiteral("System Setup"),
                                     QStringLiteral("Loading system settings failed. Please check COM port settings "
                                                    "and connectors and try again."),
                                     20);
                LoadingPanel->hide();
                break;
            }
        }
    }
}

void TK2Frm::PaintFormImage(QImage& picture)
{
    TSerialPanel::PaintFormImage(picture);
    // The inset reaches 4 pixels beyond each edge of the surface.
    SkinArt::DrawInset(picture, QRect(kSurfaceAt, QSize(kSurfaceW, kSurfaceH)).adjusted(-4, -4, 4, 4));
}
