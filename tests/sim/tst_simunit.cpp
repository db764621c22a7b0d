// The simulated unit itself, driven from a loopback TCP client: line cutting,
// the script, reply shaping and the model registry. (Its pseudo-terminal end
// is exercised against the real serial component in tst_commport.)
#include "sim/models/generic.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_simunit {

// Each slot builds its own Link and SimUnit and attaches the unit before sending anything. Checks
// go through QTRY macros because bytes cross a real loopback socket and only arrive while the
// event loop runs.
class tst_SimUnit : public QObject {
    Q_OBJECT

    struct Link {
        // port is declared before client, and members are built in declaration order, so the
        // server is listening and its serverPort() is valid when the constructor connects to it.
        TcpUnitPort port;
        QTcpSocket client;
        // Collects every byte the unit sent across all readyRead signals, so tests compare the
        // whole transcript at once.
        QByteArray fromUnit;
        Link()
        {
            // Appends rather than assigns, because one reply can arrive split over several
            // readyRead signals.
            QObject::connect(&client, &QTcpSocket::readyRead, [this] { fromUnit += client.readAll(); });
            client.connectToHost(QHostAddress::LocalHost, port.serverPort());
        }
        // Both ends must agree: the client socket has connected and the port reports a linked
        // panel. Each wait is capped at 5000 ms, and && skips the second wait if the socket never
        // connects.
        bool up() { return client.waitForConnected(5000) && QTest::qWaitFor([this] { return port.isLinked(); }, 5000); }
        void send(const QByteArray& bytes)
        {
            client.write(bytes);
            // flush() pushes the bytes into the socket at once instead of waiting for the event
            // loop, so the unit sees them promptly.
            client.flush();
        }
    };

private slots:
    void linesAreCutAndRecordedWithTheirRawBytes_data();
    void linesAreCutAndRecordedWithTheirRawBytes();
    void scriptAnswersByCommandWord();
    void repliesAreShapedByDelayChunksCaseAndTerminator();
    void secondClientIsTurnedAwayAndDropEndsTheLink();
    void stoppedReadingHoldsBytesUntilResumed();
    void genericModelComesFromTheRegistry();
};

// The rows cover both terminator orders and a line torn across three writes. firstRaw is the first
// line together with the terminator bytes exactly as they arrived.
void tst_SimUnit::linesAreCutAndRecordedWithTheirRawBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("firstRaw");

    QTest::newRow("CR LF") << QList<QByteArray>{"UID:\r\nVER:\r\n"} << QStringList{"UID:", "VER:"}
                           << QByteArray("UID:\r\n");
    QTest::newRow("LF CR") << QList<QByteArray>{"SRQ:\n\rSER:\n\r"} << QStringList{"SRQ:", "SER:"}
                           << QByteArray("SRQ:\n\r");
    // "FR" + "Q:0A\r" + "\nMOD:01\r\n" still cut into two lines. The first line's CR and LF come
    // in different chunks, yet its raw record is "FRQ:0A\r\n".
    QTest::newRow("split mid-line") << QList<QByteArray>{"FR", "Q:0A\r", "\nMOD:01\r\n"}
                                    << QStringList{"FRQ:0A", "MOD:01"} << QByteArray("FRQ:0A\r\n");
}

void tst_SimUnit::linesAreCutAndRecordedWithTheirRawBytes()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, firstRaw);

    Link link;
    QVERIFY(link.up());
    SimUnit unit;
    unit.attach(&link.port);
    QSignalSpy spy(&unit, &SimUnit::lineReceived);
    for (const QByteArray& chunk : chunks) {
        link.send(chunk);
        // Waiting for each chunk to land before sending the next keeps the chunks as separate
        // reads, so the split row really tests reassembly.
        QTRY_VERIFY(unit.receivedBytes().endsWith(chunk));
    }
    QTRY_COMPARE(unit.receivedLines(), lines);
    // One lineReceived signal per cut line, no more and no fewer.
    QCOMPARE(spy.count(), lines.size());
    QCOMPARE(unit.received().first().raw, firstRaw);
    // receivedBytes keeps the stream untouched: the chunks concatenated, terminators included.
    QCOMPARE(unit.receivedBytes(), chunks.join());
}

void tst_SimUnit::scriptAnswersByCommandWord()
{
    Link link;
    QVERIFY(link.up());
    SimUnit unit;
    unit.attach(&link.port);
    unit.setReply("UID:", "UID:LX-190");
    unit.setReplies("SRQ:", {"SRQ:01", "FPS:00"});
    unit.setHandler("FRQ:", [](const QByteArray& line) { return QList<QByteArray>{"ACK:" + line.mid(4)}; });
    unit.setDefaultReply("ERR:");
    unit.setSilent("SER:", true);

    // In the transcript, lowercase "uid:" still matched the UID: reply and SRQ: sent both its
    // lines in order. The FRQ: handler echoed what follows the four-character word, and SER:
    // stayed silent yet was recorded. The unknown XYZ: got the default ERR:.
    link.send("uid:\r\nSRQ:\r\nFRQ:0A\r\nSER:\r\nXYZ:\r\n");
    QTRY_COMPARE(unit.receivedLines().size(), 5);
    QTRY_COMPARE(link.fromUnit, QByteArray("UID:LX-190\rSRQ:01\rFPS:00\rACK:0A\rERR:\r"));
    QCOMPARE(unit.countReceived("SER:"), 1);

    // With no command word, the whole unit goes quiet. The line is still recorded, so the count
    // reaches 2, but no second UID: reply goes out.
    unit.setSilent(true);
    link.send("UID:\r");
    QTRY_COMPARE(unit.countReceived("UID:"), 2);
    // The 50 ms pause gives a stray reply time to arrive before the count of replies is checked.
    QTest::qWait(50);
    QCOMPARE(link.fromUnit.count("UID:"), 1);
}

