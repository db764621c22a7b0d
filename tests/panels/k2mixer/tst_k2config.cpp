// The mixer's configuration words without a window: reply lines into the
// channel record and the system values, the batch-end signals and the
// configuration file a save collects, the pages' Save commands, the .k2c
// file's check and load steps, the GPIO rows, flags and data file, and the
// firmware stream's rules.
#include "panels/k2mixer/k2config.h"
#include "link/lineupload.h"

#include <QTemporaryDir>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_k2config {

using namespace k2;

namespace {

// Joins the fixture directory, fixed at build time by VOK_K2_FIXTURES, with a file name;
// gpiDataFile reads its GPI data files through this.
QString fixture(const char* name) { return QStringLiteral(VOK_K2_FIXTURES "/") + QLatin1String(name); }

// Flattens a channel record into one string so that a table row can check every field with one
// compare. The order is: the global talkback pair, the monitor mute pair, the fader interlock
// pair, three PFL flags, eight values for each of the two inputs, the select lock, the on-button
// lock, and then the Received marks.
QString describe(const CChannelConf& c)
{
    QString marks;
    // One digit per Received flag, in array order; the rows below show nine of them, e.g.
    // "000000010" after a single CHS line.
    for (bool m : c.Received) marks += m ? QLatin1Char('1') : QLatin1Char('0');
    // The second input's eight values are formatted on their own and dropped into %9, so each
    // template needs no more than nine placeholders.
    return QStringLiteral("gtb=%1%2 mch=%3%4 fol=%5%6 pfl=%7%8%9 ")
               .arg(c.GlobalTalkback[0]).arg(c.GlobalTalkback[1]).arg(c.MonitorMute[0]).arg(c.MonitorMute[1])
               .arg(c.FaderInterlock[0]).arg(c.FaderInterlock[1]).arg(c.PflCancelOnFader).arg(c.PflTalkback)
               .arg(c.PflButtonLock)
           + QStringLiteral("in1=%1%2%3%4%5%6%7%8 in2=%9")
                 .arg(c.Input[0].OnButtonMode).arg(c.Input[0].RemoteMode).arg(c.Input[0].StartFunction)
                 .arg(c.Input[0].StopFunction).arg(c.Input[0].TelcoTally).arg(c.Input[0].AutoTally)
                 .arg(c.Input[0].Timer1).arg(c.Input[0].Timer2)
                 .arg(QStringLiteral("%1%2%3%4%5%6%7%8")
                          .arg(c.Input[1].OnButtonMode).arg(c.Input[1].RemoteMode).arg(c.Input[1].StartFunction)
                          .arg(c.Input[1].StopFunction).arg(c.Input[1].TelcoTally).arg(c.Input[1].AutoTally)
                          .arg(c.Input[1].Timer1).arg(c.Input[1].Timer2))
           + QStringLiteral(" sel=%1 on=%2 marks=%3").arg(c.ChannelSelectLock).arg(c.OnButtonLock).arg(marks);
}

// Flattens the system values the same way: the lock flags and mark flags as digit strings (twelve
// and fourteen long in the rows below), the meter mode as PPM or VU with its intensity, the button
// intensity and the monitor dim. A fresh K2Config reads "buttons=2".
QString describe(const SysConfig& s)
{
    QString locks, marks;
    for (bool l : s.Locks) locks += l ? QLatin1Char('1') : QLatin1Char('0');
    for (bool m : s.Marks) marks += m ? QLatin1Char('1') : QLatin1Char('0');
    // The two-string arg overload fills %1 and %2 in one pass; the other fields follow in turn.
    return QStringLiteral("locks=%1 marks=%2 meter=%3/%4 buttons=%5 dim=%6")
        .arg(locks, marks)
        .arg(s.MeterPPM ? "PPM" : "VU")
        .arg(s.MeterIntensity)
        .arg(s.ButtonIntensity)
        .arg(s.MonitorDim);
}

// Shows the batch-end signals: the system and channel flags, then the number of each save batch
// from 1 to 6 whose done flag is set. Index 0 is never read, so "save=123456" means all six
// batches ended.
QString batchSignals(const BatchState& b)
{
    QString s = QStringLiteral("sys=%1 ch=%2 save=").arg(b.SystemBatchDone).arg(b.ChannelBatchDone);
    for (int i = 1; i <= 6; ++i)
        if (b.SaveBatchDone[i]) s += QString::number(i);
    return s;
}

// Every reply a desk gives to the six save batches, as a simple desk would.
QStringList deskReplies(bool faderInterlock, const QString& opm = QStringLiteral("OPM:1"))
{
    // The order per strip follows no rule of Parse: each line is checked against its own prefix
    // and strip.
    QStringList r;
    // Strip ids run 1 to 9 and then A, as the FOL queries in queryEntries show, so ten strips give
    // 80 lines, or 90 with FOL.
    for (int s = 1; s <= kStrips; ++s) {
        const QString id = StripId(s);
        r << QStringLiteral("CHS:%1,0,3").arg(id) << QStringLiteral("PFL:%1,0,1,0,1").arg(id)
          << QStringLiteral("CON:%1,1,0,1,0,1,1").arg(id) << QStringLiteral("RMA:%1,1,0,3,1,0").arg(id)
          << QStringLiteral("RMB:%1,0,1,2,0,1").arg(id) << QStringLiteral("MCH:%1,1,0").arg(id)
          << QStringLiteral("TMR:%1,1,0,0,1").arg(id) << QStringLiteral("GTB:%1,0,1").arg(id);
        // FOL lines come only from a desk with fader interlock, which matches
        // Counts.complete(interlock) in saveCollectsEveryWord not waiting for them otherwise.
        if (faderInterlock) r << QStringLiteral("FOL:%1,1,1").arg(id);
    }
    // Both AUX numbers, and MON 1 to 5 with the third field alternating, e.g. "MON:1,0,1,0" and
    // then "MON:2,0,0,0", as the load entry in loadSteps reads back.
    r << "AUX:1,0,1,0" << "AUX:2,1,0,1";
    for (int n = 1; n <= 5; ++n) r << QStringLiteral("MON:%1,0,%2,0").arg(n).arg(n % 2);
    // ACP 4 is left out: systemReplies shows that Parse stores nothing for it.
    for (int n : {1, 2, 3, 5}) r << QStringLiteral("ACP:%1,0,1").arg(n);
    // Each pin's reply is "GPI:p,00", then flags "24", then ten 8-character rows of zeros: 6 + 2 +
    // 2 + 80 = 90 characters. That is the full length gpioReplyRowsAndWrite tests for.
    for (int p = 1; p <= 5; ++p) r << QStringLiteral("GPI:%1,00%2").arg(p).arg(QStringLiteral("24") + QString(80, QLatin1Char('0')));
    // EEP has three fields because saveFileValues shows that a seven-character EEP line is not
    // written to the file. The OPM line comes from the caller, so one row can send "OPM:0".
    r << "MFM:1,0" << "TBK:0" << "COL:7,A,9,3,6" << "MTR:1,5" << "DIM:1" << opm << "OPS:2" << "EEP:1,1,0";
    return r;
}

// With ConfigSaving set, Parse also fills File and Counts, which the save and load tests read; the
// plain K2Config used elsewhere only updates Conf and Sys.
K2Config savingConfig()
{
    K2Config c;
    c.ConfigSaving = true;
    return c;
}

} // namespace

