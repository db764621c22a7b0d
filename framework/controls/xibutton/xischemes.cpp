// The built-in colour schemes of TXiButton, in one table. Values are
// 0x00BBGGRR; KEEP marks a colour the scheme leaves as it was (the flat
// schemes keep the gradient colours, which they do not paint).
#include "framework/controls/xibutton/xibutton.h"

#include <array>

namespace {

// Builds per-scheme colour arrays from the table below and hands them out through
// TXiButton::SchemeTable. Each SchemeRow gives the normal, over and down looks plus a focus-rect
// colour. IndexedSchemes spreads each look through PutLook into the slots that start at that
// look's ci index, and adds fixed text colours. It also picks one of two shared disabled looks, by
// whether the scheme has a gradient. The spread arrays are built on the first SchemeTable call,
// and every call returns a pointer into them.
constexpr quint32 KEEP = TXiButton::kKeep;

// One look as the table lists it: face, gradient, light, dark, border.
struct LookColors {
    // Field order is the column order of each table entry, so a swapped column here silently swaps
    // colours in every scheme.
    quint32 face, grad, light, dark, border;
};

struct SchemeRow {
    // The disabled look is not listed per row; the constructor below supplies it.
    LookColors normal, over, down;
    quint32 focusRect;
};

// The disabled look for gradient schemes, shared by all six of them.
constexpr LookColors kNeoDisabled { 0xEEEEEE, 0xFFFFFF, 0xFFFFFF, 0xD2D2D2, 0x808080 };
// The disabled look for flat schemes; its gradient is KEEP, like the flat rows' own looks.
constexpr LookColors kFlatDisabled { 0xE2E2E2, KEEP, 0xEAEAEA, 0xD8D8D8, 0xC4C4C4 };
constexpr quint32 kDisabledText = 0x808080;
constexpr quint32 kText = 0x000000;

// In TXiButton::TColorScheme order.
constexpr std::array<SchemeRow, 12> kSchemes { {
    // csNeoDesert
    { { 0xC6ECFF, 0x37BEFF, 0xB9E7FF, 0x009CE8, 0x005680 },
      { 0xB3E7FF, 0x00A3F0, 0x95DAFF, 0x008ED2, 0x005680 },
      { 0x2BBAFF, 0x77D2FF, 0x0077B7, 0x8AD9FF, 0x0070A6 }, 0x4080FF },
    // csNeoSky
    { { 0xFFEEDD, 0xFFB66C, 0xFFECD9, 0xFFA851, 0xB35900 },
      { 0xFFEBD7, 0xFFA346, 0xFFE4CA, 0xFF9E3E, 0xB35900 },
      { 0xFFB366, 0xFFCE9D, 0xFF9E3E, 0xFFD3A8, 0xB35900 }, 0xFFA953 },
    // csNeoGrass
    { { 0xDDF9E8, 0x5EDF8E, 0xCBF5DB, 0x24B95C, 0x156F37 },
      { 0xBFF2D2, 0x3DD877, 0xB5F0CB, 0x23B459, 0x17793D },
      { 0x4EDC83, 0x80E6A6, 0x177D3E, 0x89E7AC, 0x167439 }, 0x24B95C },
    // csNeoSilver
    { { 0xF3F3F3, 0xBCBCBC, 0xF7F7F7, 0xA7A7A7, 0x626262 },
      { 0xF0F0F0, 0xA6A6A6, 0xEEEEEE, 0xA2A2A2, 0x757575 },
      { 0xCACACA, 0xDADADA, 0x7C7C7C, 0xE9E9E9, 0x4E4E4E }, 0xADADAD },
    // csNeoRose
    { { 0xE8E8FF, 0x9595FF, 0xDDDDFF, 0x8282FF, 0x00009D },
      { 0xDFDFFF, 0x7777FF, 0xD7D7FF, 0x6A6AFF, 0x00009D },
      { 0xA6A6FF, 0xB9B9FF, 0x5E5EFF, 0xCECEFF, 0x00009D }, 0x5E5EFF },
    // csNeoSun
    { { 0xF0FFFF, 0x20D8F9, 0xF2FFFF, 0x00BBBB, 0x006464 },
      { 0xD5FCFF, 0x05BCDC, 0xCCFFFF, 0x00A6A6, 0x006464 },
      { 0x05D1F5, 0x66F0FB, 0x008484, 0x66F3FF, 0x006464 }, 0x00BBBB },
    // csDesert
    { { 0x95DDFF, KEEP, 0xB9E7FF, 0x009CE8, 0x005680 },
      { 0x6FD0FF, KEEP, 0x95DAFF, 0x008ED2, 0x005680 },
      { 0x6FD0FF, KEEP, 0x0077B7, 0x8AD9FF, 0x0070A6 }, 0x4080FF },
    // csGrass
    { { 0x98EBB7, KEEP, 0xCBF5DB, 0x24B95C, 0x156F37 },
      { 0x68E196, KEEP, 0xB5F0CB, 0x23B459, 0x17793D },
      { 0x4EDC83, KEEP, 0x177D3E, 0x89E7AC, 0x167439 }, 0x00A421 },
    // csSky
    { { 0xFFE0C1, KEEP, 0xFFECD9, 0xFFA953, 0xB35900 },
      { 0xFFCD9B, KEEP, 0xFFE4CA, 0xFFB164, 0xB35900 },
      { 0xFFC082, KEEP, 0xFF9122, 0xFFD3A8, 0xB35900 }, 0xDC9B14 },
    // csSun
    { { 0xA8FFFF, KEEP, 0xF2FFFF, 0x00BBBB, 0x006464 },
      { 0x66F3FF, KEEP, 0xCCFFFF, 0x00A6A6, 0x006464 },
      { 0x22EEFF, KEEP, 0x008484, 0x66F3FF, 0x006464 }, 0x008CF4 },
    // csRose
    { { 0xC6C6FF, KEEP, 0xDDDDFF, 0x8282FF, 0x00009D },
      { 0xB0B0FF, KEEP, 0xD7D7FF, 0x6A6AFF, 0x00009D },
      { 0x9F9FFF, KEEP, 0x5E5EFF, 0x8888FF, 0x00009D }, 0x5E5EFF },
    // csSilver
    { { 0xE0E0E0, KEEP, 0xF7F7F7, 0xAEAEAE, 0x626262 },
      { 0xCFCFCF, KEEP, 0xEEEEEE, 0x797979, 0x757575 },
      { 0xD3D3D3, KEEP, 0x7C7C7C, 0xE9E9E9, 0x4E4E4E }, 0x8A8A8A },
} };

// Writes the six colours of one look into out at first plus each cr offset, so the order of the
// stores does not matter; the text colour comes from the caller, not the table.
void PutLook(quint32* out, int first, const LookColors& c, quint32 text)
{
    out[first + TXiButton::crFace] = c.face;
    out[first + TXiButton::crGrad] = c.grad;
    out[first + TXiButton::crDark] = c.dark;
    out[first + TXiButton::crLight] = c.light;
    out[first + TXiButton::crBorder] = c.border;
    out[first + TXiButton::crText] = text;
}

// The rows spread out by colour index, built once.
struct IndexedSchemes {
    // One row per scheme, indexed by the scheme's enum value, each ColorCount slots wide.
    quint32 colors[12][TXiButton::ColorCount];
    IndexedSchemes()
    {
        for (int s = 0; s < 12; ++s) {
            const SchemeRow& row = kSchemes[size_t(s)];
            quint32* out = colors[s];
            PutLook(out, TXiButton::ciColorFace, row.normal, kText);
            PutLook(out, TXiButton::ciOverColorFace, row.over, kText);
            PutLook(out, TXiButton::ciDownColorFace, row.down, kText);
            // SchemeHasGradient decides which disabled look a scheme gets: kNeoDisabled for
            // gradient schemes, kFlatDisabled otherwise, both with grey text.
            PutLook(out, TXiButton::ciDisabledColorFace,
                    TXiButton::SchemeHasGradient(TXiButton::TColorScheme(s)) ? kNeoDisabled : kFlatDisabled,
                    kDisabledText);
            // One focus colour per scheme, not per look.
            out[TXiButton::ciColorFocusRect] = row.focusRect;
        }
    }
};

} // namespace

const quint32* TXiButton::SchemeTable(TColorScheme scheme)
{
    // Built on the first call and shared by every later one.
    static const IndexedSchemes table;
    // Values outside csNeoDesert..csSilver would index past the 12 rows, so they get null instead.
    if (scheme < csNeoDesert || scheme > csSilver)
        return nullptr;
    // The scheme's enum value is the row index, so csNeoDesert maps to the row at its own value.
    return table.colors[scheme];
}
