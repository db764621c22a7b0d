// The LX-180 panel on a simulated LX-180, over a pseudo-terminal and over
// loopback TCP. Checks what goes over the wire, byte for byte and in order,
// what the panel shows from the unit's replies, what each of the user's
// changes sends and how the network settings and the firmware upload run. A
// few cases open it as the launcher does, from LXQ180.vok in real time; the
// rest make it in process on a hand-driven clock, where a four-second reply
// time-out costs nothing and times are exact.
#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/lxq180/lxq180.h"
#include "platform/store/registry.h"
#include "sim/models/lx180.h"
#include "sim/tcpunitport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpSocket>
#include <QTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lxq180 {

namespace {

// COM port number the fixture's pseudo-terminal is opened as. portText and the expected "COM…"
// texts are built from it.
const int kCom = 47;
// Address the TCP port registers under in unitOn, so the panel's "LAN1:" address reaches the
// loopback server. cleanup removes the entry.
const QString kLanAddress = QStringLiteral("10.20.30.180");
// init deletes its "firmware" and "com" subkeys so a stored port or last file cannot reach the
// next case. baudChange, anotherPortIsOpenedByTheTick and firmwareUpload read them back.
const QString kRegistryKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXQ180\\");

using serial1_test::chooseFirmwareFile;
using serial1_test::onNextModal;
using serial1_test::press;

// The polls, left out where a test looks at what the user's changes sent.
bool isPoll(const QString& line) { return line == "CHS:" || line == "SRQ:"; }

} // namespace

// The fixture base supplies m_unit, m_panel, m_pty and m_launcher, along with attachUnit,
// createPanel and tearDown. The two plug-in cases run in real time; the rest build the panel on
// m_clock.
class TestLXQ180 : public QObject, public serial1_test::SerialPanelFixture<Lx180Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Through the plug-in's exports, in real time.
    void pluginTables();
    void connectsOverSerialAndShowsThePages();
    // In process, on the hand-driven clock.
    void connectsOverTcp();
    void secondClientTurnedAway();
    void firmwareVersionChoosesThePages_data();
    void firmwareVersionChoosesThePages();
    void anotherModelIsShownNotSet();
    void threeMissedPollsClose();
    void statusToControls_data();
    void statusToControls();
    void channelGroupsToLamps();
    void remoteControlEnablesTheSetup();
    void actionToCommand_data();
    void actionToCommand();
    void writesHoldTheControlsUntilSettled_data();
    void writesHoldTheControlsUntilSettled();
    void baudChange_data();
    void baudChange();
    void anotherPortIsOpenedByTheTick();
    void factorySerialNumber();
    void networkStates_data();
    void networkStates();
    void staticAddress();
    void firmwareUpload_data();
    void firmwareUpload();
    void firmwareUploadStopped_data();
    void firmwareUploadStopped();

private:
    // The unit on the fixture's pseudo-terminal, or on a loopback TCP port
    // that kLanAddress leads to.
    Lx180Unit* unitOn(bool tcp, const QByteArray& firmware = "V2.000");
    // The panel made in process on a fresh hand-driven clock, shown, named
    // and connected over the unit's link.
    TLXQ180Frm* openOnClock(bool factory = false);
    // A stepMs of 0 leaves the step size to the clock. threeMissedPollsClose passes 125 and
    // firmwareUpload passes 1 and 25 where the tick size matters.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // Identified, the identification queries answered and a poll cycle run.
    bool identifiedOnClock();
    // Waits for two more "SRQ:" polls rather than one, so at least one poll is both sent and
    // answered after the call, whatever was in flight when it began.
    bool cycleOnClock();
    // The commands the unit received since its records were cleared, polls left out.
    QStringList commands() const;
    // Renders m_log as "text @ms" entries with times relative to base; the cases compare these as
    // lists.
    QStringList timeline(qint64 base) const { return serial1_test::timeline(m_log, base); }
    // In TCP cases the address text is "LAN1:" plus kLanAddress; otherwise it is the fixture's
    // serial text for kCom.
    QString portText() const { return m_tcp ? "LAN1:" + kLanAddress : serial1_test::portText(kCom); }

    // Made fresh by each openOnClock and reset last in cleanup, after the panel and the ports are
    // gone.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // Set only in TCP cases, and reset in cleanup before its LAN entry is removed.
    std::unique_ptr<TcpUnitPort> m_tcpPort;
    // A QPointer, so networkStates can see the panel delete itself.
    QPointer<TLXQ180Frm> m_lx;
    bool m_tcp = false;
    // Timestamped traffic and events filled by noteTraffic and read through timeline. m_txLog
    // holds only the transmit lines, which firmwareUpload checks.
    QList<std::pair<qint64, QString>> m_log;
    QStringList m_txLog;
};

