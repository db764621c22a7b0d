// The LX-140 panel on a simulated LX-140 over a pseudo-terminal, on a
// hand-driven clock: the bytes of the chain, the polls and the commands, the
// debounced control mode, the delays and the raise to a new minimum, the
// auto-repeat of "+" and "-", the monitor list and the status lamps.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/engineclock.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/lx140/lx140.h"
#include "platform/store/registry.h"
#include "sim/models/lx140.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx140 {

namespace {

// The port that init opens for each test and openOnClock connects the panel to; both calls must
// get the same number.
const int kCom = 44;
using serial1_test::onNextModal;
using serial1_test::press;

// Collects the entry texts of a list in their order, so a whole list can be compared in one step.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace

// Pairs the Qt test object with the serial fixture for the simulated LX-140: m_unit, m_panel,
// attachUnit, openPort, tearDown, loadPlugin and checkUnitTable used below come from that fixture.
class TestLX140 : public QObject, public serial1_test::SerialPanelFixture<Lx140Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void chainPollsAndPages();
    void controlModeDebounce_data();
    void controlModeDebounce();
    void delaysToLabels_data();
    void delaysToLabels();
    void noValueShowsDash();
    void raiseToNewMinimum();
    void actionToCommand_data();
    void actionToCommand();
    void refusedDelayTextGoesBack();
    void autoRepeat_data();
    void autoRepeat();
    void monitorListFollowsStereo();
    void statusLamps_data();
    void statusLamps();
    void garbledFieldLeavesItsControl();
    void firmwareUploadStopped_data();
    void firmwareUploadStopped();

private:
    // Attaches a unit only if the test has not already done so, so a test that sets fields on
    // m_unit first calls attachUnit, sets them, then opens.
    TLX140Frm* openOnClock();
    // Forwards to the panel's clock, so it may only be called after openOnClock has made m_clock.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // Identified, and the control mode taken (two settings replies).
    bool identifiedOnClock();
    bool connectedOnClock();
    // Runs until the next settings reply was applied.
    bool settingsPoll();
    // A whole poll cycle after now: status and settings of the present state.
    bool cycleOnClock();
    // Everything the unit received except the two poll lines, leaving the identification chain and
    // any commands.
    QStringList commands() const;

    // Made anew for each panel in openOnClock and dropped in cleanup.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // The same panel as m_panel, typed for its controls; as a QPointer it reads null once the
    // panel is deleted.
    QPointer<TLX140Frm> m_lx;
};

void TestLX140::initTestCase()
{
    // The plugin is loaded once for the whole run, not for each test.
    loadPlugin("LX140.vok");
    // firmwareUploadStopped writes its firmware file into this directory.
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX140::init()
{
    openPort(kCom);
    // Every test starts with the stored firmware key deleted, so nothing one test leaves there
    // reaches the next.
    TRegistry().DeleteKey("\\SOFTWARE\\QUARVEL\\VOK\\LX140\\firmware");
}

void TestLX140::cleanup()
{
    // tearDown runs first, while the clock the panel was built on still exists.
    tearDown();
    m_clock.reset();
}

TLX140Frm* TestLX140::openOnClock()
{
    if (!m_unit) attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    auto* panel = new TLX140Frm(nullptr, false, m_clock->clock());
    m_lx = panel;
    // Handing the panel to the fixture lets its tearDown dispose of it.
    m_panel = panel;
    serial1_test::showAndConnect(panel, "Studio 2 delay", kCom);
    // From here the clock drives both the panel's engine and the simulated unit, so time passes
    // for both only inside runUntil or run.
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestLX140::connectedOnClock()
{
    // Connected means the state label reads "Normal Communication" and the unit has seen "BSV:",
    // the last line of the identification chain.
    return runUntil([this] { return m_lx->CurrentStateLabel->text() == "Normal Communication"
                                    && m_unit->countReceived("BSV:") > 0; }, 10000);
}

bool TestLX140::settingsPoll()
{
    // First waits for one more "FPS:" than seen now; since the polls go out one line at a time,
    // the "SRQ:" that follows it shows that its settings reply has been handled.
    const int target = m_unit->countReceived("FPS:") + 1;
    if (!runUntil([&] { return m_unit->countReceived("FPS:") >= target; }, 12000)) return false;
    const int srq = m_unit->countReceived("SRQ:");
    return runUntil([&] { return m_unit->countReceived("SRQ:") > srq; }, 12000);
}

// Two settings polls, because the first reply after connecting only arms the control-mode change
// and the second takes it (see controlModeDebounce).
bool TestLX140::identifiedOnClock() { return connectedOnClock() && settingsPoll() && settingsPoll(); }

bool TestLX140::cycleOnClock()
{
    // Two more "SRQ:" than now: with 5 seen it waits for 7, since the 6th may already have been
    // answered with the state from before the change, while the 7th surely carries the new one.
    const int target = m_unit->countReceived("SRQ:") + 2;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target; }, 12000);
}

