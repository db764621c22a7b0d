/*
 * Holds the arithmetic behind the Lx140 delay calculator: the names for its lists, the table of
 * video standards and the table of frame rates, conversion between sample counts and the chosen
 * unit, range checks, locale-dependent texts, and the CHN and DLY command strings. A DelayContext
 * carries the unit, the standard index, which list that index refers to, the sample rate and the
 * minimum. Every conversion goes through samplesPerUnit. Results are optional: a context without a
 * usable rate or standard gives nullopt, which the text functions show as kNoValue.
 */
#include "panels/calc/lx140delay.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Lx140 {

// Each row holds a name, frames, fields and lines per second, and its position is the index that
// ctx.standard selects. For 1080/50i, 28125 lines over 25 frames gives 1125 lines per frame.
const std::array<VideoStandard, kVideoStandardCount> kVideoStandards = {{
    {"625/29.97i", 29.97, 59.94, 15734.25},
    {"525/25i", 25, 50, 15625},
    {"720/60p", 60, 60, 45000},
    {"720/59.94p", 59.94, 59.94, 44955},
    {"720/50p", 50, 50, 37500},
    {"720/30p", 30, 30, 22500},
    {"720/29.97p", 29.97, 29.97, 22477.5},
    {"720/25p", 25, 25, 18750},
    {"720/24p", 24, 24, 18000},
    {"720/23.98p", 23.98, 23.98, 17985},
    {"1035/60i", 30, 60, 33750},
    {"1035/59.94i", 29.97, 59.94, 33716.25},
    {"1080/60i", 30, 60, 33750},
    {"1080/59.94i", 29.97, 59.94, 33716.25},
    {"1080/50i", 25, 50, 28125},
    {"1080/30p", 30, 30, 33750},
    {"1080/29.97p", 29.97, 29.97, 33716.25},
    {"1080/25p", 25, 25, 28125},
    {"1080/24p", 24, 24, 27000},
    {"1080/23.98p", 23.98, 23.98, 26977.5},
    {"1080/30pSF", 30, 60, 33750},
    {"1080/29.97pSF", 29.97, 59.94, 33716.25},
    {"1080/25pSF", 25, 50, 28125},
    {"1080/24pSF", 24, 48, 27000},
    {"1080/23.98pSF", 23.98, 47.96, 26977.5},
    {"1080/60p", 60, 60, 67500},
    {"1080/59.94p", 59.94, 59.94, 67432.5},
    {"1080/50p", 50, 50, 56250},
}};

const std::array<FrameRate, kFrameRateCount> kFrameRates = {{
    {"23.98Hz", 23.98},
    {"24Hz", 24},
    {"25Hz", 25},
    {"29.97Hz", 29.97},
    {"30Hz", 30},
    {"50Hz", 50},
    {"59.94Hz", 59.94},
    {"60Hz", 60},
}};

double SampleRateOf(int index)
{
    // An index outside the list gives 0, a rate that samplesPerUnit treats as no rate.
    if (index < 0 || index >= int(kSampleRates.size())) return 0;
    return kSampleRates[size_t(index)];
}

QStringList DelayUnitNames()
{
    return {QStringLiteral("Samples"), QStringLiteral("Milliseconds"), QStringLiteral("Fields"),
            QStringLiteral("Frames"), QStringLiteral("Lines")};
}

QStringList ChannelNames()
{
    return {QStringLiteral("INPUT 1"), QStringLiteral("INPUT 2"), QStringLiteral("INPUT 3"),
            QStringLiteral("INPUT 4"), QStringLiteral("ALL INPUTS")};
}

int ChannelMinimum(int channel, int minimumA, int minimumB)
{
    // Inputs 1 and 2 take minimumA and inputs 3 and 4 take minimumB. All inputs takes the larger,
    // so one value meets both groups; any other channel has no minimum.
    switch (channel) {
    case 0:
    case 1: return minimumA;
    case 2:
    case 3: return minimumB;
    case kAllInputs: return std::max(minimumA, minimumB);
    default: return 0;
    }
}

QStringList VideoStandardNames()
{
    QStringList names;
    for (const VideoStandard& s : kVideoStandards) names << QString::fromLatin1(s.name);
    return names;
}

QStringList FrameRateNames()
{
    QStringList names;
    for (const FrameRate& f : kFrameRates) names << QString::fromLatin1(f.name);
    return names;
}

QStringList StandardNames(bool video)
{
    return video ? VideoStandardNames() : FrameRateNames();
}

QString StandardListCaption(bool video)
{
    return video ? QStringLiteral("Video Standard") : QStringLiteral("Frames/Second");
}

