// The simulated LX-140 and LX-150 from a loopback TCP client: their status
// and settings texts column by column, the LX-140's delay commands (with the
// raise to a minimum), the LX-150's matrix and gain commands, the setup
// commands they share, and the family's knobs (scripted answers, bootstrap,
// download, serial number) as these two models take them.
#include "sim/tcptestlink.h"
#include "sim/models/lx140.h"
#include "sim/models/lx150.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QTcpSocket>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx140unit {

namespace {

using Link = TcpTestLink;

// Builds either model through the registry by name and casts it to the family base LxFamilyUnit,
// so one set of tests drives both. When given, ser sets the unit's serial number.
std::unique_ptr<LxFamilyUnit> makeUnit(const QString& model, const QStringList& extra = {},
                                       const QString& ser = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.ser = ser;
    return std::unique_ptr<LxFamilyUnit>(static_cast<LxFamilyUnit*>(SimModels::create(model, options)));
}

// These are the LX-140's five delay fields, six hex digits each and all zero by default; its
// settings reply ends with them.
const QByteArray kDelays140 = "000000,000000,000000,000000,000000";

} // namespace

class tst_Lx140Unit : public QObject {
    Q_OBJECT
private slots:
    void identificationAndPolls_data();
    void identificationAndPolls();
    void commands_data();
    void commands();
    void replyColumns();
    void familyKnobs_data();
    void familyKnobs();
};

void tst_Lx140Unit::identificationAndPolls_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lx140") << "lx140" << QStringList{}
                           << QByteArray("UID:LX-140\rVER:V1.04\rSER:001400\rBOOT:B1.10\rSTA:00,00,00,0F,0000,0000\r"
                                         "FPS:00,00,00,01,02,00,00,00,00,00," + kDelays140 + "\r");
    // serial-mode=0 turns the fourth settings field from 01 to 00. The minimums 100 and 300 appear
    // in the status as 0064 and 012C, and status-word=SRQ: changes the status reply's leading word
    // from STA: to SRQ:.
    QTest::newRow("lx140 local, minimums, SRQ word")
        << "lx140" << QStringList{"serial-mode=0", "min-a=100", "min-b=300", "status-word=SRQ:"}
        << QByteArray("UID:LX-140\rVER:V1.04\rSER:001400\rBOOT:B1.10\rSRQ:00,00,00,0F,0064,012C\r"
                      "FPS:00,00,00,00,02,00,00,00,00,00," + kDelays140 + "\r");
    QTest::newRow("lx150") << "lx150" << QStringList{}
                           << QByteArray("UID:LX-150\rVER:V1.04\rSER:001500\rBOOT:B1.10\r"
                                         "STA:00,00,00,FF,FF,FF,FF,00,0F,0000\rFPS:00,00,00,01,02,00,00,00,21,84\r");
    // The boot loader names its boot code and leaves the polls unanswered.
    QTest::newRow("lx150 bootstrap") << "lx150" << QStringList{"boot=1"}
                                     << QByteArray("UID:LX-150\rBOOT:B1.10\rSER:001500\rBOOT:B1.10\r");
}

void tst_Lx140Unit::identificationAndPolls()
{
    QFETCH(QString, model);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(model, options);
    QVERIFY(unit);
    unit->attach(&link.port);
    link.ask(*unit, {"UID:", "VER:", "SER:", "BSV:", "SRQ:", "FPS:"});
    QTRY_COMPARE(link.fromUnit, expected);
}