QStringList TestLX140::commands() const
{
    QStringList out;
    for (const QString& l : m_unit->receivedLines())
        if (l != "SRQ:" && l != "FPS:") out << l;
    return out;
}

// ---------------------------------------------------------------- tests

void TestLX140::pluginTables()
{
    checkUnitTable("LX-140", "4 Channel Digital Delay", "LX-140");
}

void TestLX140::chainPollsAndPages()
{
    attachUnit();
    // Five delays: inputs 1 to 4, then the all-inputs delay that raiseToNewMinimum sends as
    // "DLY:4"; 0x780 is 1920 samples.
    m_unit->delays = {0x780, 0x780, 0, 0, 0};
    openOnClock();
    QVERIFY(identifiedOnClock());
    // The chain ends at "BSV:", then the polls, one line at a time, CR LF each.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\n"),
             m_unit->receivedBytes().left(80).constData());
    // Only the chain counts as commands here; answering the polls sent nothing back to the unit.
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));   // replies sent nothing
    QCOMPARE(m_lx->lblProduct->text(), QString("LX-140"));
    QCOMPARE(m_lx->CaptionLabel->text(), QString("Quarvel Vok"));
    QCOMPARE(m_lx->PageControl1->currentWidget(), m_lx->IndicationSheet);
    QCOMPARE(m_lx->PageControl1->tabText(0), QString("Status"));
    // No Mode menu: Connection and View only.
    QStringList menus;
    for (QAction* a : m_lx->PopupMenu1->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"Connection", "View"}));

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    // Each page is shown in turn so every caption is checked for fit and, when the directory is
    // set, saved as a screenshot.
    for (QWidget* page : {m_lx->IndicationSheet, m_lx->ControlsSheet, m_lx->MiscSheet}) {
        m_lx->PageControl1->setCurrentWidget(page);
        VOK_VERIFY_TEXT_FITS(m_lx);
        if (!dir.isEmpty()) m_lx->grab().save(dir + "/lx140-" + page->objectName() + ".png");
    }
    // The longest caption of the frame information: a rate the user chose.
    m_lx->SampleRateCombo->setCurrentIndex(5);
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the test
    // emits it to reach the panel's handler.
    emit m_lx->SampleRateCombo->activated(5);
    QCOMPARE(m_lx->Label15->text(), QString("Samples per frame(176.4kHz):"));
    m_lx->PageControl1->setCurrentWidget(m_lx->IndicationSheet);
    VOK_VERIFY_TEXT_FITS(m_lx);
}

void TestLX140::controlModeDebounce_data()
{
    // The unit's control mode at each settings reply after the chain, and
    // after each: serial lamp ("1" lit) and a change pending ("p").
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first reply arms, second takes") << "11" << QStringList{"0p", "1-"};
    QTest::newRow("local from the start") << "00" << QStringList{"0p", "0-"};
    QTest::newRow("serial then local") << "1100" << QStringList{"0p", "1-", "1p", "0-"};
    // A single "0" between ones only marks a change pending; the next "1" cancels it, and the lamp
    // never goes dark.
    QTest::newRow("one-reply blip is called off") << "11011" << QStringList{"0p", "1-", "1p", "1-", "1-"};
    QTest::newRow("back and forth") << "110011" << QStringList{"0p", "1-", "1p", "0-", "0p", "1-"};
}

