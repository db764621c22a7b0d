/*
 * Draws one sixteen-segment character cell. The setters store a property, rebuild the lit mask
 * FMask from the font table and the dot choice, and call ResizeToSegmentSize, which fixes the
 * widget at the cell size times FSize and schedules a repaint. paintEvent fills the background
 * unless the cell is transparent, then draws each segment's polygon from tzsegmentdata, scaled by
 * FSize, in the lit or unlit colour according to its mask bit. OnPaint is emitted after each
 * paint.
 */
#include "panels/serial2/controls/tzsegment.h"

#include "panels/serial2/controls/tzsegmentdata.h"
#include "framework/controls/basic/pixeldraw.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Both dot bits; SetPunktur clears them before setting its own.
constexpr quint32 kDots = TzSegment::kMiddleDot | TzSegment::kBottomDot;

TzSegment::zSegSize boundSize(int s)
{
    return qBound(TzSegment::kMinSize, s, TzSegment::kMaxSize);
}

// A corner's coordinate is (index + indexD·d)·size + offset + offsetD·d. For example, index 2,
// indexD 0, offset 1 and offsetD 1 at size 3 with d = 1 give 2·3 + 1 + 1 = 8.
int place(const tzsegmentdata::Coord& c, int size, int d)
{
    return (c.index + c.indexD * d) * size + c.offset + c.offsetD * d;
}

} // namespace

TzSegment::TzSegment(QWidget* parent)
    : QWidget(parent),
      FLitColor(0x00, 0xFF, 0x00),
      FUnLitColor(0x00, 0x20, 0x00),
      FColor(Qt::black)
{
    // The whole cell is painted unless the control is transparent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ResizeToSegmentSize();
}

quint32 TzSegment::FontMask(zChar c)
{
    if (c < tzsegmentdata::kFirstChar)
        return 0;
    return tzsegmentdata::kFont[c - tzsegmentdata::kFirstChar];
}

// Segment numbers outside 1..16 give an empty polygon, and the size is clamped to 1..15 first.
QPolygon TzSegment::SegmentPolygon(int segment, zSegSize size)
{
    if (segment < 1 || segment > kSegments)
        return {};
    size = boundSize(size);
    const int d = size >= 2 ? 1 : 0;
    const tzsegmentdata::Segment& s = tzsegmentdata::kSegments[segment - 1];
    QPolygon poly(s.corners);
    for (int i = 0; i < s.corners; ++i)
        poly.setPoint(i, place(s.corner[i].x, size, d), place(s.corner[i].y, size, d));
    return poly;
}

void TzSegment::SetChar(zChar c)
{
    if (c == FChar)
        return;
    FChar = c;
    // The character's own dots replace those Punktur set.
    FMask = FontMask(c);
    ResizeToSegmentSize();
}

void TzSegment::SetPunktur(zSegPunktur p)
{
    if (p == FPunktur)
        return;
    FPunktur = p;
    FMask &= ~kDots;
    if (p == spPunktum)
        FMask |= kBottomDot;
    else if (p == spColon)
        FMask |= kDots;
    ResizeToSegmentSize();
}

void TzSegment::SetSize(zSegSize s)
{
    s = boundSize(s);
    if (s == FSize)
        return;
    FSize = s;
    ResizeToSegmentSize();
}

// The size does not change here; the call only repaints.
void TzSegment::SetLitColor(const QColor& c)
{
    if (c == FLitColor)
        return;
    FLitColor = c;
    ResizeToSegmentSize();
}

void TzSegment::SetUnLitColor(const QColor& c)
{
    if (c == FUnLitColor)
        return;
    FUnLitColor = c;
    ResizeToSegmentSize();
}

void TzSegment::SetColor(const QColor& c)
{
    if (c == FColor)
        return;
    FColor = c;
    update();
}

void TzSegment::SetTransparent(bool on)
{
    if (on == FTransparent)
        return;
    FTransparent = on;
    // Without the background fill, what lies under the cell must show through.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    // With the background fill gone, the parent must redraw the area under the cell.
    if (parentWidget())
        parentWidget()->update(geometry());
    update();
}

void TzSegment::SetWidth(int w)
{
    if (w == width())
        return;
    // The width sets Size, e.g. 60 / 19 = 3, giving a 57 x 87 cell; the height changes with it.
    SetSize(qMax(1, w / kCellWidth));
}

void TzSegment::SetHeight(int h)
{
    if (h == height())
        return;
    SetSize(qMax(1, h / kCellHeight));
}

// Width and height each set Size, so the height wins: (60, 40) gives Size 3, then 40 / 29 = 1.
void TzSegment::SetBounds(int left, int top, int w, int h)
{
    move(left, top);
    SetWidth(w);
    SetHeight(h);
}

void TzSegment::ResizeToSegmentSize()
{
    setFixedSize(kCellWidth * FSize, kCellHeight * FSize);
    update();
}

void TzSegment::NotifyPaint()
{
    emit OnPaint();
}

void TzSegment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!FTransparent)
        p.fillRect(rect(), FColor);
    // Each segment is filled and outlined in one colour, unlit ones too. The
    // fill takes the pixels whose top-left corner lies inside the polygon
    // (odd-even rule); the outline is a one-pixel line along every edge,
    // each edge leaving out its end point, which is where the next begins.
    p.setPen(Qt::NoPen);
    for (int k = 1; k <= kSegments; ++k) {
        const QColor& c = (FMask & tzsegmentdata::kSegments[k - 1].bit) ? FLitColor : FUnLitColor;
        const QPolygon poly = SegmentPolygon(k, FSize);
        p.setBrush(c);
        p.drawPolygon(QPolygonF(poly).translated(0.5, 0.5), Qt::OddEvenFill);
        for (int i = 0; i < poly.size(); ++i)
            PixelLine(p, poly.point(i), poly.point((i + 1) % poly.size()), c);
    }
    // The painter is ended before OnPaint, so handlers run after painting has finished.
    p.end();
    NotifyPaint();
}

void TzSegment::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    // A click counts only when the left button is released inside the cell.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit OnClick();
}

void TzSegment::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit OnDblClick();
}
