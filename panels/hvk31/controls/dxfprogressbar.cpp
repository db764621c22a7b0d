/*
 * Draws a progress bar widget entirely into an off-screen image and copies it onto the widget.
 * Render fills the background, draws the outer bevel, then the filled part in the chosen style,
 * then the centred text. The free functions in dxfbar hold the geometry and colour arithmetic that
 * Render and the repaint helpers share. Setters store a value and call update() only when
 * something visible changes. SetPosition instead repaints just the band between the old and new
 * fill edges, plus the text rectangle. Each paint event's region is collected in m_painted until
 * TakePaintedRegion hands it over and clears it.
 */
#include "panels/hvk31/controls/dxfprogressbar.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>

#include <cfenv>
#include <cmath>

using hvkctl::TRect;

namespace dxfbar {

// Blends the low three bytes separately, each moved i/n of the way from c1 towards c2 and
// truncated; the top byte of the result stays zero. With n of 0, c1 comes back unchanged, so there
// is no division by zero. Example: red bytes 0x00 and 0xFF at i 1 of n 2 give trunc(127.5) = 0x7F.
TColorRef GradientColor(TColorRef c1, TColorRef c2, int i, int n)
{
    if (n == 0)
        return c1;
    TColorRef out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((c1 >> shift) & 0xFF), b = int((c2 >> shift) & 0xFF);
        const int v = int(std::trunc(double((b - a) * i) / n + a));
        out |= TColorRef(v & 0xFF) << shift;
    }
    return out;
}

// The filled length is position scaled by the area's length over max - min, truncated, then
// clamped so it never passes the area. Horizontal bars grow from the left, vertical bars from the
// bottom up. Example: r 100 wide at Left 0, min 0, max 100, position 30 gives Right = 30; position
// 130 would give 130, clamped to 100.
TRect BarExtent(const TRect& r, TdxfPBOrientation o, int position, int min, int max)
{
    // At the minimum, or with a zero range, an empty rectangle at the top-left corner comes back,
    // which also keeps the division below from dividing by zero.
    if (position == min || max == min)
        return {r.Left, r.Top, r.Left, r.Top};
    TRect b = r;
    const double d = max - min;
    if (o == orHorizontal) {
        b.Right = b.Left + int(std::trunc(position * double(r.Width()) / d));
        b.Right = qMin(b.Right, r.Right);
    } else {
        b.Top = b.Bottom - int(std::trunc(position * double(r.Height()) / d));
        b.Top = qMax(b.Top, r.Top);
    }
    return b;
}

// Two thirds of the cross size, truncated, plus 2 for the gap left between blocks. Example: a bar
// area 12 pixels high gives trunc(8.0) + 2 = 10, so each block is 8 pixels long followed by a
// 2-pixel gap.
int BlockLength(const TRect& r, TdxfPBOrientation o)
{
    const int cross = o == orHorizontal ? r.Height() : r.Width();
    return int(std::trunc(2.0 * cross / 3)) + 2;
}

QString BarText(TdxfShowTextStyle style, int position, int min, int max)
{
    // The position style shows the raw number; the percent style divides by the range, and a zero
    // range gives a fixed zero text rather than a division by zero.
    if (style == stsPosition)
        return QString::number(position);
    if (max == min)
        return QStringLiteral("0 %");
    // Halves round to the even neighbour.
    const double v = std::nearbyint(position * 100.0 / (max - min));
    // Example: position 1 with min 0 and max 8 gives 12.5, shown as "12 %".
    return QString::number(qint64(v)) + QStringLiteral(" %");
}

