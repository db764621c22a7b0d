// The K2 panel on a simulated K2 over a pseudo-terminal, on a hand-driven
// clock: the identification chain and a joined batch byte for byte, resends
// and drops, the "Initialising" notice, the surface mirror and its blinking,
// clicks, fader drags and the button-control popup, the device file, the
// plug-in's table and the wrong-unit path; the pages (loads byte for byte,
// unsaved changes, Save buttons, the GPIO table over an invented data file),
// configuration files saved, loaded and refused, both firmware boards with
// their left-out lines and pacing; and the screenshots.
#include "panels/k2mixer/controls/xitrackbar.h"
#include "panels/k2mixer/k2mixer.h"
#include "panels/k2mixer/k2glyphs.h"
#include "framework/controls/basic/tzdivider.h"
#include "framework/controls/xibutton/xibutton.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/k2.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include "common/badfiles.h"
#include "common/hostiletexts.h"
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_k2panel {

namespace {
// Port number used three ways: init opens it, openOnClock shows the panel on it, and the expected
// port-settings text "COM%1:57600,8,E,1" is built from it.
constexpr int kCom = 62;

using serial1_test::onNextModal;
using serial1_test::press;

// A mouse event with the buttons held, sent straight to a part.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    // The global position is mapped from the part's own point, so a handler that reads either the
    // local or the global position sees the same spot; sendEvent delivers at once, so the part has
    // reacted by the time sendMouse returns.
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Device files ("K2_<serial>.ini") and the GPIO data file ("K2_GPI.ini") are looked for under the
// generic config location plus "/vok/ini/"; cleanup removes both names from there after every
// test.
QString configFile(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vok/ini/" + name;
}

// Files under VOK_TEST_TMP, which initTestCase creates once for the whole run.
QString tempFile(const QString& name) { return qEnvironmentVariable("VOK_TEST_TMP") + "/" + name; }

// Answers the next modal windows in turn: "file:<path>" fills a file dialog
// and accepts it; "wait:<ms>|<button>" lets the panel's clock run that long
// with the window up, then presses the button; any other text is the button
// to press. Each box's heading (Label1) and text (Label2) are noted in seen.
void answerModals(QStringList steps, QStringList* seen = nullptr, serial1_test::PanelClock* clock = nullptr)
{
    // An empty list registers no handler, so the next modal window is not answered by this helper.
    if (steps.isEmpty()) return;
    // Each call handles one window only: the first step is taken now and the rest ride in the
    // lambda by value, to be handed on when that window appears.
    QString step = steps.takeFirst();
    onNextModal([step, steps, seen, clock](QWidget* w) mutable {
        // With seen given, each window adds "heading|text"; a window without Label1 contributes
        // its object name, and one without Label2 an empty text. Tests compare whole entries such
        // as "Save Configuration|Save Completed".
        if (seen) {
            const auto* heading = w->findChild<QLabel*>("Label1");
            const auto* text = w->findChild<QLabel*>("Label2");
            seen->append((heading ? heading->text() : w->objectName()) + "|" + (text ? text->text() : QString()));
        }
        // The handler for the following window is registered before this one is answered, so a
        // window opened by this press (the message after a file dialog, say) is already covered.
        answerModals(steps, seen, clock);
        // "wait:2000|OKBtn" parses 2000 from after "wait:" up to the bar, runs 80 steps of 25 ms,
        // then leaves "OKBtn" as the step to carry out.
        if (step.startsWith("wait:")) {
            // QVERIFY here only returns from the lambda; the window is then left unanswered by
            // this step.
            QVERIFY(clock);
            // Opened from inside a reply's handling, the wire cannot settle
            // meanwhile: the clock only moves, what it sets going is looked at
            // after the window.
            for (int ms = step.section('|', 0, 0).mid(5).toInt(); ms > 0; ms -= 25) {
                clock->clock()->advance(25);
                QCoreApplication::processEvents();
            }
            step = step.section('|', 1);
        }
        // The path is typed into the dialog's fileNameEdit and accepted with its OK button, as a
        // user would.
        if (step.startsWith("file:")) {
            w->findChild<QLineEdit*>("fileNameEdit")->setText(step.mid(5));
            press(w, "OK");
        } else {
            // Any other step is a button name, handed on as Latin-1 bytes.
            press(w, step.toLatin1().constData());
        }
    });
}

// Truncates, so a file left by an earlier row is fully replaced; a failed open returns from this
// helper only, and the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An unreadable file gives an empty array, so a later comparison fails instead of the test
// stopping here.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Members used but not declared here (m_unit, m_panel, m_pty, m_launcher, m_unitId, part, press
// helpers) come from the fixture base; QTest runs each private slot as a test, with init before
// and cleanup after it, and fills the _data slots' rows first.
class TestK2Panel : public QObject, public serial1_test::SerialPanelFixture<K2Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTable();
    void identificationOnTheWire_data();
    void identificationOnTheWire();
    void joinedBatchHeldToItsLastAnswer();
    void unansweredSentThreeTimesThenDropped();
    void initialisingAsksAgain();
    void bootLoader();
    void unitOfAnotherType_data();
    void unitOfAnotherType();
    void surfaceMirrorsTheDesk();
    void blinkOnTheClock();
    void clicksSendCommands();
    void faderDrag();
    void popupFromPresses();
    void deviceFile();
    void unsafeSerialNamesNoFile();
    void propertiesTogglesThePort();
    void hoverFrameIsAnOverlay();
    void pageLoadWatchdog_data();
    void pageLoadWatchdog();
    void channelPageLoadAndLeave();
    void channelSelectSetupOfStrip3();
    void systemPageLoadAndSaveAll();
    void gpioPageFromTheDataFile();
    void gpioLoadWatched();
    void configurationSavedAndLoaded();
    void craftedConfigurationRefused();
    void hostileIdentityShownAsText_data();
    void hostileIdentityShownAsText();
    void badConfigurationFiles_data();
    void badConfigurationFiles();
    void saveWithoutFaderInterlock();
    void loadStepRefusedStopsTheLoad();
    void infoPageActions();
    void firmwareBoards_data();
    void firmwareBoards();
    void firmwareRefusedOrUnconfirmed_data();
    void firmwareRefusedOrUnconfirmed();
    void screenshots();

private:
    // Builds a panel on a fresh hand-driven clock; extra options reach the simulated unit only
    // when no unit is attached yet.
    TK2Frm* openOnClock(const QStringList& options = {});
    bool identified();
    // Advances the panel's clock by ms; the result is checked with QVERIFY throughout.
    bool run(int ms) { return m_clock->run(ms); }
    // Advances the clock until done is true or maxMs has passed; step is handed on to the clock
    // unchanged, 0 by default.
    bool runUntil(const std::function<bool()>& done, int maxMs = 20000, int step = 0)
    {
        return m_clock->runUntil(done, maxMs, step);
    }
    // The queue without the status poll.
    QStringList queued() const
    {
        // Drops "SRQ:1?", the status poll, so tests can compare the commands they caused without
        // timing on the poll.
        QStringList out;
        for (const QString& q : m_k2->engine()->queue())
            if (q != "SRQ:1?") out << q;
        return out;
    }
    // Pair a button shows.
    int pairOf(const char* name) { return part<QWidget>(name)->property("pair").toInt(); }

    // One clock per test: made in openOnClock, released in cleanup after tearDown.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // A QPointer goes null once the panel is deleted, which systemPageLoadAndSaveAll relies on
    // after the second Close.
    QPointer<TK2Frm> m_k2;
    // Filled by the logLine connection made in openOnClock, cleared in cleanup, so each test sees
    // only its own lines.
    QList<std::pair<int, QString>> m_log;   // category, text
};

void TestK2Panel::initTestCase()
{
    // The plug-in is loaded once for the whole run, before any test's init.
    loadPlugin("K2Mixer.vok");
    // Temporary files for configurations and firmware go here; mkpath succeeds whether or not the
    // directory already exists.
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

// The pseudo-terminal port is opened before each test; the simulated unit is attached later, by
// openOnClock or by the test itself.
void TestK2Panel::init() { openPort(kCom); }

void TestK2Panel::cleanup()
{
    // The fixture is torn down before the clock is released, then the device file for serial
    // 0012345 (the default unit's) and the GPIO data file are deleted, so no test inherits
    // another's files.
    tearDown();
    m_log.clear();
    m_clock.reset();
    QFile::remove(configFile("K2_0012345.ini"));
    QFile::remove(configFile("K2_GPI.ini"));
}

TK2Frm* TestK2Panel::openOnClock(const QStringList& options)
{
    // Tests that attach their own unit first (unsafeSerialNamesNoFile, hostileIdentityShownAsText)
    // keep it; the options given here are then not applied.
    SimModelOptions o;
    o.extra = options;
    if (!m_unit) attachUnit(o);
    m_clock = std::make_unique<serial1_test::PanelClock>(25);
    // The panel gets the hand-driven clock, so its timers only move when the test advances it.
    auto* panel = new TK2Frm(nullptr, false, m_clock->clock());
    m_k2 = panel;
    // Both pointers: m_k2 for this test's typed access, m_panel for the fixture's own checks and
    // tear-down.
    m_panel = panel;
    // Each engine log line is kept as (category, text); tests look up pairs such as {0, "Tx:
    // VER:"}.
    connect(panel->engine(), &DeviceEngine::logLine, this,
            [this](const QString& text, int category) { m_log.append({category, text}); });
    serial1_test::showAndConnect(panel, "Studio K2", kCom);
    // From here on the clock advances the engine and the unit together.
    m_clock->follow(panel->engine(), m_unit);
    // A board's erase runs on the unit's own time: the clock waits for it.
    m_clock->waitWhile([this] { return m_unit && m_unit->erasing(); });
    return panel;
}

bool TestK2Panel::identified()
{
    // Identification is taken as done once two "SRQ:" polls have reached the unit: the chain ends
    // in two polls, as identificationOnTheWire checks.
    return runUntil([this] { return m_unit->countReceived("SRQ:") >= 2; });
}

void TestK2Panel::pluginTable()
{
    // The plug-in's table must name the same unit in all three places.
    checkUnitTable("K2-MIXER", "K2-MIXER", "K2-MIXER");
    // Unit-ID requests with an out-of-range index (1, -1) or an unknown selector (5) all return
    // null.
    int32_t io = 1;
    QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
    io = -1;
    QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
    io = 0;
    QCOMPARE(m_unitId(5, &io), nullptr);
}

void TestK2Panel::identificationOnTheWire_data()
{
    // One row per firmware: only 1.35 is run without the fader interlock.
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("interlock");
    QTest::newRow("1.35") << "1.35" << false;
    QTest::newRow("1.36") << "1.36" << true;
    QTest::newRow("2.00") << "2.00" << true;
}

void TestK2Panel::identificationOnTheWire()
{
    QFETCH(QString, firmware);
    QFETCH(bool, interlock);
    // The firmware version the simulated unit reports comes from the "ver=" option.
    openOnClock({"ver=" + firmware});
    // The loading panel is up before any reply has been read.
    QVERIFY(m_k2->LoadingPanel->isVisible());
    QVERIFY(identified());
    // The chain, then the poll; each line with CR LF.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nCHS:3?\r\nCHS:4?\r\nSRQ:1?\r\nSRQ:1?\r\n"),
             m_unit->receivedBytes().left(80).constData());
    QCOMPARE(m_k2->FirmwareVersion, firmware);
    QCOMPARE(m_k2->FirmwareCap->text(), "Firmware: " + firmware);
    QCOMPARE(m_k2->FaderInterlock, interlock);
    QCOMPARE(m_k2->SerialNumber, QString("0012345"));
    // The caption puts "QV" before the serial number; the stored SerialNumber has no prefix.
    QCOMPARE(m_k2->SerialNumberCap->text(), QString("Serial: QV0012345"));
    // The launcher is told the serial number exactly once on identification.
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"0012345"});
    QVERIFY(!m_k2->LoadingPanel->isVisible());
    // "Look" 2 is the connected lamp; propertiesTogglesThePort sees 0 once the port is closed.
    QCOMPARE(m_k2->ConnectedLED->property("Look").toInt(), 2);
    QCOMPARE(m_k2->Connect1->text(), QString("Disconnect"));
    QVERIFY(m_k2->MainFormPanel->isEnabled());
    // Log categories: polls and status lines 3, the rest 0 and 1; lines as received.
    QVERIFY(m_log.contains({0, "Tx: VER:"}));
    QVERIFY(m_log.contains({1, "Rx: VER:" + firmware}));
    QVERIFY(m_log.contains({3, "Tx: SRQ:1?"}));
    // The status line is logged as received, in category 3 with the poll.
    QVERIFY(m_log.contains({3, "Rx: " + QString::fromLatin1(m_unit->status1())}));
}

