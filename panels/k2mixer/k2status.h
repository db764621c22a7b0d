#pragma once
// The mixer's surface as the panel mirrors it, without any widget: the ten
// strip records, the lit state of the global buttons, the lamps and the
// blink state, rewritten by every "SRQ:1" status reply and stepped by the
// status tick. The form shows what is here; the surface commands read it.
//
// Glyphs are named by their pair: the even index of an up/focused glyph and
// its down glyph (index + 1) in the panel's glyph list (k2glyphs.h).
#include <QList>
#include <QString>

namespace k2 {

inline constexpr int kStrips = 10;

// "1".."9" for strips 1..9, "A" for strip 10.
QString StripId(int strip);
// The strip of an id text read as a decimal number, 10 for a text that is
// no number ("A"); numbers outside 1..10 give strip 1.
int ChannelRecordOf(const QString& id);

// Reply columns count from 1. A flag is set when its character is a digit
// other than "0"; a number is the digit's value; anything else (a letter, a
// missing column) reads as 0.
int Flag(const QString& line, int column);
int Digit(const QString& line, int column);

// The firmware supports the fader interlock: a major digit above 1, or the
// two digits after the point above 35 ("1.36", "2.00"; not "1.35").
bool HasFaderInterlock(const QString& firmware);

// One surface strip.
struct CChannel {
    quint8 PflOn = 0;
    quint8 OnState = 0;
    quint8 InputSelect = 0;   // 0 first input, 1 second, 2 third (strips 3 and 4)
    quint8 StripLocked = 0;
    qint32 FaderState = 0;    // 0 down, 1 up, 2 forced up
    QString Id;
};

// The global buttons, in the order of their lit bytes.
enum GlobalButton {
    gbAUX1Src, gbAUX2Src, gbMonPGM, gbMonAUX1, gbMonAUX2, gbMonEXT1, gbMonEXT2, gbGuestTB, gbMtrDisp,
    gbGuestAutoPFL, gbMonAutoPFL, gbPresAutoPFL, gbPresSplitPFL, gbCount
};
// The objectName of a global button.
const char* GlobalButtonName(GlobalButton b);

// Fader pictures.
inline constexpr int kFaderUpTop = 373;
inline constexpr int kFaderDownTop = 552;

// What a strip's fader image shows.
struct FaderLook {
    int top = kFaderDownTop;
    int tag = 0;          // 1 while it shows the forced-up picture
    bool forced = false;  // the forced-up picture
};

class K2Surface {
public:
    K2Surface();

    CChannel Channel[kStrips];
    quint8 GlobalButtonLit[gbCount] = {};

    // Glyph pairs shown now.
    int OnPair[kStrips];
    int PflPair[kStrips];
    int SelPair[kStrips];
    int GlobalPair[gbCount];
    FaderLook Fader[kStrips];
    bool MuteLamp = false;
    bool SyncLampOn = true;     // DigOutSyncLEDOn shown (else DigOutSyncLEDOff)

    // Blink state.
    bool BlinkPhase = false;
    QList<int> BlinkList;       // strips 1..10 whose On button blinks, in the order added
    bool SyncLedBlinking = false;
    bool PflBlinkCh5 = false;
    bool PflBlinkCh6 = false;
    bool OnAltBlinkCh9 = false;
    bool OnAltBlinkCh10 = false;

    // Tally inputs of the last reply: [strip][input 0/1].
    bool TelcoA[kStrips][2] = {};
    bool TelcoB[kStrips][2] = {};
    bool AutoA[kStrips][2] = {};
    bool AutoB[kStrips][2] = {};

    // Redraws the mirror from a status reply holding "SRQ:1"; false (nothing
    // changed) for any other line. Columns count from the line's first
    // character wherever "SRQ:1" stands. forceFaderStrip (1..10, 0 none)
    // is the strip whose "Force Fader Up" item is up: *forceTick gets its
    // forced flag.
    bool DecodeStatus1(const QString& line, int forceFaderStrip = 0, bool* forceTick = nullptr);
    // One blink step (once per status tick while the link is open).
    void BlinkButtons();

    // The tally lamps of a strip (1..10) for its input 0 or 1: telco and
    // automation, each lit when both of its flags are set.
    bool TelcoTally(int strip, int input) const;
    bool AutoTally(int strip, int input) const;

    // Pairs of the rules.
    static int OnLitPair(int strip, bool faderUp);
    static int OnUnlitPair(int strip);
    static int PflPairOf(int strip, bool lit);
    static int SelectPairOf(int strip, int inputSelect);
    static int GlobalLitPair(GlobalButton b);
    static int GlobalUnlitPair(GlobalButton b);

private:
    void showChannel(const QString& line, int k, int forceFaderStrip, bool* forceTick);
    void leaveBlink(int strip);
    void joinBlink(int strip);
};

// The values of the "SRQ:2" system status kept for the system page.
struct K2SystemStatus {
    bool AuxLockPostFader[2] = {};
    bool MixModeInterlock[5] = {};
    int SyncMode = 0;
    int MasterSampleRate = 0;
    QString IntensityCode;     // five characters
    bool MonitorDim = false;
    bool GuestHeadphonesMix = false;
    bool TalkbackLine = false;
    bool TalkbackAlways = false;
    bool MeterPPM = false;
    int MeterIntensity = 0;
    bool SaveConfigUpdates = false;
    bool AutoSaveDesk = false;
    QString Firmware;          // from column 43 to the end
};
// False (nothing read) when the line holds no "SRQ:2".
bool DecodeStatus2(const QString& line, K2SystemStatus* status);

} // namespace k2
