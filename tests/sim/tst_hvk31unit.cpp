// The simulated HVK-31 from a loopback TCP client: identification of each
// model and of the boot loader, call states, the answers to "TEL:", the
// parameter dump and its pace, user set names and the restart notice.
#include "sim/tcptestlink.h"
#include "sim/models/hvk31.h"
#include "sim/simmodels.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_hvk31unit {

namespace {
// Builds the unit through the registry by the "hvk31" name and casts it down to Hvk31Unit, so that
// name and the class must stay matched. Extra holds the row's "key=value" knobs.
std::unique_ptr<Hvk31Unit> makeUnit(const QStringList& extra)
{
    SimModelOptions options;
    options.extra = extra;
    return std::unique_ptr<Hvk31Unit>(static_cast<Hvk31Unit*>(SimModels::create("hvk31", options)));
}
} // namespace

class tst_Hvk31Unit : public QObject {
    Q_OBJECT
private slots:
    void conversation_data();
    void conversation();
    void dumpIsPacedByTheRate();
    void restartNoticeEndsTheDump();
};

void tst_Hvk31Unit::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QByteArray>>("asked");
    QTest::addColumn<QByteArray>("expected");
    // Every identification row sends these five queries. In the boot loader, VER: is answered with
    // the boot code version, as BSV: is, and the status reads 80.
    const QList<QByteArray> ident = {"UID:", "SER:", "VER:", "BSV:", "SRQ:"};
    QTest::newRow("HVK-31") << QStringList{} << ident
                            << QByteArray("UID:HVK-31\r\nSER:310001\r\nVER:1.45\r\nBOOT:1.02\r\nSTA:02\r\n");
    QTest::newRow("HVK-41W ringing") << QStringList{"model=HVK-41W", "state=03"} << ident
                                     << QByteArray("UID:HVK-41W\r\nSER:310001\r\nVER:1.45\r\nBOOT:1.02\r\nSTA:03\r\n");
    QTest::newRow("boot loader") << QStringList{"model=HVK-41M", "boot=1"} << ident
                                 << QByteArray("UID:HVK-41M\r\nSER:310001\r\nBOOT:1.02\r\nBOOT:1.02\r\nSTA:80\r\n");
    // The dial is acknowledged and leaves the call state at 04, and CLR: brings it back to 02.
    QTest::newRow("dial, hang up") << QStringList{"state=04"} << QList<QByteArray>{"TEL:0123", "SRQ:", "CLR:", "SRQ:"}
                                   << QByteArray("ACK:\r\nSTA:04\r\nACK:\r\nSTA:02\r\n");
    QTest::newRow("no line") << QStringList{"tel=noline"} << QList<QByteArray>{"TEL:0123", "SRQ:"}
                             << QByteArray("ERR:08\r\nSTA:02\r\n");
    QTest::newRow("refused dial") << QStringList{"tel=nak"} << QList<QByteArray>{"TEL:0123"} << QByteArray("NAK:\r\n");
    // While ringing (03), the first ANS: is acknowledged and moves the call to 04. The second ANS:
    // then finds no ringing and gets NAK:.
    QTest::newRow("answer only while ringing") << QStringList{"state=03"} << QList<QByteArray>{"ANS:", "ANS:", "SRQ:"}
                                               << QByteArray("ACK:\r\nNAK:\r\nSTA:04\r\n");
    QTest::newRow("settings mode") << QStringList{} << QList<QByteArray>{"SET:", "SRQ:"} << QByteArray("ACK:\r\nSTA:05\r\n");
    // Set names 1 and 6 are answered with their names, but RUN:7 gets ERR:.
    QTest::newRow("set names") << QStringList{} << QList<QByteArray>{"RUN:1", "RUN:6", "RUN:7"}
                               << QByteArray("UN1:Studio\r\nUN6:Spare\r\nERR:\r\n");
    QTest::newRow("restart") << QStringList{"state=04"} << QList<QByteArray>{"RET:", "SRQ:"}
                             << QByteArray("INIT\r\nSTA:02\r\n");
}

void tst_Hvk31Unit::conversation()
{
    QFETCH(QStringList, options);
    QFETCH(QList<QByteArray>, asked);
    QFETCH(QByteArray, expected);
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit(options);
    QVERIFY(unit);
    unit->attach(&link.port);
    // The panel ends its lines LF CR; the unit takes them as one line each.
    QByteArray bytes;
    for (const QByteArray& l : asked) bytes += l + "\n\r";
    link.send(bytes);
    QTRY_COMPARE(link.fromUnit, expected);
    // The received count must equal the number of lines sent, so each LF CR pair has to end
    // exactly one line.
    QCOMPARE(unit->received().size(), asked.size());
}

void tst_Hvk31Unit::dumpIsPacedByTheRate()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit({"dump-baud=2400"});
    qint64 now = 0;
    // The dump reads its time from this clock. The test moves now by hand, and each pumpDump()
    // call sends only the lines that are due by then.
    unit->dumpClock = [&now] { return now; };
    unit->params[123] = 0x00FF;
    unit->attach(&link.port);
    link.ask(*unit, {"RDP:"});
    // 11 characters a line at 10 bits each: 45.8 ms a line at 2400 baud.
    QCOMPARE(unit->dumpLineMs(), 11 * 10 * 1000.0 / 2400);
    now = 1000;
    unit->pumpDump();
    // At 45.83 ms a line, 1000 ms gives 21 whole lines and 4000 ms gives 87. At 11800 ms the count
    // would be 257, but the dump stops at its 256 lines, P000 to P255.
    QCOMPARE(unit->dumpLinesSent(), 21);
    now = 4000;
    unit->pumpDump();
    QCOMPARE(unit->dumpLinesSent(), 87);   // well short of the end after a reply time-out
    now = 11800;
    unit->pumpDump();
    QCOMPARE(unit->dumpLinesSent(), 256);
    QVERIFY(!unit->dumping());
    QTRY_VERIFY(link.fromUnit.endsWith("P255:0000\r\n"));
    // Unset parameters read 0000, and only P123 was set, to 00FF. Every line ends in CR LF, so
    // exactly 256 endings means no other line was sent.
    QVERIFY(link.fromUnit.startsWith("P000:0000\r\nP001:0000\r\n"));
    QVERIFY(link.fromUnit.contains("\r\nP123:00FF\r\n"));
    QCOMPARE(link.fromUnit.count("\r\n"), 256);
}

void tst_Hvk31Unit::restartNoticeEndsTheDump()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit({});
    qint64 now = 0;
    unit->dumpClock = [&now] { return now; };
    unit->attach(&link.port);
    link.ask(*unit, {"RDP:"});
    now = 100;
    unit->pumpDump();
    const int sent = unit->dumpLinesSent();
    QVERIFY(sent > 0 && sent < 256);
    // The restart notice stops the dump. Moving the clock far past the dump's end therefore adds
    // no lines, and the output ends with INIT.
    unit->sendInit();
    now = 100000;
    unit->pumpDump();
    QCOMPARE(unit->dumpLinesSent(), sent);
    QTRY_VERIFY(link.fromUnit.endsWith("INIT\r\n"));
}

VOK_TEST_MAIN(tst_Hvk31Unit)

} // namespace tst_hvk31unit

#include "tst_hvk31unit.moc"