void tst_Lx140Unit::commands_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    // settings and status are the texts that follow FPS: and STA: in the answers to the two polls
    // sent after the command. Rows for refused commands expect both to stay at their defaults.
    QTest::addColumn<QByteArray>("settings");   // after "FPS:"
    QTest::addColumn<QByteArray>("status");     // after "STA:"

    const QByteArray h140 = "00,00,00,01,02,00,00,";
    const QByteArray s140 = h140 + "00,00,00," + kDelays140;
    const QByteArray t140 = "00,00,00,0F,0000,0000";
    const auto lx140 = [&](const char* name, const QStringList& options, const QByteArray& command,
                           const QByteArray& answer, const QByteArray& settings, const QByteArray& status) {
        QTest::newRow(name) << "lx140" << options << command << answer << settings << status;
    };
    lx140("SS2:02", {}, "SS2:02", "ACK:", "00,02,00,01,02,00,00,00,00,00," + kDelays140, t140);
    lx140("SS2:03 out of range", {}, "SS2:03", "NAK:", s140, t140);
    lx140("MON:03", {}, "MON:03", "ACK:", "00,00,00,01,02,03,00,00,00,00," + kDelays140, t140);
    lx140("MOS:01 stereo bit", {}, "MOS:01", "ACK:", h140 + "01,00,00," + kDelays140, t140);
    lx140("MAT:01", {}, "MAT:01", "ACK:", h140 + "02,00,00," + kDelays140, t140);
    lx140("CHN:04", {}, "CHN:04", "ACK:", h140 + "00,00,04," + kDelays140, t140);
    lx140("CHN:05", {}, "CHN:05", "NAK:", s140, t140);
    // Input 2, Frames, "720/50p", 1920 samples: flag set, standard byte 0x64.
    lx140("DLY:1_3_04_000780", {}, "DLY:1_3_04_000780", "ACK:",
          h140 + "00,64,00,000000,100780,000000,000000,000000", t140);
    // Samples and ms leave the flag clear.
    lx140("DLY:4_1_1B_0003E8", {}, "DLY:4_1_1B_0003E8", "ACK:",
          h140 + "00,3B,00,0003E8,0003E8,0003E8,0003E8,0003E8", t140);
    // The raise to a minimum sets the delay alone.
    lx140("DLY:0_F_FF_000064", {"min-a=100"}, "DLY:0_F_FF_000064", "ACK:",
          h140 + "00,00,00,000064,000000,000000,000000,000000", "00,00,00,0F,0064,0000");
    // Below its pair's minimum a delay is raised to it.
    lx140("DLY below the minimum", {"min-b=300"}, "DLY:2_0_00_000010", "ACK:",
          h140 + "00,00,00,000000,000000,00012C,000000,000000", "00,00,00,0F,0000,012C");
    // 03E801 is 256001, one above the limit, so the command is refused and the settings stay as
    // they were.
    lx140("DLY over 256000", {}, "DLY:0_0_00_03E801", "NAK:", s140, t140);
    // Standard 1C is one step past the accepted range, so the command gets NAK: and the settings
    // are left alone.
    lx140("DLY standard past the table", {}, "DLY:0_3_1C_000780", "NAK:", s140, t140);
    // With only three of the four underscore-joined fields given, the command is refused.
    lx140("DLY missing a field", {}, "DLY:0_3_000780", "NAK:", s140, t140);

    const QByteArray h150 = "00,00,00,01,02,00,00,00,";
    const QByteArray t150 = "00,00,00,FF,FF,FF,FF,00,0F,0000";
    const auto lx150 = [&](const char* name, const QByteArray& command, const QByteArray& answer,
                           const QByteArray& settings, const QByteArray& status) {
        QTest::newRow(name) << "lx150" << QStringList{} << command << answer << settings << status;
    };
    // Output 3 fed by inputs 2 and 4; output 1 by input 1 alone.
    lx150("MMS:4A", "MMS:4A", "ACK:", h150 + "21,8A", t150);
    lx150("MMS:11", "MMS:11", "ACK:", h150 + "21,84", t150);
    lx150("MMS:1F", "MMS:1F", "ACK:", h150 + "2F,84", t150);
    // MMS:30 names two outputs and MMS:0F names none. Both are refused, and the matrix stays at
    // 21,84.
    lx150("MMS:30 two outputs", "MMS:30", "NAK:", h150 + "21,84", t150);
    lx150("MMS:0F no output", "MMS:0F", "NAK:", h150 + "21,84", t150);
    // OG3:03 turns the status byte from 00 to 30, which puts the 3 in bits 4 and 5. OG1:04 is
    // refused as out of range.
    lx150("OG3:03", "OG3:03", "ACK:", h150 + "21,84", "00,00,00,FF,FF,FF,FF,30,0F,0000");
    lx150("OG1:04 out of range", "OG1:04", "NAK:", h150 + "21,84", t150);
    // The four input gain fields of the status start at FF; IG1 changes the first of them and IG4
    // the fourth.
    lx150("IG1:FE", "IG1:FE", "ACK:", h150 + "21,84", "00,00,00,FE,FF,FF,FF,00,0F,0000");
    lx150("IG4:00", "IG4:00", "ACK:", h150 + "21,84", "00,00,00,FF,FF,FF,00,00,0F,0000");
    lx150("IG2:7G not hex", "IG2:7G", "NAK:", h150 + "21,84", t150);
    lx150("MOS:01 stereo bit", "MOS:01", "ACK:", "00,00,00,01,02,00,00,01,21,84", t150);
    lx150("SYS:04", "SYS:04", "ACK:", "00,00,00,01,02,00,04,00,21,84", t150);
}

