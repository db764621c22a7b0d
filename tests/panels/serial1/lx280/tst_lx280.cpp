// The LX-280 panel against a simulated LX-280 on a pseudo-terminal. Most
// cases build the panel here on a hand-driven clock, so that poll cycles,
// reply time-outs and upload pauses cost no wall time and are checked to the
// millisecond; one case opens it as the launcher does (loaded from
// LX280.vok, created through _VokDLLCreateForm, on Qt's timers) and lets it
// identify the unit and poll in real time. Checks the bytes on the wire, what
// the panel shows and what it keeps in X280.Ini.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "link/lineupload.h"
#include "panels/serial1/lx280/lx280.h"
#include "platform/store/inifile.h"
#include "sim/models/lx280.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include "common/modal.h"
#include "common/vokqtest.h"
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <utility>

namespace tst_lx280 {

const int kCom = 61;

// Everything this panel sends goes out on a 100 ms grid: the status tick,
// and the folder-walk pause, the adaptor pause and the 6000 ms reply
// time-out, each counted from a tick or an answer. Only the indicator tick
// (250 ms) falls between, and it sends nothing. Steps of 100 ms therefore
// fire every timer at its own time, with the wire settled before the next
// line can go out.
const int kStepMs = 100;

using serial1_test::onNextModal;
using serial1_test::press;

QString modalText(QWidget* box)
{
    QString all;
    for (QLabel* l : box->findChildren<QLabel*>()) all += l->text() + "|";
    return all;
}

// One simulated unit on its own pseudo-terminal, and the panel talking to it.
struct Rig {
    PtyPort pty;
    Lx280Unit* unit = nullptr;
    QPointer<QWidget> panel;
    // The panel when it was built here on the test's clock; null for one
    // made by the plug-in.
    QPointer<TLX280Frm> frm;
    // The engine's debug log, each line with the clock time it was written.
    QList<std::pair<qint64, QString>> log;

    ~Rig()
    {
        delete panel;
        delete unit;
    }
    // Clock times of the log lines that begin with text.
    QList<qint64> logged(const QString& text) const
    {
        QList<qint64> times;
        for (const auto& [at, line] : log)
            if (line.startsWith(text)) times.append(at);
        return times;
    }
};


class TestLX280 : public QObject, public serial1_test::PanelPluginFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void choicesGoToTheUsersCopy();
    void opensThroughThePluginExports();
    void identifiesAndShowsDelayControls();
    void statusFillsTheView_data();
    void statusFillsTheView();
    void outOfRangeStatusRefused();
    void bootstrapPollsTimeOutButStayOpen();
    void delayEditRules();
    void delayButtons();
    void queueRules();
    void playFileWalk();
    void panelsKeepTheirOwnState();
    void firmwareNameChecks_data();
    void firmwareNameChecks();
    void firmwareUpload_data();
    void firmwareUpload();

private:
    // A panel built here on the test's clock, connected to a new unit.
    Rig* open(int com, const SimModelOptions& options = {}, std::function<void(Lx280Unit*)> setup = {});
    // A panel made through the plug-in's exports, on Qt's timers.
    Rig* openThroughPlugin(int com);
    bool runUntil(const std::function<bool()>& done, int maxMs) { return m_clock->runUntil(done, maxMs); }
    void run(int ms) { m_clock->run(ms); }
    void waitReady(Rig* rig);
    void waitForPoll(Rig* rig, int polls = 1);
    template <class T> T* part(Rig* rig, const char* name) { return serial1_test::partOf<T>(rig->panel, name); }
    QString text(Rig* rig, const char* name) { return part<QLabel>(rig, name)->text(); }
    QStringList sentBesidesPolls(Rig* rig)
    {
        QStringList lines = rig->unit->receivedLines();
        lines.removeAll("SRQ:");
        return lines;
    }
    QString iniPath() const { return qEnvironmentVariable("VOK_TEST_TMP") + "/ini/X280.Ini"; }

    std::unique_ptr<TVokLauncherFrm> m_launcher;
    QList<Rig*> m_rigs;
    std::unique_ptr<serial1_test::PanelClock> m_clock;
};

