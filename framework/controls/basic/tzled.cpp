/*
 * Paints a lamp at scale q (width / 17, kept within 1..6) into an off-screen image, then copies it
 * to the widget in one draw. The colour comes from the table by LEDColor and the lit flag; for
 * lctUser it is also passed to the owner's callback. Blinking uses a QTimer owned by the lamp that
 * flips the lit state on each tick. SetBlink and SetBlinkInterval delete the old timer before
 * making a new one, so at most one exists. Each flip goes through SetEnabled, so every tick also
 * emits OnChange.
 */
#include "framework/controls/basic/tzled.h"

#include "framework/controls/basic/steelpattern.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {

// The table is indexed by LedColorType's value, so its nine rows follow the enum's order.
struct LedPair { QRgb lit, dark; };
// Lit and dark colour of each LEDColor (lctUser starts from red).
const LedPair kPairs[] = {
    {qRgb(0xFF, 0x00, 0x00), qRgb(0x80, 0x00, 0x00)},   // red
    {qRgb(0x00, 0x00, 0xFF), qRgb(0x00, 0x00, 0x80)},   // blue
    {qRgb(0x00, 0xFF, 0x00), qRgb(0x00, 0x80, 0x00)},   // green
    {qRgb(0xFF, 0xFF, 0x00), qRgb(0x80, 0x80, 0x00)},   // yellow
    {qRgb(0xFF, 0x00, 0xFF), qRgb(0x80, 0x00, 0x80)},   // magenta
    {qRgb(0xC0, 0xC0, 0xC0), qRgb(0x00, 0x00, 0x00)},   // grey
    {qRgb(0x00, 0xFF, 0xFF), qRgb(0x00, 0x80, 0x80)},   // cyan
    {qRgb(0xFF, 0xFF, 0xFF), qRgb(0x80, 0x80, 0x80)},   // white
    {qRgb(0xFF, 0x00, 0x00), qRgb(0x80, 0x00, 0x00)},   // user
};

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGray(0x80, 0x80, 0x80);

// Angle in 1/16 degree, counter-clockwise from 3 o'clock, of the direction from
// the centre of the bounding box to (x, y).
int angleTo(const QRectF& box, double x, double y)
{
    const QPointF c = box.center();
    // y is negated because screen y grows downward while Qt's angles turn counter-clockwise.
    // Example: a point straight above the centre gives 90 degrees, returned as 1440.
    const double deg = std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
    return int(std::lround(deg * 16.0));
}

// An arc on the ellipse of box from the direction of (x1, y1) counter-clockwise
// to the direction of (x2, y2), as the desktop's arc drawing takes it.
void arcCCW(QPainter& p, const QRectF& box, double x1, double y1, double x2, double y2)
{
    const int a1 = angleTo(box, x1, y1), a2 = angleTo(box, x2, y2);
    int span = a2 - a1;
    // Whole turns are added until the span is positive, so equal directions draw a full ring
    // instead of nothing. Example: a1 1440, a2 0 gives span 4320, which is 270 degrees.
    while (span <= 0)
        span += 360 * 16;
    p.drawArc(box, a1, span);
}

QRectF ltrb(double l, double t, double r, double b) { return QRectF(l, t, r - l, b - t); }

} // namespace

TzLed::TzLed(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(17, 17);
}

// Any value outside 0..8 is clamped before indexing the table.
QColor TzLed::LitColor(LedColorType c) { return QColor(kPairs[qBound(0, int(c), 8)].lit); }
QColor TzLed::DarkColor(LedColorType c) { return QColor(kPairs[qBound(0, int(c), 8)].dark); }

// Example: width 17 gives 1, 40 gives 2, 10 gives 1, and 200 is capped at 6.
int TzLed::ScaleFor(int width) { return qBound(1, width / 17, 6); }

void TzLed::SetEnabled(bool lit)
{
    // Setting the same state again neither repaints nor emits OnChange.
    if (lit == FEnabled)
        return;
    FEnabled = lit;
    repaint();
    emit OnChange();
}

void TzLed::SetLEDColor(LedColorType c)
{
    FLEDColor = c;
    repaint();
}

void TzLed::SetLedStyle(LedStyleType s)
{
    if (s != FLedStyle) {
        FLedStyle = s;
        update();
    }
}

