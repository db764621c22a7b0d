/*
 * Draws the skin's pictures in code: brushed-metal form backgrounds with a caption band, sunken
 * insets, pods, grooves, button faces with a symbol, and message icons. Antialiased ARGB drawings
 * are turned into RGB pictures whose outside is the key colour, so a region can be cut from them.
 * Finished pictures are remembered in DrawnPictures under a key built from their parameters.
 * SharedPixmap then makes equal pixels share one pixmap, looking first in this module's own list
 * and then in the process-wide QPixmapCache under a content hash. Every match is confirmed pixel
 * by pixel. Dress gives a fancy button all four looks at its current size.
 */
#include "framework/controls/skin/art/skinart.h"

#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcrgn.h"

#include <QHash>
#include <QLinearGradient>
#include <QPalette>
#include <QPixmapCache>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SkinArt {

namespace {

const QColor kEdge(14, 20, 36);           // outermost outline
const QColor kBody(47, 59, 92);           // slate blue
const QColor kBandTop(128, 148, 196);     // caption band, upper edge
const QColor kBandBottom(92, 113, 164);   // caption band, lower edge
const QColor kHighlight(170, 188, 230);   // bevel light
const QColor kShadow(10, 14, 28);         // bevel dark
const QColor kInset(226, 231, 243);       // light panel
const QColor kInk(16, 22, 38);

// Integer mixer made of xor-shifts and multiplies, so neighbouring inputs give unrelated outputs;
// Brushed uses it as repeatable noise.
quint32 Hash(quint32 v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Brushed metal: each row a little lighter or darker, with horizontal
// streaks of varying length. Deterministic, so every window looks the same.
QImage Brushed(QSize size, const QColor& base)
{
    // Not filled first: the loops below write every pixel, and each one is opaque.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // Hash % 7 gives 0..6, so each row is shifted by -3..3.
        const int rowShift = int(Hash(quint32(y) * 2654435761U) % 7) - 3;
        // Streaks are 5 to 15 pixels long, chosen per row.
        const int streakLen = 5 + int(Hash(quint32(y) + 77) % 11);
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // x / streakLen stays the same across one streak, so each run of streakLen pixels
            // shares a value in -2..2; together with rowShift, d lies in -5..5.
            const int streak = int(Hash(quint32(y) * 7919U + quint32(x / streakLen) * 104729U) % 5) - 2;
            const int d = rowShift + streak;
            // Blue moves by one and a half times d, which tints the noise toward blue: with d = 4,
            // red and green gain 4 and blue gains 6. qBound keeps each channel within 0..255.
            line[x] = qRgb(qBound(0, base.red() + d, 255), qBound(0, base.green() + d, 255),
                           qBound(0, base.blue() + d + d / 2, 255));
        }
    }
    return img;
}

// Turns an antialiased ARGB drawing into a keyed picture: pixels mostly
// outside the shape become the key colour, edge pixels are flattened onto the
// outline colour so no pinkish fringe is left.
QImage Keyed(const QImage& argb, const QColor& edge)
{
    // RGB32 has no alpha, so the outside can only be shown by the key colour.
    QImage out(argb.size(), QImage::Format_RGB32);
    const QRgb key = ColorFromRef(kKeyFuchsia).rgb();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Pixels less than half covered become the key. For a = 200, ia = 55, and kEdge's red
            // 14 adds 14*55/255 = 3 to the premultiplied red.
            if (a < 128) {
                o[x] = key;
            } else {
                // Premultiplied: colour + (1 - a) * edge.
                const int ia = 255 - a;
                o[x] = qRgb(qMin(255, qRed(in[x]) + edge.red() * ia / 255),
                            qMin(255, qGreen(in[x]) + edge.green() * ia / 255),
                            qMin(255, qBlue(in[x]) + edge.blue() * ia / 255));
            }
        }
    }
    return out;
}

