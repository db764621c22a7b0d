// The HVK-31 parameter table without widgets: the banks and the user-set
// copy, the register bit names, the description file's lists (version
// sections, sorting, the DTMF rule), what each settings control shows for a
// value and what it writes back, and the safe forms of what goes to the unit.
#include "link/porttext.h"
#include "panels/hvk31/hvk31params.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_hvk31params {

using namespace Hvk31;

namespace {

// Index 0 is left empty so that kSetNames[k] names user set k for k = 1..6. In the description
// lists set k appears with code 120 + k, so Studio is [121].
const std::array<QString, 7> kSetNames{{"", "Studio", "Talk", "Outside", "News", "Late", "Spare"}};

// Writes the description text to HVK31.ini inside the temporary directory and returns its path. If
// the file cannot be opened it returns an empty path, and the list comparisons that follow then
// fail.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("HVK31.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(text);
    return path;
}

// Base sections, version sections out of order, one that only begins with a
// number, a word, and a reversed DTypes section.
const QByteArray kDescription = "[DTMFCodes]\r\nDTMF1=Off\r\nDTMF2=Tone\r\nDTMF3=Receive\r\nDTMF5=Never read\r\n"
                                "[DTypes]\r\nDTYPE1=[2] Reversal\r\nDTYPE2=[1] Break\r\n"
                                "[DTFreqs]\r\nDTFREQ1=350 Hz\r\nDTFREQ2=400 Hz\r\n"
                                "[CountryCodes]\r\nCountry1=[17] United Kingdom\r\nCountry2=[1] Australia\r\n"
                                "Country3=[130] Beyond the sets\r\n"
                                "[1.5]\r\nCountry1=[40] From 1.5\r\nDTMF1=From 1.5\r\n"
                                "[1.45]\r\nDTMF1=From 1.45\r\nDTMF2=Line Connect\r\nDTYPE1=[0] None\r\nDTFREQ1=480 Hz\r\n"
                                "[1.4a]\r\nCountry1=[41] From 1.4a\r\n"
                                "[Notes]\r\nCountry1=[42] From a word\r\n"
                                "[1.4]\r\nDTMF9=From 1.4\r\nCountry1=[20] From 1.4\r\nNoPrefix=ignored\r\n";

} // namespace

class TestHvk31Params : public QObject {
    Q_OBJECT
private slots:
    void banksAndCopyToUserSet();
    void registerBitNames();
    void descriptionLists_data();
    void descriptionLists();
    void indexedSortAndCodes_data();
    void indexedSortAndCodes();
    void valuesToControls();
    void toneDisplay_data();
    void toneDisplay();
    void controlsToValues();
    void jumperExclusion_data();
    void jumperExclusion();
    void toneRule_data();
    void toneRule();
    void safeForms_data();
    void safeForms();
};

// Checks the bank arithmetic, and checks that CopyToUserSet moves only the 25 TI values of the
// current bank into the chosen set.
void TestHvk31Params::banksAndCopyToUserSet()
{
    // The first argument picks the bank and the second the entry. TI banks are 25 wide from 25 and
    // DT banks 8 wide from 200, so 25 + 6*25 + 24 = 199 and 200 + 5*8 + 7 = 247.
    QCOMPARE(TiParam(0, 0), 25);
    QCOMPARE(TiParam(6, 24), 199);
    QCOMPARE(DtParam(0, 0), 200);
    QCOMPARE(DtParam(5, 7), 247);

    auto table = std::make_unique<ParamTable>();
    // Device and edited values differ by 0x1000, so every copied value can be traced to its source
    // parameter and to the right field.
    for (int p = 1; p <= 255; ++p) {
        (*table)[p].DeviceValue = HexOf(p, 4);
        (*table)[p].EditedValue = HexOf(p + 0x1000, 4);
    }
    SetRegisterBitNames(*table);
    (*table)[103].BitNames[0] = "mark";
    // Set 3 starts at TiParam(3, 0) = 100. Parameters 100..124 receive both fields from 25..49.
    CopyToUserSet(*table, 3);
    for (int k = 0; k < 25; ++k) {
        QCOMPARE((*table)[100 + k].DeviceValue, HexOf(25 + k, 4));
        QCOMPARE((*table)[100 + k].EditedValue, HexOf(25 + k + 0x1000, 4));
    }
    QCOMPARE((*table)[103].BitNames[0], QString("mark"));   // bit names are not copied
    QCOMPARE((*table)[99].DeviceValue, HexOf(99, 4));       // neighbours stay
    QCOMPARE((*table)[125].DeviceValue, HexOf(125, 4));
    // Sets outside 1..6 copy nothing.
    for (int bad : {0, 7, -1}) {
        // The copy into set 3 left parameters 25 and 200 unchanged, so any change seen here comes
        // from the out-of-range call.
        CopyToUserSet(*table, bad);
        QCOMPARE((*table)[25].DeviceValue, HexOf(25, 4));
        QCOMPARE((*table)[200].DeviceValue, HexOf(200, 4));
    }
}

