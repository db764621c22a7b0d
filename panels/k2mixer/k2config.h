#pragma once
// The mixer's configuration words without any widget: one table of the
// twenty reply words (what a reply stores, which configuration-file key it
// is saved under, which popup it fills, which batch it ends), the channel
// record of the channel page, the system values of the system page, the
// commands the pages' Save buttons send, the .k2c configuration file (its
// check, its sixteen load steps and its fresh write), the GPIO page's data
// (reply rows, flags, the GPI data file, option sums, compaction) and the
// firmware stream's rules (left-out lines, pacing, serial number).
#include "panels/k2mixer/k2commands.h"
#include "link/lineupload.h"
#include "platform/store/inidocument.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace k2 {

// ------------------------------------------------------------ values

// "0" or "1" for a flag (any other byte as its decimal text).
QString BoolText(int value);
// The alias as the device file keeps it: the first CR becomes "\r" and the
// first LF "\n" (two characters each).
QString HandleAliasReturn(const QString& alias);
// An alias keeps at most one line break (CR LF, or a lone CR or LF).
bool AliasLineBreaksOk(const QString& alias);
// The button intensity level (0..4) of a five-character code; 2 for a code
// of no level.
int DecodeIntensityLevel(const QString& code);
// The command that sets a button intensity level; empty outside 0..4.
QString ButtonIntensityCommand(int level);

// ------------------------------------------------------------ the words

enum ConfWord {
    cwCHS, cwPFL, cwCON, cwMCH, cwRMA, cwRMB, cwTMR, cwGTB, cwFOL, cwAUX, cwMON, cwACP, cwMFM, cwTBK, cwCOL,
    cwMTR, cwDIM, cwOPM, cwOPS, cwEEP, cwGPI, cwCount
};
// "CHS" ... "GPI".
QString WordName(ConfWord w);
std::optional<ConfWord> WordOf(const QString& name);

// The channel page's record. Received marks in the order PFL, CON, MCH,
// RMA, RMB, TMR, GTB, CHS, FOL.
enum ChannelMark { cmPFL, cmCON, cmMCH, cmRMA, cmRMB, cmTMR, cmGTB, cmCHS, cmFOL, cmCount };
struct RemoteInput {
    quint8 OnButtonMode = 0;
    qint32 RemoteMode = 0;
    quint8 StartFunction = 0;
    quint8 StopFunction = 0;
    quint8 TelcoTally = 0;
    quint8 AutoTally = 0;
    quint8 Timer1 = 0;
    quint8 Timer2 = 0;
};
struct CChannelConf {
    quint8 GlobalTalkback[2] = {};
    quint8 MonitorMute[2] = {};
    quint8 FaderInterlock[2] = {};
    quint8 PflCancelOnFader = 0;
    quint8 PflTalkback = 0;
    RemoteInput Input[2];
    qint32 ChannelSelectLock = 0;
    quint8 PflButtonLock = 0;
    quint8 OnButtonLock = 0;
    bool Received[cmCount] = {};
    QString Alias;
    bool complete() const;
};

// System marks: 0 status, 1 boot version, then AUX 1, AUX 2, MON 1..5,
// ACP 1, 2, 3, 5 and MFM.
inline constexpr int kSystemMarks = 14;
// The twelve button locks of the system page, in the order of their check
// boxes (AUX 1, AUX 2, PGM/MFM, monitor PGM, AUX 1, AUX 2, EXT 1, EXT 2,
// guest auto PFL, monitor auto PFL, presenter auto PFL, presenter split PFL).
enum SysLock { slAUX1, slAUX2, slMFM, slMonPGM, slMonAUX1, slMonAUX2, slMonEXT1, slMonEXT2, slGuestPFL, slMonPFL,
               slPresPFL, slSplitPFL, slCount };
const char* SysLockCheckName(SysLock lock);

struct SysConfig {
    bool Locks[slCount] = {};
    int MeterIntensity = 0;     // 0..7
    int ButtonIntensity = 2;    // 0..4
    bool MeterPPM = false;
    bool MonitorDim = false;
    bool Marks[kSystemMarks] = {};
};

