// The LX-170 panel on a simulated LX-170 over a pseudo-terminal. Checks what
// goes over the wire, byte for byte and in order, what the panel shows from
// the unit's status and settings replies, and what each of the user's
// changes sends. A few cases open it as the launcher does, from LX170.vok in
// real time; the rest make it in process on a hand-driven clock, where a
// four-second reply time-out costs nothing and times are exact.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/controls/tzsegment.h"
#include "panels/serial2/lx170/lx170.h"
#include "platform/store/registry.h"
#include "sim/models/lx170.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx170 {

namespace {

// Port number the pseudo-terminal is opened on and the panel connected to; the port label shows it
// as "COM43:19200,8,E,1".
const int kCom = 43;
// Clock step in ms used for the 30-second bootstrap wait and for the single run after pressing
// Disconnect.
const int kTick = 250;
// Gap in ms between a command and its time-out. The bootstrap timeline shows it between each poll
// and its "timeout" entry, and the garbled-settings and Err tests expect the same gap.
const int kReplyTimeout = 4000;

using serial1_test::chooseFirmwareFile;
using serial1_test::onNextModal;
using serial1_test::press;

// The lamps the status reply drives.
const char* const kStatusLamps[] = {
    "stledProgram1L", "stledProgram1R", "stledProgram2L", "stledProgram2R", "stledAlarm1L",    "stledAlarm1R",
    "stledAlarm2L",   "stledAlarm2R",   "stLedMainLocked", "stLedAuxLocked", "stLedMainOutput", "stLedAuxOutput",
    "stLedMainAlarm", "stLedAuxAlarm",  "stLedRemoteStart", "stLedRemoteStop", "stLedSyncSource",
};

} // namespace

// Like the LX-150 test, plus two logs that the panel's engine and upload write into during a test:
// events stamped with clock time, and the "Tx: " lines of the debug log.
class TestLX170 : public QObject, public serial1_test::SerialPanelFixture<Lx170Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Through the plug-in's exports, in real time.
    void pluginTables();
    void connectsAndShowsThePages();
    void wrongDeviceCloses();
    // In process, on the hand-driven clock.
    void lanPortTextIsIgnored();
    void bootstrapThenMissLimit();
    void statusToLamps_data();
    void statusToLamps();
    void modeByte();
    void settingsToControls_data();
    void settingsToControls();
    void modeFlagsFollowTheUnit();
    void serialModeHoldsSettingsUntilForcedRefresh();
    void garbledSettingsAreNotTaken();
    void actionToCommand_data();
    void actionToCommand();
    void settingAnsweredErrTimesOut();
    void lineBreakInACommandIsRefused();
    void connectButtonTogglesTheLink();
    void propertiesSavesThePortOnly();
    void factorySerialNumber();
    void firmwareUpload();
    void firmwareUploadStopped_data();
    void firmwareUploadStopped();
    void ackMidStreamFails();
    void closeMidStream();

private:
    // The panel made in process on a fresh hand-driven clock (at 0), shown,
    // named and connected; what its engine and upload do is logged with the
    // clock time.
    TLX170Frm* openOnClock(bool factory = false);
    // A stepMs of 0 leaves the step to the clock. The upload tests pass 1 so the 2 ms line spacing
    // is seen exactly, and the bootstrap test passes kTick to cover 30 s in few steps.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // True once the panel reads "CONNECTED" and "Normal Communication" and at least one "FPS:" has
    // been received within 10 s of clock time, followed by a whole cycle.
    bool identifiedOnClock();
    // Runs until a whole poll cycle (status, settings, status) went by after
    // now: both replies the unit gave from its present state are applied.
    bool cycleOnClock();
    qint64 now() const { return m_clock->now(); }
    // Each entry of m_log as "<text> @<ms>", with its time taken from base: an entry at clock time
    // 12000 reads "@4000" with base 8000.
    QStringList timeline(qint64 base) const { return serial1_test::timeline(m_log, base); }
    // The commands the unit received since its records were cleared, polls left out.
    QStringList commands() const;
    // The names in kStatusLamps whose lamp is lit, in the table's order, which is the order the
    // "lit" column of statusToLamps_data follows.
    QStringList litLamps() const;
    void showMisc() { m_lx->PageControl1->setCurrentWidget(m_lx->MiscSheet); }
    // Every text on the page fits its place; the page stays shown.
    void textsFitOn(QWidget* page)
    {
        m_lx->PageControl1->setCurrentWidget(page);
        VOK_VERIFY_TEXT_FITS(m_lx);
    }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<TLX170Frm> m_lx;
    // Filled by noteTraffic with (clock time, event) pairs; emptied in cleanup and by tests that
    // read the timeline from a chosen point.
    QList<std::pair<qint64, QString>> m_log;
    QStringList m_txLog;   // every "Tx: " line of the debug log
};

void TestLX170::initTestCase()
{
    loadPlugin("LX170.vok");
    // The folder under VOK_TEST_TMP holds the firmware files the upload tests write.
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX170::init()
{
    openPort(kCom);
    // The file dialog opens on the last firmware file chosen, which would
    // stand beside the name a test types: every test starts without one.
    TRegistry().DeleteKey("\\SOFTWARE\\QUARVEL\\VOK\\LX170\\firmware");
}

void TestLX170::cleanup()
{
    // The logs are cleared with the clock, so no entry of one test shows in the next.
    tearDown();
    m_log.clear();
    m_txLog.clear();
    m_clock.reset();
}

TLX170Frm* TestLX170::openOnClock(bool factory)
{
    if (!m_unit) attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    auto* panel = new TLX170Frm(nullptr, factory, m_clock->clock());
    m_lx = panel;
    m_panel = panel;
    // Traffic is hooked up before showAndConnect so the very first connect events are logged with
    // their clock times.
    serial1_test::noteTraffic(this, m_clock.get(), panel->engine(), panel->upload(), &m_log, &m_txLog);
    serial1_test::showAndConnect(panel, "Studio 1 silence", kCom);
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestLX170::identifiedOnClock()
{
    return runUntil([this] {
        return m_lx->lblStatusDesc->text() == "CONNECTED"
               && m_lx->CurrentStateLabel->text() == "Normal Communication" && m_unit->countReceived("FPS:") > 0;
    }, 10000) && cycleOnClock();
}

bool TestLX170::cycleOnClock()
{
    // Two more "SRQ:" than now (6 when 4 have come, say), so a settings poll lies between them.
    const int target = m_unit->countReceived("SRQ:") + 2;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target; }, 12000);
}