void TestLX280::initTestCase()
{
    loadPlugin("LX280.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
    m_launcher = std::make_unique<TVokLauncherFrm>();
}

void TestLX280::init() { m_clock = std::make_unique<serial1_test::PanelClock>(kStepMs); }

void TestLX280::cleanup()
{
    serial1_test::closeModals();
    qDeleteAll(m_rigs);
    m_rigs.clear();
    m_clock.reset();
    QFile::remove(iniPath());
}

Rig* TestLX280::open(int com, const SimModelOptions& options, std::function<void(Lx280Unit*)> setup)
{
    auto* rig = new Rig;
    m_rigs.append(rig);
    rig->pty.registerAsCom(com);
    rig->unit = new Lx280Unit(options);
    if (setup) setup(rig->unit);
    rig->unit->attach(&rig->pty);

    auto* frm = new TLX280Frm(nullptr, false, m_clock->clock());
    rig->frm = frm;
    rig->panel = frm;
    frm->SetSettingsFileName(iniPath());
    connect(frm->engine(), &DeviceEngine::logLine, frm,
            [this, rig](const QString& line) { rig->log.append({m_clock->now(), line}); });
    serial1_test::showAndConnect(frm, "On-air delay", com);
    m_clock->follow(frm->engine(), rig->unit);
    return rig;
}

Rig* TestLX280::openThroughPlugin(int com)
{
    auto* rig = new Rig;
    m_rigs.append(rig);
    rig->pty.registerAsCom(com);
    rig->unit = new Lx280Unit;
    rig->unit->attach(&rig->pty);
    rig->panel = m_create(qApp, false);
    rig->panel->setProperty("SettingsFileName", iniPath());
    serial1_test::showAndConnect(rig->panel, "On-air delay", com);
    return rig;
}

void TestLX280::waitReady(Rig* rig)
{
    QVERIFY(runUntil([&] { return part<QWidget>(rig, "DelayControlsPanel")->isVisible(); }, 10000));
    waitForPoll(rig);
}

void TestLX280::waitForPoll(Rig* rig, int polls)
{
    // A poll is applied once its reply is in; the next poll's arrival proves that.
    const int target = rig->unit->countReceived("SRQ:") + polls + 1;
    QVERIFY(runUntil([&] { return rig->unit->countReceived("SRQ:") >= target; }, 20000));
}

void TestLX280::outOfRangeStatusRefused()
{
    // Times past anything a unit holds and a gain the fader cannot show are
    // refused and logged: what they would have set stays as it was, and no
    // gain goes back to the unit.
    Rig* rig = open(kCom, {}, [](Lx280Unit* u) {
        u->stateWord = "00000001";
        u->currentMs = 0x7FFFFFFF;
        u->setMs = 0x7FFFFFFF;
        u->safeMs = 600000;
        u->bufferMs = 2500;
        u->gain = 99;
    });
    waitReady(rig);
    waitForPoll(rig, 2);
    QCOMPARE(text(rig, "LblCurrentDelay"), QString("0.0"));
    QCOMPARE(text(rig, "myDelayLabel"), QString("Currently Set To:"));
    QCOMPARE(part<QLineEdit>(rig, "DelayAmount")->text(), QString());
    QCOMPARE(part<QLineEdit>(rig, "SafePeriod")->text(), QString());
    QCOMPARE(part<QLineEdit>(rig, "BufferLength")->text(), QString("2.5"));   // in range: taken
    QCOMPARE(part<TzSlideBar>(rig, "sbOutputGain")->Value(), 6);
    QCOMPARE(rig->unit->countReceived("SOG:"), 0);
    int refusals = 0;
    for (const auto& [at, line] : rig->log)
        if (line.contains(QLatin1String("refused"))) ++refusals;
    QVERIFY2(refusals >= 4, qPrintable(QString::number(refusals)));   // three times and the gain, every poll
}

void TestLX280::pluginTables()
{
    checkUnitTable("LX-280", "Profanity Delay", "LX-280");
}

void TestLX280::choicesGoToTheUsersCopy()
{
    // Not beside the program, where the user may have no right to write.
    QScopedPointer<QWidget> panel(m_create(qApp, false));
    QCOMPARE(panel->property("SettingsFileName").toString(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vok/ini/X280.Ini");
}

void TestLX280::opensThroughThePluginExports()
{
    // The panel as the launcher makes it, on Qt's timers: it identifies the
    // unit, shows the delay controls and applies a polled status.
    Rig* rig = openThroughPlugin(kCom);
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>(rig, "DelayControlsPanel")->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(text(rig, "StatusLabel"), QString("No Delay"), 10000);
    QVERIFY2(rig->unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"),
             rig->unit->receivedBytes().left(60).constData());
    QCOMPARE(text(rig, "lblStatusDesc"), QString("CONNECTED"));
    QCOMPARE(text(rig, "lblProduct"), QString("LX-280"));
    QCOMPARE(text(rig, "lblSerial"), QString("002800"));
    QCOMPARE(part<QLineEdit>(rig, "DelayAmount")->text(), QString("5"));
}

void TestLX280::identifiesAndShowsDelayControls()
{
    Rig* rig = open(kCom);
    waitReady(rig);
    waitForPoll(rig);
    QVERIFY2(rig->unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"),
             rig->unit->receivedBytes().left(60).constData());
    QCOMPARE(text(rig, "lblStatusDesc"), QString("CONNECTED"));
    QCOMPARE(text(rig, "lblProduct"), QString("LX-280"));
    QCOMPARE(text(rig, "lblFirmware"), QString("V1.023"));
    QCOMPARE(text(rig, "lblSerial"), QString("002800"));
    QCOMPARE(text(rig, "lblBasecode"), QString("B3.00"));
    QVERIFY(part<QAction>(rig, "StartPlayFile1")->isEnabled());
    QVERIFY(part<QAction>(rig, "DumpPlayFile1")->isEnabled());
    // Each poll goes out 600 to 850 ms after the answer before it: six idle
    // ticks of 100 ms, none of them before the indicator tick has put out
    // the receive lamp of that answer.
    run(4000);
    qint64 answered = -1;
    int polls = 0;
    for (const auto& [at, line] : rig->log) {
        if (line.startsWith(QLatin1String("Rx: "))) answered = at;
        if (line != QLatin1String("Tx: SRQ:")) continue;
        ++polls;
        QVERIFY2(answered >= 0 && at - answered >= 600 && at - answered <= 850,
                 qPrintable(QString("poll at %1 ms, answer before it at %2 ms").arg(at).arg(answered)));
    }
    QVERIFY2(polls >= 6, qPrintable(QString::number(polls)));

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        rig->panel->grab().save(dir + "/lx280-delay-controls.png");
        part<QAction>(rig, "Controls1")->trigger();
        rig->panel->grab().save(dir + "/lx280-basic-controls.png");
        part<QAction>(rig, "StartPlayFile1")->trigger();
        auto* list = part<QTreeWidget>(rig, "PlayFileListView");
        runUntil([&] { return list->topLevelItemCount() == 3; }, 10000);
        QCOMPARE(list->topLevelItemCount(), 3);
        rig->panel->grab().save(dir + "/lx280-start-play-file.png");
        part<QAction>(rig, "DeviceInformation1")->trigger();
        rig->panel->grab().save(dir + "/lx280-device-information.png");
    }
}

void TestLX280::statusFillsTheView_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("currentMs");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("shown");      // the large display
    QTest::addColumn<QString>("glyphs");     // Build, Cough, Drop, Dump
    QTest::addColumn<QString>("enabled");    // Build, Cough, Drop, Dump as 1/0
    QTest::newRow("no delay") << "00000001" << 0 << "No Delay" << "0.0" << "white,white,white,bigWhite" << "1111";
    QTest::newRow("cough") << "00002000" << 12000 << "Cough in Progress" << "12.0" << "white,red,white,bigWhite" << "1101";
    QTest::newRow("dumping") << "00000800" << 12340 << "Dumping" << "12.3" << "white,white,white,bigRed" << "1111";
    QTest::newRow("dropping") << "00009000" << 60000 << "Dropping" << "60" << "white,white,red,bigWhite" << "1011";
    QTest::newRow("building") << "00000004" << 3000 << "Building Delay" << "3.0" << "red,white,white,bigWhite" << "1000";
    // Delay OK shows the set delay (7.5 s), not the current one.
    QTest::newRow("delay ok") << "00000020" << 3000 << "Delay OK" << "7.5" << "green,white,white,bigWhite" << "1111";
}

void TestLX280::statusFillsTheView()
{
    QFETCH(QString, word);
    QFETCH(int, currentMs);
    Rig* rig = open(kCom, {}, [&](Lx280Unit* u) {
        u->stateWord = word.toLatin1();
        u->currentMs = currentMs;
        u->setMs = 7500;
        u->safeMs = 2500;
        u->bufferMs = 10000;
        u->source = 2;
        u->sample = 0;
        u->width = 0;
        u->peak = 2;
        u->startMode = 1;
        u->dumpMode = 1;
        u->gain = 6;
        u->anaMute = 1;
        u->digMute = 0;
        u->bypass = 1;
        u->lock = 1;
    });
    waitReady(rig);
    QFETCH(QString, stateText);
    QFETCH(QString, shown);
    QCOMPARE(text(rig, "StatusLabel"), stateText);
    QCOMPARE(text(rig, "LblCurrentDelay"), shown);
    QCOMPARE(text(rig, "myDelayLabel"), QString("Currently Set to: 7.5 Seconds"));
    QCOMPARE(part<QLineEdit>(rig, "DelayAmount")->text(), QString("7.5"));
    QCOMPARE(part<QLineEdit>(rig, "SafePeriod")->text(), QString("2.5"));
    QCOMPARE(part<QLineEdit>(rig, "BufferLength")->text(), QString("10"));
    QFETCH(QString, glyphs);
    QFETCH(QString, enabled);
    const char* buttons[] = {"zBuildDelay", "zCoughStart", "zDropStart", "zDumpStart"};
    for (int i = 0; i < 4; ++i) {
        QWidget* b = part<QWidget>(rig, buttons[i]);
        QCOMPARE(b->property("glyph").toString(), glyphs.split(',').at(i));
        QCOMPARE(b->isEnabled(), enabled.at(i) == '1');
    }
    // The other fields: lists, boxes, lock, bypass; none of it goes back.
    QCOMPARE(part<QWidget>(rig, "zBypass")->property("glyph").toString(), QString("red"));
    QCOMPARE(part<QComboBox>(rig, "cbSource")->currentText(), QString("Digital"));
    QCOMPARE(part<QComboBox>(rig, "cbSample")->currentText(), QString("32kHz"));
    QCOMPARE(part<QComboBox>(rig, "cbWidth")->currentText(), QString("16bit"));
    QCOMPARE(part<QComboBox>(rig, "cbPeak")->currentText(), QString("+24dB"));
    QCOMPARE(part<QComboBox>(rig, "StartModeCombo")->currentText(), QString("Play File"));
    QCOMPARE(part<QComboBox>(rig, "DumpModeCombo")->currentText(), QString("Play File"));
    QVERIFY(part<TdxfCheckBox>(rig, "cbAnaMute")->Checked());
    QVERIFY(!part<TdxfCheckBox>(rig, "cbDigMute")->Checked());
    QVERIFY(part<QAction>(rig, "LockFrontPanel1")->isChecked());
    QCOMPARE(part<TzSlideBar>(rig, "sbOutputGain")->Value(), 6);
    QCOMPARE(text(rig, "lblVolume"), QString("0dB"));
    waitForPoll(rig);
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
}

void TestLX280::bootstrapPollsTimeOutButStayOpen()
{
    SimModelOptions boot;
    boot.extra = {"boot=1"};
    Rig* rig = open(kCom, boot);
    runUntil([&] { return text(rig, "lblStatusDesc") == QLatin1String("BOOTSTRAP MODE"); }, 10000);
    QCOMPARE(text(rig, "lblStatusDesc"), QString("BOOTSTRAP MODE"));
    QCOMPARE(text(rig, "lblBasecode"), QString("B3.00"));
    QVERIFY(!part<QWidget>(rig, "DelayControlsPanel")->isVisible());
    // The echoed poll is no answer: it times out 6000 ms after it went out
    // and the next goes out, but the echo keeps the link from counting
    // misses: three time-outs in a row, one more than the miss limit allows,
    // leave the port open.
    QVERIFY(runUntil([&] { return rig->logged("Tx Timeout : SRQ:").size() >= 3; }, 30000));
    run(1000);
    const QList<qint64> polls = rig->logged("Tx: SRQ:");
    const QList<qint64> timeouts = rig->logged("Tx Timeout : SRQ:");
    QCOMPARE(timeouts.size(), 3);
    QCOMPARE(polls.size(), 4);
    for (int i = 0; i < timeouts.size(); ++i) {
        QCOMPARE(timeouts.at(i) - polls.at(i), qint64(6000));
        QVERIFY(polls.at(i + 1) > timeouts.at(i));
    }
    QCOMPARE(rig->unit->countReceived("SRQ:"), 4);
    QVERIFY(!part<QAction>(rig, "Connect1")->isEnabled());
    QCOMPARE(text(rig, "lblStatusDesc"), QString("BOOTSTRAP MODE"));
}

void TestLX280::delayEditRules()
{
    Rig* rig = open(kCom);   // the unit runs at 48kHz, 24bit: at most 18.5 s
    waitReady(rig);
    rig->unit->clearRecords();
    auto* delay = part<QLineEdit>(rig, "DelayAmount");
    auto* safe = part<QLineEdit>(rig, "SafePeriod");
    auto* buffer = part<QLineEdit>(rig, "BufferLength");
    auto enter = [](QLineEdit* edit, const QString& typed) {
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    };

    // Out of range: corrected to the bound, not sent; Enter again sends it.
    enter(delay, "20");
    QCOMPARE(delay->text(), QString("18.5"));
    QTest::keyClick(delay, Qt::Key_Return);
    enter(delay, "1.5");
    QCOMPARE(delay->text(), QString("2"));
    enter(safe, "0.5");
    QCOMPARE(safe->text(), QString("1"));
    enter(buffer, "12");
    QCOMPARE(buffer->text(), QString("10"));
    enter(safe, "2.25");
    enter(buffer, ".");   // no number: emptied, nothing sent
    QCOMPARE(buffer->text(), QString());

    // Keys: one separator, four characters unless some are selected, digits only.
    delay->clear();
    QTest::keyClicks(delay, "1.2.5x");
    QCOMPARE(delay->text(), QString("1.25"));
    delay->clear();
    QTest::keyClicks(delay, "12345");
    QCOMPARE(delay->text(), QString("1234"));
    delay->selectAll();
    QTest::keyClicks(delay, "9");
    QCOMPARE(delay->text(), QString("9"));

    QVERIFY(runUntil([&] { return rig->unit->countReceived("SSP:") == 1; }, 10000));
    waitForPoll(rig);
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"DLY:18500", "SSP:2250"}));

    // 32kHz, 16bit allow 55 s; 55.1 is corrected to 55.
    rig->unit->sample = 0;
    rig->unit->width = 0;
    runUntil([&] { return part<QComboBox>(rig, "cbWidth")->currentText() == QLatin1String("16bit"); }, 10000);
    QCOMPARE(part<QComboBox>(rig, "cbWidth")->currentText(), QString("16bit"));
    rig->unit->clearRecords();
    enter(delay, "55.1");
    QCOMPARE(delay->text(), QString("55"));
    enter(delay, "55");
    // Whatever the desktop's locale, the wire carries plain numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    enter(safe, "2,5");
    QLocale::setDefault(QLocale::c());
    QVERIFY(runUntil([&] { return rig->unit->countReceived("SSP:") == 1; }, 10000));
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"DLY:55000", "SSP:2500"}));
}