void TestHvk31Params::registerBitNames()
{
    // A fresh table has empty bit names, which is why parameter 27 still reads empty after the
    // names are set.
    auto table = std::make_unique<ParamTable>();
    SetRegisterBitNames(*table);
    // Register 16 of the current bank is parameter 28: D0 "RT", D3 "-", D7 "ACT2".
    QCOMPARE((*table)[28].BitNames[0], QString("RT"));
    QCOMPARE((*table)[28].BitNames[3], QString("-"));
    QCOMPARE((*table)[28].BitNames[7], QString("ACT2"));
    // Register 59 of user set 6 is parameter 187.
    QCOMPARE((*table)[187].BitNames[1], QString("GCE"));
    QCOMPARE((*table)[187].BitNames[6], QString("SQ1"));
    // Parameters of the range that hold no register read "-" only.
    for (int p : {38, 40, 50, 70})
        for (const QString& n : (*table)[p].BitNames) QCOMPARE(n, QString("-"));
    QCOMPARE((*table)[27].BitNames[0], QString());   // outside 28..187: untouched
    // The register items run from Register 16 to Register 59, the same registers that parameters
    // 28 and 187 carry.
    QCOMPARE(RegisterItems().first(), QString("Register 16"));
    QCOMPARE(RegisterItems().last(), QString("Register 59"));
}

void TestHvk31Params::descriptionLists_data()
{
    // Each row loads the same description file for one firmware version and product and compares
    // the four lists built from it.
    QTest::addColumn<float>("firmware");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("dtmf");
    QTest::addColumn<QStringList>("dtypes");
    QTest::addColumn<QStringList>("dtfreqs");
    QTest::addColumn<QStringList>("countries");
    // The six user set names are added as codes 121..126 and sorted in with the countries by code,
    // so they sit just before [130].
    const QStringList sets{"[121] Studio", "[122] Talk", "[123] Outside", "[124] News", "[125] Late", "[126] Spare"};
    // With firmware 0 no version section applies. DTMF stops at DTMF3 because there is no DTMF4,
    // so DTMF5 is never read. DTypes and countries come out sorted by their bracketed code, not in
    // file order.
    QTest::newRow("no version yet") << 0.0f << "HVK-31" << QStringList{"Off", "Tone", "Receive"}
                                    << QStringList{"[1] Break", "[2] Reversal"} << QStringList{"350 Hz", "400 Hz"}
                                    << QStringList{"[1] Australia", "[17] United Kingdom"} + sets
                                           + QStringList{"[130] Beyond the sets"};
    // 1.4 then 1.45 (text order); 1.5 is above the firmware; 1.4a and Notes are no versions.
    QTest::newRow("1.45") << FirmwareVersionOf("VER:1.45") << "HVK-31"
                          << QStringList{"Off", "Tone", "Receive", "From 1.4", "From 1.45"}
                          << QStringList{"[0] None", "[1] Break", "[2] Reversal"}
                          << QStringList{"350 Hz", "400 Hz", "480 Hz"}
                          << QStringList{"[1] Australia", "[17] United Kingdom", "[20] From 1.4"} + sets
                                 + QStringList{"[130] Beyond the sets"};
    // For HVK-31X at 1.50 the 1.5 country is added, but no DTMF entry from any version section is.
    // DTypes and frequencies still gain the 1.45 entries. Neither 1.4a nor Notes counts as a
    // version, so From 1.4a and From a word never appear.
    QTest::newRow("1.5, HVK-31X") << FirmwareVersionOf("VER:1.50") << "HVK-31X"
                                  << QStringList{"Off", "Tone", "Receive"}
                                  << QStringList{"[0] None", "[1] Break", "[2] Reversal"}
                                  << QStringList{"350 Hz", "400 Hz", "480 Hz"}
                                  << QStringList{"[1] Australia", "[17] United Kingdom", "[20] From 1.4", "[40] From 1.5"}
                                         + sets + QStringList{"[130] Beyond the sets"};
}