void TestK2Panel::joinedBatchHeldToItsLastAnswer()
{
    openOnClock();
    QVERIFY(identified());
    // The system batch is one string of queries separated by CR; split it gives the thirteen
    // queries.
    const QStringList queries = k2::SystemBatch().split('\r');
    QCOMPARE(queries.size(), 13);
    // Marked as a system page load, so the answers are taken into the page's data.
    m_k2->Batch.SystemPageLoading = true;
    QStringList headAtRx;
    // At each answer (polls left out) notes whether the joined batch is still at the head of the
    // queue.
    connect(m_k2->engine(), &DeviceEngine::logLine, this, [this, &headAtRx](const QString& text, int) {
        if (!text.startsWith("Rx: ") || text.startsWith("Rx: SRQ:")) return;
        headAtRx << (m_k2->engine()->queue().value(0) == k2::SystemBatch() ? "batch" : "other");
    });
    // Bytes the unit had before the batch; mid(mark) looks only at what the batch sent.
    const int mark = int(m_unit->receivedBytes().size());
    QVERIFY(m_k2->engine()->QueueBatch(queries));
    // Done once the joined entry has left the queue, which happens on the last answer.
    QVERIFY(runUntil([this] { return !m_k2->engine()->queue().contains(k2::SystemBatch()); }));
    // Sent whole, as one line: the unit sees thirteen queries.
    QVERIFY(m_unit->receivedBytes().mid(mark).contains(k2::SystemBatch().toLatin1() + "\r\n"));
    // Every answer was read while the batch stayed at the head; the last let it go.
    QCOMPARE(headAtRx, QStringList(13, "batch"));
    // BootVersion comes from one of the thirteen answers; SystemMarks 1 and 13 are the first and
    // last marks set, and no time-out was logged for the batch.
    QCOMPARE(m_k2->BootVersion, QString("1.02"));
    QVERIFY(m_k2->SystemMarks[1] && m_k2->SystemMarks[13]);
    QVERIFY(!m_log.contains({0, "Tx Timeout : " + k2::SystemBatch()}));
}

void TestK2Panel::unansweredSentThreeTimesThenDropped()
{
    openOnClock();
    QVERIFY(identified());
    // Neither command gets an answer, so both run into time-outs.
    m_unit->setSilent("MFM:", true);
    m_unit->setSilent("TBK:", true);
    m_k2->QueueCommand("MFM:1");
    m_k2->QueueCommand("TBK:1");
    // Counts log lines that equal {0, "Tx Timeout : <head>"} exactly.
    const auto timeouts = [this](const QString& head) {
        return int(std::count(m_log.cbegin(), m_log.cend(), std::pair<int, QString>{0, "Tx Timeout : " + head}));
    };
    // Advanced in 100 ms steps for up to 40 s, until TBK:1 has timed out once.
    QVERIFY(runUntil([&] { return timeouts("TBK:1") == 1; }, 40000, 100));
    // Once TBK:1 is dropped, the poll reaches the wire again.
    QVERIFY(runUntil([this] { return m_unit->receivedBytes().endsWith("SRQ:1?\r\n"); }, 2000));
    // Three sends of the first, then the second goes at its first time-out.
    const QByteArray bytes = m_unit->receivedBytes();
    QCOMPARE(bytes.mid(bytes.indexOf("MFM:1")), QByteArray("MFM:1\r\nMFM:1\r\nMFM:1\r\nTBK:1\r\nSRQ:1?\r\n"));
    // One time-out logged per send of MFM:1, three in all.
    QCOMPARE(timeouts("MFM:1"), 3);
    QVERIFY(m_k2->engine()->isOpen());   // time-outs never close the link
    QCOMPARE(m_k2->ConnectedLED->property("Look").toInt(), 2);
}

void TestK2Panel::initialisingAsksAgain()
{
    openOnClock();
    QVERIFY(identified());
    // The mark and log size taken before the notice, so later checks see only what it caused.
    const int mark = int(m_unit->receivedBytes().size());
    const int rxBefore = int(m_log.size());
    // The notice and a whole status line behind it in one piece: both go.
    m_unit->sendRaw("K2 Mixer Initialising...\r" + m_unit->status1() + "\r");
    // Four "CHS:" in all: two from the first identification and two from the one the notice sets
    // off.
    QVERIFY(runUntil([this] { return m_unit->countReceived("CHS:") >= 4; }));
    QVERIFY(m_unit->receivedBytes().mid(mark).startsWith("UID:\r\nVER:\r\nSER:\r\nCHS:3?\r\nCHS:4?\r\n"));
    // Neither the notice nor a "Rebooted!" line shows in the log after it.
    for (int i = rxBefore; i < m_log.size(); ++i) {
        QVERIFY2(!m_log.at(i).second.contains("Initialising"), qPrintable(m_log.at(i).second));
        QVERIFY(m_log.at(i).second != "Rebooted!");
    }
    // The first line after the notice was the identity reply.
    QStringList rx;
    for (int i = rxBefore; i < m_log.size(); ++i)
        if (m_log.at(i).second.startsWith("Rx: ")) rx << m_log.at(i).second;
    QCOMPARE(rx.value(0), QString("Rx: UID:K2-MIXER"));
    // After the new chain the engine counts as identified again and the lamp is back to connected.
    QVERIFY(m_k2->engine()->identified());
    QCOMPARE(m_k2->ConnectedLED->property("Look").toInt(), 2);
}

void TestK2Panel::bootLoader()
{
    // "boot=1" starts the simulated unit in its boot loader.
    openOnClock({"boot=1"});
    QVERIFY(runUntil([this] { return m_k2->BootstrapMode; }));
    // Three more seconds with only UID: and VER: on the wire: no serial query and no status poll
    // follow in this mode.
    QVERIFY(run(3000));
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\nVER:\r\n"));
    QCOMPARE(m_k2->FirmwareCap->text(), QString("Firmware: BOOTSTRAP MODE"));
    QVERIFY(m_k2->PageControl->isVisible());
    // Index 3 is the info page, the one ShowPage(4, 0) opens elsewhere in this test.
    QCOMPARE(m_k2->PageControl->currentIndex(), 3);
    QVERIFY(!m_k2->MainFormPanel->isVisible());
    // The boot loader takes the output board's firmware and nothing else.
    QStringList enabled;
    for (const char* name : {"UpdateOutputFirmwareButton", "UpdateStereoFirmwareButton", "SaveConfigBtn", "LoadConfigBtn",
                             "FactorySettingsButton", "ChConfReturnBtn"})
        if (part<QWidget>(name)->isEnabled()) enabled << name;
    QCOMPARE(enabled, QStringList{"UpdateOutputFirmwareButton"});
}

void TestK2Panel::unitOfAnotherType_data()
{
    // The second row shows that "K2-MIXER" anywhere in the identity reply is accepted.
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("K1 mixer") << "K1-MIXER" << false;
    QTest::newRow("name inside other text") << "Desk K2-MIXER rev B" << true;
}

void TestK2Panel::unitOfAnotherType()
{
    QFETCH(QString, uid);
    QFETCH(bool, accepted);
    QString heading;
    // The refusal box is answered only in the refused row; it notes the heading and presses OKBtn.
    if (!accepted)
        onNextModal([&](QWidget* box) {
            heading = box->findChild<QLabel*>("Label1")->text();
            press(box, "OKBtn");
        });
    SimModelOptions options;
    options.uid = uid;
    attachUnit(options);
    // createPanel runs on the real event loop, not the hand-driven clock, so the QTRY waits below
    // count in real time.
    QVERIFY(createPanel("Studio K2"));
    if (accepted) {
        // Accepted: the chain goes on to VER: and no rediscovery is asked for.
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->countReceived("VER:") >= 1, 10000);
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 0);
        return;
    }
    // Refused: the panel deletes itself after UID: alone, sends one WM_PANELSTATE, and its last
    // message to the launcher is WM_REDISCOVER.
    QTRY_VERIFY_WITH_TIMEOUT(m_panel.isNull(), 10000);
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(heading, QString("The attached device is not of the correct type."));
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QCOMPARE(m_launcher->messages.last().msg, unsigned(WM_REDISCOVER));
}

void TestK2Panel::surfaceMirrorsTheDesk()
{
    openOnClock();
    QVERIFY(identified());
    // Strip 1 on with its fader up, strip 3 on its second input, strip 5 on
    // its telco input with the fader down, strip 2 on PFL.
    QCOMPARE(pairOf("Ch1OnBtn"), 54);
    QCOMPARE(pairOf("Ch3SelBtn"), 46);
    QCOMPARE(pairOf("Ch3OnBtn"), 54);
    QCOMPARE(pairOf("Ch5OnBtn"), 40);
    QCOMPARE(pairOf("Ch5SelBtn"), 50);
    QCOMPARE(pairOf("Ch2PFLBtn"), 14);
    QCOMPARE(pairOf("Ch4OnBtn"), 58);
    QCOMPARE(pairOf("MonPGMBtn"), 60);
    QCOMPARE(pairOf("MonAUX1Btn"), 6);
    QCOMPARE(pairOf("MonAutoPFLBtn"), 0);
    QCOMPARE(pairOf("GuestAutoPFLBtn"), 2);
    // Faders: up, forced (strip 7), down.
    QCOMPARE(m_k2->FaderImg[0]->y(), 373);
    QCOMPARE(m_k2->FaderImg[6]->y(), 373);
    QCOMPARE(m_k2->FaderImg[6]->property("Tag").toInt(), 1);
    QCOMPARE(m_k2->FaderImg[6]->BitMap(), TK2Frm::FaderPicture(true));
    QCOMPARE(m_k2->FaderImg[1]->y(), 552);
    QCOMPARE(m_k2->FaderImg[1]->BitMap(), TK2Frm::FaderPicture(false));
    // Surface.Channel is indexed by strip number (7 for strip 7), unlike FaderImg, where strip 7
    // is index 6.
    QCOMPARE(int(m_k2->Surface.Channel[7].StripLocked), 1);
    // Every caption on the panel fits its part.
    VOK_VERIFY_TEXT_FITS(m_k2);
    // The desk changes: the next poll shows it.
    m_unit->strips[3].onA = true;
    m_unit->monitors[0].on = false;
    m_unit->sync = 2;
    // Two more polls make sure at least one full reply sent after the change has been read.
    const int polls = m_unit->countReceived("SRQ:");
    QVERIFY(runUntil([&] { return m_unit->countReceived("SRQ:") >= polls + 2; }));
    QCOMPARE(pairOf("Ch4OnBtn"), 56);
    QCOMPARE(pairOf("MonPGMBtn"), 66);
    // The sync setting shows as the Off lamp visible and the On lamp hidden.
    QVERIFY(m_k2->DigOutSyncLEDOff->isVisible());
    QVERIFY(!m_k2->DigOutSyncLEDOn->isVisible());
}