void TestLXQ180::initTestCase()
{
    // Loaded once for all cases. The temporary folder must exist before the firmware cases write
    // their files into it.
    loadPlugin("LXQ180.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLXQ180::init()
{
    // Each case starts with the pseudo-terminal open as kCom and the serial link assumed until
    // unitOn says TCP.
    openPort(kCom);
    m_tcp = false;
    TRegistry().DeleteKey(kRegistryKey + "firmware");
    TRegistry().DeleteKey(kRegistryKey + "com");
}

void TestLXQ180::cleanup()
{
    // The panel and unit go first, then the TCP server and its LAN entry, and the clock last, once
    // nothing uses it.
    tearDown();
    m_tcpPort.reset();
    TcpUnitPort::removeLanPortEnvironment(kLanAddress);
    m_log.clear();
    m_txLog.clear();
    m_clock.reset();
}

Lx180Unit* TestLXQ180::unitOn(bool tcp, const QByteArray& firmware)
{
    // m_tcp decides portText, so it must be set before openOnClock connects.
    m_tcp = tcp;
    if (!tcp) {
        // The firmware string is set before any panel opens, so the first "VER:" answer already
        // carries it.
        attachUnit()->firmware = firmware;
        return m_unit;
    }
    m_tcpPort = std::make_unique<TcpUnitPort>();
    m_tcpPort->registerAsLan(kLanAddress);
    // Made here and attached to the TCP port instead of the fixture's pseudo-terminal.
    m_unit = new Lx180Unit;
    m_unit->attach(m_tcpPort.get());
    m_unit->firmware = firmware;
    return m_unit;
}

TLXQ180Frm* TestLXQ180::openOnClock(bool factory)
{
    // Cases that need nothing special get a default serial unit.
    if (!m_unit) unitOn(false);
    m_clock = std::make_unique<serial1_test::PanelClock>(25);
    // The clock goes to the constructor, so the panel's timing runs on hand-driven time.
    auto* panel = new TLXQ180Frm(nullptr, factory, m_clock->clock());
    m_lx = panel;
    m_panel = panel;
    // Traffic recording is hooked up before the panel connects, so the very first "UID:" is
    // logged.
    serial1_test::noteTraffic(this, m_clock.get(), panel->engine(), panel->upload(), &m_log, &m_txLog);
    panel->show();
    panel->SetDeviceName("Studio 2 silence");
    panel->SetAddressAndConnect(portText());
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestLXQ180::identifiedOnClock()
{
    // Being identified is not enough on its own. The first "SRQ:" comes after the identification
    // queries in the byte checks, and the following cycle lets that poll's reply be shown.
    return runUntil([this] { return m_lx->engine()->identified() && m_unit->countReceived("SRQ:") > 0; }, 20000)
           && cycleOnClock();
}

bool TestLXQ180::cycleOnClock()
{
    const int target = m_unit->countReceived("SRQ:") + 2;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target; }, 20000);
}

QStringList TestLXQ180::commands() const
{
    QStringList out;
    // Every line the unit received since clearRecords, in order, with "CHS:" and "SRQ:" dropped.
    for (const QString& l : m_unit->receivedLines())
        if (!isPoll(l)) out << l;
    return out;
}

// ---------------------------------------------------------------- through the plug-in

void TestLXQ180::pluginTables() { checkUnitTable("LX-180", "8 Channel Silence Detector", "LX-180"); }

void TestLXQ180::connectsOverSerialAndShowsThePages()
{
    attachUnit()->networkFlags = 2;   // DHCP
    // The launcher's path: the plug-in's exports build the panel and it runs in real time, so the
    // waits here are QTRY with real time-outs.
    QVERIFY(createPanel("Studio 2 silence"));
    auto* pages = m_panel->findChild<QTabWidget*>("PageControl");
    QVERIFY(pages);
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->findChild<QLabel*>("CurrentStateLabel")->text(),
                              QString("Normal communication"), 10000);
    // Two more "SRQ:" lines, so the byte check below sees the opening queries and two full poll
    // cycles.
    serial1_test::waitForMore(m_unit, "SRQ:", 2, 15000);

    // Version, serial number and the network details asked at once; the
    // network options' answer asks for the address again; then the polls.
    QVERIFY2(m_unit->receivedBytes().startsWith(
                 "UID:\r\nVER:\r\nSER:\r\nMAC:\r\nNOP:0\r\nNET:1\r\nNET:1\r\nCHS:\r\nSRQ:\r\nCHS:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(120).constData());
    const auto text = [this](const char* name) { return m_panel->findChild<QLabel*>(name)->text(); };
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    QCOMPARE(text("lblProduct"), QString("LX-180"));
    QCOMPARE(text("lblFirmware"), QString("V2.000"));
    QCOMPARE(text("lblSerial"), QString("001800"));
    QCOMPARE(text("MACLabel"), QString("00-12-AB-34-CD-56"));
    QCOMPARE(text("CommsLabel"), QString("RS-232:"));
    QCOMPARE(text("lblCom"), serial1_test::portText(kCom));
    // The serial number goes to the launcher exactly once, and this model causes no rediscovery
    // request.
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"001800"});
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 0);
    // The panel opens on tsMisc, with every tab shown for this V2.000 unit.
    QCOMPARE(pages->currentWidget()->objectName(), QString("tsMisc"));
    for (int i = 0; i < pages->count(); ++i) QVERIFY(pages->isTabVisible(i));

    // Screenshots are taken only when VOK_SCREENSHOT_DIR is set; the text-fit check runs on each
    // page either way.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (const char* page : {"tsStatus", "tsChanSt", "tsMisc"}) {
        pages->setCurrentWidget(m_panel->findChild<QWidget*>(page));
        // A short real wait lets the switched page lay out before its text is measured.
        QTest::qWait(50);
        VOK_VERIFY_TEXT_FITS(m_panel);
        if (!dir.isEmpty()) m_panel->grab().save(dir + "/lxq180-" + page + ".png");
    }
}

// ---------------------------------------------------------------- on the clock

void TestLXQ180::connectsOverTcp()
{
    unitOn(true);
    openOnClock();
    // The link labels come from the address as soon as the panel connects, before identification.
    QCOMPARE(m_lx->CommsLabel->text(), QString("TCP/IP"));
    QCOMPARE(m_lx->lblCom->text(), kLanAddress);
    QVERIFY(identifiedOnClock());
    QVERIFY(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nMAC:\r\nNOP:0\r\nNET:1\r\nNET:1\r\nCHS:\r\nSRQ:\r\n"));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal communication"));
    QCOMPARE(m_lx->lblCom->text(), kLanAddress);
    // Polls every 125 ms tick while the queue is empty: "CHS:" then "SRQ:".
    m_log.clear();
    // After identification the queue is empty, so only polls go out in these 500 ms.
    QVERIFY(m_clock->run(500));
    // Counted from the first line logged after the clear, entries are 125 ms apart and "CHS:" and
    // "SRQ:" alternate.
    QCOMPARE(timeline(m_log.first().first).mid(0, 4), (QStringList{"CHS: @0", "SRQ: @125", "CHS: @250", "SRQ: @375"}));
    // Connect while connected disconnects, and says nothing more.
    press(m_lx, "C_DButton");
    // The link closes at once on the press; the labels follow only after the next 250 ms of ticks.
    QVERIFY(!m_lx->engine()->isOpen());
    QVERIFY(m_clock->run(250));
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to reconnect"));
    QCOMPARE(m_lx->C_DButton->Caption(), QString("Connect"));
    // Disconnection also resets the MAC label to "N/A".
    QCOMPARE(m_lx->MACLabel->text(), QString("N/A"));
}

void TestLXQ180::secondClientTurnedAway()
{
    unitOn(true);
    // Another PC holds the unit.
    QTcpSocket other;
    // The other socket takes the unit's link before the panel tries, so the panel's connection is
    // the second one.
    other.connectToHost(QHostAddress::LocalHost, m_tcpPort->serverPort());
    QVERIFY(other.waitForConnected(5000));
    QVERIFY(QTest::qWaitFor([this] { return m_tcpPort->isLinked(); }, 5000));
    QString category, message;
    // Armed before the panel opens, since the box appears while it connects. It records both
    // labels and then dismisses the box.
    onNextModal([&](QWidget* box) {
        category = box->findChild<QLabel*>("Label1")->text();
        message = box->findChild<QLabel*>("Label2")->text();
        press(box, "OKBtn");
    });
    openOnClock();
    QVERIFY(runUntil([&] { return !category.isEmpty(); }, 3000));
    QCOMPARE(category, QString("Unable to connect to unit."));
    QCOMPARE(message, QString("Unit may already be in use."));
    QVERIFY(!m_lx->engine()->isOpen());
    // Not one byte from the turned-away panel reached the unit.
    QCOMPARE(m_unit->receivedBytes(), QByteArray());
}

void TestLXQ180::firmwareVersionChoosesThePages_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<bool>("channelStatus");
    QTest::addColumn<bool>("returnTime");
    QTest::addColumn<bool>("autoIp");
    // Across these four versions, the channel status tab appears at 1.143, the return time at
    // 1.500 and AutoIP at 2.000.
    QTest::newRow("1.142") << QByteArray("V1.142") << false << false << false;
    QTest::newRow("1.143") << QByteArray("V1.143") << true << false << false;
    QTest::newRow("1.500") << QByteArray("V1.500") << true << true << false;
    QTest::newRow("2.000") << QByteArray("V2.000") << true << true << true;
}

