/*
 * Converts the audio delay between whole samples at 48 kHz and the units the panel shows, and
 * formats it for the edit, the gauge, the information box and the command to the unit.
 * SamplesPerUnit is the one factor behind both directions and the maximum, with video units taken
 * from the shared standards table by index. Values are rounded to samples on the way in and cut to
 * tenths on the way out.
 */
#include "panels/tessel/tesseldelay.h"

#include "panels/calc/lx140delay.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

constexpr double kDelayRate = 48000.0;

const Lx140::VideoStandard* delayStandardAt(int standard)
{
    if (standard < 0 || standard >= kDelayStandardCount) return nullptr;
    return &Lx140::kVideoStandards[standard];
}

QLocale delayNumbers(const QLocale& locale)
{
    QLocale numbers(locale);
    // Without group separators 14300 never shows as "14,300".
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    return numbers;
}

} // namespace

QStringList DelayStandardNames()
{
    QStringList names = Lx140::VideoStandardNames();
    // Only the first two names change; the rest are the shared table's own.
    names[0] = QStringLiteral("NTSC");
    names[1] = QStringLiteral("PAL");
    return names;
}

QStringList DelayUnitNames() { return Lx140::DelayUnitNames(); }

// Stored 30 with 28 entries reads as 0.
int StoredIndex(int stored, int count) { return stored >= 0 && stored < count ? stored : 0; }

double SamplesPerUnit(int unit, int standard)
{
    const Lx140::VideoStandard* s = delayStandardAt(standard);
    switch (unit) {
    case Lx140::Samples: return 1.0;
    case Lx140::Milliseconds: return 48.0;
    // A standard outside 0..27 makes these units 0, which both conversions turn into a delay of 0.
    case Lx140::Fields: return s ? kDelayRate / s->fields : 0.0;
    case Lx140::Frames: return s ? kDelayRate / s->frames : 0.0;
    case Lx140::Lines: return s ? kDelayRate / s->lines : 0.0;
    }
    return 0.0;
}

int DelayToSamples(double x, int unit, int standard)
{
    const double product = x * SamplesPerUnit(unit, standard);
    if (!std::isfinite(product)) return 0;
    // Non-finite input gives 0, and the clamp keeps the conversion within int. Halves round up:
    // 2.5 gives 3, -2.5 gives -2.
    const double clamped = std::clamp(product, -1e9, 1e9);
    const double floor = std::floor(clamped);
    return int(clamped < floor + 0.5 ? floor : std::ceil(clamped));
}

double SamplesToDelay(int n, int unit, int standard)
{
    const double per = SamplesPerUnit(unit, standard);
    if (per <= 0) return 0.0;
    // Cut down to tenths; the small allowance keeps a quotient that is a
    // whole number of tenths (96 samples in PAL fields) from losing one to
    // the last bit of a division.
    return std::floor(n / per * 10.0 + 1e-9) / 10.0;
}

double MaxDelay(int unit, int standard) { return SamplesToDelay(kMaxDelaySamples, unit, standard); }

QString DelayEditText(double value, const QLocale& locale) { return delayNumbers(locale).toString(value, 'f', 1); }

QString DelayShortText(double value, const QLocale& locale)
{
    return delayNumbers(locale).toString(value, 'g', QLocale::FloatingPointShortest);
}

QString DelayGaugeCaption(int samples, const QLocale& locale)
{
    // Percent of the delay memory: 7150 samples give 50.0.
    const double share = samples * (1.0 / kMaxDelaySamples) * 100.0;
    return QStringLiteral("Memory usage - ") + delayNumbers(locale).toString(share, 'f', 1) + QStringLiteral("%%");
}

DelayInfo DelayInfoOf(int standard, const QLocale& locale)
{
    const Lx140::VideoStandard* s = delayStandardAt(standard);
    if (!s) return {};
    const auto text = [&](double v) { return Lx140::FrameInfoText(v, locale); };
    DelayInfo info;
    info.frames = text(s->frames);
    info.fields = text(s->fields);
    info.lines = text(s->lines / s->frames) + QStringLiteral(" (") + text(s->lines) + QStringLiteral(")");
    info.samplesPerFrame = text(kDelayRate / s->frames);
    return info;
}

double DelayInitialStep(int unit) { return Lx140::InitialStep(unit); }

double DelayStepAfterTick(double step, int tickCount) { return Lx140::StepAfterTick(step, tickCount); }

double DelayStepped(double value, double step, bool up, int unit, int standard)
{
    // Up stops at MaxDelay, so 297.5 ms plus a step of 1 gives 297.9; down stops at 0.
    if (up) return std::min(value + step, MaxDelay(unit, standard));
    return std::max(value - step, 0.0);
}

QString DelayCommand(int samples)
{
    // Clamped to four hex digits; the largest delay, 14300 samples, gives "DLY:37DC".
    return QStringLiteral("DLY:") +
           QStringLiteral("%1").arg(std::clamp(samples, 0, 0xFFFF), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace tessel