// One configuration file's content as collected by a save: section, key,
// value. Written in one piece, in the table's order.
class K2ConfigData {
public:
    void set(const QString& section, const QString& key, const QString& value) { m_values[section][key] = value; }
    QString value(const QString& section, const QString& key) const { return m_values.value(section).value(key); }
    // Every key and value of a section.
    QMap<QString, QString> section(const QString& section) const { return m_values.value(section); }
    bool isEmpty() const { return m_values.isEmpty(); }
    void clear() { m_values.clear(); }
    // The file's bytes: every word's section in the table's order, keys in
    // channel or number order.
    QByteArray bytes() const;
    // Reads a file's bytes (the sections and keys of the table only).
    static K2ConfigData fromDocument(const IniDocument& doc);

private:
    QMap<QString, QMap<QString, QString>> m_values;
};

// The save counts of a configuration save.
struct SaveCounts {
    int Count[cwCount] = {};
    void reset() { *this = SaveCounts(); }
    // Every word has its lines (fader interlock words only when the desk has it).
    bool complete(bool faderInterlock) const;
};

// What one reply line did.
struct ParseEffect {
    bool accepted = false;
    bool ack = false;          // an acknowledgement: nothing else happened
    QString line;              // the line as the later steps see it (CHS normalised)
    TPopupKind popup = pkNone; // the popup kind this word fills
    int number = -1;           // AUX, MON, ACP number (column 5), -1 none
    bool lockChanged = false;  // a system lock value was read
    SysLock lock = slCount;
    bool meterRead = false;    // MTR: meter mode and intensity
    bool dimRead = false;      // DIM
    bool intensityRead = false;// COL
};

// The configuration state the parsers fill.
struct K2Config {
    QString ConfigChannel;   // "1".."9", "A"
    bool FaderInterlock = true;   // the desk answers FOL
    CChannelConf Conf;
    SysConfig Sys;
    bool ConfigSaving = false;
    K2ConfigData File;
    SaveCounts Counts;

    // One reply line for word; batch receives the batch-end signals.
    ParseEffect Parse(ConfWord word, const QString& line, BatchState& batch);
};

// The first line of a configuration-file value (save mode) for a word, or
// nothing when the word writes nothing for this line.
std::optional<QString> FileValue(ConfWord word, const QString& line);

// ------------------------------------------------------------ page commands

// System page. Radio indexes -1 mean no selection.
QStringList SaveAuxCommands(bool aux1, bool aux2);
QString SaveMeterIntensityCommand(int trackPosition);
QString SaveButtonIntensityCommand(int trackPosition);
QStringList SaveDigitalOutputCommands(int syncIndex, int rateIndex);
QString SaveTalkbackCommand(int guestIndex, int sourceIndex, int routeIndex);
QString SaveSetupCommand(bool autoSave);
QString SaveMeterModeCommand(int index);
QString SaveMonMuteCommand(int index);
QString SaveMonitorSetupCommand(int source, bool interlock);
// One entry: twelve commands joined by CR, no CR after the last.
QString SysLockEntry(const bool locks[slCount]);

// Channel page. ch is "1".."9" or "A".
QStringList SaveRemoteCommands(const QString& ch, int input, const RemoteInput& r);
QStringList SaveButtonLockCommands(const QString& ch, int selectLock, bool pflLock, bool onLock);
QString SaveMonitorMuteCommand(const QString& ch, bool in1, bool in2);
QString SavePflCommand(const QString& ch, bool cancel, bool talkback);
QString SaveGtbCommand(const QString& ch, bool in1, bool in2);
QString SaveFolCommand(const QString& ch, bool in1, bool in2);
// "C1".."C10".
QString AliasKey(const QString& ch);

// Page loads.
QString ChannelQueryEntry(const QString& ch);
// The six query batches of a configuration save; a desk without fader
// interlock is not asked for FOL (its sixth batch ends with "ACP:5?").
QString SaveBatchEntry(int batch, bool faderInterlock = true);

// ------------------------------------------------------------ .k2c files