void TestLXQ180::firmwareVersionChoosesThePages()
{
    QFETCH(QByteArray, firmware);
    QFETCH(bool, channelStatus);
    QFETCH(bool, returnTime);
    QFETCH(bool, autoIp);
    unitOn(false, firmware);
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->lblFirmware->text(), QString::fromLatin1(firmware));
    QCOMPARE(m_lx->PageControl->isTabVisible(m_lx->PageControl->indexOf(m_lx->tsStatus)), true);
    QCOMPARE(m_lx->PageControl->isTabVisible(m_lx->PageControl->indexOf(m_lx->tsChanSt)), channelStatus);
    // isVisibleTo the page rather than isVisible, because that page need not be the current tab.
    QCOMPARE(m_lx->RETEdit->isVisibleTo(m_lx->tsStatus), returnTime);
    QCOMPARE(m_lx->RETLabel->isVisibleTo(m_lx->tsStatus), returnTime);
    QCOMPARE(m_lx->AutoipCheck->isVisibleTo(m_lx->Panel10), autoIp);
    QCOMPARE(m_lx->DHCPCheck->isVisibleTo(m_lx->Panel10), true);   // over RS-232 always
}

void TestLXQ180::anotherModelIsShownNotSet()
{
    SimModelOptions options;
    // Only the identification string differs: the simulated unit answers as another model.
    options.uid = "LX-190";
    attachUnit(options);
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->lblProduct->text(), QString("LX-190"));
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("CONNECTED"));
    // With ownModel false, the state is shown and remote control is lit, yet no setting control is
    // enabled.
    QVERIFY(!m_lx->ownModel());
    // Its state is shown; remote control enables nothing and a change sends nothing.
    QVERIFY(m_lx->RELed->Enabled());
    QVERIFY(!m_lx->SMComboBox->isEnabled());
    m_unit->clearRecords();
    m_lx->SMComboBox->setCurrentIndex(1);
    // Called directly, as a click on that channel panel would call it.
    m_lx->ChannelPanelClick(2);
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
    // A foreign model triggers no rediscovery request either.
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 0);
    // Firmware only after a question that names the unit; No stops it.
    QString question;
    // The firmware button first asks a question naming the model, and answering No sends nothing.
    onNextModal([&](QWidget* box) {
        if (auto* mb = qobject_cast<QMessageBox*>(box)) question = mb->text();
        press(box, "No");
    });
    press(m_lx, "UpdateFileButton");
    QVERIFY(question.contains("LX-190"));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
}

void TestLXQ180::threeMissedPollsClose()
{
    unitOn(false);
    openOnClock();
    QVERIFY(identifiedOnClock());
    // An answered "CHS:" starts the count again: a unit answering it alone stays.
    m_unit->setSilent("SRQ:", true);
    // 20 s with every "SRQ:" unanswered is past three misses. The link staying open shows that an
    // answered "CHS:" resets the count.
    QVERIFY(m_clock->run(20000, 125));
    QVERIFY(m_lx->engine()->isOpen());
    // Silent: "CHS:" and "SRQ:" time out in turn; only "SRQ:" counts, and
    // the third closes the link.
    m_log.clear();
    m_unit->setSilent(true);
    // Steps of 125 ms; the close must come within 40 s.
    QVERIFY(runUntil([this] { return !m_lx->engine()->isOpen(); }, 40000, 125));
    QStringList log = timeline(0);
    // The first "SRQ:" time-out marks where the count starts.
    const int firstMiss = int(log.indexOf(QRegularExpression("^timeout SRQ: @.*")));
    QVERIFY(firstMiss >= 0);
    // Rebased on that time-out and cut to start there. Each time-out comes 4000 ms after its poll
    // and the next poll goes out at the same instant, so the third "SRQ:" miss lands at 16000 and
    // closes the link then.
    log = timeline(m_log.at(firstMiss).first).mid(firstMiss);
    QCOMPARE(log, (QStringList{"timeout SRQ: @0", "CHS: @0", "timeout CHS: @4000", "SRQ: @4000", "timeout SRQ: @8000",
                               "CHS: @8000", "timeout CHS: @12000", "SRQ: @12000", "timeout SRQ: @16000",
                               "closed @16000"}));
    QVERIFY(m_clock->run(250));
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_lx->lblProduct->text(), QString("N/A"));
    // After closing, the panel returns to tsMisc and the product label reads "N/A".
    QCOMPARE(m_lx->PageControl->currentWidget(), m_lx->tsMisc);
}


void TestLXQ180::statusToControls_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<int>("linkByte");
    QTest::addColumn<int>("bitDepths");
    QTest::addColumn<int>("channelModes");
    QTest::addColumn<int>("supplyAlarms");
    QTest::addColumn<QString>("link");      // LComboBox
    QTest::addColumn<QString>("linkLamps"); // led_link_1..3 lit
    QTest::addColumn<QString>("outlined");  // ChannelPanel1..4 outlined
    QTest::addColumn<QString>("returnTime");
    QTest::addColumn<QString>("depths");    // CS_BD1..4
    QTest::addColumn<QString>("modes");     // CS_CM1..4
    QTest::addColumn<QString>("power");     // POWLed1, POWLed2: G green, R red
    // The four numbers go to the unit as they stand. Each expected string reads position by
    // position, one character per lamp, frame or LED.
    QTest::newRow("1->2, pairs 1 and 2") << QByteArray("V2.000") << 0x13 << 6 << 0 << 0 << "1->2" << "100" << "1100"
                                         << "030" << "16 BITS|20 BITS|24 BITS|24 BITS"
                                         << "TWO CHANNEL|TWO CHANNEL|TWO CHANNEL|TWO CHANNEL" << "GG";
    QTest::newRow("1->2 & 3->4, pairs 3 and 4") << QByteArray("V1.600") << 0x8C << 0 << 0 << 2 << "1->2 & 3->4"
                                                << "101" << "0011" << "030"
                                                << "24 BITS|24 BITS|24 BITS|24 BITS"
                                                << "TWO CHANNEL|TWO CHANNEL|TWO CHANNEL|TWO CHANNEL" << "GR";
    // Index 3 has no entry: that pair's list keeps what it had (nothing yet).
    // The return-time edit (hidden) reads the bit depths' columns.
    QTest::newRow("NONE, pair 3; 1.300 layout") << QByteArray("V1.300") << 0x04 << 6 << 27 << 1 << "NONE" << "000"
                                                << "0010" << "006" << "16 BITS|20 BITS|24 BITS|24 BITS"
                                                << "|STEREOPHONIC|SINGLE CHANNEL|TWO CHANNEL" << "RG";
    QTest::newRow("ALL; oldest layout, no channel status") << QByteArray("V1.100") << 0x4F << 6 << 27 << 3 << "ALL"
                                                           << "111" << "1111" << "" << "|||" << "|||" << "RR";
}

