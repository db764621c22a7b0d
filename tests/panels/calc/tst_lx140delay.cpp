// The LX-140's delay arithmetic on its own: conversions both ways with their
// rounding, the tables, the limits and the delay edit's range check, the
// texts, the commands and the raise to a new minimum; and that a missing
// rate or standard gives no value instead of a division by zero or a read
// outside a table.
#include "panels/calc/lx140delay.h"

#include <QTest>
#include "common/vokqtest.h"

#include <cmath>

namespace tst_lx140delay {

using namespace Lx140;

namespace {

// rateIndex goes through SampleRateOf, so -1 gives a sample rate of 0.0, which the noValue rows
// rely on; standard -1 means no standard is chosen.
DelayContext context(int rateIndex, int unit, int standard = -1, bool frameRateList = false, int minimum = 0,
                     bool serialControl = true)
{
    DelayContext ctx;
    ctx.sampleRate = SampleRateOf(rateIndex);
    ctx.unit = unit;
    ctx.standard = standard;
    ctx.frameRateList = frameRateList;
    ctx.minimum = minimum;
    ctx.serialControl = serialControl;
    return ctx;
}

} // namespace

class TestLX140Delay : public QObject {
    Q_OBJECT
private slots:
    void tables();
    void unitsToSamples_data();
    void unitsToSamples();
    void samplesToUnits_data();
    void samplesToUnits();
    void noValue_data();
    void noValue();
    void delayText_data();
    void delayText();
    void texts();
    void steps();
    void commands();
    void raiseToMinimum();
};

void TestLX140Delay::tables()
{
    // Indices outside 0 to 6 give 0.0 instead of reading past the rate table.
    QCOMPARE(SampleRateOf(-1), 0.0);
    QCOMPARE(SampleRateOf(0), 32000.0);
    QCOMPARE(SampleRateOf(6), 192000.0);
    QCOMPARE(SampleRateOf(7), 0.0);

    const QStringList video = StandardNames(true);
    QCOMPARE(video.size(), 28);
    // The first two names stay exactly as the unit's list has them.
    QCOMPARE(video.at(0), QStringLiteral("625/29.97i"));
    QCOMPARE(video.at(1), QStringLiteral("525/25i"));
    QCOMPARE(video.at(4), QStringLiteral("720/50p"));
    QCOMPARE(video.at(27), QStringLiteral("1080/50p"));
    const QStringList rates = StandardNames(false);
    QCOMPARE(rates, QStringList({"23.98Hz", "24Hz", "25Hz", "29.97Hz", "30Hz", "50Hz", "59.94Hz", "60Hz"}));
    // kFrameRateListLimit lies above the 8 frame rates and at most at the 28 video standards, so
    // list size alone tells the two lists apart.
    QVERIFY(rates.size() < kFrameRateListLimit);
    QVERIFY(video.size() >= kFrameRateListLimit);
    QCOMPARE(StandardListCaption(true), QStringLiteral("Video Standard"));
    QCOMPARE(StandardListCaption(false), QStringLiteral("Frames/Second"));

    // Line rate = total lines of the format x frame rate, row by row.
    for (int i = 0; i < kVideoStandardCount; ++i) {
        const VideoStandard& s = kVideoStandards[size_t(i)];
        const QString name = QString::fromLatin1(s.name);
        const double total = i == 0 ? 525 : i == 1 ? 625 : name.startsWith(QLatin1String("720/")) ? 750 : 1125;
        QVERIFY2(std::fabs(s.lines - total * s.frames) < 1e-6, s.name);
        // Fields per second equal frames for progressive formats and are twice the frames for
        // interlaced ones.
        QVERIFY2(s.fields == s.frames || s.fields == 2 * s.frames, s.name);
    }

    // Channels 0 and 1 take the first minimum, channel 3 the second, kAllInputs the larger of the
    // two, and an invalid channel gives 0.
    QCOMPARE(ChannelMinimum(0, 200, 300), 200);
    QCOMPARE(ChannelMinimum(1, 200, 300), 200);
    QCOMPARE(ChannelMinimum(3, 200, 300), 300);
    QCOMPARE(ChannelMinimum(kAllInputs, 200, 300), 300);
    QCOMPARE(ChannelMinimum(kAllInputs, 400, 300), 400);
    QCOMPARE(ChannelMinimum(-1, 200, 300), 0);
    QCOMPARE(DelayUnitNames().size(), kDelayUnitCount);
    QCOMPARE(ChannelNames().at(kAllInputs), QStringLiteral("ALL INPUTS"));

    // One status byte carries both the standard index and the delay unit.
    const StandardByte b = DecodeStandardByte(0x64);   // Frames, "720/50p"
    QCOMPARE(b.standard, 4);
    QCOMPARE(b.unit, int(Frames));
}

void TestLX140Delay::unitsToSamples_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("frameRateList");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("samples");
    // Rate index 2 is 48 kHz: 20 ms x 48 = 960 samples.
    QTest::newRow("20 ms") << 2 << int(Milliseconds) << -1 << false << 0 << 20.0 << 960;
    // One frame of 720/50p is 48000 / 50 = 960 samples, so 2 frames are 1920.
    QTest::newRow("2 frames of 720/50p") << 2 << int(Frames) << 4 << false << 0 << 2.0 << 1920;
    // 5333.3 ms x 48 = 255998.4, which rounds to 255998.
    QTest::newRow("upper limit in ms") << 2 << int(Milliseconds) << -1 << false << 0 << 5333.3 << 255998;
    // Samples are passed straight through, so a missing rate does not matter.
    QTest::newRow("samples take no rate") << -1 << int(Samples) << -1 << false << 0 << 1234.0 << 1234;
    QTest::newRow("half rounds up") << 2 << int(Samples) << -1 << false << 0 << 10.5 << 11;
    QTest::newRow("below half rounds down") << 2 << int(Samples) << -1 << false << 0 << 10.49 << 10;
    // 1 ms is 48 samples, which is raised to the minimum of 100.
    QTest::newRow("raised to the minimum") << 2 << int(Milliseconds) << -1 << false << 100 << 1.0 << 100;
    // 1 field of 1080/24pSF at 48 kHz is 1000 samples; 1 frame is 2000.
    QTest::newRow("fields") << 2 << int(Fields) << 23 << false << 0 << 1.0 << 1000;
    QTest::newRow("frames") << 2 << int(Frames) << 23 << false << 0 << 1.0 << 2000;
    // 100 lines of 625/29.97i at 48 kHz: 48000 / 15734.25 x 100 = 305.06.
    QTest::newRow("lines") << 2 << int(Lines) << 0 << false << 0 << 100.0 << 305;
    // Frame-rate list: row 2 is "25Hz", not "720/60p".
    QTest::newRow("frame-rate list") << 2 << int(Frames) << 2 << true << 0 << 1.0 << 1920;
    // With no unit the result is the minimum, 7, whatever x is, not an empty value.
    QTest::newRow("no unit") << 2 << -1 << -1 << false << 7 << 50.0 << 7;
}

