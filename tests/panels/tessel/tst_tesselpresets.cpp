// The TESSEL user EQ presets without a panel: an empty preset file gains the
// built-ins byte for byte, presets read back with their defaults and in
// either decimal convention, the match of the unit's texts, the names that
// are refused or asked about, and band commands that carry only coefficient
// words whatever the file holds.
#include "panels/tessel/tesselpresets.h"
#include "platform/store/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_tesselpresets {

using namespace tessel;

namespace {

// Runs the TESSEL EQ preset functions against an ini file in a fresh temporary directory for each
// test, so every test starts without a preset file. The two locales fix the decimal convention
// passed to each call: the US one uses a point and the German one a comma. Tests load the
// built-ins and read presets back. They also match the unit's coefficient texts, rebuild a preset
// from them, judge typed names and build band commands.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

// Returns a marker instead of empty bytes when the file cannot be opened, so an unwritten file
// never compares equal to an empty golden file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Collects each band's coefficient text in band order, the same shape as the unit's state that
// FindMatchingPreset takes.
std::array<QString, kEqBands> coeffsOf(const EqPreset& p)
{
    std::array<QString, kEqBands> out;
    for (int b = 0; b < kEqBands; ++b) out[b] = p.Bands[b].Coeff;
    return out;
}

} // namespace

class TestTesselPresets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void emptyFileGainsTheBuiltIns();
    void builtInsReadBack();
    void missingKeysAndSectionsReadAsDefaults();
    void numbersReadInEitherConvention_data();
    void numbersReadInEitherConvention();
    void deviceMatchesAStoredPresetOrIsRecalled();
    void saveNames_data();
    void saveNames();
    void bandCommandCarriesOnlyCoefficientWords_data();
    void bandCommandCarriesOnlyCoefficientWords();

private:
    // Reassigning this in init destroys the previous QTemporaryDir, which removes its directory,
    // so no test sees another test's preset file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestTesselPresets::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Only a path: the file does not exist until the first write through TIniFile.
    m_file = m_dir->filePath(EqPresetFileName());
}

void TestTesselPresets::emptyFileGainsTheBuiltIns()
{
    TIniFile ini(m_file);
    // The list keeps what was read: nothing, until the file is read again.
    QCOMPARE(LoadEqPresets(ini, kPoint), QStringList());
    // The first load has just written the built-ins, and they must match the golden file byte for
    // byte, including key order and formatting.
    QCOMPARE(readFile(m_file), readFile(QStringLiteral(TESSEL_GOLDEN_DIR) + "/TesselEq.golden.ini"));
    const QStringList order{"Bass Boost", "Enhanced Mid", "Flat Response", "Treble Boost"};
    // The second load reads the sections that the first one wrote.
    QCOMPARE(LoadEqPresets(ini, kPoint), order);
    QCOMPARE(ini.ReadSection("Treble Boost").size(), 20);
    // A file that holds any section is left alone.
    const QByteArray before = readFile(m_file);
    LoadEqPresets(ini, kPoint);
    QCOMPARE(readFile(m_file), before);

    // Written in a comma locale, the bandwidths carry its separator; the
    // coefficient words are the same.
    QTemporaryDir other;
    TIniFile comma(other.filePath(EqPresetFileName()));
    LoadEqPresets(comma, kComma);
    // The "BandN" key holds the bandwidth, the same mapping that numbersReadInEitherConvention
    // relies on.
    QCOMPARE(comma.ReadString("Bass Boost", "Band1", ""), QString("1,0"));
    QCOMPARE(comma.ReadString("Bass Boost", "Coeff1", ""), ini.ReadString("Bass Boost", "Coeff1", ""));
}

void TestTesselPresets::builtInsReadBack()
{
    TIniFile ini(m_file);
    LoadEqPresets(ini, kPoint);
    const EqPreset bass = ReadEqPreset(ini, "Bass Boost", kPoint);
    // Built-ins read back as not deletable, unlike a user section such as "Mine" below.
    QCOMPARE(bass.Deletable, false);
    QCOMPARE(bass.Bands[0].Enabled, true);
    QCOMPARE(bass.Bands[1].Enabled, false);
    // Band 2 is the flat row of the worked values.
    QCOMPARE(bass.Bands[1].Coeff, QString("00000000000000042FDF0000E96A1D"));
    const EqPreset flat = ReadEqPreset(ini, "FLAT RESPONSE", kPoint);   // sections ignore case
    for (const EqBand& b : flat.Bands) {
        QCOMPARE(b.Enabled, false);
        QVERIFY(b.Coeff.startsWith("0000000000"));
    }
    QCOMPARE(flat.Bands[4].Freq, QString("10000"));
    const EqPreset mid = ReadEqPreset(ini, "Enhanced Mid", kPoint);
    QCOMPARE(mid.Bands[2].Enabled && mid.Bands[3].Enabled, true);
    QCOMPARE(mid.Bands[2].Bandwidth, QString("1.0"));
}

