// The TESSEL-VQ panel on a simulated meter over a pseudo-terminal. Checks
// what goes over the wire, byte for byte and in order, what the Status page
// shows of the status reply (in and out of factory mode), how the Options
// page and the options record map both ways, what the user's actions send,
// the baud change, and the hex upload with its file checks, questions and
// pacing. A few cases open the panel as the launcher does, from TESSELVQ.vok
// in real time; the rest make it in process on a hand-driven clock, where a
// four-second reply time-out costs nothing and times are exact.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/tesselvq/tesselvq.h"
#include "platform/store/registry.h"
#include "sim/models/tesselvq.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include "common/modal.h"
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_tesselvq {

namespace {

// The port number the pseudo-terminal is opened as and the panel connects on; baudChange expects
// it in the port text, as in "COM47:57600,8,E,1".
const int kCom = 47;
// The poll period on the clock. identification expects exactly this gap between two successive
// "SRQ:" polls, and threeMissedPollsClose steps the clock by it.
const int kTick = 500;
// How long an unanswered command waits before a time-out line is logged. threeMissedPollsClose
// expects time-outs at 4000, 8000 and 12000 ms. statusToPage runs this long plus one tick so that
// the time-out of a refused reply reaches the log.
const int kReplyTimeout = 4000;
// Registry key whose "last" value holds the remembered firmware path. init deletes it so each case
// starts with nothing remembered; upload writes it first when a row gives a path.
const QString kFirmwareKey = "\\SOFTWARE\\QUARVEL\\VOK\\TESSELVQ\\firmware";

using serial1_test::press;

// The lamps of the Status page.
const char* const kLamps[] = {"AESLock1", "LowLevelAlarm1", "HighLevelAlarm1", "PhaseAlarm1",
                              "AESLock2", "LowLevelAlarm2", "HighLevelAlarm2", "PhaseAlarm2"};

// Answers the modal windows of one user action in turn, as they come: the
// file dialog (its filter and proposed name are noted, the path typed), the
// standard questions (Yes or No by the script, the text noted) and the
// panel's message box (OK or Cancel, its heading and text noted).
class ModalScript {
public:
    QString path;                  // typed into the file dialog; empty: Cancel
    QStringList questionAnswers;   // "Yes"/"No" for each standard question, in turn
    QStringList boxAnswers;        // "OKBtn"/"CancelBtn" for each message box, in turn
    // Notes in the order the windows came: each file dialog's filters joined by '|', its proposed
    // file name, each question's label text, and each message box as "heading | text", with " |
    // icon" added only when its icon is visible.
    QStringList filters, proposed, questions, boxes;

private:
    // Returns true once the window is answered. It returns false for any window that is neither a
    // QFileDialog nor named "MessageDlg" or "MessageFrm", and touches nothing. The file dialog is
    // recognised by its type and the other two by object name.
    bool answer(QWidget* modal)
    {
        if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
            filters << dlg->nameFilters().join('|');
            auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
            proposed << edit->text();
            // The filter and the proposed name are noted before Cancel, so upload can check them
            // even when no path was scripted.
            if (path.isEmpty()) {
                press(dlg, "Cancel");
                return true;
            }
            edit->setText(path);
            press(dlg, "OK");
        } else if (modal->objectName() == "MessageDlg") {
            questions << modal->findChild<QLabel*>("qt_msgbox_label")->text();
            // A scripted answer is used first. Once the list is used up, the box gets Yes if it
            // has such a button and OK otherwise, so questions nobody scripted are agreed to.
            const QString answer = !questionAnswers.isEmpty() ? questionAnswers.takeFirst()
                                   : modal->findChild<QWidget*>("Yes") ? "Yes" : "OK";
            press(modal, qPrintable(answer));
        } else if (modal->objectName() == "MessageFrm") {
            auto* icon = modal->findChild<QLabel*>("IconImage");
            boxes << modal->findChild<QLabel*>("Label1")->text() + " | " + modal->findChild<QLabel*>("Label2")->text()
                         + (icon && icon->isVisible() ? " | icon" : "");
            // With no answers left the box gets OK. uploadStopped scripts none, so its USB
            // question and the refusal box that follows are both answered with OK.
            press(modal, boxAnswers.isEmpty() ? "OKBtn" : qPrintable(boxAnswers.takeFirst()));
        } else {
            return false;
        }
        return true;
    }

    // The responder is built with the script and hands each window to answer. A ModalScript is
    // therefore declared before the action whose windows it has to answer.
    vok_test::ModalResponder m_responder{[this](QWidget* w) { return answer(w); }};
};

} // namespace

// m_unit, m_panel, m_pty, m_launcher and m_unitId come from the fixture base. The two plug-in
// cases open the panel through createPanel in real time; every other case uses openOnClock.
class TestTESSELVQ : public QObject, public serial1_test::SerialPanelFixture<TesselVqUnit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Through the plug-in's exports, in real time.
    void pluginTables();
    void pagesAsShown();
    // In process, on the hand-driven clock.
    void identification_data();
    void identification();
    void bootstrap();
    void threeMissedPollsClose();
    void statusToPage_data();
    void statusToPage();
    void optionsToControls_data();
    void optionsToControls();
    void controlsToRecord_data();
    void controlsToRecord();
    void actionToCommand_data();
    void actionToCommand();
    void baudChange_data();
    void baudChange();
    void upload_data();
    void upload();
    void uploadStopped_data();
    void uploadStopped();
    void streamInterrupted_data();
    void streamInterrupted();

private:
    // factory opens the panel in factory mode, which shows the calibration, serial-number and
    // settings parts.
    TTESSELVQFrm* openOnClock(bool factory = false);
    // stepMs is passed through to the clock; the upload cases pass 1 so logged times are exact to
    // the millisecond.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // Waits for the identified state and then for two further polls.
    bool identifiedOnClock();
    // Runs until two more polls went by: the unit's present state is shown.
    bool cycleOnClock();
    // Formats m_log as "what @time" strings, with each time taken relative to base.
    QStringList timeline(qint64 base) const;
    // The commands the unit received since its records were cleared, polls left out.
    QStringList commands() const;
    QStringList litLamps() const;
    // Writes content to a named file in VOK_TEST_TMP and returns its path, or an empty string when
    // the write failed.
    QString firmwareFile(const QString& name, const QByteArray& content);

    // Made by openOnClock for each case and dropped in cleanup. The panel takes its time from it,
    // so time moves only through run and runUntil.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // A guarded pointer that becomes null once the panel deletes itself; identification waits for
    // this when a unit is refused.
    QPointer<TTESSELVQFrm> m_tv;
    // Pairs of clock time and event, written by the connections made in openOnClock. Cases clear
    // it whenever times should count from a later point.
    QList<std::pair<qint64, QString>> m_log;
};

