/*
 * Builds the LX-150 on Lx14xUnit. Its status reply adds four input gains, the packed output gains,
 * presence and extra; its settings reply adds two matrix bytes. It claims MMS:, OG1:-OG4: and
 * IG1:-IG4: and passes other words to the base class. An override text, when set, replaces the
 * body of its reply.
 */
#include "sim/models/lx150.h"

// Named, not anonymous: the kit is built as one unit with the other models.
namespace lx150sim {
using namespace lxfamilysim;
} // namespace lx150sim

Lx150Unit::Lx150Unit(const SimModelOptions& options, QObject* parent)
    : Lx14xUnit({"LX-150", "V1.04", "001500", "BOOT:B1.10", "ERR:"}, options, parent)
{
}

QByteArray Lx150Unit::statusReply() const
{
    using namespace lx150sim;
    if (!statusOverride.isEmpty()) return statusWord + statusOverride;
    QByteArray out = statusLocks();
    // Each of the four input gain bytes is followed by a comma.
    for (const int g : inputGains) out += hex(g, 2) + ',';
    return out + hex(outputGains, 2) + ',' + hex(presence, 2) + ',' + hex(extra, 4);
}

QByteArray Lx150Unit::settingsReply() const
{
    using namespace lx150sim;
    if (!settingsOverride.isEmpty()) return "FPS:" + settingsOverride;
    // Output 1 goes in the low nibble: the default matrix {1, 2, 4, 8} packs to 0x21 and 0x84.
    return settingsHead() + hex(matrix[0] | matrix[1] << 4, 2) + ',' + hex(matrix[2] | matrix[3] << 4, 2);
}

bool Lx150Unit::isSettingWord(const QByteArray& word) const
{
    if (word == "MMS:") return true;
    // Only the digits 1-4 are taken at position 2, so "OG5:" falls through to the base list.
    if (word.size() == 4 && (word.startsWith("OG") || word.startsWith("IG")) && word[2] >= '1' && word[2] <= '4')
        return true;
    return Lx14xUnit::isSettingWord(word);
}

bool Lx150Unit::applySetting(const QByteArray& word, const QByteArray& value)
{
    using namespace lx150sim;
    int v = 0;
    if (word == "MMS:") {
        // One output bit in the high nibble, the inputs that feed it in the low.
        if (!hexNumber(value, 2, 0, 0xFF, v)) return false;
        const int outputBit = v >> 4;
        // Zero or several output bits, such as 0x33, are refused. For example, 0x23 has bit 2 and
        // so writes inputs 0x3 to output index 1.
        if (outputBit != 1 && outputBit != 2 && outputBit != 4 && outputBit != 8) return false;
        const int output = outputBit == 1 ? 0 : outputBit == 2 ? 1 : outputBit == 4 ? 2 : 3;
        matrix[size_t(output)] = v & 0x0F;
        return true;
    }
    if (word.startsWith("OG")) {
        if (!number(value, 0, 3, v)) return false;
        // OG3: gives shift 4: the two bits are cleared and then v is placed there, leaving the
        // other outputs unchanged.
        const int shift = (word[2] - '1') * 2;
        outputGains = (outputGains & ~(3 << shift)) | (v << shift);
        return true;
    }
    if (word.startsWith("IG")) {
        if (!hexNumber(value, 2, 0, 0xFF, v)) return false;
        // The digit maps 1..4 to array index 0..3.
        inputGains[size_t(word[2] - '1')] = v;
        return true;
    }
    return Lx14xUnit::applySetting(word, value);
}

static const SimModelRegistrar lx150Registrar("lx150", "LX-150 four-channel digital mixer",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx150Unit(o, parent);
                                              });