void TestLX280::delayButtons()
{
    Rig* rig = open(kCom);
    waitReady(rig);
    rig->unit->clearRecords();
    auto* build = part<QWidget>(rig, "zBuildDelay");
    QTest::mouseClick(build, Qt::LeftButton);
    QCOMPARE(build->property("glyph").toString(), QString("red"));
    QTest::mouseClick(part<QWidget>(rig, "zExitDelay"), Qt::LeftButton);
    QCOMPARE(build->property("glyph").toString(), QString("white"));
    QCOMPARE(part<QWidget>(rig, "zExitDelay")->property("glyph").toString(), QString("red"));
    auto* cough = part<QWidget>(rig, "zCoughStart");
    QTest::mousePress(cough, Qt::LeftButton);
    QCOMPARE(cough->property("glyph").toString(), QString("red"));
    QTest::mouseRelease(cough, Qt::LeftButton);
    QCOMPARE(cough->property("glyph").toString(), QString("white"));
    QTest::mousePress(part<QWidget>(rig, "zDropStart"), Qt::LeftButton);
    QTest::mouseRelease(part<QWidget>(rig, "zDropStart"), Qt::LeftButton);
    auto* dump = part<QWidget>(rig, "zDumpStart");
    QTest::mousePress(dump, Qt::LeftButton);
    QTest::mouseRelease(dump, Qt::LeftButton);   // releasing Dump sends nothing
    QCOMPARE(dump->property("glyph").toString(), QString("bigRed"));
    auto* bypass = part<QWidget>(rig, "zBypass");
    QTest::mouseClick(bypass, Qt::LeftButton);
    QCOMPARE(bypass->property("glyph").toString(), QString("red"));
    QTest::mouseClick(bypass, Qt::LeftButton);
    QVERIFY(runUntil([&] { return rig->unit->countReceived("BPD:") == 1; }, 15000));
    QCOMPARE(sentBesidesPolls(rig),
             (QStringList{"DLB:", "DLE:", "CST:", "CSP:", "DRO:", "DRS:", "DST:", "BPE:", "BPD:"}));

    // While the unit coughs, Drop takes no presses.
    rig->unit->stateWord = "00002000";
    QVERIFY(runUntil([&] { return !part<QWidget>(rig, "zDropStart")->isEnabled(); }, 10000));
    rig->unit->clearRecords();
    QTest::mousePress(part<QWidget>(rig, "zDropStart"), Qt::LeftButton);
    waitForPoll(rig);
    QCOMPARE(rig->unit->countReceived("DRO:"), 0);
}

