// The simulated LX-170 from a loopback TCP client: what it answers to the
// identification chain and the polls (both settings layouts, bootstrap), to
// the setting commands (and their scripted answers), to the serial-number
// write, and how it takes a firmware download.
#include "sim/tcptestlink.h"
#include "sim/models/lx170.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QTcpSocket>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx170unit {

namespace {

using Link = TcpTestLink;

// Builds the unit through the model factory from the given option words. The static_cast relies on
// "lx170" producing an Lx170Unit. Rows that leave ser empty see SER:001700.
std::unique_ptr<Lx170Unit> makeUnit(const QStringList& extra, const QString& ser = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.ser = ser;
    return std::unique_ptr<Lx170Unit>(static_cast<Lx170Unit*>(SimModels::create("lx170", options)));
}

} // namespace

class tst_Lx170Unit : public QObject {
    Q_OBJECT
private slots:
    void identificationAndPolls_data();
    void identificationAndPolls();
    void settingCommands_data();
    void settingCommands();
    void scriptedSettingAnswers();
    void serialNumberIsWrittenOnce();
    void download_data();
    void download();
};

void tst_Lx170Unit::identificationAndPolls_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("53-character settings")
        << QStringList{}
        << QByteArray("UID:LX-170\rVER:V2.03\rSER:001700\rBOOT:B1.10\rSTA:00,00,00,00,01,0F,0000,00\r"
                      "FPS:00,01,00,01,02,00,00,00,002,000,00,016FA9,002,002\r");
    // The 50-character layout has one two-digit field fewer before 016FA9, so that value moves
    // from column 40 to column 37. status-word replaces the "STA:" prefix, mode=80 shows as the
    // last status field, and serial-mode=0 turns the fourth settings field from 01 to 00.
    QTest::newRow("50-character settings, SRQ word, switch mode")
        << QStringList{"settings-length=50", "status-word=SRQ:", "mode=80", "serial-mode=0"}
        << QByteArray("UID:LX-170\rVER:V2.03\rSER:001700\rBOOT:B1.10\rSRQ:00,00,00,00,01,0F,0000,80\r"
                      "FPS:00,01,00,00,02,00,00,00,002,000,016FA9,002,002\r");
    // The boot loader names its boot code and leaves the polls unanswered.
    QTest::newRow("bootstrap") << QStringList{"boot=1"}
                               << QByteArray("UID:LX-170\rBOOT:B1.10\rSER:001700\rBOOT:B1.10\r");
    // The status option is sent back verbatim, even though it is not well-formed, while the
    // settings reply keeps its default.
    QTest::newRow("garbled status") << QStringList{"status=0G,,"}
                                    << QByteArray("UID:LX-170\rVER:V2.03\rSER:001700\rBOOT:B1.10\rSTA:0G,,\r"
                                                  "FPS:00,01,00,01,02,00,00,00,002,000,00,016FA9,002,002\r");
}

void tst_Lx170Unit::identificationAndPolls()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options);
    QVERIFY(unit);
    unit->attach(&link.port);
    // BSV: is answered with the BOOT: word. The polls follow the identification words so one list
    // covers both, and FPL: is asked only to show that it gets no reply.
    link.ask(*unit, {"UID:", "VER:", "SER:", "BSV:", "SRQ:", "FPS:", "FPL:"});
    QTRY_COMPARE(link.fromUnit, expected);
    // QTRY_COMPARE returns as soon as the text matches, so the short wait and the second compare
    // are what catch a late extra reply.
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, expected);   // nothing to "FPL:" (nor to polls in bootstrap)

    // The settings text keeps its columns in both layouts.
    const QByteArray settings = unit->settingsReply();
    const bool longLayout = unit->settingsLength == 53;
    QCOMPARE(settings.size(), longLayout ? 53 : 50);
    // 016FA9 follows the prefix and 35 (long) or 32 (short) characters of fields, which gives the
    // 0-based offsets 39 and 36.
    QCOMPARE(settings.mid(longLayout ? 39 : 36, 6), QByteArray("016FA9"));
    // Both layouts are alike up to the 002,000 fields, so offset 25, the eighth field, is shared.
    QCOMPARE(settings.mid(25, 2), QByteArray("00"));   // mode flags, columns 26-27
}