// Loads the plug-in once for all cases and creates the directory that firmwareFile writes into.
void TestTESSELVQ::initTestCase()
{
    loadPlugin("TESSELVQ.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

// Each case gets a fresh port and starts with no remembered firmware path and no stored port
// settings. The registry checks in upload and baudChange therefore see only what the case itself
// wrote.
void TestTESSELVQ::init()
{
    openPort(kCom);
    TRegistry().DeleteKey(kFirmwareKey);
    TRegistry().DeleteKey("\\SOFTWARE\\QUARVEL\\VOK\\TESSELVQ\\com");
}

void TestTESSELVQ::cleanup()
{
    // tearDown runs first, and the clock is released last, after the log is cleared.
    tearDown();
    m_log.clear();
    m_clock.reset();
}

TTESSELVQFrm* TestTESSELVQ::openOnClock(bool factory)
{
    // A case that needs special unit options attaches its own unit first; otherwise a default unit
    // is attached here.
    if (!m_unit) attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    // The panel gets the clock's time source in place of real time.
    auto* panel = new TTESSELVQFrm(nullptr, factory, m_clock->clock());
    // m_tv is kept for this test's own checks, and m_panel for the fixture helpers such as press
    // and for litLamps.
    m_tv = panel;
    m_panel = panel;
    // Every note is stamped with the clock's present time.
    const auto note = [this](const QString& what) { m_log.append({m_clock->now(), what}); };
    // The connections are made before showAndConnect, so the first "UID:" is logged too. "Tx:
    // UID:" becomes "UID:". "Tx Timeout : SRQ:", with its 13-character prefix cut off, becomes
    // "timeout SRQ:". Other log lines are ignored.
    connect(panel->engine(), &DeviceEngine::logLine, this, [note](const QString& text, int) {
        if (text.startsWith(QLatin1String("Tx: "))) note(text.mid(4));
        else if (text.startsWith(QLatin1String("Tx Timeout : "))) note("timeout " + text.mid(13));
    });
    connect(panel->engine(), &DeviceEngine::linkClosed, this, [note] { note("closed"); });
    connect(panel->engine(), &DeviceEngine::linkOpened, this, [note] { note("opened"); });
    // Each line sent by the upload is noted by its index as "line N", and the end of the stream as
    // "finished" or "failed".
    connect(panel->upload(), &FirmwareLineUpload::progress, this,
            [note](int index, int, double) { note(QString("line %1").arg(index)); });
    connect(panel->upload(), &FirmwareLineUpload::streamFinished, this,
            [note](bool ok) { note(ok ? "finished" : "failed"); });
    serial1_test::showAndConnect(panel, "Studio 2 meter", kCom);
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestTESSELVQ::identifiedOnClock()
{
    // Waits up to 10 s of clock time for CONNECTED, "Normal communication" and at least one poll.
    // Only if that succeeds does it wait for two more polls.
    return runUntil([this] {
        return m_tv->lblStatusDesc->text() == "CONNECTED" && m_tv->CurrentStateLabel->text() == "Normal communication"
               && m_unit->countReceived("SRQ:") > 0;
    }, 10000) && cycleOnClock();
}

bool TestTESSELVQ::cycleOnClock()
{
    // The count is taken when the call is made. For example, with five polls received so far it
    // waits until the seventh arrives.
    const int target = m_unit->countReceived("SRQ:") + 2;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target; }, 12000);
}

QStringList TestTESSELVQ::timeline(qint64 base) const
{
    QStringList list;
    // For example, an entry ("SRQ:", 12500) with base 12500 becomes "SRQ: @0". With base 0 the
    // same entry becomes "SRQ: @12500".
    for (const auto& [at, what] : m_log) list << QString("%1 @%2").arg(what).arg(at - base);
    return list;
}

QStringList TestTESSELVQ::commands() const
{
    QStringList out;
    // Only lines that are exactly "SRQ:" are dropped. Every other line, repeats included, stays in
    // the order it was received.
    for (const QString& l : m_unit->receivedLines())
        if (l != "SRQ:") out << l;
    return out;
}

QStringList TestTESSELVQ::litLamps() const
{
    QStringList lit;
    // A lamp counts as lit when its TzLed reports Enabled. The result keeps kLamps order so it
    // compares directly with the "lit" column.
    for (const char* name : kLamps)
        if (m_panel->findChild<TzLed*>(name)->Enabled()) lit << name;
    return lit;
}

QString TestTESSELVQ::firmwareFile(const QString& name, const QByteArray& content)
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/" + name;
    // upload checks this result with QVERIFY before using the path.
    if (!serial1_test::writeFile(path, content)) return QString();
    return path;
}

// ---------------------------------------------------------------- through the plug-in

void TestTESSELVQ::pluginTables()
{
    // m_unitId takes a selector and an in/out integer. Count queries write the count into io and
    // return null; the test expects four units and four products.
    int32_t io = -1;
    QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
    QCOMPARE(io, 4);
    io = -1;
    QCOMPARE(m_unitId(uiProductCount, &io), nullptr);
    QCOMPARE(io, 4);
    const char* const ids[] = {"PV-VQ", "PV-350", "PV-340", "PV-360"};
    // Indexes 0 to 3 each give the same text for unit id and product name, and one shared
    // description.
    for (int32_t i = 0; i < 4; ++i) {
        io = i;
        QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray(ids[i]));
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray("Tessel Meter"));
        QCOMPARE(QByteArray(m_unitId(uiProductName, &io)), QByteArray(ids[i]));
    }
    // Indexes just past either end of the table, 4 and -1, are expected to return null.
    for (int32_t bad : {4, -1}) {
        io = bad;
        QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
    }
    // An unknown selector, 5, is expected to return null and to leave io at its input value of 2.
    io = 2;
    QCOMPARE(m_unitId(5, &io), nullptr);
    QCOMPARE(io, 2);
}

