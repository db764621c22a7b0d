// The command engine against a recording link and a hand-driven clock: line
// cutting, dispatch, identification chain, polling, reply time-out, poll-miss
// limit, reboot notice, the firmware line stream and the registry settings.
#include "faketransport.h"
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/manualclock.h"
#include "link/panelsettings.h"
#include "platform/serial/commport.h"
#include "platform/store/registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_engine {

namespace {

EnginePolicy lx190Like()
{
    EnginePolicy p;
    p.StatusTick = 250;
    p.IndicatorTick = 100;
    p.ReplyTimeout = 4000;
    p.ModelId = {"LX-190"};
    p.IdentChain = {"VER:", "SER:", "BSV:", "FPL:"};
    p.PollWords = {"SRQ:", "FPS:"};
    p.PollLogWords = {"SRQ:", "FPS:"};
    p.StatusPrefixes = {"STA:", "SRQ:", "FPS:"};
    p.MissWords = {"SRQ:"};
    p.MissLimit = 2;
    p.RebootNotice = "INIT";
    return p;
}

struct Rig {
    explicit Rig(const EnginePolicy& p = lx190Like())
        : engine(p, &link, &clock)
    {
        QObject::connect(&engine, &DeviceEngine::logLine,
                         [this](const QString& t, int c) { log.append(QStringLiteral("%1|%2").arg(c).arg(t)); });
    }
    // One status tick with at least one indicator tick before it, so text
    // received before the call no longer holds the send back.
    void tick() { clock.advance(250); }
    // Feeds a reply and lets the next tick go out.
    void answer(const QByteArray& text)
    {
        link.feed(text);
        tick();
    }
    QStringList rxLines() const { return log.filter(QRegularExpression("^[13]\\|Rx: ")); }

    ManualEngineClock clock;
    FakeTransport link;
    DeviceEngine engine;
    QStringList log;
};

// The line upload of a unit that takes its lines at 2 ms each over any
// cable, logs them, stops on a second acknowledgement and restarts after.
UploadParams restartingUpload()
{
    UploadParams p{"X170", "DWN", 100, 2};
    p.AskUsbAdaptor = false;
    p.LogLines = true;
    p.AckStopsStream = true;
    p.ForgetIdentity = true;
    return p;
}

// A unit identified whatever it answers to "UID:", its version and serial
// queried at once with its network details behind them, two polls (none in
// bootstrap) and no reboot notice.
EnginePolicy lx180Like()
{
    EnginePolicy p;
    p.StatusTick = 125;
    p.IndicatorTick = 100;
    p.ReplyTimeout = 4000;
    p.ModelId = {"LX-180"};
    p.ModelRule = ModelMatch::Any;
    p.IdentChain = {"VER:", "SER:"};
    p.IdentChainAtOnce = true;
    p.IdentFollowUps = {"MAC:", "NOP:0", "NET:1"};
    p.PollWords = {"CHS:", "SRQ:"};
    p.PollInBootstrap = false;
    p.PollLogWords = {"SRQ:"};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = {"SRQ:"};
    p.StatusRule = WordMatch::Contains;
    p.MissWords = {"SRQ:"};
    p.RebootNotice.clear();
    return p;
}

// The panel's rows for the follow-up queries and the polls; each records
// the head and the line it accepted.
void addLx180Rows(Rig& r, QStringList* seen)
{
    const auto take = [seen](const QString& line, const QString& head) {
        seen->append(head + "=" + line);
        return Verdict::Accept;
    };
    const auto fits = [take](const QString& word) {
        return [take, word](const QString& line, const QString& head) {
            return line.startsWith(word) || line.startsWith("ERR:") ? take(line, head) : Verdict::Reject;
        };
    };
    r.engine.setPanelRows({
        DispatchRow::beginsWith({"CHS:"}, fits("CHS:")),
        DispatchRow::is({"MAC:"}, fits("MAC:")),
        DispatchRow::contains({"NET:"}, fits("NET:")),
        DispatchRow::contains({"NOP:0"}, fits("NOP:0")),
        DispatchRow::is({"SRQ:"}, fits("SRQ:")),
    });
}

// Identifies a unit under lx180Like() and answers everything up to the
// first poll, which stays unsent; the wire is cleared.
void identify180(Rig& r)
{
    r.engine.Connect();
    for (const QByteArray& reply : {QByteArray("UID:LX-180\r"), QByteArray("VER:V1.600\r"), QByteArray("SER:001234\r"),
                                    QByteArray("MAC:0011AABBCCDD\r"), QByteArray("NOP:0,3\r"),
                                    QByteArray("NET:1,10.0.0.5,255.255.255.0,10.0.0.1\r")}) {
        r.clock.advance(125);
        r.link.feed(reply);
    }
    QVERIFY(r.engine.queue().isEmpty());
    r.link.writes.clear();
}

// Connects and runs the chain to the end with a well-behaved unit.
void identify(Rig& r)
{
    r.engine.Connect();
    r.tick();
    r.answer("UID:LX-190\r");
    r.answer("VER:V1.02\r");
    r.answer("SER:001234\r");
    r.answer("BOOT:B1.0\r");
    r.link.feed("FPL:0,1\r");
    r.link.writes.clear();
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void lineCutting_data();
    void lineCutting();
    void nulBytesOnlyDropped();
    void identificationChainOnTheWire();
    void chainAlternatesAndBootstrap();
    void chainQueryTimeOutStartsPolling();
    void wrongDeviceClosesAndKeepsHead();
    void lowerCaseIdentityAccepted();
    void rxTextHoldsBackSending();
    void pollingAndDispatchRows();
    void replyForAnotherHeadIgnored();
    void missLimit_data();
    void missLimit();
    void reconnectStartsMissCountAgain();
    void rebootNotice();
    void commandsQueuedWhileClosedGoFirst();
    void serialWrite_data();
    void serialWrite();
    void sendFailureEndsAsTimeOut();
    void policyVariants();
    void fileNameChecks_data();
    void fileNameChecks();
    void splitLines();
    void uploadStream_data();
    void uploadStream();
    void uploadSkipsFilteredLines();
    void byteTapTakesBytesBeforeLines();
    void uploadRefusedAndSecondAck();
    void uploadSendFailure();
    void uploadVariant_data();
    void uploadVariant();
    void uploadAckMidStream_data();
    void uploadAckMidStream();
    void registrySettings();
    void lx180Identification_data();
    void lx180Identification();
    void baudChange_data();
    void baudChange();
    void sizedUploadHeldThenClosed_data();
    void sizedUploadHeldThenClosed();
    void uploadOwnLineEnd();

    // Variant points later panels set.
    void flowMarks();
    void overlongLineDropped_data();
    void overlongLineDropped();
    void floodWithoutLineEnd();
    void waitingLinesBounded();
    void outsideCommandsAreOneLine();
    void caughtLinesSettleNothing();
    void resendAtOnce_data();
    void resendAtOnce();
    void reopenOnTimeOut();
    void panelWalksStartUp();
    void loginHoldsTheChain();
    void pollSupplier();
    void batchSettledByItsLastAnswer();
    void joinedEntryEndingInCr();
    void timeoutHookTakesTheTimeout();
    void releasePredicateForEveryHead();
    void resendCountAcrossHeads_data();
    void resendCountAcrossHeads();
    void rebootNoticeRequeries();
    void tickStartsBeforeSendDecision();
    void queueDrained();
    void headAcceptedNamesOnlyAnsweredHeads();
    void asynchronousLink();
    void missesMatchedByPrefix_data();
    void missesMatchedByPrefix();
    void identityCheckLeavesHead();
    void keepUnansweredHeadWithCap();
    void networkUnitPoints();
    void networkTimeoutRules_data();
    void networkTimeoutRules();
};

void TestEngine::lineCutting_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("left");

    QTest::newRow("split across chunks") << QByteArrayList{"STA:20,0", "0,3E\r"}
                                         << QStringList{"STA:20,00,3E"} << QString();
    QTest::newRow("CR LF around one line") << QByteArrayList{"\r\nUID:LX-190\r\n"}
                                           << QStringList{"UID:LX-190"} << QString();
    QTest::newRow("leading non-letters dropped") << QByteArrayList{" 12\n\tACK:\r"}
                                                 << QStringList{"ACK:"} << QString();
    QTest::newRow("two lines, partial third") << QByteArrayList{"ACK:\rNAK:\rSR"}
                                              << QStringList{"ACK:", "NAK:"} << QString("SR");
    QTest::newRow("text ends at NUL") << QByteArrayList{QByteArray("ACK:\r\0NAK:\r", 11)}
                                      << QStringList{"ACK:"} << QString();
}

void TestEngine::lineCutting()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QString, left);
    Rig r;
    for (const QByteArray& c : chunks) r.link.feed(c);
    QStringList got;
    for (const QString& l : r.rxLines()) got << l.section("Rx: ", 1);
    QCOMPARE(got, lines);
    QCOMPARE(r.engine.rxBuffer(), left);
    // Status lines go to the polling category, others to received lines.
    if (lines.first().startsWith("STA:")) QVERIFY(r.log.first().startsWith("3|"));
    else QVERIFY(r.log.first().startsWith("1|"));
}

void TestEngine::nulBytesOnlyDropped()
{
    // A unit that pads its text with NULs: the bytes around them still count.
    EnginePolicy p = lx190Like();
    p.NulEndsChunk = false;
    Rig r(p);
    r.link.feed(QByteArray("AC\0K:\r\0NAK:\r\0\0SR", 16));
    r.link.feed(QByteArray("Q:1\0\r", 6));
    QStringList got;
    for (const QString& l : r.rxLines()) got << l.section("Rx: ", 1);
    QCOMPARE(got, QStringList({"ACK:", "NAK:", "SRQ:1"}));
    QCOMPARE(r.engine.rxBuffer(), QString());
}

void TestEngine::identificationChainOnTheWire()
{
    Rig r;
    QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
    QSignalSpy chain(&r.engine, &DeviceEngine::chainReply);
    QSignalSpy labels(&r.engine, &DeviceEngine::linkLabelChanged);

    r.tick();
    QCOMPARE(r.link.wire(), QByteArray());   // closed: nothing, "DISCONNECTED"
    QVERIFY(r.engine.Connect());
    r.tick();
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Connecting);
    QCOMPARE(r.link.takeWire(), QByteArray("UID:\r\n"));
    r.answer("UID:LX-190\r");
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Connected);
    QCOMPARE(r.link.takeWire(), QByteArray("VER:\r\n"));
    r.answer("VER:V1.02\r");
    r.answer("SER:001234\r");
    r.answer("BOOT:B1.0\r");
    QCOMPARE(complete.count(), 0);
    r.answer("FPL:1,2\r");
    QCOMPARE(complete.count(), 1);
    // The chain went out one query per reply; then the polls, one per tick.
    QCOMPARE(r.link.takeWire(), QByteArray("SER:\r\nBSV:\r\nFPL:\r\nSRQ:\r\n"));
    r.link.feed("STA:20,00,3E\r");
    QCOMPARE(chain.count(), 4);
    QCOMPARE(chain.at(1).at(1).toString(), QString("SER:001234"));
    QCOMPARE(chain.at(2).at(1).toString(), QString("BOOT:B1.0"));
    // Sent polls are logged as polling traffic, the chain as sent lines.
    QVERIFY(r.log.contains("0|Tx: VER:"));
    QVERIFY(r.log.contains("3|Tx: SRQ:"));
    QVERIFY(r.log.contains("3|Rx: STA:20,00,3E"));
    QCOMPARE(labels.count(), 2);
}