void tst_Lx140Unit::commands()
{
    QFETCH(QString, model);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, status);
    Link link;
    QVERIFY(link.up());
    auto unit = makeUnit(model, options);
    unit->attach(&link.port);
    link.ask(*unit, {command, "FPS:", "SRQ:"});
    // The command's own answer comes first and then the two polls' replies, each line ended with
    // CR.
    QTRY_COMPARE(link.fromUnit, answer + "\rFPS:" + settings + "\rSTA:" + status + "\r");
}

void tst_Lx140Unit::replyColumns()
{
    // Every field where the panel reads it (columns from 1).
    Lx140Unit delay;
    // Each field is given its own value, so a field written into the wrong column shows up as a
    // mismatch.
    delay.mainLock = 1;
    delay.presence = 0x9F;
    delay.minimumA = 0x64;
    delay.minimumB = 0x12C;
    const QByteArray status = delay.statusReply();
    // mid() takes an index counted from 0, so mid(4,2) covers columns 5 and 6 of the 25-character
    // status.
    QCOMPARE(status.size(), 25);
    QCOMPARE(status.mid(4, 2), QByteArray("01"));
    QCOMPARE(status.mid(13, 2), QByteArray("9F"));
    QCOMPARE(status.mid(16, 4), QByteArray("0064"));
    QCOMPARE(status.mid(21, 4), QByteArray("012C"));

    delay.controlMode = 0;
    delay.options = 0x03;
    delay.standardByte = 0x64;
    delay.selectedInput = 4;
    delay.delayFlags = {1, 0, 0, 1, 1};
    // A flag digit comes before each six-digit delay. 0x3E800 (256000) with flag 1 gives 13E800,
    // and 1 with flag 0 gives 000001.
    delay.delays = {0x780, 1, 2, 0x3E800, 5};
    const QByteArray settings = delay.settingsReply();
    QCOMPARE(settings.size(), 68);
    QCOMPARE(settings.mid(13, 2), QByteArray("00"));      // control mode, columns 14-15
    QCOMPARE(settings.mid(25, 2), QByteArray("03"));      // option bits, 26-27
    QCOMPARE(settings.mid(28, 2), QByteArray("64"));      // standard byte, 29-30
    QCOMPARE(settings.mid(31, 2), QByteArray("04"));      // selected input, 32-33
    QCOMPARE(settings.mid(34, 6), QByteArray("100780"));  // flag 35, delay 36-40
    QCOMPARE(settings.mid(41, 6), QByteArray("000001"));  // 42, 43-47
    QCOMPARE(settings.mid(55, 6), QByteArray("13E800"));  // 56, 57-61
    QCOMPARE(settings.mid(62, 6), QByteArray("100005"));  // 63, 64-68

    Lx150Unit mixer;
    mixer.inputGains = {0xFF, 0x00, 0x7F, 0x17};
    mixer.outputGains = 0xE4;
    mixer.presence = 0x31;
    mixer.extra = 0xBEEF;
    // Two matrix entries share each settings byte, with the later entry in the high digit: 1 and 2
    // give 21, and A and 0 give 0A.
    mixer.matrix = {0x1, 0x2, 0xA, 0x0};
    const QByteArray mixerStatus = mixer.statusReply();
    QCOMPARE(mixerStatus.size(), 35);
    QCOMPARE(mixerStatus.mid(13, 11), QByteArray("FF,00,7F,17"));   // columns 14-24
    QCOMPARE(mixerStatus.mid(25, 2), QByteArray("E4"));
    QCOMPARE(mixerStatus.mid(28, 2), QByteArray("31"));
    QCOMPARE(mixerStatus.mid(31, 4), QByteArray("BEEF"));
    const QByteArray mixerSettings = mixer.settingsReply();
    QCOMPARE(mixerSettings.size(), 33);
    QCOMPARE(mixerSettings.mid(28, 2), QByteArray("21"));   // outputs 1 and 2, columns 29-30
    QCOMPARE(mixerSettings.mid(31, 2), QByteArray("0A"));   // outputs 3 and 4, 32-33
}

