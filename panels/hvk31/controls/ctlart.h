#pragma once
// Drawing shared by the HVK-31 control set: rectangles with exclusive right
// and bottom edges (as the controls compute them), the classic 3-D edges,
// the drop-down arrow button, the close cross, the size grip and the plain
// check box. Every picture is drawn here; nothing is loaded.
#include <QColor>
#include <QRect>

class QPainter;

namespace hvkctl {

// A rectangle by its four edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    TRect Inflated(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect Of(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    bool operator==(const TRect&) const = default;
};

// The classic colours the controls paint with.
namespace colors {
inline const QColor BtnFace(0xD4, 0xD0, 0xC8);
inline const QColor BtnShadow(0x80, 0x80, 0x80);
inline const QColor BtnHighlight(0xFF, 0xFF, 0xFF);
inline const QColor DarkShadow(0x40, 0x40, 0x40);
inline const QColor Window(0xFF, 0xFF, 0xFF);
inline const QColor WindowFrame(0x00, 0x00, 0x00);
inline const QColor Highlight(0x0A, 0x24, 0x6A);
inline const QColor HighlightText(0xFF, 0xFF, 0xFF);
inline const QColor GrayText(0x80, 0x80, 0x80);
}

// Edge kinds: one-pixel sunken or raised ring.
enum class Edge { SunkenOuter, RaisedInner };
enum EdgeSides { LeftTop = 1, RightBottom = 2, AllSides = 3 };

void DrawEdge(QPainter& p, const TRect& r, Edge kind, int sides = AllSides);
// The two-pixel sunken border of an edit-like control.
void DrawClientEdge(QPainter& p, const TRect& r);
void FrameRect(QPainter& p, const TRect& r, const QColor& c);
void DrawFocusRect(QPainter& p, const TRect& r);

// The drop-down button: raised face with a down arrow; pressed draws it flat
// and pushed, disabled greys the arrow.
void DrawComboButton(QPainter& p, const TRect& r, bool pressed, bool disabled);
// The cross of a close button, centred in r (pushed one pixel when pressed).
void DrawCloseCross(QPainter& p, const TRect& r, bool pressed);
// The size grip with its ridges towards the bottom-right corner of r.
void DrawSizeGrip(QPainter& p, const TRect& r);
// The plain check box (13 x 13), centred in r.
void DrawPlainCheckBox(QPainter& p, const TRect& r, bool checked);

} // namespace hvkctl