void TestEngine::chainAlternatesAndBootstrap()
{
    {
        // "ERR:" to "SER:" and to "BSV:" lets the chain go on.
        Rig r;
        QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
        r.engine.Connect();
        r.tick();
        r.answer("UID:LX-190\r");
        r.answer("VER:V1\r");
        r.answer("ERR:\r");
        r.answer("ERR:3\r");
        r.answer("FPL:0,0\r");
        QCOMPARE(complete.count(), 1);
        QCOMPARE(r.link.wire(), QByteArray("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nFPL:\r\nSRQ:\r\n"));
    }
    {
        // "BOOT:" to "VER:" is bootstrap mode: the chain stops, polling goes on.
        Rig r;
        QSignalSpy boot(&r.engine, &DeviceEngine::bootstrapMode);
        QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
        r.engine.Connect();
        r.tick();
        r.answer("UID:LX-190\r");
        r.answer("BOOT:0.9\r");
        QCOMPARE(boot.count(), 1);
        QCOMPARE(boot.first().first().toString(), QString("0.9"));
        QVERIFY(r.engine.bootstrap());
        QCOMPARE(complete.count(), 0);
        QCOMPARE(r.link.wire(), QByteArray("UID:\r\nVER:\r\nSRQ:\r\n"));
    }
}

void TestEngine::chainQueryTimeOutStartsPolling()
{
    Rig r;
    QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
    r.engine.Connect();
    r.tick();
    r.answer("UID:LX-190\r");
    r.answer("VER:V1\r");          // "SER:" goes out and is never answered
    r.link.writes.clear();
    r.clock.advance(3900);
    QCOMPARE(r.engine.queue(), QStringList{"SER:"});
    r.clock.advance(400);          // time-out, dropped; the next idle tick polls
    QVERIFY(r.log.contains("0|Tx Timeout : SER:"));
    QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\n"));
    QCOMPARE(complete.count(), 0);
    QCOMPARE(r.engine.missCount(), 0);   // only "SRQ:" counts as a miss
}

void TestEngine::wrongDeviceClosesAndKeepsHead()
{
    Rig r;
    QSignalSpy wrong(&r.engine, &DeviceEngine::wrongDevice);
    r.engine.Connect();
    r.tick();
    r.link.feed("UID:LX-160\r");
    QCOMPARE(wrong.count(), 1);
    QCOMPARE(wrong.first().first().toString(), QString("LX-160"));
    QVERIFY(!r.link.isOpen());
    QCOMPARE(r.engine.queue(), QStringList{"UID:"});
    QCOMPARE(r.link.wire(), QByteArray("UID:\r\n"));   // nothing more went out
}

void TestEngine::lowerCaseIdentityAccepted()
{
    Rig r;
    QSignalSpy id(&r.engine, &DeviceEngine::identityReply);
    r.engine.Connect();
    r.tick();
    r.answer("uid:lx-190\r");
    QVERIFY(r.engine.identified());
    QCOMPARE(id.first().first().toString(), QString("LX-190"));
    QVERIFY(r.log.contains("1|Rx: uid:lx-190"));   // logged as received
}

void TestEngine::rxTextHoldsBackSending()
{
    Rig r;
    r.engine.Connect();
    r.tick();
    r.link.takeWire();
    // The reply arrives just before a status tick, after the last indicator tick.
    r.clock.advance(240);
    r.link.feed("UID:LX-190\r");
    r.clock.advance(10);           // status tick at 500: Rx mark set, nothing goes out
    QCOMPARE(r.link.wire(), QByteArray());
    QVERIFY(r.engine.queue().contains("VER:"));
    r.clock.advance(250);          // indicator cleared the mark: "VER:" goes out
    QCOMPARE(r.link.wire(), QByteArray("VER:\r\n"));
}

void TestEngine::pollingAndDispatchRows()
{
    Rig r;
    QStringList parsed;
    r.engine.setPanelRows({
        DispatchRow::is({"SRQ:"}, [&](const QString& line, const QString&) {
            if (!line.startsWith("STA:") && !line.startsWith("SRQ:")) return Verdict::Reject;
            parsed << line;
            return Verdict::Accept;
        }),
        DispatchRow::is({"FPS:"}, [&](const QString& line, const QString&) {
            if (!line.startsWith("FPS:")) return Verdict::Reject;
            parsed << line;
            return Verdict::Accept;
        }),
    });
    identify(r);
    r.tick();
    r.answer("sta:00,00,00\r");
    r.answer("FPS:01,02,00,00,01,02\r");
    // A user command goes behind the polls already queued.
    r.engine.QueueCommand("MFQ:1");
    r.answer("STA:00,00,00\r");
    r.answer("FPS:01,02,00,00,01,02\r");
    r.answer("ACK:\r");             // settles "MFQ:1" through the catch-all row
    QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\nMFQ:1\r\nSRQ:\r\n"));
    QCOMPARE(parsed, (QStringList{"STA:00,00,00", "FPS:01,02,00,00,01,02", "STA:00,00,00",
                                  "FPS:01,02,00,00,01,02"}));
}

void TestEngine::replyForAnotherHeadIgnored()
{
    Rig r;
    identify(r);
    r.tick();                       // "SRQ:" outstanding
    r.answer("VER:V1.02\r");        // not an answer to "SRQ:"
    QCOMPARE(r.engine.queue().first(), QString("SRQ:"));
    QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\n"));
    r.clock.advance(4000);
    QVERIFY(r.log.contains("0|Tx Timeout : SRQ:"));
    QCOMPARE(r.engine.missCount(), 1);
}

void TestEngine::missLimit_data()
{
    QTest::addColumn<bool>("lineBeforeThird");
    QTest::addColumn<bool>("closed");
    QTest::newRow("three misses close") << false << true;
    QTest::newRow("a line in between keeps the link") << true << false;
}

void TestEngine::missLimit()
{
    QFETCH(bool, lineBeforeThird);
    QFETCH(bool, closed);
    Rig r;
    QSignalSpy reset(&r.engine, &DeviceEngine::deviceInfoReset);
    identify(r);
    // A silent unit: every poll times out. Two misses ("SRQ:", "FPS:", "SRQ:"...)
    for (int i = 0; i < 4; ++i) r.clock.advance(4250);   // SRQ, FPS, SRQ, FPS timed out
    QCOMPARE(r.engine.missCount(), 2);
    QVERIFY(r.link.isOpen());
    if (lineBeforeThird) r.link.feed("HELLO\r");       // any line clears the count
    r.clock.advance(4250);
    QCOMPARE(!r.link.isOpen(), closed);
    if (closed) {
        QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\n"));
        r.tick();                   // the next tick found the link lost
        QCOMPARE(reset.count(), 1);
        QVERIFY(!r.engine.identified());
        QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Disconnected);
    }
}

void TestEngine::reconnectStartsMissCountAgain()
{
    Rig r;
    identify(r);
    for (int i = 0; i < 5; ++i) r.clock.advance(4250);
    QVERIFY(!r.link.isOpen());
    r.tick();
    // Reopened: the misses of the old link must not close the new one at its
    // first unanswered "UID:".
    QVERIFY(r.engine.Connect());
    QCOMPARE(r.engine.missCount(), 0);
    r.link.writes.clear();
    r.clock.advance(4500);
    QVERIFY(r.log.contains("0|Tx Timeout : UID:"));
    QVERIFY(r.link.isOpen());
    r.clock.advance(250);
    QCOMPARE(r.link.wire(), QByteArray("UID:\r\nUID:\r\n"));   // identification retried
}

void TestEngine::rebootNotice()
{
    Rig r;
    QSignalSpy reset(&r.engine, &DeviceEngine::deviceInfoReset);
    identify(r);
    r.tick();                       // "SRQ:" outstanding
    r.engine.QueueCommand("LOC:");
    r.log.clear();
    r.link.feed("INIT V1.02\rSTA:00,00,00\rFPS:");
    QVERIFY(r.log.contains("2|Rebooted!"));
    QCOMPARE(reset.count(), 1);
    QVERIFY(!r.engine.identified());
    QVERIFY(r.engine.queue().isEmpty());
    QCOMPARE(r.engine.rxBuffer(), QString());          // the rest was discarded
    QCOMPARE(r.rxLines().size(), 1);
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Disconnected);
    r.tick();
    QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\nUID:\r\n"));
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Connecting);
}

void TestEngine::commandsQueuedWhileClosedGoFirst()
{
    Rig r;
    r.engine.QueueCommand("LOC:");
    r.tick();
    QCOMPARE(r.engine.queue(), QStringList{"LOC:"});
    r.engine.Connect();
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("LOC:\r\n"));
    r.answer("ACK:\r");             // never identified: "UID:" only once the queue is empty
    QCOMPARE(r.link.wire(), QByteArray("UID:\r\n"));
    // A line that arrives while the queue is empty is logged and ignored.
    r.engine.clearQueue();
    r.link.feed("ACK:\r");
    QVERIFY(r.log.contains("1|Rx: ACK:"));
}

void TestEngine::serialWrite_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("then");
    QTest::newRow("ACK identifies again") << QByteArray("ACK:\r") << QByteArray("UID:\r\n");
    QTest::newRow("NAK ends it") << QByteArray("NAK:\r") << QByteArray("SRQ:\r\n");
    QTest::newRow("ERR ends it") << QByteArray("ERR:2\r") << QByteArray("SRQ:\r\n");
}

void TestEngine::serialWrite()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, then);
    Rig r;
    QSignalSpy answered(&r.engine, &DeviceEngine::serialWriteAnswered);
    identify(r);
    r.engine.QueueCommand("WSN:004321");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("WSN:004321\r\n"));
    r.answer(reply);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().first().toString() + "\r", QString::fromLatin1(reply));
    QCOMPARE(r.link.wire(), then);
}

void TestEngine::sendFailureEndsAsTimeOut()
{
    Rig r;
    r.engine.Connect();
    r.link.failSends = true;
    r.tick();
    QVERIFY(r.log.contains("0|Tx Fail"));
    QCOMPARE(r.engine.queue(), QStringList{"UID:"});
    r.clock.advance(4000);
    QVERIFY(r.log.contains("0|Tx Timeout : UID:"));
}