// Each table-driven slot has a _data slot whose rows QTest runs through the matching slot one at a
// time.
class TestK2Config : public QObject {
    Q_OBJECT
private slots:
    void channelReplies_data();
    void channelReplies();
    void systemReplies_data();
    void systemReplies();
    void acknowledgementsAndForeignLines();
    void intensityCodes_data();
    void intensityCodes();
    void aliasStorage_data();
    void aliasStorage();
    void pageCommands_data();
    void pageCommands();
    void queryEntries();
    void saveCollectsEveryWord_data();
    void saveCollectsEveryWord();
    void saveFileValues_data();
    void saveFileValues();
    void loadSteps();
    void loadStepsSkipMissingSections();
    void craftedFilesRefused_data();
    void craftedFilesRefused();
    void gpioReplyRowsAndWrite_data();
    void gpioReplyRowsAndWrite();
    void gpioCompaction();
    void gpiDataFile();
    void gpioOptions_data();
    void gpioOptions();
    void commaFields_data();
    void commaFields();
    void firmwareLines_data();
    void firmwareLines();
    void firmwareNamesAndSerialNumbers();
};

void TestK2Config::channelReplies_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    // The all-zero text without its marks; each row appends the nine marks it expects, since even
    // a rejected lock still marks CHS as received.
    const QString none = QStringLiteral("gtb=00 mch=00 fol=00 pfl=000 in1=00000000 in2=00000000 sel=0 on=0 marks=");
    // Strip 5 reads select lock 3 as 0, while strip 3 below keeps it. In both cases the eighth
    // mark shows that CHS was received.
    QTest::newRow("CHS 3 in col 9 of a two-input strip is no lock")
        << "5" << QStringList{"CHS:5,1,3"} << none + "000000010";
    QTest::newRow("CHS 3 kept on strip 3") << "3" << QStringList{"CHS:3,1,3"}
                                           << "gtb=00 mch=00 fol=00 pfl=000 in1=00000000 in2=00000000 sel=3 on=0 marks=000000010";
    QTest::newRow("CHS lock 1") << "2" << QStringList{"CHS:2,0,1"}
                                << "gtb=00 mch=00 fol=00 pfl=000 in1=00000000 in2=00000000 sel=1 on=0 marks=000000010";
    // On strip 2, select lock 2 drops to 0 the same way, while lock 1 in the row above is kept.
    QTest::newRow("CHS 2 on a two-input strip is 0") << "2" << QStringList{"CHS:2,0,2"} << none + "000000010";
    // Lines for a strip other than ConfigChannel are accepted but leave both values and marks
    // untouched.
    QTest::newRow("other channel stores nothing") << "2" << QStringList{"PFL:3,1,1,1,1", "GTB:A,1,1"} << none + "000000000";
    // Every channel word for strip A sets all nine marks. For example, RMA's third field gives
    // input 1 RemoteMode 4 ("in1=14…") and RMB's gives input 2 RemoteMode 3 ("in2=03…").
    QTest::newRow("every word of channel A")
        << "A"
        << QStringList{"PFL:A,1,1,0,1", "CON:A,1,0,1,0,1,0", "MCH:A,0,1", "RMA:A,1,0,4,1,0", "RMB:A,0,1,3,0,1",
                       "TMR:A,1,0,0,1", "GTB:A,1,0", "CHS:A,0,1", "FOL:A,0,1"}
        << "gtb=10 mch=01 fol=01 pfl=101 in1=14101010 in2=03010101 sel=1 on=1 marks=111111111";
    // "RMA:7" has no fields but still sets its mark with zero values; "TMR:7,1" fills only input
    // 1's Timer1, the seventh in1 digit.
    QTest::newRow("short lines read 0") << "7" << QStringList{"RMA:7", "TMR:7,1"}
                                        << "gtb=00 mch=00 fol=00 pfl=000 in1=00000010 in2=00000000 sel=0 on=0 marks=000101000";
    // The non-digit "x" reads as 0, while the field after it is still read, giving "mch=01".
    QTest::newRow("letters read 0") << "1" << QStringList{"MCH:1,x,1"} << "gtb=00 mch=01 fol=00 pfl=000 in1=00000000 in2=00000000 sel=0 on=0 marks=001000000";
}

void TestK2Config::channelReplies()
{
    QFETCH(QString, channel);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    K2Config c;
    // Only replies whose strip matches ConfigChannel are stored into Conf.
    c.ConfigChannel = channel;
    BatchState b;
    for (const QString& l : lines) {
        // WordOf gives an empty optional for an unknown prefix, so the check stops a row with a
        // mistyped word before it is dereferenced.
        const auto w = WordOf(l.left(3));
        QVERIFY(w);
        QVERIFY(c.Parse(*w, l, b).accepted);
    }
    QCOMPARE(describe(c.Conf), expected);
}

