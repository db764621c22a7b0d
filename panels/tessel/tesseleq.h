#pragma once
// The arithmetic of the TESSEL user EQ, without any widget: a band's centre
// frequency, bandwidth and gain as the unit's three coefficient words and
// back, and the cleaning of a number read from the preset file.
//
// The unit filters at 48 kHz. A coefficient word is "000" and 7 upper-case
// hexadecimal digits of a 28-bit two's-complement number with 4 integer and
// 24 fraction bits; a band's coefficient text is its three words, 30
// characters. Band texts use the locale's decimal separator.
#include <QLocale>
#include <QString>

namespace tessel {

// One band of the user EQ as the page and the preset file hold it.
struct EqBand {
    bool Enabled = false;
    QString Freq;        // Hz, 20 to 20000
    QString Bandwidth;   // octaves, 0.1 to 2.0
    QString Gain;        // dB, -24 to +12
    QString Coeff;       // three coefficient words
};

// The filter coefficients c1, c2, c3 of a band.
struct EqCoefficients {
    double c1 = 0;
    double c2 = 0;
    double c3 = 0;
};

// The coefficients of a band of freq Hz, octaves wide, with gainDb of boost
// (or cut when negative). For a frequency from 0 to under 24000 Hz and a
// bandwidth of 0 or more the denominator is at least 1; other input may give
// values that no word holds (see CoefficientWord).
EqCoefficients EqCoefficientsOf(double freq, double octaves, double gainDb);

// The word of c: c·2^24 truncated toward zero, modulo 2^28. A coefficient
// that is not finite gives the zero word.
QString CoefficientWord(double c);

// The three words of the coefficients.
QString CoefficientText(const EqCoefficients& c);

// Word k (0..2) of a coefficient text read back: the integer digit (the
// 4th character of the word) without its top bit, minus 8 when it is an
// upper-case "F", plus the leading hexadecimal digits of the six characters
// after it over 2^24. A word the text does not reach reads as 0. cut, when
// given, tells whether the integer digit is "F".
double CoefficientValue(const QString& coeff, int word, bool* cut = nullptr);

// Fills band.Coeff from band.Freq, band.Bandwidth and band.Gain read by the
// rules of locale. A frequency or bandwidth that is not a number counts as 0.
// A gain that is not a finite number leaves Coeff as it was and gives false.
bool EqParamsToCoefficients(EqBand& band, const QLocale& locale = QLocale());

// Fills band.Freq, band.Bandwidth and band.Gain from band.Coeff: the
// frequency in whole Hz, the bandwidth with one decimal, the gain in whole
// dB. Thirty zeros, and any text that yields no filter, read as "1000",
// "1.0" and "0" (the decimal separator of locale). Never fails.
void CoefficientsToEqParams(EqBand& band, const QLocale& locale = QLocale());

// A number from the preset file made readable in locale: every character
// that is neither a digit, "-" nor the locale's decimal separator becomes
// that separator, so "1.5" and "1,5" both read as one and a half.
QString FilterNumber(const QString& text, const QLocale& locale = QLocale());

} // namespace tessel