void TestEngine::policyVariants()
{
    {
        // Every sixth idle tick polls; "UID:" contained in another model's ID.
        EnginePolicy p = lx190Like();
        p.StatusTick = 100;
        p.IndicatorTick = 250;
        p.PollEvery = 6;
        p.PollWords = {"SRQ:"};
        p.IdentChain = {};
        p.ModelId = {"K1-MIXER"};
        p.ModelRule = ModelMatch::Contains;
        Rig r(p);
        r.engine.Connect();
        r.engine.StatusTimerTimer();
        r.link.feed("UID:QV K1-MIXER 2\r");
        QVERIFY(r.engine.identified());
        r.engine.IndicatorTimerTimer();
        r.link.writes.clear();
        for (int i = 0; i < 5; ++i) r.engine.StatusTimerTimer();   // five idle ticks
        QCOMPARE(r.link.wire(), QByteArray());
        r.engine.StatusTimerTimer();                               // the sixth polls
        QCOMPARE(r.link.wire(), QByteArray("SRQ:\r\n"));
    }
    {
        // Time-outs resend three times before the head is dropped; LF CR line
        // ends; the whole chain queued at once after "UID:".
        EnginePolicy p = lx190Like();
        p.OnTimeout = TimeoutRule::Resend;
        p.MaxResends = 3;
        p.MissLimit = -1;
        p.LineEnd = "\n\r";
        p.IdentChainAtOnce = true;
        p.IdentChain = {"VER:", "SER:", "MAC:"};
        p.RebootNotice = "INITIALISING";
        p.RebootRule = WordMatch::Contains;
        Rig r(p);
        r.engine.Connect();
        r.tick();
        r.answer("UID:LX-190\r");
        QCOMPARE(r.engine.queue(), (QStringList{"VER:", "SER:", "MAC:"}));
        for (int i = 0; i < 4; ++i) r.clock.advance(4250);
        QCOMPARE(r.link.wire(), QByteArray("UID:\n\rVER:\n\rVER:\n\rVER:\n\rVER:\n\rSER:\n\r"));
        r.link.feed("K2 Initialising\r");
        QVERIFY(r.log.contains("2|Rebooted!"));
    }
}

void TestEngine::fileNameChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("nameOk");
    QTest::addColumn<bool>("extensionOk");
    QTest::newRow("standard") << "/fw/x19_v102.dwn" << true << true;
    QTest::newRow("other prefix") << "/fw/abc.dwn" << false << true;
    QTest::newRow("other type") << "/fw/X19.txt" << true << false;
    QTest::newRow("no dot") << "/fw/x19dwn" << true << true;
    QTest::newRow("upper-case extension") << "C:/FW/X19A.DWN" << true << true;
}

void TestEngine::fileNameChecks()
{
    QFETCH(QString, path);
    QFETCH(bool, nameOk);
    QFETCH(bool, extensionOk);
    UploadParams params{"X19", "DWN", 100, 0};
    params.PrefixShown = "x19";
    const QString name = FirmwareLineUpload::nameWarning(path, params);
    const QString ext = FirmwareLineUpload::extensionWarning(path, params);
    QCOMPARE(name.isEmpty(), nameOk);
    QCOMPARE(ext.isEmpty(), extensionOk);
    if (!nameOk)
        QCOMPARE(name, QString("abc.dwn has a non-standard file name.\n\rQuarvel update files for this "
                               "device start with 'x19'.\n\rDownloading the wrong file is likely to corrupt "
                               "the unit.\n\rAre you sure you wish to continue?"));
    if (!extensionOk)
        QCOMPARE(ext, QString("X19.txt is an illegal file type.\n\rQuarvel update files have a *.dwn file "
                              "name.\n\rDownloading other file types are likely to corrupt the unit.\n\r"
                              "Are you sure you wish to continue?"));
}

void TestEngine::splitLines()
{
    QCOMPARE(FirmwareLineUpload::splitLines("a\r\nb\rc\nd"), (QByteArrayList{"a", "b", "c", "d"}));
    QCOMPARE(FirmwareLineUpload::splitLines("a\r\n\r\nb\r\n"), (QByteArrayList{"a", "", "b"}));
    QCOMPARE(FirmwareLineUpload::splitLines(""), QByteArrayList{});
}

void TestEngine::uploadStream_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("usb");
    QTest::newRow("three lines behind USB") << QByteArrayList{":1000", "", ":00000001FF"} << true;
    QTest::newRow("no pauses") << QByteArrayList{":1000", "", ":00000001FF"} << false;
    QTest::newRow("empty file") << QByteArrayList{} << false;
}

void TestEngine::uploadStream()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, usb);
    Rig r;
    FirmwareLineUpload up({"X19", "DWN", 100, 0}, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    QSignalSpy progress(&up, &FirmwareLineUpload::progress);
    up.setLines(lines);
    up.setUsbPacing(usb);
    identify(r);
    r.engine.QueueCommand("DWN:");
    r.engine.QueueCommand("LOC:");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DWN:\r\n"));

    r.link.feed("ACK:\r");
    QVERIFY(up.streaming());
    QVERIFY(!r.engine.statusTimerRunning());
    QVERIFY(!r.engine.replyOutstanding());
    // The lines go out one per step, each followed by the pause when behind USB.
    QByteArray expected;
    for (const QByteArray& line : lines) expected += line + "\r\n";
    if (usb) {
        QByteArray sofar;
        for (const QByteArray& line : lines) {
            r.clock.advance(0);
            sofar += line + "\r\n";
            QCOMPARE(r.link.wire(), sofar);
            r.clock.advance(99);
            QCOMPARE(r.link.wire(), sofar);   // still pausing
            r.clock.advance(1);
        }
    }
    r.clock.advance(0);
    QCOMPARE(r.link.wire(), expected);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(progress.count(), lines.size());
    QVERIFY(r.engine.statusTimerRunning());
    // "DWN:" was settled at the end; the command queued behind it goes next.
    QCOMPARE(r.engine.queue(), QStringList{"LOC:"});
    r.tick();
    QCOMPARE(r.link.wire(), expected + "LOC:\r\n");
    QVERIFY(!r.log.join('\n').contains(":1000"));   // firmware lines are not logged
}

void TestEngine::uploadSkipsFilteredLines()
{
    // A skipped line is logged "xx: ", sends nothing and takes no pause; the
    // others go with their pause and report their length on the wire.
    Rig r;
    UploadParams p{"X19", "DWN", 100, 50};
    p.AskUsbAdaptor = false;
    p.LogLines = true;
    p.SkipLine = [](const QByteArray& line) { return line.startsWith("skip"); };
    FirmwareLineUpload up(p, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy sent(&up, &FirmwareLineUpload::lineSent);
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    up.setLines({"one", "skip 1", "skip 2", "four"});
    identify(r);
    r.engine.QueueCommand("DWN:");
    r.tick();
    r.link.writes.clear();
    r.log.clear();
    r.link.feed("ACK:\r");
    r.clock.advance(0);
    QCOMPARE(r.link.takeWire(), QByteArray("one\r\n"));
    r.clock.advance(49);
    QCOMPARE(r.link.takeWire(), QByteArray());
    r.clock.advance(1);
    // Both skipped lines and the next line within the same instant.
    QCOMPARE(r.link.takeWire(), QByteArray("four\r\n"));
    r.clock.advance(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1), (QList<QVariant>{3, 6}));
    QCOMPARE(r.log.filter("xx: "), (QStringList{"0|xx: skip 1", "0|xx: skip 2"}));
    QCOMPARE(r.log.filter("Tx: "), (QStringList{"0|Tx: one", "0|Tx: four"}));
}

void TestEngine::byteTapTakesBytesBeforeLines()
{
    Rig r;
    identify(r);
    r.engine.QueueCommand("LOC:");
    r.tick();
    QByteArray tapped;
    r.engine.setByteTap([&](const QByteArray& bytes) { tapped += bytes; });
    QVERIFY(r.engine.byteTapped());
    r.link.feed("AE\rACK:\r");
    QCOMPARE(tapped, QByteArray("AE\rACK:\r"));
    // Nothing was dispatched or buffered; the lamp saw the bytes.
    QCOMPARE(r.engine.queue(), QStringList{"LOC:"});
    QCOMPARE(r.engine.rxBuffer(), QString());
    QVERIFY(r.engine.rxMark());
    r.engine.setByteTap({});
    r.link.feed("ACK:\r");
    QCOMPARE(tapped.size(), 8);
    QCOMPARE(r.engine.queue(), QStringList{});
}

void TestEngine::uploadRefusedAndSecondAck()
{
    Rig r;
    auto* up = new FirmwareLineUpload({"X19", "DWN", 100, 0}, &r.engine);
    r.engine.addPanelRow(up->dispatchRow());
    QSignalSpy refused(up, &FirmwareLineUpload::refused);
    QSignalSpy started(up, &FirmwareLineUpload::streamStarted);
    up->setLines({"L1", "L2", "L3"});
    up->setUsbPacing(true);
    identify(r);
    r.engine.clearQueue();
    r.engine.QueueCommand("DWN:");
    r.tick();
    r.answer("NAK:BUSY\r");
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), QString("NAK:BUSY"));
    QVERIFY(!r.engine.queue().contains("DWN:"));
    QCOMPARE(started.count(), 0);

    r.engine.clearQueue();
    r.engine.QueueCommand("DWN:");
    r.tick();
    r.link.writes.clear();
    r.link.feed("ACK:\r");
    r.clock.advance(0);
    r.link.feed("ACK:\r");          // a second acknowledgement during the stream
    r.clock.advance(150);
    QCOMPARE(started.count(), 1);
    QCOMPARE(r.link.wire(), QByteArray("L1\r\nL2\r\n"));
    // The panel closes mid-stream: nothing fires into freed objects.
    delete up;
    r.clock.advance(1000);
    QVERIFY(r.engine.statusTimerRunning());
}

