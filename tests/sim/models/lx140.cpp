/*
 * Builds the LX-140 on Lx14xUnit, whose status and settings heads it extends with its minimum
 * delays, standard byte, selected input and five delay fields. Setting words go to CHN: and DLY:
 * first and to the base class for all others. applyDelay splits the DLY: text into four parts,
 * raises the delay to the channel's minimum and then writes the delays, flags and standard byte. A
 * non-empty override text replaces the body of its reply.
 */
#include "sim/models/lx140.h"

#include <algorithm>

// Named, not anonymous: the kit is built as one unit with the other models.
namespace lx140sim {
using namespace lxfamilysim;
} // namespace lx140sim

Lx140Unit::Lx140Unit(const SimModelOptions& options, QObject* parent)
    : Lx14xUnit({"LX-140", "V1.04", "001400", "BOOT:B1.10", "ERR:"}, options, parent)
{
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        // The clamp keeps each minimum within 0..0xFFFF so it fits its four hex-digit status
        // field; a value that is not a number gives 0.
        if (key == QLatin1String("min-a")) minimumA = std::clamp(value.toInt(), 0, 0xFFFF);
        else if (key == QLatin1String("min-b")) minimumB = std::clamp(value.toInt(), 0, 0xFFFF);
    });
}

// Channel 4 sets every input, so it takes the larger minimum to satisfy both pairs: with A 100 and
// B 300 it returns 300.
int Lx140Unit::channelMinimum(int channel) const
{
    if (channel < 2) return minimumA;
    if (channel < 4) return minimumB;
    return std::max(minimumA, minimumB);
}

QByteArray Lx140Unit::statusReply() const
{
    using namespace lx140sim;
    // A scripted override replaces every field after statusWord.
    if (!statusOverride.isEmpty()) return statusWord + statusOverride;
    return statusLocks() + hex(presence, 2) + ',' + hex(minimumA, 4) + ',' + hex(minimumB, 4);
}

QByteArray Lx140Unit::settingsReply() const
{
    using namespace lx140sim;
    if (!settingsOverride.isEmpty()) return "FPS:" + settingsOverride;
    QByteArray out = settingsHead() + hex(standardByte, 2) + ',' + dec(selectedInput, 2);
    // All five entries are written, index 4 (all inputs) last; each flag digit runs straight into
    // its delay digits, with no comma between them.
    for (size_t c = 0; c < delays.size(); ++c)
        out += ',' + dec(delayFlags[c] ? 1 : 0, 1) + hex(delays[c], 5);
    return out;
}

bool Lx140Unit::isSettingWord(const QByteArray& word) const
{
    return word == "CHN:" || word == "DLY:" || Lx14xUnit::isSettingWord(word);
}

bool Lx140Unit::applySetting(const QByteArray& word, const QByteArray& value)
{
    using namespace lx140sim;
    if (word == "CHN:") {
        int v = 0;
        // An out-of-range or non-numeric value returns false and leaves selectedInput unchanged.
        if (!number(value, 0, 4, v)) return false;
        selectedInput = v;
        return true;
    }
    if (word == "DLY:") return applyDelay(value);
    return Lx14xUnit::applySetting(word, value);
}

bool Lx140Unit::applyDelay(const QByteArray& value)
{
    using namespace lx140sim;
    // c_u_tt_hhhhhh
    const QList<QByteArray> parts = value.split('_');
    if (parts.size() != 4) return false;
    int channel = 0, samples = 0;
    // The delay part must be hex within 0..kMaxDelay, and the channel must be within 0..4.
    if (!number(parts[0], 0, 4, channel) || !hexNumber(parts[3], 6, 0, kMaxDelay, samples)) return false;
    // Units "F" and standard "FF": the raise to a new minimum, the delay alone.
    const bool raiseOnly = parts[1].toUpper() == "F" && parts[2].toUpper() == "FF";
    int unit = 0, standard = 0;
    // In the raise-only case unit and standard stay 0 but are never used, because that case leaves
    // the flags and standardByte untouched.
    if (!raiseOnly && (!number(parts[1], 0, 4, unit) || !hexNumber(parts[2], 2, 0, 27, standard))) return false;

    // For example, channel 2 asked for 100 samples with minimumB 300 gets 300.
    samples = std::max(samples, channelMinimum(channel));
    const int flag = unit >= 2 ? 1 : 0;
    const auto set = [&](int c) {
        delays[size_t(c)] = samples;
        if (!raiseOnly) delayFlags[size_t(c)] = flag;
    };
    set(channel);
    // Channel 4 writes its own entry and then each of inputs 0..3.
    if (channel == 4) {
        for (int c = 0; c < 4; ++c) set(c);
    }
    // The unit goes in bits 5-7 and the standard in bits 0-4: unit 3 with standard 0x04 gives
    // 0x64, and the largest values (4, 0x1B) still fit in one byte.
    if (!raiseOnly) standardByte = (unit << 5) | standard;
    return true;
}

// Registers the factory under "lx140" so that SimModels can create the unit by name.
static const SimModelRegistrar lx140Registrar("lx140", "LX-140 four-channel digital delay",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx140Unit(o, parent);
                                              });