void TestK2Panel::blinkOnTheClock()
{
    openOnClock();
    // Set before identification, so the first status already has strip 1 blinking.
    m_unit->strips[0].telcoA[0] = true;   // strip 1 on with telco A alone: its On blinks
    QVERIFY(identified());
    QList<std::pair<qint64, int>> seen;
    // At every status tick records the clock time and the On button's pair.
    connect(m_k2->engine(), &DeviceEngine::tickStarting, this,
            [this, &seen] { seen.append({m_clock->now(), m_k2->OnBtn[0]->property("pair").toInt()}); });
    // 1300 ms gives four ticks of 325 ms.
    QVERIFY(run(1300));
    QVERIFY(seen.size() >= 4);
    for (int i = 0; i < seen.size(); ++i) {
        // One step a status tick (325 ms), lit and unlit in turn, whether or
        // not the tick sends.
        if (i > 0) QCOMPARE(seen.at(i).first - seen.at(i - 1).first, qint64(325));
        if (i > 0) QVERIFY(seen.at(i).second != seen.at(i - 1).second);
        QVERIFY(seen.at(i).second == 54 || seen.at(i).second == 58);
    }
    // The blink list holds strip numbers; strip 1 is in it.
    QVERIFY(m_k2->Surface.BlinkList.contains(1));
}