void TestLX280::queueRules()
{
    Rig* rig = open(kCom);
    waitReady(rig);
    Lx280Unit* unit = rig->unit;

    // A refused delay goes with its exact copies, not with a longer value that
    // starts with the same digits.
    unit->refusedDelays = {"5000"};
    unit->clearRecords();
    auto* delay = part<QLineEdit>(rig, "DelayAmount");
    for (const char* v : {"5", "5", "15"}) {
        delay->setText(v);
        QTest::keyClick(delay, Qt::Key_Return);
    }
    runUntil([&] { return unit->setMs == 15000; }, 15000);
    QCOMPARE(unit->setMs, 15000);
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"DLY:5000", "DLY:15000"}));

    // The gain: quick moves leave the newest; one on the wire keeps its
    // answer. The moves come while the unit holds "SOG:20" and has not yet
    // answered it.
    auto* gain = part<TzSlideBar>(rig, "sbOutputGain");
    unit->clearRecords();
    bool moved = false;
    QMetaObject::Connection c = connect(unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SOG:20" || moved) return;
        moved = true;
        gain->SetValue(21);
        gain->SetValue(22);
        gain->SetValue(23);
    });
    gain->SetValue(20);
    runUntil([&] { return unit->gain == 23; }, 15000);
    disconnect(c);
    QCOMPARE(unit->gain, 23);
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"SOG:20", "SOG:23"}));
    QCOMPARE(text(rig, "lblVolume"), QString("+17dB"));

    // A status answered while the user's sample rate waits behind the poll is
    // not shown; the one after the write is.
    unit->sample = 2;
    bool chose = false;
    auto* rate = part<QComboBox>(rig, "cbSample");
    c = connect(unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SRQ:" || chose) return;
        chose = true;
        rate->setCurrentIndex(1);
        emit rate->activated(1);
    });
    QVERIFY(runUntil([&] { return unit->countReceived("SSR:") == 1; }, 15000));
    disconnect(c);
    QCOMPARE(rate->currentText(), QString("44.1kHz"));
    waitForPoll(rig);
    QCOMPARE(rate->currentText(), QString("44.1kHz"));
    QCOMPARE(unit->sample, 1);
}

