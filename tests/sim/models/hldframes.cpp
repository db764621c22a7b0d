#include "sim/models/hldframes.h"

#include <algorithm>
#include <functional>

// Named, not anonymous: the kit is built in batches with the other models.
namespace hldframes {

// Space-coded bits: a mark, then a short (0) or long (1) space; fields
// least significant bit first.
void spaceBits(QList<int>& runs, quint32 value, int bits, int mark, int zero, int one)
{
    for (int b = 0; b < bits; ++b) {
        runs << mark << ((value >> b) & 1 ? one : zero);
    }
}

// Half-bit levels (true = mark) of most-significant-first fields.
void halves(QList<bool>& levels, quint32 value, int bits, bool oneMarkFirst, int width = 1)
{
    for (int b = bits - 1; b >= 0; --b) {
        const bool first = ((value >> b) & 1) == oneMarkFirst;
        for (int k = 0; k < width; ++k)
            levels << first;
        for (int k = 0; k < width; ++k)
            levels << !first;
    }
}

// Joins half units of `unit` samples into runs; leading spaces are not seen
// (sampling starts at the first mark) and trailing spaces join the pause.
QList<int> levelsToRuns(const QList<bool>& levels, int unit)
{
    QList<int> runs;
    bool current = true;
    qsizetype at = levels.indexOf(true);
    for (; at >= 0 && at < levels.size(); ++at) {
        if (runs.isEmpty() || levels[at] != current) {
            runs << 0;
            current = levels[at];
        }
        runs.last() += unit;
    }
    if (runs.size() % 2 == 0)
        runs.removeLast();
    return runs;
}

} // namespace hldframes

QList<int> SynthesiseRuns(const IrFrame& f)
{
    using namespace hldframes;
    QList<int> runs;
    switch (f.protocol) {
    case 1:
    case 7:
    case 10:
        runs << (f.protocol == 10 ? 172 : 341) << (f.protocol == 10 ? 172 : 176);
        spaceBits(runs, f.device, 8, 22, 22, 66);
        spaceBits(runs, f.device2, 8, 22, 22, 66);
        spaceBits(runs, f.code, 8, 22, 22, 66);
        spaceBits(runs, f.code2, 8, 22, 22, 66);
        runs << 22;
        break;
    case 2: // device: its six bits (the decoder reports them times 4)
        runs << 128 << 128;
        spaceBits(runs, f.device, 6, 20, 20, 60);
        spaceBits(runs, f.code, 6, 20, 20, 60);
        spaceBits(runs, f.device2, 6, 20, 20, 60);
        spaceBits(runs, f.code2, 6, 20, 20, 60);
        runs << 20;
        break;
    case 8: {
        runs << 128 << 64;
        const quint32 lo = f.device & 0xFF;
        const quint32 hi = f.device >> 8 & 0xFF;
        spaceBits(runs, f.manufacturer & 0xFF, 8, 16, 16, 48);
        spaceBits(runs, f.manufacturer >> 8 & 0xFF, 8, 16, 16, 48);
        spaceBits(runs, lo, 8, 16, 16, 48);
        spaceBits(runs, hi, 8, 16, 16, 48);
        spaceBits(runs, f.code, 8, 16, 16, 48);
        spaceBits(runs, f.code2 ? f.code2 : (f.code ^ lo ^ hi), 8, 16, 16, 48);
        runs << 16;
        break;
    }
    case 3: // a header mark, then (space, mark) pairs: a long mark is a 1
        runs << 96;
        for (int b = 0; b < 7; ++b)
            runs << 23 << ((f.code >> b) & 1 ? 46 : 23);
        for (int b = 0; b < 5; ++b)
            runs << 23 << ((f.device >> b) & 1 ? 46 : 23);
        break;
    case 6: { // no header; two flag bits, both set when the code is sent inverted
        const quint32 code = f.toggle ? (f.code ^ 0xFF) : f.code;
        spaceBits(runs, f.device, 5, 10, 20, 50);
        spaceBits(runs, code, 8, 10, 20, 50);
        spaceBits(runs, f.toggle ? 3 : 0, 2, 10, 20, 50);
        runs << 10;
        break;
    }
    case 4: { // two start bits, toggle, five device bits, six code bits; 1 = space first
        QList<bool> levels;
        halves(levels, 0b110 | (f.toggle ? 1 : 0), 3, false);
        halves(levels, f.device, 5, false);
        halves(levels, f.code, 6, false);
        runs = levelsToRuns(levels, 32);
        break;
    }
    case 5: { // leader, start bit, mode 0, double-width trailer, device, code; 1 = mark first
        QList<bool> levels;
        for (int k = 0; k < 6; ++k)
            levels << true;
        levels << false << false;
        halves(levels, 0b1000, 4, true);
        halves(levels, f.toggle ? 1 : 0, 1, true, 2);
        halves(levels, f.device, 8, true);
        halves(levels, f.code, 8, true);
        runs = levelsToRuns(levels, 16);
        break;
    }
    case 9: { // leader 7/6/3 units, four bytes with a nibble sum; the first bit is 0
        const quint32 b0 = (f.device & 0x7) << 4;
        const quint32 b2 = f.code & 0xFF;
        const quint32 sum = ((b0 >> 4) + (b0 & 0xF) + (b2 >> 4) + (b2 & 0xF) + 0x5) & 0xF;
        const quint32 b3 = 0x50 | sum;
        QList<bool> levels;
        for (int k = 0; k < 7; ++k)
            levels << true;
        for (int k = 0; k < 6; ++k)
            levels << false;
        for (int k = 0; k < 3; ++k)
            levels << true;
        // With 1 = mark first the data starts with a space after the leader;
        // with 1 = space first its first half lengthens the leader's mark.
        const bool oneMarkFirst = !f.invertedStart;
        QList<bool> data;
        halves(data, b0, 8, oneMarkFirst);
        halves(data, 0, 8, oneMarkFirst);
        halves(data, b2, 8, oneMarkFirst);
        halves(data, b3, 8, oneMarkFirst);
        levels << data;
        runs = levelsToRuns(levels, 8);
        break;
    }
    default:
        break;
    }
    if (f.jitter > 0) {
        for (qsizetype i = 0; i < runs.size(); ++i)
            runs[i] += int((i * 7 + 3) % (2 * f.jitter + 1)) - f.jitter;
    }
    return runs;
}