void TestEngine::uploadSendFailure()
{
    Rig r;
    FirmwareLineUpload up({"X19", "DWN", 100, 0}, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    up.setLines({"L1", "L2", "L3"});
    up.setUsbPacing(true);
    identify(r);
    r.engine.clearQueue();
    r.engine.QueueCommand("DWN:");
    r.tick();
    r.link.writes.clear();
    r.link.feed("ACK:\r");
    r.clock.advance(0);
    r.engine.Disconnect();          // the port closes during the stream
    r.clock.advance(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(r.log.contains("0|Tx Fail"));
    QCOMPARE(r.link.wire(), QByteArray("L1\r\n"));
}

void TestEngine::uploadVariant_data()
{
    QTest::addColumn<bool>("restarting");   // restartingUpload() instead of the standard one
    QTest::addColumn<bool>("usbAnswer");    // what the panel would hand to setUsbPacing
    QTest::addColumn<int>("pause");         // ms after each line
    QTest::newRow("standard behind USB") << false << true << 100;
    QTest::newRow("standard direct") << false << false << 0;
    // A panel that never asks may still pass "yes": the pause stays its own.
    QTest::newRow("restarting unit, USB said") << true << true << 2;
    QTest::newRow("restarting unit") << true << false << 2;
}

void TestEngine::uploadVariant()
{
    QFETCH(bool, restarting);
    QFETCH(bool, usbAnswer);
    QFETCH(int, pause);
    Rig r;
    const UploadParams params = restarting ? restartingUpload() : UploadParams{"X19", "DWN", 100, 0};
    FirmwareLineUpload up(params, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    up.setLines({"L1", ":00000001FF"});
    up.setUsbPacing(usbAnswer);
    QCOMPARE(up.linePause(), pause);
    identify(r);
    r.engine.QueueCommand("DWN:");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DWN:\r\n"));

    r.link.feed("ACK:\r");
    r.clock.advance(0);
    if (pause > 0) {
        QCOMPARE(r.link.takeWire(), QByteArray("L1\r\n"));
        r.clock.advance(pause - 1);
        QCOMPARE(r.link.wire(), QByteArray());   // still pausing
        r.clock.advance(1);
        QCOMPARE(r.link.takeWire(), QByteArray(":00000001FF\r\n"));
        r.clock.advance(pause);
    } else {
        QCOMPARE(r.link.takeWire(), QByteArray("L1\r\n:00000001FF\r\n"));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    // Lines in the log exactly when the variant says so, as sent ones.
    QCOMPARE(r.log.contains("0|Tx: L1") && r.log.contains("0|Tx: :00000001FF"), restarting);
    QCOMPARE(r.log.filter("Tx: L1").size(), restarting ? 1 : 0);
    // The restarted unit is identified afresh; the other is polled on.
    QCOMPARE(r.engine.identified(), !restarting);
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray(restarting ? "UID:\r\n" : "SRQ:\r\n"));
    if (restarting) {
        QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Connecting);
        r.answer("UID:LX-190\r");
        QVERIFY(r.engine.identified());
        QCOMPARE(r.link.takeWire(), QByteArray("VER:\r\n"));
        QVERIFY(FirmwareLineUpload::nameWarning("/fw/x170_v203.dwn", params).isEmpty());
        QVERIFY(FirmwareLineUpload::nameWarning("/fw/x19.dwn", params).contains("start with 'X170'"));
    }
}

void TestEngine::uploadAckMidStream_data()
{
    QTest::addColumn<bool>("ackStops");
    QTest::addColumn<QByteArray>("sent");   // lines on the wire after "DWN:"
    QTest::newRow("second ACK is no answer") << false << QByteArray("L1\r\nL2\r\nL3\r\n");
    QTest::newRow("second ACK stops the stream") << true << QByteArray("L1\r\n");
}

void TestEngine::uploadAckMidStream()
{
    QFETCH(bool, ackStops);
    QFETCH(QByteArray, sent);
    Rig r;
    UploadParams params{"X170", "DWN", 100, 2};
    params.AckStopsStream = ackStops;
    FirmwareLineUpload up(params, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy started(&up, &FirmwareLineUpload::streamStarted);
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    up.setLines({"L1", "L2", "L3"});
    identify(r);
    r.engine.clearQueue();
    r.engine.QueueCommand("DWN:");
    r.engine.QueueCommand("LOC:");
    r.tick();
    r.link.writes.clear();
    r.link.feed("ACK:\r");
    r.clock.advance(0);            // the first line goes out
    r.link.feed("ACK:\r");          // and the unit acknowledges "DWN:" again
    QVERIFY(up.streaming());       // the line already sent stays the last one
    r.clock.advance(20);
    QVERIFY(!up.streaming());
    QCOMPARE(started.count(), 1);
    QCOMPARE(r.link.takeWire(), sent);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), !ackStops);
    // "DWN:" is settled either way; the link goes on with what waited behind it.
    QCOMPARE(r.engine.queue(), QStringList{"LOC:"});
    QVERIFY(r.engine.statusTimerRunning());
    QVERIFY(r.engine.identified());
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("LOC:\r\n"));
}

void TestEngine::lx180Identification_data()
{
    QTest::addColumn<QByteArray>("unitId");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("polls");
    QTest::newRow("own model") << QByteArray("LX-180") << QByteArray("VER:V1.600") << true;
    QTest::newRow("another model") << QByteArray("LX-190") << QByteArray("VER:V2.000") << true;
    QTest::newRow("bootstrap") << QByteArray("LX-180") << QByteArray("BOOT:123") << false;
}

void TestEngine::lx180Identification()
{
    QFETCH(QByteArray, unitId);
    QFETCH(QByteArray, version);
    QFETCH(bool, polls);
    Rig r(lx180Like());
    QStringList seen;
    addLx180Rows(r, &seen);
    QSignalSpy wrong(&r.engine, &DeviceEngine::wrongDevice);
    QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
    r.engine.Connect();
    r.clock.advance(125);
    r.link.feed("UID:" + unitId + "\r");
    QVERIFY(r.engine.identified());
    QCOMPARE(wrong.count(), 0);
    // Everything asked at once, the chain first.
    QCOMPARE(r.engine.queue(), (QStringList{"VER:", "SER:", "MAC:", "NOP:0", "NET:1"}));
    // No reboot notice: "INIT" is just an unanswering line.
    r.link.feed("INIT\r");
    QVERIFY(r.engine.identified());
    QVERIFY(!r.log.contains("2|Rebooted!"));
    QCOMPARE(r.engine.queue().size(), 5);

    for (const QByteArray& reply : {version, QByteArray("SER:001234"), QByteArray("MAC:ERR:"),
                                    QByteArray("NOP:0,3"), QByteArray("NET:0,10.0.0.5,255.255.255.0,10.0.0.1")}) {
        r.clock.advance(125);
        r.link.feed(reply + "\r");
    }
    QCOMPARE(r.engine.bootstrap(), !polls);
    // Asked at once, complete with the last query's answer (in bootstrap too:
    // what was asked is answered).
    QCOMPARE(complete.count(), 1);
    // The follow-ups reach the panel's rows, the network reply whatever its first field.
    QCOMPARE(seen, (QStringList{"MAC:=MAC:ERR:", "NOP:0=NOP:0,3", "NET:1=NET:0,10.0.0.5,255.255.255.0,10.0.0.1"}));
    QCOMPARE(r.link.takeWire(), QByteArray("UID:\r\nVER:\r\nSER:\r\nMAC:\r\nNOP:0\r\nNET:1\r\n"));

    r.clock.advance(125);
    if (!polls) {
        r.clock.advance(1000);
        QCOMPARE(r.link.wire(), QByteArray());
        return;
    }
    QCOMPARE(r.link.takeWire(), QByteArray("CHS:\r\n"));
    r.link.feed("CHS:0,1,2\r");
    r.clock.advance(125);
    QCOMPARE(r.link.takeWire(), QByteArray("SRQ:\r\n"));
    r.link.feed("SRQ:00,1\r");
    // Only what holds "SRQ:" is logged as polling, sent or received.
    QVERIFY(r.log.contains("0|Tx: CHS:"));
    QVERIFY(r.log.contains("1|Rx: CHS:0,1,2"));
    QVERIFY(r.log.contains("3|Tx: SRQ:"));
    QVERIFY(r.log.contains("3|Rx: SRQ:00,1"));
    r.engine.QueueCommand("XSRQ:1");
    r.clock.advance(125);
    QVERIFY(r.log.contains("3|Tx: XSRQ:1"));
}

void TestEngine::baudChange_data()
{
    QTest::addColumn<QByteArray>("reply");   // the unit's answer to the baud word; empty: none
    QTest::newRow("acknowledged") << QByteArray("ACK:");
    QTest::newRow("refused") << QByteArray("NAK:");
    QTest::newRow("unanswered") << QByteArray();
}

void TestEngine::baudChange()
{
    QFETCH(QByteArray, reply);
    Rig r(lx180Like());
    QStringList seen;
    addLx180Rows(r, &seen);
    QSignalSpy acked(&r.engine, &DeviceEngine::baudChangeAcked);
    QSignalSpy refused(&r.engine, &DeviceEngine::baudChangeRefused);
    identify180(r);
    // Another unclaimed command goes first; its "ACK:" is not the baud word's.
    r.engine.QueueCommand("LED:1");
    QVERIFY(r.engine.beginBaudChange("B38:"));
    QVERIFY(r.engine.baudChangePending());
    r.clock.advance(125);
    QCOMPARE(r.link.takeWire(), QByteArray("LED:1\r\n"));
    r.link.feed("ACK:\r");
    QCOMPARE(acked.count(), 0);
    r.clock.advance(125);
    QCOMPARE(r.link.takeWire(), QByteArray("B38:\r\n"));
    r.clock.advance(1000);
    QCOMPARE(r.link.wire(), QByteArray());   // nothing behind the word

    if (reply.isEmpty()) {
        // The word times out; the tick that finds the queue empty ends the
        // change without a poll.
        r.clock.advance(3000);
        QVERIFY(r.log.contains("0|Tx Timeout : B38:"));
    } else {
        r.link.feed(reply + "\r");
        if (reply == "ACK:") {
            QCOMPARE(acked.count(), 1);
            QVERIFY(r.engine.baudChangePending());
            // One tick of 1000 ms, polling nothing; then the usual pace.
            r.clock.advance(999);
            QVERIFY(r.engine.baudChangePending());
            r.clock.advance(1);
        } else {
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.first().first().toString(), QString("NAK:"));
        }
    }
    QCOMPARE(acked.count(), reply == "ACK:" ? 1 : 0);
    QVERIFY(!r.engine.baudChangePending());
    if (reply != "NAK:") QCOMPARE(r.link.wire(), QByteArray());
    r.clock.advance(125);
    QCOMPARE(r.link.takeWire(), QByteArray("CHS:\r\n"));
}