void TestTESSELVQ::pagesAsShown()
{
    // A PV-340 in factory mode with two inputs: every part of every page shows.
    SimModelOptions options;
    // Real time throughout. The unit's status reply is fixed for the whole case, and true opens
    // the panel in factory mode, so the factory-only parts are on the pages too.
    options.uid = "PV-340";
    attachUnit(options)->statusOverride = "21115370FF03";
    QVERIFY(createPanel("Studio 2 meter", true));
    auto* pages = part<QTabWidget>("PageControl1");
    // QTRY polls the label for up to 10 s; waitForMore then waits for two more polls.
    QTRY_COMPARE_WITH_TIMEOUT(text("CurrentStateLabel"), QString("Normal communication"), 10000);
    serial1_test::waitForMore(m_unit, "SRQ:", 2, 15000);
    // The chain goes out in this order, and the first poll follows the serial-number request.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(80).constData());
    QCOMPARE(text("lblFirmware"), QString("V1.07"));
    QCOMPARE(text("lblSerial"), QString("004711"));
    // The serial number is also reported to the launcher, in exactly one message.
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"004711"});

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Screenshots are saved only when VOK_SCREENSHOT_DIR is set; the text-fit check runs on every
    // page in any case.
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const char* page : {"StatusTab", "OptionsTab", "MiscTab"}) {
        pages->setCurrentWidget(part<QWidget>(page));
        QTest::qWait(page == QByteArray("OptionsTab") ? 1500 : 100);   // the options record comes in
        VOK_VERIFY_TEXT_FITS(m_panel);
        if (!dir.isEmpty()) m_panel->grab().save(dir + "/tesselvq-" + page + ".png");
    }
    // Showing the Options page asked for the options record at least once.
    QVERIFY(m_unit->countReceived("OPR:") >= 1);
    QVERIFY(part<QWidget>("SetCalOffsetButton")->isVisible());
    QVERIFY(part<QWidget>("Settings1")->isVisible());
}

// ---------------------------------------------------------------- on the clock

void TestTESSELVQ::identification_data()
{
    // "accepted" means the panel keeps the unit. "selectAndLock" means the input-select button and
    // the front-panel lock label are visible.
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("selectAndLock");
    QTest::newRow("PV-VQ") << "PV-VQ" << true << false;
    QTest::newRow("PV-340") << "PV-340" << true << true;
    // PV-370 and PV-380 are not among the four ids in the plug-in's table, yet are accepted.
    // PV-34, a prefix of PV-340, is refused.
    QTest::newRow("PV-370, not offered, accepted") << "PV-370" << true << false;
    QTest::newRow("PV-380") << "PV-380" << true << false;
    QTest::newRow("PV-34 is no PV-340") << "PV-34" << false << false;
}

void TestTESSELVQ::identification()
{
    QFETCH(QString, uid);
    QFETCH(bool, accepted);
    SimModelOptions options;
    options.uid = uid;
    attachUnit(options);
    ModalScript modals;
    openOnClock();
    // A refused unit: the panel shows its message box within 3 s, then closes itself, which clears
    // the guarded m_tv. Only "UID:" was ever sent, and WM_REDISCOVER is the last message the
    // launcher got.
    if (!accepted) {
        QVERIFY(runUntil([&modals] { return !modals.boxes.isEmpty(); }, 3000));
        QTRY_VERIFY(m_tv.isNull());
        QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\n"));
        // This panel's message box shows no icon.
        QCOMPARE(modals.boxes, QStringList{"The attached device is not of the correct type. | "
                                           "Click 'OK' to return to the Launcher and re-discover devices."});
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
        QCOMPARE(m_launcher->messages.last().msg, unsigned(WM_REDISCOVER));
        return;
    }
    QVERIFY(identifiedOnClock());
    // The chain ends at the serial number; then only polls, 500 ms apart.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nSRQ:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:"}));
    // The poll times are read from the absolute timeline. section('@', 1) takes the time, so "SRQ:
    // @1500" and "SRQ: @2000" give a gap of 500 = kTick.
    const QStringList polls = timeline(0).filter(QRegularExpression("^SRQ: @"));
    QCOMPARE(polls.at(1).section('@', 1).toInt() - polls.at(0).section('@', 1).toInt(), kTick);
    QCOMPARE(m_tv->lblProduct->text(), uid);
    QCOMPARE(m_tv->firmwareVersion(), QString("V1.07"));
    QCOMPARE(m_tv->PageControl1->currentWidget(), m_tv->StatusTab);
    // The Options page is visible. The serial-number and settings parts stay hidden because
    // openOnClock was called without factory mode.
    QVERIFY(m_tv->PageControl1->isTabVisible(1));
    QTEST(m_tv->IpSelButton->isVisible(), "selectAndLock");
    QTEST(m_tv->FPLockLabel->isVisible(), "selectAndLock");
    QVERIFY(m_tv->SetSNumButton->isHidden() && m_tv->Settings1->isHidden());
}

void TestTESSELVQ::bootstrap()
{
    // The unit answers as in bootstrap mode. The chain stops after "VER:", with no "SER:", and
    // then only polls follow.
    attachUnit()->bootstrap = true;
    openOnClock();
    QVERIFY(runUntil([this] { return m_unit->countReceived("SRQ:") >= 3; }, 5000));
    QCOMPARE(m_tv->firmwareVersion(), QString("V:1.00"));
    QCOMPARE(m_tv->lblFirmware->text(), QString("V:1.00"));
    QCOMPARE(m_tv->CurrentStateLabel->text(), QString("BootStrap Mode - press Update Firmware button"));
    // Only the Misc page is left, so the user can reach the firmware upload; both other tabs are
    // hidden.
    QCOMPARE(m_tv->PageControl1->currentWidget(), m_tv->MiscTab);
    QVERIFY(!m_tv->PageControl1->isTabVisible(0) && !m_tv->PageControl1->isTabVisible(1));
    QVERIFY(m_tv->UpdateFileButton->isEnabled());
    // "SRQ:BOOT" answers the poll: nothing times out, nothing else is asked.
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\nVER:\r\nSRQ:\r\nSRQ:\r\nSRQ:\r\n"));
    QVERIFY(timeline(0).filter("timeout").isEmpty());
    QCOMPARE(m_tv->InputGain1->text(), QString("-"));
}