void tst_Lx140Unit::familyKnobs_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("lx140") << "lx140";
    QTest::newRow("lx150") << "lx150";
}

void tst_Lx140Unit::familyKnobs()
{
    QFETCH(QString, model);
    Link link;
    QVERIFY(link.up());
    // settings=err makes setting commands answer ERR:, and reboot-after-upload=1 adds INIT after a
    // finished download. The serial starts at 000000.
    auto unit = makeUnit(model, {"settings=err", "reboot-after-upload=1"}, "000000");
    unit->attach(&link.port);
    unit->setSettingAnswer("MON:", LxFamilyUnit::Answer::Silent);
    unit->setSettingAnswer("MOS:", LxFamilyUnit::Answer::Nak);
    link.ask(*unit, {"SS1:01", "MON:01", "MOS:01", "MFQ:", "WSN:000042", "SER:", "WSN:000043"});
    // Seven lines get six replies: SS1 gets ERR:, MON is silent, MOS gets NAK:, MFQ: gets ACK:,
    // and the first WSN: gets ACK:. SER: then reads 000042, and the second WSN: gets ERR:.
    QTRY_COMPARE(link.fromUnit, QByteArray("ERR:\rNAK:\rACK:\rACK:\rSER:000042\rERR:\r"));
    // Both models are read through Lx14xUnit here to reach source1 and options.
    auto* twin = static_cast<Lx14xUnit*>(unit.get());
    QCOMPARE(twin->source1, 0);   // nothing taken that was not acknowledged
    QCOMPARE(twin->options, 0);

    // Refused, then a download ended by its end-of-file record and the
    // reboot notice.
    link.fromUnit.clear();
    unit->download = LxFamilyUnit::Download::Refuse;
    link.ask(*unit, {"DWN:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("NAK:BUSY\r"));
    link.fromUnit.clear();
    unit->download = LxFamilyUnit::Download::Accept;
    unit->ackDuringDownload = 1;
    // After the ACK: for DWN:, the two hex records are stored as firmware. ":00000001FF" ends the
    // download, and with reboot-after-upload the unit then sends INIT.
    link.ask(*unit, {"DWN:", ":10000000AA", ":00000001FF"});
    QTRY_COMPARE(link.fromUnit, QByteArray("ACK:\rACK:\rINIT\r"));
    QCOMPARE(unit->firmwareLineCount(), 2);
    QVERIFY(!unit->downloading());
}

VOK_TEST_MAIN(tst_Lx140Unit)
} // namespace tst_lx140unit

#include "tst_lx140unit.moc"
