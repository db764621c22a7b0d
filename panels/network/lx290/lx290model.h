#pragma once
// What the LX-290 panel knows of its unit family without a unit: the ten
// models with their embed and de-embed banks, the firmware version number
// the feature gates compare, the eighteen video standards and the delay
// range each allows, the routing bytes of the unit's status replies and the
// texts of its setting commands.
#include <QString>
#include <QStringList>

#include <optional>

namespace Lx290 {

struct Model {
    const char* id;
    const char* description;
    int embedBanks;
    int deembedBanks;
    bool digitalIO;
};

// The plug-in's rows, in its order (the unit-ID index).
inline constexpr int kModelCount = 10;
extern const Model kModels[kModelCount];

// The model whose ID equals the text (upper-cased, whole text); null: none.
const Model* FindModel(const QString& unitId);
QStringList ModelIds();

// The firmware's version parts, read as hexadecimal; an unreadable part is 0.
struct Version {
    quint32 major = 0, minor = 0, build = 0;
    quint32 number() const { return major * 10000 + minor * 1000 + build; }
};
Version ParseVersion(const QString& text);
// The major of a boot loader's version text ("1.05" gives 1), hexadecimal; 0 when unreadable.
quint32 ParseBootMajor(const QString& text);

// Feature gates on the version number.
inline constexpr quint32 kBrightnessFrom = 3500;
inline constexpr quint32 kPersistentLockFrom = 4000;
inline constexpr quint32 kOptionsFrom = 21000;
// A login is asked for (over TCP) from these versions.
bool LoginCapable(const Version& v);

// One row of the video standard table.
struct Standard {
    int lines;
    const char* scan;
    float rate;
    int samplesPerLine;
    int linesPerFrame;
};
inline constexpr int kStandardCount = 18;
// The row, or null outside 0 to 17.
const Standard* StandardAt(int row);
// The standard code's row (the code without its 1000/1001 bit).
inline int StandardRowOf(int code) { return code < 0 ? -1 : code >> 1; }
// "3G", "SD" or "HD".
QString RateText(int rateCode);
// "1080i/59.94" and the like; "UNKNOWN" for a row outside the table.
QString StandardText(int standardCode, int rateCode);

// The longest delay the unit takes at a standard, in frames and in lines;
// nothing for a row outside the table.
struct DelayRange {
    int frames;
    int lines;
    int of(int mode) const { return mode == 0 ? frames : lines; }
};
std::optional<DelayRange> DelayRangeAt(int row);
// A delay in one unit (0 frames, 1 lines) in the other, held to the range;
// nothing for a row outside the table.
std::optional<int> ConvertDelay(int value, int toMode, int row);

// A routing entry of the DRQ and ERQ replies (the low eight bits count).
struct Route {
    bool enabled = false;
    int group = 0;     // source group or bank, 0 to 7
    int channel = 0;   // source channel, 0 to 15
    int byte = 0;      // the whole byte (a group-mode source index)
};
Route DecodeRoute(int field);

// Gains: 0 to 96 in half decibels from -24 dB.
QString GainText(int value);
// The gain write of gain index 0 to 31 (0 to 15 embed inputs, 16 to 31
// de-embed outputs).
QString GainCommand(int index, int value);
// "%X" as the unit reads it.
inline QString Hex(int v) { return QString::number(v, 16).toUpper(); }

} // namespace Lx290
