// The LX-160 panel on a simulated LX-160 over a pseudo-terminal. Most cases
// make the panel themselves on a hand-driven clock, so poll cycles, reply
// time-outs, the focus timer and upload pauses cost no waiting and their
// times are exact; the end-to-end case opens it as the launcher does, from
// LX160.vok through _VokDLLCreateForm, in real time. Checks the bytes on the
// wire and what the panel shows, through the parts' objectNames.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "link/lineupload.h"
#include "panels/serial1/lx160/lx160.h"
#include "sim/models/lx160.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include "common/vokqtest.h"
#include <QToolButton>

#include <memory>

namespace tst_lx160 {

namespace {

const int kCom = 51;
// The LX-160's timers (ticks of 100 and 250 ms, the 6 s reply time-out, the
// 2 s focus timer, the 100 ms upload pause) all fall due on a multiple of
// 50 ms, so every one of them fires at the end of a step.
const int kStepMs = 50;

using serial1_test::onNextModal;
using serial1_test::press;

} // namespace

class TestLX160 : public QObject, public serial1_test::SerialPanelFixture<Lx160Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void identifiesThroughTheExports();
    void identifiesAndPollsEverySixthTick();
    void silentUnitTimesOutAndCloses();
    void statusFillsTheControls_data();
    void statusFillsTheControls();
    void markupFromTheUnitShownAsText();
    void outOfRangeGainRefused_data();
    void outOfRangeGainRefused();
    void bootstrapStateShown();
    void statusWaitsForQueuedChange();
    void controlsSendTheirCommands();
    void delayAcknowledgedAndRefused();
    void gainKeepsNewestAndOutstanding();
    void focusedEditKeepsTyping();
    void firmwareNameChecks_data();
    void firmwareNameChecks();
    void firmwareUpload_data();
    void firmwareUpload();

private:
    // The panel made here on the fixture's clock, shown and connected.
    TLX160Frm* openPanel();
    bool waitIdentified();
    // Until the unit received `polls` further polls; each one's answer is
    // applied by then.
    bool waitForPoll(int polls = 1);
    // Lines the unit received since the last clearRecords().
    QStringList wire() { return m_unit->receivedLines(); }
    // The clock times the unit received this exact line at.
    QList<qint64> heardAt(const QString& line) const;
    // Every line the unit received since the panel was opened, as "line@ms".
    QStringList heard() const;

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    TLX160Frm* m_lx = nullptr;
    QList<std::pair<QString, qint64>> m_heard;
};

