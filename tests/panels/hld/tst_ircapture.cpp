// Infrared capture without a unit: sample words into runs with glitches
// merged, two captures agreeing (same alignment or behind a leader), and
// every built-in layout synthesised, captured and classified back to its
// device and code, also with jitter and glitches.
#include "panels/hld/ircapture.h"
#include "sim/models/hldframes.h"

#include <QTest>
#include "common/vokqtest.h"


namespace tst_ircapture {

namespace {
// Protocol 2's masks in these tests: the code repeated inverted in its six
// bits, the device repeated as the decoder holds it.
const IrInvertMasks kMasks24{0x00, 0x3F};

CaptureTable tableOf(const QList<int>& runs)
{
    CaptureTable t{};
    for (qsizetype i = 0; i < runs.size() && i < kCaptureEntries; ++i)
        t[i] = runs[i];
    return t;
}

// Two identical replies: the first fills the table, the second agrees.
bool captureTwice(const QString& text, CaptureTable& table)
{
    table = {};
    if (ParseLearnTimings(text, table).agreed)
        return false;
    return ParseLearnTimings(text, table).agreed;
}

qint32 shownDevice(int protocol, const IrDecoded& d)
{
    return protocol == 7 || protocol == 8 || protocol == 10 ? d.D2 * 256 + d.D1 : d.D1;
}
} // namespace

class TestIrCapture : public QObject {
    Q_OBJECT

private slots:
    void readsSampleWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<quint16>>("words");
        QTest::newRow("groups with separators") << "FF00 00ff,1234 " << QList<quint16>{0xFF00, 0x00FF, 0x1234};
        QTest::newRow("last group without separator") << "FF00 00FF 1234" << QList<quint16>{0xFF00, 0x00FF};
        QTest::newRow("bad pair ends the reading") << "FF00 0GFF 1234 " << QList<quint16>{0xFF00};
        QTest::newRow("nothing") << "" << QList<quint16>{};
    }
    void readsSampleWords()
    {
        QFETCH(QString, text);
        QFETCH(QList<quint16>, words);
        QCOMPARE(ReadSampleWords(text), words);
    }

    void readsAtMost256Words()
    {
        QCOMPARE(ReadSampleWords(QString(QStringLiteral("0000 ")).repeated(300)).size(), 256);
    }

    void replyWithoutSamplesAsksAgain()
    {
        CaptureTable t{};
        t[0] = 50;
        const LearnTimingsResult r = ParseLearnTimings(u"12", t);
        QVERIFY(r.noSamples);
        QVERIFY(!r.agreed);
        QCOMPARE(t[0], 50); // the table is untouched
    }

    void convertsRuns_data()
    {
        QTest::addColumn<QList<quint16>>("words");
        QTest::addColumn<QList<int>>("runs");
        QTest::newRow("last word not converted") << QList<quint16>{0xFF00, 0x00FF, 0xFFFF} << QList<int>{8, 16, 8};
        QTest::newRow("one-sample space joins the mark")
            << QList<quint16>{0xEFFF, 0xF000, 0} << QList<int>{20, 12};
        QTest::newRow("one-sample mark joins the space")
            << QList<quint16>{0xFF00, 0x40FF, 0} << QList<int>{8, 16, 8};
        // Nothing precedes a one-sample first mark: it and its space are dropped.
        QTest::newRow("one-sample first mark dropped")
            << QList<quint16>{0x8FFF, 0xF000, 0} << QList<int>{16, 12};
        QTest::newRow("single word converts nothing") << QList<quint16>{0xFFFF} << QList<int>{};
    }
    void convertsRuns()
    {
        QFETCH(QList<quint16>, words);
        QFETCH(QList<int>, runs);
        QCOMPARE(SamplesToRuns(words), tableOf(runs));
    }

    void conversionStopsAtTheTableEnd()
    {
        // 0xCCCC changes level every two samples: 16 words give 128 runs
        // of two, more than the table holds.
        const QList<quint16> words(17, 0xCCCC);
        const CaptureTable t = SamplesToRuns(words);
        for (int c = 0; c < kCaptureEntries; ++c)
            QCOMPARE(t[c], 2);
        QCOMPARE(CaptureEntryCount(t), 0);
    }

    void capturesAgreeAndAverage()
    {
        QList<int> a{300, 150, 20, 60, 20, 20, 20};
        QList<int> b{303, 147, 21, 57, 20, 23, 20};
        CaptureTable t{};
        QVERIFY(!MergeCapture(t, tableOf(a)));
        QCOMPARE(t, tableOf(a));
        QVERIFY(MergeCapture(t, tableOf(b)));
        QCOMPARE(t, tableOf({301, 148, 20, 58, 20, 21, 20}));
        // One run off by 4: the table takes the new capture.
        QList<int> c{301, 148, 24, 58, 20, 21, 20};
        QVERIFY(!MergeCapture(t, tableOf(c)));
        QCOMPARE(t, tableOf(c));
    }

