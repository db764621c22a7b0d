#pragma once
// What the HVK-31 panel reads from its unit's replies and shows of it, apart
// from any widget: the call states with their names, colours and key
// captions, the parameter dump lines, the firmware version number, the
// numbers that may be dialled and the call time of the display.
#include <QString>
#include <QtGlobal>

namespace Hvk31 {

// Parameter records the panel keeps (indexes 0 to 259); the dump ends with 255.
inline constexpr int kParamRecords = 260;
inline constexpr int kLastDumpIndex = 255;

// What the unit's two-digit call state means on the panel.
struct CallState {
    enum Timer { TimerUnchanged, TimerStart, TimerStop };
    QString name;          // shown in the state line
    quint32 background;    // 0xBBGGRR
    bool whiteText;        // else black
    QString keyCaption;    // the Dial/Answer/Drop key; empty: unchanged
    Timer timer;           // what entering the state does to the call timer
};

// The state of a code read as a decimal number (any other number: "UNKNOWN").
CallState CallStateOf(int code);

// The code of a "STA:" line: characters 5 and 6. False when the line holds
// no such code or it is no decimal number.
bool StatusCodeOf(const QString& line, QString& code, int& number);

// A colour given as 0xBBGGRR.
QString CssColour(quint32 bgr);

// One line of the parameter dump: "P", three decimal digits, a separator and
// four characters of value, nine characters in all.
struct DumpLine {
    bool isDumpLine = false;   // begins with "P" and is nine characters long
    bool stored = false;       // its index names a parameter record
    int index = -1;
    QString value;
    bool last = false;         // index 255: the dump is complete
};
DumpLine ParseDumpLine(const QString& line);

// The version of a "VER:" line as a number: characters 5 to 8 (6 to 9 after
// a "V"), plus 0.0005 so 1.4 compares as at least 1.4; 0 when not a number.
float FirmwareVersionOf(const QString& line);
// Features that need a firmware version.
inline bool HasAdaptionControls(float version) { return version >= 1.4f; }
inline bool HasDivertRelay(float version) { return version >= 1.45f; }

// A number the unit may be asked to dial: not empty, and only the digits and
// "*", "#", "," and "+". Anything else (letters, blanks, line breaks, a
// second command) never goes out behind "TEL:".
bool IsDialNumber(const QString& text);

// Elapsed call time as "hh:nn:ss", wrapping after 24 hours.
QString CallTimeText(qint64 elapsedMs);

} // namespace Hvk31