void TestEngine::uploadOwnLineEnd()
{
    // Commands end LF CR, firmware lines CR LF; the announcement keeps the
    // commands' end.
    EnginePolicy p = lx190Like();
    p.LineEnd = "\n\r";
    Rig r(p);
    UploadParams params{"HVK31", "DWN", 100, 0};
    params.LineEnd = "\r\n";
    FirmwareLineUpload up(params, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    up.setLines({"S00A", "S1FF"});
    identify(r);
    r.link.takeWire();
    r.engine.clearQueue();
    r.engine.QueueCommand(up.announceCommand());
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DWN:\n\r"));
    r.link.feed("ACK:\r");
    r.clock.advance(0);
    r.clock.advance(10);
    QCOMPARE(r.link.takeWire(), QByteArray("S00A\r\nS1FF\r\n"));
    QVERIFY(!up.streaming());
}

void TestEngine::sizedUploadHeldThenClosed_data()
{
    QTest::addColumn<int>("lineCount");    // lines of ten bytes with CR LF
    QTest::addColumn<QString>("announce");
    QTest::newRow("4660 bytes") << 466 << QString("DWN:00001234");
    QTest::newRow("empty file") << 0 << QString("DWN:00000000");
}

void TestEngine::sizedUploadHeldThenClosed()
{
    QFETCH(int, lineCount);
    QFETCH(QString, announce);
    QTemporaryDir dir;
    const QString path = dir.filePath("lxq180_v2.dwn");
    QByteArray text;
    for (int i = 0; i < lineCount; ++i) text += QByteArray::number(10000000 + i) + "\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Rig r;
    UploadParams params{"LXQ180", "DWN", 100, 2};
    params.AskUsbAdaptor = false;
    params.SizedAnnounce = true;
    params.StopLampTick = true;
    params.ResultHoldMs = 3000;
    params.DisconnectAfter = true;
    FirmwareLineUpload up(params, &r.engine);
    r.engine.addPanelRow(up.dispatchRow());
    QSignalSpy finished(&up, &FirmwareLineUpload::streamFinished);
    QSignalSpy cleared(&up, &FirmwareLineUpload::resultCleared);
    QVERIFY(up.loadLines(path));
    QCOMPARE(up.fileSize(), qint64(text.size()));
    QCOMPARE(up.announceCommand(), announce);
    up.setUsbPacing(true);                   // never asked: the 2 ms pause stays
    QCOMPARE(up.linePause(), 2);
    identify(r);
    r.engine.clearQueue();
    r.engine.QueueCommand(up.announceCommand());
    r.tick();
    QCOMPARE(r.link.takeWire(), announce.toLatin1() + "\r\n");

    r.link.feed("ACK:\r");
    QVERIFY(up.streaming());
    QVERIFY(!r.engine.statusTimerRunning());
    QVERIFY(!r.engine.indicatorTimerRunning());
    r.clock.advance(0);
    r.clock.advance(2 * lineCount);
    QCOMPARE(r.link.takeWire(), text);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!r.log.join('\n').contains("10000000"));   // no line log
    // The result stays on show with the ticks stopped and the link open.
    QVERIFY(r.engine.queue().isEmpty());
    QVERIFY(up.holdingResult());
    r.clock.advance(2999);
    QCOMPARE(cleared.count(), 0);
    QVERIFY(r.engine.isOpen());
    QVERIFY(!r.engine.statusTimerRunning());
    QVERIFY(!r.engine.indicatorTimerRunning());
    QCOMPARE(r.link.wire(), QByteArray());
    r.clock.advance(1);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!r.engine.isOpen());
    QVERIFY(r.engine.statusTimerRunning());
    QVERIFY(r.engine.indicatorTimerRunning());
    r.tick();
    QVERIFY(!r.engine.identified());
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Disconnected);
    QCOMPARE(r.link.wire(), QByteArray());
}

void TestEngine::registrySettings()
{
    const PanelSettings settings("LX190");
    QCOMPARE(settings.baseKey(), QString("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\"));
    QCOMPARE(settings.LoadLastFirmwarePath(), QString());   // first upload on a new PC

    settings.SaveCommSettings({3, br115200, db7BITS, ptODD, sb2BITS});
    settings.SaveLastFirmwarePath("/home/u/fw/x19_v102.dwn");

    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com"));
    QCOMPARE(reg.ReadInteger("port"), 3);
    QCOMPARE(reg.ReadInteger("baudrate"), 13);
    QCOMPARE(reg.ReadInteger("databits"), 2);
    QCOMPARE(reg.ReadInteger("parity"), 1);
    QCOMPARE(reg.ReadInteger("stopbits"), 2);
    QCOMPARE(settings.LoadLastFirmwarePath(), QString("/home/u/fw/x19_v102.dwn"));

    SerialSettings back;
    QVERIFY(settings.LoadCommSettings(back));
    QCOMPARE(back, (SerialSettings{3, br115200, db7BITS, ptODD, sb2BITS}));
    // Values out of range keep what the port had.
    QVERIFY(reg.OpenKey("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com", false));
    reg.WriteInteger("parity", 9);
    SerialSettings kept;
    QVERIFY(settings.LoadCommSettings(kept));
    QCOMPARE(kept.parity, ptEVEN);
    QCOMPARE(kept.port, 3);
    QVERIFY(!PanelSettings("LX160").LoadCommSettings(back));
}

void TestEngine::flowMarks()
{
    // A busy unit cuts its reply with XOFF, finishes with XON; the marks never
    // reach a line, and while busy the head waits on for whole time-outs.
    EnginePolicy p = lx190Like();
    p.FlowMarks = true;
    Rig r(p);
    QSignalSpy busy(&r.engine, &DeviceEngine::unitBusyChanged);
    r.engine.Connect();
    r.tick();
    r.link.feed("UI\x13");
    QVERIFY(r.engine.unitBusy());
    r.clock.advance(4000 * 3);   // three whole time-outs: still waiting for the reply
    QVERIFY(!r.log.contains("0|Tx Timeout : UID:"));
    QCOMPARE(r.engine.queue().first(), QString("UID:"));
    r.link.feed("D:LX\x11-190\r");
    QVERIFY(!r.engine.unitBusy());
    QCOMPARE(busy.count(), 2);
    QVERIFY(r.engine.identified());
    QVERIFY(r.log.contains("1|Rx: UID:LX-190"));

    // Without the rule the same bytes are text (and not letters: dropped).
    Rig plain;
    plain.engine.Connect();
    plain.link.feed("\x13UID:LX-190\r");
    QVERIFY(!plain.engine.unitBusy());
    QVERIFY(plain.log.contains("1|Rx: UID:LX-190"));
}

void TestEngine::overlongLineDropped_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("lines");   // the lines dispatched
    QTest::addColumn<int>("overflows");       // lines the "Rx overflow" notes count

    const QByteArray longLine = "STA:" + QByteArray(100, 'A');   // the limit is 64
    QByteArrayList bytes;
    for (char c : longLine + "\rACK:\r") bytes << QByteArray(1, c);

    QTest::newRow("whole in one chunk") << QByteArrayList{longLine + "\r", "ACK:\r"} << QStringList{"ACK:"} << 1;
    // The tail after the cut is part of the dropped line, not a reply.
    QTest::newRow("tail in the next chunk") << QByteArrayList{longLine, "BBB\rACK:\r"} << QStringList{"ACK:"} << 1;
    QTest::newRow("byte by byte") << bytes << QStringList{"ACK:"} << 1;
    QTest::newRow("good line before it") << QByteArrayList{"NAK:\r" + longLine, "\rACK:\r"}
                                         << QStringList{"NAK:", "ACK:"} << 1;
    QTest::newRow("two in a row") << QByteArrayList{longLine + "\r" + longLine, "\rACK:\r"} << QStringList{"ACK:"} << 2;
    QTest::newRow("exactly the limit") << QByteArrayList{QByteArray(64, 'B') + "\r"}
                                       << QStringList{QString(64, 'B')} << 0;
    QTest::newRow("one over the limit") << QByteArrayList{QByteArray(65, 'B') + "\rACK:\r"} << QStringList{"ACK:"} << 1;
}

void TestEngine::overlongLineDropped()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, lines);
    QFETCH(int, overflows);
    EnginePolicy p = lx190Like();
    p.MaxLineLength = 64;
    Rig r(p);
    r.engine.Connect();
    for (const QByteArray& c : chunks) r.link.feed(c);
    QStringList got;
    for (const QString& l : r.rxLines()) got << l.section("Rx: ", 1);
    QCOMPARE(got, lines);
    int dropped = 0;
    for (const QString& l : r.log.filter("Rx overflow")) {
        QVERIFY2(l.contains("line(s) longer than 64 characters dropped"), qPrintable(l));
        dropped += l.section(' ', 2, 2).toInt();
    }
    QCOMPARE(dropped, overflows);
    QVERIFY(r.engine.rxBuffer().isEmpty());
    QVERIFY(r.link.isOpen());
}

void TestEngine::waitingLinesBounded()
{
    // A reply handler that runs a modal box holds the cutting loop while the
    // unit goes on sending; what waits meanwhile is bounded too.
    Rig r;
    r.engine.Connect();
    const QByteArray line = "STA:00,00,00\r";
    const int fit = int(LineFramer::kMaxWaitingText / (line.size() - 1));
    bool flooded = false;
    r.engine.setLineInterceptor([&](const QString&) {
        if (!flooded) {
            flooded = true;
            r.link.feed(line.repeated(fit + 10));
        }
        return false;
    });
    r.link.feed("ACK:\r");
    QCOMPARE(r.rxLines().size(), 1 + fit);
    QCOMPARE(r.log.filter("Rx overflow: 10 line(s) dropped").size(), 1);
    QVERIFY(r.engine.rxBuffer().isEmpty());
}

