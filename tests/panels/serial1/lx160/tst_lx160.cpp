// The LX-160 panel as the launcher drives it: loaded from LX160.vok, created
// through _VokDLLCreateForm and connected with a port text to a simulated
// LX-160 on a pseudo-terminal. Checks the bytes on the wire and what the
// panel shows, through the parts' objectNames.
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
#include <QTest>
#include <QToolButton>

namespace {

const int kCom = 51;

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
    void identifiesAndPollsEverySixthTick();
    void statusFillsTheControls_data();
    void statusFillsTheControls();
    void bootstrapStateShown();
    void statusWaitsForQueuedChange();
    void controlsSendTheirCommands();
    void delayAcknowledgedAndRefused();
    void gainKeepsNewestAndOutstanding();
    void focusedEditKeepsTyping();
    void firmwareNameChecks_data();
    void firmwareNameChecks();
    void firmwareUpload();

private:
    QWidget* openPanel();
    void waitIdentified();
    void waitForPoll(int polls = 1);
    // Lines the unit received since the last clearRecords().
    QStringList wire() { return m_unit->receivedLines(); }
};

void TestLX160::initTestCase()
{
    loadPlugin("LX160.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX160::init()
{
    openPort(kCom);
    attachUnit();
}

void TestLX160::cleanup() { tearDown(); }

QWidget* TestLX160::openPanel() { return createPanel("Studio 2 Delay"); }

void TestLX160::waitIdentified()
{
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
}

void TestLX160::waitForPoll(int polls)
{
    // A poll is applied once its reply is in; the next poll's arrival proves that.
    serial1_test::waitForMore(m_unit, "SRQ:", polls + 1, 20000);
}

void TestLX160::pluginTables()
{
    checkUnitTable("LX-160", "Delay Synchroniser", "LX-160");
}

void TestLX160::identifiesAndPollsEverySixthTick()
{
    QVERIFY(openPanel());
    waitIdentified();
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    waitForPoll(3);
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(text("lblProduct"), QString("LX-160"));
    QCOMPARE(text("lblFirmware"), QString("V1.10"));
    QCOMPARE(text("lblSerial"), QString("001600"));
    QCOMPARE(text("lblBasecode"), QString("B2.00"));
    QCOMPARE(text("lblStatus"), QString("N/A"));
    QCOMPARE(m_launcher->messages.value(0).text, QString("001600"));

    // Six idle ticks of 100 ms lie between a status answer and the next poll.
    QList<qint64> polls;
    for (const SimUnit::ReceivedLine& l : m_unit->received())
        if (l.text == "SRQ:") polls.append(l.atMs);
    QVERIFY(polls.size() >= 3);
    for (int i = 1; i < polls.size(); ++i) QVERIFY2(polls.at(i) - polls.at(i - 1) >= 500, qPrintable(QString::number(polls.at(i) - polls.at(i - 1))));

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
    waitIdentified();
    waitForPoll();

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
    // fader goes back once (the fader starts at 6).
    waitForPoll();
    const QStringList lines = wire();
    for (const char* word : {"SCH:", "SDU:", "SSC:", "SSR:", "SSW:", "SFM:", "SIP:", "SAM:", "SDM:", "BPE:", "BPD:"})
        QCOMPARE(m_unit->countReceived(word), 0);
    QCOMPARE(m_unit->countReceived("SOG:"), gain == 6 ? 0 : 1);
}

void TestLX160::bootstrapStateShown()
{
    QVERIFY(openPanel());
    waitIdentified();
    waitForPoll();
    m_unit->state = 80;
    m_unit->channels = 2;
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("BOOTSTRAP MODE"), 10000);
    waitForPoll();
    // A unit that is not running reports nothing to show.
    QVERIFY(part<QWidget>("edtRight")->isVisible());
    QCOMPARE(text("lblStatusDesc"), QString("BOOTSTRAP MODE"));
}

void TestLX160::statusWaitsForQueuedChange()
{
    QVERIFY(openPanel());
    waitIdentified();
    waitForPoll();
    // The user changes the units while a poll is on the wire: its answer must
    // not put the old units back on screen.
    m_unit->setReplyDelay(300);
    m_unit->units = 0;
    auto* units = part<QComboBox>("cbDelayUnits");
    bool seenBehind = false;
    QMetaObject::Connection c = connect(m_unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SRQ:" || seenBehind) return;
        seenBehind = true;
        units->setCurrentIndex(3);
        emit units->activated(3);
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_unit->countReceived("SDU:") == 1, 10000);
    disconnect(c);
    QCOMPARE(units->currentIndex(), 3);   // the stale status was not applied
    QCOMPARE(m_unit->units, 3);
    waitForPoll();
    QCOMPARE(units->currentIndex(), 3);
    QCOMPARE(text("lblLeftUnits"), QString("(Time)"));
}

void TestLX160::controlsSendTheirCommands()
{
    QVERIFY(openPanel());
    waitIdentified();
    waitForPoll();
    m_unit->state = 1;   // statuses no longer applied: the controls keep what the test sets
    waitForPoll();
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
    QTRY_VERIFY_WITH_TIMEOUT(m_unit->countReceived("SOG:") == 1, 20000);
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
    waitIdentified();
    waitForPoll();
    m_unit->state = 1;   // keep the edits as the acknowledgements leave them
    waitForPoll();
    part<QToolButton>("r0")->click();
    QTRY_COMPARE_WITH_TIMEOUT(part<QLineEdit>("edtRight")->text(), QString(" 0"), 10000);

    // A refused delay goes with its exact copies; a longer value that merely
    // starts with the same digits is a different command and stays.
    m_unit->refusedDelays = {"0,5000"};
    m_unit->clearRecords();
    auto* left = part<QLineEdit>("edtLeft");
    for (const char* value : {"5000", "5000", "50000"}) {
        left->setText(value);
        QTest::keyClick(left, Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_unit->countReceived("DLY:") == 2, 15000);
    waitForPoll();
    QStringList sent = wire();
    sent.removeAll("SRQ:");
    QCOMPARE(sent, (QStringList{"DLY:0,5000", "DLY:0,50000"}));
    QCOMPARE(m_unit->left, QByteArray("50000"));
    QCOMPARE(left->text(), QString("50000"));
}

void TestLX160::gainKeepsNewestAndOutstanding()
{
    QVERIFY(openPanel());
    waitIdentified();
    waitForPoll();
    m_unit->state = 1;
    waitForPoll();
    auto* gain = part<TzSlideBar>("sbOutputGain");
    m_unit->clearRecords();
    // Three quick moves: only the newest is sent.
    gain->SetValue(14);
    gain->SetValue(15);
    gain->SetValue(16);
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->gain, 16, 10000);
    QCOMPARE(m_unit->countReceived("SOG:"), 1);

    // A move while a gain command is on the wire: that one keeps its answer
    // and the newest still reaches the unit.
    m_unit->setReplyDelay(400);
    m_unit->clearRecords();
    bool moved = false;
    QMetaObject::Connection c = connect(m_unit, &SimUnit::lineReceived, this, [&](const QString& line) {
        if (line != "SOG:20" || moved) return;
        moved = true;
        gain->SetValue(21);
        gain->SetValue(22);
    });
    gain->SetValue(20);
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->gain, 22, 15000);
    disconnect(c);
    QStringList sent = wire();
    sent.removeAll("SRQ:");
    QCOMPARE(sent, (QStringList{"SOG:20", "SOG:22"}));
}

