// The TESSEL audio delay arithmetic: delays in each unit to samples and back
// with their rounding, the limit, the gauge caption and the command, the
// information box, stored list indexes and the repeat step.
#include "panels/tessel/tesseldelay.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_tesseldelay {

using namespace tessel;

namespace {
// A fixed locale with '.' as the decimal point, so the expected texts do not depend on the
// machine's settings.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
// Positions in DelayStandardNames used by the rows.
enum { NTSC = 0, PAL = 1, i1080_5994 = 13, p720_2398 = 9 };
// Positions in the unit list, in the order lists() checks.
enum { Samples = 0, Ms = 1, Fields = 2, Frames = 3, Lines = 4 };
} // namespace

class TestTesselDelay : public QObject {
    Q_OBJECT
private slots:
    void lists();
    void conversions_data();
    void conversions();
    void information_data();
    void information();
    void storedIndexes();
    void steps();
};

// Pins the list sizes and ends that StoredIndex's bounds and the information rows rely on.
void TestTesselDelay::lists()
{
    const QStringList standards = DelayStandardNames();
    QCOMPARE(standards.size(), 28);
    QCOMPARE(standards.mid(0, 3), (QStringList{"NTSC", "PAL", "720/60p"}));
    QCOMPARE(standards.last(), QString("1080/50p"));
    QCOMPARE(DelayUnitNames(), (QStringList{"Samples", "Milliseconds", "Fields", "Frames", "Lines"}));
}

// PAL gives 48 samples per ms, so 1 frame = 40 ms = 1920 = 0x780, which is 13.4% of the
// 14300-sample memory. NTSC's 1601.6 rounds up to 1602. 297.9 ms gives 14299.2, so 14299; read
// back, that is 297.896, which is shown cut to "297.8". A PAL line is 1920/625 = 3.072 samples, so
// 10 lines give 30.72, which rounds to 31 = 0x1F.
void TestTesselDelay::conversions_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("back");      // the samples in the unit, as the edit shows them
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");
    QTest::newRow("PAL, 1 frame") << int(PAL) << int(Frames) << 1.0 << 1920 << "1.0" << "Memory usage - 13.4%%"
                                  << "DLY:0780";
    QTest::newRow("NTSC, 1 frame rounds up") << int(NTSC) << int(Frames) << 1.0 << 1602 << "1.0"
                                             << "Memory usage - 11.2%%" << "DLY:0642";
    QTest::newRow("1080/59.94i, 1 field") << int(i1080_5994) << int(Fields) << 1.0 << 801 << "1.0"
                                          << "Memory usage - 5.6%%" << "DLY:0321";
    QTest::newRow("40 ms") << int(PAL) << int(Ms) << 40.0 << 1920 << "40.0" << "Memory usage - 13.4%%" << "DLY:0780";
    QTest::newRow("the limit in ms, cut down") << int(PAL) << int(Ms) << 297.9 << 14299 << "297.8"
                                               << "Memory usage - 100.0%%" << "DLY:37DB";
    QTest::newRow("the whole memory") << int(PAL) << int(Samples) << 14300.0 << 14300 << "14300.0"
                                      << "Memory usage - 100.0%%" << "DLY:37DC";
    QTest::newRow("a half rounds up") << int(PAL) << int(Samples) << 2.5 << 3 << "3.0" << "Memory usage - 0.0%%"
                                      << "DLY:0003";
    QTest::newRow("below a half rounds down") << int(PAL) << int(Ms) << 0.01 << 0 << "0.0" << "Memory usage - 0.0%%"
                                              << "DLY:0000";
    QTest::newRow("a whole number of tenths stays") << int(PAL) << int(Fields) << 0.1 << 96 << "0.1"
                                                    << "Memory usage - 0.7%%" << "DLY:0060";
    QTest::newRow("PAL lines") << int(PAL) << int(Lines) << 10.0 << 31 << "10.0" << "Memory usage - 0.2%%"
                               << "DLY:001F";
    // Unit 7 is past the unit list and converts to 0 samples.
    QTest::newRow("no unit") << int(PAL) << 7 << 5.0 << 0 << "0.0" << "Memory usage - 0.0%%" << "DLY:0000";
}