void TestEngine::floodWithoutLineEnd()
{
    // Half a megabyte without a CR, one byte at a time, costs each byte
    // once: the buffer stays bounded and the next line after the CR that
    // ends the flood is dispatched.
    Rig r;
    r.engine.Connect();
    QElapsedTimer timer;
    timer.start();
    const QByteArray flood = "STA:" + QByteArray(512 * 1024, '7');
    for (qsizetype i = 0; i < flood.size(); ++i) r.link.feed(flood.mid(i, 1));
    QVERIFY(r.engine.rxBuffer().isEmpty());
    r.link.feed("\rACK:\r");
    QCOMPARE(r.rxLines(), QStringList{"1|Rx: ACK:"});
    QCOMPARE(r.log.filter("Rx overflow").size(), 1);
    // Cut quadratically this took some ten seconds; linearly it takes well
    // under one, even in a sanitizer build.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestEngine::caughtLinesSettleNothing()
{
    // Answers to lines written straight to the link are caught before the
    // queue is looked at: neither the head on the wire nor one still waiting
    // is taken for their command. The reboot notice still comes first.
    Rig r;
    r.engine.Connect();
    r.engine.QueueCommand("SAV:1");
    r.engine.startReplyTimeout();   // as if on the wire
    r.engine.QueueCommand("WSN:12");
    int caught = 0;
    r.engine.setLineCatcher([&](const QString& line) {
        if (caught >= 2 || !line.startsWith("ACK:")) return false;
        ++caught;
        return true;
    });
    r.link.feed("ACK:\rACK:\r");
    QCOMPARE(caught, 2);
    QCOMPARE(r.engine.queue(), QStringList({"SAV:1", "WSN:12"}));
    QVERIFY(r.engine.replyOutstanding());
    // Not caught: the head's own rules see it.
    r.link.feed("ACK:\r");
    QCOMPARE(r.engine.queue(), QStringList({"WSN:12"}));
    r.engine.setLineCatcher([](const QString&) { return true; });
    r.link.feed("INIT\r");
    QVERIFY(r.engine.queue().isEmpty());
    QCOMPARE(r.log.filter("Rebooted!").size(), 1);
}

void TestEngine::outsideCommandsAreOneLine()
{
    Rig r;
    QVERIFY(!r.engine.QueueCommand("MFQ:1\rRES:"));
    QVERIFY(!r.engine.QueueCommand("MFQ:1\n"));
    QVERIFY(!r.engine.QueueCommand(QString("MFQ:") + QChar(0) + "1"));
    QVERIFY(r.engine.queue().isEmpty());
    QCOMPARE(r.log.filter("Command refused").size(), 3);
    QVERIFY(r.engine.QueueCommand("MFQ:1"));
    // A batch of queries is one entry, sent as one write.
    QVERIFY(r.engine.QueueBatch({"CHS:1?", "PFL:1?"}));
    QVERIFY(!r.engine.QueueBatch({"CHS:1?", "PFL:1?\n"}));
    QCOMPARE(r.engine.queue(), (QStringList{"MFQ:1", "CHS:1?\rPFL:1?"}));
}

void TestEngine::resendAtOnce_data()
{
    QTest::addColumn<int>("maxResends");
    QTest::addColumn<int>("sends");       // sends of the head before it is dropped
    QTest::newRow("sent twice, then dropped") << 1 << 2;
    QTest::newRow("for ever") << -1 << 6;
}

void TestEngine::resendAtOnce()
{
    // The network links send an unanswered head again at its time-out, with a
    // "Tx Timeout" line each time but no new "Tx:" line.
    QFETCH(int, maxResends);
    QFETCH(int, sends);
    EnginePolicy p = lx190Like();
    p.ReplyTimeout = 2000;
    p.OnTimeout = TimeoutRule::Resend;
    p.Resend = ResendWhen::AtOnce;
    p.MaxResends = maxResends;
    p.MissLimit = -1;
    Rig r(p);
    r.engine.Connect();
    r.engine.StatusTimerTimer();
    QCOMPARE(r.link.writes.size(), 1);
    for (int t = 1; t < sends; ++t) {
        r.clock.advance(2000);
        QCOMPARE(r.link.writes.size(), t + 1);
    }
    QCOMPARE(r.link.wire(), QByteArray("UID:\r\n").repeated(sends));
    QCOMPARE(r.log.filter("Tx: UID:").size(), 1);
    QCOMPARE(r.log.filter("Tx Timeout : UID:").size(), sends - 1);
    if (maxResends >= 0) {
        r.clock.advance(2000);
        QCOMPARE(r.log.filter("Tx Timeout : UID:").size(), sends);
        QVERIFY(r.engine.queue().isEmpty() || r.engine.queue() == QStringList{"UID:"});
        QVERIFY(!r.engine.replyOutstanding() || r.link.writes.size() > sends);
    }
    // An answer settles it whenever it comes.
    r.link.feed("UID:LX-190\r");
    QVERIFY(r.engine.identified());
}

void TestEngine::reopenOnTimeOut()
{
    // One unanswered command closes the link; the next tick opens it again,
    // the rest of the queue waits.
    EnginePolicy p = lx190Like();
    p.OnTimeout = TimeoutRule::Reopen;
    p.ReopenOnTick = true;
    p.MissLimit = -1;
    Rig r(p);
    QSignalSpy closed(&r.engine, &DeviceEngine::linkClosed);
    r.engine.Connect();
    r.engine.QueueCommand("DES:?");
    r.engine.QueueCommand("POD:?");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DES:?\r\n"));
    r.clock.advance(4000);
    QCOMPARE(closed.count(), 1);
    QVERIFY(r.log.contains("0|Tx Timeout : DES:?"));
    r.tick();
    QVERIFY(r.link.isOpen());
    QCOMPARE(r.link.opens, 2);
    QCOMPARE(r.link.takeWire(), QByteArray("POD:?\r\n"));
}

void TestEngine::panelWalksStartUp()
{
    // A unit whose panel walks the start-up by its own state: no "UID:" of
    // the engine's; each idle tick sends what the panel names, at the pace
    // the panel sets; an XOFF inside a reply neither cuts it nor lets the
    // head time out; one time-out closes the link and the next tick reopens
    // it with the queue kept.
    EnginePolicy p = lx190Like();
    p.PanelIdentifies = true;
    p.FlowMarks = true;
    p.OnTimeout = TimeoutRule::Reopen;
    p.ReopenOnTick = true;
    p.MissLimit = -1;
    p.UpperCaseReplies = false;
    p.StatusTick = 50;
    QStringList next = {"UID:?", "VER:?"};
    p.PollSupplier = [&next] { return next.isEmpty() ? QStringList() : QStringList{next.takeFirst()}; };
    Rig r(p);
    r.engine.addPanelRow(DispatchRow::beginsWith({"UID:", "VER:"}, [](const QString& line, const QString& head) {
        return line.left(4) == head.left(4) ? Verdict::Accept : Verdict::Reject;
    }));
    r.engine.Connect();
    r.clock.advance(50);
    QCOMPARE(r.link.takeWire(), QByteArray("UID:?\r\n"));
    r.link.feed("UID:QN-R7\x13");
    r.clock.advance(4000 * 2);   // busy: the head waits on
    QVERIFY(!r.log.contains("0|Tx Timeout : UID:?"));
    r.link.feed("T5\x11\r");
    QVERIFY(r.log.contains("1|Rx: UID:QN-R7T5"));
    QVERIFY(r.engine.queue().isEmpty());
    QVERIFY(!r.engine.identified());

    // The pace changes at run time: nothing before the new period is up.
    r.engine.setStatusTick(500);
    r.clock.advance(450);
    QCOMPARE(r.link.takeWire(), QByteArray());
    r.clock.advance(50);
    QCOMPARE(r.link.takeWire(), QByteArray("VER:?\r\n"));

    // Unanswered: the link closes, the command behind it waits.
    r.engine.QueueCommand("SER:?");
    QSignalSpy closed(&r.engine, &DeviceEngine::linkClosed);
    r.clock.advance(3999);
    QCOMPARE(closed.count(), 0);
    r.clock.advance(1);   // the time-out closes, the tick due at the same moment reopens
    QCOMPARE(closed.count(), 1);
    QVERIFY(r.log.contains("0|Tx Timeout : VER:?"));
    QVERIFY(r.link.isOpen());
    QCOMPARE(r.link.opens, 2);
    QCOMPARE(r.link.takeWire(), QByteArray());
    r.clock.advance(500);
    QCOMPARE(r.link.takeWire(), QByteArray("SER:?\r\n"));
    QVERIFY(!r.log.filter("Tx: UID:").contains("0|Tx: UID:"));
}

void TestEngine::loginHoldsTheChain()
{
    // The chain stops at its login query: nothing goes out while the login
    // runs, the query's time-out cannot fire behind it, and the chain goes on
    // after it.
    EnginePolicy p = lx190Like();
    p.IdentChain = {"SER:", "VER:", "MAC:"};
    p.IdentChainAtOnce = true;
    p.LoginAfter = "VER:";
    Rig r(p);
    bool heldDuringLogin = false;
    QObject::connect(&r.engine, &DeviceEngine::loginStep, [&] {
        heldDuringLogin = r.engine.held() && !r.engine.replyOutstanding();
        r.engine.holdLink();   // the login finishes later
    });
    r.engine.Connect();
    r.tick();
    r.answer("UID:LX-190\r");
    r.answer("SER:000123\r");
    r.link.feed("VER:1.2.3\r");
    QVERIFY(heldDuringLogin);
    QVERIFY(r.engine.held());
    r.link.writes.clear();
    for (int i = 0; i < 40; ++i) r.tick();   // ten seconds: nothing sent, nothing timed out
    QCOMPARE(r.link.wire(), QByteArray());
    QVERIFY(r.log.filter("Tx Timeout").isEmpty());
    r.engine.QueueCommand("RWC:admin,secret");
    r.engine.releaseLink();
    r.tick();
    r.answer("MAC:00-11\r");
    QCOMPARE(r.link.wire(), QByteArray("MAC:\r\nRWC:admin,secret\r\n"));
}

void TestEngine::pollSupplier()
{
    EnginePolicy p = lx190Like();
    int asked = 0;
    QStringList page = {"SRQ:0"};
    p.PollSupplier = [&] {
        ++asked;
        return page;
    };
    Rig r(p);
    identify(r);
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    QCOMPARE(r.link.takeWire(), QByteArray("SRQ:0\r\n"));
    QCOMPARE(asked, 1);
    r.link.feed("ACK:\r");
    page = {"SRQ:0", "SRQ:3"};
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    QCOMPARE(r.link.takeWire(), QByteArray("SRQ:0\r\n"));
    QCOMPARE(r.engine.queue(), (QStringList{"SRQ:0", "SRQ:3"}));
    // Asked only when the queue ran empty.
    QCOMPARE(asked, 2);
}

void TestEngine::batchSettledByItsLastAnswer()
{
    EnginePolicy p = lx190Like();
    int answers = 0;
    p.BatchComplete = [&](const QString& head) { return answers >= head.count('\r') + 1; };
    Rig r(p);
    r.engine.setPanelRows({DispatchRow::beginsWith({"CHS:"}, [&](const QString&, const QString&) {
        ++answers;
        return Verdict::Accept;
    })});
    identify(r);
    r.engine.QueueBatch({"CHS:1?", "PFL:1?", "CON:1?"});
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    QCOMPARE(r.link.takeWire(), QByteArray("CHS:1?\rPFL:1?\rCON:1?\r\n"));
    r.link.feed("CHS:1,0\rPFL:1,0\r");
    QVERIFY(r.engine.replyOutstanding());
    QCOMPARE(r.engine.queue().size(), 1);
    r.link.feed("CON:1,0\r");
    QVERIFY(!r.engine.replyOutstanding());
    QVERIFY(r.engine.queue().isEmpty());
}

namespace {
// A unit with the panel-held heads of the mixers: resends that count across
// heads, no poll-miss limit and the "Initialising" notice that re-asks.
EnginePolicy mixerLike()
{
    EnginePolicy p = lx190Like();
    p.IdentChain.clear();
    p.PollWords.clear();
    p.MissWords.clear();
    p.MissLimit = -1;
    p.OnTimeout = TimeoutRule::Resend;
    p.MaxResends = 2;
    p.ResendCountSpansHeads = true;
    p.UpperCaseReplies = false;
    p.RebootNotice = "Initialising";
    p.RebootRule = WordMatch::Contains;
    p.OnReboot = EnginePolicy::RebootKind::Requery;
    return p;
}

void identifyMixer(Rig& r)
{
    r.engine.Connect();
    r.tick();
    r.answer("UID:LX-190\r");
    r.link.writes.clear();
}
} // namespace

void TestEngine::timeoutHookTakesTheTimeout()
{
    Rig r(mixerLike());
    identifyMixer(r);
    int asked = 0;
    // Three periods are the hook's; the fourth time-out takes the policy's course.
    r.engine.setTimeoutHook([&] {
        ++asked;
        if (asked > 3) return false;
        r.engine.startReplyTimeout();
        return true;
    });
    r.engine.QueueCommand("DWN:");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DWN:\r\n"));
    r.clock.advance(3 * 4000 + 100);
    QCOMPARE(asked, 3);
    QCOMPARE(r.link.takeWire(), QByteArray());   // never sent again meanwhile
    QVERIFY(r.log.filter("Tx Timeout").isEmpty());
    QCOMPARE(r.engine.queue(), QStringList{"DWN:"});
    r.clock.advance(4000);
    QCOMPARE(asked, 4);
    QVERIFY(r.log.contains("0|Tx Timeout : DWN:"));
}

void TestEngine::joinedEntryEndingInCr()
{
    Rig r(mixerLike());
    identifyMixer(r);
    QVERIFY(r.engine.QueueBatch({"CHS:1?", "PFL:1?"}, true));
    QVERIFY(!r.engine.QueueBatch({"CHS:1?\r"}, true));
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("CHS:1?\rPFL:1?\r\r\n"));
    QCOMPARE(r.log.filter("Tx: ").last(), QString("0|Tx: CHS:1?\rPFL:1?\r"));
    // An empty line inside a batch only where the caller keeps it.
    QVERIFY(!r.engine.QueueBatch({"EEP:1,1", "", "OPM:0"}, true));
    QVERIFY(r.engine.QueueBatch({"EEP:1,1", "", "OPM:0"}, true, true));
    QCOMPARE(r.engine.queue().last(), QString("EEP:1,1\r\rOPM:0\r"));
}