void TestTESSELVQ::threeMissedPollsClose()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    // From here the unit ignores polls. The log is cleared so that its first entry is the next
    // poll.
    m_unit->setSilent("SRQ:", true);
    m_log.clear();
    // Steps of one tick keep the time-out and close entries on whole ticks.
    QVERIFY(runUntil([this] { return !m_tv->engine()->isOpen(); }, 20000, kTick));
    // Each silent poll times out 4000 ms after it was sent, and the next poll goes out at that
    // same moment. The third time-out closes the link, at 3 × 4000 = 12000 ms after the first
    // poll.
    const QStringList log = timeline(m_log.first().first);
    QCOMPARE(log, (QStringList{"SRQ: @0", "timeout SRQ: @4000", "SRQ: @4000", "timeout SRQ: @8000", "SRQ: @8000",
                               "timeout SRQ: @12000", "closed @12000"}));
    // One more tick lets the page show the disconnected state.
    QVERIFY(m_clock->run(kTick));
    QCOMPARE(m_tv->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_tv->CurrentStateLabel->text(), QString("No Communication - press Connect button to reconnect"));
    QCOMPARE(m_tv->C_DButton->Caption(), QString("Connect"));
    QCOMPARE(m_tv->PageControl1->currentWidget(), m_tv->MiscTab);
    QVERIFY(!m_tv->PageControl1->isTabVisible(0));
}

void TestTESSELVQ::statusToPage_data()
{
    QTest::addColumn<QByteArray>("status");   // after "SRQ:"
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("texts");   // gain 1, meter 1, gain 2, meter 2
    QTest::addColumn<QStringList>("lit");
    QTest::addColumn<QString>("selectGlyph");
    QTest::addColumn<QString>("lockGlyph");
    QTest::addColumn<bool>("input2");         // the input-2 parts enabled and red
    QTest::addColumn<QList<int>>("switchesOn");   // mimic switches shown on (1..16), factory mode
    // Shared by the first three rows, which all read the same gains and meter types.
    const QStringList texts{"+6dB", "Standard VU", "+18dB", "HLD PPM/EBU PPM"};
    QTest::newRow("2,1,0,1,5,3,1,0,0,8,0") << QByteArray("21015310080") << false << true << texts
                                           << QStringList{"AESLock1"} << "green" << "white" << true << QList<int>{};
    // In factory mode the settings column belongs to the reply: without it
    // the reply is not taken (what came before it is shown all the same).
    QTest::newRow("the same in factory mode") << QByteArray("21015310080") << true << false << texts
                                              << QStringList{"AESLock1"} << "green" << "white" << true
                                              << QList<int>{};
    QTest::newRow("factory, column 16 = 3") << QByteArray("210153100803") << true << true << texts
                                            << QStringList{"AESLock1"} << "green" << "white" << true
                                            << QList<int>{3, 5, 6, 7, 8, 9, 11, 13};
    QTest::newRow("one input, every alarm") << QByteArray("12315310FF0") << false << true
                                            << QStringList{"+6dB", "Standard VU", "-", "-"}
                                            << QStringList{"AESLock1", "LowLevelAlarm1", "HighLevelAlarm1", "PhaseAlarm1"}
                                            << "red" << "red" << false << QList<int>{};
    QTest::newRow("gain code 7 keeps the text, meter 9") << QByteArray("20077990300") << false << true
                                                         << QStringList{"0dB", "German PPM", "0dB", "HLD PPM/EBU PPM"}
                                                         << QStringList{"LowLevelAlarm2", "HighLevelAlarm2"}
                                                         << "white" << "white" << true << QList<int>{};
}

void TestTESSELVQ::statusToPage()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, factory);
    // A baseline reply that the panel accepts when not in factory mode.
    attachUnit()->statusOverride = "20000000000";   // two inputs, gains 0dB, no alarm
    openOnClock(factory);
    // In factory mode one character is added to the baseline, so that it carries the settings
    // column that factory mode requires and identification succeeds.
    if (factory) m_unit->statusOverride += "0";
    QVERIFY(identifiedOnClock());
    // The reply under test is set only after identification, and the log is cleared so that only
    // time-outs from this reply count.
    m_unit->statusOverride = status;
    m_log.clear();
    QVERIFY(cycleOnClock());
    // A further 4500 ms (reply time-out plus a tick) gives a refused reply time to produce its
    // time-out line.
    QVERIFY(m_clock->run(kReplyTimeout + kTick));
    QFETCH(bool, accepted);
    // A reply counts as accepted exactly when no "timeout SRQ:" entry was logged.
    QCOMPARE(timeline(0).filter("timeout SRQ:").isEmpty(), accepted);
    QVERIFY(m_tv->engine()->isOpen());   // every reply is a line: no poll counts as missed
    QTEST((QStringList{m_tv->InputGain1->text(), m_tv->MeterType1->text(), m_tv->InputGain2->text(),
                       m_tv->MeterType2->text()}),
          "texts");
    QTEST(litLamps(), "lit");
    QTEST(TTESSELVQFrm::GlyphOf(m_tv->IpSelButton), "selectGlyph");
    QTEST(TTESSELVQFrm::GlyphOf(m_tv->FPLockButton), "lockGlyph");
    QFETCH(bool, input2);
    QCOMPARE(m_tv->Clear2Button->isEnabled(), input2);
    QCOMPARE(m_tv->InputGain2Label->isEnabled(), input2);
    // Phase alarm 2's lamp is red when input 2 is in use and white otherwise.
    QCOMPARE(m_tv->PhaseAlarm2->LEDColor(), input2 ? TzLed::lctRed : TzLed::lctWhite);
    QCOMPARE(m_tv->LinkChan->isEnabled(), input2);
    QCOMPARE(m_tv->LoAlmTout[1]->isEnabled(), input2);
    QList<int> on;
    // SwitchShownOn takes 0 to 15; the index is noted as 1 to 16 to match the "switchesOn" column.
    for (int i = 0; i < 16; ++i)
        if (m_tv->SwitchShownOn(i)) on << i + 1;
    QTEST(on, "switchesOn");
}

