// The TESSEL panel's decoding on its own: hexadecimal and firmware-number
// readings, the Dolby configurations behind an input code (with the fields a
// code leaves alone), the status fields, the source row's layout and the
// names file's keys, order and place.
#include "panels/tessel/tesseldecode.h"
#include "platform/store/inidocument.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_tesseldecode {

using namespace tessel;

namespace {

// Joins the first count entries with '|' so a whole name array compares as one string; count must
// stay within 0 to 8, because std::array's operator[] does no bounds check.
QString namesOf(const std::array<QString, 8>& names, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) out << names[i];
    return out.join(QLatin1Char('|'));
}

// The folder the tests expect names files in: the generic config location plus "/vok/ini". Where
// Qt takes that location from XDG_CONFIG_HOME, it falls inside the home that initTestCase sets.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vok/ini");
}

} // namespace

// Most checks come in _data/test pairs: the _data slot builds one row per case, and the test slot
// fetches the columns and compares them.
class TestTesselDecode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readings_data();
    void readings();
    void dolbyPrograms_data();
    void dolbyPrograms();
    void dolbyRecordKeepsWhatACodeLeaves();
    void statusFields_data();
    void statusFields();
    void sourceLayout_data();
    void sourceLayout();
    void namesKeysAndOrder();
    void namesFilePlace_data();
    void namesFilePlace();
    void namesFileThroughALink();

private:
    // A temporary directory that lives as long as the test object, so the XDG_CONFIG_HOME path set
    // from it stays valid for every slot.
    QTemporaryDir m_home;
};

// Runs before every other slot, so every path later computed from the config location already sees
// the temporary home; a value set by the caller is left as it is.
void TestTesselDecode::initTestCase()
{
    // Never the user's own folder when run by hand.
    if (qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty()) qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
}

// Each character of the text is one hex digit in its place, with the '.' counting 0: "2.15" gives
// 2,0,1,5, which is 0x2015. The firmware number reads "3.2" as 302, not 320, and "1f" as 100
// because the f counts 0.
void TestTesselDecode::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hex");
    QTest::addColumn<int>("firmware");
    QTest::newRow("version 2.15") << "2.15" << 0x2015 << 215;
    QTest::newRow("version 1.17") << "1.17" << 0x1017 << 117;
    QTest::newRow("no version") << "N/A" << 0x00A << 0;   // only "A" counts: N and / are 0 in their places
    QTest::newRow("lower-case digits count 0") << "1f" << 0x10 << 100;
    QTest::newRow("short") << "3.2" << 0x302 << 302;
    QTest::newRow("empty") << "" << 0 << 0;
}

// Both readings are taken from the same text, so one row checks HexToInt and FirmwareNumber
// together.
void TestTesselDecode::readings()
{
    QFETCH(QString, text);
    QFETCH(int, hex);
    QFETCH(int, firmware);
    QCOMPARE(HexToInt(text), hex);
    QCOMPARE(FirmwareNumber(text), firmware);
}

// A code splits into a data type (code % 8) and a configuration (code / 8), as the test slot
// checks. For example, 0x04 is type 4 with configuration 0, and 0xBE = 190 is type 6 with
// configuration 23.
void TestTesselDecode::dolbyPrograms_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("channelNames");
    QTest::addColumn<QString>("programmes");
    // 0x5B = 91: data type 3, configuration 11.
    QTest::newRow("0x5B Dolby Digital 3/2")
        << 0x5B << "Dolby Digital 16Bit Channel 1&&2" << "3/2" << 6 << 0x37
        << "Left|Right|Centre|Sub|S Left|S Right|n/a|n/a" << "";
    QTest::newRow("0x04 Dolby E 5.1 + Stereo")
        << 0x04 << "Dolby E 24Bit" << "5.1 + Stereo" << 8 << 0xFF
        << "Left|Right|Centre|Sub|S Left|S Right|Left 2|Right 2" << "Prog1 5.1|Prog2 Stereo";
    // 0x6C = 108: type 4, configuration 13. Mask 0xCF sets bits 0–3, 6 and 7, the channels whose
    // names are not "n/a".
    QTest::newRow("0x6C Dolby E 4 + 2 Mono")
        << 0x6C << "Dolby E 24Bit" << "4 + 2 Mono" << 8 << 0xCF
        << "Left|Right|Centre|Sub|n/a|n/a|Mono 2|Mono 3" << "Prog1 4.0|Prog2 Mono|Prog3 Mono";
    QTest::newRow("0xBE Dolby E 16 bit 7.1 Screen")
        << 0xBE << "Dolby E 16Bit" << "7.1 Screen" << 8 << 0xFF
        << "Left|Right|Centre|Sub|S Left|S Right|E Left|E Right" << "Prog1 7.1 Scn";
    // Configurations beyond the tables end as PCM, with the names the
    // format's step wrote left in place.
    QTest::newRow("0xC4 Dolby E beyond 23") << 0xC4 << "PCM Data" << "Stereo" << 2 << 0x03
                                            << "Left|Right|Centre|Sub|n/a|n/a|Left 2|Right 2" << "";
    // 0x68 = 104 is type 0 with configuration 13, and 0xC4 = 196 is type 4 with configuration 24;
    // each lies past its format's table, so the result is PCM.
    QTest::newRow("0x68 Dolby Digital beyond 12") << 0x68 << "PCM Data" << "Stereo" << 2 << 0x03
                                                  << "Left|Right|Centre|Sub|S Left|S Right|n/a|n/a" << "";
    // An empty channelNames column tells the test slot to skip the channel-name check for this
    // row.
    QTest::newRow("0x07 PCM") << 0x07 << "PCM Data" << "Stereo" << 2 << 0x03 << "" << "";
}

