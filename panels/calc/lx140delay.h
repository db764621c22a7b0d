#pragma once
// The LX-140's delay arithmetic: the tables of sample rates, video standards
// and frame rates, the conversion of a delay between samples and the five
// delay units with the panel's rounding, the limits of a channel, the texts
// the panel shows and the "CHN:" / "DLY:" commands it sends. Nothing here
// touches a control: the panel passes in what its boxes show and applies
// what these give.
//
// A conversion that has no meaning (no sample rate, no standard selected,
// an index outside its table) gives std::nullopt rather than dividing by
// zero or reading past a table; the panel then shows kNoValue.
#include "link/linkchecks.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Lx140 {

// The unit holds at most this many samples of delay per channel.
inline constexpr int kMaxDelaySamples = 256000;

// What a label shows for a value that cannot be computed.
inline constexpr QChar kNoValue = QChar(0x2014);   // "—"

// ---- sample rate (index of SampleRateCombo)

inline constexpr std::array<double, 7> kSampleRates = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

// The sample rate in Hz of a SampleRateCombo index; 0 for no selection or
// an index outside the list.
double SampleRateOf(int index);

// ---- delay units (index of DelayUnitsCBox)

enum DelayUnit : int { Samples = 0, Milliseconds = 1, Fields = 2, Frames = 3, Lines = 4 };
inline constexpr int kDelayUnitCount = 5;
QStringList DelayUnitNames();   // "Samples", "Milliseconds", "Fields", "Frames", "Lines"

// ---- channels (index of ChannelCBox)

inline constexpr int kChannelCount = 5;
inline constexpr int kAllInputs = 4;
QStringList ChannelNames();     // "INPUT 1" .. "INPUT 4", "ALL INPUTS"

// The lowest delay of a channel: minimum A for inputs 1 and 2, B for inputs
// 3 and 4, the larger of the two for all inputs (0 for any other index).
int ChannelMinimum(int channel, int minimumA, int minimumB);

// ---- video standards and frame rates

struct VideoStandard {
    const char* name;
    double frames;   // per second
    double fields;   // per second
    double lines;    // per second (total lines of the format times the frame rate)
};
inline constexpr int kVideoStandardCount = 28;
extern const std::array<VideoStandard, kVideoStandardCount> kVideoStandards;

struct FrameRate {
    const char* name;
    double frames;   // per second
};
inline constexpr int kFrameRateCount = 8;
extern const std::array<FrameRate, kFrameRateCount> kFrameRates;

// The item lists of VideoStandardCBox: 28 standards in video mode, 8 frame
// rates otherwise; and the caption of Label5 that goes with each list.
QStringList VideoStandardNames();
QStringList FrameRateNames();
QStringList StandardNames(bool video);
QString StandardListCaption(bool video);   // "Video Standard" / "Frames/Second"

// A list with fewer items than this is the frame-rate list.
inline constexpr int kFrameRateListLimit = 9;

// ---- conversions

// What a conversion needs to know of the panel.
struct DelayContext {
    double sampleRate = 0;       // Hz, SampleRateOf(SampleRateCombo index)
    int unit = -1;               // DelayUnitsCBox index; -1 none
    int standard = -1;           // VideoStandardCBox index; -1 none
    bool frameRateList = false;  // the box holds the frame-rate list (fewer than 9 items)
    int minimum = 0;             // the channel minimum, samples (ChannelMinimum)
    bool serialControl = false;  // the unit is in serial control (stledSerialMode lit)
};

// Frames per second of the selected row of the list in use; fields and lines
// per second of that row of the video-standard table (also while the
// frame-rate list is shown). nullopt for a row outside its table.
std::optional<double> FramesPerSecond(const DelayContext& ctx);
std::optional<double> FieldsPerSecond(const DelayContext& ctx);
std::optional<double> LinesPerSecond(const DelayContext& ctx);

// A delay x in the context's unit to whole samples: halves round up, and a
// result below the channel minimum becomes the minimum (nothing is capped
// at kMaxDelaySamples: the caller caps and rewrites its edit). x in
// "Samples" needs no rate; a unit outside the list gives the minimum (its
// value is 0). nullopt when the unit needs a sample rate and it is 0, the
// standard row does not exist, or x is not finite.
//   48 kHz: 20 ms -> 960; 2 frames of "720/50p" -> 1920; 5333.3 ms -> 255998
std::optional<int> UnitsToSamples(double x, const DelayContext& ctx);

