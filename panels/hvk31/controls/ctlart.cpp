/*
 * Pixel-exact drawing helpers for the HVK-31 controls, built only from one-pixel filled
 * rectangles, so no pen width or antialiasing affects the result. Every shape takes a TRect whose
 * Right and Bottom are exclusive, so the last column and row drawn are Right-1 and Bottom-1. The
 * line helpers skip empty spans, and a degenerate rectangle draws nothing. DrawClientEdge and
 * DrawComboButton stack two one-pixel rings to get the two-pixel 3-D look.
 */
#include "panels/hvk31/controls/ctlart.h"

#include <QPainter>
#include <QPainterPath>

namespace hvkctl {

namespace {
// Fills the single row y; an empty or reversed span draws nothing.
void hline(QPainter& p, int x0, int x1, int y, const QColor& c) // x1 exclusive
{
    if (x1 > x0)
        p.fillRect(QRect(x0, y, x1 - x0, 1), c);
}
void vline(QPainter& p, int x, int y0, int y1, const QColor& c)
{
    if (y1 > y0)
        p.fillRect(QRect(x, y0, 1, y1 - y0), c);
}
} // namespace

void DrawEdge(QPainter& p, const TRect& r, Edge kind, int sides)
{
    if (r.IsEmpty())
        return;
    // SunkenOuter puts the shadow at the top-left; any other kind gets the raised colours.
    const QColor lt = kind == Edge::SunkenOuter ? colors::BtnShadow : colors::BtnHighlight;
    const QColor rb = kind == Edge::SunkenOuter ? colors::BtnHighlight : colors::BtnShadow;
    if (sides & LeftTop) {
        // The top and left lines stop one pixel short, so the bottom-right pair owns the corners.
        // Example: for {0,0,10,10} the top row runs x 0..8, while the bottom row y=9 spans x 0..9.
        hline(p, r.Left, r.Right - 1, r.Top, lt);
        vline(p, r.Left, r.Top, r.Bottom - 1, lt);
    }
    if (sides & RightBottom) {
        hline(p, r.Left, r.Right, r.Bottom - 1, rb);
        vline(p, r.Right - 1, r.Top, r.Bottom, rb);
    }
}

void DrawClientEdge(QPainter& p, const TRect& r)
{
    DrawEdge(p, r, Edge::SunkenOuter);
    // The inner ring sits one pixel in: dark shadow at the top-left and face colour at the
    // bottom-right, which gives the two-pixel sunken border.
    const TRect in = r.Inflated(-1, -1);
    hline(p, in.Left, in.Right - 1, in.Top, colors::DarkShadow);
    vline(p, in.Left, in.Top, in.Bottom - 1, colors::DarkShadow);
    hline(p, in.Left, in.Right, in.Bottom - 1, colors::BtnFace);
    vline(p, in.Right - 1, in.Top, in.Bottom, colors::BtnFace);
}

void FrameRect(QPainter& p, const TRect& r, const QColor& c)
{
    if (r.IsEmpty())
        return;
    // Unlike DrawEdge, all four sides run the full length.
    hline(p, r.Left, r.Right, r.Top, c);
    hline(p, r.Left, r.Right, r.Bottom - 1, c);
    vline(p, r.Left, r.Top, r.Bottom, c);
    vline(p, r.Right - 1, r.Top, r.Bottom, c);
}

void DrawFocusRect(QPainter& p, const TRect& r)
{
    if (r.IsEmpty())
        return;
    // Every other pixel of the outline, as the dotted focus frame.
    const QColor c(0x50, 0x50, 0x50);
    // Both loops start at the top-left corner. Example: for width 10 the top row gets x 0,2,...,8,
    // and the right column x=9 gets y 0,2,....
    for (int x = r.Left; x < r.Right; x += 2) {
        p.fillRect(QRect(x, r.Top, 1, 1), c);
        p.fillRect(QRect(x, r.Bottom - 1, 1, 1), c);
    }
    for (int y = r.Top; y < r.Bottom; y += 2) {
        p.fillRect(QRect(r.Left, y, 1, 1), c);
        p.fillRect(QRect(r.Right - 1, y, 1, 1), c);
    }
}

void DrawComboButton(QPainter& p, const TRect& r, bool pressed, bool disabled)
{
    if (r.IsEmpty())
        return;
    p.fillRect(r.ToQRect(), colors::BtnFace);
    if (pressed) {
        FrameRect(p, r, colors::BtnShadow);
    } else {
        // Raised: light outer top-left, dark outer bottom-right, then the
        // inner pair.
        hline(p, r.Left, r.Right - 1, r.Top, colors::BtnFace);
        vline(p, r.Left, r.Top, r.Bottom - 1, colors::BtnFace);
        hline(p, r.Left, r.Right, r.Bottom - 1, colors::DarkShadow);
        vline(p, r.Right - 1, r.Top, r.Bottom, colors::DarkShadow);
        const TRect in = r.Inflated(-1, -1);
        hline(p, in.Left, in.Right - 1, in.Top, colors::BtnHighlight);
        vline(p, in.Left, in.Top, in.Bottom - 1, colors::BtnHighlight);
        hline(p, in.Left, in.Right, in.Bottom - 1, colors::BtnShadow);
        vline(p, in.Right - 1, in.Top, in.Bottom, colors::BtnShadow);
    }
    // The arrow: rows of 7, 5, 3 and 1 pixels.
    const int shift = pressed ? 1 : 0;
    // cx is the centre column and cy the top row of a four-row arrow. Row 0 spans cx-3..cx+3 (7
    // pixels) and row 3 only cx. Example: width 17 from Left 0 gives cx 8.
    const int cx = r.Left + r.Width() / 2 + shift;
    const int cy = r.Top + (r.Height() - 4) / 2 + shift;
    auto arrow = [&](int dx, int dy, const QColor& c) {
        for (int row = 0; row < 4; ++row)
            hline(p, cx - 3 + row + dx, cx + 4 - row + dx, cy + row + dy, c);
    };
    if (disabled) {
        // A white copy one pixel down-right, under the grey arrow, gives the embossed disabled
        // look.
        arrow(1, 1, colors::BtnHighlight);
        arrow(0, 0, colors::GrayText);
    } else {
        arrow(0, 0, Qt::black);
    }
}

void DrawCloseCross(QPainter& p, const TRect& r, bool pressed)
{
    if (r.IsEmpty())
        return;
    // Keeps 3 pixels of margin on each side, and draws nothing when fewer than 3 pixels remain.
    // Example: 16x16 gives s=10, starting at Left+3.
    const int s = qMin(r.Width(), r.Height()) - 6;
    if (s < 3)
        return;
    const int shift = pressed ? 1 : 0;
    const int x0 = r.Left + (r.Width() - s) / 2 + shift;
    const int y0 = r.Top + (r.Height() - s) / 2 + shift;
    // Two pixels thick diagonals.
    for (int i = 0; i < s; ++i) {
        p.fillRect(QRect(x0 + i, y0 + i, 2, 1), Qt::black);
        // Each row puts two pixels on each diagonal. The second pair extends to the right of
        // x0+s-1-i, so the cross covers s+1 columns.
        p.fillRect(QRect(x0 + s - 1 - i, y0 + i, 2, 1), Qt::black);
    }
}

void DrawSizeGrip(QPainter& p, const TRect& r)
{
    if (r.IsEmpty())
        return;
    p.fillRect(r.ToQRect(), colors::BtnFace);
    // Three ridges, each a light line above two shadow lines, running from
    // the right edge down to the bottom edge.
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    for (int k = 0; k < 3; ++k) {
        // The ridges lie on diagonals 3, 7 and 11 pixels from the corner. Point i runs from
        // (right-off, bottom) up to (right, bottom-off), and points left of or above r are
        // skipped.
        const int off = 3 + 4 * k;
        for (int i = 0; i <= off && i < r.Width() && i < r.Height(); ++i) {
            const int x = right - off + i, y = bottom - i;
            if (x < r.Left || y < r.Top)
                continue;
            p.fillRect(QRect(x, y, 1, 1), colors::BtnHighlight);
            // The shadow pixels to the right of each light pixel are cut off at the right edge.
            if (x + 1 <= right)
                p.fillRect(QRect(x + 1, y, 1, 1), colors::BtnShadow);
            if (x + 2 <= right)
                p.fillRect(QRect(x + 2, y, 1, 1), colors::BtnShadow);
        }
    }
}

void DrawPlainCheckBox(QPainter& p, const TRect& r, bool checked)
{
    const int S = 13;
    // Only the origin of b is used: the 13-pixel box centred in r. If r is smaller than 13, the
    // box overhangs it.
    const TRect b{r.Left + (r.Width() - S) / 2, r.Top + (r.Height() - S) / 2, 0, 0};
    const TRect box{b.Left, b.Top, b.Left + S, b.Top + S};
    DrawClientEdge(p, box);
    // The two-pixel client edge leaves a 9x9 white interior.
    p.fillRect(box.Inflated(-2, -2).ToQRect(), colors::Window);
    if (checked) {
        // The tick: a 7-pixel wide check of three-pixel high strokes.
        const int x = box.Left + 3, y = box.Top + 5;
        for (int i = 0; i < 7; ++i) {
            // Column offsets run 0,1,2,1,0,-1,-2: down for three columns, then up. Each stroke is
            // 3 pixels tall, so the tick spans rows Top+3..Top+9 inside the interior.
            const int dy = i < 3 ? i : 4 - i;
            p.fillRect(QRect(x + i, y + dy, 1, 3), Qt::black);
        }
    }
}

} // namespace hvkctl