void TestLXQ180::statusToControls()
{
    QFETCH(QByteArray, firmware);
    QFETCH(int, linkByte);
    QFETCH(int, bitDepths);
    QFETCH(int, channelModes);
    QFETCH(int, supplyAlarms);
    QFETCH(QString, link);
    QFETCH(QString, linkLamps);
    QFETCH(QString, outlined);
    QFETCH(QString, returnTime);
    QFETCH(QString, depths);
    QFETCH(QString, modes);
    QFETCH(QString, power);
    Lx180Unit* unit = unitOn(false, firmware);
    unit->linkByte = linkByte;
    unit->bitDepths = bitDepths;
    unit->channelModes = channelModes;
    unit->supplyAlarms = supplyAlarms;
    // Settings shared by every row, checked against the controls after the per-row lists.
    unit->switchMode = 1;
    unit->detectionTime = "012";
    unit->detectionLevel = "45";
    unit->sampleRate = 4;
    unit->fullScale = 1;
    unit->multichannel = 1;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->LComboBox->currentText(), link);
    QString lamps, frames, lit;
    // Each string is built in the order of the control arrays, one character per control.
    for (TzLed* l : m_lx->led_link) lamps += l->Enabled() ? '1' : '0';
    for (QFrame* f : m_lx->ChannelPanel) frames += f->frameShape() == QFrame::Box ? '1' : '0';
    // Both power LEDs must be lit; only their colour differs by row.
    for (TzLed* l : {m_lx->POWLed1, m_lx->POWLed2}) {
        QVERIFY(l->Enabled());
        lit += l->LEDColor() == TzLed::lctRed ? 'R' : 'G';
    }
    QCOMPARE(lamps, linkLamps);
    QCOMPARE(frames, outlined);
    QCOMPARE(lit, power);
    QCOMPARE(m_lx->RETEdit->text(), returnTime);
    QStringList d, m;
    for (int p = 0; p < 4; ++p) {
        d << m_lx->CS_BD_CBox[p]->currentText();
        m << m_lx->CS_CM_CBox[p]->currentText();
    }
    QCOMPARE(d.join('|'), depths);
    QCOMPARE(m.join('|'), modes);
    // The fields every layout has.
    QCOMPARE(m_lx->SMComboBox->currentText(), QString("MANUAL"));
    QCOMPARE(m_lx->DTEdit->text(), QString("012"));
    QCOMPARE(m_lx->DLEdit->text(), QString("45"));
    QCOMPARE(m_lx->SRComboBox->currentText(), QString("96k"));
    QCOMPARE(m_lx->FSComboBox->currentText(), QString("18 dBFS"));
    QCOMPARE(m_lx->DEFEdit->text(), QString("010"));
    QCOMPARE(m_lx->OREdit->text(), QString("020"));
    QVERIFY(m_lx->STCheckBox->Checked());
    QVERIFY(m_lx->RELed->Enabled());
    // Nothing the replies set went back to the unit.
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:", "MAC:", "NOP:0", "NET:1", "NET:1"}));

    // A garbled field leaves its control; the rest of the reply applies.
    unit->statusOverride = QByteArray(unit->statusReply()).mid(4);
    unit->statusOverride[14] = 'x';   // the sample rate (column 19)
    unit->statusOverride[20] = '2';   // full scale (column 25)
    // One cycle later, the garbled sample rate keeps "96k", while full scale, from the same reply,
    // moves to "12 dBFS".
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->SRComboBox->currentText(), QString("96k"));
    QCOMPARE(m_lx->FSComboBox->currentText(), QString("12 dBFS"));
}

void TestLXQ180::channelGroupsToLamps()
{
    Lx180Unit* unit = unitOn(false);
    openOnClock();
    QVERIFY(identifiedOnClock());
    // Every presence lamp lit from the first answer, green for code 1.
    for (int ch = 0; ch < 8; ++ch) {
        QVERIFY(m_lx->led_pres_main[ch]->Enabled());
        QCOMPARE(m_lx->led_pres_back[ch]->LEDColor(), TzLed::lctGreen);
    }
    unit->pairs[0].presence = 0x00;      // no codes: pair 1 keeps its colours
    unit->pairs[1].presence = 0x1B;      // ch 3 main yellow, backup red; ch 4 main green, backup kept
    unit->pairs[1].aes = 0x9;            // main green, backup red
    unit->pairs[1].selection = 2;
    unit->pairs[1].mode = 3;
    unit->detectionDisable = 0x0C;       // channels 3 and 4
    unit->outputFormats = 0x2;           // pair 2 analogue
    unit->pairs[0].selection = 1;
    // One cycle carries all these changes in a single reply.
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->led_pres_main[0]->LEDColor(), TzLed::lctGreen);
    QCOMPARE(m_lx->led_pres_main[2]->LEDColor(), TzLed::lctyellow);
    QCOMPARE(m_lx->led_pres_back[2]->LEDColor(), TzLed::lctRed);
    QCOMPARE(m_lx->led_pres_main[3]->LEDColor(), TzLed::lctGreen);
    QCOMPARE(m_lx->led_pres_back[3]->LEDColor(), TzLed::lctGreen);
    QCOMPARE(m_lx->led_aes_main[1]->LEDColor(), TzLed::lctGreen);
    QCOMPARE(m_lx->led_aes_back[1]->LEDColor(), TzLed::lctRed);
    QCOMPARE(m_lx->led_mode[1]->LEDColor(), TzLed::lctyellow);
    QVERIFY(m_lx->led_sel_back[1]->Enabled() && !m_lx->led_sel_main[1]->Enabled());
    QVERIFY(m_lx->led_sel_main[0]->Enabled() && !m_lx->led_sel_back[0]->Enabled());
    QString ticked;
    // One character per channel, 1 to 8.
    for (TdxfCheckBox* b : m_lx->DECheck) ticked += b->Checked() ? '1' : '0';
    QCOMPARE(ticked, QString("00110000"));
    // Only pair 2 turns analogue; pair 1 stays digital.
    QCOMPARE(m_lx->OFComboBox[1]->currentText(), QString("ANALOGUE"));
    QCOMPARE(m_lx->OFComboBox[0]->currentText(), QString("DIGITAL"));
}

void TestLXQ180::remoteControlEnablesTheSetup()
{
    Lx180Unit* unit = unitOn(false);
    // With remote control off, every setup control listed here is disabled, from the status page's
    // combo box to the last pair's output format.
    unit->remote = 0;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(!m_lx->RELed->Enabled());
    for (QWidget* w : QList<QWidget*>{m_lx->SMComboBox, m_lx->DTEdit, m_lx->STCheckBox, m_lx->DECheck[0], m_lx->OFComboBox[3]})
        QVERIFY(!w->isEnabled());
    // The change takes effect on the next poll, with no reconnect.
    unit->remote = 1;
    QVERIFY(cycleOnClock());
    for (QWidget* w : QList<QWidget*>{m_lx->SMComboBox, m_lx->DTEdit, m_lx->STCheckBox, m_lx->DECheck[0], m_lx->OFComboBox[3]})
        QVERIFY(w->isEnabled());
    // SLAVE locks its group; rate, sync, full scale and output formats stay.
    unit->switchMode = 2;
    QVERIFY(cycleOnClock());
    for (QWidget* w : QList<QWidget*>{m_lx->ISComboBox, m_lx->LComboBox, m_lx->DLEdit, m_lx->DECheck[5], m_lx->LLCheckBox})
        QVERIFY(!w->isEnabled());
    for (QWidget* w : QList<QWidget*>{m_lx->SMComboBox, m_lx->SRComboBox, m_lx->FSComboBox, m_lx->OFComboBox[0]})
        QVERIFY(w->isEnabled());
}

