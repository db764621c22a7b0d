/*
 * Draws a flat slider as an image: a gradient groove, a gradient thumb and tick marks, coloured
 * from one of six schemes or colour by colour. computeGeometry derives the thumb size, the track
 * length and both rectangles from the widget size, the orientation and m_thumbOffset. Each change
 * of range, position, orientation or size runs it, maps the position to an offset, then runs it
 * again so the thumb rectangle follows the new offset. Mouse events move m_thumbState between over
 * (1), held (2) and at rest (3); a move while held sets the offset from the pointer, snaps it to a
 * value and emits changed.
 */
#include "panels/k2mixer/controls/xitrackbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Halves go to the even neighbour.
int roundEven(double x) { return int(std::nearbyint(x)); }

// clBtnFace becomes a fixed light grey; any other value has its top byte dropped before
// conversion.
QColor colorOf(TColorRef c)
{
    if (c == TXiTrackBar::clBtnFace) return QColor(240, 240, 240);
    return ColorFromRef(c & 0xFFFFFF);
}

// One colour per part; the field order is the order of each row of kSchemes.
struct Scheme {
    TColorRef tick, slideBorder, slideFace, slideGrad, thumbBorder, thumbFace, thumbGrad, overBorder, overFace,
        overGrad, downBorder, downFace, downGrad;
};
// Indexed by scheme minus one, because csCustom has no row.
const Scheme kSchemes[6] = {
    {0x006A9D, 0x0082BF, 0x28B9FF, 0xBBE9FF, 0x005B88, 0x8CDAFF, 0x0093D9, 0x005680, 0x5ECBFF, 0x007BB7, 0x005680,
     0x0083C1, 0x1AB5FF},
    {0x1D9A4B, 0x20A452, 0x3ED978, 0xC1F4D6, 0x126732, 0x82E8AA, 0x21AB55, 0x156F37, 0x7CE7A7, 0x1E954A, 0x156F37,
     0x20A251, 0x5EE193},
    {0x888888, 0x727272, 0xC0C0C0, 0xEAEAEA, 0x616161, 0xE1E1E1, 0xA3A3A3, 0x747474, 0xD1D1D1, 0x959595, 0x747474,
     0x999999, 0xC1C1C1},
    {0xC88D2D, 0xF47A00, 0xFFBA75, 0xFFE9D2, 0xC66300, 0xFFD9B3, 0xFF9224, 0xB35900, 0xFFCF9F, 0xF97C00, 0xB35900,
     0xFF8C1A, 0xFFBF80},
    {0x5B5BFF, 0x4242FF, 0x8282FF, 0xC6DBFF, 0x0000D7, 0x9DC2FF, 0x6666FF, 0x0000D7, 0x8CB8FF, 0x5151FF, 0x0000D7,
     0x6666FF, 0x8CB8FF},
    {0x00A4A4, 0x0077AA, 0x1AD9FB, 0xDAFAFE, 0x004F84, 0xC6FFFF, 0x00B8E6, 0x004F84, 0x6AFFFF, 0x009CC4, 0x004F84,
     0x00B8E6, 0x91E9FF},
};

// Lines of a gradient from a to b, one per row (rows) or per column.
void gradient(QPainter& p, const QRect& r, const QColor& a, const QColor& b, bool rows)
{
    // The step i / n never reaches 1, so the last line stops one step short of b: red 0 to 100
    // over 4 rows gives 0, 25, 50, 75. An empty rectangle draws nothing.
    const int n = rows ? r.height() : r.width();
    for (int i = 0; i < n; ++i) {
        auto mix = [&](int ca, int cb) { return roundEven(ca + double(cb - ca) * i / n); };
        const QColor c(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
        if (rows) p.fillRect(r.left(), r.top() + i, r.width(), 1, c);
        else p.fillRect(r.left() + i, r.top(), 1, r.height(), c);
    }
}

// Outline of (L, T, R, B) with R and B exclusive.
void outline(QPainter& p, const QRect& r, const QColor& c)
{
    // QRect's right() and bottom() are the last pixels inside, so for a rectangle from ltrb the
    // outline sits just inside the exclusive R and B.
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(r.left(), r.top(), r.width(), 1, c);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.left(), r.top(), 1, r.height(), c);
    p.fillRect(r.right(), r.top(), 1, r.height(), c);
}

