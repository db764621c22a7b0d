// The simulated LX-180, mostly from a loopback TCP client: its status layout
// per firmware, the setup and network writes with their checks, the scripted
// answers, the address acquisition, the TCP link rules (one client, a drop
// after an option write), the baud change over a pseudo-terminal and the
// sized firmware download.
#include "platform/serial/commport.h"
#include "sim/tcptestlink.h"
#include "sim/models/lx180.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QTcpSocket>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx180unit {

namespace {

using Link = TcpTestLink;

// Builds the unit through the model factory. An empty ver leaves the model's default firmware,
// which the rows below show answering VER:V2.000.
std::unique_ptr<Lx180Unit> makeUnit(const QStringList& extra, const QString& ver = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.ver = ver;
    return std::unique_ptr<Lx180Unit>(static_cast<Lx180Unit*>(SimModels::create("lx180", options)));
}

// QString::toLatin1 replaces characters outside Latin-1, so the commands must stay within it.
QList<QByteArray> bytesList(const QStringList& list)
{
    QList<QByteArray> out;
    for (const QString& s : list) out << s.toLatin1();
    return out;
}

// Asks the lines over TCP and checks exactly what came back (nothing more
// after a short wait).
void expectTranscript(Lx180Unit& unit, Link& link, const QStringList& commands, const QByteArray& expected)
{
    link.ask(unit, bytesList(commands));
    QTRY_COMPARE(link.fromUnit, expected);
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, expected);
}

// Holds four channel-pair groups of seven fields, each 15 characters including its ";". Pair n
// therefore starts at column 5 + 15 × (n − 1) of the CHS: reply.
const QByteArray kChs = "CHS:1,55,5,1,1,0,0;2,55,5,1,1,0,0;3,55,5,1,1,0,0;4,55,5,1,1,0,0;\r";
// This is the 47-character head shared by every status layout; the firmware version decides what
// follows it before the closing ";".
const QByteArray kSrqHead = "SRQ:0,0,01,005,39,2,0,0,0,0,1,0,0,0,0,0,010,020";

} // namespace

class tst_Lx180Unit : public QObject {
    Q_OBJECT
private slots:
    void identificationAndPolls_data();
    void identificationAndPolls();
    void writes_data();
    void writes();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void addressAcquisition_data();
    void addressAcquisition();
    void secondClientIsRefused();
    void linkDropsAfterOptionWrite();
    void baudChangeOverPty();
    void download_data();
    void download();
};

void tst_Lx180Unit::identificationAndPolls_data()
{
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    // Worked from kSrqHead: 47 + ";" gives 48 at 1.100, 47 + ",000,000;" gives 56 at 1.300, and 47
    // + ",030,000,000;" gives 60 from 1.600 on.
    QTest::addColumn<int>("endMark");   // column of ";" in the status reply (0: none)
    const QByteArray ident = "UID:LX-180\r";
    const QByteArray net = "SER:001800\rMAC:0012AB34CD56\rNOP:0,0\rNET:1,192.168.1.50,255.255.255.0,192.168.1.1\r";
    QTest::newRow("1.100: short layout") << "V1.100" << QStringList{}
                                         << ident + "VER:V1.100\r" + net + kChs + kSrqHead + ";\r" << 48;
    QTest::newRow("1.300: channel status, no return time")
        << "V1.300" << QStringList{} << ident + "VER:V1.300\r" + net + kChs + kSrqHead + ",000,000;\r" << 56;
    QTest::newRow("1.600: full layout") << "V1.600" << QStringList{}
                                        << ident + "VER:V1.600\r" + net + kChs + kSrqHead + ",030,000,000;\r" << 60;
    QTest::newRow("2.000: full layout, both option bits")
        << "" << QStringList{"nop=3"}
        << ident + "VER:V2.000\rSER:001800\rMAC:0012AB34CD56\rNOP:0,3\rNET:1,10.0.0.80,255.0.0.0,10.0.0.1\r" + kChs
               + kSrqHead + ",030,000,000;\r"
        << 60;
    // The boot loader answers identification only; polls and network words go unanswered.
    QTest::newRow("bootstrap") << "" << QStringList{"boot=1"} << ident + "BOOT:B1.00\rSER:001800\r" << 0;
    // mac=err answers MAC: with ERR:, and remote=0 turns the field at column 29 of the status
    // reply from 1 to 0.
    QTest::newRow("no MAC, remote off") << "V1.600" << QStringList{"mac=err", "remote=0"}
        << ident + "VER:V1.600\rSER:001800\rERR:\rNOP:0,0\rNET:1,192.168.1.50,255.255.255.0,192.168.1.1\r" + kChs
               + "SRQ:0,0,01,005,39,2,0,0,0,0,0,0,0,0,0,0,010,020,030,000,000;\r"
        << 60;
}

