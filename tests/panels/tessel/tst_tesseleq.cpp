// The TESSEL user EQ arithmetic: band texts to coefficient words and back in
// both decimal-separator conventions, the words' truncation and two's
// complement, a grid over the whole valid range that survives the round
// trip, the fallbacks of texts that hold no filter, gains that are no
// number, and the cleaning of numbers read from the preset file.
#include "panels/tessel/tesseleq.h"

#include <QRandomGenerator>
#include <QTest>
#include "common/vokqtest.h"

#include <cmath>
#include <limits>

namespace tst_tesseleq {

using namespace tessel;

namespace {

// Two locales, one with '.' and one with ',' as the decimal separator, so every conversion is
// tried in both conventions.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);
// One ten-character word: the tests read a word's fourth character as the signed integer digit and
// its last six as the fraction.
const QString kZeroWord = QStringLiteral("0000000000");
// 2^24, the six hexadecimal fraction digits. For example, -0.25 is "000FC00000": F stands for -1,
// and 0xC00000 / 2^24 = 0.75 is added to it.
constexpr double kStep = 1.0 / 16777216.0;   // one unit of the last digit

EqBand bandOf(const QString& freq, const QString& bandwidth, const QString& gain)
{
    EqBand band;
    band.Freq = freq;
    band.Bandwidth = bandwidth;
    band.Gain = gain;
    return band;
}

// Only Coeff is set, so every text in the result comes from decoding; the locale defaults to
// kPoint.
EqBand fromCoeff(const QString& coeff, const QLocale& locale = kPoint)
{
    EqBand band;
    band.Coeff = coeff;
    CoefficientsToEqParams(band, locale);
    return band;
}

QString paramsOf(const EqBand& band)
{
    return band.Freq + u'|' + band.Bandwidth + u'|' + band.Gain;
}

} // namespace

class TestTesselEq : public QObject {
    Q_OBJECT
private slots:
    // systemLocaleByDefault changes the default locale; resetting it here keeps later tests from
    // inheriting the comma.
    void cleanup();
    void workedRowsBothWays_data();
    void workedRowsBothWays();
    void wordsTruncateAndWrap_data();
    void wordsTruncateAndWrap();
    void roundTripOverTheValidRange();
    void textsWithoutAFilterFallBack_data();
    void textsWithoutAFilterFallBack();
    void textsThatReadAlike_data();
    void textsThatReadAlike();
    void anyTextGivesReadableParameters();
    void gainThatIsNoNumberKeepsCoeff_data();
    void gainThatIsNoNumberKeepsCoeff();
    void freqOrBandwidthThatIsNoNumberCountsZero();
    void systemLocaleByDefault();
    void filterNumber_data();
    void filterNumber();
};

void TestTesselEq::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// The same three bands appear once per locale; only the bandwidth's separator differs, and the
// coefficient words are identical, so the words do not depend on the locale. A gain of 0 gives an
// all-zero first word.
void TestTesselEq::workedRowsBothWays_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("bandwidth");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QString>("coeff");
    const struct {
        const char* freq;
        const char* bandwidth;
        const char* gain;
        const char* coeff;
    } rows[] = {
        {"1000", "1.0", "6", "00000B4AF10000042FDF0000E96A1D"},
        {"1000", "1.0", "0", "00000000000000042FDF0000E96A1D"},
        {"10000", "1.0", "-12", "000F9126150000A0639B000FD8658C"},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s Hz %s dB, point", row.freq, row.gain)
            << kPoint << row.freq << row.bandwidth << row.gain << row.coeff;
        QTest::addRow("%s Hz %s dB, comma", row.freq, row.gain)
            << kComma << row.freq << QString(row.bandwidth).replace(u'.', u',') << row.gain << row.coeff;
    }
}

// Both directions must be exact: the texts produce the words, and the words give back the very
// same texts, "1.0" formatting included.
void TestTesselEq::workedRowsBothWays()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, freq);
    QFETCH(QString, bandwidth);
    QFETCH(QString, gain);
    QFETCH(QString, coeff);

    EqBand band = bandOf(freq, bandwidth, gain);
    QVERIFY(EqParamsToCoefficients(band, locale));
    QCOMPARE(band.Coeff, coeff);
    QCOMPARE(paramsOf(fromCoeff(coeff, locale)), paramsOf(bandOf(freq, bandwidth, gain)));
}