void TestLX160::initTestCase()
{
    loadPlugin("LX160.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX160::init()
{
    m_clock = std::make_unique<serial1_test::PanelClock>(kStepMs);
    m_heard.clear();
    openPort(kCom);
    attachUnit();
}

void TestLX160::cleanup()
{
    tearDown();
    m_lx = nullptr;
    m_clock.reset();
}

TLX160Frm* TestLX160::openPanel()
{
    m_lx = new TLX160Frm(nullptr, false, m_clock->clock());
    m_panel = m_lx;
    serial1_test::showAndConnect(m_lx, "Studio 2 Delay", kCom);
    m_clock->follow(m_lx->engine(), m_unit);
    connect(m_unit, &SimUnit::lineReceived, m_lx,
            [this](const QString& line) { m_heard.append({line, m_clock->now()}); });
    return m_lx;
}

QList<qint64> TestLX160::heardAt(const QString& line) const
{
    QList<qint64> at;
    for (const auto& [text, ms] : m_heard)
        if (text == line) at.append(ms);
    return at;
}

QStringList TestLX160::heard() const
{
    QStringList all;
    for (const auto& [text, ms] : m_heard) all << QStringLiteral("%1@%2").arg(text).arg(ms);
    return all;
}

bool TestLX160::waitIdentified()
{
    return m_clock->runUntil([this] { return part<QWidget>("MainPanel")->isVisible(); }, 5000);
}

bool TestLX160::waitForPoll(int polls)
{
    const int target = m_unit->countReceived("SRQ:") + polls;
    return m_clock->runUntil([&] { return m_unit->countReceived("SRQ:") >= target; }, polls * 2000);
}

void TestLX160::pluginTables()
{
    checkUnitTable("LX-160", "Delay Synchroniser", "LX-160");
}

void TestLX160::identifiesThroughTheExports()
{
    QVERIFY(createPanel("Studio 2 Delay"));
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    // The first status reached the controls.
    QTRY_COMPARE_WITH_TIMEOUT(part<QLineEdit>("edtLeft")->text(), QString("1200"), 10000);
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(text("lblProduct"), QString("LX-160"));
    QCOMPARE(text("lblFirmware"), QString("V1.10"));
    QCOMPARE(text("lblSerial"), QString("001600"));
    QCOMPARE(text("lblBasecode"), QString("B2.00"));
    QCOMPARE(text("lblStatus"), QString("N/A"));
    QCOMPARE(m_launcher->messages.value(0).text, QString("001600"));

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        m_panel->grab().save(dir + "/lx160-controls.png");
        trigger("Settings1");
        m_panel->grab().save(dir + "/lx160-setup.png");
        trigger("DeviceInformation1");
        m_panel->grab().save(dir + "/lx160-device-information.png");
    }
}

void TestLX160::identifiesAndPollsEverySixthTick()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QCOMPARE(m_clock->now(), qint64(800));   // the controls show with the basecode's answer
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") == 3; }, 5000));
    // Ticks come every 100 ms, but none sends in the lamp period (250 ms) in
    // which an answer came: the next command goes at the first tick after
    // the lamp tick. A poll waits for the sixth idle tick from there. The
    // first status moves the fader from 6 to the unit's 12, which goes back.
    QCOMPARE(heard(), (QStringList{"UID:@100", "VER:@300", "SER:@500", "BSV:@800", "SRQ:@1500", "SOG:12@1800",
                                   "SRQ:@2500", "SRQ:@3300"}));
    QCOMPARE(m_unit->receivedBytes(),
             QByteArray("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\nSOG:12\r\nSRQ:\r\nSRQ:\r\n"));
}

void TestLX160::silentUnitTimesOutAndCloses()
{
    TLX160Frm* panel = openPanel();
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    m_unit->setSilent("SRQ:", true);
    QList<qint64> timedOut;
    connect(panel->engine(), &DeviceEngine::headTimedOut, this, [&](const QString& head) {
        QCOMPARE(head, QString("SRQ:"));
        timedOut << m_clock->now();
    });
    QVERIFY(waitForPoll());
    const qint64 first = m_clock->now();
    // Nothing comes back, so the steps may be coarse without moving any time.
    QVERIFY(m_clock->runUntil([&] { return !panel->engine()->isOpen(); }, 30000, 100));
    // Each unanswered poll goes 6 s after it was sent; the next one follows
    // on the sixth idle tick, and the third miss closes the port.
    QCOMPARE(heardAt("SRQ:").mid(1), (QList<qint64>{first, first + 6500, first + 13000}));
    QCOMPARE(timedOut, (QList<qint64>{first + 6000, first + 12500, first + 19000}));
    QCOMPARE(m_clock->now(), first + 19000);
    QVERIFY(m_clock->run(100));
    QCOMPARE(text("lblStatusDesc"), QString("DISCONNECTED"));
    QCOMPARE(text("lblProduct"), QString("N/A"));
}

void TestLX160::statusFillsTheControls_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("flags");   // lock, analogue mute, digital mute as bits 0..2
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("leftTitle");
    QTest::addColumn<bool>("rightShown");
    QTest::addColumn<QString>("unitsLabel");
    QTest::addColumn<QString>("volume");
    QTest::newRow("stereo, frames, all on") << 2 << 2 << 7 << 30 << "Delay" << false << "(Frames)" << "+24dB";
    QTest::newRow("dual mono, samples, off") << 1 << 0 << 0 << 0 << "Left Delay" << true << "(Samples)" << "-6dB";
    QTest::newRow("mono, metres, lock only") << 0 << 4 << 1 << 6 << "Left Delay" << true << "(Metres)" << "0dB";
}

