// Learning on the panel side, driven by made-up replies: the commands in
// order for code learning to "Learn Complete" (a row per built-in layout),
// the carrier average and its "LRN:M", the progress curve and the restart
// above 85, a reply without samples, cancel, the unit's timeout, an error
// reply, protocol learning finding a layout or giving up after five tries,
// and Step's next free code.
#include "panels/hld/hldlearn.h"
#include "panels/hld/protocollibrary.h"
#include "sim/models/hldframes.h"

#include <QTest>
#include "common/vokqtest.h"


namespace tst_hldlearn {

namespace {
// Ten carrier samples of (80, 210) and one outlier.
QString modulationReply()
{
    // The seven-character prefix "LRN:00 " is what modulationAverage strips with mid(7) before the
    // samples are read; each sample is a pair of four-digit hex words, so 0050 00D2 is (80, 210).
    QString text = QStringLiteral("LRN:00 ");
    // Ten identical pairs make the agreeing majority that both means come from.
    for (int i = 0; i < 10; ++i) text += QStringLiteral("0050 00D2 ");
    // The last pair (0x190, 0x384) is the outlier, giving eleven samples in all.
    return text + QStringLiteral("0190 0384 ");
}

// Element 1 of a protocol's DeviceData and CharData gives the pair of invert masks the machine
// checks captures against; init uses it for protocol2Masks and the code-learning test uses it for
// slotMasks.
IrInvertMasks masksOf(const IrProtocol& p) { return {p.DeviceData[1], p.CharData[1]}; }
} // namespace

class TestHldLearn : public QObject {
    Q_OBJECT
    QList<IrProtocol> m_library;
    // Every hook call is recorded here as one line of text, in call order, so a whole exchange can
    // be compared with a single QStringList.
    QStringList m_events;
    std::unique_ptr<HldLearnMachine> m_learn;

