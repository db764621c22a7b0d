/*
 * Turns an EQ band's frequency, bandwidth and gain texts into the unit's three coefficient words,
 * and reads words back into texts. EqParamsToCoefficients parses the texts, EqCoefficientsOf
 * computes c1, c2 and c3 at 48 kHz, and CoefficientText packs each into a word.
 * CoefficientsToEqParams unpacks the words with CoefficientValue and inverts the same formulas,
 * rounding to whole Hz, tenths of an octave and whole dB. Both directions parse through a locale
 * that refuses group separators.
 */
#include "panels/tessel/tesseleq.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessel {

namespace {

constexpr double kSampleRate = 48000.0;
constexpr double kFractionScale = 16777216.0;    // 2^24
constexpr double kWordModulus = 268435456.0;     // 2^28
// A word is three zeros and seven hexadecimal digits. Word k starts at character 10·k, so its
// integer digit is character 10·k + 3.
constexpr int kWordLength = 10;
const QString kZeroText = QStringLiteral("000000000000000000000000000000");

// The ratio of one dB step as the unit counts them: 2^(1/6).
double stepRatio()
{
    return std::pow(2.0, 1.0 / 6.0);
}

// Group separators are left out when formatting and refused when parsing. In a locale that groups
// with commas, "1,000" is therefore not a number, rather than 1000.
QLocale numbersOf(const QLocale& locale)
{
    QLocale numbers(locale);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return numbers;
}

// A number typed into a band's edit, or 0 when it is none.
double numberOr0(const QString& text, const QLocale& numbers)
{
    bool ok = false;
    const double value = numbers.toDouble(text, &ok);
    // NaN and infinities count as 0, just like text that does not parse.
    return ok && std::isfinite(value) ? value : 0.0;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Results that a rounding may turn into an integer without overflow.
bool fitsInteger(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e9;
}

} // namespace

// A is 2^(|gain|/6), q is (2^N − 1)/2^(N/2) for N octaves, and k is tan(π·f/48000). For 12000 Hz,
// one octave and +6 dB: A = 2, q ≈ 0.707, k = 1 and d ≈ 2.707, giving c1 ≈ 0.261, c2 ≈ 1.478 and
// c3 ≈ 0.478.
EqCoefficients EqCoefficientsOf(double freq, double octaves, double gainDb)
{
    const double a = std::pow(stepRatio(), std::fabs(gainDb));
    const double q = (std::pow(2.0, octaves) - 1.0) / std::pow(2.0, octaves / 2.0);
    const double k = std::tan(std::numbers::pi * freq / kSampleRate);
    EqCoefficients c;
    if (gainDb >= 0) {
        const double d = k * k + q * k + 1.0;
        c.c1 = (a - 1.0) * q * k / d;
        c.c2 = 4.0 * k * k / d;
        c.c3 = (k * k + 1.0 - q * k) / d;
    } else {
        // A cut widens the denominator by the same ratio.
        const double d = k * k + a * q * k + 1.0;
        c.c1 = -(a - 1.0) * q * k / d;
        c.c2 = 4.0 * k * k / d;
        c.c3 = (k * k + 1.0 - a * q * k) / d;
    }
    return c;
}

QString CoefficientWord(double c)
{
    double pattern = 0.0;
    if (std::isfinite(c)) {
        // For 0.5 the pattern is 0x800000, giving the word "0000800000". For −0.5, fmod keeps the
        // sign, so 2^28 is added, giving 0xF800000 and the word "000F800000".
        pattern = std::fmod(std::trunc(c * kFractionScale), kWordModulus);
        if (pattern < 0) pattern += kWordModulus;
    }
    return QStringLiteral("000") + QStringLiteral("%1").arg(quint32(pattern), 7, 16, QLatin1Char('0')).toUpper();
}

QString CoefficientText(const EqCoefficients& c)
{
    return CoefficientWord(c.c1) + CoefficientWord(c.c2) + CoefficientWord(c.c3);
}

double CoefficientValue(const QString& coeff, int word, bool* cut)
{
    if (cut) *cut = false;
    const qsizetype integerAt = qsizetype(word) * kWordLength + 3;
    if (word < 0 || integerAt >= coeff.size()) return 0.0;
    const int integerDigit = hexDigit(coeff.at(integerAt));
    if (integerDigit < 0) return 0.0;
    double fraction = 0.0;
    // Up to six fraction digits are read, stopping at the end of the text or at the first
    // character that is not hexadecimal.
    for (qsizetype i = integerAt + 1; i < std::min(coeff.size(), integerAt + 7); ++i) {
        const int digit = hexDigit(coeff.at(i));
        if (digit < 0) break;
        fraction = fraction * 16.0 + digit;
    }
    // The low three bits of the integer digit give 0 to 7, and the fraction digits are divided by
    // 2^24. An upper-case F then subtracts 8, so "000F800000" reads as 7.5 − 8 = −0.5 with cut
    // set.
    double value = (integerDigit & 7) + fraction / kFractionScale;
    if (coeff.at(integerAt) == u'F') {
        value -= 8.0;
        if (cut) *cut = true;
    }
    return value;
}

bool EqParamsToCoefficients(EqBand& band, const QLocale& locale)
{
    const QLocale numbers = numbersOf(locale);
    bool ok = false;
    const double gain = numbers.toDouble(band.Gain, &ok);
    if (!ok || !std::isfinite(gain)) return false;
    band.Coeff = CoefficientText(
        EqCoefficientsOf(numberOr0(band.Freq, numbers), numberOr0(band.Bandwidth, numbers), gain));
    return true;
}

void CoefficientsToEqParams(EqBand& band, const QLocale& locale)
{
    const QLocale numbers = numbersOf(locale);
    band.Freq = QStringLiteral("1000");
    band.Bandwidth = numbers.toString(1.0, 'f', 1);
    band.Gain = QStringLiteral("0");
    // The neutral texts are set first, so each early return below leaves a band of 1000 Hz, 1.0
    // octave and 0 dB.
    if (band.Coeff == kZeroText) return;

    bool cut = false;
    // Only the first word's sign is asked for; an F integer digit in c1 is what marks the band as
    // a cut.
    const double c1 = CoefficientValue(band.Coeff, 0, &cut);
    double c2 = CoefficientValue(band.Coeff, 1);
    const double c3 = CoefficientValue(band.Coeff, 2);
    if (c2 == 0) c2 = 1.0;

    // Only words of a real filter give a positive square; anything else
    // keeps the neutral band.
    const double square = 2.0 / (4.0 * (c3 + 1.0) / c2 - 2.0);
    if (!(square > 0) || !std::isfinite(square)) return;
    // From the forward formulas, 4·(c3 + 1)/c2 − 2 equals 2/k², so square is k² for a boost and a
    // cut alike. The earlier example, c2 ≈ 1.478 and c3 ≈ 0.478, gives 2/(4 − 2) = 1, so k = 1 and
    // f = 12000 Hz.
    const double k = std::sqrt(square);
    const double f = std::atan(k) * kSampleRate / std::numbers::pi;
    const double t = 4.0 * k / c2 - 1.0 / k - k;   // q for a boost, A·q for a cut

    double q = t;
    double g1 = 0.0;   // A - 1
    if (!cut) {
        // For a boost, t is q, so (k² + q·k + 1)·c1/(q·k) gives A − 1. The example gives 2.707 ·
        // 0.261 / 0.707 ≈ 1, so A = 2 and the gain is 6 dB.
        g1 = (k * k + q * k + 1.0) * c1 / (q * k);
    } else {
        // For a cut, a/t + b works out to k/A, so ratio is A, q = t/A, and the last line gives A −
        // 1 from −c1.
        const double a = c1 * (k * k + 1.0);
        const double b = k * (c1 + 1.0);
        const double ratio = k / (a / t + b);
        q = t / ratio;
        g1 = (k * k + ratio * q * k + 1.0) * (-c1) / (q * k);
    }
    // A − 1 below −1 is held at −1, and at −1 the gain is taken as 0 instead of the logarithm of
    // zero.
    if (g1 < -1.0) g1 = -1.0;
    const double g = g1 > -1.0 ? std::log(g1 + 1.0) / std::log(stepRatio()) : 0.0;
    // This inverts q = (2^N − 1)/2^(N/2): q ≈ 0.707 gives N = 1 octave.
    const double octaves = (2.0 / std::numbers::ln2) * std::asinh(q / 2.0);

    // These are half-up roundings. 1.0 octave gives 10.5, truncated to 10 tenths, shown as "1.0";
    // 0.94 gives 9.9, so 0.9. A result that is too large or not finite keeps its neutral text.
    const double tenths = std::trunc((octaves + 0.05) * 10.0);
    const double wholeGain = std::trunc(g + 0.5);
    const double hertz = std::trunc(f + 0.5);
    if (fitsInteger(hertz)) band.Freq = QString::number(qint64(hertz));
    if (fitsInteger(tenths)) band.Bandwidth = numbers.toString(double(qint64(tenths)) / 10.0, 'f', 1);
    // The gain was worked out as a size, so a cut's whole dB is negated here.
    if (fitsInteger(wholeGain)) band.Gain = QString::number(cut ? -qint64(wholeGain) : qint64(wholeGain));
}

// With a comma locale, "1.5" becomes "1,5", and a space or "+" also turns into a comma. When the
// locale's separator is not a single character, every character other than a digit or "-" is
// replaced by the whole separator.
QString FilterNumber(const QString& text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'-' || (point.size() == 1 && c == point.at(0))) out += c;
        else out += point;
    }
    return out;
}

} // namespace tessel