// readBack is what reading the word gives. Truncation goes toward zero, so -1.5 steps become -1
// step, which is "000FFFFFFF" in two's complement. NaN and infinity write the zero word.
void TestTesselEq::wordsTruncateAndWrap_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("readBack");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << "0000000000" << 0.0;
    QTest::newRow("one") << 1.0 << "0001000000" << 1.0;
    QTest::newRow("minus one") << -1.0 << "000F000000" << -1.0;
    QTest::newRow("minus a quarter") << -0.25 << "000FC00000" << -0.25;
    QTest::newRow("one step") << kStep << "0000000001" << kStep;
    QTest::newRow("just under a step truncates to zero") << 0.999 * kStep << "0000000000" << 0.0;
    QTest::newRow("just over minus a step truncates toward zero") << -0.999 * kStep << "0000000000" << 0.0;
    QTest::newRow("minus one and a half steps") << -1.5 * kStep << "000FFFFFFF" << -kStep;
    QTest::newRow("largest") << 8.0 - kStep << "0007FFFFFF" << 8.0 - kStep;
    // Beyond the range the pattern wraps; reading drops the integer digit's
    // top bit unless the digit is "F".
    QTest::newRow("eight wraps") << 8.0 << "0008000000" << 0.0;
    QTest::newRow("not a number") << nan << "0000000000" << 0.0;
    QTest::newRow("infinite") << -inf << "0000000000" << 0.0;
}

// The word is placed in each of the three positions in turn, to check that reading word k looks
// only at that word. cut must be true exactly when the integer digit is 'F'.
void TestTesselEq::wordsTruncateAndWrap()
{
    QFETCH(double, value);
    QFETCH(QString, word);
    QFETCH(double, readBack);

    QCOMPARE(CoefficientWord(value), word);
    for (int k = 0; k < 3; ++k) {
        QString text = kZeroWord + kZeroWord + kZeroWord;
        text.replace(k * 10, 10, word);
        bool cut = false;
        QCOMPARE(CoefficientValue(text, k, &cut), readBack);
        QCOMPARE(cut, word.at(3) == u'F');
    }
}

// Two locales × 20 frequencies × 20 bandwidths (0.1 to 2.0) × 37 gains gives 29600 bands. For each
// band, the first word must be zero only for gain 0 and start with "000F" only for negative gains,
// the decoded texts must equal the inputs, and encoding again must give the same words. Failures
// are collected, so the report gives their count and the first one.
void TestTesselEq::roundTripOverTheValidRange()
{
    const int freqs[] = {20, 21, 25, 31, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000, 19999, 20000};
    QStringList failures;
    for (const QLocale& locale : {kPoint, kComma}) {
        for (const int freq : freqs) {
            for (int tenths = 1; tenths <= 20; ++tenths) {
                for (int gain = -24; gain <= 12; ++gain) {
                    const EqBand params = bandOf(QString::number(freq), locale.toString(tenths / 10.0, 'f', 1),
                                                 QString::number(gain));
                    EqBand band = params;
                    QVERIFY(EqParamsToCoefficients(band, locale));
                    const QString words = band.Coeff;
                    const bool flatFirstWord = words.startsWith(kZeroWord);
                    const bool cutFirstWord = words.startsWith(QLatin1String("000F"));
                    EqBand back = fromCoeff(words, locale);
                    const EqBand backParams = back;
                    const bool again = EqParamsToCoefficients(back, locale);
                    if (flatFirstWord != (gain == 0) || cutFirstWord != (gain < 0)
                        || paramsOf(backParams) != paramsOf(params) || !again || back.Coeff != words)
                        failures << paramsOf(params) + QStringLiteral(" -> ") + words + QStringLiteral(" -> ")
                                        + paramsOf(backParams) + QStringLiteral(" -> ") + back.Coeff;
                }
            }
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" unstable, first: ")
                                            + failures.value(0)));
}

// Every row here decodes to the fallback band instead of giving a failure.
void TestTesselEq::textsWithoutAFilterFallBack_data()
{
    QTest::addColumn<QString>("coeff");
    QTest::addColumn<QString>("params");
    QTest::newRow("thirty zeros") << QString(30, u'0') << "1000|1.0|0";
    QTest::newRow("negative square root (c3 = -1)") << kZeroWord + "0001000000" + "000F000000" << "1000|1.0|0";
    QTest::newRow("infinite square root (c3 = -c2 / 2)") << kZeroWord + "0001000000" + "000F800000" << "1000|1.0|0";
    QTest::newRow("every word minus one step") << QStringLiteral("000FFFFFFF").repeated(3) << "1000|1.0|0";
    // Missing words count 0, the second one then 1: a flat band at a
    // quarter of the sampling rate.
    QTest::newRow("empty") << "" << "12000|2.5|0";
    QTest::newRow("no hexadecimal digit") << QString(30, u'Q') << "12000|2.5|0";
}