void TestK2Panel::clicksSendCommands()
{
    openOnClock();
    QVERIFY(identified());
    // No device file yet: Button Control is off after the serial number.
    QVERIFY(!m_k2->ButtonControl);
    // With Button Control off a left click only asks the desk, "CON:1?", for the popup.
    QTest::mouseClick(m_k2->OnBtn[0], Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(queued(), QStringList{"CON:1?"});   // the popup's query, no command
    QVERIFY(runUntil([this] { return queued().isEmpty(); }));
    // The popup's Button On item shows once the answer is read.
    QVERIFY(m_k2->MenuItem[k2::piButtonOn]->isVisible());

    // Each trigger flips ButtonControl and its menu tick.
    m_k2->ButtonControl1->trigger();
    QVERIFY(m_k2->ButtonControl);
    QVERIFY(m_k2->ButtonControl1->isChecked());
    QTest::mouseClick(m_k2->OnBtn[0], Qt::LeftButton, {}, QPoint(5, 5));   // on: switch off
    QVERIFY(!m_k2->MenuItem[k2::piButtonOn]->isVisible());                 // the press closed the popup
    QTest::mouseClick(m_k2->OnBtn[7], Qt::LeftButton, {}, QPoint(5, 5));   // locked strip: nothing
    QTest::mouseClick(m_k2->SelBtn[7], Qt::LeftButton, {}, QPoint(5, 5));  // nothing either
    QTest::mouseClick(m_k2->PflBtn[7], Qt::LeftButton, {}, QPoint(5, 5));  // PFL still goes
    QTest::mouseClick(m_k2->SelBtn[9], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(m_k2->GlobalBtn[k2::gbAUX1Src], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(m_k2->GlobalBtn[k2::gbMonPGM], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(m_k2->GlobalBtn[k2::gbGuestTB], Qt::LeftButton, {}, QPoint(5, 5));
    // Queued in click order: strip 1 off, PFL of strip 8, strip 10's select with "A" as its
    // channel, AUX 1, monitor PGM, and talkback; the locked strip's On and Sel clicks add nothing.
    QCOMPARE(queued(), (QStringList{"CON:1,0,2", "PFL:8,1", "CHS:A,1", "AUX:1,1", "MON:1,0", "TBK:1"}));
    QVERIFY(runUntil([this] { return queued().isEmpty(); }));
    // The lamps follow only once the desk's next status has been read.
    QVERIFY(runUntil([this] { return pairOf("Ch1OnBtn") == 58 && pairOf("AUX1SrcBtn") == 68; }));
}

void TestK2Panel::faderDrag()
{
    openOnClock();
    QVERIFY(identified());
    m_k2->ButtonControl1->trigger();
    // Strip 2's fader starts down, top at 552.
    TzBitmap* f = m_k2->FaderImg[1];   // strip 2, fader down
    QCOMPARE(f->y(), 552);
    sendMouse(f, QEvent::MouseButtonPress, {14, 22}, Qt::LeftButton, Qt::LeftButton);
    // 180 up would put the top at 372, one above the top position of 373: the move is ignored and
    // the fader stays put.
    sendMouse(f, QEvent::MouseMove, {14, 22 - 180}, Qt::NoButton, Qt::LeftButton);   // 372: refused
    QCOMPARE(f->y(), 552);
    // 145 up gives 552 - 145 = 407.
    sendMouse(f, QEvent::MouseMove, {14, 22 - 145}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f->y(), 407);
    // Let go at 407, the fader goes to the top (373), is tagged forced and sends the force command
    // with 1 last.
    sendMouse(f, QEvent::MouseButtonRelease, {14, 22}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f->y(), 373);
    QCOMPARE(f->property("Tag").toInt(), 1);
    QCOMPARE(queued(), QStringList{"CON:2,2,2,2,2,2,1"});
    // The desk forces it; the next poll shows the forced picture.
    QVERIFY(runUntil([f] { return f->BitMap() == TK2Frm::FaderPicture(true); }));
    QCOMPARE(f->y(), 373);
    // Dragged down past 482 and let go: released.
    sendMouse(f, QEvent::MouseButtonPress, {14, 22}, Qt::LeftButton, Qt::LeftButton);
    // Starting from 373, 110 down gives 483, one past 482.
    sendMouse(f, QEvent::MouseMove, {14, 22 + 110}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(f->y(), 483);
    sendMouse(f, QEvent::MouseButtonRelease, {14, 22}, Qt::LeftButton, Qt::NoButton);
    // Let go there, it falls back to 552 and the force command goes with 0 last.
    QCOMPARE(f->y(), 552);
    QCOMPARE(queued(), QStringList{"CON:2,2,2,2,2,2,0"});
    // With Button Control off a press shows the force item instead of dragging.
    m_k2->ButtonControl1->trigger();
    // Once the poll shows the unforced picture, Button Control is off again and presses no longer
    // drag.
    QVERIFY(runUntil([f] { return f->BitMap() == TK2Frm::FaderPicture(false); }));
    // Pressed at (10, 20) and dragged 120 up: the fader does not move.
    sendMouse(f, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(f, QEvent::MouseMove, {10, -100}, Qt::NoButton, Qt::LeftButton);
    sendMouse(f, QEvent::MouseButtonRelease, {10, -100}, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f->y(), 552);
    k2::TPopupKind none = k2::pkNone;
    // The force item shows by itself, with no popup kind set.
    QCOMPARE(m_k2->PopupKind, none);
    TK2PopupItem* force = m_k2->MenuItem[k2::piForceFader];
    QVERIFY(force->isVisible());
    // Placed from the press: fader x + 10 + 32, and 552 + 20 + 48 = 620.
    QCOMPARE(force->pos(), QPoint(f->x() + 10 + 32, 552 + 20 + 48));
    // Unticked, as the fader is not forced; clicking it sends the force command with 1.
    QVERIFY(!force->Ticked());
    QTest::mouseClick(force, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(queued(), QStringList{"CON:2,2,2,2,2,2,1"});
}

void TestK2Panel::popupFromPresses()
{
    openOnClock();
    QVERIFY(identified());
    m_k2->ButtonControl1->trigger();   // on: only right presses ask
    TzcFancyButton* sel7 = m_k2->SelBtn[6];
    // A right press and release on strip 7's Sel asks for its select state.
    QTest::mousePress(sel7, Qt::RightButton, {}, QPoint(10, 5));
    QTest::mouseRelease(sel7, Qt::RightButton, {}, QPoint(10, 5));
    QCOMPARE(queued(), QStringList{"CHS:7?"});
    TK2PopupItem* a = m_k2->MenuItem[k2::piChannelSelectA];
    TK2PopupItem* b = m_k2->MenuItem[k2::piChannelSelectB];
    TK2PopupItem* lock = m_k2->MenuItem[k2::piLockButton];
    QVERIFY(runUntil([a] { return a->isVisible(); }));
    // Items hang from the press point: button position + press point + kSurfaceAt.
    const QPoint anchor = sel7->pos() + QPoint(10, 5) + TK2Frm::kSurfaceAt;
    QCOMPARE(a->pos(), anchor);
    // Items are stacked 20 pixels apart.
    QCOMPARE(b->pos(), anchor + QPoint(0, 20));
    QCOMPARE(lock->pos(), anchor + QPoint(0, 40));
    QCOMPARE(a->Cap->text(), QString("Stereo Line Input 1"));
    QCOMPARE(b->Cap->text(), QString("Stereo Line Input 2"));
    // Ticks come from the desk's reply: input 1 selected, no lock.
    QVERIFY(a->Ticked() && !b->Ticked() && !lock->Ticked());
    // Strip 7 has no third input item.
    QVERIFY(!m_k2->MenuItem[k2::piChannelSelectC]->isVisible());
    // An item asks for the change, then reads the desk again: the tick follows.
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(5, 5));
    // Each item queues its change followed by the same question again.
    QCOMPARE(queued(), (QStringList{"CHS:7,2,1", "CHS:7?"}));
    QVERIFY(runUntil([lock] { return lock->Ticked(); }));
    // The popup stays open after an item is chosen.
    QVERIFY(a->isVisible());

    // Strip 3: six items; its line state follows the reply.
    m_unit->strips[2].selectMode = 2;
    QTest::mousePress(m_k2->SelBtn[2], Qt::RightButton, {}, QPoint(3, 3));
    QVERIFY(!a->isVisible());   // a press closes the open popup first
    QVERIFY(runUntil([a] { return a->isVisible(); }));
    QStringList shown;
    // Captions as "caption@offset from item A", with "x" when ticked, in MenuItem order, so Lock
    // Button comes first though it is lowest.
    for (TK2PopupItem* item : m_k2->MenuItem)
        if (item->isVisible()) shown << QString("%1@%2%3").arg(item->Cap->text()).arg(item->y() - a->y()).arg(item->Ticked() ? "x" : "");
    QCOMPARE(shown, (QStringList{"Lock Button@100", "Mic Input@0", "Mono Line Input@20x", "Stereo Line Input@40",
                                 "Mono Line Disabled@60x", "Stereo Line Disabled@80"}));
    // LineSelectState is indexed by strip number: 3 for strip 3.
    QCOMPARE(int(m_k2->LineSelectState[3]), 2);
    VOK_VERIFY_TEXT_FITS(m_k2);   // the longest captions fit their items

    // Monitor buttons open 144 pixels left of the press; the background closes.
    TzcFancyButton* ext1 = m_k2->GlobalBtn[k2::gbMonEXT1];
    // Pressed at (20, 10): the item's x is 20 - 144 from the button.
    QTest::mousePress(ext1, Qt::RightButton, {}, QPoint(20, 10));
    TK2PopupItem* on = m_k2->MenuItem[k2::piButtonOn];
    QVERIFY(runUntil([on] { return on->isVisible(); }));
    QCOMPARE(on->pos(), ext1->pos() + QPoint(20 - 144, 10) + TK2Frm::kSurfaceAt);
    // The interlock item sits 40 pixels under Button On.
    QCOMPARE(m_k2->MenuItem[k2::piInterlock]->y(), on->y() + 40);
    // A click on the surface's background at (400, 660) closes the popup and clears its kind.
    QTest::mouseClick(m_k2->MainFormPanel, Qt::LeftButton, {}, QPoint(400, 660));
    QVERIFY(!on->isVisible());
    k2::TPopupKind none = k2::pkNone;
    QCOMPARE(m_k2->PopupKind, none);
}

void TestK2Panel::deviceFile()
{
    openOnClock();
    QVERIFY(identified());
    // The device file is named from the serial number, and the file object exists before any file
    // does.
    const QString path = configFile("K2_0012345.ini");
    QVERIFY(m_k2->DeviceIni);
    QCOMPARE(m_k2->DeviceIni->FileName(), path);
    QVERIFY(!QFile::exists(path));   // made on the first write
    // Turning Button Control on writes the file in CR LF lines: one section, one key.
    m_k2->ButtonControl1->trigger();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[ButtonControl]\r\nBC=True\r\n"));
    f.close();
    // Aliases with one line break each, as the pages store them.
    QVERIFY(m_k2->DeviceIni->WriteString("ChannelAlias", "C10", "Phone\\r\\nIn"));
    QVERIFY(m_k2->DeviceIni->WriteString("MonitorAlias", "M3", "Studio\\nB"));
    // Turning it off again rewrites BC and keeps the alias sections in the order they were
    // written.
    m_k2->ButtonControl1->trigger();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[ButtonControl]\r\nBC=False\r\n[ChannelAlias]\r\nC10=Phone\\r\\nIn\r\n"
                                     "[MonitorAlias]\r\nM3=Studio\\nB\r\n"));
    f.close();
    // Read back by the next serial reply.
    m_k2->QueueCommand("SER:");
    // The label shows the escape turned back into a real CR LF.
    QVERIFY(runUntil([this] { return m_k2->ChAlias[9]->text() == "Phone\r\nIn"; }));
    // BC=False from the file turns Button Control off.
    QVERIFY(!m_k2->ButtonControl);
    // M3 is EXT1's alias; strips and AUX without an entry keep their default names.
    QCOMPARE(m_k2->EXT1Alias->text(), QString("Studio\nB"));
    QCOMPARE(m_k2->ChAlias[0]->text(), QString("Channel 1"));
    QCOMPARE(m_k2->AUX1Alias->text(), QString("AUX 1"));
    // The repeated serial reply tells the launcher a second time.
    QCOMPARE(m_launcher->count(WM_SERIALNUMBER), 2);
}

void TestK2Panel::unsafeSerialNamesNoFile()
{
    SimModelOptions o;
    // A serial number that reads like a path, attached before openOnClock, which then keeps this
    // unit.
    o.ser = "../../x";
    attachUnit(o);
    openOnClock();
    QVERIFY(identified());
    QCOMPARE(m_k2->SerialNumber, QString("../../x"));
    // No device file object is made for this serial number.
    QVERIFY(!m_k2->DeviceIni);
    // The ini directory is either absent or holds no files.
    QVERIFY(!QDir(configFile("")).exists() || QDir(configFile("")).entryList(QDir::Files).isEmpty());
    // Button Control stays as it was and can still be toggled; nothing is written.
    QVERIFY(m_k2->ButtonControl);
    m_k2->ButtonControl1->trigger();
    QVERIFY(!m_k2->ButtonControl);
    // The launcher still gets the serial number as received.
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"../../x"});
}

void TestK2Panel::propertiesTogglesThePort()
{
    openOnClock();
    QVERIFY(identified());
    // The properties dialog offers five rates; index 3 is picked and confirmed.
    onNextModal([](QWidget* dlg) {
        auto* rates = dlg->findChild<QComboBox*>("cbBaudRate");
        QCOMPARE(rates->count(), 5);   // 9600 to 115200
        rates->setCurrentIndex(3);     // 57600
        press(dlg, "OKBtn");
    });
    // The handler above answers the dialog this opens.
    m_k2->Properties1->trigger();
    // Confirmed on an open port: the port closes with the new settings kept,
    // saved and told to the launcher.
    QVERIFY(!m_k2->engine()->isOpen());
    QCOMPARE(m_k2->Connect1->text(), QString("Connect"));
    QCOMPARE(m_k2->ConnectedLED->property("Look").toInt(), 0);
    // Told to the launcher once, as port, rate, data bits, parity and stop bits.
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList{QString("COM%1:57600,8,E,1").arg(kCom)});
    {
        // The registry key is read in its own scope, so it is closed before the test goes on.
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\K2MIXER\\com"));
        QCOMPARE(reg.ReadInteger("baudrate", 0), 12);
    }
    // A second later the surface is still disabled while the port is closed.
    QVERIFY(run(1000));
    QVERIFY(!m_k2->MainFormPanel->isEnabled());
    // Connect opens it again at the new rate; the desk is asked who it is.
    const int uids = m_unit->countReceived("UID:");
    m_k2->Connect1->trigger();
    QVERIFY(m_k2->engine()->isOpen());
    // The pseudo-terminal reports the rate the panel opened it at.
    QCOMPARE(m_pty->lineSettings().baud, 57600);
    QVERIFY(runUntil([&] { return m_unit->countReceived("UID:") > uids; }));
    // Cancelled: nothing changes.
    onNextModal([](QWidget* dlg) { press(dlg, "CancelBtn"); });
    m_k2->Properties1->trigger();
    QVERIFY(m_k2->engine()->isOpen());
    QCOMPARE(m_launcher->count(WM_PORTSETTINGS), 1);
}

void TestK2Panel::hoverFrameIsAnOverlay()
{
    openOnClock();
    QVERIFY(identified());
    TzcFancyButton* on4 = m_k2->OnBtn[3];
    // The glyph before hovering, to compare with after.
    const QImage shared = k2::Glyph(on4->property("pair").toInt());
    // An enter and then a move, as the pointer would arrive over the button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), on4->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(on4, &enter);
    sendMouse(on4, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    QVERIFY(m_k2->HoverFrame->isVisible());
    // The hover frame takes the button's geometry.
    QCOMPARE(m_k2->HoverFrame->geometry(), on4->geometry());
    // The frame is drawn over the button: the glyph that other buttons
    // share is untouched.
    QCOMPARE(k2::Glyph(on4->property("pair").toInt()), shared);
    QCOMPARE(on4->GlyphUp(), shared);
    // Leaving the button hides the frame.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(on4, &leave);
    QVERIFY(!m_k2->HoverFrame->isVisible());
    // One fader at a time: a second fader shows nothing until the first is left.
    TzBitmap* f1 = m_k2->FaderImg[0];
    TzBitmap* f2 = m_k2->FaderImg[1];
    sendMouse(f1, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_k2->HoverFrame->geometry(), f1->geometry());
    sendMouse(f2, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_k2->HoverFrame->geometry(), f1->geometry());
    QCoreApplication::sendEvent(f1, &leave);
    QVERIFY(!m_k2->HoverFrame->isVisible());
    sendMouse(f2, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_k2->HoverFrame->geometry(), f2->geometry());
}

void TestK2Panel::pageLoadWatchdog_data()
{
    // Per row: which page, the query the desk leaves unanswered, and the expected "heading|text".
    QTest::addColumn<bool>("channel");
    QTest::addColumn<QByteArray>("unanswered");
    QTest::addColumn<QString>("message");
    QTest::newRow("channel page") << true << QByteArray("GTB:")
                                  << "Channel Configuration|Loading channel configuration settings failed. Please "
                                     "check COM port settings and connectors and try again.";
    QTest::newRow("system page") << false << QByteArray("MFM:")
                                 << "System Setup|Loading system settings failed. Please check COM port settings and "
                                    "connectors and try again.";
}

void TestK2Panel::pageLoadWatchdog()
{
    QFETCH(bool, channel);
    QFETCH(QByteArray, unanswered);
    QFETCH(QString, message);
    openOnClock();
    QVERIFY(identified());
    // The desk never answers the load's last query: the load never completes.
    m_unit->setSilent(unanswered, true);
    // The hook is wrapped so each re-query is timed; the init-capture copies the old hook before
    // the assignment, so the wrapper calls the page's own query and not itself.
    QList<qint64> requeries;
    std::function<void()>& hook = channel ? m_k2->ChannelRequery : m_k2->SystemRequery;
    hook = [&requeries, this, query = hook] {
        requeries << m_clock->now();
        query();
    };
    QString shown;
    // The failure box is noted as "heading|text" and closed with OKBtn.
    onNextModal([&](QWidget* box) {
        shown = box->findChild<QLabel*>("Label1")->text() + "|" + box->findChild<QLabel*>("Label2")->text();
        press(box, "OKBtn");
    });
    const qint64 start = m_clock->now();
    // Page 1 for strip 3 or page 3, as ShowPage is used throughout: channel page or system page.
    m_k2->ShowPage(channel ? 1 : 3, channel ? 3 : 0);
    QVERIFY(m_k2->LoadingPanel->isVisible());
    // Up to 45 s, in 250 ms steps.
    QVERIFY(runUntil([&] { return !shown.isEmpty(); }, 45000, 250));
    // A round of 50 lamp ticks (12.5 s); two re-queries, given up in the third round.
    QCOMPARE(requeries.size(), 2);
    // Traced: re-queries at 12.5 s and 25 s, the box at 37.5 s, each within the steps' slack.
    QVERIFY(qAbs(requeries.at(0) - start - 12500) <= 250);
    QVERIFY(qAbs(requeries.at(1) - requeries.at(0) - 12500) <= 250);
    QVERIFY(qAbs(m_clock->now() - start - 37500) <= 500);
    QCOMPARE(shown, message);
    // The load flag is cleared and the loading panel hidden once the load is given up.
    QVERIFY(!(channel ? m_k2->Batch.ChannelPageLoading : m_k2->Batch.SystemPageLoading));
    QVERIFY(!m_k2->LoadingPanel->isVisible());
    // Given up: once the entries still queued have had their resends, the
    // load's queries are not asked again.
    QVERIFY(run(20000));
    // Counted after 20 s; 30 s more must not raise it.
    const int asked = m_unit->countReceived(unanswered);
    QVERIFY(run(30000));
    QCOMPARE(m_unit->countReceived(unanswered), asked);
}

void TestK2Panel::channelPageLoadAndLeave()
{
    openOnClock();
    // Telco tally on both inputs of strip 10, before identification so the first status holds it.
    m_unit->strips[9].telcoA[0] = m_unit->strips[9].telcoB[0] = true;
    QVERIFY(identified());
    // Page settings changed after identification; the page load reads them.
    m_unit->strips[9].rma = "1,0,3,1,0";
    m_unit->strips[9].tmr = "1,0,0,1";
    m_unit->strips[9].gtb = "0,1";
    m_unit->strips[9].pflCancel = true;
    int mark = int(m_unit->receivedBytes().size());
    // Strip 10's Conf button opens its channel page.
    QTest::mouseClick(m_k2->ConfBtn[9], Qt::LeftButton, {}, QPoint(5, 5));
    // From the surface: the loading panel over it, the page once filled.
    QVERIFY(m_k2->LoadingPanel->isVisible());
    // The loading panel sits over the surface at (328, 342).
    QCOMPARE(m_k2->LoadingPanel->pos(), QPoint(328, 342));
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible(); }));
    // Nine queries for strip 10 ("A") joined by CR into one line.
    QCOMPARE(m_unit->receivedBytes().mid(mark),
             QByteArray("CHS:A?\rPFL:A?\rCON:A?\rMCH:A?\rRMA:A?\rRMB:A?\rTMR:A?\rFOL:A?\rGTB:A?\r\r\n"));
    QCOMPARE(m_k2->ChannelConfCombo->currentText(), QString("Channel 10"));
    QVERIFY(!m_k2->LoadingPanel->isVisible());
    // The radios and checks below are filled from the strings set on strip 10 above.
    QCOMPARE(m_k2->RemModeRadio->ItemIndex(), 3);
    QCOMPARE(m_k2->StartFuncRadio->ItemIndex(), 1);
    QVERIFY(m_k2->RemOnBtnModeRadio->isEnabled());
    QVERIFY(m_k2->TelcoTallyCheck->isChecked() && m_k2->Timer1Check->isChecked() && !m_k2->Timer2Check->isChecked());
    QVERIFY(m_k2->GTBInp2Check->isChecked() && !m_k2->GTBInp1Check->isChecked());
    QVERIFY(m_k2->PFLBtnCancelCheck->isChecked());
    QVERIFY(!m_k2->PFLBtnTBCheck->isEnabled());
    QCOMPARE(m_k2->RemSetupInpName->text(), QString("Stereo XLR Line"));
    // Nothing is left queued while the page is shown, not even the poll.
    QVERIFY(m_k2->engine()->queue().isEmpty());
    // The tally lamps of the input shown, from the surface status.
    QVERIFY(m_k2->TelcoTallyActiveDisp->property("lit").toBool());
    QVERIFY(!m_k2->AutoTallyActiveDisp->property("lit").toBool());

    // A change, then back to the surface without saving: nothing is sent,
    // the surface is asked for at once, and the next visit reads the desk again.
    m_k2->PFLBtnCancelCheck->click();
    QStringList seen;
    // Cancel in that box leaves without saving.
    answerModals({"CancelBtn"}, &seen);
    mark = int(m_unit->receivedBytes().size());
    press(m_k2, "ChConfReturnBtn");
    QCOMPARE(seen, QStringList{"System Setup|There are unsaved changes. Do you wish to save them?"});
    QVERIFY(m_k2->MainFormPanel->isVisible());
    // Back on the surface, the poll is the only entry queued.
    QCOMPARE(m_k2->engine()->queue(), QStringList{"SRQ:1?"});
    QVERIFY(run(500));
    QVERIFY(m_unit->receivedBytes().mid(mark).startsWith("SRQ:1?\r\n"));
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("PFL:"));
    // A second visit queues strip 10's page queries again.
    QTest::mouseClick(m_k2->ConfBtn[9], Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_k2->engine()->queue().contains(k2::ChannelQueryEntry("A")));

    // A saved change goes out in the page's words.
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->PageControl->isEnabled(); }));
    m_k2->RemoteInputCombo->setCurrentIndex(1);
    // The combo's change handler is called by hand after the index is set.
    m_k2->RemoteInputComboChange();
    m_k2->Timer1Check->click();
    m_k2->StopFuncRadio->Button(1)->click();
    press(m_k2, "ChannelConfSaveAllBtn");
    // Save All queues exactly three commands, in this order.
    QCOMPARE(m_k2->engine()->queue(), (QStringList{"CON:A,2,2,2,0,2,2", "TMR:A,2,1,2,1", "RMB:A,0,1,0,0,0"}));
    QVERIFY(runUntil([this] { return m_k2->engine()->queue().isEmpty(); }));
    // The simulated desk now holds the saved values for strip 10.
    QCOMPARE(m_unit->strips[9].rmb, QByteArray("0,1,0,0,0"));
    QCOMPARE(m_unit->strips[9].tmr, QByteArray("1,1,0,1"));
    QVERIFY(!m_k2->TelcoTallyActiveDisp->property("lit").toBool());   // input 2 has none

    // The alias: two short lines fit the surface label, a long line is refused
    // keystroke by keystroke; saved into the device file under C10.
    m_k2->AliasEdit->setPlainText("Mic\nLeft");
    // The long second line is refused: the text stays as it was.
    m_k2->AliasEdit->setPlainText("Mic\nLeft and much further right");
    QCOMPARE(m_k2->AliasEdit->toPlainText(), QString("Mic\nLeft"));
    // A third line is refused as well.
    m_k2->AliasEdit->setPlainText("A\nB\nC");
    QCOMPARE(m_k2->AliasEdit->toPlainText(), QString("Mic\nLeft"));
    // Saving stores the alias escaped, as backslash-n, and the surface label shows a real line
    // break.
    press(m_k2, "ChannelModeSaveBtn");
    QVERIFY(m_k2->DeviceIni);
    QCOMPARE(m_k2->DeviceIni->ReadString("ChannelAlias", "C10", QString()), QString("Mic\\nLeft"));
    QCOMPARE(m_k2->ChAlias[9]->text(), QString("Mic\nLeft"));
}

