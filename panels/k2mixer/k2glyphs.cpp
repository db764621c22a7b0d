/*
 * Builds the mixer panel's button pictures from a fixed table and caches them. Each row of kPairs
 * describes one pair: its legend, face colour, lit flag and size. draw() renders either the up or
 * the down picture of a row. Glyph() draws each index the first time it is asked for and keeps it
 * in a function-local static array, so every later call returns a reference to the same image.
 * GlyphPairOf clamps an out-of-range index to the nearest row, while Glyph answers it with a 16x16
 * grey square instead.
 */
#include "panels/k2mixer/k2glyphs.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace k2 {

namespace {
// Sizes: strip buttons, global buttons, configuration and setup buttons.
constexpr int kStripW = 44, kStripH = 22;
constexpr int kGlobalW = 56, kGlobalH = 22;
constexpr int kConfW = 44, kConfH = 16;
constexpr int kSetupW = 56, kSetupH = 18;

// Face colours as 0xRRGGBB, passed to QColor::fromRgb in draw(); kUnlit is the face of every unlit
// look, lit or not being a separate field.
constexpr quint32 kUnlit = 0x4A4F5A;
constexpr quint32 kAmber = 0xFFB020;
constexpr quint32 kYellow = 0xF2E23A;
constexpr quint32 kGreen = 0x3CE05A;
constexpr quint32 kGreenDim = 0x9CC850;
constexpr quint32 kRed = 0xF0403A;
constexpr quint32 kBlue = 0x4AA8FF;
constexpr quint32 kCyan = 0x38D8E0;
constexpr quint32 kOrange = 0xFF8A30;
constexpr quint32 kGrey = 0x7A808C;

// Row r describes glyph 2r (up and focused) and 2r + 1 (down), and its index field equals 2r: row
// 7 is index 14, the amber strip PFL. Rows may repeat a legend and colour (32 and 36 are both blue
// "SEL B") so that each look of each button kind has its own index. Exactly kGlyphCount / 2 = 42
// rows.
const GlyphPair kPairs[kGlyphCount / 2] = {
    {0, "AUTO PFL", kAmber, true, kGlobalW, kGlobalH},
    {2, "AUTO PFL", kUnlit, false, kGlobalW, kGlobalH},
    {4, "AUX 1", kYellow, true, kGlobalW, kGlobalH},
    {6, "AUX 1", kUnlit, false, kGlobalW, kGlobalH},
    {8, "AUX 2", kYellow, true, kGlobalW, kGlobalH},
    {10, "AUX 2", kUnlit, false, kGlobalW, kGlobalH},
    {12, "CONFIG", kGrey, false, kConfW, kConfH},
    {14, "PFL", kAmber, true, kStripW, kStripH},
    {16, "PFL", kOrange, true, kStripW, kStripH},
    {18, "PFL", kUnlit, false, kStripW, kStripH},
    {20, "PFL", kUnlit, false, kStripW, kStripH},
    {22, "EXT 1", kYellow, true, kGlobalW, kGlobalH},
    {24, "EXT 1", kUnlit, false, kGlobalW, kGlobalH},
    {26, "EXT 2", kYellow, true, kGlobalW, kGlobalH},
    {28, "EXT 2", kUnlit, false, kGlobalW, kGlobalH},
    {30, "GPIO", kGrey, false, kSetupW, kSetupH},
    {32, "SEL B", kBlue, true, kStripW, kStripH},
    {34, "SEL A", kUnlit, false, kStripW, kStripH},
    {36, "SEL B", kBlue, true, kStripW, kStripH},
    {38, "SEL A", kUnlit, false, kStripW, kStripH},
    {40, "ON", kGreenDim, true, kStripW, kStripH},
    {42, "ON", kUnlit, false, kStripW, kStripH},
    {44, "SEL C", kCyan, true, kStripW, kStripH},
    {46, "SEL B", kBlue, true, kStripW, kStripH},
    {48, "SEL A", kUnlit, false, kStripW, kStripH},
    {50, "SEL B", kBlue, true, kStripW, kStripH},
    {52, "SEL A", kUnlit, false, kStripW, kStripH},
    {54, "ON", kGreen, true, kStripW, kStripH},
    {56, "ON", kGreenDim, true, kStripW, kStripH},
    {58, "ON", kUnlit, false, kStripW, kStripH},
    {60, "PGM", kYellow, true, kGlobalW, kGlobalH},
    {62, "METER", kCyan, true, kGlobalW, kGlobalH},
    {64, "METER", kUnlit, false, kGlobalW, kGlobalH},
    {66, "PGM", kUnlit, false, kGlobalW, kGlobalH},
    {68, "AUX SRC", kRed, true, kGlobalW, kGlobalH},
    {70, "AUX SRC", kUnlit, false, kGlobalW, kGlobalH},
    {72, "SPLIT", kAmber, true, kGlobalW, kGlobalH},
    {74, "SPLIT", kUnlit, false, kGlobalW, kGlobalH},
    {76, "SYSTEM", kGrey, false, kSetupW, kSetupH},
    {78, "TALK", kRed, true, kGlobalW, kGlobalH},
    {80, "TALK", kUnlit, false, kGlobalW, kGlobalH},
    {82, "ON", kGreen, true, kStripW, kStripH},
};

// Paints the panel colour, then a rounded cap with a vertical gradient, a highlight line along the
// top unless pressed, and a centred bold legend. A pressed cap moves its text one pixel right and
// down.
QImage draw(const GlyphPair& g, bool down)
{
    QImage img(g.width, g.height, QImage::Format_RGB32);
    // Outside the rounded cap the desk's panel shows.
    img.fill(QColor(0x20, 0x23, 0x2A));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = QColor::fromRgb(g.rgb);
    // Inset by 1.5 so the 1-pixel outline falls on pixel centres: a 44x22 cap spans 1.5..42.5 by
    // 1.5..20.5.
    const QRectF cap(1.5, 1.5, g.width - 3.0, g.height - 3.0);
    // The cap: a lighter top edge, darker when pressed; a lit cap glows.
    QLinearGradient shade(0, 0, 0, g.height);
    // Pressed ignores the lit flag: top darker(125), bottom darker(150). Up and lit: lighter(125)
    // to darker(115). Up and unlit: lighter(140) to darker(130), a stronger shade on the dull
    // face.
    const QColor top = down ? face.darker(125) : face.lighter(g.lit ? 125 : 140);
    const QColor bottom = down ? face.darker(150) : face.darker(g.lit ? 115 : 130);
    shade.setColorAt(0.0, top);
    shade.setColorAt(1.0, bottom);
    QPainterPath path;
    path.addRoundedRect(cap, 3.5, 3.5);
    p.setPen(QPen(QColor(0x0A, 0x0B, 0x0E), 1.0));
    p.setBrush(shade);
    p.drawPath(path);
    if (!down) {
        p.setPen(QPen(QColor(255, 255, 255, g.lit ? 110 : 45), 1.0));
        p.drawLine(QPointF(4, 2.5), QPointF(g.width - 4, 2.5));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    // The 16- and 18-pixel caps (CONFIG, GPIO, SYSTEM) get 8-pixel text; the 22-pixel caps get
    // 9-pixel text.
    font.setPixelSize(g.height <= 18 ? 8 : 9);
    font.setBold(true);
    p.setFont(font);
    // Dark ink on a lit face, light ink on an unlit one.
    p.setPen(g.lit ? QColor(0x15, 0x15, 0x15) : QColor(0xD0, 0xD4, 0xDC));
    const int shift = down ? 1 : 0;
    p.drawText(QRect(shift, shift, g.width, g.height), Qt::AlignCenter, QString::fromLatin1(g.legend));
    // The painter is ended before img is returned, so every stroke is in the image.
    p.end();
    return img;
}
} // namespace

const GlyphPair& GlyphPairOf(int index)
{
    // Clamped first, then halved: 15 gives row 7, -3 gives row 0, 200 gives 83 / 2 = row 41.
    const int row = qBound(0, index, kGlyphCount - 1) / 2;
    return kPairs[row];
}

const QImage& Glyph(int index)
{
    // Both statics live for the program, so the references Glyph returns stay valid.
    static QImage glyphs[kGlyphCount];
    static QImage none;
    if (index < 0 || index >= kGlyphCount) {
        if (none.isNull()) {
            none = QImage(16, 16, QImage::Format_RGB32);
            none.fill(Qt::gray);
        }
        return none;
    }
    // An odd index is the down picture of its row, e.g. 15 is row 7 pressed.
    if (glyphs[index].isNull()) glyphs[index] = draw(GlyphPairOf(index), index % 2 == 1);
    return glyphs[index];
}

} // namespace k2
