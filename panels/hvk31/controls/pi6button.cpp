#include "panels/hvk31/controls/pi6button.h"

namespace {

struct StateLook {
    const char* caption; // nullptr keeps the caption
    TXiButton::TColorScheme scheme;
    bool bold;
};

// One row per state; the flash states are handled beside the table.
const StateLook kLooks[16] = {
    {nullptr, TXiButton::csNeoSilver, false},     // stIdle
    {"Ring", TXiButton::csNeoRose, true},         // stRing
    {"Ring", TXiButton::csCustom, true},          // stRingFlashOn
    {"Ring", TXiButton::csNeoSilver, false},      // stRingFlashOff
    {"Connected", TXiButton::csNeoSun, true},     // stConnected
    {"Line Hold", TXiButton::csNeoSilver, false}, // stLineHold
    {nullptr, TXiButton::csNeoSilver, false},     // stPlain
    {nullptr, TXiButton::csNeoSky, true},         // stHighlight
    {"Free", TXiButton::csNeoSilver, false},      // stFree
    {"On Air 1", TXiButton::csNeoSun, true},      // stOnAir1
    {"On Air 2", TXiButton::csNeoSun, true},      // stOnAir2
    {"Queued 1", TXiButton::csNeoGrass, true},    // stQueued1
    {"Queued 2", TXiButton::csNeoGrass, true},    // stQueued2
    {"Queued 3", TXiButton::csNeoGrass, true},    // stQueued3
    {"Queued 4", TXiButton::csNeoGrass, true},    // stQueued4
    {"Queued 5", TXiButton::csNeoGrass, true},    // stQueued5
};

} // namespace

TPI6Button::TPI6Button(QWidget* parent) : TXiButton(parent) {}

void TPI6Button::SetButtonState(int state)
{
    const int s = state < 0 || state > stQueued5 ? stIdle : state;
    const StateLook& look = kLooks[s];
    // While the ring flashes (2 and 3 alternating) the caption stays as it
    // was when the flashing began.
    const bool keepFlashCaption = (s == stRingFlashOn || s == stRingFlashOff) && m_state == stRingFlashOff;
    if (look.caption && !keepFlashCaption)
        SetCaption(QString::fromLatin1(look.caption));
    if (s == stRingFlashOn) {
        SetColorScheme(csCustom);
        // 0x00BBGGRR values: a light red edge on a white-to-red face.
        SetColorDark(ColorFromRef(0x8282FF));
        SetColorFace(ColorFromRef(0xFFFFFF));
        SetColorFocusRect(ColorFromRef(0x5E5EFF));
        SetColorGrad(ColorFromRef(0x0000FF));
        SetColorLight(ColorFromRef(0x808000));
    } else {
        SetColorScheme(look.scheme);
    }
    QFont f = font();
    f.setBold(look.bold);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFont(f);
    m_state = TState(s);
    setEnabled(m_state != stIdle);
}

bool TPI6Button::ShuffleQueued()
{
    if (m_state == stQueued1)
        return true;
    if (m_state >= stQueued2 && m_state <= stQueued5)
        SetButtonState(m_state - 1);
    return false;
}