void TestLXQ180::actionToCommand_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<int>("switchMode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sent");
    const QByteArray v2 = "V2.000";
    QTest::newRow("detection disable 1 then 8") << v2 << 0 << QByteArray("39") << 0 << "DE1 DE8" << QStringList{"DIS:01", "DIS:81"};
    // The boxes sit on the pair panels: a mouse click on one is no click on its panel.
    QTest::newRow("detection disable 1 then 8 by mouse") << v2 << 0 << QByteArray("39") << 0 << "MOUSEDE1 MOUSEDE8"
                                                         << QStringList{"DIS:01", "DIS:81"};
    QTest::newRow("analogue pairs 1 and 3") << v2 << 0 << QByteArray("39") << 0 << "OF1 OF3" << QStringList{"OPF:1", "OPF:5"};
    QTest::newRow("bit depths 20 then 16 on pair 4") << v2 << 0 << QByteArray("39") << 0 << "BD1 BD4" << QStringList{"CSB:1", "CSB:129"};
    QTest::newRow("channel mode") << v2 << 0 << QByteArray("39") << 0 << "CM2" << QStringList{"CSC:8"};
    // The number typed and the unit's full scale together decide the level word. An empty edit
    // still sends one.
    QTest::newRow("level 90 at 18 dBFS") << v2 << 1 << QByteArray("39") << 0 << "DL=90" << QStringList{"DTL:78"};
    QTest::newRow("empty level at 12 dBFS") << v2 << 2 << QByteArray("39") << 0 << "DL=" << QStringList{"DTL:27"};
    // Choosing 24 dBFS sends the new full scale first and then a level word, after which the level
    // edit shows 39.
    QTest::newRow("24 dBFS with level 30") << v2 << 1 << QByteArray("30") << 0 << "FS0" << QStringList{"FSC:0", "DTL:39"};
    QTest::newRow("detection time 5") << v2 << 0 << QByteArray("39") << 0 << "DT=5" << QStringList{"DTT:005"};
    // A default time of zero is sent as 000 from 1.114 on, and as 002 on 1.113.
    QTest::newRow("default time 0, 1.114 on") << QByteArray("V1.114") << 0 << QByteArray("39") << 0 << "DEF=0" << QStringList{"DFT:000"};
    QTest::newRow("default time 0, older") << QByteArray("V1.113") << 0 << QByteArray("39") << 0 << "DEF=0" << QStringList{"DFT:002"};
    // 999 is held at 252 before it is sent.
    QTest::newRow("override time 999") << v2 << 0 << QByteArray("39") << 0 << "OR=999" << QStringList{"ORT:252"};
    QTest::newRow("link ALL") << v2 << 0 << QByteArray("39") << 0 << "LINK3" << QStringList{"LNK:3"};
    QTest::newRow("panel 3") << v2 << 0 << QByteArray("39") << 0 << "PANEL3" << QStringList{"LKS:4"};
    // In SLAVE, with remote on, a panel click sends nothing and the outline stays on panel 1.
    QTest::newRow("panel 3 in SLAVE under remote") << v2 << 0 << QByteArray("39") << 2 << "PANEL3" << QStringList{};
    QTest::newRow("sample rate, switch mode") << v2 << 0 << QByteArray("39") << 0 << "SR4 SM1" << QStringList{"SAR:4", "SMD:1"};
    QTest::newRow("multichannel, latched") << v2 << 0 << QByteArray("39") << 0 << "ST RS" << QStringList{"STE:1", "RES:1"};
}

void TestLXQ180::actionToCommand()
{
    QFETCH(QByteArray, firmware);
    QFETCH(int, fullScale);
    QFETCH(QByteArray, level);
    QFETCH(int, switchMode);
    QFETCH(QString, action);
    QFETCH(QStringList, sent);
    Lx180Unit* unit = unitOn(false, firmware);
    unit->fullScale = fullScale;
    unit->detectionLevel = level;
    unit->switchMode = switchMode;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    const auto enter = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    };
    // n is each step's trailing digit. Steps ending in a letter give 0 from toInt, and those steps
    // do not use it.
    for (const QString& step : action.split(' ')) {
        const int n = step.right(1).toInt();
        // "DEF=" must be tested before the "DE" prefix, or the default-time step would be taken as
        // a detection-disable click.
        if (step.startsWith("DEF=")) enter(m_lx->DEFEdit, step.mid(4));
        else if (step.startsWith("DE")) m_lx->DECheck[n - 1]->Click();
        else if (step.startsWith("MOUSEDE")) QTest::mouseClick(m_lx->DECheck[n - 1], Qt::LeftButton, {}, QPoint(4, 4));
        else if (step.startsWith("OF")) m_lx->OFComboBox[n - 1]->setCurrentIndex(1);
        else if (step == "BD1") m_lx->CS_BD_CBox[0]->setCurrentIndex(1);
        else if (step == "BD4") m_lx->CS_BD_CBox[3]->setCurrentIndex(2);
        else if (step.startsWith("CM")) m_lx->CS_CM_CBox[n - 1]->setCurrentIndex(2);
        else if (step.startsWith("DL=")) enter(m_lx->DLEdit, step.mid(3));
        else if (step.startsWith("DT=")) enter(m_lx->DTEdit, step.mid(3));
        else if (step.startsWith("OR=")) enter(m_lx->OREdit, step.mid(3));
        else if (step.startsWith("FS")) m_lx->FSComboBox->setCurrentIndex(n);
        else if (step.startsWith("LINK")) m_lx->LComboBox->setCurrentIndex(n);
        else if (step.startsWith("PANEL")) QTest::mouseClick(m_lx->ChannelPanel[n - 1], Qt::LeftButton);
        else if (step.startsWith("SR")) m_lx->SRComboBox->setCurrentIndex(n);
        else if (step.startsWith("SM")) m_lx->SMComboBox->setCurrentIndex(n);
        else if (step == "ST") m_lx->STCheckBox->Click();
        else if (step == "RS") m_lx->RSCheckBox->Click();
        else QFAIL(qPrintable("unknown step " + step));
    }
    // First every queued command must have gone out, then a cycle lets their answers and a poll
    // settle before the commands are compared.
    QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), sent);
    // Three rows also check a control afterwards: the level shown after the full-scale change, the
    // padded detection time and the outlined panel.
    if (action == "FS0") QCOMPARE(m_lx->DLEdit->text(), QString("39"));
    if (action == "DT=5") QCOMPARE(m_lx->DTEdit->text(), QString("005"));
    if (action == "PANEL3") {
        QString frames;
        for (QFrame* f : m_lx->ChannelPanel) frames += f->frameShape() == QFrame::Box ? '1' : '0';
        // Without a command, the outline stays on panel 1.
        QCOMPARE(frames, QString(sent.isEmpty() ? "1000" : "0010"));
    }
}

void TestLXQ180::writesHoldTheControlsUntilSettled_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("settledAfter");   // ms from the write going out to the controls following the unit
    QTest::addColumn<QString>("shownAfter");
    // Acknowledged or echoed writes settle one second after going out. Refused or unanswered ones
    // settle after five, and the control then shows the unit's value again.
    QTest::newRow("acknowledged") << "ack" << 1000 << "ANALOGUE";
    QTest::newRow("echoed") << "echo" << 1000 << "ANALOGUE";
    QTest::newRow("refused") << "nak" << 5000 << "DIGITAL";
    QTest::newRow("unanswered") << "silent" << 5000 << "DIGITAL";
}