// A fresh record for each row, so any field the code leaves alone still holds DolbyProgramInfo's
// default.
void TestTesselDecode::dolbyPrograms()
{
    QFETCH(int, code);
    QFETCH(QString, format);
    QFETCH(QString, config);
    QFETCH(int, channels);
    QFETCH(int, mask);
    QFETCH(QString, channelNames);
    QFETCH(QString, programmes);
    DolbyProgramInfo info;
    ShowDolbyPrograms(code, info);
    QCOMPARE(info.DataType, code % 8);
    QCOMPARE(info.ConfigCode, code / 8);
    QCOMPARE(info.FormatName, format);
    QCOMPARE(info.ConfigName, config);
    QCOMPARE(info.ChannelCount, channels);
    QCOMPARE(info.ChannelMask, mask);
    // Rows with an empty name column check no channel names.
    if (!channelNames.isEmpty()) QCOMPARE(namesOf(info.ChannelNames, 8), channelNames);
    // Only the first ProgramCount names are compared, so stale entries after them never affect the
    // result.
    QCOMPARE(namesOf(info.ProgramNames, info.ProgramCount), programmes);
}

// One record is reused across calls, to show that each call overwrites only the fields its code
// sets.
void TestTesselDecode::dolbyRecordKeepsWhatACodeLeaves()
{
    DolbyProgramInfo info;
    ShowDolbyPrograms(10 * 8 + 4, info);   // 8 Mono: eight programmes
    ShowDolbyPrograms(0 * 8 + 5, info);    // 5.1 + Stereo: two
    QCOMPARE(info.ProgramCount, 2);
    QCOMPARE(info.ProgramNames[1], QString("Prog2 Stereo"));
    QCOMPARE(info.ProgramNames[2], QString("Prog3 Mono"));   // left from before
    QCOMPARE(info.ProgramNames[7], QString("Prog8 Mono"));
    // PCM keeps the channel names of the Dolby E code before it.
    ShowDolbyPrograms(0x07, info);
    QCOMPARE(info.ChannelNames[6], QString("Left 2"));
    // PCM resets the programme count to 0 while the channel names stay; anything reading names
    // must go by the count.
    QCOMPARE(info.ProgramCount, 0);
}

// Worked reading of row two, after "SRQ:": "03" is bank 3, "0A" source 10, "01" right source 1,
// "09" mod1, "2" mod2, "D" Dolby on, "04" input code, then after the comma "2" is the programme,
// "1A" the RF profile and "3C" the line profile.
void TestTesselDecode::statusFields_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("profiles");
    QTest::addColumn<QList<int>>("fields");   // bank, source, right, mod1, mod2, dolby, code, programme, rf, line
    // The "N" in the Dolby place gives dolby false. Code, programme and profiles are all zero
    // here.
    QTest::newRow("normal input") << "SRQ:0305070B6N00,00000" << true
                                  << QList<int>{3, 5, 7, 0xB, 6, 0, 0, 0, 0, 0};
    QTest::newRow("Dolby E with profiles") << "SRQ:030A01092D04,21A3C" << true
                                           << QList<int>{3, 10, 1, 9, 2, 1, 4, 2, 0x1A, 0x3C};
    // The same reply as the row above; with profiles off, the last two fields stay 0 even though
    // the reply carries them.
    QTest::newRow("Dolby E, old firmware: no profiles") << "SRQ:030A01092D04,21A3C" << false
                                                        << QList<int>{3, 10, 1, 9, 2, 1, 4, 2, 0, 0};
    // A reply too short for its fields leaves every field at 0, bank included, and does not fail.
    QTest::newRow("garbled and short") << "SRQ:0X0" << true << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// The fields are gathered into one list, so a mismatch shows all ten at once; dolby is a bool and