void TestTesselEq::textsWithoutAFilterFallBack()
{
    QFETCH(QString, coeff);
    QFETCH(QString, params);
    QCOMPARE(paramsOf(fromCoeff(coeff)), params);
}

// Each pair must decode to the same band, which shows how loosely a word is read: a bad digit ends
// its number, and a short or missing word reads what is there.
void TestTesselEq::textsThatReadAlike_data()
{
    QTest::addColumn<QString>("coeff");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("zero second word reads as c2 = 1")
        << "00000B4AF1" + kZeroWord + "0000E96A1D" << "00000B4AF1" + QStringLiteral("0001000000") + "0000E96A1D";
    QTest::newRow("a missing third word reads as zero") << "000F9126150000A0639B"
                                                         << "000F9126150000A0639B" + kZeroWord;
    QTest::newRow("a short third word reads what it has") << "00000B4AF10000042FDF0000E9"
                                                           << "00000B4AF10000042FDF00000000E9";
    // The 'G' stops the second word at "0000042FD", whose number 0x42FD is the same as
    // "00000042FD".
    QTest::newRow("a non-hexadecimal digit ends its word's number") << "00000B4AF10000042FDG0000E96A1D"
                                                                     << "00000B4AF100000042FD0000E96A1D";
    QTest::newRow("a word's first three characters are not read") << "FFF00B4AF1xyz0042FDF0-00E96A1D"
                                                                    << "00000B4AF10000042FDF0000E96A1D";
}

void TestTesselEq::textsThatReadAlike()
{
    QFETCH(QString, coeff);
    QFETCH(QString, sameAs);
    const EqBand band = fromCoeff(coeff);
    QCOMPARE(paramsOf(band), paramsOf(fromCoeff(sameAs)));
    // Guards against both texts falling back, which would make them compare equal without showing
    // anything.
    QVERIFY2(paramsOf(band) != QLatin1String("1000|1.0|0"), "a real filter, not the fallback");
}

// A fixed seed, so the same 20000 texts repeat on each run. The hand-picked texts add lower-case
// digits, the largest words, wrapping words, an over-long text and a short one.
void TestTesselEq::anyTextGivesReadableParameters()
{
    // Whatever the unit or a file hands back, the three texts read as
    // numbers again: no infinity, no NaN, nothing out of an integer's range.
    QRandomGenerator random(26);
    QStringList texts = {QStringLiteral("000f000000000f000000000f000000"), QStringLiteral("0007FFFFFF").repeated(3),
                         QStringLiteral("0008000000").repeated(3), QString(40, u'F'), QStringLiteral("F03:")};
    const QString digits = QStringLiteral("0123456789ABCDEF");
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int k = 0; k < 3; ++k) {
            // Half of them with the integer digits a filter gives, the rest
            // with any.
            text += QStringLiteral("000") + (i % 2 ? digits.at(random.bounded(16)) : QStringLiteral("0123F").at(random.bounded(5)));
            // Six random fraction digits follow, for a ten-character word.
            for (int d = 0; d < 6; ++d) text += digits.at(random.bounded(16));
        }
        texts << text;
    }
    for (const QLocale& locale : {kPoint, kComma}) {
        for (const QString& text : texts) {
            const EqBand band = fromCoeff(text, locale);
            bool freqOk = false, bandwidthOk = false, gainOk = false;
            // Freq and Gain must read as integers, and Bandwidth as a number in the same locale
            // that produced it.
            band.Freq.toInt(&freqOk);
            locale.toDouble(band.Bandwidth, &bandwidthOk);
            band.Gain.toInt(&gainOk);
            QVERIFY2(freqOk && bandwidthOk && gainOk, qPrintable(text + QStringLiteral(" -> ") + paramsOf(band)));
        }
    }
}

