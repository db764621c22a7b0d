#pragma once
// The LX-180's two poll replies ("SRQ:" unit state and settings, "CHS:" the
// four channel pairs) read into plain values, and the rules that turn them
// into lamps, combo indices, link lamps and panel outlines. Nothing here
// touches a control: the panel applies what these give.
//
// Columns are counted from 1, the word and its colon in 1 to 4. A field that
// is missing (short reply) or does not hold what its column should hold reads
// as no value (an empty optional), and the panel leaves its control alone.
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace Lxq180 {

// The firmware as "VER:" reports it: "V1.143" is major 1, minor 143.
struct Firmware {
    int major = 0;
    int minor = 0;
};
// Reads the firmware text (character 2 the major, 4 to 6 the minor);
// nullopt when those characters are not digits.
std::optional<Firmware> ParseFirmware(const QString& text);

// The layout of the "SRQ:" reply, chosen by the firmware.
enum class Layout {
    Old,       // up to 1.142 (and any unknown major): columns 5 to 47, no end mark
    NoReturn,  // 1.143 to 1.499: channel status at 49 and 53, ";" at 56
    Full,      // 1.500 and above, 2.x: return time at 49, channel status at 53 and 57, ";" at 60
};
Layout LayoutFor(const Firmware& fw);
// Whether the firmware ends its replies and "CHS:" groups with ";".
inline bool HasEndMarks(Layout layout) { return layout != Layout::Old; }

// Lamp colours and the lamp code of the replies: 0 off (white), 1 green,
// 2 red, 3 yellow.
enum class LampColour { White, Green, Red, Yellow };
struct Lamp {
    bool on = false;
    LampColour colour = LampColour::White;
    bool operator==(const Lamp&) const = default;
};
// The lamp for a code; nullopt for any other value (the lamp stays as it is).
std::optional<Lamp> LampFromCode(int code);

// The link setting: the index of the LINK combo.
enum LinkSetting { LinkNone = 0, Link12 = 1, Link13 = 2, LinkAll = 3, Link12And34 = 4 };

// What the link byte of a status reply shows.
struct LinkView {
    // The link setting and the three link lamps; no value for a high nibble
    // other than 0, 1, 2, 4 and 8 (combo and lamps stay as they were).
    std::optional<int> setting;
    std::array<bool, 3> lamps = {false, false, false};
    // The pairs of the selected group, bit 0 pair 1 to bit 3 pair 4.
    int mask = 0;
    // The channel-pair panel (1 to 4) to outline from; no value when the mask
    // names no single pair and no rule picks one (outlines stay as they are).
    std::optional<int> panel;
};
// currentSetting is the link combo's index before the byte is applied; it
// decides the panel when the high nibble is not a known setting.
LinkView DecodeLink(int linkByte, int currentSetting);

// The binary logarithm of x plus 1: 1 to 4 for 1, 2, 4 and 8, else 0.
int Log2Plus1(int x);
// The Tag of channel-pair panel p (1 to 4): 1, 2, 4 or 8.
inline int PanelTag(int panel) { return 1 << (panel - 1); }
// The panels outlined for a link setting, a panel (1 to 4) and a mask;
// nullopt where the rules change nothing.
std::optional<std::array<bool, 4>> LinkedPanels(int setting, int panel, int mask);

// A channel-status byte (bit depths or channel modes) as the four pairs'
// combo indices, pair 1 in bits 0-1. Index 3 has no combo entry: no value.
std::array<std::optional<int>, 4> ChannelStatusIndices(int byte);

// The "SRQ:" reply read by its layout.
struct Status {
    std::optional<int> switchMode;        // 0..2 (3 and above: no value)
    std::optional<int> inputSelector;     // 0..1
    std::optional<int> linkByte;          // two hex digits
    QString detectionTime;                // texts as reported (empty when missing)
    QString detectionLevel;
    std::optional<int> sampleRate;        // 0..6
    std::optional<int> syncMode;          // 0..2
    std::optional<int> syncFrom;          // 0..1
    std::optional<int> fullScale;         // 0..2
    std::optional<Lamp> externalSync;     // by the lamp code
    std::optional<bool> remote;
    std::optional<int> powerAlarms;       // bit 0 supply 1, bit 1 supply 2
    std::optional<bool> multichannel;
    std::optional<bool> remoteStartLatched;
    std::optional<bool> lossOfLockCritical;
    std::optional<int> remoteStartPair;   // 0..3
    QString defaultTime;
    QString overrideTime;
    QString returnTime;                   // Full layout; NoReturn reads the same columns
    std::optional<int> bitDepths;         // 0..255, not in the Old layout
    std::optional<int> channelModes;      // 0..255, not in the Old layout

    // The two supply lamps: on, red when the alarm bit is set, else green.
    std::optional<std::array<Lamp, 2>> powerLamps() const;
};

// How a reply went.
enum class Outcome {
    Rejected,  // not this reply: the head waits for its time-out
    Ignored,   // accepted, nothing drawn (wrong word or end mark, newer firmware)
    Drawn,     // accepted and read
};
struct SrqReply {
    Outcome outcome = Outcome::Rejected;
    Status status;
};
SrqReply DecodeSrq(const QString& line, Layout layout);

// One "CHS:" group: "p,PP,A,S,M,D,O;".
struct ChannelGroup {
    int pair = 0;          // 1..4
    int presence = 0;      // two hex digits
    int aes = 0;           // one hex digit
    int selection = 0;     // 2: backup selected
    int mode = 0;
    int disable = 0;       // bit 0 channel 2p-1, bit 1 channel 2p
    std::optional<int> outputFormat;  // 0 DIGITAL, 1 ANALOGUE

    // Presence lamps of channel 2p-1 main and backup, then channel 2p main
    // and backup; code 0 gives no value (the lamp stays as it is).
    std::array<std::optional<Lamp>, 4> presenceLamps() const;
    Lamp modeLamp() const;
    Lamp aesMainLamp() const;
    Lamp aesBackupLamp() const;
    bool backupSelected() const { return selection == 2; }
    bool disabledFirst() const { return disable & 1; }
    bool disabledSecond() const { return disable & 2; }
};
struct ChsReply {
    bool accepted = false;
    std::vector<ChannelGroup> groups;  // in reply order, readable groups only
};
// With end marks the parse stops at the first group without ";". A group
// whose pair is not 1 to 4 or whose fields are not numbers is skipped.
ChsReply DecodeChs(const QString& line, Layout layout);

} // namespace Lxq180
