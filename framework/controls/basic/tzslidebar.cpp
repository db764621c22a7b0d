/*
 * A slider that keeps a value in Min..Max and paints a groove, optional tick marks and a thumb
 * picture. thumbPicture builds the thumb once per style and colour into FThumb. The thumb's size
 * sets how far the groove is inset (TrackBounds) and how a value maps to a thumb position
 * (ThumbRect). Keys, drags and clicks all change the value through SetValue, which refuses
 * repeated or out-of-range values. Orientation follows the control's shape, is re-checked whenever
 * the size has changed, and SetOrientation overrides it until the next size change. Painting goes
 * through an off-screen image.
 */
#include "framework/controls/basic/tzslidebar.h"

#include "framework/controls/basic/pixeldraw.h"
#include "framework/controls/basic/steelpattern.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

namespace {

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kBlack(0, 0, 0);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Rounds to the nearest integer, halves to even.
int roundEven(double v) { return int(std::nearbyint(v)); }

void clearPolygon(QPainter& p, const QPolygon& poly)
{
    p.save();
    // With Source compositing the transparent brush replaces pixels; normal blending with
    // transparent would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::transparent);
    p.drawPolygon(poly);
    p.restore();
}

void fillPolygon(QPainter& p, const QPolygon& poly, const QColor& face)
{
    p.save();
    // The pen matches the face so the polygon's outline does not show a second colour.
    p.setPen(face);
    p.setBrush(face);
    p.drawPolygon(poly);
    p.restore();
}

// A raised block: white top and left, black bottom and right, grey inside them.
void raisedBlock(QPainter& p, int w, int h, const QColor& face)
{
    p.fillRect(0, 0, w, h, face);
    PixelPolyline(p, {{0, h - 1}, {0, 0}, {w - 1, 0}}, kWhite);
    PixelPolyline(p, {{w - 1, 0}, {w - 1, h - 1}, {-1, h - 1}}, kBlack);
    // The grey inner line sits one pixel inside the black bottom and right edges.
    PixelPolyline(p, {{w - 2, 1}, {w - 2, h - 2}, {0, h - 2}}, kGrey);
}

QImage thumbPicture(TzSlideBar::TThumbStyle style, const QColor& face)
{
    using S = TzSlideBar;
    QSize size;
    switch (style) {
    // Sizes per style; the square and hollow styles fall to the 20 by 20 default.
    case S::tsHorzHigh: case S::tsHorzLow: size = {20, 10}; break;
    case S::tsVertHigh: case S::tsVertLow: size = {10, 20}; break;
    case S::tsLeft: case S::tsRight: size = {27, 11}; break;
    case S::tsTop: case S::tsBottom: size = {11, 27}; break;
    case S::tsRound: case S::tsHorzRound: size = {15, 15}; break;
    default: size = {20, 20}; break;
    }
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent lets cut-out parts and the round thumb's corners show the groove
    // beneath.
    img.fill(Qt::transparent);
    QPainter p(&img);
    const int w = size.width(), h = size.height();

    switch (style) {
    case S::tsHorzHigh:
        p.fillRect(0, 0, w, h, face);
        PixelPolyline(p, {{0, 9}, {0, 0}, {19, 0}}, kGrey);
        PixelPolyline(p, {{0, 5}, {18, 5}, {18, 8}, {2, 8}}, kGrey);
        PixelPolyline(p, {{18, 2}, {18, 3}}, kGrey);
        PixelPolyline(p, {{19, 1}, {19, 9}, {0, 9}}, kBlack);
        PixelPolyline(p, {{1, 6}, {1, 8}}, kWhite);
        PixelPolyline(p, {{18, 1}, {1, 1}, {1, 4}, {18, 4}}, kWhite);
        break;
    case S::tsVertHigh:
        p.fillRect(0, 0, w, h, face);
        PixelPolyline(p, {{0, 19}, {0, 0}, {9, 0}, {5, 0}, {5, 18}, {2, 18}, {8, 18}, {8, 2}}, kGrey);
        PixelPolyline(p, {{1, 19}, {9, 19}, {9, 0}}, kBlack);
        PixelPolyline(p, {{6, 1}, {8, 1}}, kWhite);
        PixelPolyline(p, {{1, 18}, {1, 1}, {4, 1}, {4, 17}}, kWhite);
        break;
    case S::tsHorzLow:
        raisedBlock(p, w, h, face);
        PixelLine(p, {3, h / 2}, {w - 3, h / 2}, kGrey);
        break;
    case S::tsVertLow:
        raisedBlock(p, w, h, face);
        PixelLine(p, {w / 2, 3}, {w / 2, h - 3}, kGrey);
        break;
    case S::tsSquare:
    case S::tsSquarehollow:
    case S::tsSquarehollowHorz:
    case S::tsSquarehollowVert:
    case S::tsSquarehollowHLine:
    case S::tsSquarehollowVLine:
        raisedBlock(p, w, h, face);
        if (style == S::tsSquare)
            break;
        // Hollow styles punch a 14 by 14 window at 3,3 through to transparent and give it a sunken
        // edge. Horz and Vert add face-coloured triangles from opposite sides, and the Line
        // variants add a black line between them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(3, 3, 14, 14, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // the inner edge of the window, sunken
        PixelPolyline(p, {{2, 17}, {2, 2}, {18, 2}}, kGrey);
        PixelPolyline(p, {{17, 3}, {17, 17}, {2, 17}}, kWhite);
        if (style == S::tsSquarehollowHorz || style == S::tsSquarehollowHLine) {
            fillPolygon(p, QPolygon({{2, 5}, {6, 9}, {2, 13}}), face);
            fillPolygon(p, QPolygon({{16, 5}, {12, 9}, {16, 13}}), face);
        } else if (style == S::tsSquarehollowVert || style == S::tsSquarehollowVLine) {
            fillPolygon(p, QPolygon({{5, 2}, {9, 6}, {13, 2}}), face);
            fillPolygon(p, QPolygon({{5, 16}, {9, 12}, {13, 16}}), face);
        }
        if (style == S::tsSquarehollowHLine)
            PixelLine(p, {5, 9}, {13, 9}, kBlack);
        if (style == S::tsSquarehollowVLine)
            PixelLine(p, {9, 5}, {9, 13}, kBlack);
        break;
    case S::tsLeft:
        raisedBlock(p, w, h, face);
        // Arrow styles cut a notch from one end with Source compositing, then edge the slant with
        // lines to keep the bevel.
        clearPolygon(p, QPolygon({{0, 0}, {0, 10}, {7, 10}, {2, 5}, {7, 0}}));
        PixelLine(p, {2, 5}, {7, 0}, kWhite);
        PixelLine(p, {2, 5}, {7, 10}, kBlack);
        break;
    case S::tsRight:
        raisedBlock(p, w, h, face);
        clearPolygon(p, QPolygon({{19, 0}, {26, 0}, {26, 10}, {19, 10}, {24, 5}}));
        PixelLine(p, {19, 0}, {24, 5}, kBlack);
        PixelLine(p, {19, 10}, {24, 5}, kBlack);
        break;
    case S::tsTop:
        raisedBlock(p, w, h, face);
        clearPolygon(p, QPolygon({{0, 6}, {0, 0}, {10, 0}, {10, 6}, {5, 1}}));
        PixelLine(p, {0, 6}, {5, 1}, kWhite);
        PixelLine(p, {10, 6}, {5, 1}, kBlack);
        break;
    case S::tsBottom:
        raisedBlock(p, w, h, face);
        clearPolygon(p, QPolygon({{0, 20}, {5, 25}, {10, 20}, {10, 26}, {0, 26}}));
        PixelLine(p, {0, 20}, {5, 25}, kGrey);
        PixelLine(p, {10, 20}, {5, 25}, kBlack);
        break;
    case S::tsRound:
    case S::tsHorzRound: {
        // An antialiased disc with a white upper-left arc, a black lower-right arc and grey inner
        // arcs. The two vertical grip lines are drawn without smoothing so they stay sharp.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawEllipse(QRectF(0, 0, 15, 15));
        p.setBrush(Qt::NoBrush);
        const QRectF outer(0.5, 0.5, 14, 14), inner(1.5, 1.5, 12, 12);
        p.setPen(QPen(kWhite, 1));
        p.drawArc(outer, 45 * 16, 180 * 16);
        p.setPen(QPen(kBlack, 1));
        p.drawArc(outer, 225 * 16, 180 * 16);
        p.setPen(QPen(kGrey, 1));
        p.drawArc(inner, 225 * 16, 180 * 16);
        p.drawArc(inner, 45 * 16, 40 * 16);
        p.setRenderHint(QPainter::Antialiasing, false);
        PixelLine(p, {6, 2}, {6, 13}, kWhite);
        PixelLine(p, {8, 2}, {8, 13}, kGrey);
        break;
    }
    }
    return img;
}

} // namespace

