// The TESSEL Audio Delay page. On a simulated monitor: the page appears with
// the delay option, the unit's delay fills the edit and the gauge, Apply
// writes it. Without a unit: typed delays in each unit and standard, the
// limit and its message, unit and standard changes, the boxes remembered in
// the registry, and the repeat buttons on the hand-driven clock.
#include "tesselfixture.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/tessel/tesseldelay.h"
#include "platform/store/registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_tesseldelaypage {

using serial1_test::onNextModal;
using serial1_test::press;

namespace {
enum { NTSC = 0, PAL = 1, i1080_5994 = 13 };
enum { Samples = 0, Ms = 1, Fields = 2, Frames = 3, Lines = 4 };
// The registry key under which the page keeps its standard and unit choices between runs.
const QString kDelayKey = "\\SOFTWARE\\QUARVEL\\VOK\\TESSEL\\Delay";
} // namespace

// Each test gets a fresh simulated port before it runs and has its windows closed after it.
class TestTesselDelayPage : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    void initTestCase() { setUpHome(); }
    void init() { freshPort(59); }
    void cleanup() { closeAll(); }
    void unitsDelayShownAndApplied();
    void typedDelays_data();
    void typedDelays();
    void boxesRememberedInTheRegistry();
    void repeatButtonsOnTheClock_data();
    void repeatButtonsOnTheClock();

private:
    void pick(QComboBox* box, int index);
    QString view() const;   // edit | samples | caption
};

// setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so the
// signal is emitted by hand to run the page's handler.
void TestTesselDelayPage::pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Gathers the edit text, the gauge's value and its display text into one string, so a single
// compare covers all three.
QString TestTesselDelayPage::view() const
{
    return m_t->Dly.DelayEdit->text() + " | " + QString::number(m_t->Dly.DelayGauge->Value()) + " | "
           + m_t->Dly.DelayGauge->DisplayText();
}

// The delay tab stays hidden until the unit reports the delay option. 0x37DC is 14300, the whole
// memory. The gauge's caption keeps "%%" while its display text shows a single "%".
void TestTesselDelayPage::unitsDelayShownAndApplied()
{
    openOnClock({"model=310", "card=1"});
    m_unit->options[6] = 1;
    m_unit->delaySamples = 0x37DC;
    QVERIFY(!m_t->PageControl->isTabVisible(5));
    QVERIFY(normalOnClock());
    QVERIFY(m_t->PageControl->isTabVisible(5));
    QCOMPARE(view(), QString("14300 | 14300 | Memory usage - 100.0%"));
    QCOMPARE(m_t->Dly.DelayGauge->Caption(), QString("Memory usage - 100.0%%"));

    m_t->PageControl->setCurrentIndex(5);
    pick(m_t->Dly.VideoStandardCBox, PAL);
    pick(m_t->Dly.DelayUnitsCBox, Frames);
    // 14300 / 1920 = 7.45 PAL frames, which the edit shows cut to one decimal.
    QCOMPARE(m_t->Dly.DelayEdit->text(), QString("7.4"));
    m_t->Dly.DelayEdit->setFocus();
    m_t->Dly.DelayEdit->selectAll();
    QTest::keyClicks(m_t->Dly.DelayEdit, "1x");   // letters are refused
    QTest::keyClick(m_t->Dly.DelayEdit, Qt::Key_Return);
    QCOMPARE(view(), QString("1 | 1920 | Memory usage - 13.4%"));
    // Counts the lines the unit has received so far, so only Apply's lines are compared.
    const int before = int(m_unit->receivedLines().size());
    press(m_t, "ApplyDelayBtn");
    QVERIFY(quietOnClock());
    QCOMPARE(linesSince(before), QStringList{"DLY:0780"});
    QCOMPARE(m_unit->delaySamples, 1920);
    // A refusal ends the write; the page keeps its values.
    m_unit->writeAnswer = TesselUnit::Answer::Nak;
    press(m_t, "ApplyDelayBtn");
    QVERIFY(quietOnClock());
    QCOMPARE(view(), QString("1 | 1920 | Memory usage - 13.4%"));
    m_t->PageControl->setCurrentIndex(5);
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    // A screenshot is saved only when VOK_SCREENSHOT_DIR is set.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(m_t->grab().save(dir + "/tessel-delay.png"));
    }
}