void TestLX140::controlModeDebounce()
{
    QFETCH(QString, modes);
    QFETCH(QStringList, after);
    attachUnit();
    m_unit->delayFlags[0] = 1;
    m_unit->delays[0] = 0x780;
    // 1920 samples at 48 kHz shown in milliseconds gives 1920 / 48 = 40.0, the value checked after
    // the loop.
    m_unit->standardByte = 0x24;   // "720/50p", milliseconds
    openOnClock();
    QVERIFY(connectedOnClock());
    for (int i = 0; i < modes.size(); ++i) {
        m_unit->controlMode = modes.at(i).digitValue();
        QVERIFY(settingsPoll());
        // Builds the two-character state in the same form as the after column.
        const QString state = QString(TLX14xFrm::LampLit(m_lx->stledSerialMode) ? "1" : "0")
                              + (m_lx->serialModeChangePending() ? "p" : "-");
        QCOMPARE(state, after.at(i));
        // While a change is pending the delays are not taken: the first reply
        // after connecting shows none.
        if (i == 0) QCOMPARE(m_lx->lblDelay1->text(), QString("0.0"));
    }
    // Once taken, input 1's delay shows in the units the unit reports.
    QCOMPARE(m_lx->lblDelay1->text(), QString("40.0"));
    // The main source list is enabled only when the last state left the lamp lit, that is under
    // serial control.
    QCOMPARE(m_lx->SourceMainCombo->isEnabled(), after.last().startsWith('1'));
}

void TestLX140::delaysToLabels_data()
{
    QTest::addColumn<int>("controlMode");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("standardByte");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("label");
    // Rows traced with 1920 samples: in milliseconds 1920 / 48 = 40.0, in samples 1920.0, in
    // frames of 720/50p at 960 samples a frame 1920 / 960 = 2.0; 1001 samples give 1001 / 48 =
    // 20.85, shown as 20.9.
    QTest::addColumn<QStringList>("frameInfo");   // frames, fields, lines, samples per frame
    QTest::newRow("serial, ms, flag set") << 1 << 1 << 0x24 << 0x780 << "40.0"
                                          << QStringList{"50", "50", "750 (37500)", "960"};
    QTest::newRow("local, flag clear: samples") << 0 << 0 << 0x24 << 0x780 << "1920.0"
                                                << QStringList{"30", "50", "1250 (37500)", "1600"};
    QTest::newRow("serial, 2 frames of 720/50p") << 1 << 1 << 0x64 << 0x780 << "2.0"
                                                 << QStringList{"50", "50", "750 (37500)", "960"};
    QTest::newRow("serial, 1001 samples in ms") << 1 << 1 << 0x24 << 1001 << "20.9"
                                                << QStringList{"50", "50", "750 (37500)", "960"};
}

void TestLX140::delaysToLabels()
{
    QFETCH(int, controlMode);
    QFETCH(int, flag);
    QFETCH(int, standardByte);
    QFETCH(int, delay);
    attachUnit();
    m_unit->controlMode = controlMode;
    m_unit->delayFlags[0] = flag;
    m_unit->delays[0] = delay;
    m_unit->standardByte = standardByte;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QTEST(m_lx->lblDelay1->text(), "label");
    QCOMPARE(m_lx->DelayEdit->text(), m_lx->lblDelay1->text());   // input 1 selected
    // The remembered delay stays in samples whatever unit the label shows.
    QCOMPARE(m_lx->rememberedDelay(0), double(delay));
    QFETCH(QStringList, frameInfo);
    QCOMPARE((QStringList{m_lx->lblFramesPerSec->text(), m_lx->lblFieldsPerSec->text(), m_lx->lblLinesPerSec->text(),
                          m_lx->lblSamplesPerFrame->text()}),
             frameInfo);
    QCOMPARE(m_lx->Label15->text(), QString("Samples per frame(48K):"));
    // Local control shows the frame-rate list, serial control the standards.
    QCOMPARE(m_lx->VideoStandardCBox->count(), controlMode == 1 ? 28 : 8);
    QCOMPARE(m_lx->Label5->text(), QString(controlMode == 1 ? "Video Standard" : "Frames/Second"));
    QCOMPARE(m_lx->VideoStandardCBox->itemText(0), QString(controlMode == 1 ? "625/29.97i" : "23.98Hz"));
    QCOMPARE(m_lx->Label50->text(), m_lx->VideoStandardCBox->currentText());
}

