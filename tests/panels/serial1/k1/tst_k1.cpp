// The K1 panel on a simulated K1 over a pseudo-terminal. Checks the bytes on
// the wire (command lines and raw firmware blocks) and what the panel shows,
// through objectNames only.
//
// Most cases make the panel here on a hand-driven clock: its status ticks and
// reply time-outs cost no waiting and their times are exact, while the link
// and the unit still run for real between clock steps. A few cases load
// K1Mixer.vok and make the panel through _VokDLLCreateForm, on real time, as
// the launcher does.
#include "common/modal.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/k1/k1.h"
#include "sim/models/k1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include "common/badfiles.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_k1 {

namespace {

const int kCom = 43;
const QString kBanner = QStringLiteral("Quarvel K1 - Serial USB Mixer");
// The panel's status tick and reply time-out, in clock ms.
const int kTick = 200;
const int kReplyTimeout = 4000;
// Clock time a wait may take before it counts as failed: far more than any
// step needs, little real time when it does fail.
const int kMaxWait = 15000;
// Waits move the clock a status tick at a time; the link and the unit run
// between two ticks, so a reply is in before the next one.
const int kStep = kTick;

using vok_test::answerModal;

// Clicks a button of the panel or of one of its dialogs, plain or skinned.
void press(QWidget* root, const QString& name)
{
    QVERIFY2(clickButtonNamed(root, name), qPrintable(name));
}

QString messageText(QWidget* box)
{
    auto* m = qobject_cast<QMessageBox*>(box);
    return m ? m->text() : QString();
}

QString tmpPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

QByteArray firmware(int size)
{
    QByteArray data;
    // Every byte value, CR, LF, NUL, XON and XOFF among them.
    for (int i = 0; i < size; ++i) data.append(char((i * 13 + i / 256) & 0xFF));
    return data;
}

QString writeFile(const QString& name, const QByteArray& data)
{
    const QString path = tmpPath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(data);
    return path;
}

// Answers the file dialog with path, then whatever questions follow with the
// given buttons in order.
void chooseFile(const QString& path, const QStringList& answers = {})
{
    answerModal([path, answers](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (answers.isEmpty()) return;
        const QString first = answers.first();
        const QStringList rest = answers.mid(1);
        answerModal([first, rest](QWidget* box) {
            press(box, first);
            if (!rest.isEmpty())
                answerModal([rest](QWidget* box2) { press(box2, rest.first()); });
        });
    });
}

} // namespace

// Runs the panel's clock until the condition holds (at most kMaxWait), then
// checks it, so a failure shows the values.
#define CLOCK_COMPARE(actual, expected)                                                 \
    do {                                                                                \
        m_clock->runUntil([&] { return (actual) == (expected); }, kMaxWait);            \
        QCOMPARE(actual, expected);                                                     \
    } while (false)
#define CLOCK_VERIFY2(condition, message)                                               \
    do {                                                                                \
        m_clock->runUntil([&] { return bool(condition); }, kMaxWait);                   \
        QVERIFY2(condition, message);                                                   \
    } while (false)
#define CLOCK_VERIFY(condition) CLOCK_VERIFY2(condition, #condition)

class TestK1 : public QObject, public serial1_test::SerialPanelFixture<K1Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void identifiesAndReadsTheSettings();
    void writesSettingsAndConfiguration();
    void bootstrapUnit();
    void rebootBannerIdentifiesAgain();
    void factorySerialNumber();
    void blockUpload_data();
    void blockUpload();
    void requestPastTheEndFails();
    void announcementNotTaken_data();
    void announcementNotTaken();
    void showingAgainKeepsTheUpload();
    void fileNameQuestions();
    void badConfigFilesSendNothing_data();
    void badConfigFilesSendNothing();