QList<quint16> RunsToWords(const QList<int>& runs, int pause)
{
    QList<bool> bits;
    for (qsizetype i = 0; i < runs.size(); ++i)
        for (int k = 0; k < runs[i]; ++k)
            bits << (i % 2 == 0);
    for (int k = 0; k < pause; ++k)
        bits << false;
    while (bits.size() % 16 != 0)
        bits << false;
    QList<quint16> words;
    for (qsizetype at = 0; at < bits.size(); at += 16) {
        quint16 w = 0;
        for (int k = 0; k < 16; ++k)
            w = quint16(w << 1 | (bits[at + k] ? 1 : 0));
        words << w;
    }
    words << 0;
    return words;
}

QString WordsToText(const QList<quint16>& words)
{
    QString text;
    for (quint16 w : words)
        text += QStringLiteral("%1 ").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    return text;
}

namespace hldframes {
// A one-sample glitch in the middle of a run: the run splits into its two
// halves around one sample of the other level.
QList<int> withGlitches(QList<int> runs, const QList<int>& at)
{
    // The split shifts later indices: work from the back.
    QList<int> order = at;
    std::sort(order.begin(), order.end(), std::greater<int>());
    for (int i : order) {
        if (i < 0 || i >= runs.size() || runs[i] < 5)
            continue;
        const int first = runs[i] / 2;
        const int second = runs[i] - first - 1;
        runs[i] = first;
        runs.insert(i + 1, 1);
        runs.insert(i + 2, second);
    }
    return runs;
}
} // namespace hldframes

QString SynthesiseLearnText(const IrFrame& frame)
{
    using namespace hldframes;
    return WordsToText(RunsToWords(withGlitches(SynthesiseRuns(frame), frame.glitches)));
}