void TestLX140::noValueShowsDash()
{
    attachUnit();
    m_unit->delays[0] = 0x780;
    m_unit->delayFlags[0] = 1;
    m_unit->standardByte = 0x64;   // frames
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    // No standard selected: frames have no length, nothing is divided or read
    // outside the table, and Apply sends nothing.
    m_lx->VideoStandardCBox->setCurrentIndex(-1);
    m_lx->ShowDelayLabels();
    m_lx->ShowFrameInfo();
    // An em dash stands for a value that cannot be worked out.
    QCOMPARE(m_lx->lblDelay1->text(), QString(QChar(0x2014)));
    QCOMPARE(m_lx->lblFramesPerSec->text(), QString(QChar(0x2014)));
    m_lx->ApplyDelayBtnClick();
    // A whole cycle passes first, so any command Apply had queued would have gone out before the
    // empty list is checked.
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
}

void TestLX140::raiseToNewMinimum()
{
    attachUnit();
    // Input 1 (50) and the all-inputs delay (300, but remembered as 0) lie below the minimum of
    // 100 set next, while input 2 (200) does not.
    m_unit->delays = {50, 200, 0, 0, 300};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(m_lx->delaysSeen());
    QVERIFY(cycleOnClock());
    m_unit->clearRecords();
    // 100 is 0x64, the "000064" in the raise commands awaited below.
    m_unit->minimumA = 100;   // "0064" in columns 17-20
    // The raise is queued with the status reply and remembered at once.
    QVERIFY(runUntil([this] { return m_lx->engine()->queue().contains("DLY:0_F_FF_000064"); }, 3000));
    QCOMPARE(m_lx->minimumA(), 100);
    QCOMPARE(m_lx->rememberedDelay(0), 100.0);
    QCOMPARE(m_lx->rememberedDelay(1), 200.0);
    QVERIFY(cycleOnClock());
    // Input 1 lies below the new minimum of its pair; the all-inputs delay is
    // remembered only while "ALL INPUTS" is selected, so it is still 0.
    QCOMPARE(commands(), (QStringList{"DLY:0_F_FF_000064", "DLY:4_F_FF_000064"}));
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->lblDelay1->text(), QString("100.0"));
    QCOMPARE(m_lx->rememberedDelay(0), 100.0);
    // The same minimum again raises nothing.
    m_unit->clearRecords();
    // With the minimum unchanged, a further cycle must send nothing.
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
}

void TestLX140::actionToCommand_data()
{
    QTest::addColumn<QString>("control");
    // "select n" picks entry n and emits activated, "click" clicks the control, "apply <text>"
    // types the text into the delay edit and presses Apply.
    QTest::addColumn<QString>("action");   // "select n", "click", "apply <text>"
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("SS1:02") << "SourceMainCombo" << "select 2" << QStringList{"SS1:02"};
    QTest::newRow("SS2:01") << "SourceAuxCombo" << "select 1" << QStringList{"SS2:01"};
    QTest::newRow("MOD:03") << "SyncModeCombo" << "select 3" << QStringList{"MOD:03"};
    QTest::newRow("FRQ:06") << "SampleRateCombo" << "select 6" << QStringList{"FRQ:06"};
    QTest::newRow("SYS:04") << "SyncSourceCombo" << "select 4" << QStringList{"SYS:04"};
    QTest::newRow("MON:03") << "ComboBox1" << "select 3" << QStringList{"MON:03"};
    QTest::newRow("MOS:01") << "CheckBox17" << "click" << QStringList{"MOS:01"};
    QTest::newRow("MAT:01") << "CheckBox18" << "click" << QStringList{"MAT:01"};
    QTest::newRow("CHN:04") << "ChannelCBox" << "select 4" << QStringList{"CHN:04"};
    // 2 frames of 960 samples are 1920 samples, the "000780" at the end.
    QTest::newRow("DLY:1_3_04_000780") << "ApplyDelayBtn" << "apply 2" << QStringList{"DLY:1_3_04_000780"};
    // 266.7 frames are about 256032 samples, so the delay is capped at 256000, which is 0x3E800.
    QTest::newRow("DLY capped at the maximum") << "ApplyDelayBtn" << "apply 266.7" << QStringList{"DLY:1_3_04_03E800"};
}