void corners(QPainter& p, const QRect& r, const QColor& back)
{
    // Paints the four corner pixels in the background colour, so the outline looks rounded.
    for (const QPoint& pt : {r.topLeft(), r.bottomLeft(), r.topRight(), r.bottomRight()}) p.fillRect(pt.x(), pt.y(), 1, 1, back);
}

// (L, T, R, B) with exclusive R and B as a QRect.
QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

} // namespace

// The size is set before computeGeometry so the first geometry uses 100 x 28. Mouse tracking sends
// moves without a button to mouseMoveEvent, which keeps the hover state.
TXiTrackBar::TXiTrackBar(QWidget* parent) : QWidget(parent)
{
    resize(100, 28);
    SetColorScheme(csDesert);
    setMouseTracking(true);
    computeGeometry();
}

// Maps a property index to the member that holds it. Any value outside the listed cases gets a
// static dummy, reset to 0 on each call: Color then reads 0, and SetColor writes into the dummy.
TColorRef& TXiTrackBar::slot(ColorIndex index)
{
    static TColorRef none = 0;
    switch (index) {
    case ciBack: return m_back;
    case ciTick: return m_tick;
    case ciDisabledTick: return m_disabledTick;
    case ciSlideBorder: return m_slide[0];
    case ciSlideFace: return m_slide[1];
    case ciSlideGrad: return m_slide[2];
    case ciDisabledSlideBorder: return m_disabledSlide[0];
    case ciDisabledSlideFace: return m_disabledSlide[1];
    case ciDisabledSlideGrad: return m_disabledSlide[2];
    case ciDisabledThumbBorder: return m_disabledThumb[0];
    case ciDisabledThumbFace: return m_disabledThumb[1];
    case ciDisabledThumbGrad: return m_disabledThumb[2];
    case ciThumbBorder: return m_thumb[0];
    case ciThumbFace: return m_thumb[1];
    case ciThumbGrad: return m_thumb[2];
    case ciOverThumbBorder: return m_overThumb[0];
    case ciOverThumbFace: return m_overThumb[1];
    case ciOverThumbGrad: return m_overThumb[2];
    case ciDownThumbBorder: return m_downThumb[0];
    case ciDownThumbFace: return m_downThumb[1];
    case ciDownThumbGrad: return m_downThumb[2];
    }
    none = 0;
    return none;
}

// slot is not const, but here its result is only read.
TColorRef TXiTrackBar::Color(ColorIndex index) const { return const_cast<TXiTrackBar*>(this)->slot(index); }

void TXiTrackBar::SetColor(ColorIndex index, TColorRef value)
{
    slot(index) = value;
    m_scheme = csCustom;
    update();
}

void TXiTrackBar::SetColorScheme(TColorScheme s)
{
    // csCustom is recorded, but it returns before the colours, so they stay as they were.
    m_scheme = s;
    if (s < csDesert || s > csSun) return;
    const Scheme& c = kSchemes[s - 1];
    m_back = clBtnFace;
    m_disabledTick = 0xC0C0C0;
    m_disabledSlide[0] = 0xBEBEBE;
    m_disabledSlide[1] = 0xD8D8D8;
    m_disabledSlide[2] = 0xE8E8E8;
    m_disabledThumb[0] = 0xB5B5B5;
    m_disabledThumb[1] = 0xEAEAEA;
    m_disabledThumb[2] = 0xCFCFCF;
    m_tick = c.tick;
    m_slide[0] = c.slideBorder;
    m_slide[1] = c.slideFace;
    m_slide[2] = c.slideGrad;
    m_thumb[0] = c.thumbBorder;
    m_thumb[1] = c.thumbFace;
    m_thumb[2] = c.thumbGrad;
    m_overThumb[0] = c.overBorder;
    m_overThumb[1] = c.overFace;
    m_overThumb[2] = c.overGrad;
    m_downThumb[0] = c.downBorder;
    m_downThumb[1] = c.downFace;
    m_downThumb[2] = c.downGrad;
    update();
}

int TXiTrackBar::offsetOf(int position) const
{
    // A range of one value has nowhere to go: the thumb stays at the start.
    if (m_max == m_min) return 0;
    // Example: track 90, range 0..10, position 3 gives 90 / 10 * 3 = 27.
    return roundEven(double(m_trackLength) / (m_max - m_min) * (position - m_min));
}

int TXiTrackBar::positionOf(int offset) const
{
    if (m_max == m_min || m_trackLength <= 0) return m_min;
    // Example: offset 40, track 90, range 0..10 gives 400 / 90 = 4.44, rounded to 4.
    return roundEven(double(m_max - m_min) * offset / m_trackLength) + m_min;
}