void tst_Lx180Unit::identificationAndPolls()
{
    QFETCH(QString, ver);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QFETCH(int, endMark);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options, ver);
    QVERIFY(unit);
    unit->attach(&link.port);
    // FPS: is asked as well, and the expected transcripts show that this model never answers it.
    expectTranscript(*unit, link, {"UID:", "VER:", "SER:", "MAC:", "NOP:0", "NET:1", "CHS:", "SRQ:", "FPS:"}, expected);
    if (endMark) {
        // statusReply carries no trailing CR, so its size equals the 1-based column of its ";".
        const QByteArray status = unit->statusReply();
        QCOMPARE(status.size(), endMark);
        QCOMPARE(status.at(endMark - 1), ';');
    }
}

// Each row sends its commands and compares their answers exactly. It then asks probe and checks
// field at column at of that reply, counted with the reply word and without the CR.
void tst_Lx180Unit::writes_data()
{
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QByteArray>("probe");    // a poll asked afterwards
    QTest::addColumn<int>("at");              // 1-based column of its reply to check
    QTest::addColumn<QByteArray>("field");
    auto row = [](const char* name, const char* ver, const QStringList& commands, const QByteArray& answers,
                  const QByteArray& probe, int at, const QByteArray& field) {
        QTest::newRow(name) << QString::fromLatin1(ver) << commands << answers << probe << at << field;
    };
    // Packed bits: channels 1 and 8; pairs 1 and 3 analogue; depths of pairs 1 and 4.
    row("DIS:81", "", {"DIS:81"}, "ACK:\r", "CHS:", 5, "1,55,5,1,1,1,0;");
    // Channel 8 lands in pair 4 at column 50 (5 + 15 × 3), whose sixth field shows 2; channel 1
    // shows 1 in pair 1.
    row("DIS:81 channel 8", "", {"DIS:81"}, "ACK:\r", "CHS:", 50, "4,55,5,1,1,2,0;");
    row("OPF:5", "", {"OPF:5"}, "ACK:\r", "CHS:", 35, "3,55,5,1,1,0,1;");
    row("OPF:10 two digits", "", {"OPF:10"}, "NAK:\r", "CHS:", 5, "1,55,5,1,1,0,0;");
    // In the full layout the last three fields sit at columns 49, 53 and 57. CSB: writes the one
    // at 53, zero-padded to three digits, and CSC:256 is refused, leaving 000 at 57.
    row("CSB:129", "", {"CSB:129"}, "ACK:\r", "SRQ:", 53, "129,000;");
    row("CSC:256", "", {"CSC:256"}, "NAK:\r", "SRQ:", 57, "000;");
    // At 1.300 there is no 030 field, so the CSB: value moves to column 49.
    row("CSB:6 at 1.300", "V1.300", {"CSB:6"}, "ACK:\r", "SRQ:", 49, "006,000;");
    // The detection level is checked against the full scale in force.
    row("FSC:1 DTL:78", "", {"FSC:1", "DTL:78"}, "ACK:\rACK:\r", "SRQ:", 16, "78");
    // The refused DTL:79 leaves the level field at column 16 at its default 39.
    row("DTL:79 under 18 dBFS", "", {"FSC:1", "DTL:79"}, "ACK:\rNAK:\r", "SRQ:", 16, "39");
    row("FSC:2 DTL:27", "", {"FSC:2", "DTL:27"}, "ACK:\rACK:\r", "SRQ:", 25, "2");
    row("DTL:27 under 24 dBFS", "", {"DTL:27"}, "NAK:\r", "SRQ:", 16, "39");
    // DTL:30 is taken under FSC:2, and after FSC:0 the value 39 is accepted again.
    row("FSC:0 DTL:39", "", {"FSC:2", "DTL:30", "FSC:0", "DTL:39"}, "ACK:\rACK:\rACK:\rACK:\r", "SRQ:", 16, "39");
    // Times are three digits; the default time may be 0 from 1.114 on.
    row("DTT:250", "", {"DTT:250"}, "ACK:\r", "SRQ:", 12, "250");
    // DTT:5 has a single digit and is refused, so the default 005 stays at column 12.
    row("DTT:5", "", {"DTT:5"}, "NAK:\r", "SRQ:", 12, "005");
    row("RET:253", "", {"RET:253"}, "NAK:\r", "SRQ:", 49, "030");
    row("DFT:000 at 2.000", "", {"DFT:000"}, "ACK:\r", "SRQ:", 41, "000");
    row("DFT:000 at 1.100", "V1.100", {"DFT:000", "DFT:002"}, "NAK:\rACK:\r", "SRQ:", 41, "002");
    row("ORT:120", "", {"ORT:120"}, "ACK:\r", "SRQ:", 45, "120");
    // Link setting and the selected pair make the link byte.
    row("link 0x13", "", {"LNK:1", "LKS:2"}, "ACK:\rACK:\r", "SRQ:", 9, "13");
    row("link 0x8C", "", {"LNK:4", "LKS:8"}, "ACK:\rACK:\r", "SRQ:", 9, "8C");
    row("link 0x04", "", {"LKS:4"}, "ACK:\r", "SRQ:", 9, "04");
    row("link 0x4F", "", {"LNK:3"}, "ACK:\r", "SRQ:", 9, "4F");
    row("LKS:3 names no pair", "", {"LKS:3"}, "NAK:\r", "SRQ:", 9, "01");
    // SMD:, ISL: and SAR: sit at columns 5, 7 and 19. They are checked in one slice, which also
    // confirms that the fields between them kept their defaults.
    row("SMD:2 ISL:1 SAR:6", "", {"SMD:2", "ISL:1", "SAR:6"}, "ACK:\rACK:\rACK:\r", "SRQ:", 5, "2,1,01,005,39,6");
    row("SMD:3", "", {"SMD:3"}, "NAK:\r", "SRQ:", 5, "0");
    row("STE RES LLK RSC", "", {"STE:1", "RES:1", "LLK:1", "RSC:3"}, "ACK:\rACK:\rACK:\rACK:\r", "SRQ:", 33,
        "1,1,1,3");
    row("DEF:", "", {"DEF:"}, "ACK:\r", "SRQ:", 5, "0");
    // Network writes.
    row("NET: static", "", {"NET:10.0.0.5,255.0.0.0,10.0.0.1"}, "ACK:\r", "NET:0", 1,
        "NET:0,10.0.0.5,255.0.0.0,10.0.0.1");
    row("NET: octet 300", "", {"NET:10.0.0.300,255.0.0.0,10.0.0.1"}, "NAK:\r", "NET:0", 1, "NET:0,192.168.1.50,");
    row("NOP:0,3 at 2.000", "", {"NOP:0,3"}, "ACK:\r", "NOP:0", 1, "NOP:0,3");
    // At 1.600 option value 2 is refused and NOP:0 keeps 0, while value 1 is accepted there (see
    // the address rows).
    row("NOP:0,2 at 1.600", "V1.600", {"NOP:0,2"}, "NAK:\r", "NOP:0", 1, "NOP:0,0");
}