void TestEngine::releasePredicateForEveryHead()
{
    EnginePolicy p = mixerLike();
    bool allow = true;
    QStringList asked;
    const auto rule = [&](const QString& head) {
        asked << head;
        return allow;
    };
    p.BatchCompleteAnyHead = true;
    Rig r(p);
    // Set once the engine exists (the rule reads the panel's state).
    r.engine.setBatchComplete(rule);
    r.engine.setPanelRows({DispatchRow::beginsWith({"MFQ:"}, [](const QString& line, const QString&) {
        return line.startsWith("MFQ:") ? Verdict::Accept : Verdict::Reject;
    })});
    identifyMixer(r);
    QCOMPARE(asked, QStringList{"UID:"});   // the identity too
    allow = false;
    asked.clear();
    r.engine.QueueCommand("MFQ:?");
    r.tick();
    r.link.feed("MFQ:1\r");
    // A single command held back like a batch: still outstanding.
    QCOMPARE(asked, QStringList{"MFQ:?"});
    QCOMPARE(r.engine.queue(), QStringList{"MFQ:?"});
    QVERIFY(r.engine.replyOutstanding());
    allow = true;
    r.link.feed("MFQ:1\r");
    QVERIFY(r.engine.queue().isEmpty());
    QVERIFY(!r.engine.replyOutstanding());
    // Off (the default), single commands never ask.
    EnginePolicy q = p;
    q.BatchComplete = rule;
    q.BatchCompleteAnyHead = false;
    allow = false;
    asked.clear();
    Rig plain(q);
    plain.engine.setPanelRows({DispatchRow::beginsWith({"MFQ:"}, [](const QString&, const QString&) {
        return Verdict::Accept;
    })});
    identifyMixer(plain);
    plain.engine.QueueCommand("MFQ:?");
    plain.tick();
    plain.link.feed("MFQ:1\r");
    QVERIFY(asked.isEmpty());
    QVERIFY(plain.engine.queue().isEmpty());
}

void TestEngine::resendCountAcrossHeads_data()
{
    QTest::addColumn<bool>("spans");
    QTest::addColumn<int>("secondSends");
    QTest::newRow("count runs on: the next head goes at its first time-out") << true << 1;
    QTest::newRow("own count: the next head is sent three times") << false << 3;
}

void TestEngine::resendCountAcrossHeads()
{
    QFETCH(bool, spans);
    QFETCH(int, secondSends);
    EnginePolicy p = mixerLike();
    p.ResendCountSpansHeads = spans;
    Rig r(p);
    r.engine.setPanelRows({DispatchRow::beginsWith({"MFQ:", "CON:"}, [](const QString& line, const QString&) {
        return line.startsWith("ACK:") ? Verdict::Accept : Verdict::Reject;
    })});
    identifyMixer(r);
    r.engine.QueueCommand("MFQ:1");
    r.engine.QueueCommand("CON:1,1,2");
    // Nothing answers: three sends of the first head, then the second.
    for (int i = 0; i < 12 && !r.engine.queue().isEmpty(); ++i) r.clock.advance(4000);
    QVERIFY(r.engine.queue().isEmpty());
    QCOMPARE(r.log.filter(QRegularExpression("Tx: MFQ:1$")).size(), 3);
    QCOMPARE(r.log.filter(QRegularExpression("Tx Timeout : MFQ:1$")).size(), 3);
    QCOMPARE(r.log.filter(QRegularExpression("Tx: CON:1,1,2$")).size(), secondSends);
    QVERIFY(r.engine.isOpen());   // time-outs never close the link
    // An accepted reply gives the next head its three sends again.
    r.engine.QueueCommand("MFQ:2");
    r.tick();
    r.link.feed("ACK:\r");
    QVERIFY(r.engine.queue().isEmpty());
    r.engine.QueueCommand("MFQ:3");
    for (int i = 0; i < 12 && !r.engine.queue().isEmpty(); ++i) r.clock.advance(4000);
    QCOMPARE(r.log.filter(QRegularExpression("Tx: MFQ:3$")).size(), 3);
}

void TestEngine::rebootNoticeRequeries()
{
    Rig r(mixerLike());
    QStringList seen;
    r.engine.setPanelRows({DispatchRow::beginsWith({"MFQ:"}, [&seen](const QString& line, const QString&) {
        seen << line;
        return Verdict::Accept;
    })});
    QSignalSpy reset(&r.engine, &DeviceEngine::deviceInfoReset);
    identifyMixer(r);
    r.engine.QueueCommand("MFQ:1");
    r.engine.QueueCommand("MFQ:2");
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("MFQ:1\r\n"));
    // The notice anywhere in a line; the complete line behind it goes too.
    r.link.feed("K2 Initialising...\rMFQ:1,1\rMFQ:");
    QVERIFY(seen.isEmpty());
    QVERIFY(r.engine.rxBuffer().isEmpty());
    QCOMPARE(r.engine.queue(), (QStringList{"MFQ:2", "UID:"}));
    QVERIFY(r.engine.identified());
    QVERIFY(!r.engine.replyOutstanding());
    QCOMPARE(reset.count(), 0);
    QVERIFY(r.log.filter("Initialising").isEmpty());
    QVERIFY(r.log.filter("Rebooted!").isEmpty());
    // The rest of the queue goes on, then the unit is asked who it is.
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("MFQ:2\r\n"));
}

void TestEngine::tickStartsBeforeSendDecision()
{
    Rig r(mixerLike());
    identifyMixer(r);
    QList<int> wiresAtStart;
    QObject::connect(&r.engine, &DeviceEngine::tickStarting,
                     [&](bool open) { wiresAtStart << (open ? int(r.link.writes.size()) : -1); });
    r.engine.QueueCommand("MFQ:1");
    r.engine.StatusTimerTimer();
    QCOMPARE(wiresAtStart, QList<int>{0});
    QCOMPARE(r.link.writes.size(), 1);
    // Also in a tick that received text holds back.
    r.link.feed("X");
    r.engine.StatusTimerTimer();
    QCOMPARE(wiresAtStart.size(), 2);
    r.engine.Disconnect();
    r.engine.StatusTimerTimer();
    QCOMPARE(wiresAtStart.last(), -1);
}

void TestEngine::queueDrained()
{
    Rig r;
    QSignalSpy drained(&r.engine, &DeviceEngine::queueDrained);
    identify(r);
    const int afterChain = drained.count();
    r.engine.QueueCommand("MFQ:1");
    r.engine.QueueCommand("MFQ:0");
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    r.link.feed("ACK:\r");
    QCOMPARE(drained.count(), afterChain);
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    r.clock.advance(4000);   // the last one times out and is dropped
    QCOMPARE(drained.count(), afterChain + 1);
}

// A head settled by a reply is named after it left the queue; one dropped
// after its time-out is not.
void TestEngine::headAcceptedNamesOnlyAnsweredHeads()
{
    Rig r;
    identify(r);
    QStringList accepted;
    // Each with the queue's length at the time: the head is gone already.
    QObject::connect(&r.engine, &DeviceEngine::headAccepted,
                     [&](const QString& head) { accepted << head + "|" + QString::number(r.engine.queue().size()); });
    r.engine.QueueCommand("MFQ:1");
    r.engine.QueueCommand("MFQ:0");
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    r.link.feed("ACK:\r");
    QCOMPARE(accepted, QStringList{"MFQ:1|1"});
    QCOMPARE(r.engine.queue(), QStringList{"MFQ:0"});
    QSignalSpy timedOut(&r.engine, &DeviceEngine::headTimedOut);
    r.engine.IndicatorTimerTimer();
    r.engine.StatusTimerTimer();
    r.clock.advance(4000);
    QVERIFY(timedOut.count() > 0);
    QCOMPARE(accepted, QStringList{"MFQ:1|1"});
}

namespace {
// A link that takes its time to connect, as TCP does.
class SlowLink : public FakeTransport {
public:
    State state() const override { return m_connecting ? State::Connecting : FakeTransport::state(); }
    bool open() override
    {
        m_connecting = true;
        emit connecting();
        return true;
    }
    void complete(bool ok)
    {
        m_connecting = false;
        if (ok) FakeTransport::open();
        else reportError(61, "Connection refused");
    }

private:
    bool m_connecting = false;
};
} // namespace

void TestEngine::asynchronousLink()
{
    Rig r;
    SlowLink slow;
    QSignalSpy errors(&r.engine, &DeviceEngine::linkError);
    r.engine.setTransport(&slow);
    r.engine.Connect();
    r.tick();
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Connecting);
    QVERIFY(slow.writes.isEmpty());
    slow.complete(false);
    QCOMPARE(errors.count(), 1);
    QVERIFY(r.log.contains("2|Connection refused"));
    r.tick();
    QCOMPARE(r.engine.linkLabel(), DeviceEngine::LinkLabel::Disconnected);

    r.engine.Connect();
    slow.complete(true);
    r.tick();
    QCOMPARE(slow.wire(), QByteArray("UID:\r\n"));
    // The old link is closed and hears nothing more.
    QVERIFY(!r.link.isOpen());
}