QStringList TestLX170::commands() const
{
    QStringList out;
    for (const QString& l : m_unit->receivedLines())
        if (l != "SRQ:" && l != "FPS:") out << l;
    return out;
}

QStringList TestLX170::litLamps() const
{
    QStringList lit;
    for (const char* name : kStatusLamps)
        if (m_panel->findChild<TzLed*>(name)->Enabled()) lit << name;
    return lit;
}


// ---------------------------------------------------------------- through the plug-in

void TestLX170::pluginTables() { checkUnitTable("LX-170", "Digital Silence Detector", "LX-170"); }

// Runs through the plug-in in real time, so its waits are QTRY and waitForMore with real time-outs
// rather than clock runs.
void TestLX170::connectsAndShowsThePages()
{
    attachUnit();
    QVERIFY(createPanel("Studio 1 silence"));
    auto* pages = part<QTabWidget>("PageControl1");
    QTRY_COMPARE_WITH_TIMEOUT(text("CurrentStateLabel"), QString("Normal Communication"), 10000);
    serial1_test::waitForMore(m_unit, "SRQ:", 2, 15000);

    // The chain ends at "BSV:", then the polls: one line at a time, CR LF each.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(80).constData());
    // Controls set from the unit's replies sent nothing.
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    QCOMPARE(text("CaptionLabel"), QString("Quarvel Vok"));   // the description is not shown
    QCOMPARE(text("lblProduct"), QString("LX-170"));
    QCOMPARE(text("lblFirmware"), QString("V2.03"));
    QCOMPARE(text("lblSerial"), QString("001700"));
    QCOMPARE(text("lblBasecode"), QString("B1.10"));
    // The port label joins the launcher's port text with the fixed line settings: with kCom 43 it
    // reads "COM43:19200,8,E,1".
    QCOMPARE(text("lblCom"), QString("COM%1:19200,8,E,1").arg(kCom));
    // The launcher is told the serial number once, as its text.
    QCOMPARE(m_launcher->count(WM_SERIALNUMBER), 1);
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"001700"});
    QCOMPARE(pages->currentWidget()->objectName(), QString("IndicationSheet"));
    for (int i = 0; i < pages->count(); ++i) QVERIFY(pages->isTabVisible(i));

    // Every page, with its texts in their places.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const char* page : {"IndicationSheet", "ControlsSheet", "MiscSheet"}) {
        pages->setCurrentWidget(part<QWidget>(page));
        // A short real-time wait lets the page be laid out before its texts are measured.
        QTest::qWait(50);
        VOK_VERIFY_TEXT_FITS(m_panel);
        if (!dir.isEmpty()) m_panel->grab().save(dir + "/lx170-" + page + ".png");
    }
    QVERIFY(part<QWidget>("SDMCheckBox")->isVisible());   // serial mode, no switch mode
}

// The handler for the modal box is set before the panel is made, since the box opens while the
// identify chain runs. With a UID of "LX-160" only "UID:" is sent, and the panel deletes itself.
// The launcher gets one panel-state message and one rediscover message, the rediscover last.
void TestLX170::wrongDeviceCloses()
{
    QString heading;
    onNextModal([&](QWidget* box) {
        heading = box->findChild<QLabel*>("Label1")->text();
        press(box, "OKBtn");
    });
    SimModelOptions options;
    options.uid = "LX-160";
    attachUnit(options);
    QVERIFY(createPanel("Studio 1 silence"));
    QTRY_VERIFY_WITH_TIMEOUT(m_panel.isNull(), 10000);
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(heading, QString("The attached device is not of the correct type."));
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    QCOMPARE(m_launcher->messages.last().msg, unsigned(WM_REDISCOVER));
}

// ---------------------------------------------------------------- on the clock