TzSlideBar::TzSlideBar(QWidget* parent) : QWidget(parent)
{
    // StrongFocus lets the bar take keys, and mouse tracking makes OnMouseMove fire with no button
    // held.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FColor = palette().color(QPalette::Button);
    FFocusColor = palette().color(QPalette::Highlight);
    FNonFocusColor = palette().color(QPalette::Button);
    // The thumb must exist before any geometry call or paint, since both take sizes from it.
    BuildThumb();
    resize(100, 20);
}

void TzSlideBar::SetValue(int v)
{
    // A value outside the range is refused without a change event: a panel
    // that sends the bar's value on every change would otherwise send the old
    // value again for every out-of-range report of its unit.
    if (v == FValue || v < FMin || v > FMax)
        return;
    // The repaint comes before OnChange. At Min or Max, OnMinimum or OnMaximum follows OnChange.
    FValue = v;
    repaint();
    emit OnChange();
    if (FValue == FMin)
        emit OnMinimum();
    if (FValue == FMax)
        emit OnMaximum();
}

void TzSlideBar::SetMin(int v)
{
    // A Min at or above Max is ignored, and Value is not moved into the new range. SetMax below
    // keeps the same rule the other way.
    if (v < FMax && v != FMin) {
        FMin = v;
        repaint();
    }
}