// 20 ms is 960 = 0x3C0 samples. Typing 300 is refused with a message and the 20 ms values stay.
// For NTSC lines, 4656 lines recomputed in PAL is 4656 × 3.072 = 14303 samples, cut to 14300 and
// shown back as 4654.9. Two PAL frames moved to NTSC become 2 × 1601.6 = 3203 = 0xC83, while the
// edit keeps "2".
void TestTesselDelayPage::typedDelays_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("steps");   // "type x", "units n", "standard n"
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("message");     // a refusal shown, "" for none
    QTest::addColumn<QString>("command");     // what Apply queues
    QTest::newRow("PAL, 1 frame") << int(PAL) << int(Frames) << QStringList{"type 1"}
                                  << "1 | 1920 | Memory usage - 13.4%" << "" << "DLY:0780";
    QTest::newRow("NTSC, 1 frame") << int(NTSC) << int(Frames) << QStringList{"type 1"}
                                   << "1 | 1602 | Memory usage - 11.2%" << "" << "DLY:0642";
    QTest::newRow("1080/59.94i, 1 field") << int(i1080_5994) << int(Fields) << QStringList{"type 1"}
                                          << "1 | 801 | Memory usage - 5.6%" << "" << "DLY:0321";
    QTest::newRow("300 ms is past the limit")
        << int(PAL) << int(Ms) << QStringList{"type 20", "type 300"} << "20 | 960 | Memory usage - 6.7%"
        << "The value should be in the range 0.0 to 297.9" << "DLY:03C0";
    QTest::newRow("the limit in ms") << int(PAL) << int(Ms) << QStringList{"type 297.9"}
                                     << "297.9 | 14299 | Memory usage - 100.0%" << "" << "DLY:37DB";
    QTest::newRow("40 ms shown in samples") << int(PAL) << int(Ms) << QStringList{"type 40", "units 0"}
                                            << "1920.0 | 1920 | Memory usage - 13.4%" << "" << "DLY:0780";
    QTest::newRow("a standard change past the memory cuts to it")
        << int(NTSC) << int(Lines) << QStringList{"type 4656", "standard 1"}
        << "4654.9 | 14300 | Memory usage - 100.0%" << "" << "DLY:37DC";
    QTest::newRow("a standard change recomputes the samples")
        << int(PAL) << int(Frames) << QStringList{"type 2", "standard 0"} << "2 | 3203 | Memory usage - 22.4%" << ""
        << "DLY:0C83";
}

// Each step is "kind argument". A typed value goes through entering the edit, setting its text and
// sending key code 13, which is Return.
void TestTesselDelayPage::typedDelays()
{
    QFETCH(int, standard);
    QFETCH(int, unit);
    QFETCH(QStringList, steps);
    QFETCH(QString, view);
    QFETCH(QString, message);
    QFETCH(QString, command);
    offline();
    m_t->PageControl->setTabVisible(5, true);
    m_t->PageControl->setCurrentIndex(5);
    pick(m_t->Dly.VideoStandardCBox, standard);
    pick(m_t->Dly.DelayUnitsCBox, unit);
    QString shown;
    for (const QString& step : steps) {
        const QString arg = step.section(' ', 1);
        if (step.startsWith("units")) {
            pick(m_t->Dly.DelayUnitsCBox, arg.toInt());
        } else if (step.startsWith("standard")) {
            pick(m_t->Dly.VideoStandardCBox, arg.toInt());
        } else {
            // The handler for the message box is registered only before the last typed value,
            // because only that value is refused. It collects the box's label texts and closes the
            // box with OK.
            if (step == steps.last() && !message.isEmpty()) {
                onNextModal([&](QWidget* box) {
                    for (QLabel* l : box->findChildren<QLabel*>()) shown += l->text() + "\n";
                    press(box, "OKBtn");
                });
            }
            m_t->DelayEditEnter();
            m_t->Dly.DelayEdit->setText(arg);
            m_t->DelayEditKeyPress(13);
        }
    }
    if (!message.isEmpty()) QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(this->view(), view);
    // The queue is emptied first, so exactly one command from Apply is expected.
    m_t->engine()->clearQueue();
    press(m_t, "ApplyDelayBtn");
    QCOMPARE(m_t->engine()->queue(), QStringList{command});
}