void TestLX170::lanPortTextIsIgnored()
{
    // Made by hand rather than through openOnClock, so the panel gets a LAN port text instead of a
    // COM port. After 1000 ms of clock time the engine is still closed, the unit has received
    // nothing, and the panel shows it is disconnected, with a Connect button.
    attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    auto* panel = new TLX170Frm(nullptr, false, m_clock->clock());
    m_panel = m_lx = panel;
    panel->show();
    QCOMPARE(panel->CurrentStateLabel->text(), QString("Trying to Connect"));
    panel->SetAddressAndConnect("LAN1:192.168.1.20");
    m_clock->follow(panel->engine(), m_unit);
    QVERIFY(m_clock->run(1000));
    QVERIFY(!panel->engine()->isOpen());
    QCOMPARE(m_unit->receivedBytes(), QByteArray());
    QCOMPARE(panel->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(panel->CurrentStateLabel->text(), QString("No Communication - press Connect button to Reconnect"));
    QCOMPARE(panel->C_DButton->Caption(), QString("Connect"));
}

void TestLX170::bootstrapThenMissLimit()
{
    // In bootstrap mode the chain stops after "VER:". Only the Misc page is offered, the base code
    // is read, and Update Firmware is enabled.
    attachUnit()->bootstrap = true;
    openOnClock();
    QVERIFY(runUntil([this] { return m_lx->lblStatusDesc->text() == "BOOTSTRAP"; }, 5000));
    QCOMPARE(m_lx->lblBasecode->text(), QString("B1.10"));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("BootStrap Mode - press Update Firmware button"));
    QCOMPARE(m_lx->PageControl1->currentWidget(), m_lx->MiscSheet);
    QVERIFY(!m_lx->PageControl1->isTabVisible(0));
    QVERIFY(m_lx->SDMCheckBox->isHidden());
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
    textsFitOn(m_lx->MiscSheet);

    // The boot loader leaves the polls unanswered: "SRQ:" and "FPS:" time out
    // in turn, and the third missed "SRQ:" closes the port.
    QVERIFY(runUntil([this] { return m_lx->lblStatusDesc->text() == "DISCONNECTED"; }, 30000, kTick));
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\nVER:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\n"));
    // The index found in timeline(0) is reused for timeline(firstPoll): both come from the same
    // m_log and only the base differs, so the first poll reads "@0". Two "FPS:" time-outs come
    // between the "SRQ:" misses without closing the port, which closes at 5 × 4000 = 20000.
    const QStringList log = timeline(0);
    // QStringList::indexOf with a regular expression wants a match of the whole entry, so the
    // pattern ends in ".*" to allow any time.
    const int first = int(log.indexOf(QRegularExpression("SRQ: @.*")));
    QVERIFY(first >= 0);
    const qint64 firstPoll = m_log.at(first).first;
    QCOMPARE(timeline(firstPoll).mid(first),
             (QStringList{"SRQ: @0", "timeout SRQ: @4000", "FPS: @4000", "timeout FPS: @8000", "SRQ: @8000",
                          "timeout SRQ: @12000", "FPS: @12000", "timeout FPS: @16000", "SRQ: @16000",
                          "timeout SRQ: @20000", "closed @20000"}));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to Reconnect"));
    QCOMPARE(m_lx->C_DButton->Caption(), QString("Connect"));
    QCOMPARE(m_lx->lblBasecode->text(), QString("N/A"));
}

void TestLX170::statusToLamps_data()
{
    QTest::addColumn<QByteArray>("status");   // after "STA:"
    QTest::addColumn<int>("modeFlags");       // the unit's settings, before the status
    QTest::addColumn<QStringList>("lit");
    QTest::newRow("main on air, aux unlocked")
        << QByteArray("00,01,00,00,01,0F,0000,00") << 0
        << QStringList{"stledProgram1L", "stledProgram1R", "stledProgram2L", "stledProgram2R", "stLedMainLocked",
                       "stLedMainOutput", "stLedMainAlarm", "stLedAuxAlarm", "stLedSyncSource"};
    QTest::newRow("aux on air, level alarms, remote start")
        << QByteArray("01,00,00,02,00,F0,000B,00") << 0
        << QStringList{"stledAlarm1L", "stledAlarm1R", "stledAlarm2L", "stledAlarm2R", "stLedAuxLocked",
                       "stLedAuxOutput", "stLedRemoteStart"};
    // With "Remote stop required" ticked, bit 1 is the remote-stop lamp's.
    QTest::newRow("remote stop required")
        << QByteArray("00,00,00,00,01,00,0000,00") << 0x21
        << QStringList{"stLedMainLocked", "stLedAuxLocked", "stLedMainOutput", "stLedMainAlarm", "stLedRemoteStop",
                       "stLedSyncSource"};
}

// modeFlags is set before opening, so the settings taken at identification hold when the row's
// status arrives. The status is changed after identification, and one whole cycle applies it.
void TestLX170::statusToLamps()
{
    QFETCH(QByteArray, status);
    QFETCH(int, modeFlags);
    attachUnit();
    m_unit->modeFlags = modeFlags;
    // Both alarm bits set at first: the lamp bit 1 does not drive stays dark.
    m_unit->statusOverride = "00,00,00,00,01,00,0003,00";
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->statusOverride = status;
    QVERIFY(cycleOnClock());
    QTEST(litLamps(), "lit");
}

// Records are cleared after identification, so the last check shows that no mode-byte change, and
// nothing ticked or relabelled from one, sent a command.
void TestLX170::modeByte()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();

    // Switch mode relabels "Main is" once; a second report changes nothing.
    m_unit->modeByte = 0x80;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->lblMainIs->text(), QString("The unit will switch"));
    QCOMPARE(m_lx->MainIsCombo->itemText(0), QString("AUTOMATICALLY"));
    QCOMPARE(m_lx->MainIsCombo->itemText(1), QString("MANUALLY"));
    QVERIFY(m_lx->SwitchCheck->isHidden());
    QVERIFY(m_lx->switchMode());
    textsFitOn(m_lx->ControlsSheet);
    // The user's choice of index 1 survives the next cycle, which reports the same switch mode
    // again.
    m_lx->MainIsCombo->setCurrentIndex(1);
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->MainIsCombo->currentIndex(), 1);
    m_unit->modeByte = 0x00;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->lblMainIs->text(), QString("Main is"));
    QCOMPARE(m_lx->MainIsCombo->itemText(0), QString("INPUT 1"));
    QVERIFY(!m_lx->SwitchCheck->isHidden());
    QVERIFY(!m_lx->switchMode());

    // Sources locked: the source lists wait until the unit frees them.
    m_unit->modeByte = 0x10;
    QVERIFY(cycleOnClock());
    QVERIFY(!m_lx->SourceMainCombo->isEnabled() && !m_lx->Label53->isEnabled());
    m_unit->modeByte = 0x00;
    QVERIFY(cycleOnClock());
    QVERIFY(m_lx->SourceMainCombo->isEnabled() && m_lx->SourceAuxCombo->isEnabled());

    // A special mode reported by the unit is ticked, the others cleared; a
    // later 00 leaves it ticked.
    m_lx->SDMCheckBox->SetChecked(true);
    // SDM was ticked by hand, so clearing it when the unit reports this special mode can be seen.
    // The Main is list is then disabled and the manual list enabled.
    m_unit->modeByte = 0x04;
    QVERIFY(cycleOnClock());
    QVERIFY(m_lx->EPOCheckBox->Checked());
    QVERIFY(!m_lx->SDMCheckBox->Checked() && !m_lx->FMMCheckBox->Checked() && !m_lx->DDMCheckBox->Checked());
    QVERIFY(!m_lx->MainIsCombo->isEnabled());
    QVERIFY(m_lx->ManualCombo->isEnabled());
    m_unit->modeByte = 0x00;
    QVERIFY(cycleOnClock());
    QVERIFY(m_lx->EPOCheckBox->Checked());
    QCOMPARE(commands(), QStringList());   // nothing of it went to the unit
}