void tst_SimUnit::repliesAreShapedByDelayChunksCaseAndTerminator()
{
    Link link;
    QVERIFY(link.up());
    SimUnit unit;
    unit.attach(&link.port);
    unit.setReply("VER:", "VER:2.10");
    unit.setReplyTerminator("\r\n");
    unit.setLowerCaseReplies(true);
    unit.setReplyDelay(100);
    // Even with a delay, chunking and lower-casing, the panel must end up with the reply whole and
    // in order.
    unit.setChunking(3, 30);

    const qint64 asked = unit.elapsedMs();
    link.send("VER:\r\n");
    // Lower-casing applies to the reply text: "VER:2.10" goes out as "ver:2.10", followed by the
    // CR LF terminator set above.
    QTRY_COMPARE(link.fromUnit, QByteArray("ver:2.10\r\n"));
    // Loose lower bound only: the delay must have been applied at all.
    QVERIFY(unit.elapsedMs() - asked >= 100);
    // sentBytes records exactly what went out, after the shaping.
    QCOMPARE(unit.sentBytes(), QByteArray("ver:2.10\r\n"));

    // Unsolicited and raw bytes go out at once, in order.
    unit.setReplyTerminator("\r");
    // sendLine appends the current terminator, now "\r"; sendRaw appends none. That gives 10 + 5 +
    // 2 = 17 bytes in total.
    unit.sendLine("INIT");
    unit.sendRaw(QByteArray("\x00\xff", 2));
    // The length is given explicitly because the literal holds a NUL byte, which would otherwise
    // end it early.
    QTRY_COMPARE(link.fromUnit, QByteArray("ver:2.10\r\nINIT\r\x00\xff", 17));
}

void tst_SimUnit::secondClientIsTurnedAwayAndDropEndsTheLink()
{
    Link link;
    QVERIFY(link.up());
    SimUnit unit;
    unit.attach(&link.port);

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, link.port.serverPort());
    // The second client is closed and ends unconnected, while the first link stays up.
    QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(link.port.isLinked());

    // disconnectLink closes the first client. reconnectLink must succeed before a fresh client can
    // link again.
    unit.disconnectLink();
    QTRY_COMPARE(link.client.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(unit.reconnectLink());
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, link.port.serverPort());
    QVERIFY(again.waitForConnected(5000));
    QTRY_VERIFY(link.port.isLinked());
}

void tst_SimUnit::stoppedReadingHoldsBytesUntilResumed()
{
    Link link;
    QVERIFY(link.up());
    SimUnit unit;
    unit.attach(&link.port);
    // While reading is off, the bytes sit unread, so after 100 ms no line has been cut. Turning
    // reading back on delivers the held line.
    unit.setReading(false);
    link.send("UID:\r");
    QTest::qWait(100);
    QCOMPARE(unit.receivedLines(), QStringList());
    unit.setReading(true);
    QTRY_COMPARE(unit.receivedLines(), QStringList{"UID:"});
}

void tst_SimUnit::genericModelComesFromTheRegistry()
{
    QVERIFY(SimModels::names().contains("generic"));
    // An unknown model name yields null instead of a unit.
    QVERIFY(!SimModels::create("no-such-model", {}));

    Link link;
    QVERIFY(link.up());
    SimModelOptions options;
    options.uid = "LX-190";
    options.ser = "4711";
    std::unique_ptr<SimUnit> unit(SimModels::create("generic", options));
    QVERIFY(unit);
    unit->attach(&link.port);
    // The uid and ser options become the UID: and SER: answers. BSV: answers BOOT:1.00, MFQ:1 is
    // acknowledged, SRQ:? gets SRQ:00 and the unknown QQQ: gets ERR:.
    link.send("UID:\r\nSER:\r\nBSV:\r\nMFQ:1\r\nSRQ:?\r\nQQQ:\r\n");
    QTRY_COMPARE(link.fromUnit, QByteArray("UID:LX-190\rSER:4711\rBOOT:1.00\rACK:\rSRQ:00\rERR:\r"));
    // Only the write command lands in writes(); the read commands do not.
    QCOMPARE(static_cast<GenericUnit*>(unit.get())->writes(), QList<QByteArray>{"MFQ:1"});
}

VOK_TEST_MAIN(tst_SimUnit)
} // namespace tst_simunit

#include "tst_simunit.moc"