void TzLed::SetSteelLook(bool on)
{
    FSteelLook = on;
    update();
}

void TzLed::FreeTimer()
{
    // Deleting null does nothing. Clearing the pointer makes BlinkTimer report no timer.
    delete FTimer;
    FTimer = nullptr;
}

void TzLed::CreateTimer()
{
    // The timer is parented to the lamp, so it is also destroyed with it.
    FTimer = new QTimer(this);
    FTimer->setInterval(FBlinkInterval);
    connect(FTimer, &QTimer::timeout, this, &TzLed::BlinkTick);
    FTimer->start();
}

void TzLed::SetBlink(bool on)
{
    if (on == FBlink)
        return;
    FreeTimer();
    FBlink = on;
    if (FBlink)
        CreateTimer();
    repaint();
}

void TzLed::SetBlinkInterval(int ms)
{
    if (ms == FBlinkInterval)
        return;
    FreeTimer();
    FBlinkInterval = ms;
    // A new interval restarts the timer only while blinking; otherwise it is just stored for a
    // later SetBlink(true).
    if (FBlink)
        CreateTimer();
    repaint();
}

void TzLed::BlinkTick()
{
    SetEnabled(!FEnabled);
}

void TzLed::StopBlink()
{
    // The lamp goes dark first, then its timer is deleted.
    SetEnabled(false);
    FreeTimer();
}

QColor TzLed::CurrentColor()
{
    QColor c = FEnabled ? LitColor(FLEDColor) : DarkColor(FLEDColor);
    if (FLEDColor == lctUser) {
        // The callback may overwrite c; its default is the table's pair, which is red for lctUser.
        const zcGetColor& ask = FEnabled ? OnGetOnColor : OnGetOffColor;
        if (ask)
            ask(this, c);
    }
    return c;
}

