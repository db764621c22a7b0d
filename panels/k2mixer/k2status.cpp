/*
 * Turns the mixer's status reply lines into a widget-free mirror of its surface and system
 * settings. K2Surface starts every strip and global button on its unlit glyph pair. DecodeStatus1
 * then rewrites the globals, lamps and each strip from an "SRQ:1" line, with showChannel choosing
 * each strip's glyph pairs. showChannel also records, through BlinkList and the per-strip blink
 * flags, which buttons must flash. BlinkButtons reads that state on each call and swaps the
 * flashing glyphs, so a decode has to come before the blinking it sets up shows. DecodeStatus2
 * copies an "SRQ:2" line into a separate K2SystemStatus.
 */
#include "panels/k2mixer/k2status.h"

namespace k2 {

QString StripId(int strip)
{
    // Strip 10 is the only id that is not its own number, so ids stay one character long.
    if (strip == 10) return QStringLiteral("A");
    return QString::number(strip);
}

// Inverse of StripId for its own ids: "A" fails toInt and gives 10, while "7" gives 7; "0" or "12"
// parse but fall outside 1..10 and give 1.
int ChannelRecordOf(const QString& id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    if (!ok) return 10;
    return n >= 1 && n <= 10 ? n : 1;
}

// Converts the 1-based column to QString's 0-based index, so column 1 is line.at(0); column 0,
// negative columns and columns past the end all read 0.
int Digit(const QString& line, int column)
{
    if (column < 1 || column > line.size()) return 0;
    const QChar c = line.at(column - 1);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

// Any digit 1..9 counts as set, so a column holding "2" is a flag of 1.
int Flag(const QString& line, int column) { return Digit(line, column) != 0 ? 1 : 0; }

// The minor number is read from 0-based index 2, skipping whatever single character stands at
// index 1. Example "1.36": the major is 1, the minor is "36", and 36 > 35 gives true; "0.40"
// passes on its minor alone.
bool HasFaderInterlock(const QString& firmware)
{
    bool ok = false;
    int major = firmware.left(1).toInt(&ok);
    if (!ok) major = 0;
    int minor = firmware.mid(2, 2).toInt(&ok);
    if (!ok) minor = 0;
    return major > 1 || minor > 35;
}

const char* GlobalButtonName(GlobalButton b)
{
    static const char* const names[gbCount] = {
        "AUX1SrcBtn", "AUX2SrcBtn", "MonPGMBtn", "MonAUX1Btn", "MonAUX2Btn", "MonEXT1Btn", "MonEXT2Btn",
        "GuestTBBtn", "MtrDispBtn", "GuestAutoPFLBtn", "MonAutoPFLBtn", "PresAutoPFLBtn", "PresSplitPFLBtn",
    };
    // Indexes outside 0..gbCount-1 get an empty name instead of reading past the table.
    return b >= 0 && b < gbCount ? names[b] : "";
}

namespace {
// Column of each global button's lit flag, and its lit and unlit pairs.
struct GlobalRow {
    int column, lit, unlit;
};
// Indexed by GlobalButton, so the rows must stay in the enum's order, as the names above do.
const GlobalRow kGlobals[gbCount] = {
    {90, 68, 70},  {91, 68, 70},  {93, 60, 66},  {94, 4, 6},   {95, 8, 10},  {96, 22, 24}, {97, 26, 28},
    {101, 78, 80}, {105, 62, 64}, {107, 0, 2},   {108, 0, 2},  {109, 0, 2},  {110, 72, 74},
};
} // namespace

// b must be 0..gbCount-1: unlike GlobalButtonName, there is no range check here.
int K2Surface::GlobalLitPair(GlobalButton b) { return kGlobals[b].lit; }
int K2Surface::GlobalUnlitPair(GlobalButton b) { return kGlobals[b].unlit; }

// Strip 5 has its own On glyphs; the other nine strips share one lit pair per fader position.
int K2Surface::OnLitPair(int strip, bool faderUp)
{
    if (strip == 5) return faderUp ? 82 : 40;
    return faderUp ? 54 : 56;
}

int K2Surface::OnUnlitPair(int strip) { return strip == 5 ? 42 : 58; }

// Strips 5 and 6 share one PFL pair set, and every other strip uses the other.
int K2Surface::PflPairOf(int strip, bool lit)
{
    if (strip == 5 || strip == 6) return lit ? 16 : 18;
    return lit ? 14 : 20;
}

// Strips 1..4 have a three-way select glyph (2 → 44, 1 → 46, anything else → 48). The rest show
// only first-input against other, with separate pairs for strip 5, strip 6 and strips 7..10.
int K2Surface::SelectPairOf(int strip, int inputSelect)
{
    if (strip <= 4) return inputSelect == 2 ? 44 : inputSelect == 1 ? 46 : 48;
    const bool lit = inputSelect != 0;
    if (strip == 5) return lit ? 50 : 52;
    if (strip == 6) return lit ? 36 : 38;
    return lit ? 32 : 34;
}

K2Surface::K2Surface()
{
    // The look before the first reply: every button unlit, faders down.
    for (int s = 1; s <= kStrips; ++s) {
        Channel[s - 1].Id = StripId(s);
        OnPair[s - 1] = OnUnlitPair(s);
        // Strips 1, 5 and 6 start on PFL pair 18, and the others on 20.
        PflPair[s - 1] = (s == 1 || s == 5 || s == 6) ? 18 : 20;
        SelPair[s - 1] = SelectPairOf(s, 0);
    }
    for (int b = 0; b < gbCount; ++b) GlobalPair[b] = kGlobals[b].unlit;
}

bool K2Surface::DecodeStatus1(const QString& line, int forceFaderStrip, bool* forceTick)
{
    // Any other line returns before anything is written, so a stray reply leaves the whole mirror
    // as it was.
    if (!line.contains(QLatin1String("SRQ:1"))) return false;
    for (int b = 0; b < gbCount; ++b) {
        // Each global button reads its own column from kGlobals, and both its lit byte and its
        // shown pair follow that one flag.
        const bool lit = Flag(line, kGlobals[b].column);
        GlobalButtonLit[b] = lit ? 1 : 0;
        GlobalPair[b] = lit ? kGlobals[b].lit : kGlobals[b].unlit;
    }
    MuteLamp = Flag(line, 99);
    // A digit of 1 holds the sync lamp on and 2 holds it off. Any other value, including a letter
    // or a line too short to reach the column, makes BlinkButtons flash it.
    const int sync = Digit(line, 103);
    if (sync == 1 || sync == 2) {
        SyncLampOn = sync == 1;
        SyncLedBlinking = false;
    } else {
        SyncLampOn = false;
        SyncLedBlinking = true;
    }
    // Strips are decoded 1 to 10, so strips joining BlinkList in one reply are appended in strip
    // order.
    for (int k = 0; k < kStrips; ++k) showChannel(line, k, forceFaderStrip, forceTick);
    return true;
}

// Removes every occurrence of the strip, and joinBlink never adds a second one, so each strip
// appears at most once.
void K2Surface::leaveBlink(int strip) { BlinkList.removeAll(strip); }

void K2Surface::joinBlink(int strip)
{
    if (!BlinkList.contains(strip)) BlinkList.append(strip);
}

// Each strip k (0-based) reads a fixed set of columns. For k = 0 these are select 7, PFL 18, fader
// up 39, lock 40, On first/other input 41/42, forced 43, telco 117..120 and automation 158..161.
// Those groups step by 1, 2, 5, 4 and 4 columns per strip.
void K2Surface::showChannel(const QString& line, int k, int forceFaderStrip, bool* forceTick)
{
    const int strip = k + 1;
    CChannel& ch = Channel[k];
    for (int input = 0; input < 2; ++input) {
        TelcoA[k][input] = Flag(line, 117 + 4 * k + input);
        TelcoB[k][input] = Flag(line, 119 + 4 * k + input);
        AutoA[k][input] = Flag(line, 158 + 4 * k + input);
        AutoB[k][input] = Flag(line, 160 + 4 * k + input);
    }

    ch.StripLocked = quint8(Flag(line, 40 + 5 * k));
    // Only the strip named by forceFaderStrip reports its forced flag, and only when a pointer was
    // passed.
    if (forceFaderStrip == strip && forceTick) *forceTick = Flag(line, 43 + 5 * k);

    const int faderUp = Flag(line, 39 + 5 * k);
    // s adds the forced flag to the up flag: up alone gives 1, up and forced give 2. A forced flag
    // without the up flag also gives 1.
    const int s = Flag(line, 43 + 5 * k) + faderUp;
    // The fader image is rewritten only when the state changes. The constructor's FaderState 0
    // matches the down picture that FaderLook starts with.
    if (s != ch.FaderState) {
        Fader[k].top = s == 0 ? kFaderDownTop : kFaderUpTop;
        Fader[k].forced = s == 2;
        Fader[k].tag = s == 2 ? 1 : 0;
        ch.FaderState = s;
    }

    // Select: strips 3 and 4 have three inputs and carry a number.
    const int v = (strip == 3 || strip == 4) ? Digit(line, 7 + k) : Flag(line, 7 + k);
    // v keeps the raw value for the On checks below. Strip 3 reading digit 5 stores InputSelect 0,
    // but its nonzero v still selects the other-input On column.
    if (strip <= 4)
        ch.InputSelect = quint8(v == 1 || v == 2 ? v : 0);
    else
        ch.InputSelect = quint8(v != 0 ? 1 : 0);
    SelPair[k] = SelectPairOf(strip, ch.InputSelect);

    // On.
    if (strip == 9) OnAltBlinkCh9 = false;
    // The alternate blink flags are cleared on every decode, so they stay set only while the reply
    // still calls for them.
    if (strip == 10) OnAltBlinkCh10 = false;
    // The On button blinks only when the A column is set and the B column is clear; every other
    // combination shows the steady lit glyph and drops the strip from BlinkList.
    auto steadyOrBlink = [&](int telcoB, int telcoA) {
        if (Flag(line, telcoB) || !Flag(line, telcoA)) {
            OnPair[k] = OnLitPair(strip, faderUp);
            leaveBlink(strip);
        } else {
            joinBlink(strip);
        }
    };
    // The On flag and its telco columns follow the selected input: the first input reads 41+5k
    // with 117/119+4k, and any other input reads 42+5k with 118/120+4k.
    if (v == 0 && Flag(line, 41 + 5 * k)) {
        ch.OnState = 1;
        steadyOrBlink(119 + 4 * k, 117 + 4 * k);
    } else if (v != 0 && Flag(line, 42 + 5 * k)) {
        ch.OnState = 1;
        // Strips 10 and 9 each check a further column; when it is clear they use the 56/58
        // alternate blink. They leave BlinkList so that the two blink kinds never both write
        // OnPair.
        if (strip == 10 && !Flag(line, 115)) {
            OnAltBlinkCh10 = true;
            leaveBlink(strip);
        } else if (strip == 9 && !Flag(line, 113)) {
            OnAltBlinkCh9 = true;
            leaveBlink(strip);
        } else {
            steadyOrBlink(120 + 4 * k, 118 + 4 * k);
        }
    } else {
        // When the button is off, its blink state is cleared as well, so a strip that stops being
        // on also stops flashing.
        ch.OnState = 0;
        OnPair[k] = OnUnlitPair(strip);
        leaveBlink(strip);
    }

    // PFL.
    const int pfl = Flag(line, 18 + 2 * k);
    if (strip == 5 || strip == 6) {
        bool& blink = strip == 5 ? PflBlinkCh5 : PflBlinkCh6;
        // Strips 5 and 6 flash PFL when it is on, a non-first input is selected and their check
        // column is clear. The early return leaves PflOn and PflPair unchanged, so BlinkButtons
        // owns the glyph meanwhile.
        if (pfl && v != 0 && !Flag(line, strip == 5 ? 27 : 29)) {
            blink = true;
            return;
        }
        blink = false;
    }
    ch.PflOn = quint8(pfl);
    PflPair[k] = PflPairOf(strip, pfl);
}

void K2Surface::BlinkButtons()
{
    // While blinking, the sync lamp simply follows the phase.
    if (SyncLedBlinking) SyncLampOn = BlinkPhase;
    for (int strip : BlinkList) {
        // These are OnLitPair with the fader up and OnUnlitPair, so a blinking strip shows the
        // fader-up lit glyph whatever its fader position.
        if (BlinkPhase) OnPair[strip - 1] = strip == 5 ? 82 : 54;
        else OnPair[strip - 1] = strip == 5 ? 42 : 58;
    }
    // The alternate blink of strips 9 and 10 swaps the fader-down lit pair (56) with the unlit
    // pair (58).
    const int alt = BlinkPhase ? 56 : 58;
    if (OnAltBlinkCh9) OnPair[8] = alt;
    if (OnAltBlinkCh10) OnPair[9] = alt;
    const int pfl = BlinkPhase ? 16 : 18;
    if (PflBlinkCh5) PflPair[4] = pfl;
    if (PflBlinkCh6) PflPair[5] = pfl;
    // The phase flips last, so the first call after construction shows the unlit half of every
    // blink.
    BlinkPhase = !BlinkPhase;
}

bool K2Surface::TelcoTally(int strip, int input) const
{
    // strip must be 1..10 and input 0 or 1: neither is range-checked.
    const int k = strip - 1;
    return TelcoA[k][input] && TelcoB[k][input];
}

bool K2Surface::AutoTally(int strip, int input) const
{
    const int k = strip - 1;
    return AutoA[k][input] && AutoB[k][input];
}

// st must point to a status record. Every field is overwritten from fixed columns, and short lines
// read 0 or give short strings.
bool DecodeStatus2(const QString& line, K2SystemStatus* st)
{
    if (!line.contains(QLatin1String("SRQ:2"))) return false;
    st->AuxLockPostFader[0] = Flag(line, 7);
    st->AuxLockPostFader[1] = Flag(line, 8);
    for (int i = 0; i < 5; ++i) st->MixModeInterlock[i] = Flag(line, 10 + i);
    st->SyncMode = Digit(line, 16);
    st->MasterSampleRate = Digit(line, 18);
    // QString::mid is 0-based, so index 19 with length 5 takes columns 20..24.
    st->IntensityCode = line.mid(19, 5);
    st->MonitorDim = Flag(line, 26);
    st->GuestHeadphonesMix = Flag(line, 28);
    st->TalkbackLine = Flag(line, 29);
    st->TalkbackAlways = Flag(line, 30);
    st->MeterPPM = Flag(line, 32);
    st->MeterIntensity = Digit(line, 33);
    st->SaveConfigUpdates = Flag(line, 35);
    st->AutoSaveDesk = Flag(line, 36);
    st->Firmware = line.mid(42);
    return true;
}

} // namespace k2