void TestLX160::statusFillsTheControls()
{
    QFETCH(int, channels);
    QFETCH(int, units);
    QFETCH(int, flags);
    QFETCH(int, gain);
    m_unit->channels = channels;
    m_unit->units = units;
    m_unit->lock = flags & 1;
    m_unit->anaMute = (flags >> 1) & 1;
    m_unit->digMute = (flags >> 2) & 1;
    m_unit->gain = gain;
    m_unit->left = "1200";
    m_unit->right = "900";
    m_unit->source = 1;
    m_unit->sample = 5;
    m_unit->width = 0;
    m_unit->format = 3;
    m_unit->peak = 2;
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());

    QFETCH(QString, leftTitle);
    QCOMPARE(text("lblLeft"), leftTitle);
    QFETCH(bool, rightShown);
    for (const char* name : {"edtRight", "lblRight", "lblRightUnits", "rp1000", "rm1", "r0"})
        QCOMPARE(part<QWidget>(name)->isVisible(), rightShown);
    QFETCH(QString, unitsLabel);
    QCOMPARE(text("lblLeftUnits"), unitsLabel);
    QCOMPARE(text("lblRightUnits"), unitsLabel);
    QCOMPARE(part<QLineEdit>("edtLeft")->text(), QString("1200"));
    QCOMPARE(part<QLineEdit>("edtRight")->text(), QString("900"));
    QCOMPARE(part<QAction>("LockFrontPanel1")->isChecked(), bool(flags & 1));
    QCOMPARE(part<QAction>("UnlockFrontPanel1")->isChecked(), !(flags & 1));
    QCOMPARE(part<TdxfCheckBox>("cbAnaMute")->Checked(), bool(flags & 2));
    QCOMPARE(part<TdxfCheckBox>("cbDigMute")->Checked(), bool(flags & 4));
    QCOMPARE(part<TzSlideBar>("sbOutputGain")->Value(), gain);
    QFETCH(QString, volume);
    QCOMPARE(text("lblVolume"), volume);
    QCOMPARE(part<QComboBox>("cbChannels")->currentIndex(), channels);
    QCOMPARE(part<QComboBox>("cbDelayUnits")->currentIndex(), units);
    QCOMPARE(part<QComboBox>("cbSource")->currentText(), QString("Analogue Sync"));
    QCOMPARE(part<QComboBox>("cbSample")->currentText(), QString("96kHz"));
    QCOMPARE(part<QComboBox>("cbWidth")->currentText(), QString("16bit"));
    QCOMPARE(part<QComboBox>("cbFormat")->currentText(), QString("30df"));
    QCOMPARE(part<QComboBox>("cbPeak")->currentText(), QString("+24dB"));
    // Lists and boxes set from the status send nothing; a gain that moved the
    // fader goes back once (the fader starts at 6), ahead of the next poll.
    QVERIFY(waitForPoll());
    for (const char* word : {"SCH:", "SDU:", "SSC:", "SSR:", "SSW:", "SFM:", "SIP:", "SAM:", "SDM:", "BPE:", "BPD:"})
        QCOMPARE(m_unit->countReceived(word), 0);
    QCOMPARE(m_unit->countReceived("SOG:"), gain == 6 ? 0 : 1);
}

void TestLX160::markupFromTheUnitShownAsText()
{
    // Deeply nested tables as a serial number: as rich text they would take
    // the text layout minutes (or its stack); as plain text they are text.
    QByteArray markup;
    for (int i = 0; i < 500; ++i) markup += "<TABLE><TR><TD>";
    m_unit->serial = markup;
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    auto* serial = part<QLabel>("lblSerial");
    QCOMPARE(serial->text(), QString::fromLatin1(markup));
    for (const char* name : {"lblSerial", "lblFirmware", "lblBasecode", "lblProduct", "lblCom", "CaptionLabel"})
        QCOMPARE(part<QLabel>(name)->textFormat(), Qt::PlainText);
    QElapsedTimer painting;
    painting.start();
    (void)m_panel->grab();
    (void)serial->sizeHint();
    QVERIFY2(painting.elapsed() < 5000, qPrintable(QString::number(painting.elapsed())));
}

