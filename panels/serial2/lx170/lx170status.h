#pragma once
// The LX-170's two poll replies read into plain values, the settings mirror
// that applies a reported setting only when it changed, and the number rules
// of the Unit Setup edits. Nothing here touches a control: the panel applies
// what these give.
//
// Both replies are fixed-column texts (columns counted from 1, the word and
// its colon in 1 to 4). The status reply is read leniently and never fails;
// the settings reply fails as a whole when one of its decimal fields is no
// number, so a garbled reply changes nothing.
#include <QString>

#include <array>
#include <optional>

namespace Lx170 {

// The status reply to "SRQ:" (the unit may begin it "STA:").
struct Status {
    int mainLock = 0;       // 0: the main input is locked
    int auxLock = 0;        // 0: the aux input is locked
    int returnPending = 0;  // not 0: a return to main is waiting
    int syncLock = 0;       // 0: the sync source is locked
    int outputSource = 0;   // not 0: main is on air
    int programme = 0;      // bits 0-3 programme L/R of input 1 and 2, bits 4-7 level alarms
    int alarms = 0;         // bit 0 main alarm, bit 1 aux alarm / remote stop, bit 3 remote start (set = clear)
    int modeByte = 0;       // bit 7 switch mode, bit 4 sources locked, 1/2/4/8 a special mode

    bool switchMode() const { return modeByte & 0x80; }
    bool sourcesLocked() const { return modeByte & 0x10; }
    // The special mode the byte reports: 0 SDM, 1 FMM, 2 EPO, 3 DDM; -1 none.
    int specialMode() const;
};

// Every field is read as upper-case hexadecimal with each character a place
// (any other character counts as 0); a field past the end of the line reads 0.
Status DecodeStatus(const QString& line);

// The fields of the settings mirror.
enum class Field {
    MainSource,
    AuxSource,
    SyncMode,
    SerialMode,
    SampleRate,
    Stereo,
    SyncSource,
    ModeFlags,
    SwitchTimeA,
    SwitchTime,   // the switch time shown: B, or A when B is zero
    ExtraFlags,
    Level,
    RecoveryMain,
    RecoveryAux,
};
inline constexpr int kFieldCount = int(Field::RecoveryAux) + 1;

// The mode flags of the settings reply, in the order the panel applies a
// change of them.
inline constexpr std::array<int, 7> kModeFlagOrder = {0x10, 0x40, 0x80, 0x02, 0x20, 0x01, 0x08};
enum ModeFlag {
    RemoteStopRequired = 0x01,
    SwitchingOff = 0x02,
    MainIsInput2 = 0x08,
    ReturnsAutomatically = 0x10,
    RemoteStartMomentary = 0x20,
    DualMono = 0x40,
    FailOnLossOfLock = 0x80,
};

// For each field the text the unit reported last and the text applied to the
// controls last. A field counts as changed while the two differ; a field
// whose application is put off stays changed until a refresh applies it.
class SettingsStore {
public:
    const QString& current(Field f) const { return m_current[int(f)]; }
    const QString& applied(Field f) const { return m_applied[int(f)]; }
    bool changed(Field f) const { return m_current[int(f)] != m_applied[int(f)]; }
    // Marks the field's current text as applied.
    void apply(Field f) { m_applied[int(f)] = m_current[int(f)]; }
    void setCurrent(Field f, const QString& text) { m_current[int(f)] = text; }

    // What reading a reply found besides the fields.
    struct ReadResult {
        // Switch time B was not zero: the unit times the switch itself, and
        // the fixed switch time cannot be edited outside serial mode.
        bool switchTimeFromB = false;
    };
    // Reads a settings reply ("FPS:" and at least 52 characters for the long
    // layout, fewer for the short one, which has no extra flags). With
    // inputsInOrder false, input 1's source format is the aux source and
    // input 2's the main source. A reply with a field that is no number, or
    // too short to hold its fields, is refused whole: nothing changes.
    std::optional<ReadResult> Read(const QString& line, bool inputsInOrder);

private:
    std::array<QString, kFieldCount> m_current;
    std::array<QString, kFieldCount> m_applied;
};

// Hexadecimal digits of either case from the front of text, up to the first
// other character; 0 when there is none.
int LeadingHex(const QString& text);
// A settings field of decimal digits only; nullopt for anything else.
std::optional<int> DecimalDigits(const QString& text);

// The trigger level (a linear amplitude on a 24-bit scale, 6 hex digits) as
// dB below full scale, truncated toward zero. A level of 0 has no finite
// value and reads as 1 (138 dB); one above full scale reads as full scale.
int LevelDb(const QString& hexLevel);

// The Unit Setup edits' ranges.
inline constexpr int kTriggerMin = 39;
inline constexpr int kTriggerMax = 84;
inline constexpr int kSecondsMin = 2;
inline constexpr int kSecondsMax = 252;
// An edit's text as the number sent: empty is the lowest value, a number out
// of range the nearer end; text that is no number of digits gives nullopt
// (nothing is sent).
std::optional<int> ClampedEditValue(const QString& text, int lower, int upper);

} // namespace Lx170
