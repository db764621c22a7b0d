/*
 * Stores TESSEL EQ presets as ini sections and turns them into what the unit is sent. Each section
 * holds Freq, Band, Gain and Coeff keys for bands 1 to 5. presetKeys() lists these keys once, and
 * presetOf() reads them in one pass, filling in defaults and enabling a band by its gain. Callers
 * check a stored preset with StoredPresetProblem before using it. FindMatchingPreset compares only
 * the Coeff keys against the unit's texts, and BandCommand reuses a stored coefficient text only
 * when IsCoefficientText accepts it.
 */
#include "panels/tessel/tesselpresets.h"

#include "platform/store/inifile.h"

#include <QRegularExpression>

namespace tessel {

namespace {

// These are lower case because IsBuiltInName compares the lowered name; the display names live in
// BuiltInPresets.
const char* const kBuiltInNames[] = {"flat response", "bass boost", "treble boost", "enhanced mid"};

// The locale a preset's numbers are read in: the user's, without group
// separators. Made once per preset, not once per number.
QLocale presetNumbers(const QLocale& locale)
{
    // RejectGroupSeparator makes a text such as "1,000" in an English locale fail to read, instead
    // of reading as 1000.
    QLocale numbers(locale);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return numbers;
}

bool presetNumber(const QString& text, const QLocale& numbers, double& value)
{
    bool ok = false;
    value = numbers.toDouble(text, &ok);
    return ok;
}

// A band counts as enabled only when its gain reads as a nonzero number; an unreadable gain leaves
// it disabled.
bool presetEnabledByGain(const QString& gain, const QLocale& numbers)
{
    double g = 0;
    return presetNumber(gain, numbers, g) && g != 0;
}

// The keys of a preset's section: a word and the band's number.
enum KeyWord { kFreq, kBand, kGain, kCoeff, kKeyWords };

// Made once, in the order a preset's section is read in one pass: the four
// words of band 1, those of band 2, and so on.
const QStringList& presetKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        const char* const words[kKeyWords] = {"Freq", "Band", "Gain", "Coeff"};
        for (int n = 1; n <= kEqBands; ++n)
            for (const char* word : words) all << QLatin1String(word) + QString::number(n);
        return all;
    }();
    return keys;
}

// For example, Gain of band 3 is (3 - 1) * 4 + 2 = 10: the eight keys of bands 1 and 2 come first,
// then Freq3 at 8, Band3 at 9 and Gain3 at 10.
int presetKeyIndex(KeyWord word, int band) { return (band - 1) * kKeyWords + word; }

const QString& presetKey(KeyWord word, int band) { return presetKeys().at(presetKeyIndex(word, band)); }

// The preset of that section from its values as presetKeys() lists them.
EqPreset presetOf(const QString& name, const QList<std::optional<QString>>& values, const QLocale& locale)
{
    EqPreset p;
    p.Name = name;
    p.Deletable = !IsProtectedName(name);
    const QLocale numbers = presetNumbers(locale);
    const auto value = [&values](KeyWord word, int band, const QString& missing) {
        return values.at(presetKeyIndex(word, band)).value_or(missing);
    };
    for (int n = 1; n <= kEqBands; ++n) {
        EqBand& band = p.Bands[n - 1];
        band.Freq = FilterNumber(value(kFreq, n, QStringLiteral("1000")), locale);
        band.Bandwidth = FilterNumber(value(kBand, n, QStringLiteral("1")), locale);
        band.Gain = FilterNumber(value(kGain, n, QStringLiteral("0")), locale);
        band.Coeff = value(kCoeff, n, QString());
        // Enabled is judged on the filtered gain text, read in the locale without group
        // separators.
        band.Enabled = presetEnabledByGain(band.Gain, numbers);
    }
    return p;
}

} // namespace

QString EqPresetFileName() { return QStringLiteral("TesselEq.ini"); }

QString RecalledPresetName() { return QStringLiteral("Recalled Preset"); }

bool IsBuiltInName(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* n : kBuiltInNames)
        if (lower == QLatin1String(n)) return true;
    return false;
}

bool IsProtectedName(const QString& name)
{
    return IsBuiltInName(name) || name.toLower() == QLatin1String("recalled preset");
}