// Rows vary the settings reply's length (53 or 50 characters), serial mode, level, both switch
// times and the main recovery time. Row 1 reads 0x016FA9 as "39" and row 2 reads 0x016FAA as "38",
// and a level of 0 reads like the smallest, 1. Outside serial mode a B time of 0 shows the A time
// in an enabled delay edit, while a B of 30 shows 30 with the edit disabled.
void TestLX170::settingsToControls_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("serialMode");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("switchA");
    QTest::addColumn<int>("switchB");
    QTest::addColumn<int>("recovery");
    QTest::addColumn<QString>("silence");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<bool>("delayEnabled");
    QTest::addColumn<QString>("recoveryText");
    QTest::newRow("53 characters, 016FA9") << 53 << 1 << 0x016FA9 << 2 << 0 << 2 << "39" << "2" << true << "2";
    QTest::newRow("50 characters, 016FAA") << 50 << 1 << 0x016FAA << 2 << 0 << 2 << "38" << "2" << true << "2";
    QTest::newRow("full scale") << 53 << 1 << 0x7FFFFF << 2 << 0 << 2 << "0" << "2" << true << "2";
    QTest::newRow("smallest level, 50") << 50 << 1 << 0x000001 << 2 << 0 << 2 << "138" << "2" << true << "2";
    QTest::newRow("level 0 reads as 1") << 53 << 1 << 0 << 2 << 0 << 2 << "138" << "2" << true << "2";
    QTest::newRow("switch 005/000 outside serial") << 53 << 0 << 0x016FA9 << 5 << 0 << 7 << "39" << "5" << true << "7";
    QTest::newRow("switch B 030 outside serial") << 50 << 0 << 0x016FA9 << 5 << 30 << 2 << "39" << "30" << false << "2";
}

// Every unit value is set before opening, so identification takes them all. The reply length is
// compared first to prove the row's length was in effect; source, rate and sync values are the
// same in every row, and so are their texts.
void TestLX170::settingsToControls()
{
    QFETCH(int, length);
    QFETCH(int, serialMode);
    attachUnit();
    m_unit->settingsLength = length;
    m_unit->serialMode = serialMode;
    QFETCH(int, level);
    m_unit->level = level;
    QFETCH(int, switchA);
    m_unit->switchTimeA = switchA;
    QFETCH(int, switchB);
    m_unit->switchTimeB = switchB;
    QFETCH(int, recovery);
    m_unit->recoveryMain = recovery;
    m_unit->source1 = 2;
    m_unit->sampleRate = 4;
    m_unit->syncMode = 1;
    m_unit->syncSource = 3;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_unit->settingsReply().size(), length);
    QTEST(m_lx->SilenceEdit->text(), "silence");
    QTEST(m_lx->DelayEdit->text(), "delay");
    QTEST(m_lx->DelayEdit->isEnabled(), "delayEnabled");
    QTEST(m_lx->RecoveryMainEdit->text(), "recoveryText");
    QCOMPARE(m_lx->RecoveryAuxEdit->text(), QString("2"));
    // The serial-mode lamp, the silence edit being enabled and the SDM box being shown all follow
    // the unit's serial mode.
    QCOMPARE(TLX170Frm::LampLit(m_lx->stledSerialMode), serialMode == 1);
    QCOMPARE(m_lx->SilenceEdit->isEnabled(), serialMode == 1);
    QCOMPARE(!m_lx->SDMCheckBox->isHidden(), serialMode == 1);
    // The lists and the Indication page's texts.
    QCOMPARE(m_lx->SourceMainCombo->currentText(), QString("TOS"));
    QCOMPARE(m_lx->stlblMainSource->text(), QString("TOS"));
    QCOMPARE(m_lx->stlblAuxSource->text(), QString("SPDIF"));
    QCOMPARE(m_lx->SampleRateCombo->currentText(), QString("96K"));
    QCOMPARE(m_lx->stlblFreq->text(), QString("96K"));
    QCOMPARE(m_lx->stlblSyncMode->text(), QString("AUTO SYNC"));
    QCOMPARE(m_lx->stlblSyncSource->text(), QString("WORD CLOCK"));
    QVERIFY(m_lx->SyncSourceCombo->isVisibleTo(m_lx->ControlsSheet));
    QVERIFY(m_lx->stlblSyncSource->isEnabled());
}

// With flags 0xFB the five boxes are ticked and the manual list reads "AUTOMATICALLY". The Main is
// list stands at index 1, the segments show '2' and '1', and the panel remembers 0xFB.
void TestLX170::modeFlagsFollowTheUnit()
{
    attachUnit();
    m_unit->serialMode = 0;   // outside serial mode every change applies at once
    m_unit->modeFlags = 0xFB;
    openOnClock();
    QVERIFY(identifiedOnClock());
    for (TdxfCheckBox* box : {m_lx->RemoteStopCheck, m_lx->SwitchCheck, m_lx->RemoteStartCheck, m_lx->DualMonoCheck,
                              m_lx->FailImmedCheck})
        QVERIFY2(box->Checked(), qPrintable(box->objectName()));
    QCOMPARE(m_lx->ManualCombo->currentText(), QString("AUTOMATICALLY"));
    QCOMPARE(m_lx->MainIsCombo->currentIndex(), 1);
    QCOMPARE(char(m_lx->MainSegment->Char()), '2');
    QCOMPARE(char(m_lx->AuxSegment->Char()), '1');
    QCOMPARE(m_lx->rememberedModeFlags(), quint16(0xFB));

    // Main is input 1 again; the other flags go as well.
    m_unit->modeFlags = 0x00;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->MainIsCombo->currentIndex(), 0);
    QCOMPARE(char(m_lx->MainSegment->Char()), '1');
    QCOMPARE(char(m_lx->AuxSegment->Char()), '2');
    QVERIFY(!m_lx->RemoteStopCheck->Checked() && !m_lx->DualMonoCheck->Checked());
    QCOMPARE(m_lx->ManualCombo->currentText(), QString("MANUALLY"));
    // One more cycle after the records are cleared sends nothing, so setting boxes and lists from
    // the reply sent no command.
    m_unit->clearRecords();
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
}