private:
    // A line of the engine's log and the clock time it was written at.
    struct Logged {
        qint64 at;
        QString text;
    };

    // The panel made here on the test's clock, shown, named and connected.
    TK1Frm* openPanel(bool factory = false, const QStringList& options = {});
    void click(const char* button) { press(m_panel, QLatin1String(button)); }
    // Runs the clock until the unit has been polled once more.
    bool waitForPolling();
    QString currentPage() { return part<QTabWidget>("MainPageControl")->currentWidget()->objectName(); }
    // The first log line from index `from` on that begins with text; -1 when none.
    int logged(const QString& text, int from = 0) const;
    qint64 loggedAt(int index) const { return index >= 0 ? m_log.at(index).at : -1; }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QList<Logged> m_log;
    // The unit has asked for a firmware block that has not reached it yet.
    bool m_blockAsked = false;
};

void TestK1::initTestCase()
{
    loadPlugin("K1Mixer.vok");
    vok_test::installModalWatchdog();
}

void TestK1::init()
{
    vok_test::modalFailures().clear();
    m_clock = std::make_unique<serial1_test::PanelClock>(kStep);
    m_log.clear();
    m_blockAsked = false;
    openPort(kCom);
}

void TestK1::cleanup()
{
    serial1_test::closeModals();
    const QStringList failures = vok_test::modalFailures();
    // Torn down before the check, so a failed check cannot leave this
    // test's panel and port to the next one.
    tearDown();
    m_clock.reset();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

TK1Frm* TestK1::openPanel(bool factory, const QStringList& options)
{
    SimModelOptions o;
    o.extra = options;
    attachUnit(o);
    // A restart after a download comes at once: a delay in real time would
    // fall at no fixed clock time.
    m_unit->rebootDelayMs = 0;
    auto* panel = new TK1Frm(nullptr, factory, m_clock->clock());
    m_panel = panel;
    connect(panel->engine(), &DeviceEngine::logLine, this,
            [this](const QString& text, int) { m_log.append({m_clock->now(), text}); });
    serial1_test::showAndConnect(panel, "Studio 2 Mixer", kCom);
    m_clock->follow(panel->engine(), m_unit);
    // Blocks go out raw, past the engine's log: the clock stands from the
    // unit's request for a block (one the file holds) until the block is in.
    connect(m_unit, &SimUnit::bytesSent, this, [this](const QByteArray& bytes) {
        const qsizetype at = bytes.indexOf("DWN:");
        if (at >= 0 && m_unit->downloading() && bytes.mid(at + 4, 3).toInt(nullptr, 16) < m_unit->announcedBlocks())
            m_blockAsked = true;
    });
    connect(m_unit, &K1Unit::blockReceived, this, [this] { m_blockAsked = false; });
    m_clock->waitWhile([this] { return m_blockAsked; });
    return panel;
}

bool TestK1::waitForPolling()
{
    const int before = m_unit->countReceived("SRQ:");
    return m_clock->runUntil([&] { return m_unit->countReceived("SRQ:") > before; }, kMaxWait);
}

int TestK1::logged(const QString& text, int from) const
{
    for (int i = qMax(0, from); i < m_log.size(); ++i)
        if (m_log.at(i).text.startsWith(text)) return i;
    return -1;
}

void TestK1::pluginTables()
{
    int32_t io = -1;
    QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
    QCOMPARE(io, 1);
    io = 0;
    for (auto selector : {uiUnitID, uiDescription, uiProductName})
        QCOMPARE(QByteArray(m_unitId(selector, &io)), QByteArray("K1-MIXER"));

    // The factory flag given to the export reaches the panel.
    QVERIFY(createPanel("Studio 2 Mixer", true, false));
    QVERIFY(part<QWidget>("SerialNumberPanel")->isVisibleTo(m_panel));
}

void TestK1::identifiesAndReadsTheSettings()
{
    // Through the plug-in's export and on real time, as the launcher runs it.
    attachUnit();
    QVERIFY(createPanel("Studio 2 Mixer"));
    QCOMPARE(text("CurrentStateLabel"), QString("Attempting to connect..."));
    QVERIFY(QTest::qWaitFor([&] { return m_unit->countReceived("SRQ:") > 0; }, 15000));
    // The chain, one line at a time with CR LF, then the polls.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nRSU:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(text("Status"), QString("CONNECTED"));
    QCOMPARE(text("CaptionLabel"), QString("Quarvel Vok"));   // the device name is not shown
    QCOMPARE(text("ProductLabel"), QString("K1-Mixer"));
    QCOMPARE(text("ConnectionLabel"), QString("COM%1:19200,8,E,1").arg(kCom));
    QCOMPARE(text("BasecodeLabel"), QString("B120"));
    QCOMPARE(text("FirmwareLabel"), QString("V2.16"));
    QCOMPARE(text("SerialLabel"), QString("QV0012345"));
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    QCOMPARE(currentPage(), QString("ChannelConfigTabSheet"));
    QVERIFY(part<QWidget>("SaveSettingsButton")->isVisible());
    QVERIFY(part<QWidget>("SaveConfigButton")->isEnabled());
    QVERIFY(!part<QWidget>("SerialNumberPanel")->isVisibleTo(m_panel));   // factory only
    QCOMPARE(m_launcher->messages.size(), 1);
    QCOMPARE(m_launcher->messages.first().text, QString("0012345"));

    // The settings string in the lists and radio pairs.
    const QByteArray s = m_unit->settings;
    QCOMPARE(part<QComboBox>("Cfg1Input")->currentIndex(), s.at(0) - '0');
    QCOMPARE(part<QComboBox>("Cfg5UsbRem")->currentIndex(), s.at(35) - '0');
    QCOMPARE(part<QComboBox>("Cfg9AuxFrontRem")->currentIndex(), s.at(68) - '0');
    QCOMPARE(part<QWidget>("MeterVU")->property("checked").toBool(), s.at(73) == '1');

    // Hardware and software flow control together.
    const PtyLineSettings line = m_pty->lineSettings();
    QVERIFY(line.ixon && line.ixoff);
    QCOMPARE(line.baud, 19200);

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        m_panel->grab().save(dir + "/k1-channel.png");
        part<QTabWidget>("MainPageControl")->setCurrentIndex(1);
        m_panel->grab().save(dir + "/k1-monitor.png");
        part<QTabWidget>("MainPageControl")->setCurrentIndex(2);
        m_panel->grab().save(dir + "/k1-info.png");
    }
}