void TestTESSELVQ::optionsToControls_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("meter1");
    QTest::addColumn<int>("inputs");
    // Input 1, then input 2: lo A, hi A, lo D, hi D, lo t, hi t, phase t,
    // stereo, auto clear, indication.
    QTest::addColumn<QList<int>>("input1");
    QTest::addColumn<QList<int>>("input2");
    QTest::addColumn<bool>("linked");
    // The input-2 part of the record, shared by every row.
    const QByteArray second = "1202120200000019006400" "09";
    QTest::newRow("meter code 0") << QByteArray("0C0C0C0C0064001900640002") + second << 0 << 2
                                  << QList<int>{-18, -18, -18, -18, 20, 5, 20, 1, 0, 0}
                                  << QList<int>{-36, 12, -36, 12, 0, 5, 20, 0, 1, 2} << false;
    QTest::newRow("German PPM on input 1") << QByteArray("0C0C0C0C0064001900640002") + second << 7 << 2
                                           << QList<int>{-21, -21, -21, -21, 20, 5, 20, 1, 0, 0}
                                           << QList<int>{-36, 12, -36, 12, 0, 5, 20, 0, 1, 2} << false;
    QTest::newRow("linked: input 2 follows input 1")
        << QByteArray("0C0C0C0C006400190064") + "0016" + second << 0 << 2
        << QList<int>{-18, -18, -18, -18, 20, 5, 20, 1, 0, 1} << QList<int>{-18, -18, -18, -18, 20, 5, 20, 1, 0, 1}
        << true;
    // With one input the link bit means nothing and input 2 is not read.
    QTest::newRow("one input") << QByteArray("0C0C0C0C006400190064") + "0016" + second << 0 << 1
                               << QList<int>{-18, -18, -18, -18, 20, 5, 20, 1, 0, 1}
                               << QList<int>{-36, 12, -36, 12, 0, 0, 0, 0, 0, 2} << false;
}

void TestTESSELVQ::optionsToControls()
{
    QFETCH(QByteArray, record);
    QFETCH(int, meter1);
    QFETCH(int, inputs);
    attachUnit();
    // The record, the meter type of input 1 and the input count are set on the unit before the
    // panel opens, so the first read already sees them.
    m_unit->record = record;
    m_unit->meter1 = meter1;
    m_unit->inputCount = inputs;
    openOnClock();
    QVERIFY(identifiedOnClock());
    // Records are cleared after identification, so commands() holds only what opening the Options
    // tab sends.
    m_unit->clearRecords();
    m_tv->PageControl1->setCurrentWidget(m_tv->OptionsTab);
    // The read is taken as finished once the engine's queue is empty.
    QVERIFY(runUntil([this] { return m_tv->engine()->queue().isEmpty(); }, 3000));
    QCOMPARE(commands(), QStringList{"OPR:"});
    // Values in the column order given in the data function; each check box becomes 1 or 0 in the
    // integer list.
    const auto shown = [this](int i) {
        return QList<int>{m_tv->LoAlmThrA[i]->value(), m_tv->HiAlmThrA[i]->value(), m_tv->LoAlmThrD[i]->value(),
                          m_tv->HiAlmThrD[i]->value(), m_tv->LoAlmTout[i]->value(), m_tv->HiAlmTout[i]->value(),
                          m_tv->PhTout[i]->value(),    m_tv->Stereo[i]->isChecked(), m_tv->AutoClear[i]->Checked(),
                          m_tv->FPInd[i]->currentIndex()};
    };
    QTEST(shown(0), "input1");
    QTEST(shown(1), "input2");
    QFETCH(bool, linked);
    QCOMPARE(m_tv->LinkChan->Checked(), linked);
    // When linked, input 2's phase time-out is read-only and its indication box is disabled. The
    // indication box is also disabled with a single input.
    QCOMPARE(m_tv->PhTout[1]->isReadOnly(), linked);
    QCOMPARE(m_tv->FPInd[1]->isEnabled(), !linked && inputs == 2);
    // Threshold enabling: a zero time-out disables its thresholds.
    const QList<int> in2 = shown(1);
    // Index 4 is the low time-out and index 5 the high one. With a single input, input 2's
    // thresholds are disabled whatever these values are.
    QCOMPARE(m_tv->LoAlmThrA[1]->isEnabled(), inputs == 2 && in2.at(4) != 0);
    QCOMPARE(m_tv->HiAlmThrD[1]->isEnabled(), inputs == 2 && in2.at(5) != 0);
    QVERIFY(m_tv->LoAlmThrA[0]->isEnabled());
    // Reading sent nothing back.
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList{"OPR:"});
}

void TestTESSELVQ::controlsToRecord_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("meter2");
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("readBack");   // LoAlmThrA0 after the unit's record is read again
    QTest::newRow("defaults") << "defaults" << 0
                              << "OPW:1202120200640019006400" "0a" "1202120200640019006400" "0a" << -36;
    // Typed -59 dB is sent as code 25 and reads back as -57 dB.
    QTest::newRow("-59 dB typed") << "type -59" << 0
                                  << "OPW:190c0c0c00640019006400" "02" "0c0c0c0c00640019006400" "02" << -57;
    // Linked: input 2 takes input 1's values; its codes follow its own
    // reference level (German PPM on input 2), bit 4 goes on input 1 only.
    QTest::newRow("link, German PPM on input 2") << "link" << 7
                                                 << "OPW:0c0c0c0c00640019006400" "12" "0b0b0b0b00640019006400" "02"
                                                 << -18;
    // A time-out of 200 s, the most the spin edit takes, is 1000 units.
    QTest::newRow("time-out 200 s") << "type timeout 200" << 0
                                                << "OPW:0c0c0c0c03e80019006400" "02" "0c0c0c0c00640019006400" "02"
                                                << -18;
}

void TestTESSELVQ::controlsToRecord()
{
    QFETCH(QString, action);
    QFETCH(int, meter2);
    // meter2 selects input 2's meter type, which changes the codes written for input 2 in the
    // linked row.
    attachUnit()->meter2 = meter2;
    openOnClock();
    QVERIFY(identifiedOnClock());
    // The panel's window must be active for the key clicks to reach the spin box.
    QApplication::setActiveWindow(m_tv);
    m_tv->PageControl1->setCurrentWidget(m_tv->OptionsTab);
    QVERIFY(runUntil([this] { return m_tv->engine()->queue().isEmpty(); }, 3000));
    // Records are cleared after the Options read, so from here on only the write and the later
    // re-read are seen.
    m_unit->clearRecords();
    if (action == "defaults") {
        press(m_tv, "DefOptButton");
    } else if (action.startsWith("type ")) {
        // The last word of the action is typed. "type -59" types -59 into LoAlmThrA[0], and "type
        // timeout 200" types 200 into LoAlmTout[0]. selectAll makes the typed text replace the old
        // value, and Return commits it.
        QSpinBox* box = action.contains("timeout") ? m_tv->LoAlmTout[0] : m_tv->LoAlmThrA[0];
        box->selectAll();
        QTest::keyClicks(box, action.section(' ', -1));
        QTest::keyClick(box, Qt::Key_Return);
    } else if (action == "link") {
        QTest::mouseClick(m_tv->LinkChan, Qt::LeftButton);
        QVERIFY(m_tv->LinkChan->Checked());
        QVERIFY(m_tv->LoAlmThrA[1]->isReadOnly() && !m_tv->FPInd[1]->isEnabled());
        // A change on input 1 goes to input 2 as well.
        m_tv->FPInd[0]->setCurrentIndex(2);
        emit m_tv->FPInd[0]->activated(2);
        m_tv->FPInd[0]->setCurrentIndex(0);
        emit m_tv->FPInd[0]->activated(0);
        QCOMPARE(m_tv->FPInd[1]->currentIndex(), 0);
    }
    QVERIFY(commands().isEmpty());   // nothing goes before Save
    press(m_tv, "SaveOptButton");
    // Save sends exactly one "OPW:" within 2 s, and no other command goes out with it.
    QVERIFY(runUntil([this] { return m_unit->countReceived("OPW:") == 1; }, 2000));
    QFETCH(QString, write);
    QCOMPARE(commands(), QStringList{write});
    // Cancel reads the record again. The test waits for that single "OPR:" and an empty queue,
    // then checks the value the unit stored; for example, a typed -59 comes back as -57.
    press(m_tv, "CancelOptButton");
    QVERIFY(runUntil([this] { return m_unit->countReceived("OPR:") == 1 && m_tv->engine()->queue().isEmpty(); }, 3000));
    QTEST(m_tv->LoAlmThrA[0]->value(), "readBack");
}