void TestLX140Delay::unitsToSamples()
{
    QFETCH(int, rate);
    QFETCH(int, unit);
    QFETCH(int, standard);
    QFETCH(bool, frameRateList);
    QFETCH(int, minimum);
    QFETCH(double, x);
    QFETCH(int, samples);
    const std::optional<int> s = UnitsToSamples(x, context(rate, unit, standard, frameRateList, minimum));
    QVERIFY(s.has_value());
    QCOMPARE(*s, samples);
}

void TestLX140Delay::samplesToUnits_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("serialControl");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("label");
    // 1001 / 48 = 20.854 ms, shown to one decimal as "20.9".
    QTest::newRow("1001 samples in ms") << 2 << int(Milliseconds) << -1 << 0 << true << 1001 << "20.9";
    // kMaxDelaySamples is 256000 here: 256000 / 48 = 5333.33, shown as "5333.3".
    QTest::newRow("the maximum in ms") << 2 << int(Milliseconds) << -1 << 0 << true << kMaxDelaySamples << "5333.3";
    // 0x780 is 1920 samples, 1920 / 48 = 40.0 ms.
    QTest::newRow("780 hex in ms") << 2 << int(Milliseconds) << -1 << 0 << true << 0x780 << "40.0";
    QTest::newRow("samples") << 2 << int(Samples) << -1 << 0 << true << 1920 << "1920.0";
    QTest::newRow("frames of 720/50p") << 2 << int(Frames) << 4 << 0 << true << 1920 << "2.0";
    // 1 sample at 44.1 kHz is 0.0227 ms: 0.0 after rounding; 3 are 0.068 -> 0.1.
    QTest::newRow("rounds down") << 1 << int(Milliseconds) << -1 << 0 << true << 1 << "0.0";
    QTest::newRow("rounds up") << 1 << int(Milliseconds) << -1 << 0 << true << 3 << "0.1";
    // In serial control the minimum of 300 lifts 50 samples to 300; local control shows the 50
    // unchanged.
    QTest::newRow("minimum in serial control") << 2 << int(Samples) << -1 << 300 << true << 50 << "300.0";
    QTest::newRow("no minimum in local control") << 2 << int(Samples) << -1 << 300 << false << 50 << "50.0";
}