void TestK2Config::systemReplies_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("batch");
    // AUX and MFM each set their own lock and mark positions, and MFM, the last word of the system
    // query, raises the system batch signal.
    QTest::newRow("AUX and MFM locks; MFM ends the system batch")
        << QStringList{"AUX:1,0,1,0", "AUX:2,1,0,1", "MFM:0,1"}
        << "locks=101000000000 marks=00110000000001 meter=VU/0 buttons=2 dim=0" << "sys=1 ch=0 save=";
    // MON 7 is accepted but stores nothing, so only the three known numbers show in locks and
    // marks.
    QTest::newRow("MON 1..5 and an unknown number")
        << QStringList{"MON:1,0,1,0", "MON:3,0,1,0", "MON:5,1,0,1", "MON:7,1,1,0"}
        << "locks=000101000000 marks=00001010100000 meter=VU/0 buttons=2 dim=0" << "sys=0 ch=0 save=";
    QTest::newRow("ACP 1, 2, 3, 5 but not 4")
        << QStringList{"ACP:1,0,1", "ACP:2,0,0", "ACP:3,1,1", "ACP:4,1,1", "ACP:5,0,1"}
        << "locks=000000001011 marks=00000000011110 meter=VU/0 buttons=2 dim=0" << "sys=0 ch=0 save=";
    // "MTR:1,5" selects PPM at intensity 5; the button intensity keeps its default of 2.
    QTest::newRow("meter PPM at 5, dim") << QStringList{"MTR:1,5", "DIM:1"}
                                         << "locks=000000000000 marks=00000000000000 meter=PPM/5 buttons=2 dim=1"
                                         << "sys=0 ch=0 save=";
    // ConfigChannel is 1, yet these strip A lines together with EEP raise the channel signal and
    // all six save signals, so the signals depend on the strip in the line, not on ConfigChannel.
    QTest::newRow("save batch ends on channel A") << QStringList{"PFL:A,0,1,0,1", "RMA:A,0,0,0,0,0", "MCH:A,0,0", "GTB:A,0,0", "FOL:A,0,0", "EEP:1,1"}
                                                  << "locks=000000000000 marks=00000000000000 meter=VU/0 buttons=2 dim=0"
                                                  << "sys=0 ch=1 save=123456";
    // Strip 9 lines raise the channel signal but no save batch signal.
    QTest::newRow("channel 9 ends no save batch") << QStringList{"PFL:9,0,1,0,1", "GTB:9,0,0"}
                                                  << "locks=000000000000 marks=00000000000000 meter=VU/0 buttons=2 dim=0"
                                                  << "sys=0 ch=1 save=";
}

void TestK2Config::systemReplies()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QFETCH(QString, batch);
    K2Config c;
    c.ConfigChannel = QStringLiteral("1");
    BatchState b;
    // WordOf is dereferenced without a check, so every line in these rows must start with a known
    // word.
    for (const QString& l : lines) QVERIFY(c.Parse(*WordOf(l.left(3)), l, b).accepted);
    QCOMPARE(describe(c.Sys), expected);
    QCOMPARE(batchSignals(b), batch);
}

void TestK2Config::acknowledgementsAndForeignLines()
{
    K2Config c;
    c.ConfigChannel = QStringLiteral("1");
    BatchState b;
    // Every word, from 0 to cwCount, answers "ACK:" with accepted and ack set, and never takes
    // "NAK:" as its answer.
    for (int w = 0; w < cwCount; ++w) {
        const ParseEffect ack = c.Parse(ConfWord(w), QStringLiteral("ACK:"), b);
        QVERIFY(ack.accepted && ack.ack);
        // A refusal is no answer of any word.
        QVERIFY(!c.Parse(ConfWord(w), QStringLiteral("NAK:"), b).accepted);
    }
    // The last nine characters are the marks: an acknowledgement stores nothing, so no word counts
    // as received.
    QCOMPARE(describe(c.Conf).right(9), QString("000000000"));
    // The CHS search text has its colon: "CHS" alone is no answer.
    QVERIFY(!c.Parse(cwCHS, QStringLiteral("XCHS1,2"), b).accepted);
    // Other words match on the bare three letters, so "PFL1" is accepted even without a colon.
    QVERIFY(c.Parse(cwPFL, QStringLiteral("PFL1"), b).accepted);
    // The GPIO desk's interim line keeps the query waiting.
    QVERIFY(!c.Parse(cwGPI, QStringLiteral("Please Wait..."), b).accepted);
    // The popup a word fills.
    QCOMPARE(c.Parse(cwCHS, QStringLiteral("CHS:4,1,3"), b).popup, pkSelect);
    // The dropped select lock also shows in the line Parse hands back: "CHS:5,1,3" comes out as
    // "CHS:5,1,0".
    QCOMPARE(c.Parse(cwCHS, QStringLiteral("CHS:5,1,3"), b).line, QString("CHS:5,1,0"));
    // MCH fills no popup, unlike CHS above.
    QCOMPARE(c.Parse(cwMCH, QStringLiteral("MCH:5,1,3"), b).popup, pkNone);
}

void TestK2Config::intensityCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("level");
    // Each level has one five-digit code, read in either letter case: B,F,C,4,A is 4, down to
    // 3,5,5,1,2 for 0.
    QTest::newRow("max") << "COL:B,F,C,4,A" << 4;
    QTest::newRow("max lower case") << "COL:b,f,c,4,a" << 4;
    QTest::newRow("3") << "COL:9,C,A,3,8" << 3;
    QTest::newRow("1") << "COL:5,7,6,2,4" << 1;
    QTest::newRow("min") << "COL:3,5,5,1,2" << 0;
    QTest::newRow("2 by its code") << "COL:7,A,9,3,6" << 2;
    // Any code that matches no level, including all zeros or a line cut short, reads as level 2.
    // intensityRead is still set, so the page is told either way.
    QTest::newRow("zeros are 2") << "COL:0,0,0,0,0" << 2;
    QTest::newRow("short line is 2") << "COL:B,F" << 2;
}