// The default unit is in serial mode at 48K (index 2), where a changed sample rate is not shown. A
// special-mode click forces one refresh; after it, a second change (to 5) is held again while
// serial mode lasts.
void TestLX170::serialModeHoldsSettingsUntilForcedRefresh()
{
    openOnClock();   // serial mode, 48K
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentIndex(), 2);
    // A new sample rate waits while the user may be choosing one.
    m_unit->sampleRate = 4;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentIndex(), 2);
    // Detection disabled mode changing forces the next refresh.
    QTest::mouseClick(m_lx->DDMCheckBox, Qt::LeftButton);
    QVERIFY(m_lx->DDMCheckBox->Checked());
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentIndex(), 4);
    QCOMPARE(m_lx->lblMainIs->text(), QString("Detection is"));
    textsFitOn(m_lx->ControlsSheet);
    m_unit->sampleRate = 5;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentIndex(), 4);
    // Leaving serial mode forces one too, and from then on changes apply at once.
    m_unit->serialMode = 0;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentIndex(), 5);
    QVERIFY(!m_lx->SampleRateCombo->isEnabled());
    QVERIFY(m_lx->SDMCheckBox->isHidden());
    m_unit->sampleRate = 6;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SampleRateCombo->currentText(), QString("192K"));
}

void TestLX170::garbledSettingsAreNotTaken()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    // A decimal field that is no number: nothing is applied, the poll runs
    // into its time-out (no miss), and polling goes on.
    m_unit->settingsOverride = "00,01,0X,00,04,00,00,00,002,000,00,7FFFFF,002,002";
    // The log is cleared and the base taken after the override is set, so the timeline starts
    // here. The entry before the first "FPS:" time-out must be that poll (hence timedOut > 0), and
    // the next "SRQ:" goes out at the time-out itself.
    m_log.clear();
    const qint64 base = now();
    QVERIFY(runUntil([this] { return timeline(0).filter("SRQ:").size() >= 2; }, 12000));
    const QStringList log = timeline(base);
    const int timedOut = int(log.indexOf(QRegularExpression("timeout FPS: @.*")));
    QVERIFY(timedOut > 0);
    // The part after "@" is the time: "FPS: @1250" gives 1250.
    const int at = log.at(timedOut - 1).section('@', 1).toInt();
    QCOMPARE(log.mid(timedOut - 1, 3), (QStringList{QString("FPS: @%1").arg(at),
                                                    QString("timeout FPS: @%1").arg(at + kReplyTimeout),
                                                    QString("SRQ: @%1").arg(at + kReplyTimeout)}));
    QCOMPARE(m_lx->SilenceEdit->text(), QString("39"));
    QVERIFY(TLX170Frm::LampLit(m_lx->stledSerialMode));
    QCOMPARE(m_lx->engine()->missCount(), 0);
    // With the override gone, a full-scale level shows "0", proving the settings are taken again.
    m_unit->settingsOverride.clear();
    m_unit->level = 0x7FFFFF;
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SilenceEdit->text(), QString("0"));
}

// Each row names one control, what is done to it, the unit's serial mode and the single command
// expected. "9999" in the delay edit sends "DEL:252" in serial mode, while outside it "999" sends
// "DFD:252". "leave" moves focus away without Return, and "trigger" fires a menu action rather
// than a widget.
void TestLX170::actionToCommand_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");   // "select n", "click", "type <text>", "leave <text>"
    QTest::addColumn<int>("serialMode");
    QTest::addColumn<QString>("command");
    QTest::newRow("SS1:00") << "SourceMainCombo" << "select 0" << 1 << "SS1:00";
    QTest::newRow("SS1:02") << "SourceMainCombo" << "select 2" << 1 << "SS1:02";
    QTest::newRow("SS2:01") << "SourceAuxCombo" << "select 1" << 1 << "SS2:01";
    QTest::newRow("MOD:03") << "SyncModeCombo" << "select 3" << 1 << "MOD:03";
    QTest::newRow("FRQ:06") << "SampleRateCombo" << "select 6" << 1 << "FRQ:06";
    QTest::newRow("SYS:04") << "SyncSourceCombo" << "select 4" << 1 << "SYS:04";
    QTest::newRow("MIS:01") << "MainIsCombo" << "select 1" << 1 << "MIS:01";
    QTest::newRow("AOM:01") << "ManualCombo" << "select 1" << 1 << "AOM:01";
    QTest::newRow("MOS:01") << "StereoCheck" << "click" << 1 << "MOS:01";
    QTest::newRow("OCL:01") << "DualMonoCheck" << "click" << 1 << "OCL:01";
    QTest::newRow("REM:11") << "RemoteStartCheck" << "click" << 1 << "REM:11";
    QTest::newRow("IOD:01") << "FailImmedCheck" << "click" << 1 << "IOD:01";
    QTest::newRow("NOS:01") << "SwitchCheck" << "click" << 1 << "NOS:01";
    QTest::newRow("SPM:01") << "SDMCheckBox" << "click" << 1 << "SPM:01";
    QTest::newRow("SPM:11") << "FMMCheckBox" << "click" << 1 << "SPM:11";
    QTest::newRow("SPM:21") << "EPOCheckBox" << "click" << 1 << "SPM:21";
    QTest::newRow("SPM:31") << "DDMCheckBox" << "click" << 1 << "SPM:31";
    QTest::newRow("REM:01") << "RestoreBtn" << "click" << 1 << "REM:01";
    QTest::newRow("LEV:39 from 9") << "SilenceEdit" << "type 9" << 1 << "LEV:39";
    QTest::newRow("LEV:84 from 99") << "SilenceEdit" << "type 99" << 1 << "LEV:84";
    QTest::newRow("DEL:252 in serial mode") << "DelayEdit" << "type 9999" << 1 << "DEL:252";
    QTest::newRow("DFD:252 outside it") << "DelayEdit" << "type 999" << 0 << "DFD:252";
    QTest::newRow("RT1:7 on leaving") << "RecoveryMainEdit" << "leave 007" << 1 << "RT1:7";
    QTest::newRow("RT2:2 from nothing") << "RecoveryAuxEdit" << "type " << 1 << "RT2:2";
    QTest::newRow("LOC:") << "LockFrontPanel1" << "trigger" << 1 << "LOC:";
    QTest::newRow("UNL:") << "UnlockFrontPanel1" << "trigger" << 1 << "UNL:";
}