void TestTESSELVQ::actionToCommand_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("status");   // after "SRQ:", before the action
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("ALC:0") << "Clear1Button" << QByteArray("200000000800") << QStringList{"ALC:0"};
    QTest::newRow("ALC:1") << "Clear2Button" << QByteArray("200000000800") << QStringList{"ALC:1"};
    QTest::newRow("IPS wraps after 2") << "IpSelButton" << QByteArray("220000000800") << QStringList{"IPS:0"};
    QTest::newRow("IPS after 0") << "IpSelButton" << QByteArray("200000000800") << QStringList{"IPS:1"};
    QTest::newRow("FPL:0 when locked 3") << "FPLockButton" << QByteArray("203000000800") << QStringList{"FPL:0"};
    QTest::newRow("FPL:1 when unlocked") << "FPLockButton" << QByteArray("200000000800") << QStringList{"FPL:1"};
    QTest::newRow("MCR: then MCW:+0-8") << "calibrate 0 -8" << QByteArray("200000000800")
                                        << QStringList{"MCR:", "MCW:+0-8"};
    QTest::newRow("MCW:-3+2") << "calibrate -3 2" << QByteArray("200000000800") << QStringList{"MCR:", "MCW:-3+2"};
    QTest::newRow("WSN padded") << "serial 42" << QByteArray("200000000800")
                                << QStringList{"WSN:000042", "SER:", "UID:", "VER:", "SER:"};
    QTest::newRow("WSN same number: SER: only") << "serial 000000" << QByteArray("200000000800")
                                                << QStringList{"SER:"};
}

void TestTESSELVQ::actionToCommand()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, status);
    SimModelOptions options;
    // A PV-340 in factory mode with serial number 000000. Its offset1 of 5 is what the calibration
    // dialog shows in CalOffset0.
    options.uid = "PV-340";
    attachUnit(options)->serial = "000000";
    m_unit->statusOverride = status;
    m_unit->offset1 = 5;
    openOnClock(true);
    QVERIFY(identifiedOnClock());
    QApplication::setActiveWindow(m_tv);
    m_unit->clearRecords();
    // Opening calibration sends "MCR:" first. The two numbers of the action then go into the
    // offsets: "calibrate -3 2" makes the unit receive "MCW:-3+2".
    if (action.startsWith("calibrate ")) {
        m_tv->PageControl1->setCurrentWidget(m_tv->MiscTab);
        press(m_tv, "SetCalOffsetButton");
        QVERIFY(runUntil([this] { return m_tv->engine()->queue().isEmpty(); }, 2000));
        QCOMPARE(m_tv->CalOffset0->value(), 5);   // as the unit reported it
        QVERIFY(m_tv->SaveCalOffsetButton->isVisible());
        m_tv->CalOffset0->setValue(action.section(' ', 1, 1).toInt());
        m_tv->CalOffset1->setValue(action.section(' ', 2, 2).toInt());
        press(m_tv, "SaveCalOffsetButton");
    } else if (action.startsWith("serial ")) {
        m_tv->PageControl1->setCurrentWidget(m_tv->MiscTab);
        press(m_tv, "SetSNumButton");
        QVERIFY(m_tv->edtSerialNumber->isVisible());
        m_tv->edtSerialNumber->clear();
        QTest::keyClicks(m_tv->edtSerialNumber, action.section(' ', 1));
        QTest::keyClick(m_tv->edtSerialNumber, Qt::Key_Return);
        QVERIFY(m_tv->edtSerialNumber->isHidden() && m_tv->SetSNumButton->isHidden());
    } else {
        press(m_tv, qPrintable(action));
    }
    QFETCH(QStringList, sent);
    // First the test waits until at least as many commands as expected have arrived. Then two more
    // polls let any extra command show up before the exact comparison.
    QVERIFY(runUntil([&] { return commands().size() >= sent.size(); }, 3000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), sent);
    // Once the write is acknowledged, the save button is hidden again.
    if (action.startsWith("calibrate ")) QVERIFY(m_tv->SaveCalOffsetButton->isHidden());   // acknowledged
    if (action == "serial 42") QCOMPARE(m_tv->lblSerial->text(), QString("000042"));
}

void TestTESSELVQ::baudChange_data()
{
    QTest::addColumn<int>("listIndex");   // in the settings dialog
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("rate");
    QTest::newRow("57600: B57:, then the port") << 11 << "B57:" << 57600;
    QTest::newRow("14400: at once, nothing sent") << 7 << "" << 14400;
}