    void longSpaceEndsTheFrame()
    {
        QList<int> runs{100, 50, 20, 20, 20, 60, 20, 20, 20, 60, 20, 201, 20, 30};
        QList<int> other = runs;
        other[0] = 102;
        other[12] = 90; // behind the end: not compared
        CaptureTable t = tableOf(runs);
        QVERIFY(MergeCapture(t, tableOf(other)));
        QCOMPARE(t[0], 101);
        QCOMPARE(t[10], 20);
        QCOMPARE(t[11], 0);
        QCOMPARE(t[12], 0);
        QCOMPARE(CaptureEntryCount(t), 11);
    }

    void leaderMovesTheFrame()
    {
        // Previous capture: the frame from entry 4 on. The new one starts
        // with six half units (h = 20): four of them after the first two
        // entries end at entry 5, so entry 6 is compared with entry 4.
        QList<int> frame{80, 40, 60, 60, 30, 90, 30, 30, 30, 90, 30, 250};
        QList<int> led{20, 20, 20, 20, 20, 20, 31, 88, 30, 31, 29, 90, 31, 240};
        CaptureTable t = tableOf(frame);
        QVERIFY(MergeCapture(t, tableOf(led)));
        led[13] = 0; // the long space ends it
        QCOMPARE(t, tableOf(led));
    }

    void leaderComparisonOutsideTheTableDisagrees()
    {
        // Two double units end the leader at entry 3: entry f is compared
        // with entry f + 2, which runs past the table at the end.
        CaptureTable previous{};
        for (int c = 0; c < kCaptureEntries; ++c)
            previous[c] = 30 + (c % 3);
        CaptureTable r{};
        r[0] = 20;
        r[1] = 20;
        r[2] = 40;
        r[3] = 40;
        for (int f = 4; f < kCaptureEntries; ++f)
            r[f] = f + 2 < kCaptureEntries ? previous[f + 2] : 30 + ((f + 2) % 3);
        CaptureTable t = previous;
        QVERIFY(!MergeCapture(t, r));
        QCOMPARE(t, r);
    }

    void classifiesSynthesisedFrames_data()
    {
        QTest::addColumn<IrFrame>("frame");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("code");

        QTest::newRow("1 space coded 32") << NecIrFrame(0x04, 0xFB, 0x17) << 1 << 4 << 23;
        QTest::newRow("7 device high byte") << NecIrFrame(0x04, 0x12, 0x17) << 7 << 0x1204 << 23;
        IrFrame p10 = NecIrFrame(0x34, 0x12, 0xA5);
        p10.protocol = 10;
        QTest::newRow("10 short header") << p10 << 10 << 0x1234 << 0xA5;
        // device 5 is held as 5 x 4
        IrFrame p2 = MakeIrFrame(2, 5, 0x15, 20, 0x15 ^ 0x3F);
        QTest::newRow("2 space coded 24") << p2 << 2 << 20 << 0x15;
        IrFrame p8 = MakeIrFrame(8, 0x2143, 0x3D);
        p8.manufacturer = 0x2002;
        QTest::newRow("8 space coded 48") << p8 << 8 << 0x2143 << 0x3D;
        IrFrame p3 = MakeIrFrame(3, 0x11, 0x55);
        QTest::newRow("3 mark coded 12") << p3 << 3 << 0x11 << 0x55;
        IrFrame p6 = MakeIrFrame(6, 0x19, 0xC3);
        QTest::newRow("6 space coded 15") << p6 << 6 << 0x19 << 0xC3;
        p6.toggle = true; // the code travels inverted, both flag bits set
        QTest::newRow("6 inverted code") << p6 << 6 << 0x19 << 0xC3;
        IrFrame p4 = MakeIrFrame(4, 0x05, 0x2D);
        QTest::newRow("4 biphase 14, last bit 1") << p4 << 4 << 0x05 << 0x2D;
        p4.code = 0x0C; // the last half is a space: it runs into the pause
        p4.toggle = true;
        QTest::newRow("4 biphase 14, last bit 0") << p4 << 4 << 0x05 << 0x0C;
        IrFrame p5 = MakeIrFrame(5, 0x00, 0x0C);
        QTest::newRow("5 biphase leader, toggle 0") << p5 << 5 << 0x00 << 0x0C;
        p5.device = 0x8A;
        p5.code = 0x91;
        p5.toggle = true;
        QTest::newRow("5 biphase leader, toggle 1") << p5 << 5 << 0x8A << 0x91;
        IrFrame p9 = MakeIrFrame(9, 0x5, 0x3C);
        QTest::newRow("9 nibbles") << p9 << 9 << 0x5 << 0x3C;
        p9.invertedStart = true;
        p9.code = 0xC1;
        QTest::newRow("9 nibbles, first half in the leader") << p9 << 9 << 0x5 << 0xC1;

        IrFrame j = NecIrFrame(0x04, 0xFB, 0x17);
        j.jitter = 3;
        QTest::newRow("jitter 3, space coded 32") << j << 1 << 4 << 23;
        IrFrame j6 = p6;
        j6.jitter = 2;
        QTest::newRow("jitter 2, space coded 15") << j6 << 6 << 0x19 << 0xC3;
        IrFrame j4 = p4;
        j4.jitter = 3;
        QTest::newRow("jitter 3, biphase 14") << j4 << 4 << 0x05 << 0x0C;
        IrFrame j5 = p5;
        j5.jitter = 2;
        QTest::newRow("jitter 2, biphase leader") << j5 << 5 << 0x8A << 0x91;
        IrFrame j9 = p9;
        j9.jitter = 2;
        QTest::newRow("jitter 2, nibbles") << j9 << 9 << 0x5 << 0xC1;
        IrFrame g = NecIrFrame(0x04, 0xFB, 0x17);
        g.glitches = {0, 1, 40, 65};
        QTest::newRow("glitches in header and data") << g << 1 << 4 << 23;
        IrFrame g8 = p8;
        g8.glitches = {1, 50, 97};
        QTest::newRow("glitches, space coded 48") << g8 << 8 << 0x2143 << 0x3D;
        IrFrame g4 = p4;
        g4.glitches = {1, 4};
        QTest::newRow("glitches, biphase 14") << g4 << 4 << 0x05 << 0x0C;
    }
    void classifiesSynthesisedFrames()
    {
        QFETCH(IrFrame, frame);
        QFETCH(int, protocol);
        QFETCH(int, device);
        QFETCH(int, code);
        CaptureTable t;
        QVERIFY(captureTwice(SynthesiseLearnText(frame), t));
        int found = -1;
        IrDecoded d;
        QVERIFY(DetectIrProtocol(t, kMasks24, found, d));
        QCOMPARE(found, protocol);
        QCOMPARE(shownDevice(protocol, d), device);
        QCOMPARE(d.C1, code);
        if (protocol == 8)
            QCOMPARE(d.M2 * 256 + d.M1, 0x2002);
    }