void tst_Lx180Unit::writes()
{
    QFETCH(QString, ver);
    QFETCH(QStringList, commands);
    QFETCH(QByteArray, answers);
    QFETCH(QByteArray, probe);
    QFETCH(int, at);
    QFETCH(QByteArray, field);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({}, ver);
    unit->attach(&link.port);
    expectTranscript(*unit, link, commands, answers);
    link.ask(*unit, {probe});
    // The probe reply is complete once a CR ends the buffer beyond the answers. The length check
    // keeps the answers' own final CR from satisfying the test.
    QTRY_VERIFY(link.fromUnit.endsWith('\r') && link.fromUnit.size() > answers.size());
    // Dropping the answers and the final CR makes column 1 the first character of the probe's
    // reply.
    const QByteArray reply = link.fromUnit.mid(answers.size()).chopped(1);
    QCOMPARE(reply.mid(at - 1, field.size()), field);
}

void tst_Lx180Unit::scriptedAnswers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("outputFormats");
    // Under settings=nak all three writes are refused, and the SRQ: poll still shows the full
    // default layout, so nothing was taken.
    QTest::newRow("writes refused") << QStringList{"settings=nak"} << QStringList{"OPF:5", "DTL:40", "NOP:0,1", "SRQ:"}
                                    << QByteArray("NAK:\rNAK:\rNAK:\r" + kSrqHead + ",030,000,000;\r") << 0;
    // Under settings=silent the writes get no reply at all, and the CHS: poll still shows no
    // display or output values set.
    QTest::newRow("writes unanswered") << QStringList{"settings=silent"} << QStringList{"DIS:01", "OPF:5", "CHS:"}
                                       << kChs << 0;
    QTest::newRow("writes in error") << QStringList{"settings=err"} << QStringList{"SMD:1"} << QByteArray("ERR:\r") << 0;
    // The output format is echoed instead of acknowledged, and still taken.
    QTest::newRow("OPF echoed") << QStringList{"opf=echo"} << QStringList{"OPF:5", "SMD:1"}
                                << QByteArray("OPF:5\rACK:\r") << 5;
    // A refused or unanswered DWN: leaves the unit answering UID: as usual, and downloading()
    // stays false.
    QTest::newRow("download refused") << QStringList{"dwn=nak"} << QStringList{"DWN:00000010", "UID:"}
                                      << QByteArray("NAK:BUSY\rUID:LX-180\r") << 0;
    QTest::newRow("download unanswered") << QStringList{"dwn=silent"} << QStringList{"DWN:00000010", "UID:"}
                                         << QByteArray("UID:LX-180\r") << 0;
}