// Each row pairs one command with its answer and the full settings and status texts read back
// afterwards. s0 and t0 are the defaults, so a refused row expects both unchanged.
void tst_Lx170Unit::settingCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("settings");   // the settings text afterwards, after "FPS:"
    QTest::addColumn<QByteArray>("status");     // the status text afterwards, after "STA:"
    const QByteArray s0 = "00,01,00,01,02,00,00,00,002,000,00,016FA9,002,002";
    const QByteArray t0 = "00,00,00,00,01,0F,0000,00";
    QTest::newRow("SS1:02") << QByteArray("SS1:02") << QByteArray("ACK:")
                            << QByteArray("02,01,00,01,02,00,00,00,002,000,00,016FA9,002,002") << t0;
    QTest::newRow("SS2:03 out of range") << QByteArray("SS2:03") << QByteArray("NAK:") << s0 << t0;
    QTest::newRow("FRQ:06") << QByteArray("FRQ:06") << QByteArray("ACK:")
                            << QByteArray("00,01,00,01,06,00,00,00,002,000,00,016FA9,002,002") << t0;
    // MIS:01, REM:11 and IOD:01 do not get fields of their own; each sets a different value (08,
    // 20, 80) in the eighth settings field.
    QTest::newRow("MIS:01") << QByteArray("MIS:01") << QByteArray("ACK:")
                            << QByteArray("00,01,00,01,02,00,00,08,002,000,00,016FA9,002,002") << t0;
    QTest::newRow("REM:11") << QByteArray("REM:11") << QByteArray("ACK:")
                            << QByteArray("00,01,00,01,02,00,00,20,002,000,00,016FA9,002,002") << t0;
    QTest::newRow("IOD:01") << QByteArray("IOD:01") << QByteArray("ACK:")
                            << QByteArray("00,01,00,01,02,00,00,80,002,000,00,016FA9,002,002") << t0;
    // SPM: changes only the last status field (04 for 21, 08 for 31) and leaves the settings at
    // s0.
    QTest::newRow("SPM:21") << QByteArray("SPM:21") << QByteArray("ACK:") << s0
                            << QByteArray("00,00,00,00,01,0F,0000,04");
    QTest::newRow("SPM:31") << QByteArray("SPM:31") << QByteArray("ACK:") << s0
                            << QByteArray("00,00,00,00,01,0F,0000,08");
    QTest::newRow("LEV:84") << QByteArray("LEV:84") << QByteArray("ACK:")
                            << QByteArray("00,01,00,01,02,00,00,00,002,000,00,000211,002,002") << t0;
    QTest::newRow("LEV:3X not a number") << QByteArray("LEV:3X") << QByteArray("NAK:") << s0 << t0;
    QTest::newRow("DEL:252") << QByteArray("DEL:252") << QByteArray("ACK:")
                             << QByteArray("00,01,00,01,02,00,00,00,252,000,00,016FA9,002,002") << t0;
    QTest::newRow("DFD:1 too short") << QByteArray("DFD:1") << QByteArray("NAK:") << s0 << t0;
    // RT2: takes a single digit, which is reported zero-padded to 007 in the last settings field.
    QTest::newRow("RT2:7") << QByteArray("RT2:7") << QByteArray("ACK:")
                           << QByteArray("00,01,00,01,02,00,00,00,002,000,00,016FA9,002,007") << t0;
}

void tst_Lx170Unit::settingCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, status);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({});
    unit->attach(&link.port);
    // The FPS: and SRQ: polls after the command show its effect. With the default options, SRQ: is
    // answered under the "STA:" word.
    link.ask(*unit, {command, "FPS:", "SRQ:"});
    QTRY_COMPARE(link.fromUnit, answer + "\rFPS:" + settings + "\rSTA:" + status + "\r");
    // Every line is recorded in order as received, refused ones included.
    QCOMPARE(unit->receivedLines(), (QStringList{command, "FPS:", "SRQ:"}));
}

