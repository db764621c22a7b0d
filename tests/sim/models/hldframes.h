#pragma once
// Infrared frames made up for the tests and the simulated desk monitor: a
// built-in layout with its device and code becomes runs of marks and
// spaces in samples, optionally with jitter and one-sample glitches, and
// then the sample words and the hexadecimal text of a learn reply.
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

struct IrFrame {
    int protocol = 1;     // 1..10, the built-in layouts
    quint32 device = 0;   // the 24-bit layout sends six bits (decoded times 4);
                          // the nibble layout three; the 48-bit layout 16
    quint32 code = 0;
    quint32 device2 = 0;  // second device field (32- and 24-bit layouts)
    quint32 code2 = 0;    // second code field; the 48-bit layout's check byte
                          // when not 0 (else the xor of code and device bytes)
    quint32 manufacturer = 0; // 48-bit layout
    bool toggle = false;  // bi-phase toggle / flag bits
    bool invertedStart = false; // nibble layout: the first half joins the leader
    int jitter = 0;       // each run moves by up to +-jitter samples
    QList<int> glitches;  // one-sample glitches: in the middle of these runs
};

Q_DECLARE_METATYPE(IrFrame)

// A frame of a built-in layout with its device and code fields.
inline IrFrame MakeIrFrame(int protocol, quint32 device, quint32 code, quint32 device2 = 0, quint32 code2 = 0)
{
    IrFrame f;
    f.protocol = protocol;
    f.device = device;
    f.code = code;
    f.device2 = device2;
    f.code2 = code2;
    return f;
}

// The 32-bit layout: two device bytes, the code and its inverse.
inline IrFrame NecIrFrame(int d1, int d2, int c1)
{
    return MakeIrFrame(1, quint32(d1), quint32(c1), quint32(d2), quint32(c1 ^ 0xFF));
}

// Runs from the first mark (even index = mark), without the closing pause.
QList<int> SynthesiseRuns(const IrFrame& frame);
// Mark/space runs as sample words, most significant bit first; a pause of
// `pause` samples follows and the words are padded with spaces plus one
// more word (the last word of a reply is never converted).
QList<quint16> RunsToWords(const QList<int>& runs, int pause = 240);
// The learn reply's sample text: every word as four hex digits and a separator.
QString WordsToText(const QList<quint16>& words);
QString SynthesiseLearnText(const IrFrame& frame);