void TestLX140Delay::samplesToUnits()
{
    QFETCH(int, rate);
    QFETCH(int, unit);
    QFETCH(int, standard);
    QFETCH(int, minimum);
    QFETCH(bool, serialControl);
    QFETCH(int, n);
    QFETCH(QString, label);
    const std::optional<double> u = SamplesToUnits(n, context(rate, unit, standard, false, minimum, serialControl));
    QVERIFY(u.has_value());
    // The C locale fixes the decimal point, so the label texts compare the same on any machine.
    QCOMPARE(LabelText(u, QLocale::c()), label);
}

void TestLX140Delay::noValue_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("frameRateList");
    // Rate index -1 gives rate 0, so ms and frames have nothing to divide by, even though standard
    // 4 is a valid choice.
    QTest::newRow("rate 0, ms") << -1 << int(Milliseconds) << 4 << false;
    QTest::newRow("rate 0, frames") << -1 << int(Frames) << 4 << false;
    QTest::newRow("standard -1, fields") << 2 << int(Fields) << -1 << false;
    QTest::newRow("standard -1, frames") << 2 << int(Frames) << -1 << false;
    QTest::newRow("standard -1, lines") << 2 << int(Lines) << -1 << false;
    // Index 28 is one past the 28 video standards, and 8 one past the 8 frame rates.
    QTest::newRow("past the video table") << 2 << int(Lines) << 28 << false;
    QTest::newRow("past the frame-rate table") << 2 << int(Frames) << 8 << true;
}

void TestLX140Delay::noValue()
{
    QFETCH(int, rate);
    QFETCH(int, unit);
    QFETCH(int, standard);
    QFETCH(bool, frameRateList);
    // The minimum of 100 is set, yet no value comes back: a missing rate or standard is not
    // replaced by the minimum, unlike the "no unit" row.
    const DelayContext ctx = context(rate, unit, standard, frameRateList, 100);
    QVERIFY(!UnitsToSamples(2.0, ctx));
    QVERIFY(!SamplesToUnits(1920, ctx));
    QVERIFY(!LimitsOf(ctx));
    QCOMPARE(LabelText(SamplesToUnits(1920, ctx)), QString(kNoValue));
    QCOMPARE(EditText(SamplesToUnits(1920, ctx)), QString(kNoValue));
    // The typed text is refused without a message box.
    const RangeCheck check = CheckDelayText(QStringLiteral("1"), ctx, QLocale::c());
    QVERIFY(!check.valid);
    QVERIFY(check.category.isEmpty());
}

void TestLX140Delay::delayText_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString samplesRange = QStringLiteral("The value should be in the range 0.0 to 256000.0");
    // Negative and malformed texts get the same range message as values that are out of range.
    QTest::newRow("-5") << int(Samples) << 0 << "C" << "-5" << false << samplesRange;
    QTest::newRow("5-") << int(Samples) << 0 << "C" << "5-" << false << samplesRange;
    QTest::newRow("1.2.3") << int(Samples) << 0 << "C" << "1.2.3" << false << samplesRange;
    QTest::newRow("100") << int(Samples) << 0 << "C" << "100" << true << "";
    QTest::newRow("ms at the limit") << int(Milliseconds) << 0 << "C" << "5333.3" << true << "";
    // The upper limit in ms is the one shown for 256000 samples, so 5333.4 is over it.
    QTest::newRow("ms past the limit") << int(Milliseconds) << 0 << "C" << "5333.4" << false
                                       << "The value should be in the range 0.0 to 5333.3";
    // All inputs with A = 200 and B = 300: the lower limit is 300 samples.
    QTest::newRow("below the minimum") << int(Samples) << 300 << "C" << "299" << false
                                       << "The value should be in the range 300.0 to 256000.0";
    QTest::newRow("at the minimum") << int(Samples) << 300 << "C" << "300" << true << "";
    // The range message uses the locale's decimal separator.
    QTest::newRow("comma locale, -5") << int(Samples) << 0 << "de_DE" << "-5" << false
                                      << "The value should be in the range 0,0 to 256000,0";
    QTest::newRow("comma locale, 1,2,3") << int(Samples) << 0 << "de_DE" << "1,2,3" << false
                                         << "The value should be in the range 0,0 to 256000,0";
    QTest::newRow("comma locale, 100") << int(Samples) << 0 << "de_DE" << "100" << true << "";
    QTest::newRow("comma locale, 5333,3 ms") << int(Milliseconds) << 0 << "de_DE" << "5333,3" << true << "";
    // Under de_DE a point is not the decimal separator, so "5333.3" is refused.
    QTest::newRow("comma locale, a point") << int(Milliseconds) << 0 << "de_DE" << "5333.3" << false
                                           << "The value should be in the range 0,0 to 5333,3";
}