void TzSlideBar::SetMax(int v)
{
    if (v > FMin && v != FMax) {
        FMax = v;
        repaint();
    }
}

// Each generated setter assigns its field and repaints only when the value differs.
#define VOK_SLIDE_SETTER(Name, Field, Type)  \
    void TzSlideBar::Set##Name(Type v)       \
    {                                         \
        if (Field != v) {                     \
            Field = v;                        \
            repaint();                        \
        }                                     \
    }
VOK_SLIDE_SETTER(SteelLook, FSteelLook, bool)
VOK_SLIDE_SETTER(TickSpace, FTickSpace, int)
VOK_SLIDE_SETTER(TickSize, FTickSize, int)
VOK_SLIDE_SETTER(TickWhere, FTickWhere, TBarTickStyle)
VOK_SLIDE_SETTER(FocusColor, FFocusColor, const QColor&)
VOK_SLIDE_SETTER(NonFocusColor, FNonFocusColor, const QColor&)
VOK_SLIDE_SETTER(Style, FStyle, TBarStyle)
#undef VOK_SLIDE_SETTER

// A hidden widget gets its resize event only when it is shown; the shape is
// looked at on every read so that a bar sized before it is shown is right too.
TzSlideBar::TOrientation TzSlideBar::Orientation() const
{
    if (FOrientedSize != size()) {
        FOrientedSize = size();
        // Example: 100x20 is horizontal and 20x100 is vertical; a square counts as horizontal.
        FOrientation = width() >= height() ? orHorizontal : orVertical;
    }
    return FOrientation;
}

void TzSlideBar::SetOrientation(TOrientation o)
{
    Orientation();   // settle a pending resize first, so the write is not lost to it
    if (FOrientation != o) {
        FOrientation = o;
        repaint();
    }
}

void TzSlideBar::SetStepPerTick(int step)
{
    step = qMax(1, step);   // the tick loop needs a positive step
    if (FStepPerTick != step) {
        FStepPerTick = step;
        repaint();
    }
}

