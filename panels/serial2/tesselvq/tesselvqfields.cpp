/*
 * Builds and parses the text lines exchanged with the meter. It decodes the status reply by fixed
 * columns, reads the options and calibration replies, and composes the "OPW:", "MCW:" and "WSN:"
 * writes. Thresholds travel as codes counting 3 dB steps below a reference level taken from the
 * meter type, and time-outs in 200 ms units, so ReadInput and OptionsWrite need the same reference
 * for a value to come back unchanged. It also maps codes to display names, derives the
 * settings-switch mimic from a status, and checks firmware file choices and Intel HEX records
 * before an upload.
 */
#include "panels/serial2/tesselvq/tesselvqfields.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace TesselVq {

namespace {

// The character at column col (from 1), or a NUL past the end.
QChar at(const QString& line, int col)
{
    return col >= 1 && col <= line.size() ? line.at(col - 1) : QChar();
}

std::optional<int> decimalColumn(const QString& line, int col)
{
    // A column past the end yields a NUL, which falls below '0', so a short line fails here rather
    // than reading out of range.
    const QChar c = at(line, col);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return c.unicode() - '0';
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// The hex digits of columns col..col+width-1 up to the first other character.
int hexField(const QString& line, int col, int width)
{
    int v = 0;
    for (int i = 0; i < width; ++i) {
        const int d = hexDigit(at(line, col + i));
        // Stops at the first non-hex character and keeps the digits read so far; "1Z" over width 2
        // gives 1, and a missing field gives 0.
        if (d < 0) break;
        v = v * 16 + d;
    }
    return v;
}

// A whole text as a decimal number with an optional sign.
std::optional<int> signedNumber(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    // A lone sign or an empty text is not a number.
    if (i >= text.size()) return std::nullopt;
    int v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return negative ? -v : v;
}

const QString kBreak = QStringLiteral("\n\r");

} // namespace

Status DecodeStatus(const QString& line, bool factory)
{
    Status s;
    // Each field read bumps s.decoded, so a caller can tell how far a short or garbled reply got.
    const auto dec = [&](int col, int& field) {
        const std::optional<int> v = decimalColumn(line, col);
        if (!v) return false;
        field = *v;
        ++s.decoded;
        return true;
    };
    // Hex fields never fail: they take whatever hexField returns, so only a decimal column can end
    // the chain.
    const auto hex = [&](int col, int width, int& field) {
        field = hexField(line, col, width);
        ++s.decoded;
        return true;
    };
    // Columns count from 1 after the four-character reply prefix; the && chain stops at the first
    // unreadable decimal column, and the settings code at column 16 is read only in factory mode.
    const bool read = dec(5, s.inputCount) && dec(6, s.inputSelect) && dec(7, s.panelLock) && dec(8, s.gain1)
                      && hex(9, 1, s.meter1) && dec(10, s.gain2) && hex(11, 1, s.meter2)
                      && hex(12, 4, s.alarmWord) && (!factory || dec(16, s.settingsCode));
    s.complete = read;
    return s;
}

QString GainName(int code)
{
    static const char* const names[] = {"0dB", "+6dB", "+12dB", "+18dB"};
    return code >= 0 && code <= 3 ? QLatin1String(names[code]) : QString();
}

QString MeterTypeName(int code)
{
    static const char* const names[] = {"Dual PPM + VU", "HLD PPM/EBU PPM", "Nordic PPM",  "AES Digital PPM",
                                        "DIN PPM",       "Standard VU",     "Extended VU", "German PPM",
                                        "AES Digital PPM (SMPTE)"};
    if (code < 0 || code > 15) return QString();
    // Codes 9 to 15 are accepted but shown with the name of code 1.
    return QLatin1String(names[code <= 8 ? code : 1]);
}

int ReferenceLevel(int meterCode) { return meterCode == 7 ? 15 : 18; }

std::array<SwitchBank, 2> SettingsSwitches(const Status& s)
{
    std::array<SwitchBank, 2> banks{};
    // Bank 0 indexes 0 and 1 stay off; gain1 = 3, for example, turns on indexes 2 and 3.
    const auto bit = [](int value, int n) { return ((value >> n) & 1) != 0; };
    banks[0][2] = bit(s.gain1, 0);
    banks[0][3] = bit(s.gain1, 1);
    banks[0][4] = bit(s.gain2, 0);
    banks[0][5] = bit(s.gain2, 1);
    banks[0][6] = bit(s.settingsCode, 0);
    banks[0][7] = bit(s.settingsCode, 1);
    for (int n = 0; n < 4; ++n) {
        banks[1][n] = bit(s.meter1, n);
        banks[1][4 + n] = bit(s.meter2, n);
    }
    return banks;
}

// Cycles 0 → 1 → 2 → 0.
int NextInputSelect(int current) { return current + 1 > 2 ? 0 : current + 1; }

InputOptions DefaultOptions()
{
    InputOptions in;
    in.lowAnalogue = in.lowDigital = -36;
    in.highAnalogue = in.highDigital = 12;
    in.lowTimeout = 20;
    in.highTimeout = 5;
    in.phaseTimeout = 20;
    in.stereo = true;
    in.autoClear = false;
    in.indication = 2;
    return in;
}

// A code counts 3 dB steps below the reference: -36 dB at reference 18 gives (18 + 36) / 3 = 18,
// and ThresholdDb(18, 18) gives -36 back; a level above the reference clamps to 0.
int ThresholdCode(int db, int reference) { return std::clamp((reference - db) / 3, 0, 255); }

int ThresholdDb(int code, int reference) { return reference - 3 * code; }

// Defaults (stereo, indication 2, no auto clear, unlinked) give 2 + 8 = 10.
int OptionBits(const InputOptions& in)
{
    int bits = in.stereo ? 2 : 0;
    if (in.autoClear) bits += 1;
    if (in.indication == 1) bits += 4;
    else if (in.indication == 2) bits += 8;
    if (in.linked) bits += 16;
    return bits;
}

InputOptions ReadInput(const QString& line, int input, int reference)
{
    // Each input takes 24 hex characters (four 2-digit codes, four 4-digit words), so input 2
    // starts at 5 + 24 = 29.
    const int base = input == 0 ? 5 : 29;
    InputOptions in;
    in.lowAnalogue = ThresholdDb(hexField(line, base, 2), reference);
    in.highAnalogue = ThresholdDb(hexField(line, base + 2, 2), reference);
    in.lowDigital = ThresholdDb(hexField(line, base + 4, 2), reference);
    in.highDigital = ThresholdDb(hexField(line, base + 6, 2), reference);
    // Divides the 200 ms units back to whole seconds, dropping any remainder.
    in.lowTimeout = hexField(line, base + 8, 4) / 5;
    in.highTimeout = hexField(line, base + 12, 4) / 5;
    in.phaseTimeout = hexField(line, base + 16, 4) / 5;
    const int bits = hexField(line, base + 20, 4);
    in.autoClear = bits & 1;
    in.stereo = bits & 2;
    in.indication = (bits & 4) ? 1 : (bits & 8) ? 2 : 0;
    // Only input 1's record carries the link bit.
    in.linked = input == 0 && (bits & 16);
    return in;
}

QString OptionsWrite(const InputOptions& input1, int reference1, const InputOptions& input2, int reference2)
{
    const auto fields = [](const InputOptions& in, int reference, bool first) {
        InputOptions bitsOf = in;
        // The link bit goes out in input 1's fields only, whatever the second record holds.
        if (!first) bitsOf.linked = false;
        // Time-outs in units of 200 ms; the spin edits hold 0..200 s.
        const auto units = [](int seconds) { return std::clamp(seconds, 0, 0xFFFF / 5) * 5; };
        return QString::asprintf("%.2x%.2x%.2x%.2x%.4x%.4x%.4x%.4x", ThresholdCode(in.lowAnalogue, reference),
                                 ThresholdCode(in.highAnalogue, reference), ThresholdCode(in.lowDigital, reference),
                                 ThresholdCode(in.highDigital, reference), units(in.lowTimeout),
                                 units(in.highTimeout), units(in.phaseTimeout), OptionBits(bitsOf));
    };
    return QStringLiteral("OPW:") + fields(input1, reference1, true) + fields(input2, reference2, false);
}

Calibration ReadCalibration(const QString& line)
{
    Calibration c;
    // Reads the two characters after the prefix as a signed number, "+3" or "-2"; input 2 is tried
    // only when input 1 parsed.
    c.input1 = signedNumber(line.mid(4, 2));
    if (c.input1) c.input2 = signedNumber(line.mid(6, 2));
    return c;
}

QString CalibrationWrite(int input1, int input2)
{
    // Every value gets an explicit sign, so (3, -2) becomes "MCW:+3-2".
    const auto part = [](int v) { return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(v)); };
    return QStringLiteral("MCW:") + part(input1) + part(input2);
}