void TestHvk31Params::descriptionLists()
{
    QFETCH(float, firmware);
    QFETCH(QString, product);
    QTemporaryDir dir;
    // The file is written again for each row, inside a fresh temporary directory.
    const QString path = writeFile(dir, kDescription);
    const DescriptionLists l = LoadDescriptionLists(path, firmware, product, kSetNames);
    // At 1.45 for HVK-31 the DTMF list gains From 1.4 and From 1.45 after the base entries, but
    // not Line Connect. The NoPrefix key adds nothing to any list.
    QTEST(l.dtmf, "dtmf");
    QTEST(l.dtypes, "dtypes");
    QTEST(l.dtfreqs, "dtfreqs");
    QTEST(l.countries, "countries");
}

void TestHvk31Params::indexedSortAndCodes_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("sorted");
    // Codes compare as numbers, so [9] comes before [10] and [100], unlike a text sort.
    QTest::newRow("by number, not text") << QStringList{"[10] b", "[9] a", "[100] c"} << QStringList{"[9] a", "[10] b", "[100] c"};
    // An item without a code compares equal to everything: the sort stays
    // safe and leaves it where the numbered items let it be.
    QTest::newRow("no code") << QStringList{"[3] c", "plain", "[1] a"} << QStringList{"[3] c", "plain", "[1] a"};
    // [x] q keeps its first place while [1] a and [2] b are put in order behind it.
    QTest::newRow("letters") << QStringList{"[x] q", "[2] b", "[1] a"} << QStringList{"[x] q", "[1] a", "[2] b"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void TestHvk31Params::indexedSortAndCodes()
{
    QFETCH(QStringList, items);
    SortIndexedItems(items);
    QTEST(items, "sorted");
    // ItemCode reads the number between a leading [ and the closing ]. Text without either bracket
    // gives false.
    int code = -1;
    QVERIFY(ItemCode("[126] User", code));
    QCOMPARE(code, 126);
    QVERIFY(!ItemCode("No code]", code));
    QVERIFY(!ItemCode("[12", code));
    // The comparison returns -1, 0 or 1 by code alone, so equal codes with different text compare
    // equal.
    QCOMPARE(CompareIndexedItems("[2] b", "[10] a"), -1);
    QCOMPARE(CompareIndexedItems("[10] a", "[2] b"), 1);
    QCOMPARE(CompareIndexedItems("[2] b", "[2] a"), 0);
}

void TestHvk31Params::valuesToControls()
{
    const QStringList countries{"[1] Australia", "[12] Norway", "[5] Finland", "[128] Odd"};
    bool modified = false;
    // 0x85 matches no code as it stands; it is found as [5] Finland and sets modified. 0x80
    // matches [128] directly and clears modified.
    QCOMPARE(CountryIndexOf(countries, 0x85, modified), 2);
    QVERIFY(modified);
    QCOMPARE(CountryIndexOf(countries, 0x80, modified), 3);
    QVERIFY(!modified);
    QCOMPARE(CountryIndexOf({"[12] Norway", "[1] Australia"}, 1, modified), 0);   // first match wins
    // A value that matches no country, even after that retry, gives -1.
    QCOMPARE(CountryIndexOf(countries, 77, modified), -1);

    QCOMPARE(DisconnectTypeIndexOf({"[01] Padded", "[1] Break"}, 1), 1);   // text, not number
    QCOMPARE(DisconnectTypeIndexOf({"[1] Break"}, 9), -1);

    QCOMPARE(CalibrationIndexOf(4), 2);
    QCOMPARE(CalibrationIndexOf(2), 0);

    // Array index i stands for jumper box i + 1, so 0x13 checks indices 2 and 6.
    const std::array<bool, 10> j13{{false, false, true, false, false, false, true, false, false, false}};
    QCOMPARE(JumpersOf(0x13), j13);                 // cbJumper7 and cbJumper3
    // Value 3 checks box 3 but not boxes 1 and 2, and value 12 checks box 6 but not boxes 4 and 5.
    QCOMPARE(JumpersOf(3)[2], true);               // 3: box 3 alone
    QCOMPARE(JumpersOf(3)[0] || JumpersOf(3)[1], false);
    QCOMPARE(JumpersOf(12)[5], true);              // 12: box 6 alone
    QCOMPARE(JumpersOf(12)[3] || JumpersOf(12)[4], false);

    // HybridSelectOf splits 0x35 into table 3, entry 2 and set 1, and HybridSelectValue packs the
    // same three back into 0x35.
    const HybridSelect h = HybridSelectOf(0x35);
    QCOMPARE(h.table, 3);
    QCOMPARE(h.entry, 2);
    QCOMPARE(h.set, 1);
    QCOMPARE(HybridSelectValue(3, 2, 1), 0x35);

    // GainOf reads the byte as signed, so 0xF1 is 241 - 256 = -15. GainValue below writes -15 back
    // as 00F1.
    QCOMPARE(GainOf(0xF1), -15);
    QCOMPARE(GainOf(0x0C), 12);
    QCOMPARE(AdaptionDifferentialIndexOf(0x10), 1);   // "3.0dB"
    QCOMPARE(AdaptionDifferentialIndexOf(0x81), 6);   // "6.25%"
    QCOMPARE(AdaptionResponseIndexOf(8), 7);

    // The four-character pattern splits into its first two and last two characters.
    QCOMPARE(PatternHigh("A5F0"), QString("A5"));
    QCOMPARE(PatternLow("A5F0"), QString("F0"));
    // 0xA5 reads the same in either bit order, so this pair checks the round trip but not which
    // end index 0 stands for.
    const std::array<QString, 8> bits{{"1", "0", "1", "0", "0", "1", "0", "1"}};
    QCOMPARE(RegisterBitsOf(0xA5), bits);
    QCOMPARE(RegisterValueOf(bits), 0xA5);
}

void TestHvk31Params::toneDisplay_data()
{
    // Each row gives a stored tone value and the size of the tone list. The expected type,
    // success-time flag and checked item indices are read back.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("successTime");
    QTest::addColumn<QList<int>>("checked");
    // 0x4000 gives type 0 and 0x8000 gives type 1; with neither bit the type is -1. Here low bits
    // 0 and 1 check items 0 and 1, and 0x10 checks item 4.
    QTest::newRow("cadence 0x4003") << 0x4003 << 7 << 0 << false << QList<int>{0, 1};
    QTest::newRow("continuous 0x8010") << 0x8010 << 7 << 1 << true << QList<int>{4};
    QTest::newRow("none") << 0x0000 << 7 << -1 << false << QList<int>{};
    // Bits 7..13 name no item: they check nothing instead of everything.
    QTest::newRow("bits 7-13") << 0x4000 + 0x0F80 + 0x02 << 7 << 0 << false << QList<int>{1};
    // A short list: an item it lacks is never checked.
    QTest::newRow("short list") << 0x4041 << 3 << 0 << false << QList<int>{0};
}

void TestHvk31Params::toneDisplay()
{
    QFETCH(int, value);
    QFETCH(int, items);
    const ToneDisplay t = ToneDisplayOf(value, items);
    QTEST(t.type, "type");
    QTEST(t.successTime, "successTime");
    QTEST(t.checked, "checked");
}

void TestHvk31Params::controlsToValues()
{
    QCOMPARE(HexOf(GainValue(-15), 4), QString("00F1"));
    QCOMPARE(HexOf(GainValue(12), 4), QString("000C"));
    QCOMPARE(HexOf(AdaptionDifferentialValue(13), 4), QString("0088"));   // "50%"
    QCOMPARE(HexOf(AdaptionDifferentialValue(0), 4), QString("0008"));    // "1.5dB"
    QCOMPARE(AdaptionResponseValue(0), 1);
    // Each half is padded on the left to two characters and cut to two, so A and 5 give 0A05, and
    // ABC with 1 gives AB01.
    QCOMPARE(PatternValue("A", "5"), QString("0A05"));
    QCOMPARE(PatternValue("", ""), QString("0000"));
    QCOMPARE(PatternValue("ABC", "1"), QString("AB01"));
    // Zeros go on the left, the case stays as typed, and only the first four characters of a
    // longer entry are kept.
    QCOMPARE(PaddedToFour(""), QString("0000"));
    QCOMPARE(PaddedToFour("ff"), QString("00ff"));   // as typed
    QCOMPARE(PaddedToFour("12345"), QString("1234"));
    // True sets 0x80 on 3 to give 0x83; false clears that bit again.
    QCOMPARE(DtmfValue(3, true), 0x83);
    QCOMPARE(DtmfValue(0x83, false), 3);
    QCOMPARE(CalibrationValue(3), 8);
    QCOMPARE(CalibrationValue(0), 0);
    QCOMPARE(MeterValue(1, 2, 5), 1 + 8 + 80);
    // 0xA0 is 0x80 + 0x20 from the two true flags.
    QCOMPARE(Page3Value(true, false, true), 0xA0);
    // Blanks are trimmed from both ends of the name.
    QCOMPARE(SetNameValue("  Talk  "), QString("Talk"));
}

void TestHvk31Params::jumperExclusion_data()
{
    QTest::addColumn<QList<int>>("before");   // checked boxes (0-based), the clicked one already toggled
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("value");
    // Clicking index 1 clears index 0 but keeps index 6. The value returned is the one for the
    // boxes left checked.
    QTest::newRow("2 over 1 and 7") << QList<int>{0, 1, 6} << 1 << QList<int>{1, 6} << 0x12;
    // Clicking index 5 clears indices 3 and 4. That leaves 12, the value JumpersOf reads back as
    // box 6 alone.
    QTest::newRow("6 over 4 and 5") << QList<int>{3, 4, 5} << 5 << QList<int>{5} << 12;
    // The clicked box is already unchecked in before, so no other box is cleared.
    QTest::newRow("unchecking clears nothing") << QList<int>{0} << 1 << QList<int>{0} << 1;
    // Index 9 belongs to no exclusive group, so nothing is cleared and the value 1 + 4 + 128
    // stands for indices 0, 3 and 9.
    QTest::newRow("outside the groups") << QList<int>{0, 3, 9} << 9 << QList<int>{0, 3, 9} << 1 + 4 + 128;
}

void TestHvk31Params::jumperExclusion()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    std::array<bool, 10> checks{};
    for (int i : before) checks[i] = true;
    // JumperClick edits checks in place and returns the register value for the boxes that remain.
    const int value = JumperClick(checks, clicked);
    QList<int> after;
    for (int i = 0; i < 10; ++i)
        if (checks[i]) after << i;
    QTEST(after, "after");
    QTEST(value, "value");
}