void tst_Lx180Unit::scriptedAnswers()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, commands);
    QFETCH(QByteArray, expected);
    QFETCH(int, outputFormats);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options);
    unit->attach(&link.port);
    expectTranscript(*unit, link, commands, expected);
    QCOMPARE(unit->outputFormats, outputFormats);
    QVERIFY(!unit->downloading());

    // One word can be scripted over the rest.
    unit->setSettingAnswer(Lx180Unit::Answer::Ack);
    unit->setSettingAnswer("DTL:", Lx180Unit::Answer::Silent);
    link.fromUnit.clear();
    expectTranscript(*unit, link, {"DTL:40", "DTT:010"}, "ACK:\r");
}

void tst_Lx180Unit::addressAcquisition_data()
{
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("expected");   // answers to the write and to three "NET:1"
    const QByteArray none = "NET:1,0.0.0.0,0.0.0.0,0.0.0.0\r";
    // At 1.600 value 1 means DHCP. On 2.x firmware DHCP is value 2, and value 1 gives a 169.254
    // link-local address with no gateway.
    QTest::newRow("1.x DHCP") << "V1.600" << QByteArray("NOP:0,1")
                              << "ACK:\r" + none + none + "NET:1,10.0.0.80,255.0.0.0,10.0.0.1\r";
    QTest::newRow("2.x DHCP") << "" << QByteArray("NOP:0,2")
                              << "ACK:\r" + none + none + "NET:1,10.0.0.80,255.0.0.0,10.0.0.1\r";
    QTest::newRow("2.x AutoIP") << "" << QByteArray("NOP:0,1")
                                << "ACK:\r" + none + none + "NET:1,169.254.12.34,255.255.0.0,0.0.0.0\r";
    // A static setting needs no acquisition, so all three polls show the static address at once.
    QTest::newRow("static at once") << "" << QByteArray("NOP:0,0")
                                    << QByteArray("ACK:\r") + QByteArray(
                                           "NET:1,192.168.1.50,255.255.255.0,192.168.1.1\r").repeated(3);
}

void tst_Lx180Unit::addressAcquisition()
{
    QFETCH(QString, ver);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, expected);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({"acquire=2"}, ver);
    unit->attach(&link.port);
    expectTranscript(*unit, link, {QString::fromLatin1(write), "NET:1", "NET:1", "NET:1"}, expected);
    QCOMPARE(unit->acquiringLeft(), 0);
}

