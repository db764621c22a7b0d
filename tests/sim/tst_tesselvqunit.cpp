// The simulated TESSEL-VQ from a loopback TCP client: what it answers to the
// identification chain and the status poll (one or two inputs, the settings
// column, bootstrap), how it keeps the options record and the calibration
// offsets, which writes it refuses, the commands that change its status, the
// baud words and the firmware download.
#include "sim/tcptestlink.h"
#include "sim/models/tesselvq.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_tesselvqunit {

namespace {

using Link = TcpTestLink;

// Like the TESSEL helper, but it also passes a serial number. The static_cast relies on "tesselvq"
// producing a TesselVqUnit.
std::unique_ptr<TesselVqUnit> makeUnit(const QStringList& extra, const QString& uid = QString(),
                                       const QString& ser = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.uid = uid;
    options.ser = ser;
    return std::unique_ptr<TesselVqUnit>(static_cast<TesselVqUnit*>(SimModels::create("tesselvq", options)));
}

// The data rows hold QStrings, so each line is converted to Latin-1 bytes before it is sent.
QList<QByteArray> bytesOf(const QStringList& lines)
{
    QList<QByteArray> out;
    for (const QString& l : lines) out << l.toLatin1();
    return out;
}

// The 48-digit options record a fresh unit reports, written as two 24-digit halves.
const QByteArray kRecord = "0C0C0C0C0064001900640002" "0C0C0C0C0064001900640002";
// A valid 48-digit record in mixed case. OPR: later returns it upper-cased.
const QByteArray kWritten = "1202120200640019006400" "0a" "1202120200640019006400" "1a";

} // namespace

class tst_TesselVqUnit : public QObject {
    Q_OBJECT
private slots:
    void conversation_data();
    void conversation();
    void commandsChangeTheStatus();
    void download_data();
    void download();
};

void tst_TesselVqUnit::conversation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("expected");   // everything the unit says
    // The defaults: identity PV-VQ, version 1.07, serial 004711, a 12-digit status for two inputs,
    // and BOOT:1.00 as the answer to BSV:.
    QTest::newRow("identification, two inputs")
        << QStringList{} << QString() << QString() << QStringList{"UID:", "VER:", "SER:", "SRQ:", "BSV:"}
        << QByteArray("UID:PV-VQ\rVER:1.07\rSER:004711\rSRQ:200100000800\rBOOT:1.00\r");
    // With one input and no settings column, the status shrinks to 11 digits; the uid option sets
    // the identity.
    QTest::newRow("PV-340, one input, no settings column")
        << QStringList{"inputs=1", "no-settings=1"} << "PV-340" << QString() << QStringList{"UID:", "SRQ:"}
        << QByteArray("UID:PV-340\rSRQ:10010000080\r");
    // The status option is echoed verbatim, even when it is not valid hex.
    QTest::newRow("garbled status") << QStringList{"status=2X01"} << QString() << QString() << QStringList{"SRQ:"}
                                    << QByteArray("SRQ:2X01\r");
    // The boot loader names itself and answers the poll with "SRQ:BOOT" only.
    QTest::newRow("bootstrap") << QStringList{"boot=1"} << QString() << QString()
                               << QStringList{"UID:", "VER:", "SRQ:", "OPR:", "SER:"}
                               << QByteArray("UID:PV-VQ\rBOOT:1.00\rSRQ:BOOT\rSER:004711\r");
    // OPW: is acknowledged, and the next OPR: returns the written record upper-cased.
    QTest::newRow("record kept from OPW to OPR")
        << QStringList{} << QString() << QString() << QStringList{"OPR:", "OPW:" + kWritten, "OPR:"}
        << QByteArray("OPR:" + kRecord + "\rACK:\rOPR:" + kWritten.toUpper() + "\r");
    // A record one digit short of 48 gets NAK:, and the record stays the default.
    QTest::newRow("OPW of 47 digits") << QStringList{} << QString() << QString()
                                      << QStringList{"OPW:" + kWritten.left(47), "OPR:"}
                                      << QByteArray("NAK:\rOPR:" + kRecord + "\r");
    // opw=nak refuses a valid record and keeps the old one; opw=err answers ERR: instead.
    QTest::newRow("OPW refused") << QStringList{"opw=nak"} << QString() << QString()
                                 << QStringList{"OPW:" + kWritten, "OPR:"} << QByteArray("NAK:\rOPR:" + kRecord + "\r");
    QTest::newRow("OPW error") << QStringList{"opw=err"} << QString() << QString() << QStringList{"OPW:" + kWritten}
                               << QByteArray("ERR:\r");
    // Trace: MCW:+0-8 is accepted and read back, MCW:+9+0 gets NAK:, and MCW:-3+2 replaces the
    // offsets.
    QTest::newRow("calibration") << QStringList{} << QString() << QString()
                                 << QStringList{"MCR:", "MCW:+0-8", "MCR:", "MCW:+9+0", "MCW:-3+2", "MCR:"}
                                 << QByteArray("MCR:+0+0\rACK:\rMCR:+0-8\rNAK:\rACK:\rMCR:-3+2\r");
    QTest::newRow("MCW refused") << QStringList{"mcw=err"} << QString() << QString() << QStringList{"MCW:-3+2", "MCR:"}
                                 << QByteArray("ERR:\rMCR:+0+0\r");
    // Starting from serial 000000, the first WSN: is accepted. The second gets ERR:, and the
    // serial stays 000042.
    QTest::newRow("serial number written once") << QStringList{} << QString() << "000000"
                                                << QStringList{"WSN:000042", "SER:", "WSN:000043", "SER:"}
                                                << QByteArray("ACK:\rSER:000042\rERR:\rSER:000042\r");
    // B57: and B14: are acknowledged, but B11: gets no reply at all.
    QTest::newRow("baud words") << QStringList{} << QString() << QString() << QStringList{"B57:", "B14:", "B11:"}
                                << QByteArray("ACK:\rACK:\r");
}