void TestTESSELVQ::baudChange()
{
    QFETCH(int, listIndex);
    QFETCH(QString, word);
    QFETCH(int, rate);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    // Answers the settings dialog that Properties1 opens: picks the given list entry and presses
    // OK.
    serial1_test::onNextModal([listIndex](QWidget* dlg) {
        dlg->findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(listIndex);
        press(dlg, "OKBtn");
    });
    m_tv->Properties1->trigger();
    // For example, "COM47:57600,8,E,1" for list index 11.
    const QString portText = QString("COM%1:%2,8,E,1").arg(kCom).arg(rate);
    // At 57600 the unit must be told first. The port stays at 19200 and the launcher hears nothing
    // until the unit receives "B57:" and the port has switched.
    if (!word.isEmpty()) {
        // The word goes out at the old rate; the port follows the unit's "ACK:".
        QCOMPARE(m_pty->lineSettings().baud, 19200);
        QVERIFY(m_launcher->texts(WM_PORTSETTINGS).isEmpty());
        QVERIFY(runUntil([this] { return m_unit->countReceived("B57:") == 1; }, 2000));
        QVERIFY(runUntil([this, rate] { return m_pty->lineSettings().baud == rate; }, 2000));
        QCOMPARE(m_unit->baudWord, word.toLatin1());
    }
    QCOMPARE(m_pty->lineSettings().baud, rate);
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList{portText});
    {
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\TESSELVQ\\com"));
        // The list index is stored one higher, for example 12 for index 11.
        QCOMPARE(reg.ReadInteger("baudrate", 0), listIndex + 1);
    }
    QVERIFY(cycleOnClock());
    // Only the baud word went out, and the engine stays identified, so no new identification was
    // run.
    QCOMPARE(commands(), word.isEmpty() ? QStringList() : QStringList{word});
    QVERIFY(m_tv->engine()->identified());
}

void TestTESSELVQ::upload_data()
{
    QTest::addColumn<QString>("version");    // what the unit reports to "VER:"
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("last");       // the remembered path
    QTest::addColumn<QString>("boxAnswer");  // to the USB question
    QTest::addColumn<QStringList>("questionAnswers");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("lastOffered");
    QTest::addColumn<QStringList>("questions");   // the beginnings of the questions asked
    QTest::addColumn<int>("pause");               // ms after each line; -1: nothing sent
    // The same three-record content is used by every row except the empty file.
    const QByteArray hex = ":0400000001020304F2\r\n:0400100005060708D2\r\n:00000001FF\r\n";
    const QString hexFilter = "Firmware Files (*.hex) (*.HEX)";
    const QString hx2Filter = "Firmware Files (*.hx2) (*.HX2)";
    QTest::newRow("V1.07, direct port") << "1.07" << "tessel-vq_107.hex" << hex << "/fw/tessel-vq_106.HEX"
                                        << "CancelBtn" << QStringList{} << hexFilter << false << QStringList{} << 20;
    QTest::newRow("V2.00 through a USB adaptor") << "2.00" << "TESSEL-VQ_200.hx2" << hex << "/fw/tessel-vq_106.hex"
                                                 << "OKBtn" << QStringList{} << hx2Filter << true << QStringList{}
                                                 << 100;
    QTest::newRow("meter.hex asks about its name") << "1.07" << "meter.hex" << hex << "" << "CancelBtn"
                                                   << QStringList{"Yes"} << hexFilter << false
                                                   << QStringList{"meter.hex has a non-standard file name.\n\r"
                                                                  "Quarvel update files for this device start with "
                                                                  "'tessel-vq'."}
                                                   << 20;
    // The mismatched extension is answered No, so nothing is sent at all.
    QTest::newRow("a .hex file for V2.00, refused") << "2.00" << "tessel-vq_107.hex" << hex << "" << "CancelBtn"
                                                    << QStringList{"No"} << hx2Filter << false
                                                    << QStringList{"tessel-vq_107.hex is an illegal file type.\n\r"
                                                                   "Quarvel update files have a *.h2x file name."}
                                                    << -1;
    QTest::newRow("an empty file") << "1.07" << "tessel-vq_empty.hex" << QByteArray() << "" << "CancelBtn"
                                   << QStringList{} << hexFilter << false << QStringList{} << 20;
}

void TestTESSELVQ::upload()
{
    QFETCH(QString, version);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, last);
    QFETCH(int, pause);
    // A row with a remembered path writes it before the panel opens.
    if (!last.isEmpty()) {
        TRegistry reg;
        QVERIFY(reg.OpenKey(kFirmwareKey, true));
        reg.WriteString("last", last);
    }
    const QString path = firmwareFile(file, content);
    QVERIFY(!path.isEmpty());
    SimModelOptions options;
    options.ver = version;
    attachUnit(options);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    m_log.clear();
    ModalScript modals;
    modals.path = path;
    QFETCH(QString, boxAnswer);
    modals.boxAnswers = {boxAnswer};
    QFETCH(QStringList, questionAnswers);
    modals.questionAnswers = questionAnswers;
    m_tv->PageControl1->setCurrentWidget(m_tv->MiscTab);
    // press returns only after every window has been answered, so the checks that follow read the
    // script's notes at once.
    press(m_tv, "UpdateFileButton");

    QTEST(modals.filters.value(0), "filter");
    QFETCH(bool, lastOffered);
    // Whether the file dialog came with a name already filled in.
    QCOMPARE(!modals.proposed.value(0).isEmpty(), lastOffered);
    QFETCH(QStringList, questions);
    QCOMPARE(modals.questions.size(), questions.size());
    for (int i = 0; i < questions.size(); ++i)
        QVERIFY2(modals.questions.at(i).startsWith(questions.at(i)), qPrintable(modals.questions.at(i)));
    // A refused file: no USB question, no command beyond polls, and the panel stays in normal
    // communication.
    if (pause < 0) {
        QVERIFY(modals.boxes.isEmpty());
        QVERIFY(cycleOnClock());
        QCOMPARE(commands(), QStringList());
        QCOMPARE(m_tv->CurrentStateLabel->text(), QString("Normal communication"));
        return;
    }
    QCOMPARE(modals.boxes, QStringList{"Upload Connection Type | Are you using a USB-to-Serial adaptor for this upload?"});
    QCOMPARE(m_tv->CurrentStateLabel->text(), QString("Uploading firmware"));
    QVERIFY(!m_tv->C_DButton->isEnabled());
    QCOMPARE(m_tv->lblUpdateFileName->text(), file);
    {
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(kFirmwareKey));
        QCOMPARE(reg.ReadString("last"), path);
    }
    // Steps of 1 ms make the logged line times exact to the millisecond. Exactly one end entry is
    // expected.
    QVERIFY(runUntil([this] { return timeline(0).filter(QRegularExpression("^(finished|failed)")).size() == 1; },
                     5000, 1));
    QCOMPARE(m_tv->lblUploadFile->text(), QString("Upload Complete"));
    QVERIFY(!m_tv->PageControl1->isTabVisible(0));
    // The lines as the file holds them, CR LF each, right after "DWN:".
    const QByteArray lines = QByteArray(content).replace("\r\n", "\n").replace("\n", "\r\n");
    QVERIFY2(m_unit->receivedBytes().contains("DWN:\r\n" + lines), m_unit->receivedBytes().constData());
    // The pause after each line, then the port is closed and opened again.
    const QStringList log = timeline(0);
    const int first = int(log.indexOf(QRegularExpression("(line 0|closed) @.*")));
    QVERIFY2(first > 0, qPrintable(log.join(", ")));
    QStringList expected;
    const int count = int(FirmwareLineUpload::splitLines(content).size());
    for (int i = 0; i < count; ++i) expected << QString("line %1 @%2").arg(i).arg(i * pause);
    expected << QString("closed @%1").arg(count * pause) << QString("opened @%1").arg(count * pause)
             << QString("finished @%1").arg(count * pause);
    // Times are counted from the first slice entry, and only the expected number of entries is
    // compared.
    QCOMPARE(timeline(m_log.at(first).first).mid(first, expected.size()), expected);
    QCOMPARE(m_tv->CurrentStateLabel->text(), QString("Attempting to connect..."));
    // The restarted unit is identified again.
    QVERIFY(identifiedOnClock());
    const QStringList after = commands();
    QCOMPARE(after.mid(after.indexOf("UID:"), 3), (QStringList{"UID:", "VER:", "SER:"}));
    // The unit took every line of the file.
    QCOMPARE(m_unit->firmwareLineCount(), count);
    QVERIFY(m_tv->PageControl1->isTabVisible(0));
    QVERIFY(m_tv->C_DButton->isEnabled());
}