void TestK2Panel::channelSelectSetupOfStrip3()
{
    openOnClock();
    QVERIFY(identified());
    // Both set on the desk before the page is opened, so the load reads them.
    m_unit->strips[2].selectMode = 2;
    m_unit->strips[2].onLock = true;
    m_k2->ShowPage(1, 3);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->PageControl->isEnabled(); }));
    // Strip 3 shows a setup button where other strips show a lock check.
    QVERIFY(m_k2->ChSelLockSetupBtn->isVisible() && !m_k2->ChSelLockCheck->isVisible());
    QVERIFY(m_k2->OnLockCheck->isChecked());
    // The setup group replaces the lock group until its OK returns to it.
    press(m_k2, "ChSelLockSetupBtn");
    QVERIFY(m_k2->ChannelSelectSetupGroup->isVisible() && !m_k2->ButtonLockGroup->isVisible());
    QCOMPARE(m_k2->ChannelSelectSetupGroupRadio->ItemIndex(), 2);   // "Mic && Stereo Only"
    // Selecting the fourth option, index 3.
    m_k2->ChannelSelectSetupGroupRadio->Button(3)->click();
    press(m_k2, "ChSelSetupOKBtn");
    QVERIFY(m_k2->ButtonLockGroup->isVisible());
    press(m_k2, "ButtonLockSave");
    // Saving the lock group queues select, PFL and ON setup, in that order.
    QCOMPARE(m_k2->engine()->queue(), (QStringList{"CHS:3,3,3", "PFL:3,2,2,2,0", "CON:3,2,2,2,2,1,2"}));
    QVERIFY(runUntil([this] { return m_k2->engine()->queue().isEmpty(); }));
    QCOMPARE(m_unit->strips[2].selectMode, 3);
}

void TestK2Panel::systemPageLoadAndSaveAll()
{
    openOnClock();
    QVERIFY(identified());
    // Locks set on the desk before the page opens; they show as the EXT2 and split-PFL checks
    // below.
    m_unit->monitors[4].lock = true;
    m_unit->autoPfl[4].lock = true;
    int mark = int(m_unit->receivedBytes().size());
    QTest::mouseClick(m_k2->SysSetupBtn, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(runUntil([this] { return m_k2->SystemPageLoaded; }));
    // The page asks SRQ:2? and then sends the batch as one line.
    QCOMPARE(m_unit->receivedBytes().mid(mark), "SRQ:2?\r\n" + k2::SystemBatch().toLatin1() + "\r\n");
    QVERIFY(m_k2->PageControl->isVisible());
    // Index 2 is the system page.
    QCOMPARE(m_k2->PageControl->currentIndex(), 2);
    QVERIFY(m_k2->SysLockCheck[k2::slMonEXT2]->isChecked());
    QVERIFY(m_k2->SysLockCheck[k2::slSplitPFL]->isChecked());
    QVERIFY(!m_k2->SysLockCheck[k2::slMonPGM]->isChecked());
    QCOMPARE(m_k2->SyncModeRadio->ItemIndex(), 0);
    QCOMPARE(m_k2->MasterSampleRadio->ItemIndex(), 2);
    // Track bar positions are negative numbers.
    QCOMPARE(m_k2->MeterTrackBar->Position(), -5);
    QCOMPARE(m_k2->ButtonTrackBar->Position(), -2);

    // Save All sends the marked groups only, in the page's order.
    m_k2->MeterModeRadio->Button(1)->click();
    m_k2->MonitorSelectCombo->setCurrentIndex(4);
    m_k2->MixModeRadio->Button(1)->click();
    m_k2->SysLockCheck[k2::slMonPGM]->click();
    mark = int(m_unit->receivedBytes().size());
    // The four changes above were made before Save All.
    press(m_k2, "SysSetupSaveAllBtn");
    QVERIFY(runUntil([this] { return m_k2->engine()->queue().isEmpty(); }));
    // Two single lines, then the rest joined by CR into one line.
    QCOMPARE(m_unit->receivedBytes().mid(mark),
             QByteArray("MTR:1,8\r\nMON:5,2,2,1\r\nAUX:1,2,0,2\rAUX:2,2,0,2\rMFM:2,0\rMON:1,2,1,2\rACP:3,2,0\rACP:5,2,1\r"
                        "ACP:1,2,0\rACP:2,2,0\rMON:4,2,0,2\rMON:5,2,1,2\rMON:2,2,0,2\rMON:3,2,0,2\r\n"));
    // The PGM lock check clicked above now holds on the desk.
    QVERIFY(m_unit->monitors[0].lock);
    QCOMPARE(m_unit->mtr, QByteArray("1,5"));

    // Shown again: no query; the values come from what is kept.
    press(m_k2, "ChConfReturnBtn");
    mark = int(m_unit->receivedBytes().size());
    QTest::mouseClick(m_k2->SysSetupBtn, Qt::LeftButton, {}, QPoint(5, 5));
    // The page shows at once from what is kept.
    QVERIFY(m_k2->PageControl->isVisible());
    QVERIFY(run(1000));
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("SRQ:2?"));
    // The title bar's Close returns to the surface; there it closes the panel.
    press(m_k2, "CloseBtn");
    QVERIFY(m_k2 && m_k2->isVisible());
    QVERIFY(m_k2->MainFormPanel->isVisible());
    press(m_k2, "CloseBtn");
    // QTRY_VERIFY allows for the panel going away through the event loop rather than at once.
    QTRY_VERIFY(!m_k2 || !m_k2->isVisible());
}

