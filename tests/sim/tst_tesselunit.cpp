// The simulated TESSEL monitor from a loopback TCP client: its identity per
// model and boot loader, the gated chain's answers per card, the status and
// lock replies, and how the writes change the status or are refused.
#include "sim/tcptestlink.h"
#include "sim/models/tessel.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_tesselunit {

namespace {

// Builds the unit through the registry under "tessel". The static_cast relies on that name
// producing a TesselUnit, and a null from the registry stays null.
std::unique_ptr<TesselUnit> makeUnit(const QStringList& extra, const QString& uid = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.uid = uid;
    return std::unique_ptr<TesselUnit>(static_cast<TesselUnit*>(SimModels::create("tessel", options)));
}

} // namespace

class tst_TesselUnit : public QObject {
    Q_OBJECT
private slots:
    void conversation_data();
    void conversation();
    void writesChangeTheStatus();
};

void tst_TesselUnit::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("expected");   // everything the unit says
    // With default options the unit is a PV-430 with counts AA8000. EBF: with no card answers
    // ERR:, and OPT:2 answers the option number followed by its value.
    QTest::newRow("PV-430, no card") << QStringList{} << QString() << QList<QByteArray>{"UID:", "VER:", "EBF:", "SER:", "OPT:2"}
                                     << QByteArray("UID:PV-430-AA8000\rVER:3.20\rERR:\rSER:004711\rOPT:2,01\r");
    // With card=2, EBF: names the card and the chain goes on to answer EBV: and DDV:.
    QTest::newRow("PV-3210, card 2") << QStringList{"model=3210", "card=2"} << QString()
                                     << QList<QByteArray>{"UID:", "EBF:", "EBV:", "DDV:", "COM:"}
                                     << QByteArray("UID:PV-3210-AA8000\rEBF:2\rEBV:4.1.0\rDDV:1.2.0\rCOM:0\r");
    // The counts option replaces AA8000 in the UID. With card 4, EBF: answers 4 but EBV: gets
    // ERR:.
    QTest::newRow("PV-310, card 4, own counts") << QStringList{"model=310", "card=4", "counts=A0A000"} << QString()
                                                << QList<QByteArray>{"UID:", "EBF:", "EBV:"}
                                                << QByteArray("UID:PV-310-A0A000\rEBF:4\rERR:\r");
    // With boot=4 only UID: is answered, as "PV4/"; VER: and SRQ: get no reply at all.
    QTest::newRow("boot loader names itself only") << QStringList{"boot=4"} << QString()
                                                   << QList<QByteArray>{"UID:", "VER:", "SRQ:"}
                                                   << QByteArray("UID:PV4/\r");
    // The default status and lock strings, an EQ band of 30 zeros and a delay of 0000.
    QTest::newRow("status, lock, EQ and delay")
        << QStringList{} << QString() << QList<QByteArray>{"SRQ:", "LCK:", "G03:", "DLY:"}
        << QByteArray("SRQ:010101000N00,00000\rLCK:11\rG03:" + QByteArray(30, '0') + "\rDLY:0000\r");
    // A 30-digit EQ value, the same length as the all-zero default band.
    const QByteArray band = "00000B4AF10000042FDF0000E96A1D";
    // Trace: opt3=11 and delay=0780 come back from OPT:3 and DLY:, and g2 preloads band. DLY:37DC
    // gets ACK: and reads back, and F01: stores band for G01:. DLY:37DD and F02:0 both get NAK:.
    QTest::newRow("option values, delay and EQ set and read back")
        << QStringList{"opt3=11", "delay=0780", "g2=" + QString::fromLatin1(band)} << QString()
        << QList<QByteArray>{"OPT:3", "DLY:", "G02:", "DLY:37DC", "DLY:", "F01:" + band, "G01:", "DLY:37DD", "F02:0"}
        << QByteArray("OPT:3,11\rDLY:0780\rG02:" + band + "\rACK:\rDLY:37DC\rACK:\rG01:" + band + "\rNAK:\rNAK:\r");
    // With writes=nak, every write is answered NAK: and the delay and EQ values keep their earlier
    // contents.
    QTest::newRow("writes refused with NAK change nothing")
        << QStringList{"writes=nak", "delay=0780"} << QString()
        << QList<QByteArray>{"DLY:0010", "DLY:", "F03:" + band, "G03:"}
        << QByteArray("NAK:\rDLY:0780\rNAK:\rG03:" + QByteArray(30, '0') + "\r");
    // The uid option replaces the whole identity, while VER: keeps its default.
    QTest::newRow("identity of another model") << QStringList{} << QString("PV-999-AA8000") << QList<QByteArray>{"UID:", "VER:"}
                                               << QByteArray("UID:PV-999-AA8000\rVER:3.20\r");
    // With writes=err, refusals come as ERR: and the status stays at its default.
    QTest::newRow("writes refused with ERR") << QStringList{"writes=err"} << QString()
                                             << QList<QByteArray>{"BSL:02", "SRQ:"}
                                             << QByteArray("ERR:\rSRQ:010101000N00,00000\r");
}

void tst_TesselUnit::conversation()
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
    QTRY_COMPARE(link.fromUnit, expected);
    // After the expected bytes arrive, a 30 ms pause and a second compare show that nothing
    // further follows.
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, expected);   // nothing more
}

void tst_TesselUnit::writesChangeTheStatus()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit({"model=310"});
    unit->attach(&link.port);
    unit->dolby = true;
    unit->inputCode = 0x04;
    // These status fields are preset directly on the unit. Of the writes, SS2:03 is refused on
    // this PV-310, and MOD:3,1 is the modifier it lacks. BSL:03 and SS1:0A then appear as the
    // first two pairs of the status, 03 and 0A.
    unit->programme = 2;
    // Selection and modifiers take their values; a right source only on a
    // PV-430 and a modifier number the unit lacks are refused.
    link.ask(*unit, {"BSL:03", "SS1:0A", "SS2:03", "MOD:0,1", "MOD:8,1", "MOD:6,1", "MOD:3,1", "SRQ:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rACK:\rNAK:\rACK:\rACK:\rACK:\rNAK:\rSRQ:030A01092D04,20000\r"));
    // sendInit sends an unsolicited "INIT\r" after everything already sent.
    unit->sendInit();
    QTRY_VERIFY(link.fromUnit.endsWith("INIT\r"));
}

VOK_TEST_MAIN(tst_TesselUnit)
} // namespace tst_tesselunit

#include "tst_tesselunit.moc"
