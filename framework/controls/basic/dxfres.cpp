/*
 * Builds in code the strip of check-box pictures that dxfres hands out: fourteen looks, each in
 * four square frames H pixels wide, laid side by side in one row. The strip is made on first use
 * inside a function-local static, read through CBBmp and replaceable through SetCBBmp, and
 * StyleCount derives the number of looks from whatever strip is held at that moment. drawFrame
 * paints one frame from a StyleLook, and buildStrip then flattens the result to opaque pixels or
 * the key colour. DrawBmp hands out a separate shared scratch image that only ever grows.
 */
#include "framework/controls/basic/dxfres.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Frame edge in pixels: the built strip is H high and each frame H wide.
constexpr int H = 18;
const QColor kKey(0xFF, 0x00, 0xFF);

// Led and Toggle entries use Fill, and drawFrame draws no separate mark for those shapes; their
// checked state shows in the body colour instead.
struct StyleLook {
    enum Shape { Sunken, Flat, Rounded, Round, Led, Toggle } shape;
    QColor face;       // inside of the box
    QColor mark;       // the check mark / lit colour
    enum Mark { Tick, Cross, Dot, Fill } markKind;
};

// Fourteen looks, from the classic sunken box to lamps and toggles.
const StyleLook kStyles[14] = {
    {StyleLook::Sunken, QColor(255, 255, 255), QColor(0, 0, 0), StyleLook::Tick},
    {StyleLook::Flat, QColor(255, 255, 255), QColor(0x20, 0x40, 0x90), StyleLook::Tick},
    {StyleLook::Rounded, QColor(0xF4, 0xF6, 0xFA), QColor(0x1E, 0x6C, 0xD8), StyleLook::Tick},
    {StyleLook::Sunken, QColor(255, 255, 255), QColor(0xC0, 0x10, 0x10), StyleLook::Cross},
    {StyleLook::Round, QColor(255, 255, 255), QColor(0, 0, 0), StyleLook::Dot},
    {StyleLook::Round, QColor(0xF4, 0xF6, 0xFA), QColor(0x1E, 0x6C, 0xD8), StyleLook::Dot},
    {StyleLook::Led, QColor(0x30, 0x10, 0x10), QColor(0xFF, 0x30, 0x30), StyleLook::Fill},
    {StyleLook::Led, QColor(0x10, 0x30, 0x10), QColor(0x30, 0xF0, 0x30), StyleLook::Fill},
    {StyleLook::Led, QColor(0x30, 0x30, 0x08), QColor(0xFF, 0xE0, 0x20), StyleLook::Fill},
    {StyleLook::Led, QColor(0x10, 0x18, 0x30), QColor(0x40, 0x90, 0xFF), StyleLook::Fill},
    {StyleLook::Toggle, QColor(0xB0, 0xB4, 0xBC), QColor(0x2E, 0xA0, 0x44), StyleLook::Fill},
    {StyleLook::Flat, QColor(0x2A, 0x30, 0x3C), QColor(0xFF, 0xFF, 0xFF), StyleLook::Tick},
    {StyleLook::Rounded, QColor(0x2A, 0x30, 0x3C), QColor(0x40, 0xD0, 0xFF), StyleLook::Tick},
    {StyleLook::Sunken, QColor(0xFF, 0xFF, 0xE8), QColor(0x00, 0x70, 0x00), StyleLook::Tick},
};