QPainterPath Rounded(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// What was drawn here and is still shown somewhere, by what it shows. Every
// window of a kind looks the same, so the second one takes the first one's
// picture (implicitly shared: no copy) instead of drawing and holding its
// own. An entry that only this list still holds is dropped when the next one
// comes in, so the list never keeps a picture alive for long after its last
// window closed. Window pictures are made on the GUI thread only.
template <class Picture>
class InUse {
public:
    // An absent key yields a default-constructed, null picture; every caller tests isNull.
    Picture Find(const QString& key) const { return m_items.value(key); }
    void Keep(const QString& key, const Picture& picture)
    {
        // isDetached means only this hash still refers to the data. Each Keep walks every entry,
        // and erase returns the iterator to continue from. Inserting an existing key replaces its
        // entry.
        for (auto it = m_items.begin(); it != m_items.end();)
            it = it->isDetached() ? m_items.erase(it) : std::next(it);
        m_items.insert(key, picture);
    }

private:
    QHash<QString, Picture> m_items;
};

// A function-local static, built on first use; one list serves all drawn QImages in this module.
InUse<QImage>& DrawnPictures()
{
    static InUse<QImage> pictures;
    return pictures;
}

InUse<QPixmap>& SharedPixmaps()
{
    static InUse<QPixmap> pixmaps;
    return pixmaps;
}

// Each rectangle becomes "x,y,w,h;" in the given order, so QRect(2,3,10,4) gives "2,3,10,4;". The
// same rectangles listed in a different order make a different key.
QString RectsKey(std::initializer_list<QRect> rects)
{
    QString key;
    for (const QRect& r : rects)
        key += QStringLiteral("%1,%2,%3,%4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return key;
}

// A key for what a picture shows: its size, format and a hash of its pixels
// (the bytes of each row that hold pixels, not the padding after them).
QString ContentKey(const QImage& picture)
{
    size_t hash = 0;
    // Bits rounded up to whole bytes: width 10 at depth 1 gives 2 bytes, and width 100 at depth 32
    // gives 400.
    const size_t rowBytes = (size_t(picture.width()) * size_t(picture.depth()) + 7) / 8;
    for (int y = 0; y < picture.height(); ++y)
        hash = qHashBits(picture.constScanLine(y), rowBytes, hash);
    // The hash is written as 16 zero-padded hex digits, next to the size and the numeric format.
    return QStringLiteral("vok-skin-art:%1x%2:%3:%4")
        .arg(picture.width())
        .arg(picture.height())
        .arg(int(picture.format()))
        .arg(quint64(hash), 16, 16, QLatin1Char('0'));
}

// Whether pixmap shows exactly the pixels of picture (a hash may collide).
bool Shows(const QPixmap& pixmap, const QImage& picture)
{
    // The pixmap's image can come back in another format, so the picture is converted to that
    // format before the pixel comparison. A size mismatch ends the check early.
    const QImage shown = pixmap.toImage();
    if (shown.size() != picture.size())
        return false;
    return shown.format() == picture.format() ? shown == picture
                                              : shown == picture.convertToFormat(shown.format());
}

} // namespace

QColor BodyColor() { return kBody; }
QColor BandColor() { return QColor(110, 130, 180); }
QColor InsetColor() { return kInset; }
QColor InkColor() { return kInk; }
QColor LabelColor() { return QColor(225, 232, 248); }
QColor ButtonTextColor() { return Qt::white; }

void UseSkinFonts()
{
    // The lambda runs once, at the static's first initialisation. It maps the three face names
    // onto the two condensed families, which are used when the named face is missing.
    static const bool installed = [] {
        const QStringList narrow{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")};
        for (const char* face : {"Tahoma", "Arial", "MS Sans Serif"})
            QFont::insertSubstitutions(QLatin1String(face), narrow);
        return true;
    }();
    (void)installed;
}

QFont Font(int pixelSize, bool bold)
{
    // Called first so the substitutions exist before the Tahoma font is resolved.
    UseSkinFonts();
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // Size in pixels, not points.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    // The palette is copied, changed and set back as a whole, because a widget takes its palette
    // by value.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

QImage FormBackground(QSize size, int bandHeight)
{
    // Pictures under 8 pixels in either direction come back null, and DialogPicture returns that
    // null without caching it.
    if (size.width() < 8 || size.height() < 8)
        return QImage();
    const int w = size.width();
    const int h = size.height();
    QImage argb(size, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);

    // The outer path is filled with the outline colour. Everything after it is clipped to the
    // inner path one pixel in, so a 1-pixel rounded outline stays visible.
    const QPainterPath outer = Rounded(QRectF(0, 0, w, h), 10);
    const QPainterPath inner = Rounded(QRectF(1, 1, w - 2, h - 2), 9);
    p.fillPath(outer, kEdge);

    p.save();
    p.setClipPath(inner);
    p.drawImage(0, 0, Brushed(size, kBody));
    // With a band height of zero or less, no caption band is drawn.
    if (bandHeight > 0) {
        QLinearGradient band(0, 0, 0, bandHeight);
        band.setColorAt(0.0, kBandTop);
        band.setColorAt(0.45, QColor(108, 128, 178));
        band.setColorAt(1.0, kBandBottom);
        p.fillRect(QRect(0, 0, w, bandHeight), band);
        // A faint sheen on the upper half of the band.
        p.fillRect(QRect(0, 0, w, bandHeight / 2), QColor(255, 255, 255, 22));
        // Antialiasing is off so the dark line and the light line below it each cover exactly one
        // pixel row, which gives an engraved seam under the band.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(24, 32, 56));
        p.drawLine(0, bandHeight, w, bandHeight);
        p.setPen(QColor(84, 100, 140));
        p.drawLine(0, bandHeight + 1, w, bandHeight + 1);
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    // Restoring removes the clip, so the bevel below can draw on the inner edge itself.
    p.restore();

    // Bevel: light on the top and left inner edge fading to dark at the bottom.
    QLinearGradient bevel(0, 0, 0, h);
    bevel.setColorAt(0.0, QColor(kHighlight.red(), kHighlight.green(), kHighlight.blue(), 230));
    bevel.setColorAt(0.5, QColor(kHighlight.red(), kHighlight.green(), kHighlight.blue(), 60));
    bevel.setColorAt(1.0, QColor(kShadow.red(), kShadow.green(), kShadow.blue(), 200));
    p.setPen(QPen(QBrush(bevel), 1.0));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen centred at 1.5 covers exactly the first pixel ring inside the outline; radius
    // 8.5 follows the inner path's 9.
    p.drawPath(Rounded(QRectF(1.5, 1.5, w - 3, h - 3), 8.5));
    p.end();
    // Edge pixels are flattened onto kEdge, the same colour as the outline, and the corners
    // outside the rounding become the key.
    return Keyed(argb, kEdge);
}

void DrawInset(QImage& picture, const QRect& area)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = area.adjusted(0, 0, -1, -1);
    p.fillRect(area, kInset);
    // Sunken: dark upper-left edge, light lower-right edge.
    p.setPen(QColor(12, 16, 30));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(120, 136, 176));
    p.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight());
    p.drawLine(r.topRight() + QPoint(0, 1), r.bottomRight());
    // A mid-tone second line one pixel in along the top and left deepens the sunken look.
    p.setPen(QColor(168, 176, 198));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
    p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
}

void DrawPod(QImage& picture, const QRect& area)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased 1-pixel outline on whole pixels inside area.
    const QRectF r = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(30, 39, 64));
    g.setColorAt(1, QColor(40, 51, 82));
    p.setBrush(g);
    p.setPen(QColor(12, 16, 30));
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QColor(100, 118, 160));
    p.setBrush(Qt::NoBrush);
    // A light line just under the bottom edge, shortened by 4 at each end to clear the corners of
    // radius 5.
    p.drawLine(QPointF(r.left() + 4, r.bottom() + 0.5), QPointF(r.right() - 4, r.bottom() + 0.5));
}