void TzSlideBar::SetTickStyle(TzTickStyle s)
{
    FTickStyle = s;
    repaint();
}

void TzSlideBar::SetTicks(bool on)
{
    FTicks = on;
    repaint();
}

void TzSlideBar::SetThickness(int t)
{
    // A thickness outside 1..10 is ignored without a change.
    if (t >= 1 && t <= 10 && t != FThickness) {
        FThickness = t;
        repaint();
    }
}

void TzSlideBar::SetThumbStyle(TThumbStyle s)
{
    FThumbStyle = s;
    BuildThumb();
    repaint();
}

void TzSlideBar::SetColor(const QColor& c)
{
    FColor = c;
    // SetThumbStyle is reused so the thumb is rebuilt in the new face colour.
    SetThumbStyle(FThumbStyle);
}

void TzSlideBar::BuildThumb()
{
    FThumb = thumbPicture(FThumbStyle, FColor);
    // The half sizes give the thumb's centre for the click-to-step logic on release.
    FHalfW = FThumb.width() / 2;
    FHalfH = FThumb.height() / 2;
}

void TzSlideBar::TrackBounds(int& L, int& T, int& R, int& B) const
{
    const int tw = FThumb.width(), th = FThumb.height();
    if (IsVertical()) {
        // Across the bar, the groove is FThickness + 2 wide and centred. Along it, the groove runs
        // half a thumb in from each end so the thumb's centre can reach both ends. Example:
        // horizontal 100x20, thumb 20x10, thickness 4 gives L 10, R 90, T 7, B 12.
        L = (width() - FThickness) / 2 - 1;
        R = L + FThickness + 1;
        T = th / 2;
        B = height() - th + T;
    } else {
        L = tw / 2;
        R = width() - tw + L;
        T = (height() - FThickness) / 2 - 1;
        B = T + FThickness + 1;
    }
}

QRect TzSlideBar::ThumbRect() const
{
    const int tw = FThumb.width(), th = FThumb.height();
    const double span = double(FMax) - FMin;
    int left, top;
    if (IsVertical()) {
        // On a vertical bar Min is at the bottom. The offset is scaled by the thumb's travel over
        // the range, rounded half to even, and clamped to the bar. Example: width 100, thumb 20,
        // range 0..100, value 50 puts the left edge at 40.
        top = height() - roundEven((double(FValue) - FMin) * ((height() - th) / span)) - th;
        top = qBound(0, top, qMax(0, height() - th));
        left = (width() - tw) / 2;
    } else {
        left = roundEven((double(FValue) - FMin) * ((width() - tw) / span));
        left = qBound(0, left, qMax(0, width() - tw));
        top = (height() - th) / 2;
    }
    return QRect(left, top, tw, th);
}

void TzSlideBar::UpdateThumbRect()
{
    FThumbRect = ThumbRect();
}

int TzSlideBar::ValueFromPoint(int x, int y) const
{
    double f;
    // Uses the whole height or width, not the track, and measures a vertical bar from the bottom.
    // Points outside the control clamp to the range. Example: width 100, range 0..100, x 25 gives
    // 25.
    if (IsVertical())
        f = height() > 0 ? (double(height()) - y) / height() : 0.0;
    else
        f = width() > 0 ? double(x) / width() : 0.0;
    const qint64 v = FMin + qint64(roundEven(f * (double(FMax) - FMin)));
    return int(qBound(qint64(FMin), v, qint64(FMax)));
}

QColor TzSlideBar::TopLeftPen() const
{
    // Raised takes the light colour at top-left; every other style swaps the two.
    return FStyle == bsRaised ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
}

QColor TzSlideBar::BottomRightPen() const
{
    return FStyle == bsRaised ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
}