void TXiTrackBar::computeGeometry()
{
    const int w = width(), h = height();
    // Example, horizontal 100 x 28: thumb length 20 (4 pixels free above and below), width 10,
    // track 90, so an offset of 90 puts the thumb flush with the right edge. The slide spans rows
    // 10 to 18.
    if (m_orientation == trHorizontal) {
        m_thumbLength = h - 8;
        m_thumbWidth = m_thumbLength / 2;
        m_trackLength = w - m_thumbWidth;
        m_thumbRect = ltrb(m_thumbOffset, 4, m_thumbOffset + m_thumbWidth, 4 + m_thumbLength);
        m_slideRect = ltrb(0, h / 3 + 1, w, h - (h / 3 + 1));
    } else {
        m_thumbLength = w - 8;
        m_thumbWidth = m_thumbLength / 2;
        m_trackLength = h - m_thumbWidth;
        m_thumbRect = ltrb(4, m_thumbOffset, 4 + m_thumbLength, m_thumbOffset + m_thumbWidth);
        m_slideRect = ltrb(w / 3 + 1, 0, w - (w / 3 + 1), h);
    }
}

void TXiTrackBar::SetPosition(int v)
{
    // With a maximum below the minimum, the upper bound becomes the minimum, so the position is
    // the minimum.
    m_position = qBound(m_min, v, qMax(m_min, m_max));
    // The first pass brings the track length up to date for offsetOf; the second rebuilds the
    // thumb rectangle at the new offset.
    computeGeometry();
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    update();
    emit changed(m_position);
}

void TXiTrackBar::SetMin(int v)
{
    // Only the lower bound is enforced here, and changed is not emitted even when the position
    // moves.
    m_min = v;
    if (m_position < v) m_position = v;
    computeGeometry();
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    update();
}

void TXiTrackBar::SetMax(int v)
{
    m_max = v;
    if (m_position > v) m_position = v;
    computeGeometry();
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    update();
}

// These only repaint: Render reads them each time.
void TXiTrackBar::SetFrequency(int v) { m_frequency = v; update(); }
void TXiTrackBar::SetTickMarks(TTickMark v) { m_tickMarks = v; update(); }
void TXiTrackBar::SetTickStyle(TTickStyle v) { m_tickStyle = v; update(); }
void TXiTrackBar::SetSmoothCorners(bool v) { m_smoothCorners = v; update(); }

void TXiTrackBar::SetOrientation(TTrackBarOrientation v)
{
    m_orientation = v;
    computeGeometry();
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    update();
}