void TestTesselPresets::missingKeysAndSectionsReadAsDefaults()
{
    TIniFile ini(m_file);
    // Only Gain3 is written, so every other key of "Mine" comes from the defaults.
    QVERIFY(ini.WriteString("Mine", "Gain3", "-6"));
    const EqPreset mine = ReadEqPreset(ini, "Mine", kPoint);
    QCOMPARE(mine.Deletable, true);
    // Band 3 has a stored gain and reads as enabled.
    QCOMPARE(mine.Bands[2].Enabled, true);
    QCOMPARE(mine.Bands[2].Gain, QString("-6"));
    // Band 1 has no keys and gets 1000 Hz, bandwidth 1, gain 0 and empty coefficients.
    QCOMPARE(mine.Bands[0].Freq + "|" + mine.Bands[0].Bandwidth + "|" + mine.Bands[0].Gain + "|" + mine.Bands[0].Coeff,
             QString("1000|1|0|"));
    // This section was never written, yet the name alone makes the preset not deletable, and its
    // bands take the same defaults.
    const EqPreset none = ReadEqPreset(ini, "Recalled Preset", kPoint);
    QCOMPARE(none.Deletable, false);
    QCOMPARE(none.Bands[4].Freq, QString("1000"));
}

void TestTesselPresets::numbersReadInEitherConvention_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("point file, point locale") << kPoint << "1.5" << "1.5";
    QTest::newRow("comma file, point locale") << kPoint << "1,5" << "1.5";
    QTest::newRow("point file, comma locale") << kComma << "1.5" << "1,5";
    QTest::newRow("comma file, comma locale") << kComma << "1,5" << "1,5";
    // A blank counts as a decimal mark and the sign is kept, so "-1 5" reads as -1.5 in the point
    // locale.
    QTest::newRow("other marks become separators") << kPoint << "-1 5" << "-1.5";
}

void TestTesselPresets::numbersReadInEitherConvention()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    TIniFile ini(m_file);
    ini.WriteString("P", "Band1", stored);
    ini.WriteString("P", "Gain1", stored);
    const EqPreset p = ReadEqPreset(ini, "P", locale);
    QCOMPARE(p.Bands[0].Bandwidth, read);
    QCOMPARE(p.Bands[0].Gain, read);
    QCOMPARE(p.Bands[0].Enabled, true);
    // The band works out in that locale as the same filter.
    EqBand band = p.Bands[0];
    band.Freq = "1000";
    // The coefficients are worked from the texts in the row's locale. They are then compared with
    // the point-locale result for the same numbers, so a "1,5" read under the comma locale must
    // give the same filter as "1.5".
    QVERIFY(EqParamsToCoefficients(band, locale));
    EqBand same;
    same.Freq = "1000";
    // Only the "-1 5" row is negative, so only there do the bandwidth and the gain become -1.5.
    same.Bandwidth = same.Gain = read.contains('-') ? "-1.5" : "1.5";
    QVERIFY(EqParamsToCoefficients(same, kPoint));
    QCOMPARE(band.Coeff, same.Coeff);
}

void TestTesselPresets::deviceMatchesAStoredPresetOrIsRecalled()
{
    TIniFile ini(m_file);
    LoadEqPresets(ini, kPoint);
    // The first load only wrote the built-ins and returned an empty list, so the list comes from
    // this second load.
    const QStringList list = LoadEqPresets(ini, kPoint);
    const EqPreset treble = ReadEqPreset(ini, "Treble Boost", kPoint);
    std::array<QString, kEqBands> device = coeffsOf(treble);
    // 3 is the position of "Treble Boost" in the list "Bass Boost", "Enhanced Mid", "Flat
    // Response", "Treble Boost".
    QCOMPARE(FindMatchingPreset(ini, list, device, kPoint), 3);
    // Exact and case-sensitive: one lower-case digit is another EQ.
    device[4] = device[4].toLower();
    QCOMPARE(FindMatchingPreset(ini, list, device, kPoint), -1);

    // Thirty zeros read as the neutral band; an empty text is three zero
    // words with no such shortcut.
    device = {QString(30, '0'), "00000B4AF10000042FDF0000E96A1D", "000F9126150000A0639B000FD8658C",
              "00000000000000042FDF0000E96A1D", QString()};
    QCOMPARE(FindMatchingPreset(ini, list, device, kPoint), -1);
    // Each coefficient text is turned back into band parameters. Band 2's words come back as 1000
    // Hz, 1.0, +6 dB and enabled, the same worked values as the band-command rows.
    const EqPreset recalled = RecalledPreset(device, kPoint);
    QCOMPARE(recalled.Name, QString("Recalled Preset"));
    QCOMPARE(recalled.Deletable, false);
    QStringList view;
    for (const EqBand& b : recalled.Bands)
        view << b.Freq + "|" + b.Bandwidth + "|" + b.Gain + (b.Enabled ? " on" : " off");
    QCOMPARE(view, (QStringList{"1000|1.0|0 off", "1000|1.0|6 on", "10000|1.0|-12 on", "1000|1.0|0 off",
                                "12000|2.5|0 off"}));
    // Saved, it matches the unit from then on.
    QVERIFY(SaveEqPreset(ini, recalled));
    // The saved section is the fifth one read from the file, hence index 4.
    QCOMPARE(FindMatchingPreset(ini, ini.ReadSections(), device, kPoint), 4);
}