void TestK2Config::intensityCodes()
{
    QFETCH(QString, line);
    QFETCH(int, level);
    K2Config c;
    BatchState b;
    const ParseEffect fx = c.Parse(cwCOL, line, b);
    QVERIFY(fx.intensityRead);
    // In the round trip below, "COL:" and the commas are stripped from the command, e.g.
    // "COL:B,F,C,4,A" becomes "BFC4A", which must decode back to the same level.
    QCOMPARE(c.Sys.ButtonIntensity, level);
    // The level's own code is what the page sends for it.
    QCOMPARE(DecodeIntensityLevel(ButtonIntensityCommand(level).mid(4).remove(QLatin1Char(','))), level);
}

void TestK2Config::aliasStorage_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fits");
    QTest::newRow("plain") << "Mic" << "Mic" << true;
    // A line break is stored as the literal text \r\n or \n, so the alias stays on one line.
    QTest::newRow("CR LF") << "Mic\r\nLeft" << "Mic\\r\\nLeft" << true;
    QTest::newRow("LF alone") << "Mic\nLeft" << "Mic\\nLeft" << true;
    // Only the first break is escaped. The second stays raw, and AliasLineBreaksOk refuses the
    // alias.
    QTest::newRow("second break kept raw, refused") << "A\r\nB\r\nC" << "A\\r\\nB\r\nC" << false;
}

void TestK2Config::aliasStorage()
{
    QFETCH(QString, alias);
    QFETCH(QString, stored);
    QFETCH(bool, fits);
    QCOMPARE(HandleAliasReturn(alias), stored);
    QCOMPARE(AliasLineBreaksOk(alias), fits);
    // Unescaping restores the alias only when it fits, so the round trip is checked only then.
    if (fits) QCOMPARE(UnescapeAlias(HandleAliasReturn(alias)), alias);
}

void TestK2Config::pageCommands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("expected");
    // Sync mode 1 sends OPM alone, with the rate ignored. Mode 0 adds OPS, whose rate index maps
    // 2→2, 3→5 and 4→6. Mode -1 sends nothing.
    QTest::newRow("slave sends OPM only") << SaveDigitalOutputCommands(1, 2) << QStringList{"OPM:1"};
    QTest::newRow("master 96kHz") << SaveDigitalOutputCommands(0, 4) << QStringList{"OPM:0", "OPS:6"};
    QTest::newRow("master 88.2kHz") << SaveDigitalOutputCommands(0, 3) << QStringList{"OPM:0", "OPS:5"};
    QTest::newRow("master 48kHz") << SaveDigitalOutputCommands(0, 2) << QStringList{"OPM:0", "OPS:2"};
    QTest::newRow("no sync mode") << SaveDigitalOutputCommands(-1, 2) << QStringList{};
    // TBK's first field is always 2; an unselected choice, -1, also goes out as 2.
    QTest::newRow("talkback cut line always") << QStringList{SaveTalkbackCommand(0, 1, 1)} << QStringList{"TBK:2,1,1,1"};
    QTest::newRow("talkback mix mic press") << QStringList{SaveTalkbackCommand(1, 0, 0)} << QStringList{"TBK:2,0,0,0"};
    QTest::newRow("talkback unselected") << QStringList{SaveTalkbackCommand(-1, -1, 0)} << QStringList{"TBK:2,2,2,0"};
    // The meter page value is negative, and its sign is dropped: -7 gives "MTR:2,7". A mode
    // command instead has first field 0 and 8 in the second.
    QTest::newRow("meter max") << QStringList{SaveMeterIntensityCommand(-7)} << QStringList{"MTR:2,7"};
    QTest::newRow("meter off") << QStringList{SaveMeterIntensityCommand(0)} << QStringList{"MTR:2,0"};
    QTest::newRow("VU") << QStringList{SaveMeterModeCommand(0)} << QStringList{"MTR:0,8"};
    // Button values run from 0 to -4, the same codes as intensityCodes; -5 falls outside and gives
    // an empty string.
    QTest::newRow("buttons -4") << QStringList{SaveButtonIntensityCommand(-4)} << QStringList{"COL:B,F,C,4,A"};
    QTest::newRow("buttons out of range") << QStringList{SaveButtonIntensityCommand(-5)} << QStringList{QString()};
    QTest::newRow("dim") << QStringList{SaveMonMuteCommand(1)} << QStringList{"DIM:1"};
    QTest::newRow("auto save") << QStringList{SaveSetupCommand(true)} << QStringList{"EEP:1,1"};
    QTest::newRow("aux") << SaveAuxCommands(true, false) << QStringList{"AUX:1,2,2,1", "AUX:2,2,2,0"};
    // The monitor source index is one below the MON number, so 4 sends MON:5 and 5 has no command
    // at all.
    QTest::newRow("monitor EXT 2 interlock") << QStringList{SaveMonitorSetupCommand(4, true)} << QStringList{"MON:5,2,2,1"};
    QTest::newRow("monitor source 5 sends nothing") << QStringList{SaveMonitorSetupCommand(5, true)} << QStringList{QString()};
    bool locks[slCount];
    std::fill(std::begin(locks), std::end(locks), true);
    // All twelve locks go into one entry of CR-joined commands, in the desk's word order rather
    // than the lock array's, with no CR after the last.
    QTest::newRow("twelve locks, one entry")
        << QStringList{SysLockEntry(locks)}
        << QStringList{"AUX:1,2,1,2\rAUX:2,2,1,2\rMFM:2,1\rMON:1,2,1,2\rACP:3,2,1\rACP:5,2,1\rACP:1,2,1\rACP:2,2,1\r"
                       "MON:4,2,1,2\rMON:5,2,1,2\rMON:2,2,1,2\rMON:3,2,1,2"};
    QTest::newRow("strip 3 select setup") << SaveButtonLockCommands("3", 2, false, true)
                                          << QStringList{"CHS:3,3,2", "PFL:3,2,2,2,0", "CON:3,2,2,2,2,1,2"};
    // Only the first command, the CHS one, is kept for this row.
    QTest::newRow("strip A select lock") << SaveButtonLockCommands("A", 1, false, false).mid(0, 1) << QStringList{"CHS:A,2,1"};
    RemoteInput in2;
    in2.OnButtonMode = 1;
    in2.Timer1 = 1;
    in2.RemoteMode = 3;
    in2.StopFunction = 1;
    // Input 1 (the second input) writes RMB, while input 0 below writes RMA. In CON and TMR each
    // input fills only its own fields and leaves 2 in the other input's.
    QTest::newRow("input 2 of strip 7") << SaveRemoteCommands("7", 1, in2)
                                        << QStringList{"CON:7,2,2,2,1,2,2", "TMR:7,2,1,2,0", "RMB:7,0,1,3,0,0"};
    QTest::newRow("input 1 of strip 1") << SaveRemoteCommands("1", 0, in2)
                                        << QStringList{"CON:1,2,2,1,2,2,2", "TMR:1,1,2,0,2", "RMA:1,0,1,3,0,0"};
    QTest::newRow("strip groups") << QStringList{SaveMonitorMuteCommand("2", true, false), SavePflCommand("2", false, true),
                                                 SaveGtbCommand("2", true, true), SaveFolCommand("A", false, true)}
                                  << QStringList{"MCH:2,1,0", "PFL:2,2,0,1,2", "GTB:2,1,1", "FOL:A,0,1"};
    // The alias key is "C" followed by the strip number, with A read as 10.
    QTest::newRow("alias keys") << QStringList{AliasKey("A"), AliasKey("9")} << QStringList{"C10", "C9"};
}