void TestLX280::playFileWalk()
{
    Rig* rig = open(kCom, {}, [](Lx280Unit* u) {
        u->fileReplies[""] = "A.WAV,\"MY SONG.WAV\" B.WAV";
        u->folderReplies[""] = "FOLDER1,\"DIR 2\"";
        u->fileReplies["FOLDER1"] = "C.WAV";
        u->folderReplies["FOLDER1"] = "";
        u->fileReplies["DIR 2"] = "\"Q\"\"X.WAV\", \"LF\nNAME.WAV\"";
        u->folderReplies["DIR 2"] = "";
    });
    waitReady(rig);
    Lx280Unit* unit = rig->unit;
    unit->clearRecords();
    part<QAction>(rig, "StartPlayFile1")->trigger();
    QVERIFY(part<QWidget>(rig, "StartPlayPanel")->isVisible());
    auto* list = part<QTreeWidget>(rig, "PlayFileListView");
    QVERIFY(runUntil([&] { return unit->countReceived("GDL:") == 3; }, 15000));
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"GFL:2_\\", "GDL:\\", "GFL:2_\\FOLDER1", "GDL:\\FOLDER1",
                                                 "GFL:2_\\DIR 2", "GDL:\\DIR 2"}));
    runUntil([&] { return list->topLevelItemCount() == 6; }, 5000);
    QCOMPARE(list->topLevelItemCount(), 6);
    const QStringList rows = {"A.WAV|Root", "MY SONG.WAV|Root", "B.WAV|Root", "C.WAV|FOLDER1", "Q\"X.WAV|DIR 2",
                              "LFNAME.WAV|DIR 2"};
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1), rows.at(i));

    // Ticking chooses the file; one tick at most; unticking sends nothing.
    TIniFile ini(iniPath());
    unit->clearRecords();
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    QCOMPARE(ini.ReadInteger("StartFile", "Checked", -1), 1);
    QCOMPARE(ini.ReadInteger("StartFile", "ItemChecked", -1), 3);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(list->topLevelItem(3)->checkState(0), Qt::Unchecked);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(ini.ReadInteger("StartFile", "Checked", -1), 0);
    list->topLevelItem(5)->setCheckState(0, Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QVERIFY(runUntil([&] { return unit->countReceived("SSF:") == 4; }, 15000));
    QCOMPARE(sentBesidesPolls(rig), (QStringList{"SSF:\\FOLDER1\\C.WAV", "SSF:\\A.WAV", "SSF:\\DIR 2\\LFNAME.WAV",
                                                 "SSF:\\A.WAV"}));
    QVERIFY(unit->receivedBytes().contains("SSF:\\DIR 2\\LFNAME.WAV\r\n"));

    // Apply: back to the delay controls, the list emptied, the unit's file kept.
    waitForPoll(rig);
    QTest::mouseClick(part<QWidget>(rig, "zOk1"), Qt::LeftButton);
    QVERIFY(part<QWidget>(rig, "DelayControlsPanel")->isVisible());
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(ini.ReadString("StartFile", "FileName", "?"), QString("\\A.WAV"));

    // The next walk ticks the kept row again, without sending anything.
    unit->clearRecords();
    part<QAction>(rig, "StartPlayFile1")->trigger();
    runUntil([&] { return unit->countReceived("GDL:") == 3; }, 15000);
    QCOMPARE(unit->countReceived("GDL:"), 3);
    const auto firstTick = [&] { return list->topLevelItem(0) ? list->topLevelItem(0)->checkState(0) : Qt::Unchecked; };
    runUntil([&] { return firstTick() == Qt::Checked; }, 5000);
    QCOMPARE(firstTick(), Qt::Checked);
    QCOMPARE(unit->countReceived("SSF:"), 0);

    // A dump-play file whose name would break the settings file is kept as
    // one value, read back as it was reported, and restores the tick.
    part<QAction>(rig, "DumpPlayFile1")->trigger();
    auto* dumps = part<QTreeWidget>(rig, "DumpFileListView");
    runUntil([&] { return dumps->topLevelItemCount() == 6; }, 15000);
    QCOMPARE(dumps->topLevelItemCount(), 6);
    dumps->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QVERIFY(runUntil([&] { return unit->chosenDump.contains("\\MY SONG.WAV"); }, 10000));
    unit->dumpFile = " \"D\"\n[Evil]\nFileName=X";
    waitForPoll(rig, 2);
    QTest::mouseClick(part<QWidget>(rig, "zOk2"), Qt::LeftButton);
    // (Replies arrive upper-cased.)
    QCOMPARE(ini.ReadString("DumpFile", "FileName", "?"), QString(" \"D\"[EVIL]FILENAME=X"));
    QStringList sections = ini.ReadSections();
    sections.sort();
    QCOMPARE(sections, (QStringList{"DumpFile", "StartFile"}));
    QCOMPARE(ini.ReadSection("DumpFile"), (QStringList{"FileName", "Checked", "ItemChecked"}));
    part<QAction>(rig, "DumpPlayFile1")->trigger();
    runUntil([&] { return dumps->topLevelItemCount() == 6 && dumps->topLevelItem(1)->checkState(0) == Qt::Checked; },
             15000);
    QCOMPARE(dumps->topLevelItemCount(), 6);
    QCOMPARE(dumps->topLevelItem(1)->checkState(0), Qt::Checked);
}