void TestK1::writesSettingsAndConfiguration()
{
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    // A changed list goes out as the whole settings string.
    part<QComboBox>("Cfg3Rec")->setCurrentIndex(2);
    QByteArray expected = m_unit->settings;
    expected[16] = '2';
    m_unit->clearRecords();
    click("SaveSettingsButton");
    CLOCK_COMPARE(m_unit->settings, expected);
    QVERIFY(m_unit->receivedBytes().contains("\r\nWSU:" + expected + "\r\n")
            || m_unit->receivedBytes().startsWith("WSU:" + expected + "\r\n"));
    CLOCK_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));

    // Save Configuration, then the unit back to factory settings
    // (Restore Defaults reads them back), then Load Configuration writes the
    // saved configuration to the unit again.
    const QString path = tmpPath("studio2.k1c");
    QFile::remove(path);
    answerModal([path](QWidget* dlg) {
        QCOMPARE(dlg->objectName(), QString("SaveDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
    });
    click("SaveConfigButton");
    CLOCK_VERIFY(QFile::exists(path));

    click("RestoreDefaultsButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Restoring Default Settings..."));
    CLOCK_COMPARE(part<QComboBox>("Cfg3Rec")->currentIndex(), 0);
    QCOMPARE(m_unit->settings, K1Unit::factorySettings());
    CLOCK_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));

    m_unit->clearRecords();
    chooseFile(path);
    click("LoadConfigButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Loading Configuration Settings..."));
    CLOCK_COMPARE(m_unit->settings, expected);
    CLOCK_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    QCOMPARE(m_unit->countReceived("WSU:"), 1);
}