void TestLX170::actionToCommand()
{
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(int, serialMode);
    attachUnit();
    m_unit->serialMode = serialMode;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QApplication::setActiveWindow(m_lx);
    // Names ending in "CheckBox" are on the Misc page, RestoreBtn is on the Indication page, and
    // the rest are on the Controls page. A name may match a widget or an action, and either
    // suffices.
    m_lx->PageControl1->setCurrentWidget(control.endsWith("CheckBox") ? m_lx->MiscSheet : m_lx->ControlsSheet);
    if (control == "RestoreBtn") m_lx->PageControl1->setCurrentWidget(m_lx->IndicationSheet);
    QWidget* w = m_lx->findChild<QWidget*>(control);
    auto* item = m_lx->findChild<QAction*>(control);
    QVERIFY(w || item);
    m_unit->clearRecords();

    if (action == "trigger") {
        item->trigger();
    } else if (action.startsWith("select ")) {
        auto* box = qobject_cast<QComboBox*>(w);
        const int n = action.mid(7).toInt();
        box->setCurrentIndex(n);
        // Emitted by hand, since setCurrentIndex alone does not emit activated.
        emit box->activated(n);
    } else if (action == "click") {
        QVERIFY(w->isVisible() && w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton);
    } else {
        auto* edit = qobject_cast<QLineEdit*>(w);
        QVERIFY(edit->isEnabled());
        edit->clear();
        // Digits beyond the edit's room are refused as they are typed.
        QTest::keyClicks(edit, action.mid(5));
        if (action.startsWith("type ")) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // The edit takes focus by mouse and gives it up by Tab to another edit (SilenceEdit
            // hands it to DelayEdit), so leaving the edit is what sends.
            edit->setFocus(Qt::MouseFocusReason);
            QVERIFY(edit->hasFocus());
            m_lx->SilenceEdit == edit ? m_lx->DelayEdit->setFocus(Qt::TabFocusReason)
                                      : m_lx->SilenceEdit->setFocus(Qt::TabFocusReason);
        }
    }
    QFETCH(QString, command);
    // The command word is the first four characters, "LEV:" of "LEV:39". The wait ends once the
    // unit has it, and a cycle later that must be the only command received.
    const QByteArray word = command.left(4).toLatin1();
    QVERIFY(runUntil([&] { return m_unit->countReceived(word) > 0; }, 2000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList{command});
    QVERIFY(!m_lx->engine()->queue().contains(command));   // acknowledged
    // The edit then shows the command's value: "LEV:39" leaves "39", "DEL:252" leaves "252" after
    // "9999" was typed, and "RT1:7" leaves "7".
    if (auto* edit = qobject_cast<QLineEdit*>(w)) QCOMPARE(edit->text(), command.mid(4));
}

void TestLX170::lineBreakInACommandIsRefused()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    // As from the debug window's command line: one line or nothing.
    m_lx->QueueCommand("LEV:39\r\nRES:");
    QVERIFY(cycleOnClock());
    // Neither "LEV:39" nor "RES:" reaches the unit.
    QCOMPARE(commands(), QStringList());
}

// Disconnect closes the engine at once and leaves only the Misc page. The caption, labels and menu
// actions are checked one kTick later, and connecting again reruns the identify chain from "UID:".
void TestLX170::connectButtonTogglesTheLink()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->C_DButton->Caption(), QString("Disconnect"));
    showMisc();
    press(m_lx, "C_DButton");
    QVERIFY(!m_lx->engine()->isOpen());
    QCOMPARE(m_lx->PageControl1->currentWidget(), m_lx->MiscSheet);
    QVERIFY(!m_lx->PageControl1->isTabVisible(0) && m_lx->SDMCheckBox->isHidden());
    QVERIFY(m_clock->run(kTick));
    QCOMPARE(m_lx->C_DButton->Caption(), QString("Connect"));
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to Reconnect"));
    QVERIFY(m_lx->Connect1->isEnabled() && !m_lx->Disconnect1->isEnabled());
    m_unit->clearRecords();
    press(m_lx, "C_DButton");
    QVERIFY(identifiedOnClock());
    QVERIFY(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\n"));
}

