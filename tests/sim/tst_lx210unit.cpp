// The simulated LX-210 from a loopback TCP client: identification, writes
// refused until the login, the boot loader, the sized download with the
// progress polls of a major-1 unit, and the knobs for joined replies and a
// dropped link.
#include "sim/models/lx210.h"
#include "sim/simmodels.h"
#include "sim/tcptestlink.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx210unit {

namespace {
std::unique_ptr<Lx210Unit> makeUnit(const QStringList& extra = {}, const QString& ver = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.ver = ver;
    return std::unique_ptr<Lx210Unit>(static_cast<Lx210Unit*>(SimModels::create("lx210", options)));
}

// Asks the lines and checks exactly what came back.
void expect(Lx210Unit& unit, TcpTestLink& link, const QList<QByteArray>& lines, const QByteArray& expected)
{
    link.fromUnit.clear();
    link.ask(unit, lines);
    QTRY_COMPARE(link.fromUnit, expected);
    QTest::qWait(20);
    QCOMPARE(link.fromUnit, expected);
}
} // namespace

class TestLx210Unit : public QObject {
    Q_OBJECT
private slots:
    void identificationAndLogin()
    {
        auto unit = makeUnit();
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        expect(*unit, link, {"UID:", "SER:", "VER:", "MAC:", "NOP:0", "NET:0", "NET:1"},
               "UID:LX-210\rSER:123456\rVER:2.1.10,1.4,3.2\rMAC:001122AABBCC\rNOP:0,1\r"
               "NET:0,192.168.1.20,255.255.255.0,192.168.1.1\rNET:1,10.1.2.3,255.0.0.0,10.0.0.1\r");
        // Writes wait for the login; a wrong password is refused.
        expect(*unit, link, {"WFL:1", "RWC:admin,wrong", "WFL:1"}, "NAK:\rNAK:\rNAK:\r");
        expect(*unit, link, {"RWC:admin,admin", "WFL:1", "SDB:"}, "ACK:\rACK:\rACK:\r");
        QCOMPARE(unit->writes(), QList<QByteArray>({"WFL:1"}));
    }

    void bootLoaderAndDownload_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QByteArray>("verReply");
        QTest::addColumn<bool>("progress");
        QTest::newRow("boot loader 1.05") << QStringList{"boot=1"} << QString() << QByteArray("VER:BOOT,1.05,B2\r")
                                          << true;
        QTest::newRow("firmware 2.x") << QStringList{} << QString() << QByteArray("VER:2.1.10,1.4,3.2\r") << false;
        QTest::newRow("firmware 1.x") << QStringList{} << QString("1.4.2") << QByteArray("VER:1.4.2,1.4,3.2\r")
                                      << true;
    }
    void bootLoaderAndDownload()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, ver);
        QFETCH(QByteArray, verReply);
        QFETCH(bool, progress);
        auto unit = makeUnit(options, ver);
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        expect(*unit, link, {"VER:"}, verReply);
        if (!unit->bootstrap) expect(*unit, link, {"DWN:00000010", "RWC:admin,admin"}, "NAK:\rACK:\r");
        // Two lines of 6 characters with CR LF: 16 bytes.
        expect(*unit, link, {"DWN:00000010"}, "ACK:\r");
        expect(*unit, link, {"ABCDEF", "123456"}, "");
        QCOMPARE(unit->firmwareLines(), QList<QByteArray>({"ABCDEF", "123456"}));
        QVERIFY(!unit->downloading());
        const QByteArray polled = progress ? "DWN:2,0,10\rDWN:2,8,10\rDWN:3,0,10\rDWN:3,8,10\rDWN:4,0,10\r"
                                             "DWN:4,8,10\rDWN:0,0,0\r"
                                           : "DWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\r"
                                             "DWN:0,0,0\rDWN:0,0,0\r";
        expect(*unit, link, QList<QByteArray>(7, "DWN:"), polled);
    }

    void knobs()
    {
        auto unit = makeUnit({"joined=SRQ:9", "drop=NOP:"});
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        expect(*unit, link, {"UID:"}, "UID:LX-210\r\nSRQ:9\r");
        link.ask(*unit, {"NOP:0"});
        QTRY_VERIFY(!unit->port()->isLinked());
    }
};

VOK_TEST_MAIN(TestLx210Unit)
} // namespace tst_lx210unit

#include "tst_lx210unit.moc"