void TestLXQ180::writesHoldTheControlsUntilSettled()
{
    QFETCH(QString, answer);
    QFETCH(int, settledAfter);
    QFETCH(QString, shownAfter);
    Lx180Unit* unit = unitOn(false);
    if (answer == "echo") unit->echoOutputFormat = true;
    if (answer == "nak") unit->setSettingAnswer("OPF:", Lx180Unit::Answer::Nak);
    if (answer == "silent") unit->setSettingAnswer("OPF:", Lx180Unit::Answer::Silent);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_log.clear();
    m_lx->OFComboBox[0]->setCurrentIndex(1);
    // The write counts as pending as soon as the choice is made.
    QCOMPARE(m_lx->pendingWrites(), 1);
    QVERIFY(runUntil([this] { return m_lx->pendingWrites() == 0; }, 8000));
    const QStringList log = timeline(0);
    // Times are taken from the moment "OPF:1" was logged.
    const int sentAt = int(log.indexOf(QRegularExpression("^OPF:1 @.*")));
    QVERIFY(sentAt >= 0);
    const qint64 settled = m_clock->now() - m_log.at(sentAt).first;
    // One 250 ms margin over the expected delay.
    QVERIFY2(settled >= settledAfter && settled <= settledAfter + 250, qPrintable(QString::number(settled)));
    // Polls went on meanwhile without undoing the choice.
    QVERIFY(log.mid(sentAt).filter(QRegularExpression("^CHS:")).size() >= 2);
    QVERIFY(cycleOnClock());
    QCOMPARE(m_lx->OFComboBox[0]->currentText(), shownAfter);
}

void TestLXQ180::baudChange_data()
{
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("acknowledged") << true;
    QTest::newRow("refused") << false;
}

void TestLXQ180::baudChange()
{
    QFETCH(bool, acknowledged);
    Lx180Unit* unit = unitOn(false);
    if (!acknowledged) unit->setSettingAnswer("B38:", Lx180Unit::Answer::Nak);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_log.clear();
    onNextModal([](QWidget* dlg) {
        auto* rates = dlg->findChild<QComboBox*>("cbBaudRate");
        QCOMPARE(rates->count(), 5);
        QCOMPARE(rates->currentText(), QString("19200"));
        rates->setCurrentIndex(2);   // 38400
        press(dlg, "OKBtn");
    });
    // The dialog is modal, so the handler armed above answers it before this call returns.
    m_lx->Properties1Click();
    // Nothing changes on this side before the unit agreed.
    QCOMPARE(m_pty->lineSettings().baud, 19200);
    // The engine reports when the change is over, accepted or not.
    QVERIFY(runUntil([this] { return !m_lx->engine()->baudChangePending(); }, 8000));
    QVERIFY(cycleOnClock());
    QStringList log = timeline(0).filter(QRegularExpression("^(B38|CHS|SRQ)"));
    QVERIFY(!log.isEmpty());
    // The change word is the first of these lines after the dialog, before any poll.
    QVERIFY(log.first().startsWith("B38: @"));
    int word = -1;
    // lineRates pairs each command the unit received with the line rate at that moment. The loop
    // keeps the last "B38:".
    for (int i = 0; i < unit->lineRates.size(); ++i)
        if (unit->lineRates.at(i).first == "B38:") word = i;
    QVERIFY(word >= 0);
    QCOMPARE(unit->lineRates.at(word).second, 19200);   // asked at the old rate
    TRegistry reg;
    // Refused: the port stays at 19200, the launcher hears nothing and no port settings are
    // stored.
    if (!acknowledged) {
        QCOMPARE(m_pty->lineSettings().baud, 19200);
        QCOMPARE(m_launcher->count(WM_PORTSETTINGS), 0);
        QVERIFY(!reg.OpenKeyReadOnly(kRegistryKey + "com"));
        return;
    }
    // Accepted: the new rate reaches the pseudo-terminal, the launcher, the link label and the
    // registry, along with the port number.
    const QString text = QString("COM%1:38400,8,E,1").arg(kCom);
    QCOMPARE(m_pty->lineSettings().baud, 38400);
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList{text});
    QCOMPARE(m_lx->lblCom->text(), text);
    QVERIFY(reg.OpenKeyReadOnly(kRegistryKey + "com"));
    QCOMPARE(reg.ReadInteger("baudrate", 0), int(br38400));
    QCOMPARE(reg.ReadInteger("port", 0), kCom);
    // Polling rests for one second after the acknowledgement, then goes on
    // at the new rate, which the unit understands.
    const qint64 wordAt = m_log.at(int(timeline(0).indexOf(QRegularExpression("^B38: @.*")))).first;
    const QString firstPoll = timeline(wordAt).filter(QRegularExpression("^CHS:")).first();
    const int pause = firstPoll.section('@', 1).toInt();
    QVERIFY2(pause >= 1000 && pause <= 1250, qPrintable(firstPoll));
    // The last command the unit received came at the new rate.
    QCOMPARE(unit->lineRates.last().second, 38400);
    QVERIFY(m_lx->engine()->identified());
}

void TestLXQ180::anotherPortIsOpenedByTheTick()
{
    // A second unit on another port; the dialog lists it from the start.
    PtyPort other;
    // A second pseudo-terminal on the next COM number, with its own unit answering a different
    // serial number.
    other.registerAsCom(kCom + 1);
    Lx180Unit otherUnit;
    otherUnit.attach(&other);
    otherUnit.serial = "004242";
    attachUnit();
    // Real time through the plug-in; the port dialog lists the second port from the start.
    QVERIFY(createPanel("Studio 2 silence"));
    auto* serial = m_panel->findChild<QLabel*>("lblSerial");
    QTRY_COMPARE_WITH_TIMEOUT(serial->text(), QString("001800"), 10000);
    onNextModal([](QWidget* dlg) {
        auto* ports = dlg->findChild<QComboBox*>("cbComPort");
        ports->setCurrentIndex(ports->findText(QString("COM%1").arg(kCom + 1)));
        press(dlg, "OKBtn");
    });
    QMetaObject::invokeMethod(m_panel, "Properties1Click");
    // Closed at once; the next tick opens the new port and finds its unit.
    QTRY_COMPARE_WITH_TIMEOUT(serial->text(), QString("004242"), 10000);
    // The new unit is asked from the start, as on a freshly opened link.
    QCOMPARE(otherUnit.receivedLines().mid(0, 2), (QStringList{"UID:", "VER:"}));
    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly(kRegistryKey + "com"));
    // The new port is stored and sent to the launcher at 19200.
    QCOMPARE(reg.ReadInteger("port", 0), kCom + 1);
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList{QString("COM%1:19200,8,E,1").arg(kCom + 1)});
    // Disconnects before the local port and unit go out of scope.
    QMetaObject::invokeMethod(m_panel, "Disconnect1Click");
}