void TestK1::bootstrapUnit()
{
    QVERIFY(openPanel(false, {"boot=1"}));
    CLOCK_COMPARE(text("CurrentStateLabel"), QString("BootStrap Mode - press Firmware Update button"));
    QVERIFY(waitForPolling());
    QVERIFY(waitForPolling());
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSRQ:\r\n"), m_unit->receivedBytes().left(40).constData());
    QCOMPARE(m_unit->countReceived("SER:"), 0);
    QCOMPARE(text("BasecodeLabel"), QString("B120"));
    QCOMPARE(text("FirmwareLabel"), QString("N/A"));
    QCOMPARE(currentPage(), QString("InfoTabSheet"));
    CLOCK_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QVERIFY(!part<QWidget>("LoadConfigButton")->isEnabled());
    QVERIFY(!part<QTabWidget>("MainPageControl")->isTabVisible(0));

    // One line per status tick: "UID:" on the first tick after connecting,
    // and each next line (polls too) on the first tick after the reply
    // before it, never a time-out later.
    const int uid = logged("Tx: UID:");
    QCOMPARE(loggedAt(uid), qint64(kTick));
    int at = uid;
    for (const char* line : {"Tx: VER:", "Tx: SRQ:", "Tx: SRQ:"}) {
        const int reply = logged("Rx: ", at + 1);
        const int sent = logged(QLatin1String(line), at + 1);
        QVERIFY2(reply > at && sent > reply, line);
        const qint64 wait = loggedAt(sent) - loggedAt(reply);
        QVERIFY2(wait > 0 && wait <= kTick, qPrintable(QStringLiteral("%1 %2 ms after the reply").arg(line).arg(wait)));
        at = sent;
    }
}

void TestK1::rebootBannerIdentifiesAgain()
{
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    // A poll is outstanding when the unit restarts: the unit lets one go
    // unanswered.
    m_unit->setSilent(true);
    QVERIFY(waitForPolling());
    m_unit->setSilent(false);
    m_unit->clearRecords();
    const int before = m_log.size();
    m_unit->sendRaw("\r\n** ");
    m_unit->sendLine("   " + kBanner.toLatin1() + " V2.17 **");
    CLOCK_COMPARE(text("ProductLabel"), QString("N/A"));
    QCOMPARE(currentPage(), QString("InfoTabSheet"));
    QVERIFY(!part<QWidget>("SaveSettingsButton")->isVisible());
    CLOCK_COMPARE(text("ProductLabel"), QString("K1-Mixer"));
    QVERIFY(waitForPolling());
    const QStringList lines = m_unit->receivedLines();
    const int uid = lines.indexOf("UID:");
    QVERIFY(uid >= 0);
    QCOMPARE(lines.mid(uid, 4), (QStringList{"UID:", "VER:", "SER:", "RSU:"}));

    // The restart drops the outstanding poll: "UID:" goes out on the next
    // status tick, not after the poll's reply time-out.
    const int rebooted = logged("Rebooted!", before);
    const int sent = logged("Tx: UID:", rebooted);
    QVERIFY(rebooted >= 0 && sent > rebooted);
    const qint64 wait = loggedAt(sent) - loggedAt(rebooted);
    QVERIFY2(wait > 0 && wait <= kTick, qPrintable(QString::number(wait)));
    QCOMPARE(logged("Tx Timeout", before), -1);
}

void TestK1::factorySerialNumber()
{
    QVERIFY(openPanel(true));
    m_unit->serial = "0000000";
    QVERIFY(waitForPolling());
    part<QTabWidget>("MainPageControl")->setCurrentIndex(2);   // Info && Updates
    QVERIFY(part<QWidget>("SerialNumberPanel")->isVisible());
    CLOCK_VERIFY(part<QWidget>("SetSerialNumberButton")->isEnabled());
    auto* edit = part<QLineEdit>("SerialNumberEdit");
    QCOMPARE(edit->text(), QString("0000000"));
    m_unit->clearRecords();
    edit->setText("123");
    QTest::keyClick(edit, Qt::Key_Return);
    CLOCK_COMPARE(text("SerialLabel"), QString("QV0000123"));
    CLOCK_VERIFY2(m_unit->receivedBytes().contains("WSN:0000123\r\nSER:\r\nRSU:\r\n"), m_unit->receivedBytes().constData());
    CLOCK_VERIFY(!part<QWidget>("SetSerialNumberButton")->isEnabled());
    QVERIFY(!edit->isEnabled());
    QCOMPARE(m_launcher->messages.last().text, QString("0000123"));
}