void TestK2Panel::gpioPageFromTheDataFile()
{
    // The data file is copied in before the panel opens; cleanup deletes it.
    QVERIFY(QFile::copy(QStringLiteral(VOK_K2_FIXTURES "/K2_GPI.ini"), configFile("K2_GPI.ini")));
    openOnClock({"wait=1"});
    QVERIFY(identified());
    QTest::mouseClick(m_k2->GPIOSetupBtn, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible(); }));
    // Opened on pin 1, with its category combo holding two entries.
    QCOMPARE(m_k2->GpioPin, 1);
    QCOMPARE(m_k2->GPIOSelectRadio->ItemIndex(), 0);
    QCOMPARE(m_k2->GPIOComboBox[0]->count(), 2);   // the output categories
    // Pin 2: an input, active low, its first row a function of the file.
    m_k2->GPIOPinCombo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it is
    // emitted by hand.
    emit m_k2->GPIOPinCombo->activated(1);
    // Choosing a pin loads it from the desk behind the loading panel.
    QVERIFY(m_k2->LoadingPanel->isVisible());
    QVERIFY(runUntil([this] { return !m_k2->GpioLoadPending; }));
    QVERIFY(!m_k2->LoadingPanel->isVisible());
    QCOMPARE(m_k2->GPIOSelectRadio->ItemIndex(), 1);
    QVERIFY(!m_k2->GPIOFunctionRadio->isEnabled());
    QCOMPARE(m_k2->GPIOActiveRadio->ItemIndex(), 1);
    QCOMPARE(m_k2->GPIOModeRadio->ItemIndex(), 0);
    QCOMPARE(m_k2->GPIOComboBox[0]->currentText(), QString("Lamps"));
    QCOMPARE(m_k2->GPIOTableSelect[0]->currentText(), QString("Red Lamp"));
    // Row 2's category is left unselected (-1).
    QCOMPARE(m_k2->GPIOComboBox[1]->currentIndex(), -1);
    // A loaded pin is not dirty.
    QVERIFY(!m_k2->GpioDirty);

    // The options of row 1 from its bytes; new choices summed into them.
    press(m_k2, "GPIOOptionsBtn1");
    QVERIFY(m_k2->GPIOOptionGroup->isVisible());
    QCOMPARE(m_k2->GPIOOptionsTitle->text(), QString("Options for Lamps[Red Lamp]"));
    QCOMPARE(m_k2->GPIOOptionCap[1]->text(), QString("Flash, Slow"));
    QCOMPARE(m_k2->GPIOOptionRadio[0]->Items(), (QStringList{"Red", "Green", "Amber"}));
    QCOMPARE(m_k2->GPIOOptionRadio[1]->Items(), (QStringList{"Off", "On"}));
    QCOMPARE(m_k2->GPIOOptionRadio[0]->ItemIndex(), 0);
    // Only as many option radios as the row has are shown.
    QVERIFY(!m_k2->GPIOOptionRadio[2]->isVisible());
    // Second choice in both radios.
    m_k2->GPIOOptionRadio[0]->Button(1)->click();
    m_k2->GPIOOptionRadio[1]->Button(1)->click();
    const int mark = int(m_unit->receivedBytes().size());
    press(m_k2, "GPIOOptionSaveBtn");
    // "GPI:2," followed by the pin's data, padded with 72 '0' characters.
    const QByteArray write = "GPI:2,2400A10600" + QByteArray(72, '0');
    QVERIFY(runUntil([this] { return m_k2->engine()->queue().isEmpty(); }));
    QCOMPARE(m_unit->receivedBytes().mid(mark), write + "\r\n");
    // gpi[1] is pin 2; mid(6) drops the "GPI:2," head.
    QCOMPARE(m_unit->gpi[1], write.mid(6));
    // After saving, the select group shows again.
    QVERIFY(m_k2->GPIOSelectGroup->isVisible());
}

void TestK2Panel::gpioLoadWatched()
{
    openOnClock();
    QVERIFY(identified());
    // The desk never answers GPIO queries.
    m_unit->setSilent("GPI:", true);
    QStringList seen;
    answerModals({"OKBtn"}, &seen);
    QTest::mouseClick(m_k2->GPIOSetupBtn, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_k2->LoadingPanel->isVisible());
    // Up to 60 s in 250 ms steps, until the failure box has been seen.
    QVERIFY(runUntil([&] { return !seen.isEmpty(); }, 60000, 250));
    QCOMPARE(seen.first(), QString("GPIO Configuration|Loading GPIO settings failed. Please check COM port settings and "
                                   "connectors and try again."));
    QVERIFY(!m_k2->LoadingPanel->isVisible());
    QVERIFY(!m_k2->GpioLoadPending);
    // With the pin reset to 0, the next visit loads again.
    QCOMPARE(m_k2->GpioPin, 0);   // the next visit asks again
    // At least one resend went out before the load was given up.
    QVERIFY(m_unit->countReceived("GPI:") >= 2);
}

void TestK2Panel::configurationSavedAndLoaded()
{
    openOnClock();
    QVERIFY(identified());
    // A desk with settings of its own (no strip forced up: a load clears it).
    m_unit->strips[6].forced = false;
    m_unit->strips[3].rma = "1,1,4,0,1";
    m_unit->strips[9].fol = "1,0";
    m_unit->strips[2].selectMode = 2;
    // Adjacent literals are joined: "1800B10102", then 72 zeros.
    m_unit->gpi[4] = "18" "00B10102" + QByteArray(72, '0');
    m_unit->opm = "0";
    m_unit->eep = "1,1";
    m_unit->col = "B,F,C,4,A";
    // The info page, waited on until the system page's data has also loaded.
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString first = tempFile("desk.k2c");
    const QString second = tempFile("again.k2c");
    // Old files removed, so each save writes afresh.
    QFile::remove(first);
    QFile::remove(second);

    QStringList seen;
    // File dialog, then the result box.
    answerModals({"file:" + first, "OKBtn"}, &seen);
    press(m_k2, "SaveConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 2; }, 30000));
    QCOMPARE(seen.last(), QString("Save Configuration|Save Completed"));
    const QByteArray saved = readFile(first);
    // Each saved line is KEY=command, with strip 10 written as "A".
    QVERIFY(saved.contains("CONA=CON:A,0,0,0,0,0,0\r\n"));
    QVERIFY(saved.contains("RMA4=RMA:4,1,1,4,0,1\r\n"));
    QVERIFY(saved.contains("GPI5=GPI:5,0018"));
    QVERIFY(saved.contains("EEP=EEP:1,1\r\n"));
    QVERIFY(saved.contains("FOLA=FOL:A,1,0\r\n"));
    // The page is enabled again after saving.
    QVERIFY(m_k2->PageControl->isEnabled());

    // Into a fresh desk: every stored line in its step, each step once acknowledged.
    K2Unit fresh;
    // Every strip back to a default Strip, and the GPIO, OPM, EEP and colour values to a fresh
    // unit's.
    const K2Unit::Strip blank;
    for (int k = 0; k < 10; ++k) m_unit->strips[k] = blank;
    for (int p = 0; p < 5; ++p) m_unit->gpi[p] = fresh.gpi[p];
    m_unit->opm = fresh.opm;
    m_unit->eep = fresh.eep;
    m_unit->col = fresh.col;
    int mark = int(m_unit->receivedBytes().size());
    seen.clear();
    // First OK to the overwrite warning, then the file.
    answerModals({"OKBtn", "file:" + first}, &seen);
    press(m_k2, "LoadConfigBtn");
    // The load is over when LoadStep is back to 0 and the page is enabled.
    QVERIFY(runUntil([this] { return m_k2->LoadStep == 0 && m_k2->PageControl->isEnabled(); }, 30000));
    QCOMPARE(seen.first(), QString("Load Settings|This will overwrite any existing settings in the desk.\rDo you wish to continue?"));
    // Expected bytes are built from the saved file through the same parsing: each step with lines
    // gives its entry plus CR LF, steps 1 to kLoadSteps.
    const k2::K2ConfigData data = k2::K2ConfigData::fromDocument(IniDocument::fromBytes(saved));
    QByteArray expected;
    for (int step = 1; step <= k2::kLoadSteps; ++step) {
        const k2::LoadEntry e = k2::LoadStepEntry(data, step);
        if (e.lines > 0) expected += e.entry().toLatin1() + "\r\n";
    }
    // Compared with the wire from the mark, for exactly the expected length.
    QCOMPARE(m_unit->receivedBytes().mid(mark, expected.size()), expected);
    QVERIFY(expected.contains("GPI:5,18" "00B10102"));
    // EEP and OPM go in the same step's entry.
    QVERIFY(expected.contains("EEP:1,1\r\rOPM:0\r"));
    // After a load the channel number is reset and the system page must load again.
    QCOMPARE(m_k2->ConfigChannelNumber, 0);
    QVERIFY(!m_k2->SystemPageLoaded);
    // The desk holds the file's values again.
    QCOMPARE(m_unit->strips[3].rma, QByteArray("1,1,4,0,1"));
    QCOMPARE(m_unit->gpi[4], QByteArray("18" "00B10102") + QByteArray(72, '0'));

    // Saved again from the loaded desk: the same file, byte for byte.
    seen.clear();
    answerModals({"file:" + second, "OKBtn"}, &seen);
    press(m_k2, "SaveConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 2; }, 30000));
    QCOMPARE(readFile(second), saved);
}

void TestK2Panel::saveWithoutFaderInterlock()
{
    // Firmware 1.35 has no fader interlock.
    openOnClock({"ver=1.35"});
    QVERIFY(identified());
    QVERIFY(!m_k2->FaderInterlock);
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString path = tempFile("old.k2c");
    QFile::remove(path);
    const int mark = int(m_unit->receivedBytes().size());
    QStringList seen;
    answerModals({"file:" + path, "OKBtn"}, &seen);
    press(m_k2, "SaveConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 2; }, 30000));
    QCOMPARE(seen.last(), QString("Save Configuration|Save Completed"));
    // Without the interlock, FOL: is never asked and the file has no [FOL] section, though ACP:5?
    // still is asked.
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("FOL:"));
    QVERIFY(m_unit->receivedBytes().mid(mark).contains("ACP:5?\r\n"));
    const QByteArray saved = readFile(path);
    QVERIFY(saved.contains("[ACP]") && !saved.contains("[FOL]"));
    QVERIFY(m_k2->engine()->queue().isEmpty());
}

void TestK2Panel::craftedConfigurationRefused()
{
    openOnClock();
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString path = tempFile("crafted.k2c");
    // The PFL value carries " SFD:" after it.
    writeFile(path, "[CHS]\r\nCHS1=CHS:1,0,0\r\n[PFL]\r\nPFL1=PFL:1,0 SFD:\r\n");
    const int mark = int(m_unit->receivedBytes().size());
    QStringList seen;
    // The overwrite warning, the file, then the refusal box.
    answerModals({"OKBtn", "file:" + path, "OKBtn"}, &seen);
    press(m_k2, "LoadConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 3; }));
    QVERIFY(seen.last().startsWith("Load Settings|This file is not a K2 configuration and was not loaded."));
    QVERIFY(run(1000));
    QCOMPARE(m_k2->LoadStep, 0);
    QVERIFY(m_k2->PageControl->isEnabled());
    // Not even the valid CHS line is sent: the file is refused before any line goes out.
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("CHS:1,0,0"));
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("SFD:"));
}


// A file that is not a configuration is refused with the file and the fault
// named, before a line goes to the desk; one cut short is loaded as far as it
// goes and the user is told at the end; the usable ones load whole. Each row
// damages the file a save from the simulated desk has just written.
void TestK2Panel::badConfigurationFiles_data()
{
    QTest::addColumn<QString>("damage");   // a row of damagedCopies, or "from|to" in the saved file
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("said");     // the last message, "" for none after the file dialog
    // The refusal heading and first sentence end in CR, with the reason after it.
    const QString refused = QStringLiteral("Load Settings|This file is not a K2 configuration and was not loaded.\r");
    // Only names and flags are used here; the bytes are made in the test from the real save.
    for (const vok_test::BadFile& f : vok_test::damagedCopies("x")) {
        const QByteArrayView name(f.name);
        // "cut in half" loads as far as it goes, so it counts as usable yet has a message.
        QTest::newRow(f.name) << QString::fromLatin1(f.name) << (f.usable || name == "cut in half")
                              << (f.usable               ? QString()
                                  : name == "cut in half" ? QStringLiteral("Load Settings|bad.k2c held only ")
                                  : name == "empty"       ? refused + "The file holds none of the desk's settings."
                                  : name == "huge"        ? refused + "\"bad.k2c\" cannot be loaded: it holds 52428800 bytes, far "
                                                                      "more than such a file ever does."
                                                          : refused + "\"bad.k2c\" cannot be loaded: it is not a text file.");
    }
    // Each of the three rows changes the CHS3 value so it no longer has the desk's form.
    const QString notADesk = refused + "The value of CHS3 is not a setting of the desk.";
    QTest::newRow("wrong type") << "CHS3=CHS:3,|CHS3=CHS:3,<b>" << false << notADesk;
    QTest::newRow("longer than the layout") << "CHS3=CHS:3,|CHS3=CHS:3,0,0,0,0,0," << false << notADesk;
    QTest::newRow("path-like") << "CHS3=CHS:3,|CHS3=..\\..\\ini\\vok.ini," << false << notADesk;
    // The command after the CR is a line of its own, without a key.
    QTest::newRow("command injected after a CR") << "CHS3=CHS:3,|CHS3=CHS:3,\rSFD:\r\nx=CHS:3," << true << QString();
}

void TestK2Panel::badConfigurationFiles()
{
    QFETCH(QString, damage);
    QFETCH(bool, usable);
    QFETCH(QString, said);
    openOnClock();
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    // A good file is saved first; each row damages that one.
    const QString path = tempFile("bad.k2c");
    QFile::remove(path);
    QStringList seen;
    answerModals({"file:" + path, "OKBtn"}, &seen);
    press(m_k2, "SaveConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 2; }, 30000));
    const QByteArray good = readFile(path);
    QByteArray bytes;
    qint64 hugeSize = 0;
    if (damage.contains('|')) {
        // The text to replace must be in the saved file, or the row would damage nothing.
        QVERIFY(good.contains(damage.section('|', 0, 0).toLatin1()));
        bytes = QByteArray(good).replace(damage.section('|', 0, 0).toLatin1(), damage.section('|', 1).toLatin1());
    } else {
        // The named damaged copy of the good file, with its stated size for the "huge" row.
        for (const vok_test::BadFile& f : vok_test::damagedCopies(good))
            if (damage == QLatin1String(f.name)) {
                bytes = f.bytes;
                hugeSize = f.hugeSize;
            }
    }
    QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));

    const int mark = int(m_unit->receivedBytes().size());
    seen.clear();
    // Without a message only the warning and the file dialog come up; with one, its box too.
    answerModals(said.isEmpty() ? QStringList{"OKBtn", "file:" + path} : QStringList{"OKBtn", "file:" + path, "OKBtn"}, &seen);
    press(m_k2, "LoadConfigBtn");
    QVERIFY(runUntil([&] { return m_k2->LoadStep == 0 && seen.size() == (said.isEmpty() ? 2 : 3); }, 30000));
    // One more second, so a late extra box would be counted.
    QVERIFY(run(1000));
    QCOMPARE(seen.size(), said.isEmpty() ? 2 : 3);
    // startsWith, since the cut-short message goes on past the expected prefix.
    if (!said.isEmpty()) QVERIFY2(seen.last().startsWith(said), qPrintable(seen.last()));
    QCOMPARE(m_k2->LoadStep, 0);
    QVERIFY(m_k2->PageControl->isEnabled());
    const QByteArray wire = m_unit->receivedBytes().mid(mark);
    // CHS:1, reaches the desk in the usable rows only, the cut-short one included.
    QCOMPARE(wire.contains("CHS:1,"), usable);
    // SFD: never goes out, even in the row where it sits on a line of its own.
    QVERIFY(!wire.contains("SFD:"));
    // The load does not change the file: its size is what was written.
    QCOMPARE(QFileInfo(path).size(), hugeSize > 0 ? hugeSize : bytes.size());
}