void TestLXQ180::factorySerialNumber()
{
    // The unit starts with an all-zero serial, and factory mode (true) shows the serial number
    // controls.
    unitOn(false)->serial = "000000";
    openOnClock(true);
    QVERIFY(identifiedOnClock());
    QVERIFY(m_lx->edtSerialNumber->isVisible());
    QVERIFY(m_lx->SetSNumButton->isVisible());
    m_unit->clearRecords();
    // All zeros is no number: nothing goes out.
    m_lx->edtSerialNumber->setText("000");
    press(m_lx, "SetSNumButton");
    // The edit is emptied instead.
    QCOMPARE(m_lx->edtSerialNumber->text(), QString());
    m_lx->edtSerialNumber->setText("123");
    press(m_lx, "SetSNumButton");
    // On a valid number the controls hide at once. The number is padded to six digits and followed
    // by a read-back query.
    QVERIFY(!m_lx->edtSerialNumber->isVisible());
    QVERIFY(runUntil([this] { return m_lx->lblSerial->text() == "000123"; }, 5000));
    QCOMPARE(commands(), (QStringList{"WSN:000123", "SER:"}));
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER).last(), QString("000123"));
    QVERIFY(!m_lx->edtSerialNumber->isVisible());
}

void TestLXQ180::networkStates_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("stateBefore");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");     // to the confirmation: "", "ok", "cancel"
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("stateAfter");     // -1: the panel closed itself
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("macError");
    const QByteArray v1 = "V1.300", v2 = "V2.000";
    QTest::newRow("1.x serial: DHCP on, acquired") << false << v1 << 0 << 2 << "dhcp" << ""
                                                   << QStringList{"NOP:0,1", "NET:1", "NET:1", "NET:1"} << 1 << "10.0.0.80" << false;
    // Over TCP, turning DHCP on from static asks first. OK sends the option and the panel closes;
    // Cancel sends nothing and leaves the box unticked.
    QTest::newRow("2.x TCP, both off: DHCP confirmed") << true << v2 << 0 << 7 << "dhcp" << "ok"
                                                       << QStringList{"NOP:0,2"} << -1 << "" << false;
    QTest::newRow("2.x TCP, both off: DHCP cancelled") << true << v2 << 0 << 7 << "dhcp" << "cancel"
                                                       << QStringList{} << 7 << "" << false;
    // With DHCP already on, AutoIP is added without a question.
    QTest::newRow("2.x TCP, DHCP on: AutoIP asks nothing") << true << v2 << 2 << 5 << "autoip" << ""
                                                           << QStringList{"NOP:0,3"} << 5 << "10.0.0.80" << false;
    // Over serial the option is followed by three address queries, and the unit's acquired address
    // is shown.
    QTest::newRow("2.x serial: AutoIP alone, acquired") << false << v2 << 0 << 7 << "autoip" << ""
                                                        << QStringList{"NOP:0,1", "NET:1", "NET:1", "NET:1"} << 4 << "169.254.12.34" << false;
    QTest::newRow("1.x TCP: no options") << true << v1 << 1 << 1 << "" << "" << QStringList{} << 1 << "10.0.0.80" << false;
    // "ERR:" to "MAC:" empties the page; the options' answer fills it again.
    QTest::newRow("no MAC") << false << v2 << 2 << 5 << "" << "" << QStringList{} << 5 << "10.0.0.80" << true;
}

void TestLXQ180::networkStates()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, firmware);
    QFETCH(int, flags);
    QFETCH(int, stateBefore);
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QStringList, sent);
    QFETCH(int, stateAfter);
    QFETCH(QString, address);
    QFETCH(bool, macError);
    Lx180Unit* unit = unitOn(tcp, firmware);
    unit->networkFlags = flags;
    unit->macError = macError;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->networkMode(), stateBefore);
    QCOMPARE(m_lx->MACLabel->text(), QString(macError ? "N/A" : "00-12-AB-34-CD-56"));
    if (stateBefore == 7) QVERIFY(m_lx->StaticApplyBtn->isVisible() && m_lx->IPAddressEdit[0]->isEnabled());
    const bool v2 = firmware.startsWith("V2");
    // The DHCP box shows on version 2 firmware or over serial; AutoIP shows only on version 2.
    QCOMPARE(m_lx->DHCPCheck->isVisible(), v2 || !tcp);
    QCOMPARE(m_lx->AutoipCheck->isVisible(), v2);
    m_unit->clearRecords();

    QString category;
    // Armed only for rows that expect a confirmation, so no other box is answered.
    if (!answer.isEmpty())
        onNextModal([&](QWidget* box) {
            category = box->findChild<QLabel*>("Label1")->text();
            press(box, answer == "ok" ? "OKBtn" : "CancelBtn");
        });
    if (action == "dhcp") m_lx->DHCPCheck->Click();
    if (action == "autoip") m_lx->AutoipCheck->Click();
    if (!answer.isEmpty()) QCOMPARE(category, QString("Changing DHCP"));
    // The panel deletes itself after sending: m_lx turns null and the launcher gets one
    // panel-state message.
    if (stateAfter < 0) {
        QVERIFY(runUntil([this] { return m_lx.isNull(); }, 8000));
        QCOMPARE(commands(), sent);
        QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
        return;
    }
    if (answer == "cancel") QVERIFY(!m_lx->DHCPCheck->Checked());
    // Checked straight after the click, before any tick: modes 3 and 6 show "Acquiring..." as the
    // address caption.
    if (m_lx->networkMode() == 3 || m_lx->networkMode() == 6)
        QCOMPARE(m_lx->findChild<QLabel*>("IPAddressPanelCaption")->text(), QString("Acquiring..."));
    // Waits for the expected mode and an empty queue, then a cycle, so every command the change
    // caused is counted.
    QVERIFY(runUntil([&] { return m_lx->networkMode() == stateAfter && m_lx->engine()->queue().isEmpty(); }, 10000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), sent);
    QVERIFY(m_lx->engine()->isOpen());
    QStringList octets;
    for (QLineEdit* e : m_lx->IPAddressEdit) octets << e->text();
    // The address is checked only where the row gives one.
    if (!address.isEmpty()) QCOMPARE(octets.join('.'), address);
}

