// The simulated desk monitor from a loopback TCP client: its start-up
// answers per model and in the boot loader, settings with and without the
// programming mode, the busy marks inside a reply and around the erase, and
// the firmware download.
#include "sim/models/hld.h"
#include "sim/simmodels.h"
#include "sim/tcptestlink.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_hldunit {

namespace {
// Builds the unit through the model registry by its "hld" name and casts the result down to
// HldUnit, so that name and the class must stay matched. Extra carries the "key=value" knobs a
// test row gives, and an empty uid is passed on as it is.
std::unique_ptr<HldUnit> makeUnit(const QStringList& extra, const QString& uid = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.uid = uid;
    return std::unique_ptr<HldUnit>(static_cast<HldUnit*>(SimModels::create("hld", options)));
}
} // namespace

class tst_HldUnit : public QObject {
    Q_OBJECT
private slots:
    void conversation_data();
    void conversation();
    void eraseHeldAndDownload();
};

// Each row gives the unit's knobs, an optional uid, the lines the client sends in order, and every
// byte the unit must send back, with the replies joined by their CR endings.
void tst_HldUnit::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("start-up, four TVs")
        << QStringList{} << QString()
        << QList<QByteArray>{"UID:?", "VER:?", "BSV:?", "SER:?", "DES:?", "POD:?", "MAP:?", "SRQ:?"}
        << QByteArray("UID:QN-R7T5\rVER:2.14\rBOOT:1.02\rSER:0012345\rDES:Edit Suite 4\rPOD:03\rMAP:0_1_2_3_4\r"
                      "STA:01_01_42\r");
    QTest::newRow("options model") << QStringList{} << "QN-R4T2M" << QList<QByteArray>{"UID:?", "OPT:?"}
                                   << QByteArray("UID:QN-R4T2M\rOPT:DA_0\r");
    QTest::newRow("boot loader") << QStringList{"boot=1"} << QString() << QList<QByteArray>{"UID:?", "VER:?"}
                                 << QByteArray("UID:QN-BOOT\rBOOT:1.02\r");
    QTest::newRow("slots: defined and empty")
        << QStringList{} << QString() << QList<QByteArray>{"IRP:0?", "IRP:1?", "IRS:0?"}
        << QByteArray("IRP:0:" + HldUnit::definedHeader("LIVINGROOM TV", "0012", 0x0104) + "\rIRP:1:"
                      + HldUnit::emptyHeader() + "\rIRS:0:" + HldUnit::sampleCodes() + "\r");
    // POD:=12 reads back as 0C, which is twelve written in two hex digits. MAP:2=7 replaces the
    // second field of 0_1_2_3_4, giving 0_7_2_3_4.
    QTest::newRow("settings kept") << QStringList{} << QString()
                                   << QList<QByteArray>{"POD:=12", "POD:?", "MAP:2=7", "MAP:?", "MON:=21_02", "SRQ:?"}
                                   << QByteArray("ACK:\rPOD:0C\rACK:\rMAP:0_7_2_3_4\rACK:\rSTA:21_01_82\r");
    QTest::newRow("power-on delay written as hex") << QStringList{"pod=hex"} << QString()
                                                   << QList<QByteArray>{"POD:=12", "POD:?"}
                                                   << QByteArray("ACK:\rPOD:12\r");
    // With prog=0 the description write is refused with ERR:5 and the serial write with a bare
    // ERR. CTL:=10 is still taken, and its 10 shows as the middle field of the status.
    QTest::newRow("no programming mode")
        << QStringList{"prog=0"} << QString() << QList<QByteArray>{"DES:=X", "WSN:=0000042", "CTL:=10", "SRQ:?"}
        << QByteArray("ERR:5\rERR\rACK:\rSTA:01_10_40\r");
    // The serial number write is acknowledged with ACK and no colon, and SER:? then reads the
    // written number back.
    QTest::newRow("serial number write") << QStringList{} << QString() << QList<QByteArray>{"WSN:=0000042", "SER:?"}
                                         << QByteArray("ACK\rSER:0000042\r");
    QTest::newRow("settings error") << QStringList{"err=4"} << QString() << QList<QByteArray>{"POD:=05"}
                                    << QByteArray("ERR:4\r");
    QTest::newRow("busy inside a reply") << QStringList{"split=1"} << QString() << QList<QByteArray>{"VER:?"}
                                         << QByteArray("VER:\x13" "2.14\x11\r");
}

void tst_HldUnit::conversation()
{
    QFETCH(QStringList, options);
    QFETCH(QString, uid);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, expected);
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit(options, uid);
    QVERIFY(unit);
    unit->attach(&link.port);
    link.ask(*unit, lines);
    // The wait, the 30 ms pause and the second compare together check that the whole reply arrives
    // and that nothing more follows it.
    QTRY_COMPARE(link.fromUnit, expected);
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, expected);
}

void tst_HldUnit::eraseHeldAndDownload()
{
    TcpTestLink link;
    QVERIFY(link.up());
    // With erase=hold, after DWN: the unit sends only the opening busy mark and holds the rest.
    // The closing mark and ACK: follow only once finishErase() is called.
    auto unit = makeUnit({"erase=hold"});
    unit->attach(&link.port);
    link.ask(*unit, {"DWN:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("\x13"));
    unit->finishErase();
    QTRY_COMPARE(link.fromUnit, QByteArray("\x13\x11" "ACK:\r"));
    // The record ":00000001FF" ends the download, so the count stops at two lines and the UID:?
    // that follows is answered as a query again.
    link.ask(*unit, {":10000000AA", ":00000001FF", "UID:?"});
    QCOMPARE(unit->firmwareLineCount(), 2);
    QVERIFY(!unit->downloading());
    QTRY_VERIFY(link.fromUnit.endsWith("UID:QN-R7T5\r"));
}

VOK_TEST_MAIN(tst_HldUnit)

} // namespace tst_hldunit

#include "tst_hldunit.moc"
