#pragma once
// Infrared learning on the panel side: the unit only samples the handset's
// signal and sends the sample words as hexadecimal text; here they become a
// table of mark and space lengths (in samples), two captures are checked
// against each other and averaged, the layout is recognised among the ten
// built-in ones, and the device id and button code are decoded.
//
// Everything works on a caller-owned capture table of 120 runs: even entries
// are marks, odd entries spaces, the first 0 from entry 2 on ends the capture.
#include <QList>
#include <QStringView>

#include <array>
#include <cstdint>

constexpr int kCaptureEntries = 120;
constexpr int kMaxSampleWords = 256;
using CaptureTable = std::array<qint32, kCaptureEntries>;

// Values filled by the decoders (all 0 before each decode).
struct IrDecoded {
    qint32 C1 = 0; // button code
    qint32 C2 = 0; // second code byte, normally C1 inverted
    qint32 D1 = 0; // device id, low byte
    qint32 D2 = 0; // device id high byte, or D1 inverted
    qint32 M1 = 0; // manufacturer id, low byte
    qint32 M2 = 0; // manufacturer id, high byte
    qint32 X = 0;  // check byte
};

// Invert masks of a protocol record: the second values of DeviceData and CharData.
struct IrInvertMasks {
    quint16 device = 0;
    quint16 code = 0;
};

// Groups of four hex digits (high byte first), each followed by one separator
// character; a group that is not hex, or a last group without its separator,
// ends the reading. At most 256 words.
QList<quint16> ReadSampleWords(QStringView text);

// The bits of every word but the last, most significant first, as runs. A
// one-sample run is merged with the run before it (the glitch and the sample
// that ends it add 2). A one-sample first mark has nothing before it: it is
// dropped, together with the space behind it, and the capture starts at the
// next mark. Conversion stops when the table is full.
CaptureTable SamplesToRuns(const QList<quint16>& words);

// Merges a new capture into the table; true when it agrees with the table,
// either at the same alignment (then the table holds the averages) or after
// a leader of four half units that moves the frame (then the table takes the
// new capture). A long space (above 200 samples, odd entry above 10) ends the
// frame; the table is 0 from there. Without agreement the table becomes the
// new capture. Leader comparisons that would fall outside the table count as
// a disagreement.
bool MergeCapture(CaptureTable& table, const CaptureTable& capture);

struct LearnTimingsResult {
    bool agreed = false;
    bool noSamples = false; // the reply held no sample word: ask for the data again
};
// The text after the status byte and its separator of a learn reply.
LearnTimingsResult ParseLearnTimings(QStringView text, CaptureTable& table);

// The index of the first 0 from entry 2 on; 0 when the table holds none
// (no usable capture).
int CaptureEntryCount(const CaptureTable& table);

// Classifies the capture: protocol 1..10 (the position in the protocol
// list), or 0 and false. `decoded` holds the last decoder's values. The
// 24-bit layout (protocol 2) is accepted with the check its key-code
// learning applies: CIM xor C2 = C1 and DIM xor D2 = D1, with protocol 2's
// own invert masks.
bool DetectIrProtocol(const CaptureTable& table, const IrInvertMasks& protocol2Masks, int& protocol,
                      IrDecoded& decoded);
bool AcceptsInvertMasks(const IrDecoded& d, const IrInvertMasks& masks);

void DecodeSpaceCoded32(const CaptureTable& t, IrDecoded& d);
void DecodeSpaceCoded24(const CaptureTable& t, IrDecoded& d);
void DecodeSpaceCoded48(const CaptureTable& t, IrDecoded& d);
void DecodeMarkCoded12(const CaptureTable& t, IrDecoded& d);
bool DecodeSpaceCoded15(const CaptureTable& t, IrDecoded& d);
bool DecodeBiphase14(const CaptureTable& t, IrDecoded& d);
bool DecodeBiphaseLeader(const CaptureTable& t, IrDecoded& d);
bool DecodeBiphaseNibbles(const CaptureTable& t, IrDecoded& d);