void TestTesselPresets::saveNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("verdict");
    const QStringList list{"Bass Boost", "Recalled Preset", "My Room"};
    // Built-in names are refused in any case, even when they are not in the list passed in.
    QTest::newRow("built-in, any case") << "BASS BOOST" << int(SaveName::Refused);
    QTest::newRow("built-in not listed") << "treble boost" << int(SaveName::Refused);
    // "Recalled Preset" is not a built-in, so being listed only leads to the overwrite question.
    QTest::newRow("recalled preset may be saved over") << "Recalled Preset" << int(SaveName::AskOverwrite);
    QTest::newRow("listed in another case") << "my room" << int(SaveName::AskOverwrite);
    // The question compares the text as typed, blanks and all.
    QTest::newRow("blanks around a listed name") << " My Room " << int(SaveName::Free);
    QTest::newRow("new name") << "Studio B" << int(SaveName::Free);
}

void TestTesselPresets::saveNames()
{
    QFETCH(QString, typed);
    QFETCH(int, verdict);
    // The verdict is compared as an int because the data column holds SaveName values cast to int.
    QCOMPARE(int(CheckSaveName(typed, {"Bass Boost", "Recalled Preset", "My Room"})), verdict);
}

void TestTesselPresets::bandCommandCarriesOnlyCoefficientWords_data()
{
    QTest::addColumn<QString>("coeff");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("command");
    const QString worked = "00000B4AF10000042FDF0000E96A1D";   // 1000 Hz, 1.0, +6 dB
    QTest::newRow("stored words, enabled") << worked << "6" << true << false << "F03:" + worked;
    // A disabled band sends its first ten-digit word as zeros and keeps the other two words.
    QTest::newRow("stored words, disabled band") << worked << "6" << false << false
                                                 << "F03:0000000000" + worked.mid(10);
    // With the whole preset sent, a disabled band still carries all its stored words.
    QTest::newRow("disabled band, whole preset") << worked << "6" << false << true << "F03:" + worked;
    // Stored words that are not valid, such as a non-hex digit here, are replaced by words worked
    // from 1000 Hz, 1.0 and +6 dB, which gives the worked text.
    QTest::newRow("bad digits") << "00000B4AG10000042FDF0000E96A1D" << "6" << true << false << "F03:" + worked;
    QTest::newRow("lower case") << worked.toLower() << "6" << true << false << "F03:" + worked;
    // Text after the coefficients, including a line break and another command, never reaches the
    // command.
    QTest::newRow("CR LF and a command") << worked + "\r\nWSN:000001" << "6" << true << false << "F03:" + worked;
    QTest::newRow("a trailing line feed") << worked + "\n" << "6" << true << false << "F03:" + worked;
    QTest::newRow("one word short") << worked.left(20) << "6" << true << false << "F03:" + worked;
    QTest::newRow("empty") << "" << "6" << true << false << "F03:" + worked;
    // When neither the stored words nor the gain can be used, no command is built at all.
    QTest::newRow("tampered, gain no number") << "x\r\nRES:" << "loud" << true << false << "";
}

void TestTesselPresets::bandCommandCarriesOnlyCoefficientWords()
{
    QFETCH(QString, coeff);
    QFETCH(QString, gain);
    QFETCH(bool, enabled);
    QFETCH(bool, whole);
    QFETCH(QString, command);
    EqBand band;
    band.Freq = "1000";
    band.Bandwidth = "1.0";
    band.Gain = gain;
    band.Coeff = coeff;
    band.Enabled = enabled;
    // The band number 3 gives the "F03:" prefix.
    QCOMPARE(BandCommand(3, band, whole, kPoint), command);
    QCOMPARE(band.Coeff, coeff);   // the preset itself is not changed
}

VOK_TEST_MAIN(TestTesselPresets)
} // namespace tst_tesselpresets

#include "tst_tesselpresets.moc"