// The band runs between the old and new fill edges, each pushed 2 pixels outwards. It is then
// widened by unit at both ends along the bar, so a block or tile that appears or goes at the edge
// is repainted whole. Example: width 150, range 0..100, old 10, new 20, unit 10 give edges 15 and
// 30 and a band of 13..32, widened to 3..42, over the full cross size.
TRect PositionBand(const TRect& c, TdxfPBOrientation o, int oldPos, int position, int min, int max, int unit)
{
    const int d = max - min;
    // A zero range gives an empty band, so nothing is repainted.
    if (d == 0)
        return {};
    TRect band;
    if (o == orHorizontal) {
        const int w = c.Width();
        const int nw = int(std::trunc(double(w) * position / d)), ol = int(std::trunc(double(w) * oldPos / d));
        band = oldPos < position ? TRect{c.Left + ol - 2, c.Top, c.Left + nw + 2, c.Bottom}
                                 : TRect{c.Left + nw - 2, c.Top, c.Left + ol + 2, c.Bottom};
    } else {
        const int h = c.Height();
        const int nw = int(std::trunc(double(h) * position / d)), ol = int(std::trunc(double(h) * oldPos / d));
        band = oldPos < position ? TRect{c.Left, c.Bottom - nw - 2, c.Right, c.Bottom - ol + 2}
                                 : TRect{c.Left, c.Bottom - ol - 2, c.Right, c.Bottom - nw + 2};
    }
    // The swaps keep the rectangle normalised whatever the edges came out as, so IsEmpty and the
    // widening below see Left <= Right and Top <= Bottom.
    if (band.Left > band.Right)
        std::swap(band.Left, band.Right);
    if (band.Top > band.Bottom)
        std::swap(band.Top, band.Bottom);
    if (o == orHorizontal)
        band = {band.Left - unit, band.Top, band.Right + unit, band.Bottom};
    else
        band = {band.Left, band.Top - unit, band.Right, band.Bottom + unit};
    return band.IsEmpty() ? TRect{} : band;
}

} // namespace dxfbar

using namespace dxfbar;

