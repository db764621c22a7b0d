// The links the engine talks over, against simulated units on this PC: the
// TCP transport on loopback (connect, refusal, hang-ups, byte order across
// reads, a unit that stops reading), the VOK_LANPORTS diversion, the choice
// of transport by port text, and the serial transport's events on a pty.
#include "link/lanportmap.h"
#include "link/linktransports.h"
#include "link/serialtransport.h"
#include "link/tcptransport.h"
#include "platform/serial/commport.h"
#include "sim/ptyport.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_tcptransport {

// Every event a transport gave, in order, and every byte it received.
struct Events {
    // One entry per event, in the order the signals fired; an error is logged as "error " followed
    // by its numeric code, so a test can compare the whole sequence at once.
    QStringList log;
    // Payloads are appended as they come, so a reply split over several reads compares equal to
    // the same reply delivered in one piece.
    QByteArray bytes;
    // Each lambda captures this, so the Events object has to stay at the same address for as long
    // as the transport can emit.
    explicit Events(EngineTransport& t)
    {
        QObject::connect(&t, &EngineTransport::connecting, [this] { log << QStringLiteral("connecting"); });
        QObject::connect(&t, &EngineTransport::connected, [this] { log << QStringLiteral("connected"); });
        QObject::connect(&t, &EngineTransport::disconnected, [this] { log << QStringLiteral("disconnected"); });
        QObject::connect(&t, &EngineTransport::errorOccurred,
                         [this](int code, const QString&) { log << QStringLiteral("error %1").arg(code); });
        QObject::connect(&t, &EngineTransport::received, [this](const QByteArray& b) { bytes += b; });
    }
    // Counts whole entries that match exactly, so count("error") would not match "error 1";
    // substring checks use log.filter instead.
    int count(const QString& what) const { return int(log.count(what)); }
};