// A gain that does not parse in the given locale makes the encoding fail; "1,5" under the point
// locale and "1.5" under the comma locale both count as no number.
void TestTesselEq::gainThatIsNoNumberKeepsCoeff_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("gain");
    QTest::newRow("letters") << kPoint << "abc";
    QTest::newRow("empty") << kPoint << "";
    QTest::newRow("two minus signs") << kPoint << "--3";
    QTest::newRow("comma under a point locale") << kPoint << "1,5";
    QTest::newRow("point under a comma locale") << kComma << "1.5";
    QTest::newRow("nan") << kPoint << "nan";
    QTest::newRow("infinity") << kPoint << "inf";
}

void TestTesselEq::gainThatIsNoNumberKeepsCoeff()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, gain);
    // The bandwidth is written in the row's locale, so only the gain can be at fault.
    EqBand band = bandOf(QStringLiteral("1000"), locale.toString(1.0, 'f', 1), gain);
    band.Coeff = QStringLiteral("00000B4AF10000042FDF0000E96A1D");
    QVERIFY(!EqParamsToCoefficients(band, locale));
    QCOMPARE(band.Coeff, QStringLiteral("00000B4AF10000042FDF0000E96A1D"));
}

void TestTesselEq::freqOrBandwidthThatIsNoNumberCountsZero()
{
    // No frequency: K = 0, the band passes everything unchanged.
    EqBand band = bandOf(QStringLiteral("x"), QStringLiteral("1.0"), QStringLiteral("6"));
    // Unlike a bad gain, a frequency that is no number is not refused: it counts 0 and encoding
    // still succeeds.
    QVERIFY(EqParamsToCoefficients(band, kPoint));
    QCOMPARE(band.Coeff, kZeroWord + kZeroWord + QStringLiteral("0001000000"));
    // No bandwidth: q = 0, no boost; c2 = 4 sin²(π/48).
    band = bandOf(QStringLiteral("1000"), QString(), QStringLiteral("6"));
    QVERIFY(EqParamsToCoefficients(band, kPoint));
    QCOMPARE(band.Coeff, kZeroWord + QStringLiteral("0000046156") + QStringLiteral("0001000000"));
}

// With no locale argument the functions use the default locale, set here to German with its comma;
// cleanup restores the C locale.
void TestTesselEq::systemLocaleByDefault()
{
    QLocale::setDefault(kComma);
    EqBand band = bandOf(QStringLiteral("1000"), QStringLiteral("1,0"), QStringLiteral("6"));
    QVERIFY(EqParamsToCoefficients(band));
    QCOMPARE(band.Coeff, QStringLiteral("00000B4AF10000042FDF0000E96A1D"));
    CoefficientsToEqParams(band);
    QCOMPARE(paramsOf(band), QStringLiteral("1000|1,0|6"));
    band.Coeff = QString(30, u'0');
    CoefficientsToEqParams(band);
    QCOMPARE(paramsOf(band), QStringLiteral("1000|1,0|0"));
    QCOMPARE(FilterNumber(QStringLiteral("2.5")), QStringLiteral("2,5"));
}

// Each row shows '.', ',', ';' or a blank turned into the locale's decimal separator, while the
// minus sign and the digits stay.
void TestTesselEq::filterNumber_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filtered");
    QTest::addColumn<double>("value");
    QTest::newRow("point in a point locale") << kPoint << "1.5" << "1.5" << 1.5;
    QTest::newRow("comma in a point locale") << kPoint << "1,5" << "1.5" << 1.5;
    QTest::newRow("point in a comma locale") << kComma << "1.5" << "1,5" << 1.5;
    QTest::newRow("comma in a comma locale") << kComma << "1,5" << "1,5" << 1.5;
    QTest::newRow("negative whole number") << kComma << "-12" << "-12" << -12.0;
    QTest::newRow("any other character separates") << kPoint << "0;7" << "0.7" << 0.7;
    QTest::newRow("blank separates too") << kComma << "2 0" << "2,0" << 2.0;
}

void TestTesselEq::filterNumber()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, filtered);
    QFETCH(double, value);
    QCOMPARE(FilterNumber(text, locale), filtered);
    bool ok = false;
    // Rejecting group separators keeps "1,5" in a point locale from reading as 15, so a passing
    // row proves the filtered text is a plain decimal.
    QLocale numbers(locale);
    numbers.setNumberOptions(QLocale::RejectGroupSeparator);
    QCOMPARE(numbers.toDouble(filtered, &ok), value);
    QVERIFY(ok);
}

VOK_TEST_MAIN(TestTesselEq)
} // namespace tst_tesseleq

#include "tst_tesseleq.moc"
