#pragma once
// The look of the small borderless dialogs (serial settings, login) until they
// wear the full skin: a background picture drawn in code with the transparent
// key colour outside its rounded outline, the window cut to that outline, and
// the button glyphs.
#include <QIcon>
#include <QImage>
#include <QRect>

class QWidget;

namespace DialogArt {
constexpr QRgb kKeyColour = 0xFFFF00FF;   // fuchsia: outside the window

// A dialog body of size with a caption band captionHeight high and a sunken
// panel at panel (empty rect: none).
QImage FormImage(const QSize& size, int captionHeight, const QRect& panel);
// Cuts the window to the pixels of image that are not the key colour.
// Returns false when the image is empty (the window is left as it is).
bool ShapeWindow(QWidget* window, const QImage& image);

enum class Glyph { Ok, Cancel, Close };
QIcon ButtonIcon(Glyph g, int size);
}