// A loopback port nobody listens on.
quint16 deadPort()
{
    // Binding to port 0 lets the system pick a free port; the server closes when it goes out of
    // scope at return, leaving that port number with no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Lets late, wrong events show up before a test looks for their absence.
void settle() { QTest::qWait(50); }


class tst_TcpTransport : public QObject {
    Q_OBJECT

    // A simulated unit on 127.0.0.1 and a transport pointed at it.
    struct UnitLink {
        // Declaration order matters: port and unit exist before the constructor body attaches
        // them, and events is initialised from transport, which is already constructed because it
        // is declared earlier.
        TcpUnitPort port;
        SimUnit unit;
        TcpTransport transport;
        Events events{transport};
        UnitLink()
        {
            unit.attach(&port);
            transport.setAddress(QStringLiteral("127.0.0.1"));
            // The unit's server listens on a system-chosen port, so the transport learns it only
            // after the port object exists.
            transport.setPort(port.serverPort());
        }
        // Returns false if open() refuses outright, or if the transport side and the unit side do
        // not both report the link within 3 s.
        bool up()
        {
            // Both sides are checked because the transport can report Open before the unit's
            // server has accepted the connection.
            return transport.open()
                && QTest::qWaitFor([this] { return transport.isOpen() && port.isLinked(); }, 3000);
        }
    };

private slots:
    // VOK_LANPORTS is process-wide, so it is cleared before and after every test to stop a mapping
    // set by one test from diverting connections in the next.
    void init() { qunsetenv("VOK_LANPORTS"); }
    void cleanup() { qunsetenv("VOK_LANPORTS"); }

    void connectsAsynchronouslyAndTalks();
    void closeWhileConnectingEndsTheAttempt();
    void refusedConnectReportsAndStaysClosed();
    void openRefusesTextsWithoutAnAddress_data();
    void openRefusesTextsWithoutAnAddress();
    void unitHangingUpMidLine_data();
    void unitHangingUpMidLine();
    void bytesKeepTheirOrderAcrossReads();
    void unitThatStopsReadingIsHeldAtTheHighWaterMark();
    void lanPortsTargets_data();
    void lanPortsTargets();
    void lanPortsLeadToTheSimulatedUnit();
    void portTextChoosesTheTransport_data();
    void portTextChoosesTheTransport();
    void serialTransportEventsOnAPty();
};

void tst_TcpTransport::connectsAsynchronouslyAndTalks()
{
    UnitLink link;
    link.unit.setReply("UID:", "UID:LX-210");

    // open() returns true while the connection is still pending; the connect finishes later in the
    // event loop.
    QVERIFY(link.transport.open());
    // Nothing but "connecting" may happen inside open().
    QCOMPARE(link.events.log, QStringList{"connecting"});
    QCOMPARE(link.transport.state(), EngineTransport::State::Connecting);
    // While the state is Connecting, send() refuses instead of queueing the bytes.
    QVERIFY(!link.transport.send("UID:\r\n"));

    QTRY_COMPARE_WITH_TIMEOUT(link.events.log, (QStringList{"connecting", "connected"}), 3000);
    QCOMPARE(link.transport.state(), EngineTransport::State::Open);
    QVERIFY(link.transport.open()); // already open: no new attempt
    QVERIFY(link.transport.send("UID:\r\n"));
    // The unit answers with a CR-terminated line even though the command ended in CR LF, so the
    // expected bytes end in "\r" alone.
    QTRY_COMPARE_WITH_TIMEOUT(link.events.bytes, QByteArray("UID:LX-210\r"), 3000);
    QCOMPARE(link.unit.receivedLines(), QStringList{"UID:"});

    link.transport.close();
    link.transport.close();
    QCOMPARE(link.events.count("disconnected"), 1);
    QCOMPARE(link.transport.state(), EngineTransport::State::Closed);
    // The unit's server only notices the hang-up when its own event loop runs, so this has to wait
    // rather than check once.
    QTRY_VERIFY_WITH_TIMEOUT(!link.port.isLinked(), 3000);
    QVERIFY(!link.transport.send("UID:\r\n"));

    // The same transport connects again.
    QVERIFY(link.up());
    QCOMPARE(link.events.count("connected"), 2);
    QCOMPARE(link.events.count("disconnected"), 1);
}

void tst_TcpTransport::closeWhileConnectingEndsTheAttempt()
{
    UnitLink link;
    QSignalSpy linked(&link.port, &UnitPort::linked);
    QVERIFY(link.transport.open());
    link.transport.close();
    // This is checked right after close() with no wait, so close() during Connecting must emit
    // "disconnected" synchronously.
    QCOMPARE(link.events.log, (QStringList{"connecting", "disconnected"}));
    // Gives a late "connected" from the abandoned attempt time to appear; the log and the zero
    // linked count show that the attempt really ended.
    settle();
    QCOMPARE(link.events.log, (QStringList{"connecting", "disconnected"}));
    QCOMPARE(linked.count(), 0);
    QCOMPARE(link.transport.state(), EngineTransport::State::Closed);
}

void tst_TcpTransport::refusedConnectReportsAndStaysClosed()
{
    TcpTransport transport;
    Events events(transport);
    transport.setAddress(QStringLiteral("127.0.0.1"));
    transport.setPort(deadPort());

    QVERIFY(transport.open());
    // The error code carried by errorOccurred is the QAbstractSocket::SocketError value cast to
    // int.
    const QString refused = QStringLiteral("error %1").arg(int(QAbstractSocket::ConnectionRefusedError));
    // A refused connect logs only the error: no "connected" before it and no "disconnected" after
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(events.log, (QStringList{"connecting", refused}), 3000);
    QCOMPARE(transport.state(), EngineTransport::State::Closed);
    QCOMPARE(transport.lastErrorCode(), int(QAbstractSocket::ConnectionRefusedError));
    QVERIFY(!transport.lastError().isEmpty());
    // Closing what never opened says nothing.
    transport.close();
    settle();
    QCOMPARE(events.log, (QStringList{"connecting", refused}));
}

void tst_TcpTransport::openRefusesTextsWithoutAnAddress_data()
{
    QTest::addColumn<QString>("portText");
    QTest::newRow("empty") << QString();
    QTest::newRow("no address") << QStringLiteral("LAN1:");
    QTest::newRow("three parts") << QStringLiteral("LAN1:10.1.2");
    QTest::newRow("part above 255") << QStringLiteral("LAN1:10.1.2.256");
    QTest::newRow("host name") << QStringLiteral("LAN1:unit.example");
    QTest::newRow("hex part") << QStringLiteral("LAN1:0x7f.0.0.1");
}

void tst_TcpTransport::openRefusesTextsWithoutAnAddress()
{
    QFETCH(QString, portText);
    TcpTransport transport;
    Events events(transport);
    transport.setPortText(portText);
    // The address is checked inside open(): it returns false at once and logs only
    // HostNotFoundError, with no "connecting" first.
    QVERIFY(!transport.open());
    QCOMPARE(events.log, QStringList{QStringLiteral("error %1").arg(int(QAbstractSocket::HostNotFoundError))});
    QCOMPARE(transport.state(), EngineTransport::State::Closed);
}

void tst_TcpTransport::unitHangingUpMidLine_data()
{
    // "drop" and "reset" hang up from the simulated unit; "orderly" uses a bare server so the
    // final bytes and the close leave in a single handler.
    QTest::addColumn<QString>("how");
    QTest::newRow("unit drops the link") << "drop";
    QTest::newRow("unit resets with our bytes unread") << "reset";
    QTest::newRow("unit closes right after writing") << "orderly";
}

void tst_TcpTransport::unitHangingUpMidLine()
{
    QFETCH(QString, how);
    TcpTransport transport;
    Events events(transport);
    transport.setAddress(QStringLiteral("127.0.0.1"));

    if (how != QLatin1String("orderly")) {
        // These objects are scoped to the branch, so they are destroyed at its end, after the
        // transport has already reported the hang-up.
        TcpUnitPort port;
        SimUnit unit;
        unit.attach(&port);
        transport.setPort(port.serverPort());
        QVERIFY(transport.open());
        QTRY_VERIFY_WITH_TIMEOUT(transport.isOpen() && port.isLinked(), 3000);
        // An unterminated fragment still has to be delivered as it arrives; the transport does not
        // hold bytes back until a line ends.
        unit.sendRaw("VER:1.");
        QTRY_COMPARE_WITH_TIMEOUT(events.bytes, QByteArray("VER:1."), 3000);
        if (how == QLatin1String("reset")) {
            // Closing with unread input makes the kernel answer with a reset.
            unit.setReading(false);
            // Twelve bytes are queued that the unit will never read, so the drop below closes a
            // socket that still has unread input.
            QVERIFY(transport.send("UID:\r\nVER:\r\n"));
            // A short wait lets the bytes reach the unit's side before the drop; without it the
            // close could come before they arrive and no reset would follow.
            QTest::qWait(20);
        }
        port.drop();
        QTRY_COMPARE_WITH_TIMEOUT(events.count("disconnected"), 1, 3000);
    } else {
        // The last bytes and the hang-up come together, as from a unit that
        // answers and reboots.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The server is used as the context object, so the handler is disconnected when the server
        // is destroyed at the end of the branch.
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket* client = server.nextPendingConnection();
            client->write("ACK:\rVER:1.");
            // disconnectFromHost() writes out the pending bytes before closing, so the data and
            // the FIN reach the transport close together.
            client->disconnectFromHost();
        });
        transport.setPort(server.serverPort());
        QVERIFY(transport.open());
        QTRY_COMPARE_WITH_TIMEOUT(events.count("disconnected"), 1, 3000);
        // All bytes written before the hang-up are delivered, and the log shows no error entry
        // between "connected" and "disconnected".
        QCOMPARE(events.bytes, QByteArray("ACK:\rVER:1."));
        QCOMPARE(events.log, (QStringList{"connecting", "connected", "disconnected"}));
    }
    // Allows any second "disconnected" or late error to arrive before the checks below, which
    // expect exactly one hang-up report and nothing after it.
    settle();
    QCOMPARE(events.count("disconnected"), 1);
    QCOMPARE(events.log.last(), QStringLiteral("disconnected"));
    QCOMPARE(transport.state(), EngineTransport::State::Closed);
    // Whatever was still queued to the unit is dropped on hang-up, so nothing remains pending in
    // the closed transport.
    QCOMPARE(transport.bytesPending(), qint64(0));
    QVERIFY(!transport.send("UID:\r\n"));
    // Closing after the remote side has hung up must not report a second "disconnected".
    transport.close();
    QCOMPARE(events.count("disconnected"), 1);
}