QString SerialWrite(const QString& number)
{
    // Pads with leading zeros to six characters: "42" becomes "WSN:000042"; a longer number is
    // kept whole.
    return QStringLiteral("WSN:") + number.rightJustified(6, QLatin1Char('0'));
}

FirmwareType FirmwareTypeFor(const QString& firmwareVersion)
{
    // Returns the file-dialog filter and the extension the chosen file is later checked against.
    if (firmwareVersion.startsWith(QLatin1String("V1.")))
        return {QStringLiteral("Firmware Files (*.hex)|*.HEX"), QStringLiteral("HEX")};
    return {QStringLiteral("Firmware Files (*.hx2)|*.HX2"), QStringLiteral("HX2")};
}

// The test is case-sensitive: only a path ending in lower-case "hex" is offered again.
bool OfferLastPath(const QString& path) { return path.endsWith(QLatin1String("hex")); }

QString ExtensionQuestion(const QString& path, const QString& extension)
{
    // An empty result means the extension matches, compared in upper case, and no question is
    // needed.
    if (path.right(3).toUpper() == extension) return QString();
    // The second generation's line has always named its files "*.h2x".
    const QString kind = extension == QLatin1String("HEX") ? QStringLiteral("*.hex") : QStringLiteral("*.h2x");
    return QFileInfo(path).fileName() + QStringLiteral(" is an illegal file type.") + kBreak
           + QStringLiteral("Quarvel update files have a ") + kind + QStringLiteral(" file name.") + kBreak
           + QStringLiteral("Downloading other file types are likely to corrupt the unit.") + kBreak
           + QStringLiteral("Are you sure you wish to continue?");
}