void TestLX160::outOfRangeGainRefused_data()
{
    QTest::addColumn<int>("gain");
    QTest::newRow("99") << 99;
    QTest::newRow("31, one past the top") << 31;
    QTest::newRow("-7") << -7;
}

void TestLX160::outOfRangeGainRefused()
{
    // A gain the fader cannot show leaves it where it was, and nothing goes
    // back to the unit: not once, not on every poll.
    QFETCH(int, gain);
    m_unit->gain = gain;
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    for (int poll = 0; poll < 4; ++poll) QVERIFY(waitForPoll());
    QCOMPARE(part<TzSlideBar>("sbOutputGain")->Value(), 6);
    QCOMPARE(text("lblVolume"), QString("0dB"));
    QCOMPARE(m_unit->countReceived("SOG:"), 0);
    QCOMPARE(m_unit->gain, gain);
}

void TestLX160::bootstrapStateShown()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    m_unit->state = 80;
    m_unit->channels = 2;
    QVERIFY(m_clock->runUntil([this] { return text("lblStatusDesc") == QLatin1String("BOOTSTRAP MODE"); }, 2000));
    QVERIFY(waitForPoll());
    // A unit that is not running reports nothing to show.
    QVERIFY(part<QWidget>("edtRight")->isVisible());
    QCOMPARE(text("lblStatusDesc"), QString("BOOTSTRAP MODE"));
}

void TestLX160::statusWaitsForQueuedChange()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    // The user changes the units while a poll is on the wire: its answer must
    // not put the old units back on screen.
    m_unit->units = 0;
    auto* units = part<QComboBox>("cbDelayUnits");
    bool seenBehind = false;
    QMetaObject::Connection c = connect(m_unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SRQ:" || seenBehind) return;
        seenBehind = true;
        units->setCurrentIndex(3);
        emit units->activated(3);
    });
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SDU:") == 1; }, 3000));
    disconnect(c);
    QVERIFY(seenBehind);
    QCOMPARE(units->currentIndex(), 3);   // the stale status was not applied
    QCOMPARE(m_unit->units, 3);
    QVERIFY(waitForPoll());
    QCOMPARE(units->currentIndex(), 3);
    QCOMPARE(text("lblLeftUnits"), QString("(Time)"));
}

void TestLX160::controlsSendTheirCommands()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    m_unit->state = 1;   // statuses no longer applied: the controls keep what the test sets
    QVERIFY(waitForPoll());
    m_unit->clearRecords();

    auto choose = [this](const char* name, int index) {
        auto* c = part<QComboBox>(name);
        c->setCurrentIndex(index);
        emit c->activated(index);
    };
    choose("cbSource", 2);
    choose("cbDelayUnits", 4);
    choose("cbChannels", 0);
    choose("cbPeak", 1);
    choose("cbFormat", 3);
    choose("cbSample", 5);
    choose("cbWidth", 0);
    part<TdxfCheckBox>("cbBypass")->Click();
    part<TdxfCheckBox>("cbAnaMute")->Click();
    part<TdxfCheckBox>("cbDigMute")->Click();
    part<TdxfCheckBox>("cbBypass")->Click();
    part<QLineEdit>("edtLeft")->setText("1000");
    part<QToolButton>("lp100")->click();
    part<QToolButton>("lm1000")->click();
    part<QToolButton>("l0")->click();
    part<QLineEdit>("edtRight")->setText("250");
    QTest::keyClick(part<QWidget>("edtRight"), Qt::Key_Return);
    part<QToolButton>("rp1")->click();
    part<QLineEdit>("edtRight")->setText("abc");   // no number to step from
    part<QToolButton>("rp10")->click();
    trigger("LockFrontPanel1");
    trigger("UnlockFrontPanel1");
    onNextModal([](QWidget* box) { press(box, "Yes"); });
    trigger("ResettoDefaults1");
    QTest::mouseClick(part<QWidget>("lblVol30"), Qt::LeftButton);

    const QStringList expected = {"SSC:2", "SDU:4", "SCH:0", "SIP:1", "SFM:3", "SSR:5", "SSW:0", "BPE:", "SAM:1",
                                  "SDM:1", "BPD:", "DLY:0,1100", "DLY:0,0", "DLY:0, 0", "DLY:1,250", "DLY:1,251",
                                  "LOC:", "UNL:", "RES:", "SOG:30"};
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SOG:") == 1; }, 10000));
    QStringList sent = wire();
    sent.removeAll("SRQ:");
    QCOMPARE(sent, expected);
    QCOMPARE(text("lblVolume"), QString("+24dB"));
    // Each went out as its own CR LF line.
    QVERIFY(m_unit->receivedBytes().contains("DLY:0, 0\r\nDLY:1,250\r\n"));
}