namespace {

const VideoStandard* videoRow(int index)
{
    if (index < 0 || index >= kVideoStandardCount) return nullptr;
    return &kVideoStandards[size_t(index)];
}

// Samples per one of the context's units; nullopt where there is none.
// "Samples" is 1 whatever the rate; a unit outside the list is 0.
std::optional<double> samplesPerUnit(const DelayContext& ctx)
{
    // A delay in samples needs no rate.
    if (ctx.unit == Samples) return 1.0;
    // A unit outside the list gives 0; SamplesToUnits then returns 0.0, and UnitsToSamples
    // multiplies by it and ends at the minimum.
    if (ctx.unit < Samples || ctx.unit >= kDelayUnitCount) return 0.0;
    const double r = ctx.sampleRate;
    // Written as !(r > 0) so that a NaN rate fails too.
    if (!(r > 0) || !std::isfinite(r)) return std::nullopt;
    std::optional<double> per;
    switch (ctx.unit) {
    case Milliseconds: return r * 0.001;
    case Fields: per = FieldsPerSecond(ctx); break;
    case Frames: per = FramesPerSecond(ctx); break;
    case Lines: per = LinesPerSecond(ctx); break;
    default: break;
    }
    if (!per || !(*per > 0)) return std::nullopt;
    // At 48000 Hz and 1080/50i, Fields give 48000 / 50 = 960 samples per unit.
    return r / *per;
}

} // namespace

std::optional<double> FramesPerSecond(const DelayContext& ctx)
{
    if (ctx.frameRateList) {
        if (ctx.standard < 0 || ctx.standard >= kFrameRateCount) return std::nullopt;
        return kFrameRates[size_t(ctx.standard)].frames;
    }
    if (const VideoStandard* row = videoRow(ctx.standard)) return row->frames;
    return std::nullopt;
}

std::optional<double> FieldsPerSecond(const DelayContext& ctx)
{
    if (const VideoStandard* row = videoRow(ctx.standard)) return row->fields;
    return std::nullopt;
}

std::optional<double> LinesPerSecond(const DelayContext& ctx)
{
    if (const VideoStandard* row = videoRow(ctx.standard)) return row->lines;
    return std::nullopt;
}

std::optional<int> UnitsToSamples(double x, const DelayContext& ctx)
{
    const std::optional<double> per = samplesPerUnit(ctx);
    if (!per || !std::isfinite(x)) return std::nullopt;
    // The same product as the unit's own arithmetic: rate x 0.001 x ms, and
    // (rate / per-second) x count for the video units.
    double s = 0;
    if (ctx.unit == Milliseconds)
        s = ctx.sampleRate * x * 0.001;
    else
        s = *per * x;
    if (!std::isfinite(s)) return std::nullopt;
    const double whole = std::floor(s);
    // Rounds half up: 2.5 becomes 3. At 48000 Hz, 0.01 ms is 0.48 samples and rounds to 0, which
    // the next line then raises to the minimum.
    s = s < whole + 0.5 ? whole : std::ceil(s);
    if (double(ctx.minimum) > s) return ctx.minimum;
    // Counts at or beyond INT_MAX are capped instead of overflowing the int cast.
    if (s >= double(INT_MAX)) return INT_MAX;
    return int(s);
}

std::optional<double> SamplesToUnits(qint64 n, const DelayContext& ctx)
{
    const std::optional<double> per = samplesPerUnit(ctx);
    if (!per) return std::nullopt;
    // n is raised to the minimum only when ctx.serialControl is set.
    if (n < ctx.minimum && ctx.serialControl) n = ctx.minimum;
    if (*per == 0) return 0.0;   // no unit
    // The count is rounded half up in tenths of a unit: 1000 samples at 48000 Hz in milliseconds
    // gives 1000 / 48 × 10 = 208.33, then 208, then 20.8.
    const double v = double(n) / *per * 10.0;
    const double whole = std::floor(v);
    return (whole + 0.5 > v ? whole : std::ceil(v)) * 0.1;
}

std::optional<DelayLimits> LimitsOf(const DelayContext& ctx)
{
    // The bounds are the minimum and kMaxDelaySamples in the current unit, so they change with the
    // unit, the rate and the standard.
    const std::optional<double> lower = SamplesToUnits(ctx.minimum, ctx);
    const std::optional<double> upper = SamplesToUnits(kMaxDelaySamples, ctx);
    if (!lower || !upper) return std::nullopt;
    return DelayLimits{*lower, *upper};
}

RangeCheck CheckDelayText(const QString& text, const DelayContext& ctx, const QLocale& locale)
{
    const std::optional<DelayLimits> limits = LimitsOf(ctx);
    if (!limits) return RangeCheck{};
    return CheckRange(text, limits->lower, limits->upper, locale);
}

double InitialStep(int unit)
{
    return unit == Samples || unit == Milliseconds ? 1.0 : 0.1;
}

double StepAfterTick(double step, int tickCount)
{
    // The step grows tenfold at ticks 8, 16 and so on, so 0.1 becomes 1 and then 10. A count of 0
    // keeps the step.
    return tickCount > 0 && tickCount % 8 == 0 ? step * 10.0 : step;
}