void TestLX140::actionToCommand()
{
    QFETCH(QString, control);
    QFETCH(QString, action);
    attachUnit();
    // Input 2 selected, in frames of "720/50p" (a video unit: flag set).
    m_unit->selectedInput = 1;
    m_unit->delayFlags[1] = 1;
    m_unit->standardByte = 0x64;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->ChannelCBox->currentIndex(), 1);
    QCOMPARE(m_lx->DelayUnitsCBox->currentText(), QString("Frames"));
    QCOMPARE(m_lx->VideoStandardCBox->currentText(), QString("720/50p"));
    // The window is made active so that clicks and key input reach its controls.
    QApplication::setActiveWindow(m_lx);
    m_lx->PageControl1->setCurrentWidget(m_lx->ControlsSheet);
    QWidget* w = m_lx->findChild<QWidget*>(control);
    QVERIFY(w && w->isEnabled());
    m_unit->clearRecords();
    if (action.startsWith("select ")) {
        auto* box = qobject_cast<QComboBox*>(w);
        const int n = action.mid(7).toInt();
        box->setCurrentIndex(n);
        emit box->activated(n);
    } else if (action == "click") {
        QTest::mouseClick(w, Qt::LeftButton);
    } else {
        m_lx->DelayEdit->setFocus(Qt::MouseFocusReason);
        m_lx->DelayEdit->clear();
        QTest::keyClicks(m_lx->DelayEdit, action.mid(6) + "x");   // a letter is dropped
        press(m_lx, "ApplyDelayBtn");
    }
    QFETCH(QStringList, sent);
    // Waits until as many commands as expected have arrived, then one more cycle so any extra
    // command would show in the comparison.
    QVERIFY(runUntil([&] { return commands().size() >= sent.size(); }, 3000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), sent);
}

void TestLX140::refusedDelayTextGoesBack()
{
    attachUnit();
    m_unit->delays[0] = 960;
    m_unit->delayFlags[0] = 1;
    // 960 samples at 48 kHz in milliseconds is 960 / 48 = 20.0, the text checked next.
    m_unit->standardByte = 0x20;   // milliseconds
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->DelayEdit->text(), QString("20.0"));
    m_lx->PageControl1->setCurrentWidget(m_lx->ControlsSheet);
    QApplication::setActiveWindow(m_lx);
    m_unit->clearRecords();
    QString heading, message;
    // The box that refuses the value is read and closed by this handler as soon as it opens.
    onNextModal([&](QWidget* box) {
        heading = box->findChild<QLabel*>("Label1")->text();
        message = box->findChild<QLabel*>("Label2")->text();
        press(box, "OKBtn");
    });
    m_lx->DelayEdit->setFocus(Qt::MouseFocusReason);
    // 5333.4 × 48 = 256003.2 samples, above the 256000 maximum, so the value is refused.
    m_lx->DelayEdit->setText("5333.4");   // one tenth above 256000 samples at 48 kHz
    press(m_lx, "ApplyDelayBtn");
    QCOMPARE(heading, QString("Invalid range"));
    QCOMPARE(message, QString("The value should be in the range 0.0 to 5333.3"));
    QCOMPARE(m_lx->DelayEdit->text(), QString("20.0"));
    // The check ran as the edit lost the focus; the click then applies the
    // text put back.
    QVERIFY(cycleOnClock());
    // 0x3C0 is 960 samples, the 20.0 milliseconds put back into the edit.
    QCOMPARE(commands(), QStringList{"DLY:0_1_00_0003C0"});
    m_unit->clearRecords();
    // The highest value passes: 255998 samples.
    m_lx->DelayEdit->setFocus(Qt::MouseFocusReason);
    m_lx->DelayEdit->setText("5333.3");
    press(m_lx, "ApplyDelayBtn");
    QVERIFY(runUntil([this] { return !commands().isEmpty(); }, 3000));
    // 5333.3 × 48 = 255998.4, cut to 255998 samples, which is 0x3E7FE.
    QCOMPARE(commands(), QStringList{"DLY:0_1_00_03E7FE"});
}

void TestLX140::autoRepeat_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("start");        // samples
    QTest::addColumn<int>("ticks");        // of IncDecTimer while held
    QTest::addColumn<QString>("shown");
    // Pressing adds 1 at once; ticks 1 to 7 add 1 each (8.0), ticks 8 to 15 add 10 (18.0 up to
    // 88.0), tick 16 adds 100 (188.0). Downwards, 500 goes to 499, then 492 after seven ticks,
    // then 482 on the eighth.
    QTest::newRow("+ at once") << "UpBtn" << 0 << 0 << "1.0";
    QTest::newRow("+ 1 on the first 7 ticks") << "UpBtn" << 0 << 7 << "8.0";
    QTest::newRow("+ 10 from the 8th") << "UpBtn" << 0 << 8 << "18.0";
    QTest::newRow("+ 10 up to the 15th") << "UpBtn" << 0 << 15 << "88.0";
    QTest::newRow("+ 100 from the 16th") << "UpBtn" << 0 << 16 << "188.0";
    QTest::newRow("+ stops at the maximum") << "UpBtn" << 255990 << 16 << "256000.0";
    QTest::newRow("- stops at the minimum") << "DnBtn" << 3 << 5 << "0.0";
    QTest::newRow("- 10 from the 8th") << "DnBtn" << 500 << 8 << "482.0";
}