// Destroying the page stores its boxes; the next offline() builds a page that reads them back.
// Standard 27 is 1080/50p, where 48000 / 50 gives 960 samples per frame.
void TestTesselDelayPage::boxesRememberedInTheRegistry()
{
    offline();
    QCOMPARE(m_t->Dly.VideoStandardCBox->currentText(), QString("NTSC"));
    QCOMPARE(m_t->Dly.DelayUnitsCBox->currentText(), QString("Samples"));
    pick(m_t->Dly.VideoStandardCBox, 27);
    pick(m_t->Dly.DelayUnitsCBox, Lines);
    QCOMPARE(m_t->Dly.lblFramesPerSec->text() + " " + m_t->Dly.lblFieldsPerSec->text() + " "
                 + m_t->Dly.lblLinesPerSec->text() + " " + m_t->Dly.lblSamplesPerFrame->text(),
             QString("50 50 1125 (56250) 960"));
    delete m_t.data();
    offline();
    QCOMPARE(m_t->Dly.VideoStandardCBox->currentText(), QString("1080/50p"));
    QCOMPARE(m_t->Dly.DelayUnitsCBox->currentText(), QString("Lines"));
    delete m_t.data();
    // An index outside a list reads as its first entry.
    {
        // The registry object goes out of scope before the page is built, so the page reads the
        // values just written.
        TRegistry reg;
        QVERIFY(reg.OpenKey(kDelayKey, true));
        reg.WriteInteger("Standard", 28);
        reg.WriteInteger("Units", -1);
    }
    offline();
    QCOMPARE(m_t->Dly.VideoStandardCBox->currentIndex(), 0);
    QCOMPARE(m_t->Dly.DelayUnitsCBox->currentIndex(), 0);
}

// Samples go up by 1 at the press and pass 8 by 1.75 s; the step grows tenfold every 2 s. At 0
// going down, or at 297.9 ms going up, the value is clamped and stays.
void TestTesselDelayPage::repeatButtonsOnTheClock_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("seen");   // the edit at press, +1.75 s, +2 s, +4 s, after release
    QTest::newRow("samples up: 1 at once, tenfold every 2 s")
        << int(Samples) << "0" << true << QStringList{"1.0", "8.0", "18.0", "188.0", "188.0"};
    QTest::newRow("frames up in tenths") << int(Frames) << "0" << true
                                         << QStringList{"0.1", "0.8", "1.8", "7.4", "7.4"};
    QTest::newRow("down at 0 stays") << int(Samples) << "0" << false
                                     << QStringList{"0.0", "0.0", "0.0", "0.0", "0.0"};
    QTest::newRow("up at the top stays") << int(Ms) << "297.5" << true
                                         << QStringList{"297.9", "297.9", "297.9", "297.9", "297.9"};
}

// The clock only moves when run() is called, so the edit is read at exact times. DelayButtonUp
// ends the repeat, and one more second leaves the text unchanged.
void TestTesselDelayPage::repeatButtonsOnTheClock()
{
    QFETCH(int, unit);
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QStringList, seen);
    offline();
    m_t->PageControl->setTabVisible(5, true);
    m_t->PageControl->setCurrentIndex(5);
    pick(m_t->Dly.VideoStandardCBox, PAL);
    pick(m_t->Dly.DelayUnitsCBox, unit);
    m_t->Dly.DelayEdit->setText(start);
    TzcFancyButton* button = up ? m_t->Dly.UpBtn : m_t->Dly.DnBtn;
    QStringList got;
    QTest::mousePress(button, Qt::LeftButton);
    got << m_t->Dly.DelayEdit->text();
    QVERIFY(m_clock->run(1750));
    got << m_t->Dly.DelayEdit->text();
    QVERIFY(m_clock->run(250));
    got << m_t->Dly.DelayEdit->text();
    QVERIFY(m_clock->run(2000));
    got << m_t->Dly.DelayEdit->text();
    m_t->DelayButtonUp();
    QVERIFY(m_clock->run(1000));
    got << m_t->Dly.DelayEdit->text();
    QCOMPARE(got, seen);
    // The gauge follows the edit.
    QCOMPARE(m_t->Dly.DelayGauge->Value(),
             tessel::DelayToSamples(QLocale().toDouble(seen.last()), unit, PAL));
}

VOK_TEST_MAIN(TestTesselDelayPage)
} // namespace tst_tesseldelaypage

#include "tst_tesseldelaypage.moc"