void TestLX140Delay::delayText()
{
    QFETCH(int, unit);
    QFETCH(int, minimum);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    // Rate index 2 with no standard is enough, since samples and ms need only the rate.
    const RangeCheck check = CheckDelayText(text, context(2, unit, -1, false, minimum), QLocale(locale));
    QCOMPARE(check.valid, valid);
    QCOMPARE(check.message, message);
    if (!valid) {
        QCOMPARE(check.category, QStringLiteral("Invalid range"));
        // Every refusal carries the same category and the same flags value.
        QCOMPARE(check.flags, 20);
    }
}

void TestLX140Delay::texts()
{
    const QLocale c = QLocale::c();
    const QLocale de(QStringLiteral("de_DE"));
    // Labels always show one decimal, even for whole numbers.
    QCOMPARE(LabelText(1920.0, c), QStringLiteral("1920.0"));
    QCOMPARE(LabelText(209 * 0.1, c), QStringLiteral("20.9"));   // 20.900000000000002 in binary
    QCOMPARE(LabelText(209 * 0.1, de), QStringLiteral("20,9"));
    QCOMPARE(LabelText(256000.0, de), QStringLiteral("256000,0"));
    QCOMPARE(EditText(5333.3, c), QStringLiteral("5333.3"));
    QCOMPARE(EditText(256000.0, c), QStringLiteral("256000.0"));
    QCOMPARE(EditText(2.0, de), QStringLiteral("2,0"));

    // The frame information of "720/50p" at 48 kHz and of "625/29.97i".
    FrameInfo info = FrameInfoOf(context(2, Frames, 4));
    // 720/50p at 48 kHz: 50 frames per second, 750 lines per frame, 48000 / 50 = 960 samples per
    // frame.
    QCOMPARE(FrameInfoText(info.framesPerSecond, c), QStringLiteral("50"));
    QCOMPARE(FrameInfoText(info.linesPerFrame, c), QStringLiteral("750"));
    QCOMPARE(FrameInfoText(info.samplesPerFrame, c), QStringLiteral("960"));
    // Rate index 1 is 44.1 kHz: 44100 / 29.97 = 1471.47 samples per frame, and 525 x 29.97 =
    // 15734.25 lines per second.
    info = FrameInfoOf(context(1, Frames, 0));
    QCOMPARE(FrameInfoText(info.framesPerSecond, c), QStringLiteral("29.97"));
    QCOMPARE(FrameInfoText(info.linesPerSecond, c), QStringLiteral("15734.25"));
    QCOMPARE(FrameInfoText(info.samplesPerFrame, c), QStringLiteral("1471.47"));
    // With no rate and no standard each figure becomes the placeholder; whole numbers are shown
    // without a decimal part.
    info = FrameInfoOf(context(-1, Frames, -1));
    QCOMPARE(FrameInfoText(info.framesPerSecond, c), QString(kNoValue));
    QCOMPARE(FrameInfoText(info.samplesPerFrame, c), QString(kNoValue));

    // The caption ends in a doubled percent sign.
    QCOMPARE(GaugeCaption(QStringLiteral("INPUT 1"), 0, 0, c), QStringLiteral("Memory usage for INPUT 1 - 0.0%%"));
    QCOMPARE(GaugeCaption(QStringLiteral("INPUT 2"), 128050, 100, c),
             QStringLiteral("Memory usage for INPUT 2 - 50.0%%"));
    // With the delay and the minimum both at the maximum, the caption shows the placeholder
    // instead of a percentage.
    QCOMPARE(GaugeCaption(QStringLiteral("ALL INPUTS"), kMaxDelaySamples, kMaxDelaySamples, c),
             QStringLiteral("Memory usage for ALL INPUTS - ") + kNoValue + QStringLiteral("%%"));

    // Digits, minus and backspace are accepted in any locale; only the locale's own decimal
    // separator is accepted, and other letters such as 'e' are not.
    QVERIFY(IsNumericKey(u'7', c));
    QVERIFY(IsNumericKey(u'-', c));
    QVERIFY(IsNumericKey(u'\b', c));
    QVERIFY(IsNumericKey(u'.', c));
    QVERIFY(!IsNumericKey(u',', c));
    QVERIFY(IsNumericKey(u',', de));
    QVERIFY(!IsNumericKey(u'.', de));
    QVERIFY(!IsNumericKey(u'e', c));
}