// n samples in the context's unit, rounded to one decimal (halves up). In
// serial control n below the channel minimum counts as the minimum. A unit
// outside the list gives 0. nullopt as for UnitsToSamples.
//   48 kHz: 1001 samples -> 20.9 ms; 256000 samples -> 5333.3 ms
std::optional<double> SamplesToUnits(qint64 n, const DelayContext& ctx);

// ---- limits and the typed delay

struct DelayLimits {
    double lower = 0;   // SamplesToUnits(minimum)
    double upper = 0;   // SamplesToUnits(kMaxDelaySamples)
};
// nullopt when the context allows no conversion.
std::optional<DelayLimits> LimitsOf(const DelayContext& ctx);

// The check of the delay edit when it loses the focus: CheckRange of the
// text between the channel's limits in the context's unit. When the context
// allows no conversion the text is refused with an empty category: the
// panel puts the previous text back and shows no box.
RangeCheck CheckDelayText(const QString& text, const DelayContext& ctx, const QLocale& locale = QLocale());

// Keys the delay edit takes besides CR: the digits, "-", backspace and the
// locale's decimal separator (the link layer's check).
using ::IsNumericKey;

// The step of "+" and "-": 1 in "Samples" and "Milliseconds", 0.1 in the
// video units. While a button is held the step grows tenfold on every 8th
// tick of IncDecTimer (tick counted from 1).
double InitialStep(int unit);
double StepAfterTick(double step, int tickCount);

// ---- texts

// A delay in a label: the shortest decimal text, with a decimal part of "0"
// added when it has none ("1920.0", "20.9"); kNoValue for nullopt.
QString LabelText(std::optional<double> value, const QLocale& locale = QLocale());
// A delay in the edit and a remembered delay: one decimal ("0.0"); kNoValue
// for nullopt.
QString EditText(std::optional<double> value, const QLocale& locale = QLocale());
// A frame-information number: at most two decimals, none when they are 0
// ("0.##"); kNoValue for nullopt.
QString FrameInfoText(std::optional<double> value, const QLocale& locale = QLocale());

// The numbers of the frame information: frames, fields per second, lines per
// frame and per second, samples per frame. Each nullopt where it cannot be
// computed.
struct FrameInfo {
    std::optional<double> framesPerSecond;
    std::optional<double> fieldsPerSecond;
    std::optional<double> linesPerFrame;
    std::optional<double> linesPerSecond;
    std::optional<double> samplesPerFrame;
};
FrameInfo FrameInfoOf(const DelayContext& ctx);

// The caption of DelayGauge: "Memory usage for " + channel + " - " + the
// share of samples s above the minimum in the usable memory ("##0.0") +
// "%%" (the gauge formats its caption, so it draws one "%").
QString GaugeCaption(const QString& channelText, int samples, int minimum, const QLocale& locale = QLocale());

// ---- the standard byte of the settings reply

// Bits 0-4 the VideoStandardCBox index, bits 5-7 the DelayUnitsCBox index.
struct StandardByte {
    int standard = 0;
    int unit = 0;
};
StandardByte DecodeStandardByte(int byte);

// ---- commands

// "CHN:0c".
QString ChannelCommand(int channel);
// "DLY:" c "_" u "_" tt "_" hhhhhh: channel and unit in decimal, the standard
// index in two and the samples in six upper-case hexadecimal digits.
//   DelayCommand(1, 3, 4, 1920) == "DLY:1_3_04_000780"
QString DelayCommand(int channel, int unit, int standard, int samples);
// The raise to a new minimum: units "F" and standard "FF", values outside
// both lists.  MinimumCommand(0, 100) == "DLY:0_F_FF_000064"
QString MinimumCommand(int channel, int samples);

// The raise of the remembered delays (samples, channels 0-4) to new minimums
// A and B: each channel whose minimum is above its delay gets the minimum,
// and its command is queued in channel order.
struct MinimumRaise {
    QStringList commands;
    std::array<double, kChannelCount> delays{};   // the delays afterwards
    std::array<bool, kChannelCount> raised{};
};
MinimumRaise RaiseToMinimum(const std::array<double, kChannelCount>& delays, int minimumA, int minimumB);

} // namespace Lx140
