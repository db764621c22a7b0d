#pragma once
// The arithmetic of the TESSEL audio delay, without any widget: the delay is
// kept as whole samples at 48 kHz, at most kMaxDelaySamples, and shown in
// samples, milliseconds, or fields, frames or lines of a video standard.
// The video standards are the LX-140's table, the first two rows named as
// the TESSEL names them.
#include <QLocale>
#include <QString>
#include <QStringList>

namespace tessel {

// The unit's delay memory in samples at 48 kHz.
inline constexpr int kMaxDelaySamples = 14300;

// The entries of VideoStandardCBox (28) and DelayUnitsCBox (5).
QStringList DelayStandardNames();
QStringList DelayUnitNames();
inline constexpr int kDelayStandardCount = 28;
inline constexpr int kDelayUnitCount = 5;

// A stored list index (from the registry) as the box takes it: one outside
// 0..count-1 reads as 0.
int StoredIndex(int stored, int count);

// Samples at 48 kHz in one unit (for fields, frames and lines those of the
// standard's row); 0 for a unit or standard outside the lists.
double SamplesPerUnit(int unit, int standard);

// x units as whole samples, halves up; 0 for a unit outside the list.
//   PAL, 1 frame -> 1920; NTSC, 1 frame -> 1602; 1080/59.94i, 1 field -> 801
int DelayToSamples(double x, int unit, int standard);

// n samples in the unit, cut down to one decimal; 0 for a unit outside the
// list.   14300 samples -> 297.9 ms
double SamplesToDelay(int n, int unit, int standard);

// The largest delay in the unit (SamplesToDelay of kMaxDelaySamples).
double MaxDelay(int unit, int standard);

// A delay as the edit shows it: one decimal ("0.0"), or the shortest form
// after the unit's reply ("1920", "297.9").
QString DelayEditText(double value, const QLocale& locale = QLocale());
QString DelayShortText(double value, const QLocale& locale = QLocale());

// The caption of DelayGauge: "Memory usage - " + share ("##0.0") + "%%";
// the gauge formats it, so it draws a single "%".
QString DelayGaugeCaption(int samples, const QLocale& locale = QLocale());

// The information box of a standard, each number "0.##": frames and fields
// per second, lines per frame with lines per second in brackets, samples per
// frame at 48 kHz. Empty texts for a standard outside the list.
struct DelayInfo {
    QString frames;
    QString fields;
    QString lines;
    QString samplesPerFrame;
};
DelayInfo DelayInfoOf(int standard, const QLocale& locale = QLocale());

// The step of the up and down buttons: 1 in samples and milliseconds, 0.1
// otherwise; tenfold on every 8th tick of the repeat timer (from 1).
double DelayInitialStep(int unit);
double DelayStepAfterTick(double step, int tickCount);

// One step from value, kept within 0 and the unit's maximum.
double DelayStepped(double value, double step, bool up, int unit, int standard);

// "DLY:" + the samples as four upper-case hexadecimal digits.
QString DelayCommand(int samples);

} // namespace tessel