void TzSlideBar::paintEvent(QPaintEvent*)
{
    QImage off(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&off);
    if (FSteelLook)
        p.fillRect(off.rect(), SteelBrush());
    else
        p.fillRect(off.rect(), palette().color(QPalette::Window));

    int L, T, R, B;
    TrackBounds(L, T, R, B);
    const QColor tl = TopLeftPen(), br = BottomRightPen();
    PixelPolyline(p, {{R, T}, {L, T}, {L, B}}, tl);
    PixelPolyline(p, {{L, B}, {R, B}, {R, T - 1}}, br);
    // The inside is filled only when the groove is at least 3 pixels each way. It takes the focus
    // colour while the bar has focus.
    if (R - 1 >= L + 1 && B - 1 >= T + 1)
        p.fillRect(QRect(QPoint(L + 1, T + 1), QPoint(R - 1, B - 1)), hasFocus() ? FFocusColor : FNonFocusColor);

    if (FTicks) {
        const bool vertical = IsVertical();
        const int span = vertical ? height() - FThumb.height() : width() - FThumb.width();
        const qint64 range = qint64(FMax) - FMin;
        // Pixels per unit of value over the thumb's travel, matching ThumbRect. Example: width
        // 100, thumb 20, range 0..100 gives 0.8, so value 50 ticks at L + 40.
        const double scale = range > 0 ? double(span) / double(range) : 0.0;
        const bool right = FTickWhere == ttsRight || FTickWhere == ttsBoth;
        const bool left = FTickWhere == ttsLeft || FTickWhere == ttsBoth;
        int n = 0;
        // v is 64-bit so v += step cannot overflow near the int limit. Ticks stop at the last step
        // at or below Max: range 0..10 with step 3 gives 0, 3, 6 and 9. A tick that lands exactly
        // on Max is pinned to the groove's end.
        for (qint64 v = FMin; v <= FMax; v += FStepPerTick, ++n) {
            int pos;
            if (vertical)
                pos = v == FMax ? T : B - int(std::trunc(double(v - FMin) * scale)) - 1;
            else
                pos = v == FMax ? R - 1 : L + int(std::trunc(double(v - FMin) * scale));
            // In owner-draw mode the bar draws nothing. It emits one call per side, with a point
            // FTickSpace off the groove, true for the left or top side, and the tick's index.
            if (FTickStyle == tsOwnerDraw) {
                if (right)
                    emit OnOwnerDraw(&p, vertical ? R + FTickSpace : pos, vertical ? pos : B + FTickSpace, false, n);
                if (left)
                    emit OnOwnerDraw(&p, vertical ? L - FTickSpace : pos, vertical ? pos : T - FTickSpace, true, n);
                continue;
            }
            // Each tick is two one-pixel lines, the top-left pen and then the bottom-right pen
            // beside it. "right" means below a horizontal bar and "left" means above it.
            if (vertical) {
                if (right) {
                    PixelLine(p, {R + FTickSpace, pos}, {R + FTickSpace + FTickSize, pos}, tl);
                    PixelLine(p, {R + FTickSpace, pos + 1}, {R + FTickSpace + FTickSize, pos + 1}, br);
                }
                if (left) {
                    PixelLine(p, {L - FTickSpace, pos}, {L - FTickSpace - FTickSize, pos}, tl);
                    PixelLine(p, {L - FTickSpace, pos + 1}, {L - FTickSpace - FTickSize, pos + 1}, br);
                }
            } else {
                if (right) {
                    PixelLine(p, {pos, B + FTickSpace}, {pos, B + FTickSpace + FTickSize}, tl);
                    PixelLine(p, {pos + 1, B + FTickSpace}, {pos + 1, B + FTickSpace + FTickSize}, br);
                }
                if (left) {
                    PixelLine(p, {pos, T - FTickSpace}, {pos, T - FTickSpace - FTickSize}, tl);
                    PixelLine(p, {pos + 1, T - FTickSpace}, {pos + 1, T - FTickSpace - FTickSize}, br);
                }
            }
        }
    }

    // The stored thumb rectangle is refreshed here so mouse hit tests match what was last drawn.
    UpdateThumbRect();
    p.drawImage(FThumbRect.topLeft(), FThumb);
    p.end();

    QPainter w(this);
    w.drawImage(0, 0, off);
}