void TestK2Config::pageCommands()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, expected);
    QCOMPARE(commands, expected);
}

void TestK2Config::queryEntries()
{
    // A channel query asks all nine channel words in a fixed order, each followed by a CR, the
    // last one included.
    QCOMPARE(ChannelQueryEntry("A"), QString("CHS:A?\rPFL:A?\rCON:A?\rMCH:A?\rRMA:A?\rRMB:A?\rTMR:A?\rFOL:A?\rGTB:A?\r"));
    QCOMPARE(SaveBatchEntry(5), QString("AUX:1?\rAUX:2?\rMON:1?\rMON:2?\rMON:3?\rMON:4?\rMON:5?\rMFM:?\rMTR:?\rDIM:?\r"
                                        "TBK:?\rOPS:?\rOPM:?\rCOL:?\rEEP:?"));
    // Counts of the CR-separated queries in each save batch. Index 0 is unused, and batch 6 holds
    // 19 with FOL for ten strips.
    const int sizes[7] = {0, 20, 20, 20, 20, 15, 19};
    for (int batch = 1; batch <= 6; ++batch) QCOMPARE(SaveBatchEntry(batch).split(QLatin1Char('\r')).size(), sizes[batch]);
    QVERIFY(SaveBatchEntry(6).endsWith(QLatin1String("ACP:5?\rFOL:1?\rFOL:2?\rFOL:3?\rFOL:4?\rFOL:5?\rFOL:6?\rFOL:7?\rFOL:8?\rFOL:9?\rFOL:A?")));
    // Batch numbers outside 1 to 6 give an empty entry.
    QCOMPARE(SaveBatchEntry(7), QString());
    QVERIFY(SaveBatchEntry(6, false).endsWith(QLatin1String("ACP:3?\rACP:5?")));
    // Without fader interlock "ACP:5" ends the sixth batch.
    K2Config c;
    BatchState b;
    // With the default fader interlock, ACP 5 does not end batch 6 because the FOL lines still
    // follow; once FaderInterlock is cleared, the same line ends it.
    c.Parse(cwACP, QStringLiteral("ACP:5,0,0"), b);
    QVERIFY(!b.SaveBatchDone[6]);
    c.FaderInterlock = false;
    c.Parse(cwACP, QStringLiteral("ACP:5,0,0"), b);
    QVERIFY(b.SaveBatchDone[6]);
}

void TestK2Config::saveCollectsEveryWord_data()
{
    QTest::addColumn<bool>("interlock");
    QTest::addColumn<QString>("opm");
    QTest::addColumn<bool>("dropOps");
    QTest::newRow("full desk") << true << "OPM:1" << false;
    QTest::newRow("no fader interlock, no FOL lines") << false << "OPM:1" << false;
    // An "OPM:0" reply counts OPS as well, so the save completes even with the OPS reply removed.
    QTest::newRow("OPM 0 marks OPS as well") << true << "OPM:0" << true;
}

void TestK2Config::saveCollectsEveryWord()
{
    QFETCH(bool, interlock);
    QFETCH(QString, opm);
    QFETCH(bool, dropOps);
    K2Config c = savingConfig();
    c.ConfigChannel = QStringLiteral("4");
    BatchState b;
    QStringList replies = deskReplies(interlock, opm);
    if (dropOps) replies.removeAll(QStringLiteral("OPS:2"));
    // Completion must stay false until the last reply is parsed, so every line of deskReplies is
    // needed.
    for (int i = 0; i < replies.size(); ++i) {
        QVERIFY(!c.Counts.complete(interlock));
        const QString& l = replies.at(i);
        QVERIFY(c.Parse(*WordOf(l.left(3)), l, b).accepted);
    }
    QVERIFY(c.Counts.complete(interlock));
    // A second reply of one key does not count twice.
    const int chs = c.Counts.Count[cwCHS];
    c.Parse(cwCHS, QStringLiteral("CHS:1,0,0"), b);
    QCOMPARE(c.Counts.Count[cwCHS], chs);
    // Values stored for the pages are kept current during a save.
    QVERIFY(c.Conf.Received[cmCHS]);
    // The file's FOL section gets values only when the desk sent FOL lines.
    QCOMPARE(c.File.value("FOL", "FOLA").isEmpty(), !interlock);
}

