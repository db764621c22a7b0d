/*
 * Keeps a value clamped to Min..Max and paints it as a bar. Each appearance setter stores its
 * field and repaints at once. SetValue clamps the value, fires OnMinimum or OnMaximum at the ends,
 * and can skip the repaint when the whole percent has not moved. Paint works from the outside in:
 * outer bevel, frame in Color, inner bevel, margin in Color, then either a row of LEDs or a solid
 * bar with its caption. A glyph is tiled once into FTile at the control's size, and paint cuts
 * pieces from that tile in place of BarColor.
 */
#include "framework/controls/basic/tzgauge.h"

#include <QPainter>
#include <QPaintEvent>

namespace {

// Fills from l,t up to but not including r,b; an empty or inverted span draws nothing.
void fillWin(QPainter& p, int l, int t, int r, int b, const QColor& c)
{
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), c);
}

// One-pixel lines of a 3-D frame; shrinks rc by one per line as the desktop's
// frame drawing does. (rc is left, top, right, bottom with exclusive edges.)
void frame3D(QPainter& p, QRect& rc, const QColor& topLeft, const QColor& bottomRight, int width)
{
    // Here r and b are inclusive. Each pass draws the four edges and then steps every side inward,
    // and the loop stops early once the rectangle is used up. Example: rc 0,0,10,10 with width 2
    // ends as 2,2,6,6.
    int l = rc.left(), t = rc.top(), r = rc.left() + rc.width() - 1, b = rc.top() + rc.height() - 1;
    for (int i = 0; i < width && r >= l && b >= t; ++i) {
        fillWin(p, l, t + 1, l + 1, b + 1, topLeft);     // left edge, bottom to top
        fillWin(p, l, t, r, t + 1, topLeft);             // top edge, up to the corner
        fillWin(p, r, t, r + 1, b, bottomRight);         // right edge, down to the corner
        fillWin(p, l, b, r + 1, b + 1, bottomRight);     // bottom edge, the corner included
        ++l; ++t; --r; --b;
    }
    rc = QRect(l, t, qMax(0, r - l + 1), qMax(0, b - t + 1));
}

// Draws `lines` rings of colour c, moving inward from rc, and leaves rc as the area inside them.
// Example: rc 0,0,20,10 with 2 lines becomes 2,2,16,6.
void frameRect(QPainter& p, QRect& rc, const QColor& c, int lines)
{
    int l = rc.left(), t = rc.top(), r = rc.left() + rc.width(), b = rc.top() + rc.height();
    for (int i = 0; i < lines && r > l && b > t; ++i) {
        fillWin(p, l, t, r, t + 1, c);
        fillWin(p, l, b - 1, r, b, c);
        fillWin(p, l, t, l + 1, b, c);
        fillWin(p, r - 1, t, r, b, c);
        ++l; ++t; --r; --b;
    }
    rc = QRect(l, t, qMax(0, r - l), qMax(0, b - t));
}

} // namespace

TzGauge::TzGauge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    FColor = palette().color(QPalette::Window);
    resize(75, 30);
}

quint8 TzGauge::Percent() const
{
    // The 64-bit difference cannot overflow. SetMin and SetMax are the only writers of the range
    // and keep Max above Min, so the divisor is at least 1. Example: range 0..200 with Value 150
    // gives 75.
    return quint8((qint64(FValue) - FMin) * 100 / (qint64(FMax) - FMin));
}

void TzGauge::SetPercent(quint8 pct)
{
    // Percentages above 100 count as 100, and the int cast truncates. Example: range 0..50 with
    // pct 33 gives 16.5, stored as 16.
    const double p = qMin<int>(pct, 100);
    SetValue(int((double(FMax) - FMin) * (p / 100.0) + FMin));
}

void TzGauge::SetValue(int v)
{
    if (v == FValue)
        return;
    // The old percent is taken only in percent-only mode; otherwise it is unused.
    const quint8 before = FDrawOnlyWhenPCTChange ? Percent() : 0;
    // An out-of-range v is clamped, not refused. So a value already at Max, set higher, fires
    // OnMaximum and repaints again.
    FValue = qBound(FMin, v, FMax);
    if (FValue == FMin)
        DoMinimum();
    else if (FValue == FMax)
        DoMaximum();
    // In percent-only mode, a move that keeps the truncated percent skips the repaint. Example:
    // range 0..1000, moving from 501 to 505 stays at 50.
    if (FDrawOnlyWhenPCTChange && Percent() == before)
        return;
    repaint();
}

void TzGauge::AddValue(int delta)
{
    SetValue(FValue + delta);
}