QString HexRecordFault(const QByteArrayList& lines)
{
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray line = lines.at(n).trimmed();
        // Lines that are not well-formed records (no colon, too short, or an odd number of hex
        // digits) are skipped rather than reported.
        if (!line.startsWith(':') || line.size() < 11 || (line.size() - 1) % 2 != 0) continue;
        QByteArray bytes = QByteArray::fromHex(line.mid(1));
        bool hexOnly = true;
        for (int i = 1; i < line.size() && hexOnly; ++i) hexOnly = hexDigit(QChar(line.at(i))) >= 0;
        if (!hexOnly) continue;
        const int count = static_cast<unsigned char>(bytes.at(0));
        // A record holds count, two address bytes, type and checksum around its data, hence count
        // + 5 bytes.
        if (bytes.size() != count + 5)
            return QStringLiteral("line %1: the record holds %2 data bytes, its count says %3.")
                .arg(n + 1)
                .arg(bytes.size() - 5)
                .arg(count);
        unsigned sum = 0;
        for (const char b : bytes) sum += static_cast<unsigned char>(b);
        // The bytes of a record, checksum included, must sum to zero modulo 256.
        if ((sum & 0xFF) != 0) return QStringLiteral("line %1: the record's checksum is wrong.").arg(n + 1);
    }
    return QString();
}

QString CommStateText(int state)
{
    static const char* const texts[] = {
        "Please wait while settings are being loaded", "No Communication - press Connect button to reconnect",
        "Attempting to connect...", "Uploading firmware", "Normal communication",
        "BootStrap Mode - press Update Firmware button",
    };
    // States outside 0..5 give an empty text.
    return state >= 0 && state <= 5 ? QLatin1String(texts[state]) : QString();
}

} // namespace TesselVq