    // QVERIFY inside this helper only leaves the helper, so a rejected line marks the test failed
    // while the test body runs on.
    void reply(const QString& line) { QVERIFY(m_learn->ParseLRN(line)); }
    // Returns the events since the previous take() and empties the list, so each comparison sees
    // only what the last replies caused.
    QStringList take()
    {
        QStringList e = m_events;
        m_events.clear();
        return e;
    }

private slots:
    void initTestCase()
    {
        // Loaded once for all tests; the tests index it as protocol - 1, so a library of any other
        // size than ten would shift every row.
        m_library = LoadProtocols(QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini")).protocols;
        QCOMPARE(m_library.size(), 10);
    }
    void init()
    {
        m_events.clear();
        // Each hook turns into an event line: commands as they are, errors as "error N", unit
        // errors with their text, status texts in single quotes.
        HldLearnMachine::Hooks h;
        h.queue = [this](const QString& c) { m_events << c; };
        h.error = [this](int n) { m_events << QStringLiteral("error %1").arg(n); };
        h.replyError = [this](const QString& t) { m_events << "unit error " + t; };
        h.text = [this](const QString& t) { m_events << "'" + t + "'"; };
        // The connected hook records nothing, so it never shows in any expected list.
        h.connected = [] {};
        h.complete = [this] { m_events << "complete"; };
        h.aborted = [this] { m_events << "aborted"; };
        h.keyLearned = [this](const LearnedKey& k) {
            // Gives "key C device D" with "-" when the key has no code, and appends " manufacturer
            // M" only when one is present.
            m_events << QStringLiteral("key %1 device %2%3")
                            .arg(k.code ? QString::number(*k.code) : "-")
                            .arg(k.device)
                            .arg(k.manufacturer ? QStringLiteral(" manufacturer %1").arg(*k.manufacturer) : QString());
        };
        h.protocolFound = [this](int p) { m_events << QStringLiteral("protocol %1").arg(p); };
        h.repeatCaptured = [this] { m_events << "repeat"; };
        // A new machine for each test function, so no state, progress or retry count carries from
        // one test to the next.
        m_learn = std::make_unique<HldLearnMachine>(h);
        // libraryCount follows the loaded library, and protocol2Masks always comes from its second
        // entry, whatever protocol a test selects.
        m_learn->libraryCount = int(m_library.size());
        m_learn->protocol2Masks = masksOf(m_library.at(1));
    }

    void modulationAverage()
    {
        // The outlier goes from both means; the first reply only stores them.
        const QList<ModulationSample> s = ReadModulationSamples(QStringView(modulationReply()).mid(7));
        QCOMPARE(s.size(), 11);
        const ModulationMeans m = AverageModulation(s);
        // Without the outlier both means are exactly the repeated pair; the outlier's second
        // value, 900, is left out of largestSecond too, which stays at 210.
        QCOMPARE(m.first, 80);
        QCOMPARE(m.second, 210);
        QCOMPARE(m.largestSecond, 210);
        m_learn->StartCodeLearning();
        reply("ACK:");
        // Discards the events of the start and its ACK, so only the two modulation replies are
        // checked.
        take();
        reply(modulationReply());
        // The first modulation reply only stores the samples and asks for more with "LRN:T1".
        QCOMPARE(take(), QStringList{"LRN:T1"});
        reply(modulationReply());
        // The second reply sends the measured carrier as "LRN:M" and moves on to key capture with
        // "LRN:T2".
        QCOMPARE(take(), QStringList({"LRN:M00D2,00E4", "LRN:T2"}));
        // Entering key capture sets the progress to 8, the first value of the curve in
        // progressCurveAndRestart.
        QCOMPARE(m_learn->progress(), 8);
    }

    void codeLearningToComplete_data()
    {
        QTest::addColumn<IrFrame>("frame");
        QTest::addColumn<QString>("learned");
        // Row tags start with the protocol number; codeLearningToComplete reads the "7 " prefix.
        // NEC with the device's inverse byte 0xFB learns device 4, code 0x17 = 23.
        QTest::newRow("1 NEC") << NecIrFrame(0x04, 0xFB, 0x17) << "key 23 device 4";
        // With 0x12 as the second byte instead of the inverse, the device is two bytes: 0x12 * 256
        // + 0x04 = 4612.
        QTest::newRow("7 NEC extended") << NecIrFrame(0x04, 0x12, 0x17) << "key 23 device 4612";
        IrFrame p10 = NecIrFrame(0x34, 0x12, 0xA5);
        p10.protocol = 10;
        // Same framing under protocol 10: device 0x1234 = 4660, code 0xA5 = 165.
        QTest::newRow("10 short header") << p10 << "key 165 device 4660";
        IrFrame p2 = MakeIrFrame(2, 5, 0x15, 20, 0x15 ^ 0x3F);
        QTest::newRow("2 space coded 24") << p2 << "key 21 device 20";
        IrFrame p8 = MakeIrFrame(8, 0x2143, 0x3D);
        p8.manufacturer = 0x2002;
        // Device 0x2143 = 8515, code 0x3D = 61, and the manufacturer 0x2002 = 8194 appears only in
        // this row's expected text.
        QTest::newRow("8 space coded 48") << p8 << "key 61 device 8515 manufacturer 8194";
        IrFrame p3 = MakeIrFrame(3, 0x11, 0x55);
        // Code 0x55 = 85, device 0x11 = 17.
        QTest::newRow("3 mark coded 12") << p3 << "key 85 device 17";
        IrFrame p6 = MakeIrFrame(6, 0x19, 0xC3);
        // Code 0xC3 = 195, device 0x19 = 25.
        QTest::newRow("6 space coded 15") << p6 << "key 195 device 25";
        IrFrame p4 = MakeIrFrame(4, 0x05, 0x2D);
        // Code 0x2D = 45, device 5.
        QTest::newRow("4 biphase 14") << p4 << "key 45 device 5";
        IrFrame p5 = MakeIrFrame(5, 0x8A, 0x91);
        p5.toggle = true;
        // Code 0x91 = 145, device 0x8A = 138, with the toggle set on the frame.
        QTest::newRow("5 biphase leader") << p5 << "key 145 device 138";
        IrFrame p9 = MakeIrFrame(9, 0x5, 0x3C);
        // Code 0x3C = 60, device 5.
        QTest::newRow("9 nibbles") << p9 << "key 60 device 5";
        IrFrame j = NecIrFrame(0x04, 0xFB, 0x17);
        j.jitter = 3;
        j.glitches = {0, 9, 40};
        // Timing jitter and three glitches must still give the same key as the clean NEC row.
        QTest::newRow("NEC with jitter and glitches") << j << "key 23 device 4";
    }
    void codeLearningToComplete()
    {
        QFETCH(IrFrame, frame);
        QFETCH(QString, learned);
        // Protocol 7 is NEC framing with another check: the test learns in the frame's own protocol.
        const int protocol = QByteArray(QTest::currentDataTag()).startsWith("7 ") ? 7 : frame.protocol;
        // protocolItem is zero-based, hence protocol - 1, and slotMasks come from that same
        // library entry.
        m_learn->protocolItem = protocol - 1;
        m_learn->slotMasks = masksOf(m_library.at(protocol - 1));
        const QString capture = QStringLiteral("LRN:00 ") + SynthesiseLearnText(frame);
        m_learn->StartCodeLearning();
        reply("ACK:");
        reply(modulationReply());
        reply(modulationReply());
        reply("ACK:");
        // Two equal captures are needed: the first is only stored and answered with another
        // "LRN:T2".
        reply(capture);   // the first capture has nothing to agree with
        reply(capture);
        reply("ACK:");
        // The status texts come after the ACKs that follow a command; after the second capture the
        // learned key is reported and "LRN:T0" ends the unit's learn mode.
        QCOMPARE(take(), QStringList({"LRN:T1", "'Learn Modulation'", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2",
                                      "'Learn Key Code'", "LRN:T2", learned, "LRN:T0", "'Learn Complete'",
                                      "complete"}));
        // The final ACK takes the machine back to idle at full progress.
        QCOMPARE(m_learn->state(), int(lsIdle));
        QCOMPARE(m_learn->progress(), 100);
    }

    void capturesThatDisagreeAskAgain()
    {
        m_learn->protocolItem = 0;
        m_learn->slotMasks = masksOf(m_library.at(0));
        // StartNextCode goes straight to key capture without measuring the carrier again.
        m_learn->StartNextCode();
        reply("ACK:");
        take();
        reply("LRN:00 " + SynthesiseLearnText(NecIrFrame(0x04, 0xFB, 0x17)));
        reply("LRN:00 " + SynthesiseLearnText(NecIrFrame(0x04, 0xFB, 0x18)));   // another button
        // Codes 0x17 and 0x18 do not agree, so neither capture yields a key; each one only asks
        // again.
        QCOMPARE(take(), QStringList({"LRN:T2", "LRN:T2"}));
        // The checks of the selected protocol refuse a capture they do not fit.
        const QString wrong = "LRN:00 " + SynthesiseLearnText(NecIrFrame(0x04, 0x12, 0x17));
        reply(wrong);
        reply(wrong);
        QCOMPARE(take(), QStringList({"LRN:T2", "LRN:T2"}));
        // After four refused captures the machine is still waiting for a key.
        QCOMPARE(m_learn->state(), int(lsKeyCode));
    }

    void progressCurveAndRestart()
    {
        m_learn->StartNextCode();
        reply("ACK:");
        take();
        QList<int> curve{m_learn->progress()};
        // Each RequestLearnData advances the progress by a shrinking step, from 7 at the start
        // down to 1 near the end.
        for (int i = 0; i < 28; ++i) {
            m_learn->RequestLearnData();
            curve << m_learn->progress();
        }
        QCOMPARE(curve, (QList<int>{8, 15, 21, 27, 32, 37, 42, 46, 50, 54, 57, 60, 63, 65, 67, 69, 71, 73, 75,
                                    77, 78, 79, 80, 81, 82, 83, 84, 85, 86}));
        // Every one of the 28 requests is the same "LRN:T2".
        QCOMPARE(take(), QStringList(28, "LRN:T2"));
        // The 29th finds it above 85: code learning starts again from the carrier.
        m_learn->RequestLearnData();
        // Error 129 is the code-learning restart; progress returns to 8 as at the first key
        // capture.
        QCOMPARE(take(), QStringList({"error 129", "LRN:T1"}));
        QCOMPARE(m_learn->state(), int(lsCodeRequested));
        QCOMPARE(m_learn->progress(), 8);
        // Protocol learning the same with its own error.
        m_learn->StartProtocolLearning();
        reply("ACK:");
        m_learn->SendLearnStep();   // as after the carrier
        reply("ACK:");
        take();
        // 28 requests stay within the curve; the 29th triggers the restart, so mid(28) keeps only
        // its events.
        for (int i = 0; i < 29; ++i) m_learn->RequestLearnData();
        // Protocol learning reports error 130 and goes back to its own requested state rather than
        // the code one.
        QCOMPARE(take().mid(28), QStringList({"error 130", "LRN:T1"}));
        QCOMPARE(m_learn->state(), int(lsProtocolRequested));
    }

    void replyWithoutSamplesAsksTwice()
    {
        m_learn->StartNextCode();
        reply("ACK:");
        take();
        // A reply with no samples costs two steps of the curve: 8 to 15 to 21, with two "LRN:T2"
        // requests.
        reply("LRN:00");
        QCOMPARE(take(), QStringList({"LRN:T2", "LRN:T2"}));
        QCOMPARE(m_learn->progress(), 21);
    }

    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("state");
        // Cancel reports error 131 and still ends through "LRN:T0" and "Learn Complete", so the
        // hook seen is complete, not aborted.
        QTest::newRow("cancel") << "cancel" << QStringList{"error 131", "LRN:T0", "'Learn Complete'", "complete"}
                                << int(lsIdle);
        // "LRN:80" from the unit means its learn mode timed out: error 132, "Learn Error" and
        // aborted.
        QTest::newRow("unit timeout") << "LRN:80" << QStringList{"error 132", "'Learn Error'", "aborted"} << int(lsIdle);
        // An ERR reply passes its text to replyError and aborts without a status text.
        QTest::newRow("error reply") << "ERR:7" << QStringList{"unit error 7", "aborted"} << int(lsIdle);
    }
    void endings()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, events);
        QFETCH(int, state);
        m_learn->StartCodeLearning();
        reply("ACK:");
        take();
        if (how == "cancel") {
            m_learn->Cancel();
            reply("LRN:00");   // samples still on their way start nothing again
            reply("ACK:");
        } else {
            reply(how);
        }
        QCOMPARE(take(), events);
        // Every ending leaves the machine idle.
        QCOMPARE(m_learn->state(), state);
    }

    void protocolLearningFindsTheLayout_data()
    {
        QTest::addColumn<IrFrame>("frame");
        QTest::addColumn<int>("protocol");
        // NEC extended must be recognised as protocol 7 without selecting any protocol first.
        QTest::newRow("NEC extended") << NecIrFrame(0x04, 0x12, 0x17) << 7;
        IrFrame p4 = MakeIrFrame(4, 0x05, 0x2D);
        QTest::newRow("biphase 14") << p4 << 4;
        IrFrame p6 = MakeIrFrame(6, 0x19, 0xC3);
        p6.jitter = 2;
        // Jitter on the space-coded 15 layout must not stop it being found.
        QTest::newRow("space coded 15 with jitter") << p6 << 6;
    }
    void protocolLearningFindsTheLayout()
    {
        QFETCH(IrFrame, frame);
        QFETCH(int, protocol);
        const QString capture = "LRN:00 " + SynthesiseLearnText(frame);
        m_learn->StartProtocolLearning();
        reply("ACK:");
        reply(modulationReply());
        reply(modulationReply());
        reply("ACK:");
        reply(capture);
        reply(capture);
        // Found: no capture step runs any more, so the status of a unit that
        // has left its learn mode ends nothing.
        reply("LRN:80,");
        reply("ACK:");
        reply("LRN:80,");
        QCOMPARE(take(), QStringList({"LRN:T1", "'Learn Modulation'", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2",
                                      "'Learn Protocol'", "LRN:T2", QStringLiteral("protocol %1").arg(protocol),
                                      "LRN:T0", "'Learn Complete'", "complete"}));
        // The machine stays in lsProtocolFound, not idle, until CancelProtocol.
        QCOMPARE(m_learn->state(), int(lsProtocolFound));
        QCOMPARE(m_learn->detectedProtocol(), protocol);
        // The protocol-learning progress has its own value, full once the layout is found.
        QCOMPARE(m_learn->protocolProgress(), 100);
        m_learn->CancelProtocol();   // nothing more to tell the unit
        QVERIFY(take().isEmpty());
        QCOMPARE(m_learn->state(), int(lsIdle));
    }

    void protocolLearningGivesUpAfterFiveTries()
    {
        // Agreeing captures of a layout none of the ten knows: a plain burst train.
        QList<int> runs{200, 100};
        for (int i = 0; i < 20; ++i) runs << 30 << 30;
        runs << 30;
        const QString capture = "LRN:00 " + WordsToText(RunsToWords(runs));
        m_learn->StartProtocolLearning();
        reply("ACK:");
        m_learn->SendLearnStep();
        reply("ACK:");
        take();
        QStringList want;
        for (int k = 0; k < 5; ++k) {
            reply(capture);   // stored
            reply(capture);   // agrees, but is no known layout
            // Each of the five tries is a stored capture and an agreeing one; the fifth asks
            // "LRN:T3" instead of "LRN:T2".
            want << "LRN:T2" << (k < 4 ? "LRN:T2" : "LRN:T3");
        }
        QCOMPARE(take(), want);
        // The retry count stops at five, the try that gave up.
        QCOMPARE(m_learn->protocolRetries(), 5);
        reply("ACK:");
        // The ACK for "LRN:T3" moves on to capturing the repeat code.
        QCOMPARE(m_learn->state(), int(lsRepeatCode));
        reply(capture);
        reply(capture);
        reply("ACK:");
        // Two agreeing repeat captures give the repeat hook, "LRN:T0" and a normal completion.
        QCOMPARE(take(), QStringList({"'Learn Repeat Code'", "LRN:T3", "repeat", "LRN:T0", "'Learn Complete'",
                                      "complete"}));
        QCOMPARE(m_learn->state(), int(lsIdle));
    }

    void stepSkipsCodesInUse_data()
    {
        QTest::addColumn<QList<int>>("used");      // codes of defined buttons
        QTest::addColumn<QList<int>>("undefined"); // codes of buttons without a function
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("next");
        QTest::newRow("5, 6 and 8 in use") << QList<int>{5, 6, 8} << QList<int>{} << 5 << 7;
        // After 255 the search wraps to 0.
        QTest::newRow("255 wraps to 0") << QList<int>{255} << QList<int>{} << 255 << 0;
        // When 0 is in use as well, the search goes on from 0 to 1.
        QTest::newRow("wraps past a used 0") << QList<int>{255, 0} << QList<int>{} << 255 << 1;
        // Codes of buttons not defined do not count as taken, so 10 is free.
        QTest::newRow("buttons without a function do not count") << QList<int>{9} << QList<int>{10} << 9 << 10;
    }
    void stepSkipsCodesInUse()
    {
        QFETCH(QList<int>, used);
        QFETCH(QList<int>, undefined);
        QFETCH(int, from);
        QFETCH(int, next);
        CodeSetSlot s = zeroSlot();
        // Buttons 1 to 40 start undefined with 0x99, a code no row uses, so only the listed codes
        // can block the search.
        for (int i = 1; i <= 40; ++i) s.Codes[i] = {0, 0, 0, 0x99};
        int at = 1;
        // Defined buttons are stored from button 1 on, and the buttons without a function after
        // them.
        for (int c : used) s.Codes[at++] = {1, 0, 0, quint8(c)};
        for (int c : undefined) s.Codes[at++] = {0, 0, 0, quint8(c)};
        // The search starts after from: with 6 taken, 5 gives 7.
        QCOMPARE(NextFreeCode(s, from), next);
    }
};

VOK_TEST_MAIN(TestHldLearn)

} // namespace tst_hldlearn

#include "tst_hldlearn.moc"