void TestK2Config::saveFileValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The stored value is the line as Parse passes it on, with strip 5's lock 3 already reduced to
    // 0.
    QTest::newRow("CHS normalised") << "CHS:5,1,3" << "CHS5" << "CHS:5,1,0";
    // Each word keeps a fixed number of leading characters: 17 for CON, 15 for RMA and MON, 5 for
    // DIM. Extra fields are cut off.
    QTest::newRow("CON 17 characters") << "CON:1,1,0,1,0,1,1,9,9" << "CON1" << "CON:1,1,0,1,0,1,1";
    QTest::newRow("RMA 15") << "RMA:A,1,0,3,1,0,7" << "RMAA" << "RMA:A,1,0,3,1,0";
    QTest::newRow("MON 15") << "MON:2,0,1,0,1,1,1" << "MON2" << "MON:2,0,1,0,1,1";
    QTest::newRow("DIM 5") << "DIM:1,0" << "DIM" << "DIM:1";
    // An EEP line of exactly seven characters is not written, while a longer one is cut to seven;
    // both are counted, as checked below.
    QTest::newRow("EEP of seven is not written") << "EEP:1,1" << "EEP" << "";
    QTest::newRow("EEP longer keeps seven") << "EEP:1,1,0" << "EEP" << "EEP:1,1";
    QTest::newRow("GPI whole line") << "GPI:3,0024" << "GPI3" << "GPI:3,0024";
    // A MON number Parse does not know gets no file key.
    QTest::newRow("unknown number not written") << "MON:7,1,1,0" << "MON7" << "";
}

void TestK2Config::saveFileValues()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(QString, value);
    K2Config c = savingConfig();
    BatchState b;
    const ConfWord w = *WordOf(line.left(3));
    QVERIFY(c.Parse(w, line, b).accepted);
    // WordName gives the section name, so e.g. CHS5 sits under [CHS].
    QCOMPARE(c.File.value(WordName(w), key), value);
    if (w == cwEEP) QCOMPARE(c.Counts.Count[cwEEP], 1);
}

void TestK2Config::loadSteps()
{
    K2Config c = savingConfig();
    BatchState b;
    for (const QString& l : deskReplies(true)) c.Parse(*WordOf(l.left(3)), l, b);
    // CheckConfigFile returns an empty message for a file it accepts.
    QCOMPARE(CheckConfigFile(c.File), QString());
    // The file as written reads back the same, byte for byte.
    const QByteArray bytes = c.File.bytes();
    const K2ConfigData back = K2ConfigData::fromDocument(IniDocument::fromBytes(bytes));
    QCOMPARE(back.bytes(), bytes);
    // The file is written with CRLF line endings, with [CHS] first.
    QVERIFY(bytes.startsWith("[CHS]\r\nCHS1=CHS:1,0,0\r\n"));

    QStringList entries;
    int lines = 0;
    // Load steps are numbered from 1. Each one gives a CR-separated entry and the number of lines
    // in it.
    for (int step = 1; step <= kLoadSteps; ++step) {
        const LoadEntry e = LoadStepEntry(back, step);
        entries << e.entry();
        lines += e.lines;
    }
    // 10 strips × 9 channel words = 90, plus 5 MON, 2 AUX, MFM, TBK, COL, 5 GPI, EEP, OPM, OPS,
    // MTR, DIM and 4 ACP, for 114 in all.
    QCOMPARE(lines, 10 * 9 + 5 + 2 + 1 + 1 + 1 + 5 + 1 + 1 + 1 + 1 + 1 + 4);
    QVERIFY(entries[0].startsWith(QLatin1String("CHS:1,0,0\rCHS:2,0,0\r")));
    QVERIFY(entries[0].endsWith(QLatin1String("CHS:A,0,0\r")));
    // CON's last character goes to "0".
    QVERIFY(entries[2].startsWith(QLatin1String("CON:1,1,0,1,0,1,0\rCON:2,")));
    QCOMPARE(entries[8], QString("MON:1,0,1,0\rMON:2,0,0,0\rMON:3,0,1,0\rMON:4,0,0,0\rMON:5,0,1,0\rAUX:1,0,1,0\r"
                                 "AUX:2,1,0,1\rMFM:1,0\rTBK:0\rCOL:7,A,9,3,6\r"));
    // GPI: columns 7 and 8 dropped; no CR after the first pin, one after the others.
    const QString rows = QString(80, QLatin1Char('0'));
    // "GPI:1,0024…" in the file loads as "GPI:1,24…": the two characters after the comma are
    // dropped.
    QCOMPARE(entries[9], QString("GPI:1,24") + rows);
    QCOMPARE(entries[10], QString("GPI:2,24") + rows + QLatin1Char('\r'));
    // EEP keeps the CR the desk expects after it.
    QCOMPARE(entries[14], QString("EEP:1,1\r\rOPM:1\rOPS:2\rMTR:1,5\rDIM:1\rACP:1,0,1\rACP:2,0,1\rACP:3,0,1\rACP:5,0,1\r"));
    // FOL forms a step of its own, ending with strip A.
    QVERIFY(entries[15].endsWith(QLatin1String("FOL:A,1,1\r")));
    // A step past the last one carries no lines.
    QCOMPARE(LoadStepEntry(back, 17).lines, 0);
}

void TestK2Config::loadStepsSkipMissingSections()
{
    // Section and key names match in any letter case, LF endings are read, and an unknown section
    // is ignored.
    const K2ConfigData d = K2ConfigData::fromDocument(IniDocument::fromBytes(
        "[chs]\nCHS1=CHS:1,0,0\n[GPI]\nGPI1=GPI:1,0024\ngpi5=GPI:5,0000\n[Other]\nX=Y\n"));
    QCOMPARE(CheckConfigFile(d), QString());
    QStringList taken;
    for (int step = 1; step <= kLoadSteps; ++step)
        if (LoadStepEntry(d, step).lines > 0) taken << QString::number(step) + QLatin1Char('=') + LoadStepEntry(d, step).entry();
    // Only steps whose section is present give lines. GPI pin p lands in step 9 + p, so pin 5 is
    // step 14, and as in loadSteps only pin 1 has no CR.
    QCOMPARE(taken, QStringList({"1=CHS:1,0,0\r", "10=GPI:1,24", "14=GPI:5,00\r"}));
}