void TestLX160::focusedEditKeepsTyping()
{
    QVERIFY(openPanel());
    waitIdentified();
    waitForPoll();
    QApplication::setActiveWindow(m_panel);
    auto* left = part<QLineEdit>("edtLeft");
    left->setFocus();
    QTRY_VERIFY(left->hasFocus());
    left->setText("77");
    QTest::keyClick(left, Qt::Key_7);
    m_unit->left = "1500";
    waitForPoll();
    QCOMPARE(left->text(), QString("777"));   // the status does not overwrite typing
    // Two seconds after the last key the focus moves on, and the next status
    // updates the edit again.
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("cbBypass")->hasFocus(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(left->text(), QString("1500"), 10000);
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

void TestLX160::firmwareUpload()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x16fw_v111.dwn";
    QVERIFY(serial1_test::writeFile(path, ":10000000AA\r\n:00000001FF\r\n"));
    QVERIFY(openPanel());
    waitIdentified();
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([](QWidget* box) { press(box, "CancelBtn"); });
    });
    QSignalSpy done(m_unit, &Lx160Unit::downloadFinished);
    trigger("UploadFirmware1");
    QVERIFY(!part<QWidget>("MainPanel")->isVisible());   // the upload shows on the device information
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":00000001FF"}));
    QTRY_COMPARE(text("lblUpload"), QString("Upload Complete"));
    QVERIFY(part<QAction>("DeviceInformation1")->isEnabled());
}

QTEST_MAIN(TestLX160)
#include "tst_lx160.moc"