void TestLX160::delayAcknowledgedAndRefused()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    m_unit->state = 1;   // keep the edits as the acknowledgements leave them
    QVERIFY(waitForPoll());
    part<QToolButton>("r0")->click();
    QVERIFY(m_clock->runUntil([this] { return part<QLineEdit>("edtRight")->text() == QLatin1String(" 0"); }, 2000));

    // A refused delay goes with its exact copies; a longer value that merely
    // starts with the same digits is a different command and stays.
    m_unit->refusedDelays = {"0,5000"};
    m_unit->clearRecords();
    auto* left = part<QLineEdit>("edtLeft");
    for (const char* value : {"5000", "5000", "50000"}) {
        left->setText(value);
        QTest::keyClick(left, Qt::Key_Return);
    }
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("DLY:") == 2; }, 3000));
    QVERIFY(waitForPoll());
    QStringList sent = wire();
    sent.removeAll("SRQ:");
    QCOMPARE(sent, (QStringList{"DLY:0,5000", "DLY:0,50000"}));
    QCOMPARE(m_unit->left, QByteArray("50000"));
    QCOMPARE(left->text(), QString("50000"));
}

void TestLX160::gainKeepsNewestAndOutstanding()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    m_unit->state = 1;
    QVERIFY(waitForPoll());
    auto* gain = part<TzSlideBar>("sbOutputGain");
    m_unit->clearRecords();
    // Three quick moves: only the newest is sent.
    gain->SetValue(14);
    gain->SetValue(15);
    gain->SetValue(16);
    QVERIFY(m_clock->runUntil([this] { return m_unit->gain == 16; }, 2000));
    QCOMPARE(m_unit->countReceived("SOG:"), 1);

    // A move while a gain command is on the wire: that one keeps its answer
    // and the newest still reaches the unit.
    m_unit->clearRecords();
    bool moved = false;
    QMetaObject::Connection c = connect(m_unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SOG:20" || moved) return;
        moved = true;
        gain->SetValue(21);
        gain->SetValue(22);
    });
    gain->SetValue(20);
    QVERIFY(m_clock->runUntil([this] { return m_unit->gain == 22; }, 3000));
    disconnect(c);
    QStringList sent = wire();
    sent.removeAll("SRQ:");
    QCOMPARE(sent, (QStringList{"SOG:20", "SOG:22"}));
}