// What the desk sends for its firmware and serial number is shown as it
// came (the serial number's seven characters), never read as markup.
void TestK2Panel::hostileIdentityShownAsText_data() { vok_test::addHostileTextRows(); }

void TestK2Panel::hostileIdentityShownAsText()
{
    QFETCH(QString, text);
    // The unit is attached and given the text before openOnClock, which keeps it.
    attachUnit();
    m_unit->firmware = text.toLatin1();
    m_unit->serial = text.toLatin1();
    openOnClock();
    // Once the serial query has gone out, half a second more lets its reply be shown.
    QVERIFY(runUntil([this] { return m_unit->countReceived("SER:") > 0; }));
    QVERIFY(run(500));
    QCOMPARE(m_k2->FirmwareCap->text(), "Firmware: " + text);
    // The serial caption takes the first seven characters only.
    QCOMPARE(m_k2->SerialNumberCap->text(), "Serial: QV" + text.left(7));
    // All three identity captions are plain-text labels.
    for (QLabel* l : {m_k2->FirmwareCap, m_k2->SerialNumberCap, m_k2->UIDCap}) QCOMPARE(l->textFormat(), Qt::PlainText);
}

void TestK2Panel::loadStepRefusedStopsTheLoad()
{
    // The simulated desk answers PFL commands with NAK:.
    openOnClock({"refuse=PFL"});
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString path = tempFile("two.k2c");
    // Three steps: one CHS line, two PFL lines, one MTR line.
    writeFile(path, "[CHS]\r\nCHS1=CHS:1,1,0\r\n[PFL]\r\nPFL1=PFL:1,0,1,0,1\r\nPFL2=PFL:2,0,1,0,1\r\n[MTR]\r\nMTR=MTR:1,3\r\n");
    const int mark = int(m_unit->receivedBytes().size());
    QStringList seen;
    answerModals({"OKBtn", "file:" + path, "OKBtn"}, &seen);
    press(m_k2, "LoadConfigBtn");
    QVERIFY(runUntil([&] { return seen.size() == 3; }));
    QCOMPARE(seen.last(), QString("Load Settings|The desk refused a setting (NAK:); the load was stopped."));
    QVERIFY(run(2000));
    // The first step went in; the refused one stopped the load before step 15.
    QVERIFY(m_unit->receivedBytes().mid(mark).startsWith("CHS:1,1,0\r\r\nPFL:1,0,1,0,1\rPFL:2,0,1,0,1\r\r\n"));
    // The MTR step after the refusal is never sent.
    QVERIFY(!m_unit->receivedBytes().mid(mark).contains("MTR:"));
    QCOMPARE(m_k2->LoadStep, 0);
    QVERIFY(m_k2->PageControl->isEnabled());
    QVERIFY(!m_k2->LoadingPanel->isVisible());
}

void TestK2Panel::infoPageActions()
{
    // The unit reports seven zeros as its serial number.
    openOnClock({"ser=0000000"});
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    // Restore Defaults: "SFD:", and 250 ms after its acknowledgement "RST:"; the pages reload.
    QList<std::pair<qint64, QString>> sent;
    // Notes SFD:, RST: and every ACK: with the clock time.
    connect(m_k2->engine(), &DeviceEngine::logLine, this, [&](const QString& text, int) {
        if (text == "Tx: SFD:" || text == "Tx: RST:" || text.startsWith("Rx: ACK:")) sent.append({m_clock->now(), text});
    });
    // Cancelled, nothing is sent within half a second.
    answerModals({"CancelBtn"});
    press(m_k2, "FactorySettingsButton");
    QVERIFY(run(500));
    QVERIFY(sent.isEmpty());
    answerModals({"OKBtn"});
    press(m_k2, "FactorySettingsButton");
    // Steps of 5 ms, so the gap below is measured closely.
    QVERIFY(runUntil([&] { return sent.size() >= 3; }, 3000, 5));
    QCOMPARE(sent.at(0).second, QString("Tx: SFD:"));
    QCOMPARE(sent.at(1).second, QString("Rx: ACK:"));
    QCOMPARE(sent.at(2).second, QString("Tx: RST:"));
    // RST: goes out at least 250 ms after the acknowledgement.
    QVERIFY(sent.at(2).first - sent.at(1).first >= 250);
    QVERIFY(!m_k2->SystemPageLoaded);

    // The serial number: only digits, seven of them with leading zeros.
    QVERIFY(m_k2->SerialNumberGroupBox->isHidden());   // not in factory mode
    // The edit exists in the hidden group box.
    auto* edit = m_k2->findChild<QLineEdit*>("edtSerialNumber");
    QVERIFY(edit && edit->parent() == m_k2->SerialNumberGroupBox);
    // The 'x' is refused; only digits stay.
    QTest::keyClicks(edit, "12x3");
    QCOMPARE(edit->text(), QString("123"));
    const int mark = int(m_unit->receivedBytes().size());
    // Return queues the number padded to seven digits.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_k2->engine()->queue().value(0), QString("WSN:0000123"));
    QVERIFY(runUntil([this, mark] { return m_unit->receivedBytes().mid(mark).contains("WSN:0000123\r\n"); }));
    // An empty edit queues nothing, not even WSN:0000000.
    edit->clear();
    press(m_k2, "SetSerialNumberBtn");
    QVERIFY(!m_k2->engine()->queue().contains("WSN:0000000"));

    // In bootstrap mode the info page cannot be left.
    m_k2->BootstrapMode = true;
    // In bootstrap mode the check returns false, so the tab click leaves the info page showing.
    QVERIFY(!m_k2->ConfirmUnsavedChanges());
    QTest::mouseClick(m_k2->PageControl->tabBar(), Qt::LeftButton, {},
                      m_k2->PageControl->tabBar()->tabRect(0).center());
    QCOMPARE(m_k2->PageControl->currentIndex(), 3);
    m_k2->BootstrapMode = false;
    // Out of bootstrap mode the same click changes pages.
    QTest::mouseClick(m_k2->PageControl->tabBar(), Qt::LeftButton, {},
                      m_k2->PageControl->tabBar()->tabRect(2).center());
    QCOMPARE(m_k2->PageControl->currentIndex(), 2);
}

void TestK2Panel::firmwareBoards_data()
{
    // Per row: which board, whether the USB question is answered yes, and the milliseconds between
    // record lines.
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<int>("gap");
    QTest::newRow("output board, USB") << 1 << true << 50;
    QTest::newRow("output board, direct") << 1 << false << 1;
    QTest::newRow("stereo board, USB") << 2 << true << 150;
}