// The unit answers "LEV:" with an error, and SilenceEditExit is called as leaving the edit would
// call it. "LEV:50" times out kReplyTimeout after it went out, and the miss count stays 0.
void TestLX170::settingAnsweredErrTimesOut()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->setSettingAnswer("LEV:", Lx170Unit::Answer::Err);
    // Right after a tick that sent nothing: the next tick sends it.
    QVERIFY(cycleOnClock());
    m_log.clear();
    m_lx->SilenceEdit->setText("50");
    m_lx->SilenceEditExit(m_lx->SilenceEdit);
    const qint64 base = now();
    QVERIFY(runUntil([this] { return timeline(0).filter("timeout LEV:50").size() == 1; }, 12000));
    const QStringList log = timeline(base);
    const int sent = int(log.indexOf(QRegularExpression("LEV:50 @.*")));
    QVERIFY(sent >= 0);
    const int at = log.at(sent).section('@', 1).toInt();
    QCOMPARE(log.mid(sent, 2), (QStringList{QString("LEV:50 @%1").arg(at),
                                            QString("timeout LEV:50 @%1").arg(at + kReplyTimeout)}));
    QCOMPARE(m_lx->engine()->missCount(), 0);
}

void TestLX170::propertiesSavesThePortOnly()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    onNextModal([](QWidget* dlg) {
        dlg->findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(11);   // 57600
        press(dlg, "OKBtn");
    });
    // The dialog moves the pseudo-terminal to 57600 and stores 12 as the rate and kCom as the port
    // under the registry key. The launcher gets no port-settings text, and only polls stay queued.
    m_lx->Properties1->trigger();
    QCOMPARE(m_pty->lineSettings().baud, 57600);
    {
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX170\\com"));
        QCOMPARE(reg.ReadInteger("baudrate", 0), 12);
        QCOMPARE(reg.ReadInteger("port", 0), kCom);
    }
    QVERIFY(m_launcher->texts(WM_PORTSETTINGS).isEmpty());
    // Nothing for the unit: it keeps its own rate.
    for (const QString& queued : m_lx->engine()->queue()) QVERIFY2(queued == "SRQ:" || queued == "FPS:", qPrintable(queued));

    // A new panel goes by the launcher's port text, not the saved settings.
    delete m_lx;
    m_unit->clearRecords();
    openOnClock();
    QCOMPARE(m_pty->lineSettings().baud, 19200);
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList());
}

// In factory mode with serial "000000" the set-number button shows. Typing "42x" keeps "42" and
// sends "WSN:000042", padded to six digits. The panel then shows "000042", hides the edit and the
// button, and tells the launcher.
void TestLX170::factorySerialNumber()
{
    attachUnit()->serial = "000000";
    openOnClock(true);
    QVERIFY(identifiedOnClock());
    QVERIFY(!m_lx->SetSNumButton->isHidden());
    m_unit->clearRecords();
    showMisc();
    press(m_lx, "SetSNumButton");
    QVERIFY(m_lx->edtSerialNumber->isVisible() && m_lx->SerialNumberLabel->isVisible());
    m_lx->edtSerialNumber->clear();
    QTest::keyClicks(m_lx->edtSerialNumber, "42x");
    QTest::keyClick(m_lx->edtSerialNumber, Qt::Key_Return);
    QVERIFY(runUntil([this] { return m_lx->lblSerial->text() == "000042" && m_unit->countReceived("BSV:") == 2; },
                     5000));
    // The unit is identified again; the "SER:" after the write is answered
    // first, and its answer asks "BSV:" as in the chain.
    QCOMPARE(commands(), (QStringList{"WSN:000042", "SER:", "UID:", "BSV:", "VER:", "SER:", "BSV:"}));
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER).last(), QString("000042"));
    QVERIFY(m_lx->edtSerialNumber->isHidden() && m_lx->SetSNumButton->isHidden());
}

// The file holds an empty line. The panel sends it (the bytes hold "\r\n\r\n"), while the unit's
// list of firmware lines leaves it out. Once the stream ends the unit goes silent, so
// "PROGRAMMING" can be seen before the unit is allowed to answer.
void TestLX170::firmwareUpload()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x170_v204.dwn";
    const QByteArrayList lines = {":10000000AA", ":10001000BB", "", ":00000001FF"};
    QVERIFY(serial1_test::writeFile(path, lines.join("\r\n") + "\r\n"));
    openOnClock();
    QVERIFY(identifiedOnClock());
    // Once the stream is over the unit keeps quiet until the test lets it
    // answer: the panel shows that it is programming meanwhile.
    connect(m_unit, &Lx170Unit::downloadFinished, this, [this] { m_unit->setSilent(true); });
    m_unit->clearRecords();
    m_log.clear();
    m_txLog.clear();
    chooseFirmwareFile(path);   // and no question about a USB adaptor
    showMisc();
    press(m_lx, "UpdateFileButton");
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Uploading Firmware"));
    QVERIFY(!m_lx->C_DButton->isEnabled());
    // A 1 ms step, so each line's 2 ms spacing shows exactly in the timeline.
    QVERIFY(runUntil([this] { return m_lx->uploading(); }, 2000, 1));
    QVERIFY(!m_lx->PageControl1->isTabVisible(0));
    QVERIFY(!m_lx->UpdateFileButton->isEnabled());
    QVERIFY(runUntil([this] { return m_lx->lblUpload->text() == "Upload Complete"; }, 2000, 1));
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":10001000BB", ":00000001FF"}));
    QVERIFY(m_unit->receivedBytes().contains("DWN:\r\n:10000000AA\r\n:10001000BB\r\n\r\n:00000001FF\r\n"));
    // Every line logged as sent; 2 ms after each, the last one included.
    for (const QByteArray& l : lines) QVERIFY(m_txLog.contains("Tx: " + QString::fromLatin1(l)));
    const QStringList log = timeline(0);
    const int first = int(log.indexOf(QRegularExpression("line 0 @.*")));
    QVERIFY(first > 0);
    const qint64 start = m_log.at(first).first;
    QCOMPARE(timeline(start).mid(first).filter(QRegularExpression("^(line|finished)")).mid(0, 5),
             (QStringList{"line 0 @0", "line 1 @2", "line 2 @4", "line 3 @6", "finished @8"}));

    // Until the restarted unit answers "UID:" it is being programmed, and
    // Update Firmware waits.
    QVERIFY(m_clock->run(1000));
    // After a second of silence the panel is still programming, with Update Firmware disabled and
    // the unit not identified.
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("PROGRAMMING"));
    textsFitOn(m_lx->MiscSheet);
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Uploading Firmware"));
    QVERIFY(!m_lx->UpdateFileButton->isEnabled());
    QVERIFY(!m_lx->engine()->identified());
    m_unit->setSilent(false);
    QVERIFY(identifiedOnClock());
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
    QVERIFY(!m_lx->lblUpload->isVisible());
    const QStringList after = commands();
    // The last "UID:" starts the chain that identified the unit after the upload, and the four
    // identify commands follow it in order.
    const int uid = int(after.lastIndexOf("UID:"));
    QVERIFY(uid > 0);
    QCOMPARE(after.mid(uid, 4), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
}