TdxfProgressBar::TdxfProgressBar(QWidget* parent) : QWidget(parent)
{
    resize(150, 16);
    // Render covers every pixel of the widget, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TdxfProgressBar::SetBevelOuter(TdxfBevelOuter b)
{
    if (b != m_bevelOuter) {
        m_bevelOuter = b;
        update();
    }
}

void TdxfProgressBar::SetBarBevelOuter(TdxfBevelOuter b)
{
    if (b != m_barBevelOuter) {
        m_barBevelOuter = b;
        update();
    }
}

void TdxfProgressBar::SetOrientation(TdxfPBOrientation o)
{
    if (o != m_orientation) {
        m_orientation = o;
        update();
    }
}

// A maximum below the minimum is ignored, so max - min never goes negative; SetMin below refuses a
// minimum above the maximum for the same reason.
void TdxfProgressBar::SetMax(int v)
{
    if (v != m_max && v >= m_min) {
        m_max = v;
        update();
    }
}

void TdxfProgressBar::SetMin(int v)
{
    if (v != m_min && v <= m_max) {
        m_min = v;
        update();
    }
}

// The position is not clamped to min..max here; BarExtent stops the fill at the far end of the bar
// instead. Only the changed band and, with text on show, the text rectangle are repainted.
void TdxfProgressBar::SetPosition(int v)
{
    if (v == m_position)
        return;
    // InvalidatePosition needs the old value to find where the fill edge was.
    const int old = m_position;
    m_position = v;
    InvalidatePosition(old);
    if (m_showText)
        invalidateText();
}

void TdxfProgressBar::SetShowText(bool on)
{
    if (on != m_showText) {
        m_showText = on;
        update();
    }
}

void TdxfProgressBar::SetShowTextStyle(TdxfShowTextStyle s)
{
    if (s != m_textStyle) {
        m_textStyle = s;
        // The text style is invisible while no text is shown, so then it causes no repaint.
        if (m_showText)
            update();
    }
}

void TdxfProgressBar::SetBeginColor(TColorRef c)
{
    if (c != m_beginColor) {
        m_beginColor = c;
        // The picture style never reads this colour, so there it causes no repaint.
        if (m_style != sPictures)
            update();
    }
}

void TdxfProgressBar::SetEndColor(TColorRef c)
{
    if (c != m_endColor) {
        m_endColor = c;
        // Only the two gradient styles read the end colour.
        if (m_style == sExSolid || m_style == sExRectangles)
            update();
    }
}

void TdxfProgressBar::SetStyle(TdxfPBStyle s)
{
    if (s != m_style) {
        m_style = s;
        update();
    }
}

// A non-null glyph sets the cross size to the glyph plus 4 pixels, leaving room for the 2 pixels
// an outer bevel takes on each side in Render. The repaint matters only for the picture style.
void TdxfProgressBar::SetGlyph(const QImage& glyph)
{
    m_glyph = glyph;
    if (!m_glyph.isNull()) {
        if (m_orientation == orVertical)
            resize(m_glyph.width() + 4, height());
        else
            resize(width(), m_glyph.height() + 4);
    }
    if (m_style == sPictures)
        update();
}

void TdxfProgressBar::SetTransparentGlyph(bool on)
{
    if (on != m_transparentGlyph) {
        m_transparentGlyph = on;
        update();
    }
}

void TdxfProgressBar::SetColor(TColorRef c)
{
    // Always repaints, even when the colour is unchanged.
    m_color = c;
    update();
}

void TdxfProgressBar::StepIt()
{
    // A zero step does nothing; otherwise the position moves by m_step through SetPosition, with
    // no stop at max.
    if (m_step != 0)
        SetPosition(m_position + m_step);
}

void TdxfProgressBar::StepBy(int delta)
{
    if (delta != 0)
        SetPosition(m_position + delta);
}

// unit is how far past the fill edge a change can reach: a block length for the block styles, a
// glyph length along the bar for pictures, and 0 for the solid styles.
void TdxfProgressBar::InvalidatePosition(int oldPos)
{
    // The band is worked out on the whole client area, not on the area inside the bevel that
    // Render fills.
    const TRect c{0, 0, width(), height()};
    int unit = 0;
    if (m_style == sRectangles || m_style == sExRectangles)
        unit = BlockLength(c, m_orientation);
    else if (m_style == sPictures)
        unit = m_orientation == orHorizontal ? m_glyph.width() : m_glyph.height();
    const TRect band = PositionBand(c, m_orientation, oldPos, m_position, m_min, m_max, unit);
    if (!band.IsEmpty())
        update(band.ToQRect());
}

void TdxfProgressBar::invalidateText()
{
    // The rectangle is sized for the widest text expected, the maximum or the full percentage, and
    // centred as Render centres it; in a vertical bar width and height swap because the text is
    // turned.
    const QString s = m_textStyle == stsPosition ? QString::number(m_max) : QStringLiteral("100 %");
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(s), th = fm.height();
    const QRect r = m_orientation == orHorizontal ? QRect((width() - tw) / 2, (height() - th) / 2, tw, th)
                                                  : QRect((width() - th) / 2, (height() - tw) / 2, th, tw);
    if (!r.isEmpty())
        update(r);
}

QRegion TdxfProgressBar::TakePaintedRegion()
{
    // Hands over every region painted since the last call and starts collecting afresh.
    QRegion r = m_painted;
    m_painted = QRegion();
    return r;
}

void TdxfProgressBar::DrawBarBevel(QPainter& p, const TRect& r) const
{
    if (m_barBevelOuter == bvNone)
        return;
    // Raised and lowered pick different edges; the two calls draw the top-left and the
    // bottom-right sides.
    const auto edge = m_barBevelOuter == bvLowered ? hvkctl::Edge::SunkenOuter : hvkctl::Edge::RaisedInner;
    hvkctl::DrawEdge(p, r, edge, hvkctl::LeftTop);
    hvkctl::DrawEdge(p, r, edge, hvkctl::RightBottom);
}

QImage TdxfProgressBar::GlyphToDraw() const
{
    // Without transparency, or with no glyph, the glyph goes out as stored.
    if (!m_transparentGlyph || m_glyph.isNull())
        return m_glyph;
    // The lower-left pixel's colour is see-through.
    QImage g = m_glyph.convertToFormat(QImage::Format_ARGB32);
    // The comparison ignores alpha; each matching pixel is set to 0, which is fully transparent in
    // ARGB32.
    const QRgb key = g.pixel(0, g.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < g.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
        for (int x = 0; x < g.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return g;
}

QImage TdxfProgressBar::Render() const
{
    // The picture is built in layers: background, outer bevel, filled part, text. It is at least 1
    // by 1, so a widget with no size still gets a valid QImage.
    QImage img(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
    QPainter p(&img);
    TRect r{0, 0, width(), height()};
    p.fillRect(r.ToQRect(), ColorFromRef(m_color));
    if (m_bevelOuter != bvNone) {
        const auto edge = m_bevelOuter == bvLowered ? hvkctl::Edge::SunkenOuter : hvkctl::Edge::RaisedInner;
        hvkctl::DrawEdge(p, r, edge, hvkctl::LeftTop);
        hvkctl::DrawEdge(p, r, edge, hvkctl::RightBottom);
        // Once an outer bevel is drawn, the bar area lies 2 pixels in from each side.
        r = r.Inflated(-2, -2);
    }
    const bool horizontal = m_orientation == orHorizontal;
    const TRect b = BarExtent(r, m_orientation, m_position, m_min, m_max);
    // This is the same test BarExtent uses for an empty fill: at the minimum or with no range, no
    // style draws anything.
    const bool any = m_position != m_min && m_max != m_min;
    if (any) {
        // Skips empty blocks and gives each drawn one the bar bevel.
        auto fill = [&](const TRect& blk, TColorRef c) {
            if (blk.IsEmpty())
                return;
            p.fillRect(blk.ToQRect(), ColorFromRef(c));
            DrawBarBevel(p, blk);
        };
        switch (m_style) {
        case sSolid:
            fill(b, m_beginColor);
            break;
        case sExSolid:
            // One line per column; the gradient index counts from the bar's start, and n is the
            // whole bar area, so a column keeps its colour as the bar grows. Example: in an area
            // 100 wide, column 50 gets the halfway blend.
            if (horizontal) {
                for (int x = b.Left; x < b.Right; ++x)
                    p.fillRect(QRect(x, b.Top, 1, b.Height()),
                               ColorFromRef(GradientColor(m_beginColor, m_endColor, x - b.Left, r.Width())));
            } else {
                // Vertical gradients run from the bottom: the lowest row gets index 1.
                for (int y = b.Bottom - 1; y >= b.Top; --y)
                    p.fillRect(QRect(b.Left, y, b.Width(), 1),
                               ColorFromRef(GradientColor(m_beginColor, m_endColor, b.Bottom - y, r.Height())));
            }
            if (!b.IsEmpty())
                DrawBarBevel(p, b);
            break;
        case sRectangles:
        case sExRectangles: {
            const bool ex = m_style == sExRectangles;
            // A block is drawn only once a whole length L has filled. At each multiple of L, the
            // block ending there is painted L - 2 long, leaving a 2-pixel gap. A partial block at
            // the end appears only when the position reaches max, filling from the last boundary
            // to the fill edge. Example: L 10 and a fill 35 wide give blocks 0..8, 10..18 and
            // 20..28; the pixels past 30 stay empty until the bar is full.
            const int L = BlockLength(r, m_orientation);
            if (horizontal) {
                int last = b.Left;
                for (int x = b.Left; x < b.Right; ++x)
                    if (x != b.Left && (x - b.Left) % L == 0) {
                        fill({x - L, b.Top, x - 2, b.Bottom},
                             ex ? GradientColor(m_beginColor, m_endColor, x - b.Left, r.Width()) : m_beginColor);
                        last = x;
                    }
                if (m_position >= m_max)
                    fill({last, b.Top, b.Right, b.Bottom},
                         ex ? GradientColor(m_beginColor, m_endColor, last - b.Left, r.Width()) : m_beginColor);
            } else {
                // Vertical blocks count upwards from the bottom edge with the same gap, and the
                // partial top block likewise waits for max.
                int last = b.Bottom;
                for (int y = b.Bottom - 1; y >= b.Top; --y)
                    if (y != b.Bottom - 1 && (b.Bottom - y - 1) % L == 0) {
                        fill({b.Left, y + 2, b.Right, y + L},
                             ex ? GradientColor(m_beginColor, m_endColor, b.Bottom - y, r.Height()) : m_beginColor);
                        last = y;
                    }
                if (m_position >= m_max)
                    fill({b.Left, b.Top, b.Right, last},
                         ex ? GradientColor(m_beginColor, m_endColor, b.Bottom - last, r.Height()) : m_beginColor);
            }
            break;
        }
        case sPictures: {
            // A glyph with no size is skipped; otherwise L below would be zero and the modulus
            // would divide by zero.
            if (m_glyph.width() <= 0 || m_glyph.height() <= 0)
                break;
            const QImage g = GlyphToDraw();
            if (horizontal) {
                const int L = g.width();
                int last = b.Left;
                // Tiles follow the block rule. A tile is drawn once its whole length fits, and the
                // last tile, which may be clipped, only when the position equals max exactly.
                for (int x = b.Left; x < b.Right; ++x)
                    if (x != b.Left && (x - b.Left) % L == 0) {
                        p.drawImage(x - L, b.Top, g);
                        last = x;
                    }
                if (m_position == m_max)
                    p.drawImage(last, b.Top, g);
            } else {
                const int L = g.height();
                int last = b.Bottom;
                for (int y = b.Bottom - 1; y >= b.Top; --y)
                    if (y != b.Bottom - 1 && (b.Bottom - y - 1) % L == 0) {
                        p.drawImage(b.Left, y, g);
                        last = y;
                    }
                if (m_position == m_max)
                    p.drawImage(b.Left, last - g.height(), g);
            }
            break;
        }
        }
    }
    if (m_showText) {
        const QString s = BarText(m_textStyle, m_position, m_min, m_max);
        p.setPen(palette().color(QPalette::WindowText));
        if (horizontal) {
            p.setFont(font());
            const QFontMetrics fm(font());
            const int tw = fm.horizontalAdvance(s), th = fm.height();
            // drawText takes the baseline, so the ascent is added to the centred top.
            p.drawText((width() - tw) / 2, (height() - th) / 2 + fm.ascent(), s);
        } else {
            // Written downwards; a face that cannot turn becomes Arial.
            QFont f = font();
            if (!QFontDatabase::isSmoothlyScalable(QFontInfo(f).family()))
                f.setFamily(QStringLiteral("Arial"));
            // The font is set before measuring, so the centring below matches the face actually
            // drawn.
            p.setFont(f);
            const QFontMetrics fm(f);
            const int tw = fm.horizontalAdvance(s), th = fm.height();
            p.save();
            // After the 90-degree turn the text runs down the widget and its glyphs lie to the
            // left of the origin, so th is added to the centred x; tw and th swap roles in the
            // centring.
            p.translate(th + (width() - th) / 2, (height() - tw) / 2);
            p.rotate(90);
            p.drawText(0, fm.ascent(), s);
            p.restore();
        }
    }
    return img;
}

void TdxfProgressBar::paintEvent(QPaintEvent* e)
{
    // Each paint adds its region and draws a fresh full Render; the widget painter is clipped to
    // the event region, so only that part changes on screen.
    m_painted += e->region();
    QPainter p(this);
    p.drawImage(0, 0, Render());
}