void TestEngine::missesMatchedByPrefix_data()
{
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<bool>("closed");
    QTest::newRow("polls and a modifier write") << QStringList{"SRQ:", "MOD:0,1", "LCK:"} << true;
    QTest::newRow("a write of another word is no miss") << QStringList{"SRQ:", "BSL:01", "LCK:"} << false;
    QTest::newRow("a poll word with a value is no miss") << QStringList{"SRQ:", "SRQ:1", "MOD:5,0"} << false;
}

void TestEngine::missesMatchedByPrefix()
{
    QFETCH(QStringList, heads);
    QFETCH(bool, closed);
    EnginePolicy p = lx190Like();
    p.PollWords.clear();
    p.MissWords = {"SRQ:", "LCK:"};
    p.MissPrefixes = {"MOD:"};
    Rig r(p);
    identify(r);
    for (const QString& h : heads) r.engine.QueueCommand(h);
    for (int i = 0; i < heads.size(); ++i) r.clock.advance(4250);
    QCOMPARE(!r.link.isOpen(), closed);
    QCOMPARE(r.engine.missCount(), closed ? 3 : 2);
}

void TestEngine::identityCheckLeavesHead()
{
    EnginePolicy p = lx190Like();
    p.ModelId = {"PV"};
    p.ModelRule = ModelMatch::StartsWith;
    p.IdentChain.clear();
    p.PollWords.clear();
    Rig r(p);
    QStringList asked;
    r.engine.setIdentityCheck([&](const QString& id) {
        asked << id;
        if (id != "PV-310") return false;
        r.engine.QueueCommand("VER:");   // queued ahead of the settle
        return true;
    });
    QSignalSpy complete(&r.engine, &DeviceEngine::identificationComplete);
    r.engine.Connect();
    r.tick();
    r.link.takeWire();
    r.link.feed("UID:PV-999\r");
    QVERIFY(r.engine.identified());
    QCOMPARE(r.engine.queue(), QStringList{"UID:"});   // left to its time-out
    QVERIFY(r.engine.replyOutstanding());
    QCOMPARE(complete.count(), 0);
    r.clock.advance(4250);                               // dropped; identified, so not asked again
    QVERIFY(r.log.contains("0|Tx Timeout : UID:"));
    QVERIFY(r.engine.queue().isEmpty());
    QVERIFY(r.engine.identified());
    r.engine.QueueCommand("UID:");                       // asked by hand
    r.tick();
    r.link.feed("UID:PV-310\r");
    QCOMPARE(asked, (QStringList{"PV-999", "PV-310"}));
    QCOMPARE(r.engine.queue(), QStringList{"VER:"});
    QVERIFY(!r.engine.replyOutstanding());
}

void TestEngine::keepUnansweredHeadWithCap()
{
    EnginePolicy p = lx190Like();
    p.PollWords.clear();
    Rig r(p);
    identify(r);
    r.engine.setKeepUnanswered(true, 2);
    r.engine.QueueCommand("DWN:");
    r.tick();
    // Two time-outs keep the head and send it again, silently and uncounted.
    r.clock.advance(4000);
    r.tick();
    r.clock.advance(4000);
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("DWN:\r\nDWN:\r\nDWN:\r\n"));
    QCOMPARE(r.engine.queue(), QStringList{"DWN:"});
    QVERIFY(!r.log.contains("0|Tx Timeout : DWN:"));
    // The third time-out takes the ordinary course.
    r.clock.advance(4000);
    QVERIFY(r.log.contains("0|Tx Timeout : DWN:"));
    QVERIFY(r.engine.queue().isEmpty());
    // An accepted reply starts the count afresh; off, a head goes at once.
    r.engine.QueueCommand("DWN:");
    r.tick();
    r.clock.advance(4000);
    r.tick();
    r.link.feed("ACK:\r");
    r.engine.QueueCommand("UPX:");
    r.tick();
    r.clock.advance(4000);
    r.clock.advance(4000);
    QCOMPARE(r.engine.queue(), QStringList{"UPX:"});
    r.engine.setKeepUnanswered(false, 0);
    r.tick();
    r.clock.advance(4000);
    QVERIFY(r.engine.queue().isEmpty());
}

// The network units' points: the model is the identity's first field, the
// head is upper-cased only to pick its row (the queued entry and its re-sends
// keep their case, the reply line keeps its own), and metadata lines are
// logged as other traffic while polls stay polling traffic.
void TestEngine::networkUnitPoints()
{
    EnginePolicy p;
    p.StatusTick = 200;
    p.ReplyTimeout = 10000;
    p.ModelId = {"LX-210"};
    p.ModelFieldEnd = QLatin1Char(',');
    p.IdentFollowUps = {"SER:"};
    p.UpperCaseReplies = false;
    p.UpperCaseHeadToPick = true;
    p.OnTimeout = TimeoutRule::Resend;
    p.MaxResends = -1;
    p.Resend = ResendWhen::AtOnce;
    p.AckReplies = {"ACK:", "NAK:", "ERR:"};
    p.JudgeOnlyOutstanding = true;
    p.PollLogWords = {"SRQ"};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = {"SRQ", "DRQ"};
    p.StatusRule = WordMatch::Contains;
    p.EventLogWords = {"DMS", "CMS", "AMS", "PMR"};
    p.RebootNotice.clear();
    Rig r(p);
    QStringList seen;
    r.engine.addPanelRow(DispatchRow::is({"SER:"}, [&](const QString& line, const QString& head) {
        seen << head + "|" + line;
        return line.startsWith("SER:") ? Verdict::Accept : Verdict::Reject;
    }));
    r.engine.addPanelRow(DispatchRow::beginsWith({"PMR:", "SRQ:"}, [](const QString& line, const QString& head) {
        return line.startsWith(head.left(4)) ? Verdict::Accept : Verdict::Reject;
    }));
    QSignalSpy identity(&r.engine, &DeviceEngine::identityReply);
    QSignalSpy wrong(&r.engine, &DeviceEngine::wrongDevice);
    r.engine.Connect();
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("UID:\r\n"));
    r.answer("UID:LX-210,2.1\r");
    QCOMPARE(identity.value(0).value(0).toString(), QString("LX-210"));
    QCOMPARE(wrong.size(), 0);
    QCOMPARE(r.link.takeWire(), QByteArray("SER:\r\n"));
    r.answer("ser:1\r");   // the line keeps its case: the row refuses it
    QCOMPARE(seen, QStringList{"SER:|ser:1"});
    QCOMPARE(r.engine.queue(), QStringList{"SER:"});
    r.answer("SER:123456\r");
    QVERIFY(r.engine.queue().isEmpty());

    // A command typed in lower case goes out, and again at its time-out, as typed.
    r.engine.QueueCommand("dms:");
    r.tick();
    r.clock.advance(10000);
    QCOMPARE(r.link.takeWire(), QByteArray("dms:\r\ndms:\r\n"));
    QVERIFY(r.log.contains("0|Tx: dms:"));   // the words are looked for as written
    r.answer("ERR:4\r");
    QVERIFY(r.engine.queue().isEmpty());
    r.engine.QueueCommand("PMR:3,2");
    r.engine.QueueCommand("SRQ:0");
    r.tick();
    r.answer("PMR:1,2\r");
    r.answer("SRQ:0,1\r");
    for (const char* line : {"2|Tx: PMR:3,2", "2|Rx: PMR:1,2", "3|Tx: SRQ:0", "3|Rx: SRQ:0,1", "0|Tx: SER:",
                             "1|Rx: SER:123456", "0|Tx Timeout : dms:"})
        QVERIFY2(r.log.contains(line), line);

    // A line that comes before the head went out answers nothing.
    r.link.takeWire();
    r.engine.QueueCommand("WFL:1");
    r.link.feed("ACK:\r");
    QCOMPARE(r.engine.queue(), QStringList{"WFL:1"});
    r.tick();
    QCOMPARE(r.link.takeWire(), QByteArray("WFL:1\r\n"));
    r.answer("ACK:\r");
    QVERIFY(r.engine.queue().isEmpty());

    // Another model in the first field closes the link.
    Rig other(p);
    other.engine.Connect();
    other.tick();
    QSignalSpy wrong2(&other.engine, &DeviceEngine::wrongDevice);
    other.answer("UID:LX-220,LX-210\r");
    QCOMPARE(wrong2.value(0).value(0).toString(), QString("LX-220"));
    QVERIFY(!other.link.isOpen());
}

// The network panels' time-out rules: re-sent at once and unlogged for as
// long as the link is up (LX-210), dropped at the first time-out (LX-220),
// re-sent once and then dropped (LX-290).
void TestEngine::networkTimeoutRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("maxResends");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("headLeft");
    QTest::newRow("for ever") << int(TimeoutRule::Resend) << -1
                              << QByteArray("WFL:1\r\nWFL:1\r\nWFL:1\r\nWFL:1\r\n") << true;
    QTest::newRow("dropped") << int(TimeoutRule::Drop) << 0 << QByteArray("WFL:1\r\nSRQ:0\r\n") << false;
    QTest::newRow("once, then dropped") << int(TimeoutRule::Resend) << 1
                                        << QByteArray("WFL:1\r\nWFL:1\r\nSRQ:0\r\n") << false;
}

void TestEngine::networkTimeoutRules()
{
    QFETCH(int, rule);
    QFETCH(int, maxResends);
    QFETCH(QByteArray, wire);
    QFETCH(bool, headLeft);
    EnginePolicy p;
    p.StatusTick = 200;
    p.ReplyTimeout = 10000;
    p.ModelId = {"LX-210"};
    p.OnTimeout = TimeoutRule(rule);
    p.MaxResends = maxResends;
    p.Resend = ResendWhen::AtOnce;
    p.MissLimit = -1;
    p.RebootNotice.clear();
    Rig r(p);
    r.engine.Connect();
    r.tick();
    r.answer("UID:LX-210\r");
    r.link.takeWire();
    r.engine.QueueCommand("WFL:1");
    r.engine.QueueCommand("SRQ:0");
    r.tick();
    for (int i = 0; i < 3; ++i) r.clock.advance(10000);
    QCOMPARE(r.link.takeWire().left(wire.size()), wire);
    QCOMPARE(r.engine.queue().contains("WFL:1"), headLeft);
    QCOMPARE(r.log.filter("Tx: WFL:1").size(), 1);
}

VOK_TEST_MAIN(TestEngine)
} // namespace tst_engine

#include "tst_engine.moc"