void TestHvk31Params::toneRule_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("value");
    // For type 0 the value is 0x4000 plus one bit per kept index: indices 4 and 6 give 0x10 +
    // 0x40, so 0x4050.
    QTest::newRow("6 pushes 1 out") << QList<int>{1, 4, 6} << 0 << QList<int>{4, 6} << 0x4050;
    // Index 0 is dropped, and the kept 1 and 4 give 0x4000 + 0x02 + 0x10 = 0x4012.
    QTest::newRow("0 pushes itself out") << QList<int>{0, 1, 4} << 0 << QList<int>{1, 4} << 0x4012;
    // Type 1 keeps both indices and uses 0x8000: 0x8000 + 0x01 + 0x04 = 0x8005.
    QTest::newRow("continuous 0 and 2") << QList<int>{0, 2} << 1 << QList<int>{0, 2} << 0x8005;
    // With type -1 no type bit is set, so index 3 alone gives 0x0008.
    QTest::newRow("no type") << QList<int>{3} << -1 << QList<int>{3} << 0x0008;
}

void TestHvk31Params::toneRule()
{
    QFETCH(QList<int>, checked);
    QFETCH(int, type);
    // ToneRule rewrites checked in place, so the kept column is compared against that same list
    // afterwards.
    const int value = ToneRule(checked, type);
    QTEST(checked, "kept");
    QTEST(value, "value");
}

