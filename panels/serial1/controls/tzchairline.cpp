/*
 * Draws one straight line inside the widget's rectangle. Each setter stores its value and repaints
 * only when the value changes. Line() picks the endpoints from the LineStart, Diagonal and
 * Vertical flags, in that order of precedence. paintEvent fills the background unless transparent,
 * strokes Line() with a flat-capped pen, then emits OnPaint.
 */
#include "panels/serial1/controls/tzchairline.h"

#include <QPainter>

TzcHairLine::TzcHairLine(QWidget* parent) : QWidget(parent)
{
    FLineColor = palette().color(QPalette::ButtonText);
    FColor = parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    setMinimumSize(1, 1);   // a zero width or height is taken as 1
    resize(40, 40);
}

#define VOK_HAIRLINE_SETTER(Name, Field, Type) \
    void TzcHairLine::Set##Name(Type v)         \
    {                                            \
        if (Field != v) {                        \
            Field = v;                           \
            update();                            \
        }                                        \
    }
VOK_HAIRLINE_SETTER(LineColor, FLineColor, const QColor&)
VOK_HAIRLINE_SETTER(Size, FSize, int)
VOK_HAIRLINE_SETTER(PenStyle, FPenStyle, Qt::PenStyle)
VOK_HAIRLINE_SETTER(Diagonal, FDiagonal, bool)
VOK_HAIRLINE_SETTER(Vertical, FVertical, bool)
VOK_HAIRLINE_SETTER(LineStart, FLineStart, bool)
VOK_HAIRLINE_SETTER(Color, FColor, const QColor&)
#undef VOK_HAIRLINE_SETTER

void TzcHairLine::SetTransparent(bool on)
{
    if (FTransparent == on)
        return;
    FTransparent = on;
    // An opaque widget fills its whole rectangle in paintEvent, so Qt need not paint what lies
    // behind it; a transparent one lets the parent show through.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TzcHairLine::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, qMax(1, width), qMax(1, height));
}

QLine TzcHairLine::Line() const
{
    const int W = width(), H = height(), s = FSize;
    if (!FLineStart) {
        // The diagonal runs past both corners by the pen width, so its flat caps end outside the
        // widget and not inside it. For example, a 40x40 widget with s=3 gives (-3,-3) to (42,42).
        if (FDiagonal) return {-s, -s, W + s - 1, H + s - 1};
        if (FVertical) return {0, 0, 0, H - 1};
        return {0, 0, W - 1, 0};
    }
    // LineStart mirrors the line: the diagonal runs from bottom-left to top-right, and the edge
    // lines move to the right or bottom edge.
    if (FDiagonal) return {-s, H + s - 1, W + s - 1, -s};
    if (FVertical) return {W - 1, 0, W - 1, H - 1};
    return {0, H - 1, W - 1, H - 1};
}

void TzcHairLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!FTransparent)
        p.fillRect(rect(), FColor);
    QPen pen(FLineColor, FSize, FPenStyle, Qt::FlatCap);
    // Widths of 0 and 1 become a cosmetic one-pixel pen.
    if (FSize <= 1)
        pen.setCosmetic(true);
    p.setPen(pen);
    // Centre wide pens on the pixel line so an edge line of width s stays s pixels wide inside.
    const QLine l = Line();
    // An odd width centred on a half pixel fills whole rows; width 1 at y=0 is drawn at 0.5 and
    // covers row 0 exactly.
    const double off = FSize % 2 ? 0.5 : 0.0;
    p.drawLine(QPointF(l.x1() + off, l.y1() + off), QPointF(l.x2() + off, l.y2() + off));
    p.end();
    emit OnPaint();
}