void TestK1::blockUpload_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("announcement");
    QTest::newRow("empty") << 0 << QByteArray("DWN:000\r\n");
    QTest::newRow("1000 bytes") << 1000 << QByteArray("DWN:002\r\n");
    QTest::newRow("1024 bytes") << 1024 << QByteArray("DWN:002\r\n");
}

void TestK1::blockUpload()
{
    // The unit asks for the last block first, then the first, then the last
    // again, and restarts with its banner.
    QFETCH(int, size);
    QFETCH(QByteArray, announcement);
    const QByteArray data = firmware(size);
    const QString path = writeFile(QStringLiteral("k1-V217-%1.Dwn").arg(size), data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = size;
    QSignalSpy finished(m_unit, &K1Unit::downloadFinished);
    QString statusAtLastBlock;
    connect(m_unit, &K1Unit::blockReceived, this, [&] { statusAtLastBlock = text("UploadStatus"); });

    m_unit->clearRecords();
    chooseFile(path);   // a "K1-" name ending in "dwn": no questions
    click("UpdateFirmwareButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Uploading firmware"));
    QCOMPARE(text("UploadFileName"), QFileInfo(path).fileName());
    QVERIFY(!part<QWidget>("UpdateFirmwareButton")->isEnabled());
    CLOCK_COMPARE(finished.count(), 1);

    const QByteArray wire = m_unit->receivedBytes();
    const int at = int(wire.indexOf(announcement));
    QVERIFY2(at >= 0, wire.left(80).toHex(' ').constData());
    QByteArray blocks;
    if (size > 0) {
        const QByteArray last = data.mid(512);
        const QByteArray first = data.left(512);
        QCOMPARE(m_unit->blocksReceived().size(), 3);
        QCOMPARE(m_unit->blocksReceived().at(0), (QPair<int, QByteArray>(1, last)));
        QCOMPARE(m_unit->blocksReceived().at(1), (QPair<int, QByteArray>(0, first)));
        QCOMPARE(m_unit->image(), data);
        QCOMPARE(statusAtLastBlock, QString("Complete"));
        blocks = last + first + last;
    }
    // Nothing but the blocks between the announcement and the restart: no
    // polls, no line ends, no stray bytes.
    QCOMPARE(wire.mid(at + announcement.size(), blocks.size()), blocks);
    QVERIFY(m_unit->strayBytes().isEmpty());

    // The banner ends the upload; the unit is identified again and the
    // normal version reply resets the upload display.
    CLOCK_COMPARE(text("UploadStatus"), QString("N/A"));
    QVERIFY(waitForPolling());
    QVERIFY(m_unit->receivedBytes().mid(at + announcement.size() + blocks.size()).startsWith("UID:\r\nVER:\r\n"));
    QCOMPARE(text("UploadFileName"), QString("N/A"));
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    CLOCK_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
}