void tst_TesselVqUnit::conversation()
{
    QFETCH(QStringList, options);
    QFETCH(QString, uid);
    QFETCH(QString, serial);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, expected);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options, uid, serial);
    QVERIFY(unit);
    unit->attach(&link.port);
    link.ask(*unit, bytesOf(lines));
    QTRY_COMPARE(link.fromUnit, expected);
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, expected);   // nothing more (nor to unknown words)
    // Although B11: went unanswered, it is still recorded as the current baud word.
    if (lines.contains("B11:")) QCOMPARE(unit->baudWord, QByteArray("B11:"));
}

void tst_TesselVqUnit::commandsChangeTheStatus()
{
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({});
    unit->attach(&link.port);
    // Trace: IPS:3 and ALC:2 get NAK:. Between the two polls, ALC:1 changes only the ninth status
    // digit, from F to 8.
    unit->alarmWord = 0x0FF0;
    // Input select and lock take their digits; "ALC:0" clears input 1's
    // three alarms and leaves its AES lock and input 2 alone.
    link.ask(*unit, {"IPS:2", "FPL:1", "ALC:0", "IPS:3", "ALC:2", "SRQ:", "ALC:1", "SRQ:"});
    QTRY_COMPARE(link.fromUnit,
                 QByteArray("ACK:\rACK:\rACK:\rNAK:\rNAK:\rSRQ:22110000F800\rACK:\rSRQ:221100008800\r"));
}

void tst_TesselVqUnit::download_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("firmwareLines");
    // Without an end-of-file record the panel's "UID:" ends the download.
    QTest::newRow("accepted, ended by UID:") << QStringList{} << QByteArray("ACK:\rUID:PV-VQ\r") << 3;
    // dwn=nak answers NAK:BUSY and dwn=silent says nothing. Neither stores a line, and the
    // trailing UID: is still answered as a command.
    QTest::newRow("refused") << QStringList{"dwn=nak"} << QByteArray("NAK:BUSY\rUID:PV-VQ\r") << 0;
    QTest::newRow("left silent") << QStringList{"dwn=silent"} << QByteArray("UID:PV-VQ\r") << 0;
}

void tst_TesselVqUnit::download()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QFETCH(int, firmwareLines);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options);
    unit->attach(&link.port);
    // In the accepted row, the two data records and ":00000000" are stored as three firmware
    // lines. That last record does not end the download; the following UID: does.
    link.ask(*unit, {"DWN:", ":0400000001020304F2", ":0400100005060708D2", ":00000000", "UID:"});
    QTRY_COMPARE(link.fromUnit, expected);
    QCOMPARE(unit->firmwareLineCount(), firmwareLines);
    // In every row the download is over by the end of the exchange.
    QVERIFY(!unit->downloading());

    // The end-of-file record ends a download too.
    link.fromUnit.clear();
    // These fields were set from the options. Clearing them lets the second download be accepted
    // whatever row is running.
    unit->refuseDownload = false;
    unit->silentDownload = false;
    // ":00000001FF" is stored and ends the download, so the SRQ: after it is answered as a normal
    // poll.
    link.ask(*unit, {"DWN:", ":10000000AA", ":00000001FF", "SRQ:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rSRQ:200100000800\r"));
    // The extra parentheses keep the macro from splitting its arguments on the initializer list's
    // comma.
    QCOMPARE(unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":00000001FF"}));
}

VOK_TEST_MAIN(tst_TesselVqUnit)
} // namespace tst_tesselvqunit

#include "tst_tesselvqunit.moc"