// Four ways the upload stops before any firmware line is taken: the unit refuses "DWN:", leaves it
// unanswered, the chosen file holds no firmware lines, or the file dialog is cancelled.
void TestLX170::firmwareUploadStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refused") << "refused";
    QTest::newRow("unanswered") << "unanswered";
    QTest::newRow("no firmware file") << "binary";
    QTest::newRow("dialog cancelled") << "cancelled";
}

// The message-box handlers are set inside the file dialog's handler, so they wait for the box that
// opens after it. Every row ends in normal communication with Connect enabled and no firmware line
// taken; "DWN:" goes out once, and only in the refused and unanswered rows.
void TestLX170::firmwareUploadStopped()
{
    QFETCH(QString, how);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x170_v205.dwn";
    QVERIFY(serial1_test::writeFile(path, how == "binary" ? QByteArray("\x7f" "ELF\x01\x00\x00", 7)
                                                           : QByteArray(":00000001FF\r\n")));
    attachUnit();
    if (how == "refused") m_unit->download = Lx170Unit::Download::Refuse;
    if (how == "unanswered") m_unit->download = Lx170Unit::Download::Silent;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    QString message;
    if (how == "cancelled") {
        onNextModal([](QWidget* dlg) { press(dlg, "Cancel"); });
    } else {
        onNextModal([&, path](QWidget* dlg) {
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            press(dlg, "OK");
            if (how == "binary")
                onNextModal([&](QWidget* box) {
                    message = box->findChild<QLabel*>("qt_msgbox_label")->text();
                    press(box, "OK");
                });
            if (how == "refused")
                onNextModal([&](QWidget* box) {
                    message = box->findChild<QLabel*>("Label2")->text();
                    press(box, "OKBtn");
                });
        });
    }
    showMisc();
    press(m_lx, "UpdateFileButton");
    if (how == "refused") {
        QVERIFY(runUntil([&] { return !message.isEmpty(); }, 2000));
        QCOMPARE(message, QString("The device has responded with 'NAK:BUSY'."));
    } else if (how == "unanswered") {
        // The unanswered "DWN:" times out once within 6 s of clock time.
        QVERIFY(runUntil([this] { return m_log.size() > 0 && timeline(0).filter("timeout DWN:").size() == 1; },
                         6000));
    } else if (how == "binary") {
        QVERIFY(message.contains("is not a firmware file"));
    }
    QVERIFY(runUntil([this] { return m_lx->C_DButton->isEnabled(); }, 1000));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
    QVERIFY(!m_lx->SDMCheckBox->isHidden());
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
    QCOMPARE(m_unit->firmwareLineCount(), 0);
    QCOMPARE(m_unit->countReceived("DWN:"), how == "refused" || how == "unanswered" ? 1 : 0);
    QVERIFY(cycleOnClock());   // polling goes on
}

void TestLX170::ackMidStreamFails()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x170_v206.dwn";
    QVERIFY(serial1_test::writeFile(path, ":1\r\n:2\r\n:3\r\n:4\r\n:00000001FF\r\n"));
    // With a five-line file and ackDuringDownload set to 2, the upload must show "Upload Failed"
    // within 3 s of clock time.
    attachUnit()->ackDuringDownload = 2;
    openOnClock();
    QVERIFY(identifiedOnClock());
    chooseFirmwareFile(path);
    showMisc();
    press(m_lx, "UpdateFileButton");
    QVERIFY(runUntil([this] { return m_lx->lblUpload->text() == "Upload Failed"; }, 3000, 1));
    // The unit's second "ACK:" came after line 2: no line followed it.
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":1", ":2"}));
    // The unit is identified again all the same.
    QVERIFY(identifiedOnClock());
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
}

// The panel is closed from the progress handler when index 3 is reported, and m_lx is checked
// there since the panel may be gone. QTRY_VERIFY waits in real time for it to be deleted, then 200
// ms of clock run on. The launcher gets one panel-state message, and the unit holds at most three
// lines.
void TestLX170::closeMidStream()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x170_v207.dwn";
    QByteArray file;
    for (int i = 0; i < 50; ++i) file += ":10" + QByteArray::number(i) + "\r\n";
    QVERIFY(serial1_test::writeFile(path, file));
    openOnClock();
    QVERIFY(identifiedOnClock());
    connect(m_lx->upload(), &FirmwareLineUpload::progress, this, [this](int index, int, double) {
        if (index == 3 && m_lx) m_lx->close();
    });
    chooseFirmwareFile(path);
    showMisc();
    press(m_lx, "UpdateFileButton");
    QVERIFY(runUntil([this] { return !m_lx || !m_lx->isVisible(); }, 3000, 1));
    QTRY_VERIFY(m_lx.isNull());   // the panel freed itself
    QVERIFY(m_clock->run(200, 1));
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QVERIFY(m_unit->firmwareLineCount() <= 3);
}

VOK_TEST_MAIN(TestLX170)
} // namespace tst_lx170

#include "tst_lx170.moc"
