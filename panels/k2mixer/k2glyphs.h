#pragma once
// The 84 glyphs every surface button of the mixer panel is drawn from, in
// pairs: the even index is the button's up and focused glyph, the odd index
// its down glyph, for one look of one kind of button. The table says what
// each pair shows; the pictures are drawn from it once.
#include <QImage>
#include <QString>

namespace k2 {

inline constexpr int kGlyphCount = 84;

struct GlyphPair {
    int index;            // even
    const char* legend;   // text on the button
    quint32 rgb;          // face colour (0xRRGGBB)
    bool lit;
    int width, height;
};

// The row of the pair an index belongs to (index or index - 1).
const GlyphPair& GlyphPairOf(int index);
// The glyph picture of an index 0..83 (a grey square for any other).
const QImage& Glyph(int index);

} // namespace k2
