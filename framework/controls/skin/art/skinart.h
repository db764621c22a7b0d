#pragma once
// The suite's own artwork, drawn in code so every deliverable carries it
// without resource files: a dark slate-blue brushed body with rounded
// corners, a lighter caption band, crisp one-pixel bevels and white caption
// text. Window pictures leave everything outside the outline in the key
// colour (fuchsia), so TzcFancyForm cuts the window from them.
#include "framework/controls/skin/colorref.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <initializer_list>

class TzcFancyButton;
class QLabel;
class QWidget;

namespace SkinArt {

// The colours of the look.
QColor BodyColor();       // window body
QColor BandColor();       // caption band (middle tone)
QColor InsetColor();      // light panels that hold text and logs
QColor InkColor();        // text on the light panels
QColor LabelColor();      // text on the body
QColor ButtonTextColor(); // text on the skinned buttons

// The look's type face at a size in pixels (pixel sizes keep the fixed
// window layouts the same on every screen density).
QFont Font(int pixelSize, bool bold = false);
// The fixed layouts were drawn for narrow type faces (Tahoma, Arial, MS Sans
// Serif). Where a machine lacks them, they are mapped to the narrow faces it
// has (DejaVu Sans Condensed, Liberation Sans), so texts keep the widths the
// layouts allow for. Runs once per process; the font makers call it.
void UseSkinFonts();
// Sets the text colour of a label or other widget (its WindowText role).
void SetTextColor(QWidget* widget, const QColor& color);

// Caption band height of the standard window picture.
constexpr int kBandHeight = 27;

// A window picture of the given size: rounded outline (key colour outside),
// brushed body, caption band of bandHeight pixels, bevels.
QImage FormBackground(QSize size, int bandHeight = kBandHeight);
// A sunken light panel (for logs, message texts) drawn into a picture.
void DrawInset(QImage& picture, const QRect& area);
// A recessed holder for small title buttons (close, menu), drawn into a picture.
void DrawPod(QImage& picture, const QRect& area);
// A thin engraved separator line across the body.
void DrawGroove(QImage& picture, int y, int left, int right);
// The standard dialog picture: FormBackground of the size with the pods
// drawn first, then the insets. Each picture is drawn once; later calls with
// the same size, insets and pods give the same picture back (shared, so it
// costs no memory of its own while it is in use elsewhere).
QImage DialogPicture(QSize size, std::initializer_list<QRect> insets, std::initializer_list<QRect> pods = {});

// The one pixmap of the process for what picture shows: windows that show the
// same pixels (every panel of a model, every debug window, every message box)
// share one pixmap instead of holding a copy each. A picture no window showed
// before becomes a pixmap of its own, to be found by the next caller. A null
// picture gives a null pixmap.
QPixmap SharedPixmap(const QImage& picture);

enum class Glyph { None, Close, Menu, Ok, Cancel };
enum class Look { Up, Down, Focused, Disabled };

// A button face of the given size: rounded corners in the key colour, face,
// bevel and the symbol, if any. Drawn once per size, look and symbol; the
// picture is shared (drawing on it draws on a copy).
QImage ButtonFace(QSize size, Look look, Glyph glyph = Glyph::None);

// Gives a TzcFancyButton the suite's look at its current size: the four
// faces, their outline regions, the caption rectangles, white caption text.
void Dress(TzcFancyButton* button, Glyph glyph = Glyph::None);

enum class Icon { Exclamation, Information, Stop, Question };
// 32 x 32 message icons on a transparent background, drawn once.
QImage MessageIcon(Icon icon);

} // namespace SkinArt