void TestLX140::autoRepeat()
{
    QFETCH(QString, button);
    QFETCH(int, start);
    QFETCH(int, ticks);
    attachUnit();
    m_unit->delays[0] = start;   // in samples, input 1
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->DelayUnitsCBox->currentText(), QString("Samples"));
    m_lx->PageControl1->setCurrentWidget(m_lx->ControlsSheet);
    auto* b = m_lx->findChild<TzcFancyButton*>(button);
    QTest::mousePress(b, Qt::LeftButton);
    QVERIFY(m_lx->IncDecTimer()->isActive());
    // Ticks come 250 ms apart; the extra 100 ms lets the last wanted tick land while the next one,
    // 250 ms later, does not.
    QVERIFY(m_clock->run(ticks * 250 + 100, 50));
    QTEST(m_lx->DelayEdit->text(), "shown");
    QTest::mouseRelease(b, Qt::LeftButton);
    QVERIFY(!m_lx->IncDecTimer()->isActive());
    const QString held = m_lx->DelayEdit->text();
    // After release a further second passes without any change to the edit.
    QVERIFY(m_clock->run(1000, 50));
    QCOMPARE(m_lx->DelayEdit->text(), held);
    // The gauge shows the samples and their share of the memory.
    QCOMPARE(m_lx->DelayGauge->Value(), int(held.toDouble()));
    QVERIFY(m_lx->DelayGauge->Caption().startsWith("Memory usage for INPUT 1 - "));
    QVERIFY(m_lx->DelayGauge->Caption().endsWith("%%"));
}

void TestLX140::monitorListFollowsStereo()
{
    attachUnit();
    // Monitor 3 is the fourth entry, "OUTPUT 4".
    m_unit->monitor = 3;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->ComboBox1->currentText(), QString("OUTPUT 4"));
    m_unit->clearRecords();
    // With option bit 0 set, outputs come in pairs, and output 4 maps onto the pair "OUTPUT 3/4";
    // clearing it maps the pair back onto its first output, "OUTPUT 3".
    m_unit->options = 0x01;
    QVERIFY(cycleOnClock());
    QCOMPARE(items(m_lx->ComboBox1), (QStringList{"OUTPUT 1/2", "OUTPUT 3/4"}));
    QCOMPARE(m_lx->ComboBox1->currentText(), QString("OUTPUT 3/4"));
    QVERIFY(m_lx->CheckBox17->Checked());
    m_unit->options = 0x00;
    QVERIFY(cycleOnClock());
    QCOMPARE(items(m_lx->ComboBox1), (QStringList{"OUTPUT 1", "OUTPUT 2", "OUTPUT 3", "OUTPUT 4"}));
    QCOMPARE(m_lx->ComboBox1->currentText(), QString("OUTPUT 3"));
    QVERIFY(!m_lx->CheckBox17->Checked());
    // Changes made on the unit's side only update the panel; none is echoed as a command.
    QCOMPARE(commands(), QStringList());   // what the unit set is not sent back
}

void TestLX140::statusLamps_data()
{
    QTest::addColumn<int>("presence");
    QTest::addColumn<int>("syncMode");
    // Presence bits 0x01 to 0x08 mark inputs 1 to 4 present; in the second row bits 0x10 and 0x80
    // turn inputs 1 and 4 yellow.
    QTest::addColumn<QStringList>("looks");   // inputs 1-4: "grey", "green", "yellow" (lit)
    QTest::addColumn<bool>("rateEnabled");
    QTest::newRow("all present") << 0x0F << 0 << QStringList{"green", "green", "green", "green"} << true;
    QTest::newRow("second state of 1 and 4") << 0x9F << 0 << QStringList{"yellow", "green", "green", "yellow"}
                                             << true;
    QTest::newRow("none, auto sync") << 0xF0 << 1 << QStringList{"grey", "grey", "grey", "grey"} << false;
    QTest::newRow("2 and 3, slave") << 0x06 << 3 << QStringList{"grey", "green", "green", "grey"} << true;
}