QList<EqPreset> BuiltInPresets(const QLocale& locale)
{
    struct Row {
        const char* name;
        int freq[kEqBands];
        int gain[kEqBands];
    };
    static const Row rows[] = {
        {"Bass Boost", {100, 1000, 2000, 5000, 10000}, {5, 0, 0, 0, 0}},
        {"Enhanced Mid", {100, 1100, 3000, 3700, 10000}, {0, 0, 3, 3, 0}},
        {"Flat Response", {100, 1000, 2000, 5000, 10000}, {0, 0, 0, 0, 0}},
        {"Treble Boost", {100, 1000, 2000, 6000, 12000}, {0, 0, 0, 4, 4}},
    };
    // The bandwidth is built from the locale so it reads back as a number: "1.0", or "1,0" where
    // the decimal point is a comma.
    const QString bandwidth = QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("0");
    QList<EqPreset> out;
    for (const Row& r : rows) {
        EqPreset p;
        p.Name = QLatin1String(r.name);
        p.Deletable = false;
        for (int b = 0; b < kEqBands; ++b) {
            EqBand& band = p.Bands[b];
            band.Freq = QString::number(r.freq[b]);
            band.Bandwidth = bandwidth;
            band.Gain = QString::number(r.gain[b]);
            band.Enabled = r.gain[b] != 0;
            // This fills the band's coefficient text from the three values just set, so a built-in
            // preset can match the unit's texts in FindMatchingPreset.
            EqParamsToCoefficients(band, locale);
        }
        out << p;
    }
    return out;
}

QStringList LoadEqPresets(TIniFile& ini, const QLocale& locale, int* unreadable)
{
    const IniDocument doc = ini.Document();
    // Only a file with no section gains the built-ins, so a file whose presets have all been
    // deleted gets them written again the next time it loads.
    if (doc.ReadSections().isEmpty())
        for (const EqPreset& p : BuiltInPresets(locale)) SaveEqPreset(ini, p);
    return EqPresetNames(doc, unreadable);
}

QStringList EqPresetNames(const IniDocument& doc, int* unreadable)
{
    QStringList names;
    int left = 0;
    for (const QString& name : doc.ReadSections()) {
        // A name made only of white space fails here even though each of its characters is
        // printable.
        bool plain = !name.trimmed().isEmpty() && name.size() <= kMaxPresetName;
        for (const QChar c : name) plain = plain && c.isPrint() && c != QChar::ReplacementCharacter;
        if (plain) names << name;
        else ++left;
    }
    if (unreadable) *unreadable = left;
    return names;
}

QString PresetProblem(const EqPreset& preset, const QLocale& locale)
{
    struct Range {
        const char* what;
        QString EqBand::*field;
        double low, high;
        const char* unit;
    };
    const Range ranges[] = {{"frequency", &EqBand::Freq, 20, 20000, "Hz"},
                            {"bandwidth", &EqBand::Bandwidth, 0.1, 2.0, "octaves"},
                            {"gain", &EqBand::Gain, -24, 12, "dB"}};
    const QLocale numbers = presetNumbers(locale);
    // Checks run band by band, frequency, then bandwidth, then gain, and only the first failure is
    // reported. For example, a band 2 gain of "15" gives: the gain of band 2 is "15"; it must lie
    // between -24 and 12 dB.
    for (int b = 0; b < kEqBands; ++b)
        for (const Range& r : ranges) {
            const QString text = preset.Bands[b].*r.field;
            double v = 0;
            if (presetNumber(text, numbers, v) && v >= r.low && v <= r.high) continue;
            // The limits are shown without group separators, so 20000 does not print as "20,000",
            // and the offending text is cut to its first 20 characters.
            QLocale shown(locale);
            shown.setNumberOptions(QLocale::OmitGroupSeparator);
            return QStringLiteral("the %1 of band %2 is \"%3\"; it must lie between %4 and %5 %6")
                .arg(QLatin1String(r.what))
                .arg(b + 1)
                .arg(text.left(20), shown.toString(r.low), shown.toString(r.high), QLatin1String(r.unit));
        }
    return QString();
}

QString StoredPresetProblem(const TIniFile& ini, const QString& name, const QLocale& locale)
{
    return StoredPresetProblem(ini.Document(), name, locale);
}

QString StoredPresetProblem(const IniDocument& doc, const QString& name, const QLocale& locale)
{
    const QList<std::optional<QString>> values = doc.ReadValues(name, presetKeys());
    // Missing keys are reported before any range is checked, naming the first absent key in band
    // order. Coeff keys are not required, because SendableCoefficients works out a missing text
    // again from the three values.
    for (int n = 1; n <= kEqBands; ++n)
        for (const KeyWord word : {kFreq, kBand, kGain})
            if (!values.at(presetKeyIndex(word, n)))
                return QStringLiteral("it has no %1; the file is incomplete").arg(presetKey(word, n));
    return PresetProblem(presetOf(name, values, locale), locale);
}