void tst_Lx170Unit::scriptedSettingAnswers()
{
    Link link;
    QVERIFY(link.up());
    // settings=err makes the setting writes answer ERR:, so LEV:39 gets ERR:. The per-word answers
    // override that for RT1: (no reply) and MOS: (NAK:), and LOC: is still answered ACK:.
    auto unit = makeUnit({"settings=err"});
    unit->attach(&link.port);
    unit->setSettingAnswer("RT1:", Lx170Unit::Answer::Silent);
    unit->setSettingAnswer("MOS:", Lx170Unit::Answer::Nak);
    link.ask(*unit, {"LEV:39", "RT1:5", "MOS:01", "LOC:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ERR:\rNAK:\rACK:\r"));
    // RT1:5 went unanswered and MOS:01 was refused, so neither value was stored.
    QCOMPARE(unit->recoveryMain, 2);   // nothing taken that was not acknowledged
    QCOMPARE(unit->stereo, 0);

    // The default answer and the per-word answers are kept apart. Both are reset here; otherwise
    // RT1: would stay silent and MOS: refused.
    unit->setSettingAnswer(Lx170Unit::Answer::Ack);
    unit->clearSettingAnswers();
    // fromUnit accumulates everything received, so it is emptied before the next exact comparison.
    link.fromUnit.clear();
    link.ask(*unit, {"RT1:5", "MOS:01"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rACK:\r"));
    QCOMPARE(unit->recoveryMain, 5);
    QCOMPARE(unit->stereo, 1);
}

// The unit starts with serial 000000. The first WSN: is taken, the second is answered ERR:, and
// SER: keeps reporting 000042.
void tst_Lx170Unit::serialNumberIsWrittenOnce()
{
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit({}, "000000");
    unit->attach(&link.port);
    link.ask(*unit, {"WSN:000042", "SER:", "WSN:000043", "SER:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rSER:000042\rERR:\rSER:000042\r"));
}

// When DWN: is refused or left unanswered, L1 to L3 are not taken as firmware. They fall through
// to the default reply, so each gets ERR: and the firmware count stays 0.
void tst_Lx170Unit::download_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");   // everything the unit says
    QTest::addColumn<int>("firmwareLines");
    // Without an end-of-file record the panel's "UID:" ends the download.
    QTest::newRow("accepted, ended by UID:") << QStringList{} << QByteArray("ACK:\rUID:LX-170\r") << 3;
    QTest::newRow("ACK: during the stream") << QStringList{"ack-during-download=2"}
                                            << QByteArray("ACK:\rACK:\rUID:LX-170\r") << 3;
    QTest::newRow("refused") << QStringList{"dwn=nak"} << QByteArray("NAK:BUSY\rERR:\rERR:\rERR:\rUID:LX-170\r") << 0;
    QTest::newRow("left silent") << QStringList{"dwn=silent"} << QByteArray("ERR:\rERR:\rERR:\rUID:LX-170\r") << 0;
}

void tst_Lx170Unit::download()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QFETCH(int, firmwareLines);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(options);
    unit->setDefaultReply("ERR:");   // lines that are no download are unknown words
    unit->attach(&link.port);
    link.ask(*unit, {"DWN:", "L1", "L2", "L3", "UID:"});
    QTRY_COMPARE(link.fromUnit, expected);
    QCOMPARE(unit->firmwareLineCount(), firmwareLines);
    QVERIFY(!unit->downloading());

    // The end-of-file record ends a download, and the unit may restart then.
    link.fromUnit.clear();
    // The public fields are set directly, so this second part behaves the same in every row
    // whatever options that row passed.
    unit->download = Lx170Unit::Download::Accept;
    unit->rebootAfterUpload = true;
    unit->ackDuringDownload = 0;
    // ":00000001FF" is an Intel HEX end-of-file record. After it, with rebootAfterUpload set, the
    // unit sends INIT and then answers the SRQ: poll as usual.
    link.ask(*unit, {"DWN:", ":10000000AA", ":00000001FF", "SRQ:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rINIT\rSTA:00,00,00,00,01,0F,0000,00\r"));
    // Only the two lines of this second download remain, so the first part's L1 to L3 are not
    // kept, and the end-of-file record itself counts as a firmware line.
    QCOMPARE(unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":00000001FF"}));
}

VOK_TEST_MAIN(tst_Lx170Unit)
} // namespace tst_lx170unit

#include "tst_lx170unit.moc"