void TestK1::requestPastTheEndFails()
{
    const QByteArray data = firmware(1000);
    const QString path = writeFile("K1-past.dwn", data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = data.size();
    m_unit->requestPlan = {0, 2};
    m_unit->clearRecords();
    const int before = m_log.size();
    chooseFile(path);
    click("UpdateFirmwareButton");
    CLOCK_COMPARE(text("UploadStatus"), QString("Upload Failed"));
    // Block 0, then nothing for block 2: the next thing on the wire is a poll.
    QVERIFY(waitForPolling());
    const QByteArray wire = m_unit->receivedBytes();
    QVERIFY(wire.startsWith("DWN:002\r\n" + data.left(512) + "SRQ:\r\n"));
    CLOCK_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QCOMPARE(text("ProductLabel"), QString("K1-Mixer"));   // the link stays

    // Polling comes back on the first status tick after the failed request.
    const int request = logged("Rx: DWN:002", before);
    const int poll = logged("Tx: SRQ:", request);
    QVERIFY(request >= 0 && poll > request);
    const qint64 wait = loggedAt(poll) - loggedAt(request);
    QVERIFY2(wait > 0 && wait <= kTick, qPrintable(QString::number(wait)));
}

void TestK1::announcementNotTaken_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("status");
    QTest::newRow("refused") << "dwn=nak" << "Upload Refused";
    QTest::newRow("unanswered") << "dwn=silent" << "No Response";
}

void TestK1::announcementNotTaken()
{
    // The uploading state ends and says so; polling and the buttons come back.
    QFETCH(QString, option);
    QFETCH(QString, status);
    const QString path = writeFile("K1-v3.dwn", firmware(600));
    QVERIFY(openPanel(false, {option}));
    QVERIFY(waitForPolling());
    const int before = m_log.size();
    QString refusal;
    const bool refused = option == "dwn=nak";
    answerModal([path, &refusal, refused](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (refused)
            answerModal([&refusal](QWidget* box) {
                refusal = box->findChild<QLabel*>("Label2")->text();
                press(box, "OKBtn");
            });
    });
    click("UpdateFirmwareButton");
    CLOCK_COMPARE(text("UploadStatus"), status);
    if (refused) CLOCK_COMPARE(refusal, QString("The device has responded with 'NAK'."));
    const int polls = m_unit->countReceived("SRQ:");
    CLOCK_VERIFY(m_unit->countReceived("SRQ:") > polls);
    CLOCK_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QCOMPARE(m_unit->countReceived("DWN:"), 1);

    // A refusal ends the upload when it comes; silence ends it at the reply
    // time-out, to the millisecond. Polling resumes within a status tick.
    const int announced = logged("Tx: DWN:002", before);
    QVERIFY(announced >= 0);
    const int timedOut = logged("Tx Timeout", announced);
    const int ended = refused ? logged("Rx: NAK", announced) : timedOut;
    QVERIFY(ended > announced);
    if (refused) QCOMPARE(timedOut, -1);
    else QCOMPARE(loggedAt(timedOut) - loggedAt(announced), qint64(kReplyTimeout));
    QCOMPARE(logged("Tx: ", announced + 1), logged("Tx: SRQ:", announced + 1));   // nothing else went out
    const int poll = logged("Tx: SRQ:", ended);
    QVERIFY(poll > ended);
    const qint64 wait = loggedAt(poll) - loggedAt(ended);
    QVERIFY2(wait >= 0 && wait <= kTick, qPrintable(QString::number(wait)));
}

void TestK1::showingAgainKeepsTheUpload()
{
    const QByteArray data = firmware(1500);
    const QString path = writeFile("K1-hide.dwn", data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = data.size();
    m_unit->requestPlan = {0, 1, 2};
    // Hidden with the minimise button and shown again by the launcher
    // between two blocks.
    connect(m_unit, &K1Unit::blockReceived, m_panel, [this](int block) {
        if (block != 0) return;
        QMetaObject::invokeMethod(m_panel, "MinimiseBtnClick");
        m_panel->show();
    });
    QSignalSpy finished(m_unit, &K1Unit::downloadFinished);
    chooseFile(path);
    click("UpdateFirmwareButton");
    CLOCK_COMPARE(finished.count(), 1);
    QCOMPARE(m_unit->image(), data);
    QCOMPARE(m_launcher->messages.last().text, QString("0"));   // WM_PANELSTATE, hidden
}

void TestK1::fileNameQuestions()
{
    // Neither "K1-" nor "dwn": both questions, one after the other; No to
    // the second stops the upload before anything is sent.
    const QString path = writeFile("mixer.bin", firmware(10));
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    QStringList questions;
    answerModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        answerModal([&](QWidget* box) {
            questions << messageText(box);
            press(box, "Yes");
            answerModal([&](QWidget* box2) {
                questions << messageText(box2);
                press(box2, "No");
            });
        });
    });
    click("UpdateFirmwareButton");
    CLOCK_COMPARE(questions.size(), 2);
    QVERIFY2(questions.at(0).startsWith("mixer.bin has a non-standard file name.\n\r"
                                        "Quarvel update files for this device start with 'K1-'."),
             qPrintable(questions.at(0)));
    QVERIFY2(questions.at(1).startsWith("mixer.bin is an illegal file type.\n\r"), qPrintable(questions.at(1)));
    QVERIFY(waitForPolling());
    QCOMPARE(m_unit->countReceived("DWN:"), 0);
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
}