EqPreset ReadEqPreset(const TIniFile& ini, const QString& name, const QLocale& locale)
{
    return ReadEqPreset(ini.Document(), name, locale);
}

EqPreset ReadEqPreset(const IniDocument& doc, const QString& name, const QLocale& locale)
{
    return presetOf(name, doc.ReadValues(name, presetKeys()), locale);
}

bool SaveEqPreset(TIniFile& ini, const EqPreset& preset)
{
    bool ok = true;
    // WriteString is called before "&& ok", so a failed key does not stop the remaining keys from
    // being written; ok only records that one failed.
    const auto write = [&](KeyWord word, auto field) {
        for (int n = 1; n <= kEqBands; ++n)
            ok = ini.WriteString(preset.Name, presetKey(word, n), field(preset.Bands[n - 1])) && ok;
    };
    write(kFreq, [](const EqBand& b) { return b.Freq; });
    write(kBand, [](const EqBand& b) { return b.Bandwidth; });
    write(kGain, [](const EqBand& b) { return b.Gain; });
    write(kCoeff, [](const EqBand& b) { return b.Coeff; });
    return ok;
}

bool MatchesDevice(const EqPreset& preset, const std::array<QString, kEqBands>& deviceCoeff)
{
    for (int b = 0; b < kEqBands; ++b)
        if (preset.Bands[b].Coeff != deviceCoeff[b]) return false;
    return true;
}

int FindMatchingPreset(const TIniFile& ini, const QStringList& list, const std::array<QString, kEqBands>& deviceCoeff,
                       const QLocale&)
{
    return FindMatchingPreset(ini.Document(), list, deviceCoeff);
}

int FindMatchingPreset(const IniDocument& doc, const QStringList& list, const std::array<QString, kEqBands>& deviceCoeff)
{
    // Only the stored coefficient texts are compared, so only they are read.
    for (int i = 0; i < list.size(); ++i) {
        int b = 0;
        while (b < kEqBands && doc.ReadString(list[i], presetKey(kCoeff, b + 1), QString()) == deviceCoeff[size_t(b)]) ++b;
        if (b == kEqBands) return i;
    }
    return -1;
}

EqPreset RecalledPreset(const std::array<QString, kEqBands>& deviceCoeff, const QLocale& locale)
{
    EqPreset p;
    p.Name = RecalledPresetName();
    p.Deletable = false;
    const QLocale numbers = presetNumbers(locale);
    for (int b = 0; b < kEqBands; ++b) {
        EqBand& band = p.Bands[b];
        band.Coeff = deviceCoeff[b];
        CoefficientsToEqParams(band, locale);
        band.Enabled = presetEnabledByGain(band.Gain, numbers);
    }
    return p;
}

bool IsCoefficientText(const QString& text)
{
    // The pattern is anchored, so the whole text must match: exactly 30 characters, made of three
    // words of "000" plus seven upper-case hex digits. Lower-case digits or any spaces fail.
    static const QRegularExpression words(QRegularExpression::anchoredPattern(QStringLiteral("(000[0-9A-F]{7}){3}")));
    return words.match(text).hasMatch();
}

QString SendableCoefficients(const EqBand& band, const QLocale& locale)
{
    if (IsCoefficientText(band.Coeff)) return band.Coeff;
    // This works on a copy with an empty coefficient text, so the caller's band keeps every field
    // it had.
    EqBand worked = band;
    worked.Coeff.clear();
    if (!EqParamsToCoefficients(worked, locale)) return QString();
    return worked.Coeff;
}

QString BandCommand(int n, const EqBand& band, bool whole, const QLocale& locale)
{
    QString coeff = SendableCoefficients(band, locale);
    if (coeff.isEmpty() || n < 1 || n > kEqBands) return QString();
    // The first ten characters are the first coefficient word; zeroing them while keeping words
    // two and three sends a disabled band. For example, band 3 disabled sends "F03:" followed by
    // ten zeros and its last twenty characters.
    if (!whole && !band.Enabled) coeff = QStringLiteral("0000000000") + coeff.mid(10);
    return QStringLiteral("F0%1:").arg(n) + coeff;
}

SaveName CheckSaveName(const QString& typed, const QStringList& list)
{
    // A built-in name is refused whatever the list holds. "Recalled Preset" is not refused here
    // and only asks to overwrite when the list contains it. Other names match the list without
    // regard to case.
    if (IsBuiltInName(typed)) return SaveName::Refused;
    for (const QString& entry : list)
        if (entry.compare(typed, Qt::CaseInsensitive) == 0) return SaveName::AskOverwrite;
    return SaveName::Free;
}

} // namespace tessel