void TzLed::paintEvent(QPaintEvent*)
{
    const int W = width(), H = height();
    const int q = ScaleFor(W);
    // The highlight pen is half the scale and at least 1 pixel.
    const int f = qMax(1, q / 2);
    QImage off(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&off);
    // Outside the lamp the steel pattern or the parent's window colour shows, which fills the
    // corners around a round lamp.
    if (FSteelLook)
        p.fillRect(off.rect(), SteelBrush());
    else
        p.fillRect(off.rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                              : palette().color(QPalette::Window));

    const QColor c = CurrentColor();
    const QBrush roundFill(c);
    // Rings one pixel wide are drawn on whole pixels: smoothed, each would
    // grey a second row of the little face inside them.
    const bool smooth = q > 1;
    // Outlines sit half a pen inside the box so the lamp keeps its full size.
    auto ellipseIn = [](double l, double t, double r, double b, double pen) {
        const double h = pen / 2.0;
        return ltrb(l + h, t + h, r - h, b - h);
    };

    // The highlight's end points are laid out for a lamp 17 scale steps
    // wide; on a smaller one (the scale cannot go below 1) its arcs would
    // wrap round the whole face and hide the lamp's colour.
    auto highlight = [&] {
        if (W < 17 * q || H < 17 * q)
            return;
        p.setBrush(Qt::NoBrush);
        // Three arcs on one ellipse inset 4q: grey toward the lower right, then white and a silver
        // arc drawn over it, which ends in a slightly different direction.
        const QRectF box = ellipseIn(4 * q, 4 * q, W - 4 * q, H - 4 * q, f);
        p.setPen(QPen(kGray, f));
        arcCCW(p, box, W - 4 * q, H - 2 * q, W - 4 * q, H - 9 * q);
        p.setPen(QPen(Qt::white, f));
        arcCCW(p, box, 8 * q, 0, 7 * q, 9 * q);
        p.setPen(QPen(kSilver, f));
        arcCCW(p, box, 8 * q, 0, 7 * q, 8 * q);
    };

    switch (FLedStyle) {
    case lstSimpleRound:
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setBrush(roundFill);
        p.setPen(QPen(Qt::black, q));
        p.drawEllipse(ellipseIn(0, 0, W, H, q));
        highlight();
        break;
    case lstRound: {
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setBrush(roundFill);
        p.setPen(QPen(Qt::black, q));
        // lstRound: a black outer ring, then a silver ring one scale step in, with a grey arc over
        // its lower-right half.
        p.drawEllipse(ellipseIn(0, 0, W, H, q));
        p.setPen(QPen(kSilver, q));
        p.drawEllipse(ellipseIn(q, q, W - q, H - q, q));
        const QRectF ring = ellipseIn(q, q, W - q, H - q, q);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kGray, q));
        arcCCW(p, ring, q, H - q, W - q, q);
        p.setBrush(roundFill);
        p.setPen(QPen(Qt::black, q));
        // The coloured face sits 2q in with a black rim. The pen stays black, so the four short
        // arcs below cross the ring at its top, bottom, left and right middles, each 3q either
        // side of the centre line.
        p.drawEllipse(ellipseIn(2 * q, 2 * q, W - 2 * q, H - 2 * q, q));
        p.setBrush(Qt::NoBrush);
        const int cx = W / 2, cy = H / 2;
        arcCCW(p, ring, cx + 3 * q, q, cx - 3 * q, q);
        arcCCW(p, ring, cx - 3 * q, H - q, cx + 3 * q, H - q);
        arcCCW(p, ring, q, cy - 3 * q, q, cy + 3 * q);
        arcCCW(p, ring, W - q, cy + 3 * q, W - q, cy - 3 * q);
        highlight();
        break;
    }
    case lstSquare: {
        // lstSquare fills the whole control with the lamp colour first; the outlines and bevel are
        // drawn over it.
        p.fillRect(0, 0, W, H, c);
        const double h = q / 2.0;
        auto outline = [&](int l, int t, int r, int b, const QColor& col) {
            p.setPen(QPen(col, q, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            // The offsets of half a pen place a q-wide stroke on whole pixels inside the given
            // edges.
            p.drawPolygon(QPolygonF({QPointF(l + h - 0.5, t + h - 0.5), QPointF(r + 0.5 - h, t + h - 0.5),
                                     QPointF(r + 0.5 - h, b + 0.5 - h), QPointF(l + h - 0.5, b + 0.5 - h)}));
        };
        // Two black outlines with the bevel between them: silver along the left and top, grey
        // along the right and bottom.
        outline(q - 1, q - 1, W - 1, H - 1, Qt::black);
        outline(3 * q - 1, 3 * q - 1, W - 2 * q - 1, H - 2 * q - 1, Qt::black);
        p.setPen(QPen(kSilver, q, Qt::SolidLine, Qt::FlatCap));
        p.drawPolyline(QPolygonF({QPointF(2 * q - 1 + 0.5, H - q - 1 + 0.5), QPointF(2 * q - 1 + 0.5, 2 * q - 1 + 0.5),
                                  QPointF(W - 2 * q + 1 + 0.5, 2 * q - 1 + 0.5)}));
        p.setPen(QPen(kGray, q, Qt::SolidLine, Qt::FlatCap));
        p.drawPolyline(QPolygonF({QPointF(W - q - 1 + 0.5, 3 * q - 1 + 0.5), QPointF(W - q - 1 + 0.5, H - q - 1 + 0.5),
                                  QPointF(2 * q - 1 + 0.5, H - q - 1 + 0.5)}));
        auto block = [&](int x1, int y1, int x2, int y2, const QColor& col) {
            // The corners may come in any order, and the larger edges are exclusive. Example:
            // (W-4q,H-4q) and (W-6q,H-5q) fill a block 2q wide and q tall.
            p.fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2) - 1, qMax(y1, y2) - 1)), col);
        };
        block(W - 4 * q, H - 4 * q, W - 6 * q, H - 5 * q, kGray);
        block(W - 7 * q, H - 4 * q, W - 9 * q, H - 5 * q, kGray);
        block(4 * q, 4 * q, 6 * q, 5 * q, Qt::white);
        block(7 * q, 4 * q, 9 * q, 5 * q, kSilver);
        break;
    }
    }
    // The off-screen image is fully painted first, which covers every pixel the opaque-paint
    // attribute promises.
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, off);
    w.end();
    emit OnPaint();
}

void TzLed::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    emit OnMouseEnter();
}

void TzLed::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit OnMouseLeave();
}

void TzLed::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    // A click counts only when the left button is released inside the lamp.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit OnClick();
}

void TzLed::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit OnDblClick();
}