// is cast to int to fit the list.
void TestTesselDecode::statusFields()
{
    QFETCH(QString, reply);
    QFETCH(bool, profiles);
    QFETCH(QList<int>, fields);
    const StatusFields s = ParseStatus(reply, profiles);
    const QList<int> got{s.bank,      s.source,    s.rightSource, s.mod1,        s.mod2,
                         int(s.dolby), s.inputCode, s.programme,  s.rfProfile, s.lineProfile};
    QCOMPARE(got, fields);
}

// The bank is 1-based, 0 meaning none highlighted, and reads its count from in.counts[bank - 1].
// Bank 2 gets 4 labels, bank 3 gets 8, bank 1 gets 6, and bank 0 gets no row.
void TestTesselDecode::sourceLayout_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<bool>("model430");
    QTest::addColumn<int>("code");          // -1: no Dolby input
    QTest::addColumn<int>("view");          // 0 none, 1 programmes, 2 channels
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("texts");     // visible labels, "-" marks a disabled one
    QTest::addColumn<bool>("rightRow");
    // On a non-430 model the caption is just "SOURCE" and there is no right-hand row.
    QTest::newRow("bank B of a PV-310") << 2 << false << -1 << 0 << "SOURCE" << 4 << "b1|b2|b3|b4" << false;
    QTest::newRow("bank B of a PV-430") << 2 << true << -1 << 0 << "SOURCE - LEFT" << 4 << "b1|b2|b3|b4" << true;
    QTest::newRow("no bank highlighted") << 0 << true << -1 << 0 << "SOURCE - LEFT" << 0 << "" << true;
    // 0x1C = 28 is type 4, configuration 3. In the programmes view the programme count (3)
    // replaces the bank's own count of 8, and the caption changes.
    QTest::newRow("EX A, Dolby E programmes") << 3 << false << 0x1C << 1 << "DOLBY PROGRAMS" << 3
                                              << "Prog1 4.0|Prog2 Stereo|Prog3 Stereo" << false;
    // In the channels view all eight channel names are shown; the "n/a" ones are disabled, and the
    // caption stays the source caption.
    QTest::newRow("EX A, Dolby E channels") << 3 << true << 0x6C << 2 << "SOURCE - LEFT" << 8
                                            << "Left|Right|Centre|Sub|-n/a|-n/a|Mono 2|Mono 3" << true;
    // Another bank on a Dolby input keeps its own count; programmes beyond
    // the stream's read "n/a".
    QTest::newRow("bank A, programmes of 5.1") << 1 << false << 0x5C << 1 << "DOLBY PROGRAMS" << 6
                                               << "Prog1 5.1|-n/a|-n/a|-n/a|-n/a|-n/a" << false;
}

// Every bank starts from the default names; then bank B (index 1) gets "b1".."b10", so its labels
// can be told apart. It is marked active only when it is the highlighted bank.
void TestTesselDecode::sourceLayout()
{
    QFETCH(int, bank);
    QFETCH(bool, model430);
    QFETCH(int, code);
    QFETCH(int, view);
    QFETCH(QString, caption);
    QFETCH(int, count);
    QFETCH(QString, texts);
    QFETCH(bool, rightRow);
    BankRecords banks;
    DefaultNames(banks);
    for (int k = 0; k < 10; ++k) banks[1].sources[k] = QStringLiteral("b%1").arg(k + 1);
    banks[1].active = bank == 2;
    DolbyProgramInfo dolby;
    LayoutInput in;
    in.banks = &banks;
    // Counts are indexed by bank - 1, so counts[1] = 4 belongs to bank 2.
    in.counts = {6, 4, 8, 0, 0, 0};
    in.highlightedBank = bank;
    in.model430 = model430;
    // A code of -1 leaves dolbyInput false and in.dolby unset, so no Dolby view can be chosen.
    if (code >= 0) {
        ShowDolbyPrograms(code, dolby);
        in.dolbyInput = true;
        in.programsView = view == 1;
        in.channelsView = view == 2;
        in.dolby = &dolby;
    }
    const SourceRow row = LayoutSources(in);
    QCOMPARE(row.caption, caption);
    QCOMPARE(row.count, count);
    QCOMPARE(row.rightRow, rightRow);
    QStringList shown;
    // A leading "-" marks a disabled label, so enabled state and text compare in one string.
    for (int k = 0; k < row.count; ++k) shown << (row.enabled[k] ? QString() : QStringLiteral("-")) + row.texts[k];
    QCOMPARE(shown.join(QLatin1Char('|')), texts);
    // Only the programmes view moves the caption, to left 190 and width 155; every other case
    // keeps 212 and 133.
    if (view == 1) QCOMPARE(QList<int>({row.captionLeft, row.captionWidth}), QList<int>({190, 155}));
    else QCOMPARE(QList<int>({row.captionLeft, row.captionWidth}), QList<int>({212, 133}));
}