// An engraved horizontal groove: dark at y and light at y+1, from left to right inclusive.
void DrawGroove(QImage& picture, int y, int left, int right)
{
    QPainter p(&picture);
    p.setPen(QColor(20, 27, 46));
    p.drawLine(left, y, right, y);
    p.setPen(QColor(86, 102, 142));
    p.drawLine(left, y + 1, right, y + 1);
}

QImage DialogPicture(QSize size, std::initializer_list<QRect> insets, std::initializer_list<QRect> pods)
{
    // The key holds the size and every inset and pod rectangle in order, so a dialog with the same
    // layout reuses the finished picture.
    const QString key = QStringLiteral("dialog:%1x%2:insets:%3:pods:%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(RectsKey(insets), RectsKey(pods));
    QImage picture = DrawnPictures().Find(key);
    if (!picture.isNull())
        return picture;
    picture = FormBackground(size);
    if (picture.isNull())
        return picture;
    // Pods go first, so an inset that overlaps a pod is drawn over it.
    for (const QRect& pod : pods)
        DrawPod(picture, pod);
    for (const QRect& inset : insets)
        DrawInset(picture, inset);
    // Another plug-in may have drawn the same picture already: its pixels are
    // kept, this copy goes.
    picture = SharedPixmap(picture).toImage();
    DrawnPictures().Keep(key, picture);
    return picture;
}

QPixmap SharedPixmap(const QImage& picture)
{
    // A null picture gives a null pixmap and nothing is cached.
    if (picture.isNull())
        return QPixmap();
    // This plug-in's own list first; then the process-wide cache, where the
    // other plug-ins (each with its own copy of this code) leave theirs.
    const QString key = ContentKey(picture);
    QPixmap pixmap = SharedPixmaps().Find(key);
    // Shows rules out a hash collision; a mismatch falls through to the process-wide cache.
    if (!pixmap.isNull() && Shows(pixmap, picture))
        return pixmap;
    // On a miss or a collision, a new pixmap is made and inserted under the key, replacing
    // whatever the cache held there.
    if (!QPixmapCache::find(key, &pixmap) || !Shows(pixmap, picture)) {
        pixmap = QPixmap::fromImage(picture);
        QPixmapCache::insert(key, pixmap);
    }
    // Kept even when the process cache already had it, so the next lookup in this module finds it
    // in the local list.
    SharedPixmaps().Keep(key, pixmap);
    return pixmap;
}

QImage ButtonFace(QSize size, Look look, Glyph glyph)
{
    const int w = size.width();
    const int h = size.height();
    // Faces smaller than 4 pixels come back null.
    if (w < 4 || h < 4)
        return QImage();
    const QString key = QStringLiteral("face:%1x%2:%3:%4").arg(w).arg(h).arg(int(look)).arg(int(glyph));
    if (QImage face = DrawnPictures().Find(key); !face.isNull())
        return face;
    QImage argb(size, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    QPainter p(&argb);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is at most 4 and shrinks for small buttons: 10x10 gives 2.5, and 30x20 gives 4.
    const qreal radius = qMin<qreal>(4.0, qMin(w, h) / 4.0);
    const QColor border = look == Look::Disabled ? QColor(32, 36, 48) : QColor(10, 15, 28);
    // The border is filled one radius larger; the face filled one pixel inside it leaves a 1-pixel
    // outline.
    p.fillPath(Rounded(QRectF(0, 0, w, h), radius + 1), border);

    QColor top, bottom;
    switch (look) {
    case Look::Up: top = QColor(104, 126, 178); bottom = QColor(56, 72, 116); break;
    case Look::Focused: top = QColor(116, 140, 194); bottom = QColor(62, 80, 128); break;
    // Down reverses the gradient, dark at the top, so the button looks pressed.
    case Look::Down: top = QColor(40, 52, 86); bottom = QColor(72, 90, 138); break;
    case Look::Disabled: top = QColor(84, 90, 106); bottom = QColor(64, 69, 84); break;
    }
    QLinearGradient face(0, 1, 0, h - 1);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    const QPainterPath inner = Rounded(QRectF(1, 1, w - 2, h - 2), radius);
    p.fillPath(inner, face);

    // Bevel: light upper edge, dark lower edge; reversed while pressed.
    const bool down = look == Look::Down;
    QLinearGradient bevel(0, 1, 0, h - 1);
    const QColor lite = look == Look::Disabled ? QColor(120, 126, 140, 150) : QColor(190, 206, 240, 210);
    const QColor dark(8, 12, 24, 150);
    bevel.setColorAt(0, down ? dark : lite);
    // Alpha is zero at the middle, so the bevel fades out halfway down.
    bevel.setColorAt(0.5, QColor(0, 0, 0, 0));
    bevel.setColorAt(1, down ? QColor(lite.red(), lite.green(), lite.blue(), 90) : dark);
    p.setPen(QPen(QBrush(bevel), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Rounded(QRectF(1.5, 1.5, w - 3, h - 3), qMax<qreal>(1.0, radius - 1)));
    // Only the focused look gets a second, blue ring one pixel inside the bevel.
    if (look == Look::Focused) {
        p.setPen(QPen(QColor(150, 205, 255, 220), 1.0));
        p.drawPath(Rounded(QRectF(2.5, 2.5, w - 5, h - 5), qMax<qreal>(1.0, radius - 1.5)));
    }

    // The symbol.
    if (glyph != Glyph::None) {
        const QColor ink = look == Look::Disabled ? QColor(140, 146, 160) : QColor(255, 255, 255);
        // The symbol scales with the shorter side, and while pressed its centre moves one pixel
        // right and down.
        const qreal s = qMin(w, h);
        const QPointF c(w / 2.0 + (down ? 1 : 0), h / 2.0 + (down ? 1 : 0));
        // The pen is at least 1.5 wide: a 27-pixel side gives 3.
        const qreal penW = qMax<qreal>(1.5, s / 9.0);
        p.setPen(QPen(ink, penW, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (glyph) {
        case Glyph::Close:
        case Glyph::Cancel: {
            // The Close arms are slightly shorter than Cancel's: with s = 20, d is 4 against 4.4.
            const qreal d = s * (glyph == Glyph::Close ? 0.2 : 0.22);
            p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
            p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
            break;
        }
        case Glyph::Ok: {
            const qreal d = s * 0.24;
            QPainterPath tick;
            tick.moveTo(c + QPointF(-d, 0.05 * s));
            tick.lineTo(c + QPointF(-0.3 * d, d * 0.75));
            tick.lineTo(c + QPointF(d, -d * 0.8));
            p.drawPath(tick);
            break;
        }
        case Glyph::Menu: {
            const qreal d = s * 0.22;
            QPainterPath tri;
            tri.moveTo(c + QPointF(-d, -d * 0.45));
            tri.lineTo(c + QPointF(d, -d * 0.45));
            tri.lineTo(c + QPointF(0, d * 0.65));
            tri.closeSubpath();
            // The menu arrow is a filled triangle with no outline.
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPath(tri);
            break;
        }
        case Glyph::None:
            break;
        }
    }
    p.end();
    // Edges are flattened onto the border colour, matching the outline drawn above.
    const QImage picture = Keyed(argb, border);
    DrawnPictures().Keep(key, picture);
    return picture;
}

void Dress(TzcFancyButton* button, Glyph glyph)
{
    // All four faces are drawn at the button's size at the time of this call.
    const QSize size = button->size();
    struct Map { TzcFancyButton::Look look; Look art; };
    const Map maps[] = { { TzcFancyButton::lkUp, Look::Up },
                         { TzcFancyButton::lkDown, Look::Down },
                         { TzcFancyButton::lkFocused, Look::Focused },
                         { TzcFancyButton::lkDisabled, Look::Disabled } };
    for (const Map& m : maps) {
        const QImage face = ButtonFace(size, m.art, glyph);
        button->SetGlyph(m.look, face);
        TzcRgn rgn;
        // The region is built from the face's key colour, so the button's shape follows the
        // rounded outline.
        rgn.CreateFromBitmap(face, kKeyFuchsia);
        button->SetBtnRgn(m.look, &rgn);
        // Pressed text moves one pixel right and down, matching the symbol's offset in ButtonFace.
        const int shift = m.look == TzcFancyButton::lkDown ? 1 : 0;
        button->SetTextSize(m.look, TzcTextSize(shift, shift, size.width(), size.height()));
    }
    // The same key colour that Keyed writes outside the shape.
    button->SetTransparentColor(kKeyFuchsia);
    button->SetColor(kBody);
    QPalette pal = button->palette();
    pal.setColor(QPalette::WindowText, ButtonTextColor());
    button->setPalette(pal);
}

QImage MessageIcon(Icon icon)
{
    // One cached picture per icon kind, always 32x32.
    const QString key = QStringLiteral("icon:%1").arg(int(icon));
    if (QImage drawn = DrawnPictures().Find(key); !drawn.isNull())
        return drawn;
    // Unlike the other pictures, icons keep real alpha and are not keyed.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // A lit disc: the radial gradient's centre is up and left of the middle, with a rim pen and a
    // translucent sheen drawn over it.
    auto disc = [&](const QColor& light, const QColor& deep, const QColor& rim) {
        QRadialGradient g(QPointF(12, 10), 20);
        g.setColorAt(0, light);
        g.setColorAt(1, deep);
        p.setBrush(g);
        p.setPen(QPen(rim, 1.2));
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        // A soft sheen on the upper half.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 45));
        p.drawEllipse(QRectF(6, 3, 20, 11));
    };

    switch (icon) {
    case Icon::Exclamation: {
        QPainterPath tri;
        tri.moveTo(16, 2.5);
        tri.lineTo(30, 28.5);
        tri.lineTo(2, 28.5);
        tri.closeSubpath();
        QLinearGradient g(0, 2, 0, 29);
        g.setColorAt(0, QColor(255, 214, 102));
        g.setColorAt(1, QColor(226, 146, 20));
        p.setBrush(g);
        p.setPen(QPen(QColor(110, 66, 0), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tri);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(48, 30, 0));
        p.drawRoundedRect(QRectF(14.4, 10, 3.2, 10.5), 1.5, 1.5);
        p.drawEllipse(QRectF(14.3, 22.2, 3.4, 3.4));
        break;
    }
    case Icon::Information:
        disc(QColor(120, 176, 255), QColor(28, 84, 184), QColor(14, 44, 104));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14.2, 7, 3.6, 3.6));
        p.drawRoundedRect(QRectF(14.3, 13, 3.4, 12.5), 1.4, 1.4);
        break;
    case Icon::Stop:
        disc(QColor(255, 120, 104), QColor(176, 28, 20), QColor(96, 10, 6));
        p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(10.5, 21.5), QPointF(21.5, 10.5));
        break;
    case Icon::Question: {
        disc(QColor(112, 206, 214), QColor(22, 112, 134), QColor(8, 60, 74));
        p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath q;
        q.moveTo(11.5, 12.5);
        q.cubicTo(11.5, 6.5, 21, 6.5, 20.6, 12.2);
        q.cubicTo(20.3, 15.8, 16, 15.8, 16, 19.5);
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14.2, 22.2, 3.6, 3.6));
        break;
    }
    }
    p.end();
    // The ARGB icon is cached as drawn, without passing through SharedPixmap.
    DrawnPictures().Keep(key, img);
    return img;
}

} // namespace SkinArt