void TestK2Panel::firmwareBoards()
{
    QFETCH(int, board);
    QFETCH(bool, usb);
    QFETCH(int, gap);
    openOnClock();
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString path = tempFile(board == 1 ? "K2_OUTPUT_v2.dwn" : "k2_stereo_v2.dwn");
    // Seven lines; four are expected to go out.
    writeFile(path, "S00f8000\r\nS1130000AB\r\n\r\nSf00f8ok\r\nS00f9111\r\nS00F8222\r\nS9030000FC\r\n");
    QList<std::pair<qint64, QString>> sent;
    // "xx: " lines are the records left out, logged but not sent.
    connect(m_k2->engine(), &DeviceEngine::logLine, this, [&](const QString& text, int) {
        if (text.startsWith("Tx: ") || text.startsWith("xx: ")) sent.append({m_clock->now(), text});
    });
    QStringList seen;
    // The file, then the USB question: OK for USB, Cancel for direct.
    answerModals({"file:" + path, usb ? "OKBtn" : "CancelBtn"}, &seen);
    const int mark = int(m_unit->receivedBytes().size());
    press(m_k2, board == 1 ? "UpdateOutputFirmwareButton" : "UpdateStereoFirmwareButton");
    // Loading a configuration is blocked while the upload runs.
    QVERIFY(!m_k2->LoadConfigBtn->isEnabled());
    // 1 ms steps, so the gaps between records are measured exactly.
    QVERIFY(runUntil([this] { return m_k2->UploadState == 0; }, 20000, 1));
    QCOMPARE(m_k2->lblUploadFile->text(), QString("Upload Complete"));
    QVERIFY(m_k2->LoadConfigBtn->isEnabled() && m_k2->UpdateStereoFirmwareButton->isEnabled());
    // Left out: the f/8 and f/9 lines and the empty one; an "f" earlier or
    // an upper-case "F" does not count.
    const QList<QByteArray> expectedLines = {"S1130000AB", "Sf00f8ok", "S00F8222", "S9030000FC"};
    QCOMPARE(board == 1 ? m_unit->firmware1 : m_unit->firmware2, expectedLines);
    QVERIFY(m_unit->receivedBytes().mid(mark).startsWith(board == 1 ? "DWN:\r\nS1130000AB\r\nSf00f8ok\r\n"
                                                                   : "DST:\r\nS1130000AB\r\nSf00f8ok\r\n"));
    QStringList logged;
    QList<qint64> at;
    // Identification, poll and page queries are dropped; only the upload's lines remain, and only
    // sent records are timed.
    for (const auto& [t, text] : sent)
        if (text != "Tx: SRQ:1?" && text != "Tx: UID:" && text != "Tx: VER:" && text != "Tx: SER:" && !text.startsWith("Tx: CHS:")
            && text != "Tx: SRQ:2?") {
            logged << text;
            if (text.startsWith("Tx: S")) at << t;
        }
    QCOMPARE(logged, (QStringList{board == 1 ? "Tx: DWN:" : "Tx: DST:", "xx: S00f8000", "Tx: S1130000AB", "Tx: Sf00f8ok",
                                  "xx: S00f9111", "Tx: S00F8222", "Tx: S9030000FC"}));
    // Records go out evenly spaced: 50, 1 or 150 ms for the three rows.
    for (int i = 1; i < at.size(); ++i) QCOMPARE(at.at(i) - at.at(i - 1), qint64(gap));
    // "End": the output board's desk is identified afresh; the stereo board's asks for its status.
    if (board == 1) QVERIFY(runUntil([this] { return m_unit->receivedBytes().mid(m_unit->receivedBytes().lastIndexOf("S9030000FC")).contains("UID:\r\n"); }));
    else QVERIFY(runUntil([this] { return m_unit->receivedBytes().mid(m_unit->receivedBytes().lastIndexOf("S9030000FC")).contains("SRQ:2?\r\n"); }));
    // The path of the last file sent is kept per board.
    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\K2MIXER\\firmware"));
    QCOMPARE(reg.ReadString(board == 1 ? "last_output_firmware" : "last_stereo_firmware"), path);
}

void TestK2Panel::firmwareRefusedOrUnconfirmed_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message");
    // Per row: the unit's options, the expected upload label ("" when hidden), and the expected
    // box ("" for none).
    QTest::newRow("refused") << QStringList{"refuse=DWN"} << QString()
                             << "You have attempted to upload new firmware.|The device has responded with 'NAK:'.";
    QTest::newRow("no End") << QStringList{"end=0"} << QString::fromUtf8("Upload sent \u2013 no confirmation from unit")
                            << QString();
    QTest::newRow("never erased") << QStringList{"erase=-1"} << "Upload Failed" << QString();
}

void TestK2Panel::firmwareRefusedOrUnconfirmed()
{
    QFETCH(QStringList, options);
    QFETCH(QString, label);
    QFETCH(QString, message);
    openOnClock(options);
    QVERIFY(identified());
    m_k2->ShowPage(4, 0);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->SystemPageLoaded; }));
    const QString path = tempFile("k2_output_x.dwn");
    // Two records are enough for every row.
    writeFile(path, "S1130000AB\r\nS9030000FC\r\n");
    QStringList seen;
    // The file, then Cancel to the USB question.
    QStringList steps{"file:" + path, "CancelBtn"};
    // The refusal stays up a while: the request is not made again meanwhile.
    if (!message.isEmpty()) steps << "wait:2000|OKBtn";
    // The clock is passed for the wait step.
    answerModals(steps, &seen, m_clock.get());
    const qint64 start = m_clock->now();
    press(m_k2, "UpdateOutputFirmwareButton");
    // Up to 70 s in 100 ms steps.
    QVERIFY(runUntil([this] { return m_k2->UploadState == 0; }, 70000, 100));
    if (!message.isEmpty()) {
        QVERIFY(runUntil([&] { return seen.size() == 3; }));
        QCOMPARE(seen.last(), message);
        QVERIFY(run(2000));
    }
    // DWN: is sent exactly once, including during the refusal's wait.
    QCOMPARE(m_unit->countReceived("DWN:"), 1);
    if (label.isEmpty()) QVERIFY(!m_k2->lblUploadFile->isVisible());
    else QCOMPARE(m_k2->lblUploadFile->text(), label);
    // The never-erased row ends only after at least 10 × 6000 ms on the clock.
    if (label == "Upload Failed") QVERIFY(m_clock->now() - start >= 10 * 6000);
    // The buttons come back whatever the end.
    QVERIFY(m_k2->UpdateOutputFirmwareButton->isEnabled() && m_k2->SaveConfigBtn->isEnabled());
}

void TestK2Panel::screenshots()
{
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Skipped unless a directory is given.
    if (dir.isEmpty()) QSKIP("VOK_SCREENSHOT_DIR not set");
    QDir().mkpath(dir);
    openOnClock();
    // Strip 1 blinks in the first picture.
    m_unit->strips[0].telcoA[0] = true;
    QVERIFY(identified());
    QVERIFY(m_k2->grab().save(dir + "/k2-surface.png"));
    m_unit->strips[2].selectMode = 2;
    QTest::mousePress(m_k2->SelBtn[2], Qt::RightButton, {}, QPoint(20, 12));
    QVERIFY(runUntil([this] { return m_k2->MenuItem[k2::piLockButton]->isVisible(); }));
    QVERIFY(m_k2->grab().save(dir + "/k2-popup.png"));
    // Closed before the pages are shown.
    m_k2->HidePopup();

    // The four pages, and the GPIO options of a row.
    QFile::remove(configFile("K2_GPI.ini"));
    QVERIFY(QFile::copy(QStringLiteral(VOK_K2_FIXTURES "/K2_GPI.ini"), configFile("K2_GPI.ini")));
    m_unit->strips[2].rma = "1,0,1,1,0";
    // Channel page of strip 3, GPIO page, system page and info page, each once ready; the GPIO
    // row's options are shown and then cancelled.
    m_k2->ShowPage(1, 3);
    QVERIFY(runUntil([this] { return m_k2->PageControl->isVisible() && m_k2->PageControl->isEnabled(); }));
    VOK_VERIFY_TEXT_FITS(m_k2);
    QVERIFY(m_k2->grab().save(dir + "/k2-channel.png"));
    m_k2->ShowPage(2, 2);
    QVERIFY(runUntil([this] { return !m_k2->GpioLoadPending && m_k2->PageControl->isEnabled(); }));
    VOK_VERIFY_TEXT_FITS(m_k2);
    QVERIFY(m_k2->grab().save(dir + "/k2-gpio.png"));
    press(m_k2, "GPIOOptionsBtn1");
    VOK_VERIFY_TEXT_FITS(m_k2);
    QVERIFY(m_k2->grab().save(dir + "/k2-gpio-options.png"));
    press(m_k2, "GPIOOptionsCancelBtn");
    m_k2->ShowPage(3, 0);
    QVERIFY(runUntil([this] { return m_k2->SystemPageLoaded && m_k2->PageControl->isEnabled(); }));
    VOK_VERIFY_TEXT_FITS(m_k2);
    QVERIFY(m_k2->grab().save(dir + "/k2-system.png"));
    m_k2->ShowPage(4, 0);
    VOK_VERIFY_TEXT_FITS(m_k2);
    QVERIFY(m_k2->grab().save(dir + "/k2-info.png"));
    // Back to the surface before the controls sheet.
    press(m_k2, "ChConfReturnBtn");

    // The controls: track bars in their schemes, the divider, the fader knobs and the glyphs.
    QWidget sheet;
    sheet.resize(560, 260);
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    sheet.setPalette(pal);
    int x = 10;
    // Six vertical track bars, one per scheme, 40 pixels apart, range -7 to 0 at -3.
    for (auto scheme : {TXiTrackBar::csDesert, TXiTrackBar::csGrass, TXiTrackBar::csSilver, TXiTrackBar::csSky,
                        TXiTrackBar::csRose, TXiTrackBar::csSun}) {
        auto* v = new TXiTrackBar(&sheet);
        v->setGeometry(x, 10, 33, 57);
        v->SetOrientation(TXiTrackBar::trVertical);
        v->SetColorScheme(scheme);
        v->SetMin(-7);
        v->SetMax(0);
        v->SetTickStyle(TXiTrackBar::tsAuto);
        v->SetTickMarks(TXiTrackBar::tmTopLeft);
        v->SetPosition(-3);
        x += 40;
    }
    // Orientation left as it is, with ticks on both sides at position 7.
    auto* h = new TXiTrackBar(&sheet);
    h->setGeometry(260, 14, 200, 28);
    h->SetTickStyle(TXiTrackBar::tsAuto);
    h->SetTickMarks(TXiTrackBar::tmBoth);
    h->SetPosition(7);
    // A horizontal divider and a raised vertical one.
    auto* div = new TzDivider(&sheet);
    div->setGeometry(10, 80, 540, 2);
    auto* vdiv = new TzDivider(&sheet);
    vdiv->SetOrientation(TzDivider::doVert);
    vdiv->SetRaised(true);
    vdiv->setGeometry(250, 8, 2, 64);
    // Fader knobs: unforced, then forced.
    for (int i = 0; i < 2; ++i) {
        auto* knob = new TzBitmap(&sheet);
        knob->SetTransparent(false);
        knob->SetBitMap(TK2Frm::FaderPicture(i == 1));
        knob->move(480 + i * 36, 10);
    }
    // Every second glyph, nine to a row, 60 pixels apart with rows 32 pixels apart.
    for (int i = 0; i < k2::kGlyphCount; i += 2) {
        auto* g = new QLabel(&sheet);
        g->setPixmap(QPixmap::fromImage(k2::Glyph(i)));
        const int n = i / 2;
        g->move(10 + (n % 9) * 60, 92 + (n / 9) * 32);
        g->adjustSize();
    }
    sheet.show();
    // Grabbed only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(sheet.grab().save(dir + "/k2-controls.png"));
}

VOK_TEST_MAIN(TestK2Panel)
} // namespace tst_k2panel

#include "tst_k2panel.moc"