// The edit text is computed from the expected samples, not from the typed delay, so each row also
// checks the way back.
void TestTesselDelay::conversions()
{
    QFETCH(int, standard);
    QFETCH(int, unit);
    QFETCH(double, delay);
    QFETCH(int, samples);
    QFETCH(QString, back);
    QFETCH(QString, caption);
    QFETCH(QString, command);
    QCOMPARE(DelayToSamples(delay, unit, standard), samples);
    QCOMPARE(DelayEditText(SamplesToDelay(samples, unit, standard), kPoint), back);
    QCOMPARE(DelayGaugeCaption(samples, kPoint), caption);
    QCOMPARE(DelayCommand(samples), command);
}

// Index 28 is one past the 28 standards, so every text comes back empty.
void TestTesselDelay::information_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("NTSC") << int(NTSC) << QStringList{"29.97", "59.94", "525 (15734.25)", "1601.6"};
    QTest::newRow("PAL") << int(PAL) << QStringList{"25", "50", "625 (15625)", "1920"};
    QTest::newRow("720/23.98p") << int(p720_2398) << QStringList{"23.98", "23.98", "750 (17985)", "2001.67"};
    QTest::newRow("outside the list") << 28 << QStringList{"", "", "", ""};
}

void TestTesselDelay::information()
{
    QFETCH(int, standard);
    QFETCH(QStringList, texts);
    const DelayInfo info = DelayInfoOf(standard, kPoint);
    QCOMPARE((QStringList{info.frames, info.fields, info.lines, info.samplesPerFrame}), texts);
}

// StoredIndex keeps an index only when it lies in 0..count-1; 28, -1 and 5 all fall back to 0.
// 14300 samples / 48 per ms gives MaxDelay 297.9 ms.
void TestTesselDelay::storedIndexes()
{
    QCOMPARE(StoredIndex(27, kDelayStandardCount), 27);
    QCOMPARE(StoredIndex(28, kDelayStandardCount), 0);
    QCOMPARE(StoredIndex(-1, kDelayUnitCount), 0);
    QCOMPARE(StoredIndex(4, kDelayUnitCount), 4);
    QCOMPARE(StoredIndex(5, kDelayUnitCount), 0);
    QCOMPARE(MaxDelay(Ms, PAL), 297.9);
    // The reply's text is the shortest form.
    QCOMPARE(DelayShortText(SamplesToDelay(14300, Samples, PAL), kPoint), QString("14300"));
    QCOMPARE(DelayShortText(SamplesToDelay(14300, Ms, PAL), kPoint), QString("297.9"));
}

// The step starts at 1 for samples and ms and 0.1 for lines. It stays 1 through tick 7, becomes 10
// at tick 8 and is 100 by tick 16. DelayStepped clamps to 0 and to the limit: 297.5 + 1 ms gives
// 297.9, and 14299 + 10 samples gives 14300.
void TestTesselDelay::steps()
{
    QCOMPARE(DelayInitialStep(Samples), 1.0);
    QCOMPARE(DelayInitialStep(Ms), 1.0);
    QCOMPARE(DelayInitialStep(Lines), 0.1);
    double step = 1.0;
    QList<double> steps;
    for (int tick = 1; tick <= 16; ++tick) steps << (step = DelayStepAfterTick(step, tick));
    QCOMPARE(steps.at(6), 1.0);
    QCOMPARE(steps.at(7), 10.0);
    QCOMPARE(steps.at(15), 100.0);
    QCOMPARE(DelayStepped(297.5, 1.0, true, Ms, PAL), 297.9);
    QCOMPARE(DelayStepped(0.05, 0.1, false, Frames, PAL), 0.0);
    QCOMPARE(DelayStepped(14299, 10, true, Samples, PAL), 14300.0);
}

VOK_TEST_MAIN(TestTesselDelay)
} // namespace tst_tesseldelay

#include "tst_tesseldelay.moc"