// A configuration file the panel cannot use is refused with a message that
// names it, and no settings string goes to the mixer; one that holds only
// some of the settings is written with the pages' values for the rest, and
// the message says how many the file held.
void TestK1::badConfigFilesSendNothing_data()
{
    vok_test::addBadFileColumns();
    QTest::addColumn<QString>("message");
    QByteArray good;
    QString section;
    for (int i : K1Fields::fileOrder()) {
        const K1Field& f = K1Fields::all().at(i);
        if (f.section != section) good += "[" + f.section.toLatin1() + "]\r\n";
        section = f.section;
        good += f.key.toLatin1() + (f.fileValue == K1FileValue::RemoteActive ? "=1\r\n" : "=0\r\n");
    }
    for (const vok_test::BadFile& f : vok_test::damagedCopies(good)) {
        // A configuration file is a few kilobytes: a long comment makes it far too large.
        const bool partial = QByteArrayView(f.name) == "cut in half";
        const bool large = f.bytes.size() > K1Fields::MaxConfigFileSize;
        QTest::newRow(f.name) << f.bytes << f.hugeSize << ((f.usable && !large) || partial)
                              << (f.usable && !large ? QString()
                                  : partial          ? "of the 74 settings"
                                  : f.hugeSize > 0   ? QStringLiteral("The file holds %1 bytes").arg(f.hugeSize)
                                                     : "is not a K1 configuration file");
    }
    const auto row = [&good](const char* name, const QByteArray& to, bool usable, const char* message) {
        const QByteArray from = "[Channel 7 Configuration]\r\nInput Mode=0";
        QTest::newRow(name) << QByteArray(good).replace(from, "[Channel 7 Configuration]\r\nInput Mode=" + to) << qint64(0)
                            << usable << QString::fromLatin1(message);
    };
    row("wrong type", "line", false, "is not a K1 configuration file");
    row("out of range", "99", false, "it must lie between -1 and");
    // The section opened in the value takes the channel's other keys.
    row("section injected", "0\r[Monitor Configuration]\r\nMeter Display Mode=1", true, "holds 63 of the 74 settings");
    row("path-like value", "..\\..\\ini\\vok.ini", false, "is not a K1 configuration file");
}

void TestK1::badConfigFilesSendNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    QFETCH(QString, message);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    const QString path = tmpPath("bad.k1c");
    QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
    const QByteArray before = m_unit->settings;
    m_unit->clearRecords();
    QString shown;
    answerModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (!message.isEmpty())
            answerModal([&](QWidget* box) {
                shown = messageText(box);
                press(box, "OK");
            });
    });
    click("LoadConfigButton");
    QVERIFY(m_clock->run(3 * kTick));
    QVERIFY2(shown.contains(message) && (message.isEmpty() || shown.startsWith("bad.k1c ")), qPrintable(shown));
    QCOMPARE(m_unit->countReceived("WSU:"), usable ? 1 : 0);
    if (!usable) QCOMPARE(m_unit->settings, before);
    QCOMPARE(QFileInfo(path).size(), hugeSize > 0 ? hugeSize : bytes.size());
}

VOK_TEST_MAIN(TestK1)
} // namespace tst_k1

#include "tst_k1.moc"