// Six banks each write ten "S" and ten "SR" keys (120 lines), plus six bank names (126) and two
// section headers, which gives 128 non-empty lines.
void TestTesselDecode::namesKeysAndOrder()
{
    BankRecords banks;
    DefaultNames(banks);
    banks[1].name = QStringLiteral("Studio");
    banks[1].sources[6] = QStringLiteral("Desk");
    IniDocument doc;
    WriteNames(doc, banks);
    // The document separates lines with CRLF; SkipEmptyParts drops the blank piece after the last
    // separator.
    const QStringList lines = QString::fromLatin1(doc.bytes()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 126 + 2);
    QCOMPARE(lines.mid(0, 8), (QStringList{"[Banks]", "B1=A", "B2=Studio", "B3=ExA", "B4=ExB", "B5=ExC", "B6=ExD",
                                           "[Sources]"}));
    QCOMPARE(lines.at(8), QString("B1-S1=1"));
    // Index 18 = 8 + 10: each bank writes S1..S10, then SR1..SR10.
    QCOMPARE(lines.at(18), QString("B1-SR1=1"));
    // Bank 2 starts at 8 + 20 = 28, and its S7 sits 6 further on, at index 34.
    QCOMPARE(lines.at(8 + 20 + 6), QString("B2-S7=Desk"));
    QCOMPARE(lines.last(), QString("B6-SR10=10"));
    // Read back; a document without "Sources" gives the numbers.
    BankRecords read;
    ReadNames(doc, read);
    QCOMPARE(read[1].name, QString("Studio"));
    QCOMPARE(read[1].sources[6], QString("Desk"));
    // Reading into a record that already holds "Studio" shows that keys absent from the document
    // go back to the defaults rather than keeping earlier values.
    IniDocument banksOnly = IniDocument::fromBytes("[Banks]\r\nB3=Sat\r\n");
    ReadNames(banksOnly, read);
    QCOMPARE(read[2].name, QString("Sat"));
    QCOMPARE(read[1].name, QString("B"));
    QCOMPARE(read[5].sources[9], QString("10"));
    QCOMPARE(read[5].rightSources[0], QString("1"));
}

// A serial becomes part of a file name only if it is 1 to 16 letters and digits. A slash, a dot, a
// blank, "N/A" or a 17th character gives no path.
void TestTesselDecode::namesFilePlace_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("file");
    QTest::newRow("plain number") << "004711" << true;
    QTest::newRow("letters and digits, 16") << "AB12cd34EF56gh78" << true;
    QTest::newRow("no serial yet") << "N/A" << false;
    QTest::newRow("a path") << "../x" << false;
    QTest::newRow("too long") << "AB12cd34EF56gh789" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "12 34" << false;
}

// An empty path means "no file". An accepted serial is placed as "Tessel<serial>.ini" in the data
// folder.
void TestTesselDecode::namesFilePlace()
{
    QFETCH(QString, serial);
    QFETCH(bool, file);
    const QString path = NamesFilePath(serial);
    QCOMPARE(!path.isEmpty(), file);
    if (file) QCOMPARE(path, dataFolder() + "/Tessel" + serial + ".ini");
}

// The serial next to the linked one must still give a path, so the empty result comes from the
// link itself and not from the folder.
void TestTesselDecode::namesFileThroughALink()
{
    // A names file that is a link to elsewhere is not the data folder's own.
    QTemporaryDir elsewhere;
    // The folder must exist before a link can be created in it.
    QVERIFY(QDir().mkpath(dataFolder()));
    const QString target = elsewhere.path() + "/victim.ini";
    // The link's target is created empty first, so the link points at an existing file.
    QFile(target).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(target, dataFolder() + "/Tessel000777.ini"));
    QCOMPARE(NamesFilePath("000777"), QString());
    QVERIFY(!NamesFilePath("000778").isEmpty());
}

VOK_TEST_MAIN(TestTesselDecode)
} // namespace tst_tesseldecode

#include "tst_tesseldecode.moc"