void TzGauge::SetMax(int v)
{
    // Max is forced above Min: SetMax(5) with Min 10 gives Max 11. Value is not re-clamped here;
    // paint bounds a solid bar that falls outside the range.
    FMax = v > FMin ? v : FMin + 1;
    repaint();
}

void TzGauge::SetMin(int v)
{
    FMin = v;
    // Passing the current Max re-applies the Max-above-Min rule after Min has moved, and repaints.
    SetMax(FMax);
}

void TzGauge::DoMinimum() { emit OnMinimum(); }
void TzGauge::DoMaximum() { emit OnMaximum(); }

// Every appearance setter below ends here for an immediate repaint.
void TzGauge::Changed() { repaint(); }
void TzGauge::SetCaptionStyle(gaCaptionStyle s) { FCaptionStyle = s; Changed(); }
void TzGauge::SetBarColor(const QColor& c) { FBarColor = c; Changed(); }
void TzGauge::SetColor(const QColor& c) { FColor = c; Changed(); }
void TzGauge::SetCaption(const QString& pattern) { FCaption = pattern; Changed(); }
void TzGauge::SetBevelInner(TBevelCut b) { FBevelInner = b; Changed(); }
void TzGauge::SetBevelOuter(TBevelCut b) { FBevelOuter = b; Changed(); }
void TzGauge::SetBevelWidth(int w) { FBevelWidth = qMax(1, w); Changed(); }
void TzGauge::SetMargin(quint8 m) { FMargin = m; Changed(); }
void TzGauge::SetSpaceBetweenLed(quint8 s) { FSpaceBetweenLed = s; Changed(); }
void TzGauge::SetNumberOfLed(int n) { FNumberOfLed = n; Changed(); }
void TzGauge::SetFrameWidth(quint8 w) { FFrameWidth = w; Changed(); }

void TzGauge::SetGlyph(const QImage& glyph)
{
    // copy() makes a deep copy, so later changes to the caller's image never reach the gauge.
    FGlyph = glyph.copy();
    TileGlyph();
    update();
}

void TzGauge::TileGlyph()
{
    FTile = QImage();
    // An empty glyph leaves FTile null, which paint reads as "no glyph".
    if (FGlyph.width() <= 0 || FGlyph.height() <= 0)
        return;
    FTile = QImage(width(), height(), QImage::Format_RGB32);
    FTile.fill(Qt::black);
    QPainter p(&FTile);
    // Each loop runs one past the whole count so partial tiles cover the right and bottom edges.
    // Example: width 75 with a 20-pixel glyph draws columns 0 to 3, reaching 80.
    for (int row = 0; row <= height() / FGlyph.height(); ++row)
        for (int col = 0; col <= width() / FGlyph.width(); ++col)
            p.drawImage(col * FGlyph.width(), row * FGlyph.height(), FGlyph);
}

QString TzGauge::FormatCaption(const QString& pattern, const QList<int>& args)
{
    // Example: "%d%% done" with {42} gives "42% done". A %d with no argument left produces
    // nothing, and a lone % at the end is copied.
    QString out;
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar k = pattern.at(i + 1);
        if (k == u'%') {
            out += u'%';
            ++i;
        } else if (k == u'd') {
            if (next < args.size())
                out += QString::number(args.at(next++));
            ++i;
        } else {
            // A % before any other character is copied; that character is handled on the next
            // pass.
            out += c;
        }
    }
    return out;
}

QString TzGauge::DisplayText() const
{
    // An empty pattern means no caption at all.
    if (FCaption.isEmpty())
        return {};
    const int pct = Percent();
    switch (FCaptionStyle) {
    // The two-number styles feed value and percent into the pattern's %d marks in the order shown.
    case gaPctBar:   return FormatCaption(FCaption, {pct});
    case gaTotalBar: return FormatCaption(FCaption, {FValue});
    case gaTotPct:   return FormatCaption(FCaption, {FValue, pct});
    case gaPctTot:   return FormatCaption(FCaption, {pct, FValue});
    }
    return {};
}

QRect TzGauge::BarArea() const
{
    int inset = 0;
    // These insets match the ones paint uses, so BarArea lines up with the drawn bar.
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    inset += FFrameWidth + FMargin;
    return QRect(inset, inset, qMax(0, width() - 2 * inset), qMax(0, height() - 2 * inset));
}