void TestLX280::panelsKeepTheirOwnState()
{
    // An old unit on one panel: the warning once, no play files there.
    QStringList warnings;
    vok_test::ModalResponder watch([&](QWidget* box) {
        warnings << modalText(box);
        press(box, "OKBtn");
        return true;
    }, 20);
    SimModelOptions old;
    old.ver = "V1.022";
    Rig* a = open(kCom, old, [](Lx280Unit* u) { u->fileReplies[""] = "OLD.WAV"; u->folderReplies[""] = ""; });
    waitReady(a);
    waitForPoll(a, 2);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains("Old firmware has been detected.  Please visit the Quarvel website"));
    QVERIFY(!part<QAction>(a, "StartPlayFile1")->isEnabled());

    // A current unit on a second panel is checked by its own panel.
    Rig* b = open(kCom + 1, {}, [](Lx280Unit* u) { u->fileReplies[""] = "NEW.WAV"; u->folderReplies[""] = ""; });
    waitReady(b);
    waitForPoll(b);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(part<QAction>(b, "StartPlayFile1")->isEnabled());
    QVERIFY(part<QAction>(b, "DumpPlayFile1")->isEnabled());

    // Two walks at once fill each panel's own list.
    QMetaObject::invokeMethod(a->panel, "StartPlayFile1Click");
    QMetaObject::invokeMethod(b->panel, "DumpPlayFile1Click");
    runUntil([&] {
        return part<QTreeWidget>(a, "PlayFileListView")->topLevelItemCount() == 1
               && part<QTreeWidget>(b, "DumpFileListView")->topLevelItemCount() == 1;
    }, 15000);
    QCOMPARE(part<QTreeWidget>(a, "PlayFileListView")->topLevelItemCount(), 1);
    QCOMPARE(part<QTreeWidget>(b, "DumpFileListView")->topLevelItemCount(), 1);
    QCOMPARE(part<QTreeWidget>(a, "PlayFileListView")->topLevelItem(0)->text(0), QString("OLD.WAV"));
    QCOMPARE(part<QTreeWidget>(b, "DumpFileListView")->topLevelItem(0)->text(0), QString("NEW.WAV"));
    QCOMPARE(part<QTreeWidget>(a, "DumpFileListView")->topLevelItemCount(), 0);
    QCOMPARE(part<QTreeWidget>(b, "PlayFileListView")->topLevelItemCount(), 0);

    // A current unit without play files: no warning, the items go off.
    SimModelOptions none;
    none.extra = {"play-files=0"};
    Rig* c = open(kCom + 2, none);
    waitReady(c);
    waitForPoll(c);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(!part<QAction>(c, "StartPlayFile1")->isEnabled());
    QVERIFY(!part<QAction>(c, "DumpPlayFile1")->isEnabled());
}

