/*
 * Simulates the LX-170 on top of LxFamilyUnit. The constructor copies model options into the
 * public fields. statusReply and settingsReply format those fields as fixed-width, comma-separated
 * texts. applySetting parses each accepted setting word back into the same fields, so a write
 * shows up in the next poll. isSettingWord and isPlainAckWord tell the family class which words go
 * to applySetting and which only get an acknowledgement. A non-empty statusOverride or
 * settingsOverride replaces every formatted field after the reply word.
 */
#include "sim/models/lx170.h"

#include <cmath>

// Named, not anonymous: the kit is built as one unit with the other models.
namespace lx170sim {
using namespace lxfamilysim;

// Each word listed here has its own branch in applySetting. A word added here without a branch
// there falls to the final else and is refused.
const QList<QByteArray> kSettingWords = {"SS1:", "SS2:", "MOD:", "FRQ:", "SYS:", "MIS:", "AOM:", "OCL:", "IOD:",
                                         "NOS:", "MOS:", "REM:", "SPM:", "LEV:", "DEL:", "DFD:", "RT1:", "RT2:"};
} // namespace lx170sim

Lx170Unit::Lx170Unit(const SimModelOptions& options, QObject* parent)
    : LxFamilyUnit({"LX-170", "V2.03", "001700", "BOOT:B1.10", "ERR:"}, options, parent)
{
    // Any settings-length other than 50 gives the 53-character layout. mode is read as hex, so
    // "80" gives 0x80, and a non-hex value gives 0.
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("serial-mode")) serialMode = value.toInt();
        else if (key == QLatin1String("settings-length")) settingsLength = value.toInt() == 50 ? 50 : 53;
        else if (key == QLatin1String("mode")) modeByte = value.toInt(nullptr, 16);
    });
}

QByteArray Lx170Unit::statusReply() const
{
    using namespace lx170sim;
    if (!statusOverride.isEmpty()) return statusWord + statusOverride;
    return statusWord + hex(mainLock, 2) + ',' + hex(auxLock, 2) + ',' + hex(returnPending, 2) + ','
           + hex(syncLock, 2) + ',' + hex(outputMain, 2) + ',' + hex(programme, 2) + ',' + hex(alarms, 4) + ','
           + hex(modeByte, 2);
}

QByteArray Lx170Unit::settingsReply() const
{
    using namespace lx170sim;
    if (!settingsOverride.isEmpty()) return "FPS:" + settingsOverride;
    QByteArray out = "FPS:" + dec(source1, 2) + ',' + dec(source2, 2) + ',' + dec(syncMode, 2) + ','
                     + dec(serialMode, 2) + ',' + dec(sampleRate, 2) + ',' + dec(stereo, 2) + ','
                     + dec(syncSource, 2) + ',' + hex(modeFlags, 2) + ',' + dec(switchTimeA, 3) + ','
                     + dec(switchTimeB, 3) + ',';
    // The 50-character layout is exactly the 53 one without the two extraFlags digits and their
    // comma.
    if (settingsLength != 50) out += hex(extraFlags, 2) + ',';
    return out + hex(level, 6) + ',' + dec(recoveryMain, 3) + ',' + dec(recoveryAux, 3);
}

int Lx170Unit::levelFor(int dbBelowFullScale)
{
    // Scales 8388607, the largest 24-bit signed value, by the dB ratio and rounds down. For 39 dB:
    // 8388607 × 10^-1.95 ≈ 94121.7, which floors to 94121 = 0x016FA9, the default level.
    return int(std::floor(8388607.0 * std::pow(10.0, -dbBelowFullScale / 20.0)));
}

bool Lx170Unit::isSettingWord(const QByteArray& word) const
{
    return lx170sim::kSettingWords.contains(word);
}

bool Lx170Unit::isPlainAckWord(const QByteArray& word) const
{
    return word == "LOC:" || word == "UNL:" || word == "MFQ:";
}

bool Lx170Unit::applySetting(const QByteArray& word, const QByteArray& value)
{
    using namespace lx170sim;
    int v = 0;
    // When mode flag 0x08 (set by "MIS:") is on and mode byte bit 0x80 is off, the inputs are
    // swapped: "SS1:" then writes source2 and "SS2:" writes source1.
    const bool mainIsInput2 = (modeFlags & 0x08) && !(modeByte & 0x80);
    if (word == "SS1:" || word == "SS2:") {
        if (!number(value, 0, 2, v)) return false;
        ((word == "SS1:") != mainIsInput2 ? source1 : source2) = v;
    } else if (word == "MOD:") {
        if (!number(value, 0, 3, v)) return false;
        syncMode = v;
    } else if (word == "FRQ:") {
        if (!number(value, 0, 6, v)) return false;
        sampleRate = v;
    } else if (word == "SYS:") {
        if (!number(value, 0, 4, v)) return false;
        syncSource = v;
    } else if (word == "MOS:") {
        if (!number(value, 0, 1, v)) return false;
        stereo = v;
    } else if (word == "MIS:" || word == "AOM:" || word == "OCL:" || word == "IOD:" || word == "NOS:") {
        if (!number(value, 0, 1, v)) return false;
        // Maps the word to its mode-flag bit: MIS 0x08, AOM 0x10, OCL 0x40, IOD 0x80, NOS 0x02.
        // Value 1 sets the bit and 0 clears it.
        const int bit = word == "MIS:" ? 0x08 : word == "AOM:" ? 0x10 : word == "OCL:" ? 0x40 : word == "IOD:" ? 0x80 : 0x02;
        setBit(modeFlags, bit, v);
    } else if (word == "REM:") {
        // "REM:01" restores main output and clears a pending return. "REM:1x" and "REM:2x" switch
        // mode flags 0x20 and 0x01 on or off by their last digit. Any other value is refused.
        if (value == "01") {
            returnPending = 0;
            outputMain = 1;
        } else if (value == "10" || value == "11") {
            setBit(modeFlags, 0x20, value == "11");
        } else if (value == "20" || value == "21") {
            setBit(modeFlags, 0x01, value == "21");
        } else {
            return false;
        }
    } else if (word == "SPM:") {
        // The high nibble of the mode byte (switch mode, sources locked) is kept. The low nibble
        // becomes one bit: "21" gives 1<<2 = 4, while any "m0" gives 0, which clears whichever
        // special mode was on.
        if (value.size() != 2 || value[0] < '0' || value[0] > '3' || (value[1] != '0' && value[1] != '1')) return false;
        modeByte = (modeByte & 0xF0) | (value[1] == '1' ? 1 << (value[0] - '0') : 0);
    } else if (word == "LEV:") {
        // The dB value must be 39..84. The stored level is the derived 24-bit value, not the dB
        // number.
        if (!number(value, 39, 84, v)) return false;
        level = levelFor(v);
    } else if (word == "DEL:" || word == "DFD:") {
        // Both words write switchTimeA.
        if (!number(value, 2, 252, v)) return false;
        switchTimeA = v;
    } else if (word == "RT1:" || word == "RT2:") {
        if (!number(value, 2, 252, v)) return false;
        (word == "RT1:" ? recoveryMain : recoveryAux) = v;
    } else {
        return false;
    }
    return true;
}

// Registers the factory under the name "lx170", so the model can be created by that name.
static const SimModelRegistrar lx170Registrar("lx170", "LX-170 digital silence detector",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx170Unit(o, parent);
                                         });