void TzGauge::paintEvent(QPaintEvent*)
{
    // The tile is rebuilt only when the control's size differs from the size the tile was built
    // at.
    if (!FGlyph.isNull() && FTile.size() != size())
        TileGlyph();
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    // Lowered bevels put the dark colour top-left; raised and bvSpace put the light colour there.
    auto bevel = [&](TBevelCut cut, QRect& rc) {
        if (cut == bvLowered)
            frame3D(p, rc, shadow, highlight, FBevelWidth);
        else
            frame3D(p, rc, highlight, shadow, FBevelWidth);
    };

    QRect rc(0, 0, width(), height());
    int inset = 0;
    if (FBevelOuter != bvNone) {
        bevel(FBevelOuter, rc);
        inset += FBevelWidth;
    }
    frameRect(p, rc, FColor, FFrameWidth);
    if (FBevelInner != bvNone) {
        bevel(FBevelInner, rc);
        inset += FBevelWidth;
    }
    inset += FFrameWidth;
    // rc is rebuilt from the inset sum, not from the shrunk rectangle, and the margin is drawn
    // inside it in Color.
    rc = QRect(inset, inset, width() - 2 * inset, height() - 2 * inset);
    frameRect(p, rc, FColor, FMargin);

    // This is the same area as BarArea: right and bottom are exclusive.
    const int left = inset + FMargin, top = left;
    const int right = width() - left, bottom = height() - left;
    const int areaW = right - left, areaH = bottom - top;
    const qint64 span = qint64(FMax) - FMin;
    const bool glyph = !FTile.isNull();

    if (areaW > 0 && areaH > 0 && FNumberOfLed > 0) {
        const int n = FNumberOfLed;
        // The LED width is the area minus the gaps, split n ways, and at least 1. Example: areaW
        // 100, 10 LEDs, space 1 gives ledW 9 and step 10.
        const int ledW = qMax(1, (areaW - FSpaceBetweenLed * (n - 1)) / n);
        const int step = areaW / n;
        // The pixel where the value's share of the area ends. An LED is drawn only if it starts
        // before this point and fits wholly inside.
        const int end = int(left + (qint64(FValue) - FMin) * areaW / span);
        int x = left;
        while (x < end && x + ledW <= right) {
            if (glyph)
                p.drawImage(QPoint(x, top), FTile, QRect(x - left, 0, ledW, areaH));
            else
                fillWin(p, x, top, x + ledW, bottom, FBarColor);
            if (x + step <= right) {
                // The gap after each LED is painted in Color. x then moves by the space plus ledW
                // (10 in the example above).
                fillWin(p, x + ledW, top, x + step, bottom, FColor);
                x += FSpaceBetweenLed;
            }
            x += ledW;
        }
        // Whatever lies beyond the last LED is cleared to Color. LED mode draws no caption.
        if (x < right)
            fillWin(p, x, top, right, bottom, FColor);
    } else if (areaW > 0 && areaH > 0) {
        // A value left outside a narrowed range draws as an empty or full bar.
        const int w = int(qBound(qint64(0), (qint64(FValue) - FMin) * areaW / span, qint64(areaW)));
        // The unfilled part is painted first, then the bar from the left edge.
        fillWin(p, left + w, top, right, bottom, FColor);
        if (glyph) {
            // With a glyph, the left w pixels of the tile stand in for the bar.
            if (w > 0)
                p.drawImage(QPoint(left, top), FTile, QRect(0, 0, w, areaH));
        } else {
            fillWin(p, left, top, left + w, bottom, FBarColor);
        }
        const QString text = DisplayText();
        if (!text.isEmpty()) {
            p.setFont(font());
            const QFontMetrics fm(font());
            const int tw = fm.horizontalAdvance(text), th = fm.height();
            // The text is centred when it fits and starts at the area's left or top edge when it
            // does not.
            const int x = tw < areaW ? left + (areaW - tw) / 2 : left;
            const int y = th < areaH ? top + (areaH - th) / 2 : top;
            const QRect textRect(x, y, tw, th);
            if (glyph) {
                // On a glyph the text is drawn once, in BarColor.
                p.setPen(FBarColor);
                p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
            } else {
                // Inverted where the bar covers the text, so it reads across the bar's end.
                p.save();
                // The text is drawn twice under two clips: in Color over the bar, and in BarColor
                // over the rest.
                p.setClipRect(QRect(left, top, w, areaH));
                p.setPen(FColor);
                p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
                p.setClipRect(QRect(left + w, top, areaW - w, areaH));
                p.setPen(FBarColor);
                p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
                p.restore();
            }
        }
    }
    // The painter is ended before OnPaint so handlers see the finished control.
    p.end();
    emit OnPaint();
}

void TzGauge::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    emit OnMouseEnter();
}

void TzGauge::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit OnMouseLeave();
}
