#pragma once
// The TESSEL-VQ meter's replies and commands as plain values: the status
// reply of one-character columns, the 48-digit options record read by "OPR:"
// and written by "OPW:", the calibration offsets of "MCR:" / "MCW:", the
// serial-number write, the firmware file type by firmware generation and the
// check of a chosen hex file. Nothing here touches a control.
//
// Columns are counted from 1, the word and its colon in 1 to 4. A decimal
// column that holds no digit (or lies past the end of the line) stops the
// decoding; a hexadecimal field is read up to its first character that is no
// hex digit and never fails (an empty or non-hex field reads 0).
#include <QByteArrayList>
#include <QString>

#include <array>
#include <optional>

namespace TesselVq {

// ---------------------------------------------------------------- status reply

struct Status {
    int inputCount = 0;    // column 5: 2 when a second input is present
    int inputSelect = 0;   // column 6: 0 input 1, 1 mono mix, 2 input 2
    int panelLock = 0;     // column 7: not 0 = locked
    int gain1 = 0;         // column 8: index into the gain names
    int meter1 = 0;        // column 9 (hex): index into the meter type names
    int gain2 = 0;         // column 10
    int meter2 = 0;        // column 11 (hex)
    int alarmWord = 0;     // columns 12-15 (hex)
    int settingsCode = 0;  // column 16, read in factory mode only

    // How many fields were read, in the order above (9 with the settings
    // column); the fields after them are left at 0.
    int decoded = 0;
    // Every field the mode asks for was read: the reply is taken.
    bool complete = false;

    bool twoInputs() const { return inputCount == 2; }
};

// Field numbers for Status::decoded (the count of fields read once that
// field is in).
enum StatusField { InputCountRead = 1, InputSelectRead, PanelLockRead, Gain1Read, Meter1Read, Gain2Read,
                   Meter2Read, AlarmWordRead, SettingsCodeRead };

// Decodes a line beginning "SRQ:" (not "SRQ:BOOT"). In factory mode column 16
// belongs to the reply, else it is not read.
Status DecodeStatus(const QString& line, bool factory);

// Alarm-word bits of the status lamps.
enum AlarmBit : int {
    LowLevel1 = 0x0010, HighLevel1 = 0x0020, Phase1 = 0x0040, AesLock1 = 0x0080,
    LowLevel2 = 0x0100, HighLevel2 = 0x0200, Phase2 = 0x0400, AesLock2 = 0x0800,
};

// "0dB", "+6dB", "+12dB", "+18dB" for 0..3; empty for any other code.
QString GainName(int code);
// The meter type name of code 0..15 (codes 9 to 15 read as code 1); empty
// outside that range.
QString MeterTypeName(int code);
// The reference level of the alarm thresholds: 15 dB for German PPM (7),
// 18 dB for every other meter type.
int ReferenceLevel(int meterCode);

// The factory switch mimic: for bank 1 and 2 (index 0, 1) and switch 1..8
// (index 0..7), whether it is on; bank 1 switches 1 and 2 are not driven
// (always off).
using SwitchBank = std::array<bool, 8>;
std::array<SwitchBank, 2> SettingsSwitches(const Status& s);

// The input select after the present one: 0, 1, 2, then 0 again.
int NextInputSelect(int current);

// ---------------------------------------------------------------- options record

// One input's options as the Options page shows them.
struct InputOptions {
    int lowAnalogue = 0;    // dB
    int highAnalogue = 0;
    int lowDigital = 0;
    int highDigital = 0;
    int lowTimeout = 0;     // s
    int highTimeout = 0;
    int phaseTimeout = 0;
    bool stereo = false;
    bool autoClear = false;
    int indication = 0;     // 0 low-level alarm, 1 high-level alarm, 2 input clip
    bool linked = false;    // input 1 only: input 2 follows input 1

    bool operator==(const InputOptions&) const = default;
};

// What "Load Defaults" puts on both inputs.
InputOptions DefaultOptions();

// Threshold code of a threshold in dB: (reference - dB) / 3, truncated toward
// zero, held to 0..255 (what the two-digit field can carry).
int ThresholdCode(int db, int reference);
int ThresholdDb(int code, int reference);

// Option bits: 1 auto clearing, 2 stereo, 4 high-level indication, 8 input
// clip indication, 16 (input 1) linked.
int OptionBits(const InputOptions& in);

// Reads input 0 (columns 5-28) or input 1 (29-52) of a line beginning "OPR:".
InputOptions ReadInput(const QString& line, int input, int reference);

// The "OPW:" write of both inputs, each with its meter type's reference
// level; the link bit goes with input 1 only.
QString OptionsWrite(const InputOptions& input1, int reference1, const InputOptions& input2, int reference2);

// ---------------------------------------------------------------- factory items

// The two calibration offsets of a line beginning "MCR:" (columns 5-6 and
// 7-8, each a sign and a digit or two digits). Decoding stops at the first
// one that is no number: the second (or both) is then missing.
struct Calibration {
    std::optional<int> input1;
    std::optional<int> input2;
    bool complete() const { return input1 && input2; }
};
Calibration ReadCalibration(const QString& line);
// "MCW:" with each offset's sign ("+" for 0) and magnitude.
QString CalibrationWrite(int input1, int input2);

// "WSN:" with the number padded on the left with "0" to six characters.
QString SerialWrite(const QString& number);

// ---------------------------------------------------------------- firmware

struct FirmwareType {
    QString filter;      // the file dialog's filter
    QString extension;   // the file's expected last three characters, upper case
};
// Units whose reported firmware ("V" and the version) begins "V1." take
// "*.hex" files, all others (and the boot loader, "V:...") "*.hx2".
FirmwareType FirmwareTypeFor(const QString& firmwareVersion);
// The remembered file is proposed again only when it ends "hex" exactly.
bool OfferLastPath(const QString& path);
inline const QString kFirmwarePrefix = QStringLiteral("TESSEL-VQ");
// The question when the chosen path does not end with the expected
// extension; empty when it does.
QString ExtensionQuestion(const QString& path, const QString& extension);

// Lines that are recognisable hex records (":" and an even number of hex
// digits, at least five bytes) must hold as many data bytes as their count
// byte says and sum to 0 with their checksum. The first record that does not
// gives its fault ("line 12: ..."); empty when every one passes. Other lines
// are not judged.
QString HexRecordFault(const QByteArrayList& lines);

// The state line's sentence of state 0 to 5; empty for any other.
QString CommStateText(int state);

} // namespace TesselVq