void TestTESSELVQ::uploadStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << "refused"
                             << "You have attempted to upload new firmware. | The device has responded with 'NAK:BUSY'.";
    QTest::newRow("unanswered") << "unanswered" << "";
    QTest::newRow("bad record checksum") << "checksum" << "line 2: the record's checksum is wrong.";
}

void TestTESSELVQ::uploadStopped()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    const QString path = firmwareFile("tessel-vq_108.hex", how == "checksum" ? ":00000001FF\r\n:0400000001020304F3\r\n"
                                                                            : ":00000001FF\r\n");
    attachUnit();
    // The unit either answers "DWN:" with a refusal or does not answer it at all.
    m_unit->refuseDownload = how == "refused";
    m_unit->silentDownload = how == "unanswered";
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    m_log.clear();
    ModalScript modals;
    modals.path = path;
    m_tv->PageControl1->setCurrentWidget(m_tv->MiscTab);
    press(m_tv, "UpdateFileButton");
    // A bad file is caught before anything is sent: one question, and no USB box.
    if (how == "checksum") {
        QCOMPARE(modals.questions.size(), 1);
        QVERIFY2(modals.questions.first().endsWith(message), qPrintable(modals.questions.first()));
        QVERIFY(modals.boxes.isEmpty());   // no USB question for a file that is not sent
    } else if (how == "refused") {
        // Two boxes in turn: the USB question, then the unit's refusal.
        QVERIFY(runUntil([&] { return modals.boxes.size() == 2; }, 3000));
        QCOMPARE(modals.boxes.last(), message);
    } else {
        // 6 s leaves room for the 4 s reply time-out of "DWN:".
        QVERIFY(runUntil([this] { return !timeline(0).filter("timeout DWN:").isEmpty(); }, 6000));
    }
    // The attempt ends with nothing sent, and the panel carries on.
    QVERIFY(runUntil([this] { return m_tv->C_DButton->isEnabled(); }, 1000));
    QCOMPARE(m_tv->CurrentStateLabel->text(), QString("Normal communication"));
    QVERIFY(m_tv->UpdateFileButton->isEnabled());
    QVERIFY(m_tv->lblUpdateFileName->isHidden());
    QCOMPARE(m_unit->firmwareLineCount(), 0);
    // "DWN:" went out once, except for the bad file, where it was never sent.
    QCOMPARE(m_unit->countReceived("DWN:"), how == "checksum" ? 0 : 1);
    QVERIFY(cycleOnClock());
    QVERIFY(m_tv->engine()->identified());
}

void TestTESSELVQ::streamInterrupted_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("linesTaken");
    // The user's Disconnect between lines: the next write fails. The unit
    // is identified again afterwards all the same.
    QTest::newRow("port closed mid-stream") << "disconnect" << "Upload Failed" << 1;
    // A second "ACK:" from the unit starts no second stream inside the first.
    QTest::newRow("ACK: mid-stream") << "ack" << "Upload Complete" << 4;
}

void TestTESSELVQ::streamInterrupted()
{
    QFETCH(QString, how);
    // Four lines, so there are lines both before and after the point where the stream is
    // interrupted.
    const QString path = firmwareFile("tessel-vq_109.hex",
                                      ":0400000001020304F2\r\n:0400100005060708D2\r\n:0400200005060708C2\r\n:00000001FF\r\n");
    openOnClock();
    QVERIFY(identifiedOnClock());
    // Counts stream starts; a second "ACK:" must not raise it above one.
    int streams = 0;
    connect(m_tv->upload(), &FirmwareLineUpload::streamStarted, this, [&streams] { ++streams; });
    connect(m_tv->upload(), &FirmwareLineUpload::progress, this, [this, how](int index, int, double) {
        if (index != 1) return;
        if (how == "disconnect") m_tv->Disconnect1Click();
        else m_unit->sendRaw("ACK:\r");
    });
    m_unit->clearRecords();
    ModalScript modals;
    modals.path = path;
    m_tv->PageControl1->setCurrentWidget(m_tv->MiscTab);
    press(m_tv, "UpdateFileButton");
    // Waits in 1 ms steps for the result label to show "Upload Complete" or "Upload Failed".
    QVERIFY(runUntil([this] { return m_tv->lblUploadFile->text().startsWith("Upload "); }, 3000, 1));
    QTEST(m_tv->lblUploadFile->text(), "result");
    QCOMPARE(streams, 1);
    QTEST(m_unit->firmwareLineCount(), "linesTaken");
    // Right after the stream the engine is not identified; a full identification then follows.
    QVERIFY(!m_tv->engine()->identified());
    QVERIFY(identifiedOnClock());
    const QStringList after = commands();
    // lastIndexOf picks the chain after the upload rather than the one from the first connection.
    QCOMPARE(after.mid(after.lastIndexOf("UID:"), 3), (QStringList{"UID:", "VER:", "SER:"}));
}

VOK_TEST_MAIN(TestTESSELVQ)
} // namespace tst_tesselvq

#include "tst_tesselvq.moc"