void TestLX140Delay::steps()
{
    QCOMPARE(InitialStep(Samples), 1.0);
    QCOMPARE(InitialStep(Milliseconds), 1.0);
    // Frames start at a step of 0.1, samples and ms at 1.
    QCOMPARE(InitialStep(Frames), 0.1);
    // Held "+" in samples: 1 at the press and on ticks 1-7, 10 from tick 8,
    // 100 from tick 16.
    double step = InitialStep(Samples);
    double value = step;
    // Traced: the press gives 1; ticks 1 to 7 add 1 each, making 8; ticks 8 to 15 add 10 each,
    // making 88; tick 16 adds 100, making 188.
    for (int tick = 1; tick <= 16; ++tick) {
        step = StepAfterTick(step, tick);
        value += step;
        if (tick == 7) QCOMPARE(value, 8.0);
        if (tick == 8) QCOMPARE(step, 10.0);
        if (tick == 15) QCOMPARE(value, 88.0);
    }
    QCOMPARE(step, 100.0);
    QCOMPARE(value, 188.0);
}

void TestLX140Delay::commands()
{
    // The channel number is written as two decimal digits.
    QCOMPARE(ChannelCommand(3), QStringLiteral("CHN:03"));
    // Input 2, "Frames", "720/50p", 2 frames at 48 kHz.
    const std::optional<int> s = UnitsToSamples(2.0, context(2, Frames, 4));
    // 2 frames are 1920 = 0x780 samples: channel 1, unit 3, standard 04 in two hex digits and the
    // sample count in six hex digits.
    QCOMPARE(DelayCommand(1, Frames, 4, *s), QStringLiteral("DLY:1_3_04_000780"));
    // kAllInputs is written as 4, standard 27 as "1B" and 256000 samples as "03E800".
    QCOMPARE(DelayCommand(kAllInputs, Milliseconds, 27, kMaxDelaySamples), QStringLiteral("DLY:4_1_1B_03E800"));
    // A minimum command uses F and FF in place of unit and standard; 100 is 0x64.
    QCOMPARE(MinimumCommand(0, 100), QStringLiteral("DLY:0_F_FF_000064"));
}

void TestLX140Delay::raiseToMinimum()
{
    // A = 100 (status "0064"), B = 0: input 1 at 50 and input 2 at 80 go to
    // 100, as does "all inputs" (the larger of A and B); the rest stay.
    const MinimumRaise raise = RaiseToMinimum({50, 80, 0, 500, 100}, 100, 0);
    // A command is made only for a channel below its minimum; channel 4 is already at 100, so it
    // gets no command and is not marked as raised.
    QCOMPARE(raise.commands, QStringList({"DLY:0_F_FF_000064", "DLY:1_F_FF_000064"}));
    QCOMPARE(raise.delays, (std::array<double, kChannelCount>{100, 100, 0, 500, 100}));
    QCOMPARE(raise.raised, (std::array<bool, kChannelCount>{true, true, false, false, false}));

    // A = 200 (0xC8) applies to channels 0 and 1, B = 300 (0x12C) to channels 2 and 3, and "all
    // inputs" at 250 is raised to 300, the larger of the two; the commands follow channel order.
    const MinimumRaise both = RaiseToMinimum({0, 0, 0, 0, 250}, 200, 300);
    QCOMPARE(both.commands, QStringList({"DLY:0_F_FF_0000C8", "DLY:1_F_FF_0000C8", "DLY:2_F_FF_00012C",
                                         "DLY:3_F_FF_00012C", "DLY:4_F_FF_00012C"}));
}

VOK_TEST_MAIN(TestLX140Delay)
} // namespace tst_lx140delay

#include "tst_lx140delay.moc"