QImage TXiTrackBar::Render()
{
    const int w = width(), h = height();
    const bool enabled = isEnabled();
    QColor back = colorOf(m_back);
    QColor slideFace = colorOf(enabled ? m_slide[1] : m_disabledSlide[1]);
    QColor slideGrad = colorOf(enabled ? m_slide[2] : m_disabledSlide[2]);
    QColor slideBorder = colorOf(enabled ? m_slide[0] : m_disabledSlide[0]);
    QColor tick = colorOf(enabled ? m_tick : m_disabledTick);
    QColor thumbFace(Qt::black), thumbGrad(Qt::black), thumbBorder(Qt::black);
    // Hover, held and rest pick their colour sets; any other state leaves the thumb black.
    // Disabled overrides them all.
    const TColorRef* thumb = m_thumbState == 1 ? m_overThumb : m_thumbState == 2 ? m_downThumb
                             : m_thumbState == 3 ? m_thumb : nullptr;
    if (!enabled) thumb = m_disabledThumb;
    if (thumb) {
        thumbBorder = colorOf(thumb[0]);
        thumbFace = colorOf(thumb[1]);
        thumbGrad = colorOf(thumb[2]);
    }

    QImage img(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
    img.fill(back);
    QPainter p(&img);
    computeGeometry();
    // In vertical orientation a paint snaps position and offset to the nearest value, without
    // emitting changed.
    if (m_orientation == trVertical) {
        // The thumb snaps to the nearest value.
        m_position = positionOf(m_thumbOffset);
        m_thumbOffset = offsetOf(m_position);
        computeGeometry();
    }
    const bool horizontal = m_orientation == trHorizontal;
    // The slide's gradient runs top to bottom when horizontal, the thumb's across the track.
    gradient(p, m_slideRect, slideFace, slideGrad, horizontal);
    outline(p, m_slideRect, slideBorder);
    if (m_smoothCorners) corners(p, m_slideRect, back);
    gradient(p, m_thumbRect, thumbFace, thumbGrad, !horizontal);
    outline(p, m_thumbRect, thumbBorder);
    if (m_smoothCorners) corners(p, m_thumbRect, back);

    const int span = m_max - m_min;
    // tsManual keeps only the two ends. A frequency of 0 marks every value, and the last value is
    // always marked: span 10, frequency 3 gives ticks at 0, 3, 6, 9 and 10.
    if (span >= 0 && m_tickStyle != tsNone) {
        for (int i = 0; i <= span; ++i) {
            if (m_tickStyle == tsManual && i != 0 && i != span) continue;
            if (!(i == span || m_frequency == 0 || i % m_frequency == 0)) continue;
            const double pos = span == 0 ? 0.0 : double(i) * m_trackLength / span;
            if (horizontal) {
                if (m_tickMarks == tmTopLeft || m_tickMarks == tmBoth)
                    p.fillRect(roundEven(pos + m_thumbWidth / 2.0), 0, 1, 3, tick);
                if (m_tickMarks == tmBottomRight || m_tickMarks == tmBoth)
                    p.fillRect(roundEven(pos) + m_thumbWidth / 2, h - 3, 1, 3, tick);
            } else {
                const int y = roundEven(pos) + m_thumbWidth / 2;
                if (m_tickMarks == tmTopLeft || m_tickMarks == tmBoth) p.fillRect(0, y, 3, 1, tick);
                if (m_tickMarks == tmBottomRight || m_tickMarks == tmBoth) p.fillRect(w - 3, y, 3, 1, tick);
            }
        }
    }
    p.end();
    return img;
}

void TXiTrackBar::paintEvent(QPaintEvent*)
{
    const QImage img = Render();
    QPainter p(this);
    p.drawImage(0, 0, img);
}

bool TXiTrackBar::insideThumb(const QPoint& pt) const
{
    const QRect& r = m_thumbRect;
    // Points on the thumb's left and top border lines do not count, but those on its right and
    // bottom borders do.
    return pt.x() > r.left() && pt.x() < r.right() + 1 && pt.y() > r.top() && pt.y() < r.bottom() + 1;
}

void TXiTrackBar::mousePressEvent(QMouseEvent* e)
{
    if (!isEnabled()) return;
    // A press off the thumb does not move it: only the thumb can be grabbed.
    if (insideThumb(e->position().toPoint())) m_thumbState = 2;
    update();
}

void TXiTrackBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (!isEnabled()) return;
    // After release the state follows the pointer: over the thumb, or at rest.
    m_thumbState = insideThumb(e->position().toPoint()) ? 1 : 3;
    update();
}

void TXiTrackBar::mouseMoveEvent(QMouseEvent* e)
{
    if (!isEnabled()) return;
    const QPoint pt = e->position().toPoint();
    // Without a held thumb, a move only updates the hover state.
    if (m_thumbState != 2) {
        m_thumbState = insideThumb(pt) ? 1 : 3;
        update();
        return;
    }
    computeGeometry();
    // Horizontally the pointer is the thumb's centre; vertically it sits 5 pixels into the thumb.
    // Example: x 50 with thumb width 10 gives offset 45, position round(10 * 45 / 90) = 5, and
    // offset 45 again.
    const int raw = m_orientation == trHorizontal ? pt.x() - m_thumbWidth / 2 : pt.y() - 5;
    m_thumbOffset = qBound(0, raw, qMax(0, m_trackLength));
    m_position = positionOf(m_thumbOffset);
    // Mapping back to an offset makes the thumb jump from value to value rather than follow the
    // pointer pixel by pixel.
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    emit changed(m_position);
    update();
}

void TXiTrackBar::enterEvent(QEnterEvent*) { update(); }

void TXiTrackBar::leaveEvent(QEvent*)
{
    // A held thumb stays held, so a drag that leaves the widget goes on.
    if (isEnabled() && m_thumbState != 2) m_thumbState = 3;
    update();
}

void TXiTrackBar::resizeEvent(QResizeEvent*)
{
    // The thumb keeps its value when the track changes length.
    computeGeometry();
    m_thumbOffset = offsetOf(m_position);
    computeGeometry();
    update();
}

void TXiTrackBar::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Render picks the disabled colours from isEnabled, so a change in that state needs a repaint.
    if (e->type() == QEvent::EnabledChange) update();
}