void tst_Lx180Unit::secondClientIsRefused()
{
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({});
    unit->attach(&link.port);

    // A second client connecting to the same server port is closed by the unit. Its UID: never
    // reaches the unit, as the empty received() shows.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, link.port.serverPort());
    second.write("UID:\r\n");
    QTRY_COMPARE(second.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(unit->received().size(), 0);

    // The first client is served as before.
    expectTranscript(*unit, link, {"UID:"}, "UID:LX-180\r");
}

void tst_Lx180Unit::linkDropsAfterOptionWrite()
{
    Link link;
    QVERIFY(link.up());
    // drop-after-nop=1 closes the client's connection after a NOP: write. The written value is
    // still stored, and the port reports no link.
    auto unit = makeUnit({"drop-after-nop=1"});
    unit->attach(&link.port);
    link.ask(*unit, {"NOP:0,2"});
    QTRY_COMPARE(link.client.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(link.fromUnit, QByteArray("ACK:\r"));   // the acknowledgement got out first
    QCOMPARE(unit->networkFlags, 2);
    QVERIFY(!link.port.isLinked());
}

void tst_Lx180Unit::baudChangeOverPty()
{
    // The pseudo-terminal is registered as COM6 so TCommPortDriver can open it by number, here at
    // 19200 with software flow control.
    PtyPort pty;
    QVERIFY(pty.isLinked());
    pty.registerAsCom(6);
    auto unit = makeUnit({});
    unit->attach(&pty);
    TCommPortDriver port;
    port.SetPort(6);
    port.SetBaudRate(br19200);
    port.SetSwFlowControl(true);
    QByteArray rx;
    QObject::connect(&port, &TCommPortDriver::ReceiveData, [&rx](const QByteArray& data) { rx += data; });
    QVERIFY(port.Connect());

    // Acknowledged at the old rate; the panel then switches.
    QVERIFY(port.SendString("B38:\r\n"));
    QTRY_COMPARE(rx, QByteArray("ACK:\r"));
    // unitBaud has already changed once the acknowledgement is received.
    QCOMPARE(unit->unitBaud, 38400);
    QVERIFY(port.SendString("UID:\r\n"));   // still at 19200: lost
    // lineRates records each line heard together with the rate it arrived at. Reaching 2 shows
    // that the 19200 line arrived, and the later exact compare of rx shows that it got no reply.
    QTRY_COMPARE(unit->lineRates.size(), 2);
    port.SetBaudRate(br38400);
    QVERIFY(port.SendString("UID:\r\n"));
    QTRY_COMPARE(rx, QByteArray("ACK:\rUID:LX-180\r"));
    QCOMPARE(unit->lineRates.last(), qMakePair(QByteArray("UID:"), 38400));
    port.Disconnect();
    // Undoes registerAsCom so that COM6 is not left registered for later tests.
    PtyPort::removeComPortEnvironment(6);
}

void tst_Lx180Unit::download_data()
{
    QTest::addColumn<QByteArray>("announce");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lines");    // firmware lines that follow
    // The size must be eight hex digits: 00001234 is 0x1234, which is 4660 bytes. A missing size
    // or one of another length is refused, and downloadSize stays -1.
    QTest::newRow("4660 bytes") << QByteArray("DWN:00001234") << QByteArray("ACK:\r") << 4660 << 3;
    QTest::newRow("empty file") << QByteArray("DWN:00000000") << QByteArray("ACK:\r") << 0 << 0;
    QTest::newRow("no size") << QByteArray("DWN:") << QByteArray("NAK:\r") << -1 << 0;
    QTest::newRow("short size") << QByteArray("DWN:1234") << QByteArray("NAK:\r") << -1 << 0;
}

void tst_Lx180Unit::download()
{
    QFETCH(QByteArray, announce);
    QFETCH(QByteArray, answer);
    QFETCH(int, size);
    QFETCH(int, lines);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({});
    unit->attach(&link.port);
    QStringList sent{QString::fromLatin1(announce)};
    // Each firmware line embeds "UID:", for example ":1001000UID:0000" for i = 1, to show that a
    // line taken as firmware is not answered even when it contains a command word.
    for (int i = 0; i < lines; ++i) sent << QStringLiteral(":10%1000UID:0000").arg(i, 2, 10, QLatin1Char('0'));
    sent << "UID:";   // the panel identifying the restarted unit
    expectTranscript(*unit, link, sent, answer + "UID:LX-180\r");
    // downloadSize keeps the announced size as a 64-bit count, or -1 when the announcement was
    // refused.
    QCOMPARE(unit->downloadSize, qint64(size));
    QCOMPARE(unit->firmwareLineCount(), lines);
    QVERIFY(!unit->downloading());
}

VOK_TEST_MAIN(tst_Lx180Unit)
} // namespace tst_lx180unit

#include "tst_lx180unit.moc"