// Why a configuration file may not be loaded; empty when it may. It holds
// at least one of the table's keys; each value of them starts with its word
// and key, then holds only hex digits and commas, within its layout's
// length, and no control character.
QString CheckConfigFile(const K2ConfigData& data);
// How much of a complete configuration a file holds: the lines every desk's
// save writes (not FOL, OPS or EEP, which depend on the desk), those of them
// the file holds, and all of the table's keys it holds.
struct ConfigCoverage {
    int needed = 0;
    int held = 0;
    int any = 0;
};
ConfigCoverage CoverageOf(const K2ConfigData& data);
// The entry of load step (1..16) and its line count; an empty entry for a
// step with no line.
struct LoadEntry {
    QStringList queries;     // joined by CR; an empty one is the CR after EEP
    bool trailingCr = false; // a CR after the last as well
    int lines = 0;           // acknowledgements the step waits for
    QString entry() const { return queries.join(QLatin1Char('\r')) + (trailingCr ? QStringLiteral("\r") : QString()); }
};
LoadEntry LoadStepEntry(const K2ConfigData& data, int step);
inline constexpr int kLoadSteps = 16;

// ------------------------------------------------------------ GPIO

struct CGPIOString {
    QString Code = QStringLiteral("0000");
    QString A = QStringLiteral("00");
    QString B = QStringLiteral("00");
    bool operator==(const CGPIOString&) const = default;
};
inline constexpr int kGpioRows = 10;
struct GpioReply {
    int Pin = 0;
    int Flags = 0;
    CGPIOString Rows[kGpioRows];
};
// Reads a pin's reply; columns past the line's end read empty.
GpioReply ParseGpioReply(const QString& line);
// The eight characters of a row in a write ("00000000" for a malformed code).
QString GpioRowText(const CGPIOString& row);
// Flags of a write; a radio index -1 (no selection) counts as not 0.
int GpioFlags(int selectIndex, int activeIndex, int modeIndex, int functionIndex);
QString GpioWriteCommand(int pin, int flags, const CGPIOString rows[kGpioRows]);
// Moves every row after an emptied one up (one pass) and resets the rows
// left empty to "0000", "00", "00". empty: which rows the user emptied.
void CompactGpioRows(CGPIOString rows[kGpioRows], bool empty[kGpioRows]);

// Fields of a comma text: separated by commas (or blanks outside quotes),
// a field in double quotes may hold commas and blanks ("" is one quote).
QStringList CommaFields(const QString& text);

struct GpioOption {
    QString Caption;
    QString Choice[3];
    int A[3] = {};
    int B[3] = {};
    bool threeChoices() const { return !Choice[2].isEmpty(); }
};
GpioOption ParseGpioOption(const QString& value);
// The choice an option shows for the row's option bytes a and b.
int GpioOptionChoice(const GpioOption& o, bool outputPin, int a, int b);
// The row's option bytes from the chosen choices (-1: none); at least two
// upper-case hex digits each.
std::pair<QString, QString> GpioOptionBytes(const QList<GpioOption>& options, const QList<int>& chosen);

// The GPI data file, read once.
class GpiData {
public:
    // A missing file reads as an empty one.
    explicit GpiData(const QString& fileName = QString());
    bool exists() const { return m_exists; }
    // "GPI Ini Version: 1.00" or "GPI Ini File Missing".
    QString VersionLine() const;
    // Categories for an output (GPO_OPTIONS) or an input (GPI_OPTIONS).
    QStringList Categories(bool input) const;
    // "name=value" lines of a section, in file order.
    QStringList Lines(const QString& section) const;
    QStringList Functions(const QString& category) const;
    // The function's code (four characters) and its options section.
    QString FunctionCode(const QString& category, const QString& function) const;
    QString OptionsSection(const QString& category, const QString& function) const;
    QList<GpioOption> Options(const QString& category, const QString& function) const;
    // The last category and function (category order, then line order) whose
    // code is the device code in lower case; nothing when none.
    std::optional<std::pair<QString, QString>> Match(bool input, const QString& deviceCode) const;

private:
    IniDocument m_doc;
    bool m_exists = false;
};

// ------------------------------------------------------------ firmware

// A line left out of the stream: its first "f" is the fourth character and
// its first "8" or first "9" the fifth. Empty lines are not sent either.
bool LeaveOutFirmwareLine(const QString& line);
// The pause after a line: 1 ms, or behind a USB adaptor 50 ms (output
// board) and 150 ms (stereo board).
int FirmwareLinePause(bool usb, int board);
// The file-name rule of a board's firmware (1 output, 2 stereo): "K2_OUTPUT"
// or "K2_STEREO", named in lower case in the question.
UploadParams BoardFirmwareNames(int board);
// "WSN:" and seven digits; empty when the text is no number or is zero.
QString SerialNumberCommand(const QString& text);

} // namespace k2