void TestK2Config::craftedFilesRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each row breaks one rule of CheckConfigFile. The value's word and strip must match the key,
    // nothing may follow after a blank, a value may not exceed its length (CON's 19 characters
    // against 17), fields must be hex, and a GPI value must not be too short.
    QTest::newRow("wrong word for the key") << QByteArray("[CHS]\nCHS1=PFL:1,0,0\n");
    QTest::newRow("wrong channel for the key") << QByteArray("[CHS]\nCHS1=CHS:2,0,0\n");
    QTest::newRow("a second command after the value") << QByteArray("[PFL]\nPFL1=PFL:1,0 SFD:\n");
    QTest::newRow("too long") << QByteArray("[CON]\nCON1=CON:1,1,0,1,0,1,1,1\n");
    QTest::newRow("no hex") << QByteArray("[MTR]\nMTR=MTR:1,Z\n");
    QTest::newRow("tab inside") << QByteArray("[DIM]\nDIM=DIM:\t1\n");
    QTest::newRow("short GPI") << QByteArray("[GPI]\nGPI2=GPI:2,00\n");
}

void TestK2Config::craftedFilesRefused()
{
    QFETCH(QByteArray, file);
    const K2ConfigData d = K2ConfigData::fromDocument(IniDocument::fromBytes(file));
    QVERIFY(!CheckConfigFile(d).isEmpty());
}

void TestK2Config::gpioReplyRowsAndWrite_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row10");
    // The layout is "GPI:2,", then two characters that are never read, then hex flags "24", then
    // ten 8-character rows, each a 4-character code and two 2-character bytes. The first row
    // "00A10102" reads as "00A1|01|02".
    QTest::newRow("pin 2, GPI active low") << "GPI:2,00" "24" "00A10102" + QString(64, QLatin1Char('0')) + "BEEF0A0B"
                                           << 0x24 << "00A1|01|02" << "BEEF|0A|0B";
    // A reply that ends after the flags still gives flags 0x18, with every row empty.
    QTest::newRow("short line: empty rows") << "GPI:1,0018" << 0x18 << "||" << "||";
    // Flags that are not hex read as 0. A row cut short keeps what is there, here the code "0001"
    // alone.
    QTest::newRow("bad flags read 0") << "GPI:1,00ZZ0001" << 0 << "0001||" << "||";
}

void TestK2Config::gpioReplyRowsAndWrite()
{
    QFETCH(QString, reply);
    QFETCH(int, flags);
    QFETCH(QString, row1);
    QFETCH(QString, row10);
    const GpioReply r = ParseGpioReply(reply);
    QCOMPARE(r.Flags, flags);
    const auto show = [](const CGPIOString& s) { return s.Code + QLatin1Char('|') + s.A + QLatin1Char('|') + s.B; };
    QCOMPARE(show(r.Rows[0]), row1);
    QCOMPARE(show(r.Rows[9]), row10);
    // Malformed rows go out as empty ones; a full reply writes back as read,
    // without the three unread columns.
    const QString write = GpioWriteCommand(r.Pin, r.Flags, r.Rows);
    // A 90-character reply is written back without the two unread characters after "GPI:2,". A
    // shorter one writes its first row, which starts after the 8-character "GPI:p,FF" head, padded
    // with zeros: "0001" becomes "00010000", and an empty row "00000000".
    if (reply.size() == 90) QCOMPARE(write, reply.left(6) + reply.mid(8));
    else QCOMPARE(write.mid(8, 8), show(r.Rows[0]).size() == 6 ? QString("00010000") : QString("00000000"));
}

void TestK2Config::gpioCompaction()
{
    // The four page choices pack into the flag byte; a -1 choice sets the same bit as a choice
    // other than 0.
    QCOMPARE(GpioFlags(1, 1, 0, 1), 0x24);   // input: no function bit
    QCOMPARE(GpioFlags(0, 0, 1, 1), 0x18);
    QCOMPARE(GpioFlags(0, -1, 0, 0), 0x04);  // no selection counts as not 0
    // A code shorter than four characters zeros the whole row, while an over-long byte alone
    // becomes "00".
    QCOMPARE(GpioRowText({QStringLiteral("A1"), QStringLiteral("01"), QStringLiteral("02")}), QString("00000000"));
    QCOMPARE(GpioRowText({QStringLiteral("00A1"), QStringLiteral("123"), QStringLiteral("02")}), QString("00A10002"));

    CGPIOString rows[kGpioRows];
    bool empty[kGpioRows] = {};
    // The rows get codes "0001" to "0010" so that their moves can be traced.
    for (int k = 0; k < kGpioRows; ++k) rows[k] = {QStringLiteral("%1").arg(k + 1, 4, 10, QLatin1Char('0')), QStringLiteral("0A"), QStringLiteral("0B")};
    empty[2] = true;
    // Emptied rows are removed and the rows below move up: row 3 takes code 0004, row 9 takes
    // 0010, and the freed last row is blank.
    CompactGpioRows(rows, empty);
    QCOMPARE(rows[2].Code, QString("0004"));
    QCOMPARE(rows[8].Code, QString("0010"));
    QCOMPARE(rows[9], CGPIOString());
    QCOMPARE(GpioWriteCommand(1, 0, rows).right(8), QString("00000000"));
    // Delete All: every row back to "0000", "00", "00".
    std::fill(std::begin(empty), std::end(empty), true);
    CompactGpioRows(rows, empty);
    for (const CGPIOString& r : rows) QCOMPARE(r, CGPIOString());
}

void TestK2Config::gpiDataFile()
{
    const GpiData d(fixture("K2_GPI.ini"));
    QVERIFY(d.exists());
    QCOMPARE(d.VersionLine(), QString("GPI Ini Version: 9.99"));
    // Section names in any letter case.
    QCOMPARE(d.Categories(false), QStringList({"Lamps", "Relays"}));
    QCOMPARE(d.Categories(true), QStringList({"Remotes", "Lamps"}));
    QCOMPARE(d.Functions("lamps"), QStringList({"Red Lamp", "Green Lamp", "Upper Case"}));
    QCOMPARE(d.FunctionCode("Relays", "Relay One"), QString("0101"));
    // Device codes match lower-case file codes only; the last match wins.
    QCOMPARE(d.Match(false, "00A1")->second, QString("Red Lamp"));
    QVERIFY(!d.Match(false, "00a3"));
    QCOMPARE(d.Match(false, "00A2")->first, QString("Relays"));
    QCOMPARE(d.Match(true, "00A2")->first, QString("Lamps"));
    QVERIFY(!d.Match(true, "0101"));
    QCOMPARE(d.Options("Lamps", "Red Lamp").size(), 2);
    QCOMPARE(d.Options("Lamps", "Red Lamp").at(1).Caption, QString("Flash, Slow"));

    const GpiData missing(fixture("none.ini"));
    // A missing file gives this version text and empty lists rather than an error.
    QCOMPARE(missing.VersionLine(), QString("GPI Ini File Missing"));
    QVERIFY(missing.Categories(false).isEmpty());
    QVERIFY(missing.Options("Lamps", "Red Lamp").isEmpty());
}