void TestLX160::focusedEditKeepsTyping()
{
    QVERIFY(openPanel());
    QVERIFY(waitIdentified());
    QVERIFY(waitForPoll());
    QApplication::setActiveWindow(m_panel);
    auto* left = part<QLineEdit>("edtLeft");
    left->setFocus();
    QTRY_VERIFY(left->hasFocus());
    left->setText("77");
    QTest::keyClick(left, Qt::Key_7);
    const qint64 typed = m_clock->now();
    m_unit->left = "1500";
    QVERIFY(waitForPoll());
    QVERIFY(m_clock->now() < typed + 2000);
    QCOMPARE(left->text(), QString("777"));   // the status does not overwrite typing
    // Two seconds after the last key the focus moves on, and the next status
    // updates the edit again.
    QVERIFY(m_clock->runUntil([&] { return part<QWidget>("cbBypass")->hasFocus(); }, 3000));
    QCOMPARE(m_clock->now(), typed + 2000);
    QVERIFY(waitForPoll());
    QCOMPARE(left->text(), QString("1500"));
}

void TestLX160::firmwareNameChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("nameWarns");
    QTest::addColumn<bool>("typeWarns");
    QTest::newRow("standard") << "/tmp/x16fw_v2.dwn" << false << false;
    QTest::newRow("upper case") << "/tmp/X16FW2.DWN" << false << false;
    QTest::newRow("other unit's file") << "/tmp/x19_v1.dwn" << true << false;
    QTest::newRow("wrong type") << "/tmp/x16fw.txt" << false << true;
}

void TestLX160::firmwareNameChecks()
{
    QFETCH(QString, path);
    const QString name = FirmwareLineUpload::nameWarning(path, TLX160Frm::Upload());
    const QString type = FirmwareLineUpload::extensionWarning(path, TLX160Frm::Upload());
    QFETCH(bool, nameWarns);
    QFETCH(bool, typeWarns);
    QCOMPARE(!name.isEmpty(), nameWarns);
    QCOMPARE(!type.isEmpty(), typeWarns);
    if (nameWarns) QVERIFY(name.contains("start with 'x16fw'."));
}

void TestLX160::firmwareUpload_data()
{
    QTest::addColumn<QByteArray>("usbAnswer");   // the button pressed to "USB-to-Serial adaptor?"
    QTest::addColumn<int>("pause");
    QTest::addColumn<QString>("rate");
    QTest::newRow("direct") << QByteArray("CancelBtn") << 0 << "0.0 lines/s";
    QTest::newRow("USB adaptor") << QByteArray("OKBtn") << 100 << "10.0 lines/s";
}

void TestLX160::firmwareUpload()
{
    QFETCH(QByteArray, usbAnswer);
    QFETCH(int, pause);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x16fw_v111.dwn";
    QVERIFY(serial1_test::writeFile(path, ":10000000AA\r\n:00000001FF\r\n"));
    TLX160Frm* panel = openPanel();
    QVERIFY(waitIdentified());
    qint64 started = -1;
    qint64 finished = -1;
    QList<qint64> lineAt;
    connect(panel->upload(), &FirmwareLineUpload::streamStarted, this, [&] { started = m_clock->now(); });
    connect(panel->upload(), &FirmwareLineUpload::progress, this, [&] { lineAt << m_clock->now(); });
    connect(panel->upload(), &FirmwareLineUpload::streamFinished, this, [&] { finished = m_clock->now(); });
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([usbAnswer](QWidget* box) { press(box, usbAnswer.constData()); });
    });
    QSignalSpy done(m_unit, &Lx160Unit::downloadFinished);
    trigger("UploadFirmware1");
    QVERIFY(!part<QWidget>("MainPanel")->isVisible());   // the upload shows on the device information
    QVERIFY(m_clock->runUntil([&] { return done.count() == 1 && finished >= 0; }, 2000));
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":00000001FF"}));
    // The first line goes with the unit's go-ahead, each pause after a line
    // holds the next one and the end.
    QCOMPARE(lineAt, (QList<qint64>{started, started + pause}));
    QCOMPARE(finished, started + 2 * pause);
    QFETCH(QString, rate);
    QCOMPARE(text("lblUploadRate"), rate);
    QCOMPARE(text("lblUpload"), QString("Upload Complete"));
    QVERIFY(part<QAction>("DeviceInformation1")->isEnabled());
}

VOK_TEST_MAIN(TestLX160)
} // namespace tst_lx160

#include "tst_lx160.moc"