void TzSlideBar::keyPressEvent(QKeyEvent* e)
{
    // A page step is a tenth of the range and at least 1; range 0..255 gives 25. PageUp and
    // PageDown stop at the ends rather than overshoot, which SetValue would refuse.
    const int step = qMax(1, int((qint64(FMax) - FMin) / 10));
    switch (e->key()) {
    case Qt::Key_PageUp:
        SetValue(qint64(FValue) + step < FMax ? FValue + step : FMax);
        break;
    case Qt::Key_PageDown:
        SetValue(qint64(FValue) - step > FMin ? FValue - step : FMin);
        break;
    case Qt::Key_Home:
        SetValue(FMin);
        break;
    case Qt::Key_End:
        SetValue(FMax);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Left and Down lower the value and Up and Right raise it, whichever way the bar lies.
        if (FValue > FMin)
            SetValue(FValue - 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        if (FValue < FMax)
            SetValue(FValue + 1);
        break;
    default:
        emit OnKeyDown(e->key(), e->modifiers());
        QWidget::keyPressEvent(e);   // lets Tab and friends through
        return;
    }
    // Handled keys report OnKeyDown after the value has changed and are consumed.
    emit OnKeyDown(e->key(), e->modifiers());
    e->accept();
}

void TzSlideBar::keyReleaseEvent(QKeyEvent* e)
{
    emit OnKeyUp(e->key(), e->modifiers());
    QWidget::keyReleaseEvent(e);
}

void TzSlideBar::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    FMoved = false;
    setFocus(Qt::MouseFocusReason);
    UpdateThumbRect();
    // A drag starts only on the thumb; a press elsewhere is settled on release.
    FDragging = FThumbRect.contains(pt);
    if (FDragging) {
        // Remembered without JumpToMouse too, so that a press alone never moves the thumb.
        FPressPos = IsVertical() ? pt.y() : pt.x();
        if (FJumpToMouse)
            SetValue(ValueFromPoint(pt.x(), pt.y()));
    }
    emit OnMouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TzSlideBar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if ((e->buttons() & Qt::LeftButton) && FDragging) {
        FMoved = true;
        // The value follows the pointer only while the pointer is off the press coordinate along
        // the bar's axis.
        if ((IsVertical() ? pt.y() : pt.x()) != FPressPos)
            SetValue(ValueFromPoint(pt.x(), pt.y()));
    }
    emit OnMouseMove(e->modifiers(), pt.x(), pt.y());
}

void TzSlideBar::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    emit OnMouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    if (e->button() == Qt::LeftButton) {
        // Only the left button changes the value. A drag ends at the pointer's value. A click off
        // the thumb steps one toward the click side; on a vertical bar, above the centre means +1
        // because Min is at the bottom.
        int newValue = FValue;
        if (FDragging) {
            newValue = ValueFromPoint(pt.x(), pt.y());
        } else {
            FMoved = true;
            UpdateThumbRect();
            if (IsVertical()) {
                const int centre = FThumbRect.top() + FHalfH;
                newValue = pt.y() < centre ? FValue + 1 : pt.y() > centre ? FValue - 1 : FValue;
            } else {
                const int centre = FThumbRect.left() + FHalfW;
                newValue = pt.x() > centre ? FValue + 1 : pt.x() < centre ? FValue - 1 : FValue;
            }
        }
        // A press and release on the thumb with no move in between leaves the value alone.
        if (FMoved) {
            // The bound keeps a ±1 step at the ends from being refused by SetValue.
            SetValue(qBound(FMin, newValue, FMax));
            repaint();
        }
    }
    // The drag ends on any button. OnMouseUp came before the value change and OnMouseUpTwo comes
    // after it.
    FDragging = false;
    emit OnMouseUpTwo(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TzSlideBar::resizeEvent(QResizeEvent* e)
{
    // The orientation is re-derived from the new size.
    Orientation();
    QWidget::resizeEvent(e);
}

void TzSlideBar::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // The groove's fill depends on focus, so a focus change repaints.
    repaint();
}

void TzSlideBar::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    repaint();
}

void TzSlideBar::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    // With AutoFocus, hovering takes focus whenever the bar can accept it.
    if (FAutoFocus && !hasFocus() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    emit OnMouseEnter();
}

void TzSlideBar::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit OnMouseLeave();
}