void TestK2Config::gpioOptions_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("choice");
    // Each choice in an option string is a caption followed by two hex bytes. For an output the
    // first byte is compared with a, e.g. a = 2 picks "c1" with 02.
    QTest::newRow("output byte 02 is choice 1") << "X,c0,01,00,c1,02,00,,," << true << 2 << 0 << 1;
    QTest::newRow("output byte 00, b0 0, two choices: 0") << "X,c0,01,00,c1,02,00,,," << true << 0 << 0 << 0;
    QTest::newRow("output b0 set: 1 unless matched") << "X,c0,01,05,c1,02,00,,," << true << 7 << 0 << 1;
    QTest::newRow("output third choice by default") << "X,c0,01,00,c1,02,00,c2,03,00" << true << 9 << 0 << 2;
    // For an input both a and b are compared against the choice's bytes; when neither 1 nor 2
    // matches, the all-zero third choice is taken.
    QTest::newRow("input masks match choice 1") << "X,c0,01,01,c1,02,02,c2,00,00" << false << 2 << 2 << 1;
    QTest::newRow("input falls to choice 2") << "X,c0,01,01,c1,02,02,c2,00,00" << false << 4 << 0 << 2;
}

void TestK2Config::gpioOptions()
{
    QFETCH(QString, value);
    QFETCH(bool, output);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, choice);
    QCOMPARE(GpioOptionChoice(ParseGpioOption(value), output, a, b), choice);
}

void TestK2Config::commaFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    // Empty fields are kept, including a trailing one after the last comma.
    QTest::newRow("empty fields") << "a,,c," << QStringList{"a", "", "c", ""};
    // Quotes keep commas and blanks inside a field, and a doubled quote reads as one quote.
    QTest::newRow("quoted comma and blank") << "\"a, b\",c" << QStringList{"a, b", "c"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    // Outside quotes a blank splits fields just as a comma does.
    QTest::newRow("blank splits unquoted") << "No Change,1" << QStringList{"No", "Change", "1"};
}

void TestK2Config::commaFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(CommaFields(text), fields);
    // Option sums: choice bytes added, at least two upper-case digits.
    GpioOption o = ParseGpioOption("X,a,0A,01,b,F0,02,,,");
    // For choices 0 and 1, 0A + F0 = FA and 01 + 02 = 03. Two choice 1s give F0 + F0 = 1E0 and 02
    // + 02 = 04. A -1 choice adds nothing, and the sums are still padded to "00".
    QCOMPARE(GpioOptionBytes({o, o}, {0, 1}), std::pair(QString("FA"), QString("03")));
    QCOMPARE(GpioOptionBytes({o, o}, {1, 1}), std::pair(QString("1E0"), QString("04")));
    QCOMPARE(GpioOptionBytes({o}, {-1}), std::pair(QString("00"), QString("00")));
}

void TestK2Config::firmwareLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("leftOut");
    // Left-out lines depend on the places of a lower-case "f" and of the digits 8 and 9 in the
    // text, as these rows pin down. An upper-case F never matches.
    QTest::newRow("S00f8") << "S00f8123" << true;
    QTest::newRow("S00f9") << "S00f9123" << true;
    QTest::newRow("f earlier") << "Sf0f8123" << false;
    QTest::newRow("upper-case F") << "S00F8123" << false;
    QTest::newRow("8 earlier") << "S80f8" << false;
    QTest::newRow("9 after an earlier 8") << "S80f9" << true;
    QTest::newRow("plain") << "S1130000" << false;
}

void TestK2Config::firmwareLines()
{
    QFETCH(QString, line);
    QFETCH(bool, leftOut);
    QCOMPARE(LeaveOutFirmwareLine(line), leftOut);
}

void TestK2Config::firmwareNamesAndSerialNumbers()
{
    // Without the first flag the pause is 1 on either second value; with it, 50 for 1 and 150 for
    // 2.
    QCOMPARE(FirmwareLinePause(false, 1), 1);
    QCOMPARE(FirmwareLinePause(false, 2), 1);
    QCOMPARE(FirmwareLinePause(true, 1), 50);
    QCOMPARE(FirmwareLinePause(true, 2), 150);
    const UploadParams out = BoardFirmwareNames(1);
    // The name check ignores letter case, and a name that does not start with the board's prefix
    // is warned about, the warning quoting the prefix.
    QVERIFY(FirmwareLineUpload::nameWarning("/x/k2_output_v2.dwn", out).isEmpty());
    QVERIFY(FirmwareLineUpload::nameWarning("/x/K2_OUTPUT_V2.DWN", out).isEmpty());
    QVERIFY(FirmwareLineUpload::nameWarning("/x/k2_stereo.dwn", out).contains(QLatin1String("start with 'k2_output'")));
    // Both .dwn and .adwn pass the extension check, while .txt is warned about.
    QVERIFY(FirmwareLineUpload::extensionWarning("/x/k2_output.adwn", out).isEmpty());
    QVERIFY(!FirmwareLineUpload::extensionWarning("/x/k2_output.txt", out).isEmpty());

    // Serial numbers are zero-padded to seven digits. Empty text, a non-digit or more than seven
    // digits gives no command.
    QCOMPARE(SerialNumberCommand("123"), QString("WSN:0000123"));
    QCOMPARE(SerialNumberCommand("1234567"), QString("WSN:1234567"));
    QCOMPARE(SerialNumberCommand(""), QString());
    QCOMPARE(SerialNumberCommand("12a"), QString());
    QCOMPARE(SerialNumberCommand("12345678"), QString());
}

VOK_TEST_MAIN(TestK2Config)
} // namespace tst_k2config

#include "tst_k2config.moc"