void TestLXQ180::staticAddress()
{
    // DHCP on, which shows as network mode 5 once identified.
    unitOn(false)->networkFlags = 2;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_lx->networkMode(), 5);
    m_unit->clearRecords();
    // Switching to static gives mode 7 at once; the address edits fill in within 3 s.
    press(m_lx, "ChangeStaticBtn");
    QCOMPARE(m_lx->networkMode(), 7);
    QVERIFY(runUntil([this] { return m_lx->IPAddressEdit[0]->text() == "192"; }, 3000));
    QVERIFY(m_lx->IPAddressEdit[0]->isEnabled() && m_lx->StaticApplyBtn->isVisible());

    // 300 is reported as it is typed and the edit keeps the focus.
    m_lx->activateWindow();
    QString category;
    onNextModal([&](QWidget* box) {
        category = box->findChild<QLabel*>("Label1")->text();
        press(box, "OKBtn");
    });
    m_lx->IPAddressEdit[1]->setFocus();
    m_lx->IPAddressEdit[1]->clear();
    // Typed key by key, so the check runs on each change and reports as soon as 300 is in.
    QTest::keyClicks(m_lx->IPAddressEdit[1], "300");
    QCOMPARE(category, QString("Invalid Entry"));
    // An address with an octet out of range is not sent.
    onNextModal([](QWidget* box) { press(box, "OKBtn"); });
    // Apply refuses the out-of-range octet with another box and stays in mode 7.
    press(m_lx, "StaticApplyBtn");
    QCOMPARE(m_lx->networkMode(), 7);

    const QStringList address = {"10", "0", "0", "5"}, mask = {"255", "0", "0", "0"}, gateway = {"10", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) {
        m_lx->IPAddressEdit[i]->setText(address[i]);
        m_lx->SubnetEdit[i]->setText(mask[i]);
        m_lx->GatewayEdit[i]->setText(gateway[i]);
    }
    // With every octet valid, apply returns to mode 5 at once and hides the button.
    press(m_lx, "StaticApplyBtn");
    QCOMPARE(m_lx->networkMode(), 5);
    QVERIFY(!m_lx->StaticApplyBtn->isVisible());
    QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    // NET:0 goes first, then address, mask and gateway in one comma-separated command, then NET:1,
    // the same query the identification sends.
    QCOMPARE(commands(), (QStringList{"NET:0", "NET:10.0.0.5,255.0.0.0,10.0.0.1", "NET:1"}));
    QCOMPARE(m_unit->staticAddress, QByteArray("10.0.0.5"));
}

void TestLXQ180::firmwareUpload_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("announce");
    // Three 13-byte lines make 39 bytes, announced as 00000027. The announcement carries the file
    // size in eight hexadecimal digits, which the downloadSize check below compares with
    // file.size().
    const QByteArray lines = ":10000000AA\r\n:10001000BB\r\n:00000001FF\r\n";
    QTest::newRow("serial") << false << lines << "DWN:00000027";
    QTest::newRow("TCP") << true << lines << "DWN:00000027";
    // An empty file still announces a size, of zero.
    QTest::newRow("empty file") << false << QByteArray() << "DWN:00000000";
}

void TestLXQ180::firmwareUpload()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, file);
    QFETCH(QString, announce);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lxq180_v2.dwn";
    QVERIFY(serial1_test::writeFile(path, file));
    unitOn(tcp);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    m_log.clear();
    m_txLog.clear();
    // The clock waits for each line on its way to the unit.
    int linesSent = 0;
    // progress gives each line's index as it is sent, so linesSent counts the lines handed out so
    // far.
    connect(m_lx->upload(), &FirmwareLineUpload::progress, this, [&](int index, int, double) { linesSent = index + 1; });
    // Holds the clock while the unit is still downloading and has fewer lines than were sent, so
    // hand-driven time cannot run ahead of the bytes actually arriving.
    m_clock->waitWhile([&] { return m_unit->downloading() && m_unit->firmwareLines().size() < linesSent; });
    chooseFirmwareFile(path);   // no question: the name and type fit
    press(m_lx, "UpdateFileButton");
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Uploading firmware"));
    QVERIFY(!m_lx->C_DButton->isEnabled());
    QVERIFY(runUntil([this] { return m_lx->lblUpload->text() == "Update Complete"; }, 5000, 1));
    QCOMPARE(m_unit->receivedLines().first(), announce);
    QCOMPARE(m_unit->downloadSize, qint64(file.size()));
    if (!file.isEmpty()) {
        QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":10001000BB", ":00000001FF"}));
    }
    // No line is logged; the result stays 3 s with the ticks stopped, then
    // the link closes.
    QCOMPARE(m_txLog, QStringList{"Tx: " + announce});
    QVERIFY(m_lx->lblUpload->isVisible());
    QVERIFY(runUntil([this] { return !m_lx->engine()->isOpen(); }, 5000, 25));
    const QStringList log = timeline(0);
    const int finished = int(log.indexOf(QRegularExpression("^finished @.*")));
    QVERIFY(finished >= 0);
    QCOMPARE(timeline(m_log.at(finished).first).mid(finished), (QStringList{"finished @0", "cleared @3000", "closed @3000"}));
    QVERIFY(m_clock->run(250));
    // After the close the upload label hides and the connect button is usable again.
    QVERIFY(!m_lx->lblUpload->isVisible());
    QVERIFY(m_lx->C_DButton->isEnabled());
    QCOMPARE(m_lx->C_DButton->Caption(), QString("Connect"));
    QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to reconnect"));
    TRegistry reg;
    // The uploaded file's path is stored as "last" under the firmware subkey.
    QVERIFY(reg.OpenKeyReadOnly(kRegistryKey + "firmware"));
    QCOMPARE(reg.ReadString("last", QString()), path);
}

void TestLXQ180::firmwareUploadStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refused") << "refused";
    QTest::newRow("unanswered") << "unanswered";
    QTest::newRow("other name declined") << "name";
}

void TestLXQ180::firmwareUploadStopped()
{
    QFETCH(QString, how);
    // Only the declined case uses a name without the LXQ180 start.
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + (how == "name" ? "/other.dwn" : "/lxq180_v3.dwn");
    // One 13-byte line, so the announcement reads DWN:0000000D.
    QVERIFY(serial1_test::writeFile(path, ":00000001FF\r\n"));
    Lx180Unit* unit = unitOn(false);
    // The unit refuses the announcement, or never answers it.
    if (how == "refused") unit->download = Lx180Unit::Download::Refuse;
    if (how == "unanswered") unit->download = Lx180Unit::Download::Silent;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    QString question;
    chooseFirmwareFile(path);
    if (how == "name") {
        // The No answer is armed from the event loop rather than at once.
        QTimer::singleShot(0, this, [&] {
            onNextModal([&](QWidget* box) {
                if (auto* mb = qobject_cast<QMessageBox*>(box)) question = mb->text();
                press(box, "No");
            });
        });
    } else if (how == "refused") {
        // A refusal brings a box that only needs OK.
        onNextModal([](QWidget* box) { press(box, "OKBtn"); });
    }
    press(m_lx, "UpdateFileButton");
    if (how == "name") {
        QVERIFY(QTest::qWaitFor([&] { return !question.isEmpty(); }, 3000));
        // The question names the file and the LXQ180 prefix the name should start with.
        QVERIFY(question.startsWith("other.dwn has a non-standard file name."));
        QVERIFY(question.contains("start with 'LXQ180'."));
    }
    // Done when the connect button is enabled again and nothing is queued.
    QVERIFY(runUntil([this] { return m_lx->C_DButton->isEnabled() && m_lx->engine()->queue().isEmpty(); }, 6000));
    QVERIFY(cycleOnClock());
    // Refused and unanswered uploads send only the announcement, and a declined name sends
    // nothing. In each case the panel is back to normal communication on the open link.
    QCOMPARE(commands(), how == "name" ? QStringList{} : QStringList{"DWN:0000000D"});
    QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal communication"));
    QVERIFY(m_lx->UpdateFileButton->isEnabled());
    QVERIFY(m_lx->engine()->isOpen());
}

VOK_TEST_MAIN(TestLXQ180)

} // namespace tst_lxq180

#include "tst_lxq180.moc"
