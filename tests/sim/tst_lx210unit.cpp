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
// Builds the unit through the model factory. With extra and ver empty, the answers below show the
// model's default serial, version and network settings.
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
        // NET:0 and NET:1 report two different address sets.
        expect(*unit, link, {"UID:", "SER:", "VER:", "MAC:", "NOP:0", "NET:0", "NET:1"},
               "UID:LX-210\rSER:123456\rVER:2.1.10,1.4,3.2\rMAC:001122AABBCC\rNOP:0,1\r"
               "NET:0,192.168.1.20,255.255.255.0,192.168.1.1\rNET:1,10.1.2.3,255.0.0.0,10.0.0.1\r");
        // Writes wait for the login; a wrong password is refused.
        expect(*unit, link, {"WFL:1", "RWC:admin,wrong", "WFL:1"}, "NAK:\rNAK:\rNAK:\r");
        // Refused writes are not recorded, so writes() holds only the WFL:1 taken after the login.
        // SDB: without an argument is acknowledged but not recorded either.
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
    // The boot loader names itself in its VER: reply and takes DWN: without a login, while the
    // firmware refuses DWN: until RWC: succeeds.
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
        // bootstrap is read from the unit itself, so the boot-loader row skips the
        // refused-then-login step.
        if (!unit->bootstrap) expect(*unit, link, {"DWN:00000010", "RWC:admin,admin"}, "NAK:\rACK:\r");
        // Two lines of 6 characters with CR LF: 16 bytes.
        expect(*unit, link, {"DWN:00000010"}, "ACK:\r");
        // Firmware lines get no reply. With no further command, downloading() is already false
        // once the two lines, the announced 16 bytes, have arrived.
        expect(*unit, link, {"ABCDEF", "123456"}, "");
        QCOMPARE(unit->firmwareLines(), QList<QByteArray>({"ABCDEF", "123456"}));
        QVERIFY(!unit->downloading());
        // For a major-1 unit or the boot loader, each DWN: poll moves one step (2, 3, then 4, each
        // reported first with 0 and then with 8) and ends at DWN:0,0,0. 2.x firmware answers
        // DWN:0,0,0 every time.
        const QByteArray polled = progress ? "DWN:2,0,10\rDWN:2,8,10\rDWN:3,0,10\rDWN:3,8,10\rDWN:4,0,10\r"
                                             "DWN:4,8,10\rDWN:0,0,0\r"
                                           : "DWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\rDWN:0,0,0\r"
                                             "DWN:0,0,0\rDWN:0,0,0\r";
        expect(*unit, link, QList<QByteArray>(7, "DWN:"), polled);
    }

    // The status pages report the state, the writes change it and are
    // acknowledged; the firmware decides whether each output of page 1
    // carries the SD 24-bit field.
    void statusFollowsWrites_data()
    {
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QByteArray>("page1");
        const QByteArray a1 = "F000102030405060708090A0B0C0D0E0F01";
        const QByteArray a2 = "D000102030405060708090A0B0C0D0E0F01";
        // From 2.1.8 on, page 1 carries an extra 0 field between the two outputs and a trailing 1,
        // both of which 2.1.7 lacks.
        QTest::newRow("2.1.7") << "2.1.7" << "SRQ:1," + a1 + ",0," + a2 + ",4\r";
        QTest::newRow("2.1.8") << "2.1.8" << "SRQ:1," + a1 + ",0,0," + a2 + ",4,1\r";
        QTest::newRow("3.0.9") << "3.0.9" << "SRQ:1," + a1 + ",0,0," + a2 + ",4,1\r";
    }
    void statusFollowsWrites()
    {
        QFETCH(QString, ver);
        QFETCH(QByteArray, page1);
        auto unit = makeUnit({}, ver);
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        // The unit logs in first, because every write is refused before that.
        expect(*unit, link, {"RWC:admin,admin"}, "ACK:\r");
        expect(*unit, link, {"EME:1,1,0", "DEL:1,2,1", "SDB:1,1", "WCG:1,60", "WCG:19,0", "WOS:9,1A", "WDT:4,1"},
               QByteArray("ACK:\r").repeated(7));
        expect(*unit, link, {"SRQ:1"}, page1);
        expect(*unit, link, {"SRQ:4"}, "SRQ:4,3060303030303030303030303030303030303030303030303000\r");
        expect(*unit, link, {"SRQ:3"}, "SRQ:3,1011121314151617181A,10\r");
        expect(*unit, link, {"WDF:5", "WFL:1", "WDC:7,3", "WVD:1,FD", "WRE:7,1,5", "WRA:7,1,1", "WPM:26,4"},
               QByteArray("ACK:\r").repeated(7));
        // Pages 0, 2 and 5 are read after the second batch and reflect it. PMR: answers with its
        // own reply word, not with ACK:.
        expect(*unit, link, {"SRQ:0"}, "SRQ:0,1,2,13,F,5,4,0,0,1\r");
        expect(*unit, link, {"SRQ:2"}, "SRQ:2,0,0,0,0,0,0,0,3,A,A,A,0,0,0,0,0,0,0,0,1,FD\r");
        expect(*unit, link, {"SRQ:5"}, "SRQ:5,0000000000000016\r");
        expect(*unit, link, {"PMR:3,2,26,23,6,B,C,D,1C,1D"}, "PMR:2,0,4,1,0,0,0,0,1,1\r");
    }

    // The bitstream knob: page 0's type and the metadata replies.
    void bitstreamKnob()
    {
        auto unit = makeUnit();
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        // setBitstream changes the seventh field of page 0: 1 for DolbyDigital, 7 for Pcm and 4
        // for DolbyE. The metadata words DMS:, CMS: and AMS:1 are asked under the matching type.
        unit->setBitstream(Lx210Unit::Bitstream::DolbyDigital);
        expect(*unit, link, {"SRQ:0", "DMS:"}, "SRQ:0,1,2,13,F,0,1,0,0,0\rDMS:A,1F,7,1,0,20,F0,1,1,0,1,5,1,1,2,3,4,5,6,2,1,1\r");
        unit->setBitstream(Lx210Unit::Bitstream::Pcm);
        expect(*unit, link, {"SRQ:0"}, "SRQ:0,1,2,13,F,0,7,0,0,0\r");
        unit->setBitstream(Lx210Unit::Bitstream::DolbyE);
        expect(*unit, link, {"SRQ:0", "CMS:", "AMS:1"},
               "SRQ:0,1,2,13,F,0,4,0,0,0\rCMS:0,3,0,LX210 PGM\rAMS:1,Main Program,1F,7,1,0,1,2,1,1,2,1,5,1,1,2,3,4,5,6,2,1,0,1,1,0\r");
    }

    void knobs()
    {
        // joined=SRQ:9 appends "\nSRQ:9\r" to the UID: reply in the same text, and drop=NOP:
        // closes the link when a NOP: line arrives.
        auto unit = makeUnit({"joined=SRQ:9", "drop=NOP:"});
        TcpTestLink link;
        unit->attach(&link.port);
        QVERIFY(link.up());
        expect(*unit, link, {"UID:"}, "UID:LX-210\r\nSRQ:9\r");
        link.ask(*unit, {"NOP:0"});
        // No reply to NOP: is checked here, only that the unit's port loses its link.
        QTRY_VERIFY(!unit->port()->isLinked());
    }
};

VOK_TEST_MAIN(TestLx210Unit)
} // namespace tst_lx210unit

#include "tst_lx210unit.moc"