void TestHvk31Params::safeForms_data()
{
    // IsWireValue accepts exactly four hex digits in either case. IsWireSetName accepts up to 15
    // printable ASCII characters, spaces included.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("wireValue");
    QTest::addColumn<bool>("wireName");
    QTest::newRow("four digits") << "00Ff" << true << true;
    QTest::newRow("five digits") << "00FF0" << false << true;
    QTest::newRow("three digits") << "0FF" << false << true;
    QTest::newRow("not hex") << "00G0" << false << true;
    // CR, LF, NUL and TAB fail both checks, so none of them can end or split a line sent to the
    // unit.
    QTest::newRow("CR LF") << "00\r\n" << false << false;
    QTest::newRow("NUL") << QString("Ta") + QChar(0) + "k" << false << false;
    QTest::newRow("TAB") << "A\tB" << false << false;
    QTest::newRow("fifteen") << "Late Night Talk" << false << true;
    // Sixteen characters is one over the name limit that fifteen still meets.
    QTest::newRow("sixteen") << "Late Night Talks" << false << false;
    // A character outside ASCII fails the name check even though the name is short enough.
    QTest::newRow("not ASCII") << QString::fromUtf8("Caf\xc3\xa9") << false << false;
}

void TestHvk31Params::safeForms()
{
    QFETCH(QString, value);
    QTEST(IsWireValue(value), "wireValue");
    QTEST(IsWireSetName(value), "wireName");
    // The parameter number is padded to three digits, so 3 becomes 003, and the value goes in
    // unchanged after the equals sign.
    QCOMPARE(WriteParamLine(3, "0018"), QString("WRP:003=0018"));
    QCOMPARE(WriteParamLine(200, "4003"), QString("WRP:200=4003"));
    QCOMPARE(WriteSetNameLine(2, "Talk"), QString("WUN:2=Talk"));
}

VOK_TEST_MAIN(TestHvk31Params)

} // namespace tst_hvk31params

#include "tst_hvk31params.moc"