void TestLX140::statusLamps()
{
    QFETCH(int, presence);
    QFETCH(int, syncMode);
    attachUnit();
    m_unit->mainLock = 1;
    m_unit->presence = presence;
    m_unit->syncMode = syncMode;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(cycleOnClock());
    QStringList looks;
    for (TzLed* l : {m_lx->stledProgram1L, m_lx->stledProgram1R, m_lx->stledProgram2L, m_lx->stledProgram2R}) {
        const bool lit = l->Enabled();
        // Any other pairing of colour and lit state is reported as "wrong", so the comparison
        // fails on it.
        looks << (l->LEDColor() == TzLed::lctGrey && !lit       ? "grey"
                  : l->LEDColor() == TzLed::lctGreen && lit     ? "green"
                  : l->LEDColor() == TzLed::lctyellow && lit    ? "yellow"
                                                                : "wrong");
    }
    QTEST(looks, "looks");
    QVERIFY(!m_lx->stLedMainLocked->Enabled());
    QVERIFY(m_lx->stLedAuxLocked->Enabled() && m_lx->stLedSyncSource->Enabled());
    QTEST(m_lx->SampleRateCombo->isEnabled(), "rateEnabled");
}

void TestLX140::garbledFieldLeavesItsControl()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->SyncModeCombo->currentIndex(), 0);
    // Sync mode "0X", sources TOS and SPDIF: the rest of the reply applies.
    m_unit->settingsOverride = "02,01,0X,01,04,00,00,00,00,00,000000,000000,000000,000000,000000";
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SourceMainCombo->currentText(), QString("TOS"));
    QCOMPARE(m_lx->stlblAuxSource->text(), QString("SPDIF"));
    QCOMPARE(m_lx->SampleRateCombo->currentText(), QString("96K"));
    QCOMPARE(m_lx->SyncModeCombo->currentIndex(), 0);
    QVERIFY(m_lx->engine()->missCount() == 0);
    // A short reply applies what it holds.
    m_unit->settingsOverride = "01,01";
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SourceMainCombo->currentText(), QString("SPDIF"));
    QVERIFY(TLX14xFrm::LampLit(m_lx->stledSerialMode));
}

void TestLX140::firmwareUploadStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refused") << "refused";
    QTest::newRow("unanswered") << "unanswered";
}

void TestLX140::firmwareUploadStopped()
{
    QFETCH(QString, how);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x14main.dwn";
    // The firmware file holds a single record line; the test needs only that the upload starts.
    QVERIFY(serial1_test::writeFile(path, ":00000001FF\r\n"));
    // The unit either answers the upload request with a refusal or does not answer at all.
    attachUnit()->download = how == "refused" ? LxFamilyUnit::Download::Refuse : LxFamilyUnit::Download::Silent;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    QString message;
    // "x14main.dwn" passes the name and type checks without a question.
    onNextModal([&, path](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (how == "refused")
            onNextModal([&](QWidget* box) {
                message = box->findChild<QLabel*>("Label2")->text();
                press(box, "OKBtn");
            });
    });
    m_lx->PageControl1->setCurrentWidget(m_lx->MiscSheet);
    press(m_lx, "UpdateFileButton");
    // Refused, the test waits for the message; unanswered, it waits up to six seconds for the
    // panel to give up and enable its buttons again.
    if (how == "refused") QVERIFY(runUntil([&] { return !message.isEmpty(); }, 2000));
    else QVERIFY(runUntil([this] { return m_lx->C_DButton->isEnabled(); }, 6000));
    if (how == "refused") QCOMPARE(message, QString("The device has responded with 'NAK:BUSY'."));
    QVERIFY(runUntil([this] { return m_lx->C_DButton->isEnabled(); }, 1000));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
    // Exactly one download request went out and no firmware line followed it.
    QCOMPARE(m_unit->countReceived("DWN:"), 1);
    QCOMPARE(m_unit->firmwareLineCount(), 0);
    // A full poll cycle after the stopped upload shows polling has resumed.
    QVERIFY(cycleOnClock());
}

VOK_TEST_MAIN(TestLX140)
} // namespace tst_lx140

#include "tst_lx140.moc"
