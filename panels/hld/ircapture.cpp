#include "panels/hld/ircapture.h"

#include <cstdlib>

namespace {

constexpr int kLongSpace = 200;

bool about(qint32 value, qint32 length, qint32 tolerance = 3)
{
    return std::abs(value - length) <= tolerance;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

int hexPair(QStringView text, qsizetype at)
{
    const int hi = hexDigit(text[at]);
    const int lo = hexDigit(text[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// A space-coded bit: the pair (mark, space) at an even index, 1 when the
// space is longer than 1.5 times the mark.
bool spaceBit(const CaptureTable& t, int i)
{
    return t[i + 1] > (3 * t[i]) / 2;
}

// Fills a field least significant bit first from `bits` pairs starting at i.
qint32 spaceField(const CaptureTable& t, int i, int bits, qint32 top)
{
    qint32 field = 0;
    for (int b = 0; b < bits; ++b, i += 2) {
        field /= 2;
        if (spaceBit(t, i))
            field += top;
    }
    return field;
}

// The table's entry count, or the whole table when it has no end marker.
int walkLimit(const CaptureTable& t)
{
    const int n = CaptureEntryCount(t);
    return n > 0 ? n : kCaptureEntries;
}

// Bi-phase walk over runs of half (h) and full (f) bit length. A half run
// completes a bit only with the half flag clear and toggles the flag; a full
// run completes a bit and leaves it. The bit is 1 when the completing run is
// a mark (or a space, inverted).
struct BiphaseWalk {
    const CaptureTable& t;
    int limit;
    int index;
    bool inverted = false;
    bool half = false;
    int stop = 0; // where the walk stopped: the completing run, or the limit

    enum { Failed = -1, RanOut = -2 };

    int next(qint32 h, qint32 f)
    {
        while (index < limit) {
            const int i = index++;
            const qint32 run = t[i];
            const bool mark = i % 2 == 0;
            if (about(run, h)) {
                if (half) {
                    half = false;
                    continue;
                }
                half = true;
            } else if (!about(run, f)) {
                stop = i;
                return Failed;
            }
            stop = i;
            return mark != inverted ? 1 : 0;
        }
        stop = limit;
        return RanOut;
    }
};

} // namespace

QList<quint16> ReadSampleWords(QStringView text)
{
    QList<quint16> words;
    qsizetype at = 0;
    while (text.size() - at >= 5 && words.size() < kMaxSampleWords) {
        const int hi = hexPair(text, at);
        const int lo = hexPair(text, at + 2);
        if (hi < 0 || lo < 0)
            break;
        words.append(quint16(hi << 8 | lo));
        at += 5;
    }
    return words;
}

CaptureTable SamplesToRuns(const QList<quint16>& words)
{
    CaptureTable r{};
    int c = 0;
    bool skipping = false; // after a dropped one-sample first mark, until the next mark
    for (qsizetype w = 0; w + 1 < words.size(); ++w) {
        for (int b = 15; b >= 0; --b) {
            const bool bit = (words[w] >> b) & 1;
            if (skipping) {
                if (!bit)
                    continue;
                skipping = false;
            }
            const bool counting = (c % 2 == 0) == bit; // the sample continues the current run
            if (counting) {
                ++r[c];
                continue;
            }
            if (r[c] == 1) {
                if (c == 0) {
                    // A one-sample first mark: nothing before it to merge into.
                    r[0] = 0;
                    skipping = true;
                    continue;
                }
                r[c] = 0;
                --c;
                r[c] += 2;
                continue;
            }
            if (c + 1 >= kCaptureEntries)
                return r;
            ++c;
            r[c] = 1;
        }
    }
    return r;
}

bool MergeCapture(CaptureTable& table, const CaptureTable& capture)
{
    const CaptureTable& r = capture;
    int end = kCaptureEntries;
    bool agree = true;
    for (int c = 0; c < kCaptureEntries; ++c) {
        if (r[c] > kLongSpace && c > 10 && c % 2 == 1) {
            end = c;
            break;
        }
        if (!about(r[c], table[c]))
            agree = false;
    }
    if (agree) {
        for (int c = 0; c < kCaptureEntries; ++c)
            table[c] = c < end ? (table[c] + r[c]) / 2 : 0;
        return true;
    }

    // The same frame behind a leader of four half units: the data moves by
    // the leader's length.
    agree = true;
    end = kCaptureEntries;
    const qint32 h = (r[0] + r[1]) / 2;
    int units = 4;
    int shift = 0;
    for (int f = 2; f < kCaptureEntries; ++f) {
        if (units != 0) {
            if (about(r[f], h))
                units -= 1;
            else if (about(r[f], 2 * h))
                units -= 2;
            else {
                agree = false;
                break;
            }
            if (units == 0)
                shift = 2 * f - 8;
            continue;
        }
        if (r[f] > kLongSpace && f > 10) {
            end = f;
            break;
        }
        const int shifted = f - shift;
        if (shifted < 0 || shifted >= kCaptureEntries || !about(r[f], table[shifted])) {
            agree = false;
            break;
        }
    }
    if (agree) {
        for (int c = 0; c < kCaptureEntries; ++c)
            table[c] = c < end ? r[c] : 0;
        return true;
    }
    table = r;
    return false;
}

LearnTimingsResult ParseLearnTimings(QStringView text, CaptureTable& table)
{
    LearnTimingsResult result;
    const QList<quint16> words = ReadSampleWords(text);
    if (words.isEmpty()) {
        result.noSamples = true;
        return result;
    }
    result.agreed = MergeCapture(table, SamplesToRuns(words));
    return result;
}

int CaptureEntryCount(const CaptureTable& table)
{
    for (int c = 2; c < kCaptureEntries; ++c)
        if (table[c] == 0)
            return c;
    return 0;
}

bool AcceptsInvertMasks(const IrDecoded& d, const IrInvertMasks& masks)
{
    return (masks.code ^ d.C2) == d.C1 && (masks.device ^ d.D2) == d.D1;
}

bool DetectIrProtocol(const CaptureTable& t, const IrInvertMasks& protocol2Masks, int& protocol, IrDecoded& d)
{
    protocol = 0;
    const int n = CaptureEntryCount(t);
    if (n == 0)
        return false;
    if (n == 67 && about(t[0], 341) && about(t[1], 176, 12)) {
        DecodeSpaceCoded32(t, d);
        if (d.C2 == (d.C1 ^ 0xFF)) {
            protocol = d.D2 == (d.D1 ^ 0xFF) ? 1 : 7;
            return true;
        }
    }
    if (n == 67 && about(t[0], 172) && about(t[1], 172, 12)) {
        DecodeSpaceCoded32(t, d);
        if (d.C2 == (d.C1 ^ 0xFF)) {
            protocol = 10;
            return true;
        }
    }
    if (n == 51 && about(t[0], 128) && about(t[1], 128, 12)) {
        DecodeSpaceCoded24(t, d);
        if (AcceptsInvertMasks(d, protocol2Masks)) {
            protocol = 2;
            return true;
        }
    }
    if (n == 99 && about(t[0], 128) && about(t[1], 64, 12)) {
        DecodeSpaceCoded48(t, d);
        if ((d.C1 ^ d.D1 ^ d.D2) == d.X) {
            protocol = 8;
            return true;
        }
    }
    if (n == 25 && about(t[0], 96)) {
        DecodeMarkCoded12(t, d);
        protocol = 3;
        return true;
    }
    if (n == 31 && DecodeSpaceCoded15(t, d)) {
        protocol = 6;
        return true;
    }
    qint32 sum = 0;
    for (int c = 0; c < n; ++c)
        sum += t[c];
    const qint32 h = (t[0] + t[1]) / 2;
    if ((about(sum, 26 * h, 12) || about(sum, 27 * h, 12)) && DecodeBiphase14(t, d)) {
        protocol = 4;
        return true;
    }
    if (about(t[0], 96) && about(t[1], 32, 12) && DecodeBiphaseLeader(t, d)) {
        protocol = 5;
        return true;
    }
    if (DecodeBiphaseNibbles(t, d)) {
        protocol = 9;
        return true;
    }
    return false;
}

void DecodeSpaceCoded32(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    d.D1 = spaceField(t, 2, 8, 0x80);
    d.D2 = spaceField(t, 18, 8, 0x80);
    d.C1 = spaceField(t, 34, 8, 0x80);
    d.C2 = spaceField(t, 50, 8, 0x80);
}

void DecodeSpaceCoded24(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    d.D1 = spaceField(t, 2, 6, 0x80);
    d.C1 = spaceField(t, 14, 6, 0x20);
    d.D2 = spaceField(t, 26, 6, 0x20);
    d.C2 = spaceField(t, 38, 6, 0x20);
}

void DecodeSpaceCoded48(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    d.M1 = spaceField(t, 2, 8, 0x80);
    d.M2 = spaceField(t, 18, 8, 0x80);
    d.D1 = spaceField(t, 34, 8, 0x80);
    d.D2 = spaceField(t, 50, 8, 0x80);
    d.C1 = spaceField(t, 66, 8, 0x80);
    d.X = spaceField(t, 82, 8, 0x80);
}

void DecodeMarkCoded12(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    // The pair (space, mark) at an odd index: 1 when the mark is longer than 1.5 spaces.
    auto field = [&t](int i, int bits, qint32 top) {
        qint32 value = 0;
        for (int b = 0; b < bits; ++b, i += 2) {
            value /= 2;
            if (t[i + 1] > (3 * t[i]) / 2)
                value += top;
        }
        return value;
    };
    d.C1 = field(1, 7, 0x40);
    d.D1 = field(15, 5, 0x10);
}

bool DecodeSpaceCoded15(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    bool bits[15];
    for (int b = 0; b < 15; ++b) {
        const int i = 2 * b;
        if (!about(t[i], 10, 2))
            return false;
        bits[b] = t[i + 1] > 4 * t[i];
    }
    for (int b = 0; b < 5; ++b)
        d.D1 = d.D1 / 2 + (bits[b] ? 0x10 : 0);
    for (int b = 5; b < 13; ++b)
        d.C1 = d.C1 / 2 + (bits[b] ? 0x80 : 0);
    if (bits[13] != bits[14])
        return false;
    if (bits[13])
        d.C1 ^= 0xFF;
    return true;
}

bool DecodeBiphase14(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    const qint32 h = (t[0] + t[1]) / 2;
    BiphaseWalk walk{t, walkLimit(t), 0};
    int count = 0;
    int c1Bits = 0;
    while (count < 14) {
        const int bit = walk.next(h, 2 * h);
        if (bit == BiphaseWalk::Failed)
            return false;
        if (bit == BiphaseWalk::RanOut)
            break;
        if (count >= 8) {
            d.C1 = d.C1 * 2 + bit;
            ++c1Bits;
        } else if (count >= 3) {
            d.D1 = d.D1 * 2 + bit;
        }
        ++count;
    }
    if (count < 8)
        return false;
    // The last bit's space half runs into the pause behind the frame.
    if (!walk.half && walk.stop % 2 == 1) {
        d.C1 *= 2;
        ++c1Bits;
    }
    return c1Bits == 6;
}

bool DecodeBiphaseLeader(const CaptureTable& t, IrDecoded& d)
{
    // Read as half units of T: runs of one, two or three units from entry 2
    // on, then start bit and three mode bits (one unit per half), the
    // trailer bit (two units per half), and D1 and C1 (one unit per half),
    // each bit 1 when its first half is a mark. The pause behind the frame
    // stands for the missing space halves at the end.
    d = {};
    const qint32 unit = (t[2] + t[4] + t[5] + t[6] + 2) / 4;
    if (unit <= 0)
        return false;
    const int limit = walkLimit(t);
    QList<bool> halves; // one level (true = mark) per unit
    for (int i = 2; i < limit; ++i) {
        int units = 0;
        for (int k = 1; k <= 3 && units == 0; ++k)
            if (about(t[i], k * unit))
                units = k;
        if (units == 0)
            return false;
        for (int k = 0; k < units; ++k)
            halves.append(i % 2 == 0);
    }
    constexpr int kHeaderUnits = 12;        // start, three mode bits, trailer
    constexpr int kFrameUnits = kHeaderUnits + 32;
    if (halves.size() < kHeaderUnits + 16 - 1)
        return false; // D1 incomplete
    while (halves.size() < kFrameUnits)
        halves.append(false);
    auto bitAt = [&halves](int at, int width, int& bit) {
        bit = halves[at] ? 1 : 0;
        for (int k = 0; k < width; ++k)
            if (halves[at + k] != halves[at] || halves[at + width + k] == halves[at])
                return false;
        return true;
    };
    int bit = 0;
    for (int b = 0; b < 4; ++b)
        if (!bitAt(2 * b, 1, bit))
            return false;
    if (!bitAt(8, 2, bit))
        return false;
    for (int b = 0; b < 16; ++b) {
        if (!bitAt(kHeaderUnits + 2 * b, 1, bit))
            return false;
        if (b < 8)
            d.D1 = d.D1 * 2 + bit;
        else
            d.C1 = d.C1 * 2 + bit;
    }
    return halves.size() == kFrameUnits;
}

bool DecodeBiphaseNibbles(const CaptureTable& t, IrDecoded& d)
{
    d = {};
    auto round = [](float v) { return qint32(v + 0.5f); };
    const float x = float((t[0] + t[1]) * 2) / 13.0f;
    const qint32 u = round(x / 2);
    if (!about(t[0], round(3.5f * x)) || !about(t[1], round(3.0f * x)))
        return false;
    // The leader's last mark either stands alone, or carries the first half
    // of the first bit (then the halves are read the other way round).
    CaptureTable runs = t;
    int start = 3;
    bool inverted = false;
    if (about(t[2], round(1.5f * x))) {
        start = 3;
    } else if (about(t[2], round(2.0f * x))) {
        start = 2;
        runs[2] = u;
        inverted = true;
    } else {
        return false;
    }
    BiphaseWalk walk{runs, walkLimit(t), start, inverted};
    int bytes[4] = {};
    for (int &byte : bytes) {
        for (int b = 0; b < 8; ++b) {
            const int bit = walk.next(u, 2 * u);
            if (bit < 0)
                return false;
            byte = byte * 2 + bit;
        }
    }
    if (bytes[1] != 0)
        return false;
    int sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += (bytes[k] >> 4) + (bytes[k] & 0xF);
    sum += bytes[3] >> 4;
    if (sum % 16 != (bytes[3] & 0xF))
        return false;
    d.D1 = bytes[0] >> 4;
    d.C1 = bytes[2];
    return true;
}