    void headerWithinTolerances()
    {
        IrFrame f;
        f.device = 0x04;
        f.device2 = 0xFB;
        f.code = 0x17;
        f.code2 = 0xE8;
        QList<int> runs = SynthesiseRuns(f);
        runs[0] = 340;
        runs[1] = 188; // 12 over
        int protocol = 0;
        IrDecoded d;
        QVERIFY(DetectIrProtocol(tableOf(runs), kMasks24, protocol, d));
        QCOMPARE(protocol, 1);
        runs[1] = 189;
        QVERIFY(!DetectIrProtocol(tableOf(runs), kMasks24, protocol, d));
        QCOMPARE(protocol, 0);
    }

    void failedChecksFallThrough_data()
    {
        QTest::addColumn<IrFrame>("frame");
        // the second code not inverted
        QTest::newRow("32-bit code not inverted") << MakeIrFrame(1, 4, 0x17, 0xFB, 0x17);
        // the second code fails protocol 2's masks
        IrFrame p2 = MakeIrFrame(2, 5, 0x15, 20, 0x15);
        QTest::newRow("24-bit fields off the masks") << p2;
        // a wrong check byte
        IrFrame p8 = MakeIrFrame(8, 0x2143, 0x3D, 0, 0x77);
        QTest::newRow("48-bit check byte wrong") << p8;
    }
    void failedChecksFallThrough()
    {
        QFETCH(IrFrame, frame);
        int protocol = -1;
        IrDecoded d;
        QVERIFY(!DetectIrProtocol(tableOf(SynthesiseRuns(frame)), kMasks24, protocol, d));
        QCOMPARE(protocol, 0);
    }

    void spaceCoded24HoldsDeviceTimesFour()
    {
        IrFrame f = MakeIrFrame(2, 0x3F, 0x2A, 0x01, 0x3E);
        IrDecoded d;
        DecodeSpaceCoded24(tableOf(SynthesiseRuns(f)), d);
        QCOMPARE(d.D1, 0xFC);
        QCOMPARE(d.C1, 0x2A);
        QCOMPARE(d.D2, 0x01);
        QCOMPARE(d.C2, 0x3E);
    }

    void spaceCoded15Rejects_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("value");
        QTest::newRow("mark 13 off 10 by 3") << 8 << 13;
        QTest::newRow("flag bits differ") << 27 << 50;
    }
    void spaceCoded15Rejects()
    {
        QFETCH(int, entry);
        QFETCH(int, value);
        IrFrame f = MakeIrFrame(6, 3, 0x42);
        CaptureTable t = tableOf(SynthesiseRuns(f));
        IrDecoded d;
        QVERIFY(DecodeSpaceCoded15(t, d));
        t[entry] = value;
        QVERIFY(!DecodeSpaceCoded15(t, d));
    }

    void noCaptureNoProtocol()
    {
        CaptureTable t{};
        int protocol = -1;
        IrDecoded d;
        QVERIFY(!DetectIrProtocol(t, kMasks24, protocol, d));
        QCOMPARE(protocol, 0);
    }
};

VOK_TEST_MAIN(TestIrCapture)

} // namespace tst_ircapture

#include "tst_ircapture.moc"