void TestLX280::firmwareNameChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("nameWarns");
    QTest::addColumn<bool>("typeWarns");
    QTest::newRow("standard") << "/tmp/x280fw_v2.dwn" << false << false;
    QTest::newRow("upper case") << "/tmp/X280FW_V2.DWN" << false << false;
    QTest::newRow("short prefix") << "/tmp/x280_v2.dwn" << true << false;
    QTest::newRow("wrong type") << "/tmp/x280fw_v2.hex" << false << true;
}

void TestLX280::firmwareNameChecks()
{
    QFETCH(QString, path);
    const QString name = FirmwareLineUpload::nameWarning(path, TLX280Frm::Upload());
    const QString type = FirmwareLineUpload::extensionWarning(path, TLX280Frm::Upload());
    QFETCH(bool, nameWarns);
    QFETCH(bool, typeWarns);
    QCOMPARE(!name.isEmpty(), nameWarns);
    QCOMPARE(!type.isEmpty(), typeWarns);
    if (nameWarns) QVERIFY(name.contains("start with 'x280fw'."));
}

void TestLX280::firmwareUpload_data()
{
    QTest::addColumn<QByteArray>("adaptorAnswer");   // the button pressed on the USB adaptor question
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("direct") << QByteArray("CancelBtn") << 0;
    QTest::newRow("usb adaptor") << QByteArray("OKBtn") << 100;
}