namespace {

QLocale numbersOf(const QLocale& locale)
{
    QLocale numbers(locale);
    // Group separators are left out, so "12000" never shows as "12,000".
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    return numbers;
}

// Text of v with at most `decimals` decimals, trailing zeros of the decimal
// part dropped (and its separator when nothing is left).
QString trimmedDecimals(double v, int decimals, const QLocale& numbers)
{
    QString text = numbers.toString(v, 'f', decimals);
    const QString point = numbers.decimalPoint();
    if (!text.contains(point)) return text;
    while (text.endsWith(numbers.zeroDigit())) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
    // A small negative value such as -0.001 with two decimals becomes "-0.00", then "-0", and is
    // written as "0".
    if (text == QStringLiteral("-0")) text = numbers.toString(0);
    return text;
}

} // namespace

QString LabelText(std::optional<double> value, const QLocale& locale)
{
    if (!value || !std::isfinite(*value)) return QString(kNoValue);
    const QLocale numbers = numbersOf(locale);
    // Fifteen significant digits, as far as a delay ever needs: the result
    // of SamplesToUnits (a multiple of 0.1 in binary) reads as one decimal.
    QString text = trimmedDecimals(*value, std::max(0, 14 - int(std::log10(std::max(1.0, std::fabs(*value))))),
                                   numbers);
    // Whole numbers still show one decimal: "960" becomes "960.0".
    if (!text.contains(numbers.decimalPoint())) text += numbers.decimalPoint() + numbers.zeroDigit();
    return text;
}

QString EditText(std::optional<double> value, const QLocale& locale)
{
    if (!value || !std::isfinite(*value)) return QString(kNoValue);
    return numbersOf(locale).toString(*value, 'f', 1);
}

QString FrameInfoText(std::optional<double> value, const QLocale& locale)
{
    if (!value || !std::isfinite(*value)) return QString(kNoValue);
    // Up to two decimals: 29.97 stays as it is and 1125.00 reads "1125".
    return trimmedDecimals(*value, 2, numbersOf(locale));
}

FrameInfo FrameInfoOf(const DelayContext& ctx)
{
    FrameInfo info;
    info.framesPerSecond = FramesPerSecond(ctx);
    info.fieldsPerSecond = FieldsPerSecond(ctx);
    info.linesPerSecond = LinesPerSecond(ctx);
    const bool frames = info.framesPerSecond && *info.framesPerSecond > 0;
    if (frames && info.linesPerSecond) info.linesPerFrame = *info.linesPerSecond / *info.framesPerSecond;
    // At 48000 Hz and 25 frames per second this is 1920 samples per frame.
    if (frames && ctx.sampleRate > 0) info.samplesPerFrame = ctx.sampleRate / *info.framesPerSecond;
    return info;
}

QString GaugeCaption(const QString& channelText, int samples, int minimum, const QLocale& locale)
{
    QString share(kNoValue);
    // The share is left as kNoValue when the minimum leaves no range, rather than dividing by zero
    // or a negative.
    if (kMaxDelaySamples - minimum > 0) {
        const double percent = double(samples - minimum) / double(kMaxDelaySamples - minimum) * 100.0;
        share = numbersOf(locale).toString(percent, 'f', 1);
    }
    return QStringLiteral("Memory usage for ") + channelText + QStringLiteral(" - ") + share + QStringLiteral("%%");
}

StandardByte DecodeStandardByte(int byte)
{
    // The low five bits and the top three bits come apart: 0x45 gives 5 and 2.
    return {byte & 0x1F, (byte & 0xE0) / 32};
}

namespace {

QString hex(qint64 value, int digits)
{
    // Padding only widens the text; a longer number keeps all its digits.
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString ChannelCommand(int channel)
{
    // Channel 4 gives "CHN:04"; the fixed "0" gives two digits only for channels 0 to 9.
    return QStringLiteral("CHN:0") + QString::number(channel);
}

QString DelayCommand(int channel, int unit, int standard, int samples)
{
    // The standard is cut to one byte and the count is clamped to six hex digits. Channel 1, unit
    // 3, standard 5 and 960 samples give "DLY:1_3_05_0003C0".
    return QStringLiteral("DLY:%1_%2_%3_%4")
        .arg(channel)
        .arg(unit)
        .arg(hex(standard & 0xFF, 2), hex(std::clamp(samples, 0, 0xFFFFFF), 6));
}

QString MinimumCommand(int channel, int samples)
{
    // Channel 2 and 100 samples give "DLY:2_F_FF_000064".
    return QStringLiteral("DLY:%1_F_FF_%2").arg(channel).arg(hex(std::clamp(samples, 0, 0xFFFFFF), 6));
}

MinimumRaise RaiseToMinimum(const std::array<double, kChannelCount>& delays, int minimumA, int minimumB)
{
    MinimumRaise raise;
    raise.delays = delays;
    for (int p = 0; p < kChannelCount; ++p) {
        const int minimum = ChannelMinimum(p, minimumA, minimumB);
        // Only a delay strictly below its minimum is raised. Each raised channel gets its flag and
        // one command, added in channel order.
        if (double(minimum) > delays[size_t(p)]) {
            raise.delays[size_t(p)] = minimum;
            raise.raised[size_t(p)] = true;
            raise.commands << MinimumCommand(p, minimum);
        }
    }
    return raise;
}

} // namespace Lx140