// Paints one frame whose left edge is x0, in the band 0..H high; disabled swaps the look's face
// and mark for fixed greys.
void drawFrame(QPainter& p, int x0, const StyleLook& look, bool checked, bool disabled)
{
    const QColor face = disabled ? QColor(0xD4, 0xD0, 0xC8) : look.face;
    const QColor mark = disabled ? QColor(0x80, 0x80, 0x80) : look.mark;
    const QRectF box(x0 + 2.5, 2.5, 13, 13);
    p.save();
    switch (look.shape) {
    case StyleLook::Sunken: {
        // A 14 by 14 face at (x0 + 2, 2) with two darker lines on its top and left and lighter
        // ones on its bottom and right; r and b are its last column and row.
        const int l = x0 + 2, t = 2, r = x0 + 15, b = 15;
        p.fillRect(QRect(l, t, 14, 14), face);
        p.fillRect(QRect(l, t, 13, 1), QColor(0x80, 0x80, 0x80));
        p.fillRect(QRect(l, t, 1, 13), QColor(0x80, 0x80, 0x80));
        p.fillRect(QRect(l + 1, t + 1, 11, 1), QColor(0x40, 0x40, 0x40));
        p.fillRect(QRect(l + 1, t + 1, 1, 11), QColor(0x40, 0x40, 0x40));
        p.fillRect(QRect(l, b, 14, 1), QColor(0xFF, 0xFF, 0xFF));
        p.fillRect(QRect(r, t, 1, 14), QColor(0xFF, 0xFF, 0xFF));
        p.fillRect(QRect(l + 1, b - 1, 12, 1), QColor(0xD4, 0xD0, 0xC8));
        p.fillRect(QRect(r - 1, t + 1, 1, 12), QColor(0xD4, 0xD0, 0xC8));
        break;
    }
    case StyleLook::Flat:
        p.fillRect(QRect(x0 + 2, 2, 14, 14), disabled ? face : QColor(0x55, 0x5C, 0x68));
        p.fillRect(QRect(x0 + 3, 3, 12, 12), face);
        break;
    case StyleLook::Rounded:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(disabled ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x5A, 0x66, 0x78), 1));
        p.setBrush(face);
        p.drawRoundedRect(box, 3, 3);
        break;
    case StyleLook::Round:
    case StyleLook::Led: {
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(box.center() - QPointF(2, 2), 8);
        // A lit Led takes the mark colour as its body; lighter(160) brightens the highlight two
        // pixels up and left of centre, while lighter(100) leaves Round's gradient flat.
        const QColor in = look.shape == StyleLook::Led && checked && !disabled ? mark : face;
        g.setColorAt(0, in.lighter(look.shape == StyleLook::Led ? 160 : 100));
        g.setColorAt(1, in);
        p.setPen(QPen(disabled ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x40, 0x40, 0x48), 1));
        p.setBrush(g);
        p.drawEllipse(box);
        break;
    }
    case StyleLook::Toggle: {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(x0 + 1.5, 5.5, 15, 8);
        p.setPen(QPen(QColor(0x50, 0x50, 0x58), 1));
        p.setBrush(checked && !disabled ? mark : face);
        p.drawRoundedRect(track, 4, 4);
        p.setBrush(disabled ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xFF, 0xFF, 0xFF));
        // The 10-pixel knob sits at the track's left end when unchecked and moves 6 pixels right
        // when checked.
        p.drawEllipse(QRectF(checked ? x0 + 7.5 : x0 + 1.5, 4.5, 10, 10));
        break;
    }
    }
    // Led and Toggle have already shown their state, so only the other shapes get a mark.
    if (checked && look.shape != StyleLook::Led && look.shape != StyleLook::Toggle) {
        p.setRenderHint(QPainter::Antialiasing);
        switch (look.markKind) {
        case StyleLook::Tick: {
            QPainterPath tick;
            tick.moveTo(x0 + 5.0, 9.0);
            tick.lineTo(x0 + 8.0, 12.0);
            tick.lineTo(x0 + 13.0, 6.0);
            p.setPen(QPen(mark, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case StyleLook::Cross:
            p.setPen(QPen(mark, 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x0 + 5.5, 5.5), QPointF(x0 + 12.5, 12.5));
            p.drawLine(QPointF(x0 + 12.5, 5.5), QPointF(x0 + 5.5, 12.5));
            break;
        case StyleLook::Dot:
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(QPointF(x0 + 9.0, 9.0), 3.0, 3.0);
            break;
        case StyleLook::Fill:
            break;
        }
    }
    p.restore();
}

QImage buildStrip()
{
    // 14 looks by 4 frames by 18 pixels makes the strip 1008 wide and 18 high.
    QImage art(14 * 4 * H, H, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    QPainter p(&art);
    for (int s = 0; s < 14; ++s)
        for (int f = 0; f < 4; ++f)
            drawFrame(p, (s * 4 + f) * H, kStyles[s], f == 1 || f == 3, f >= 2);
    p.end();
    // The strip has no alpha: a pixel is either picture or the key colour. Half
    // covered edge pixels keep their own colour so no key-coloured fringe shows.
    QImage strip(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < art.width(); ++x)
            out[x] = qAlpha(in[x]) >= 0x60 ? qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x])) : kKey.rgb();
    }
    return strip;
}

QImage& strip()
{
    // Built on the first call to any accessor and kept for the rest of the run.
    static QImage s = buildStrip();
    return s;
}

} // namespace

namespace dxfres {

const QImage& CBBmp() { return strip(); }

int StyleCount()
{
    const QImage& s = strip();
    // Frames are taken as square, so the count is width / (4 * height): 1008 / 72 = 14; a null
    // strip or one with no height gives 0.
    return s.isNull() || s.height() <= 0 ? 0 : s.width() / (4 * s.height());
}

// Replacing the image changes what CBBmp returns and what StyleCount computes; the built strip is
// still made first, since strip() constructs it on first call.
void SetCBBmp(const QImage& image) { strip() = image; }

QImage& DrawBmp(int w, int h)
{
    static QImage bmp;
    // Each side grows to the larger of the old and requested size and never shrinks: 20 by 10,
    // then 10 by 30, gives 40... no, 20 by 30. A regrown image is new, so its earlier contents are
    // not kept, and every caller shares this one image.
    if (bmp.width() < w || bmp.height() < h)
        bmp = QImage(qMax(bmp.width(), w), qMax(bmp.height(), h), QImage::Format_ARGB32_Premultiplied);
    return bmp;
}

} // namespace dxfres