void tst_TcpTransport::bytesKeepTheirOrderAcrossReads()
{
    UnitLink link;
    QVERIFY(link.up());
    // Counts received emissions, so the test can show the reply really came in pieces rather than
    // only checking the joined bytes.
    QSignalSpy reads(&link.transport, &EngineTransport::received);

    // Replies cut into 3-byte pieces with gaps: lines reach us split.
    link.unit.setChunking(3, 2);
    link.unit.setReply("SRQ:", "SRQ:0,1A,2B,3C");
    QVERIFY(link.transport.send("SRQ:\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.events.bytes, QByteArray("SRQ:0,1A,2B,3C\r"), 3000);
    // More than one emission proves that the chunking reached the transport and that the joined
    // bytes were rebuilt from several reads.
    QVERIFY(reads.count() > 1);

    // Several lines written at once: they may come joined, never reordered.
    link.events.bytes.clear();
    link.unit.setChunking(0, 0);
    link.unit.sendRaw("ACK:\rNAK:\rVER:2.01\r");
    QTRY_COMPARE_WITH_TIMEOUT(link.events.bytes, QByteArray("ACK:\rNAK:\rVER:2.01\r"), 3000);

    // And our own many small sends arrive whole and in order.
    link.unit.clearRecords();
    QByteArray expected;
    for (int i = 0; i < 200; ++i) {
        // The counter is written in upper-case hex, so lines vary in length: i = 10 gives
        // "WFL:A\r\n" and i = 199 gives "WFL:C7\r\n".
        const QByteArray line = "WFL:" + QByteArray::number(i, 16).toUpper() + "\r\n";
        QVERIFY(link.transport.send(line));
        expected += line;
    }
    // A byte-exact comparison of the whole stream catches a lost, repeated or reordered send in
    // one check.
    QTRY_COMPARE_WITH_TIMEOUT(link.unit.receivedBytes(), expected, 3000);
}

void tst_TcpTransport::unitThatStopsReadingIsHeldAtTheHighWaterMark()
{
    UnitLink link;
    QVERIFY(link.up());
    // The unit stops reading, so the kernel buffers fill first and then the transport's own
    // pending buffer grows.
    link.unit.setReading(false);

    const QByteArray chunk(16 * 1024, 'X');
    const qint64 mark = link.transport.highWaterMark();
    qint64 taken = 0;
    bool refused = false;
    QElapsedTimer clock;
    clock.start();
    // The kernel buffers on both ends take megabytes before our own buffer
    // starts to fill; the cap is only there so a fault cannot hang the test.
    while (!refused && taken < 256 * 1024 * 1024 && clock.elapsed() < 8000) {
        if (link.transport.send(chunk)) {
            taken += chunk.size();
            // A chunk is accepted while the pending bytes are not yet over the mark, so they can
            // pass it by at most one chunk: with mark - 1 pending, a 16384-byte chunk still goes
            // in and leaves mark + 16383.
            QVERIFY(link.transport.bytesPending() <= mark + chunk.size());
        } else {
            refused = true;
        }
        // The socket only moves bytes into the kernel when events run; without this the first
        // chunks would stay pending and refusal would come before the kernel buffers had filled.
        QCoreApplication::processEvents();
    }
    QVERIFY2(refused, qPrintable(QStringLiteral("%1 bytes taken without refusal").arg(taken)));
    // The refusal happens only after the pending bytes have passed the mark, not earlier.
    QVERIFY(link.transport.bytesPending() > mark);
    QVERIFY(link.transport.bytesPending() <= mark + chunk.size());
    QVERIFY(link.transport.isOpen());
    // Reaching the mark is not an error and the link stays open; filter matches the "error N"
    // entries by substring, which count() would not.
    QVERIFY(link.events.log.filter(QStringLiteral("error")).isEmpty());

    // Once the unit reads again everything taken arrives and sends go on.
    link.unit.setReading(true);
    // The long timeout covers draining everything accepted above, which may be many megabytes.
    QTRY_COMPARE_WITH_TIMEOUT(qint64(link.unit.receivedBytes().size()), taken, 8000);
    QCOMPARE(link.transport.bytesPending(), qint64(0));
    // Once the buffer is empty the transport accepts sends again.
    QVERIFY(link.transport.send(chunk));
}

void tst_TcpTransport::lanPortsTargets_data()
{
    // set says whether VOK_LANPORTS exists at all; an empty host means targetOf must return no
    // target.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("lanPorts");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");   // empty: no target
    QTest::addColumn<int>("port");

    // With the variable unset the unit is reached at its own address on the port passed in,
    // TcpTransport::kUnitPort, which these rows expect to be 31780.
    QTest::newRow("unset: the address itself") << false << QString() << "10.1.2.3" << "10.1.2.3" << 31780;
    // Leading zeros in the unit address are read as decimal, so "010" is 10.
    QTest::newRow("unset: leading zeros are decimal") << false << QString() << "010.001.002.003" << "10.1.2.3" << 31780;
    // A variable that is present but empty turns the diversion on with no entries, so even a valid
    // unit address gets no target instead of falling back to itself.
    QTest::newRow("set but empty: nothing") << true << QString() << "10.1.2.3" << QString() << 0;
    QTest::newRow("mapped to 127.0.0.1") << true << "10.1.2.3=127.0.0.1:40001" << "10.1.2.3" << "127.0.0.1" << 40001;
    QTest::newRow("other 127/8 address") << true << "10.1.2.3=127.4.5.6:40001" << "10.1.2.3" << "127.4.5.6" << 40001;
    QTest::newRow("IPv6 loopback") << true << "10.1.2.3=[::1]:40002" << "10.1.2.3" << "::1" << 40002;
    QTest::newRow("one of several") << true << "10.1.2.4=127.0.0.1:1;10.1.2.3=127.0.0.1:2" << "10.1.2.3"
                                    << "127.0.0.1" << 2;
    // For duplicate unit addresses the last valid entry wins.
    QTest::newRow("later entry wins") << true << "10.1.2.3=127.0.0.1:1;10.1.2.3=127.0.0.1:2" << "10.1.2.3"
                                      << "127.0.0.1" << 2;
    QTest::newRow("unmapped address") << true << "10.1.2.4=127.0.0.1:40001" << "10.1.2.3" << QString() << 0;
    QTest::newRow("non-loopback target ignored") << true << "10.1.2.3=192.168.1.7:40001" << "10.1.2.3"
                                                 << QString() << 0;
    QTest::newRow("non-loopback IPv6 ignored") << true << "10.1.2.3=[fe80::1]:40001" << "10.1.2.3" << QString() << 0;
    QTest::newRow("octal-looking loopback is no loopback") << true << "10.1.2.3=0177.0.0.1:40001" << "10.1.2.3"
                                                           << QString() << 0;
    QTest::newRow("host name target ignored") << true << "10.1.2.3=localhost:40001" << "10.1.2.3" << QString() << 0;
    // An invalid later entry is skipped rather than erasing the earlier one, so port 1 stays.
    QTest::newRow("non-loopback later entry keeps the good one")
        << true << "10.1.2.3=127.0.0.1:1;10.1.2.3=10.9.9.9:2" << "10.1.2.3" << "127.0.0.1" << 1;
    // Port 0, a port above 65535 and a missing port each make the entry invalid.
    QTest::newRow("port 0") << true << "10.1.2.3=127.0.0.1:0" << "10.1.2.3" << QString() << 0;
    QTest::newRow("port above 65535") << true << "10.1.2.3=127.0.0.1:70000" << "10.1.2.3" << QString() << 0;
    QTest::newRow("no port") << true << "10.1.2.3=127.0.0.1" << "10.1.2.3" << QString() << 0;
    // A unit text that is not an IPv4 address has no target, even with no diversion set.
    QTest::newRow("no unit address") << false << QString() << "unit.example" << QString() << 0;
}

void tst_TcpTransport::lanPortsTargets()
{
    QFETCH(bool, set);
    QFETCH(QString, lanPorts);
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    // When set is false the variable stays unset because init() cleared it.
    if (set)
        qputenv("VOK_LANPORTS", lanPorts.toLatin1());

    const std::optional<LanTarget> target = LanPortMap::targetOf(address, TcpTransport::kUnitPort);
    if (host.isEmpty()) {
        QVERIFY(!target);
        return;
    }
    QVERIFY(target);
    // Compared as QHostAddress, so "::1" matches however the target's address is stored.
    QCOMPARE(target->host, QHostAddress(host));
    QCOMPARE(int(target->port), port);
}

void tst_TcpTransport::lanPortsLeadToTheSimulatedUnit()
{
    TcpUnitPort port;
    SimUnit unit;
    unit.attach(&port);
    unit.setReply("UID:", "UID:LX-210");
    // Adds an entry for a different unit address to the environment, so the next line can show
    // that registering merges rather than replacing.
    TcpUnitPort::setLanPortEnvironment(QStringLiteral("10.1.2.4"), 1);
    port.registerAsLan(QStringLiteral("10.1.2.3"));
    // The default port 0 does not matter here because the address is mapped.
    const std::optional<LanTarget> neighbour = LanPortMap::targetOf(QStringLiteral("10.1.2.4"), 0);
    QVERIFY(neighbour && neighbour->port == 1); // registering kept the other entry

    auto transport = makeTransportFor(QStringLiteral("LAN1:10.1.2.3"));
    QVERIFY(transport);
    // The link text stays as typed even though the connection goes to the loopback target.
    QCOMPARE(transport->linkText(), QStringLiteral("LAN1:10.1.2.3"));
    Events events(*transport);
    QVERIFY(transport->open());
    QTRY_VERIFY_WITH_TIMEOUT(transport->isOpen() && port.isLinked(), 3000);
    QVERIFY(transport->send("UID:\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(events.bytes, QByteArray("UID:LX-210\r"), 3000);
    transport->close();

    // A unit address mapped only to somewhere off this PC is not reached at
    // all: the connect fails before any socket is made.
    qputenv("VOK_LANPORTS", "10.1.2.3=10.1.2.3:" + QByteArray::number(port.serverPort()));
    QSignalSpy linked(&port, &UnitPort::linked);
    events.log.clear();
    // Unlike a text with no address, open() still returns true here; the failure arrives as an
    // asynchronous error after "connecting".
    QVERIFY(transport->open());
    QTRY_COMPARE_WITH_TIMEOUT(events.log.size(), 2, 3000);
    QCOMPARE(events.log, (QStringList{"connecting",
                                      QStringLiteral("error %1").arg(int(QAbstractSocket::HostNotFoundError))}));
    QCOMPARE(transport->state(), EngineTransport::State::Closed);
    settle();
    // The unit's port never saw a connection, although the mapped port number was right.
    QCOMPARE(linked.count(), 0);
}

void tst_TcpTransport::portTextChoosesTheTransport_data()
{
    QTest::addColumn<QString>("portText");
    // The last five columns are used only by Serial rows.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("comPort");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");

    using K = TransportKind;
    QTest::newRow("serial") << "COM3:115200,7,N,2" << int(K::Serial) << 3 << int(br115200) << int(db7BITS)
                            << int(ptNONE) << int(sb2BITS);
    QTest::newRow("serial, lower-case parity") << "COM12:9600,8,o,1" << int(K::Serial) << 12 << int(br9600)
                                               << int(db8BITS) << int(ptODD) << int(sb1BITS);
    // Unusable parts fall back to defaults: no COM number gives port 1, the unsupported 76800
    // gives 19200, 9 data bits give 8, "X" gives even parity and a missing stop-bit part gives 1.
    QTest::newRow("serial, nothing usable") << "COM:76800,9,X" << int(K::Serial) << 1 << int(br19200)
                                            << int(db8BITS) << int(ptEVEN) << int(sb1BITS);
    // An empty rate falls back to 19200 while the remaining parts are still parsed.
    QTest::newRow("serial, rate missing") << "COM5:,5,M,1" << int(K::Serial) << 5 << int(br19200) << int(db5BITS)
                                          << int(ptMARK) << int(sb1BITS);
    QTest::newRow("network") << "LAN1:10.1.2.3" << int(K::Network) << 0 << 0 << 0 << 0 << 0;
    // The "COM" and "LAN" prefixes are matched case-sensitively, so lower-case texts choose no
    // transport.
    QTest::newRow("lower-case com") << "com3:19200,8,E,1" << int(K::None) << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("lower-case lan") << "lan1:10.1.2.3" << int(K::None) << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("empty") << QString() << int(K::None) << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("device path") << "/dev/ttyUSB0" << int(K::None) << 0 << 0 << 0 << 0 << 0;
}

void tst_TcpTransport::portTextChoosesTheTransport()
{
    QFETCH(QString, portText);
    QFETCH(int, kind);
    // The kind reported for the text must agree with the transport actually built from it.
    QCOMPARE(int(kindOfPortText(portText)), kind);

    QObject owner;
    // The transport has owner as its QObject parent and is also held by the unique_ptr; being
    // declared later, it is deleted first, and deleting a child detaches it from its parent.
    std::unique_ptr<EngineTransport> transport = makeTransportFor(portText, &owner);
    switch (TransportKind(kind)) {
    case TransportKind::None:
        QVERIFY(!transport);
        break;
    case TransportKind::Network: {
        auto* tcp = qobject_cast<TcpTransport*>(transport.get());
        QVERIFY(tcp);
        QCOMPARE(tcp->address(), portText.mid(5));
        QCOMPARE(tcp->port(), TcpTransport::kUnitPort);
        QCOMPARE(tcp->linkText(), portText);
        break;
    }
    case TransportKind::Serial: {
        auto* serial = qobject_cast<SerialTransport*>(transport.get());
        QVERIFY(serial);
        // These columns are fetched only in this branch, the only one that reads them.
        QFETCH(int, comPort);
        QFETCH(int, rate);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        const TCommPortDriver* port = serial->port();
        QCOMPARE(port->Port(), comPort);
        QCOMPARE(int(port->BaudRate()), rate);
        QCOMPARE(int(port->DataBits()), dataBits);
        QCOMPARE(int(port->Parity()), parity);
        QCOMPARE(int(port->StopBits()), stopBits);
        break;
    }
    }
    // Any transport that was built is parented to owner and starts Closed, without trying to open.
    if (transport) {
        QCOMPARE(transport->parent(), &owner);
        QCOMPARE(transport->state(), EngineTransport::State::Closed);
    }
}

void tst_TcpTransport::serialTransportEventsOnAPty()
{
    PtyPort pty;
    // Opening a pty can fail on some systems; the message then shows the reason.
    QVERIFY2(pty.isLinked(), qPrintable(pty.errorString()));
    SimUnit unit;
    unit.attach(&pty);
    unit.setReply("UID:", "UID:LX-290");
    // Registers the pty as COM5 in the COM map, so a "COM5:" text opens it.
    pty.registerAsCom(5);

    // The port text reaches the pty through the COM map.
    auto transport = makeTransportFor(QStringLiteral("COM5:19200,8,E,1"));
    QVERIFY(transport);
    Events events(*transport);
    QVERIFY(transport->open());
    // A serial open finishes inside open(): "connected" is emitted with no "connecting" before it,
    // unlike the TCP transport.
    QCOMPARE(events.log, QStringList{"connected"});
    QVERIFY(transport->isOpen());
    QVERIFY(transport->send("UID:\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(events.bytes, QByteArray("UID:LX-290\r"), 3000);
    transport->close();
    transport->close();
    QCOMPARE(events.log, (QStringList{"connected", "disconnected"}));
    QCOMPARE(transport->state(), EngineTransport::State::Closed);

    // A COM number the map does not know cannot open.
    auto missing = makeTransportFor(QStringLiteral("COM6:19200,8,E,1"));
    Events missingEvents(*missing);
    QVERIFY(!missing->open());
    QCOMPARE(missingEvents.log.size(), 1);
    // Only the "error" prefix is checked; the code itself is not fixed by this test.
    QVERIFY(missingEvents.log.first().startsWith(QLatin1String("error")));
    QVERIFY(!missing->lastError().isEmpty());
    QCOMPARE(missing->state(), EngineTransport::State::Closed);
    // Closing after a failed open emits nothing further.
    missing->close();
    QCOMPARE(missingEvents.log.size(), 1);
}

VOK_TEST_GUILESS_MAIN(tst_TcpTransport)
} // namespace tst_tcptransport

#include "tst_tcptransport.moc"