void TestLX280::firmwareUpload()
{
    QFETCH(QByteArray, adaptorAnswer);
    QFETCH(int, pauseMs);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x280fw_v124.dwn";
    QVERIFY(serial1_test::writeFile(path, ":10000000AA\r\n\r\n:00000001FF\r\n"));
    Rig* rig = open(kCom);
    waitReady(rig);
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([adaptorAnswer](QWidget* box) { press(box, adaptorAnswer.constData()); });
    });
    QSignalSpy done(rig->unit, &Lx280Unit::downloadFinished);
    QList<qint64> lineTimes;
    QObject probe;
    connect(rig->frm->upload(), &FirmwareLineUpload::progress, &probe,
            [&](int, int, double) { lineTimes.append(m_clock->now()); });
    part<QAction>(rig, "UploadFirmware1")->trigger();
    QVERIFY(!part<QWidget>(rig, "DelayControlsPanel")->isVisible());
    runUntil([&] { return done.count() == 1; }, 15000);
    QCOMPARE(done.count(), 1);
    QVERIFY(rig->unit->receivedBytes().contains("DWN:\r\n:10000000AA\r\n\r\n:00000001FF\r\n"));
    // The lines go out back to back, or with the adaptor's pause after each.
    QCOMPARE(lineTimes.size(), 3);
    for (int i = 1; i < lineTimes.size(); ++i) QCOMPARE(lineTimes.at(i) - lineTimes.at(i - 1), qint64(pauseMs));
    if (pauseMs > 0) QCOMPARE(text(rig, "lblUploadRate"), QString("10.0 lines/s"));
    runUntil([&] { return text(rig, "lblUpload") == QLatin1String("Upload Complete"); }, 5000);
    QCOMPARE(text(rig, "lblUpload"), QString("Upload Complete"));
    waitForPoll(rig);
}

VOK_TEST_MAIN(TestLX280)
} // namespace tst_lx280

#include "tst_lx280.moc"
