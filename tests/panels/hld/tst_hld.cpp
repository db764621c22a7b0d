// The HLD utility on a simulated desk monitor: the plug-in's tables, the
// start-up queries on the wire per model (slots, boot loader, pace), busy
// marks inside a reply, the reconnect after a time-out, what the user's
// actions send, the options reply, the panel's own refusal without the
// programming mode, and the firmware stream pausing on XOFF.
#include "panels/hld/hldmon.h"
#include "sim/models/hld.h"
#include "panels/serial1/common/serialpanelharness.h"

#include "framework/controls/xibutton/xibutton.h"
#include "link/serialtransport.h"
#include "platform/serial/commport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include "common/spinarrows.h"
#include "common/vokqtest.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace tst_hld {

namespace {
// COM number the fixture's pseudo-terminal is opened on before each test; the bad-input tests use
// 74, so the two files never share a port.
const int kCom = 71;

// Drops only the "SRQ:?" status polls and keeps everything else, "LRN:?" included, unlike
// hld_test::sent, which drops both.
QStringList withoutPolls(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (l != QLatin1String("SRQ:?")) out << l;
    return out;
}

// Builds the expected start-up slot reads in wire order: "IRP:n?" for every slot 0 to 9, each
// followed directly by "IRS:n?" only when n is in definedSlots. Example: {0, 2} gives IRP:0?,
// IRS:0?, IRP:1?, IRP:2?, IRS:2?, IRP:3? … IRP:9?, which is 12 entries.
QStringList slotQueries(const QList<int>& definedSlots)
{
    QStringList out;
    for (int n = 0; n < 10; ++n) {
        out << QStringLiteral("IRP:%1?").arg(n);
        if (definedSlots.contains(n)) out << QStringLiteral("IRS:%1?").arg(n);
    }
    return out;
}
} // namespace

// m_unit, m_panel, m_pty, m_unitId, attachUnit, openPort and tearDown are used here but declared
// in the SerialPanelFixture base; every test drives the panel on a hand-run PanelClock, not real
// time.
class TestHld : public QObject, public serial1_test::SerialPanelFixture<HldUnit> {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and opens the port the panel connects to; cleanup undoes it
    // after each one.
    void init() { openPort(kCom); }
    void cleanup();

    void pluginTables();
    void startUpOnTheWire_data();
    void startUpOnTheWire();
    void bootLoaderPolledEvery3s();
    void xoffMidReplyJoinsAndHoldsTheTimeout();
    void timeoutReconnects();
    void actionsSend_data();
    void actionsSend();
    void optionsReplySetsControls();
    void refusedWithoutProgrammingMode();
    void firmwareStreamPausesOnXoff();
    void closeStopsTheLink();
    void menuCaptionsFollowWhatShows();
    void screenshots();

private:
    THLDFrm* openOnClock(bool factory = false);
    bool connectedOnClock();
    // Only usable after openOnClock has created m_clock; the time limit is in panel-clock
    // milliseconds.
    bool runUntil(const std::function<bool()>& done, int maxMs) { return m_clock->runUntil(done, maxMs); }

    // Replaced by each openOnClock and released in cleanup, so no clock outlives its test.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<THLDFrm> m_hld;
    // Traffic recorded by noteTraffic with the panel-clock time; timeline() turns it into strings
    // whose time is read after the '@'.
    QList<std::pair<qint64, QString>> m_log;
};

void TestHld::initTestCase()
{
    // The plug-in is loaded once for all tests; the temporary directory must exist before the
    // firmware test writes its image there.
    loadPlugin("hld.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestHld::cleanup()
{
    // The fixture is torn down first and the clock is dropped last, since the panel was built on
    // that clock.
    tearDown();
    m_log.clear();
    m_clock.reset();
}

// Attaches a simulated unit only if the test has not already set one up. Traffic logging is hooked
// before show and connect, so the start-up queries and their times are in m_log. factory is passed
// to the panel's constructor; actionsSend and screenshots set it when they need the serial-number
// controls.
THLDFrm* TestHld::openOnClock(bool factory)
{
    if (!m_unit) attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(25);
    auto* panel = new THLDFrm(nullptr, factory, m_clock->clock());
    m_hld = panel;
    m_panel = panel;
    serial1_test::noteTraffic(this, m_clock.get(), panel->engine(), panel->upload(), &m_log);
    panel->show();
    panel->SetAddressAndConnect(serial1_test::portText(kCom));
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

// Two received status polls mean the start-up queries are done and polling has begun; the limit is
// 20000 ms on the panel clock.
bool TestHld::connectedOnClock()
{
    return runUntil([this] { return m_unit->countReceived("SRQ:") >= 2; }, 20000);
}

// With selector 0 the table returns nullptr and reports the id count (4) through io. Selectors 1
// and 2 give the id and description for the index in io, where index 3 is the boot loader.
// Selector 3 reports a count of 1, and selector 4 has one entry at index 0 and returns nullptr
// past it.
void TestHld::pluginTables()
{
    const char* const ids[] = {"QN-R4T2", "QN-R4T2M", "QN-R7T5", "QN-BOOT"};
    int32_t io = -1;
    QCOMPARE(m_unitId(0, &io), nullptr);
    QCOMPARE(io, 4);
    for (int i = 0; i < 4; ++i) {
        io = i;
        QCOMPARE(QByteArray(m_unitId(1, &io)), QByteArray(ids[i]));
        QCOMPARE(QByteArray(m_unitId(2, &io)),
                 QByteArray(i == 3 ? "Desktop Monitor BootStrap" : "Desktop Monitor"));
    }
    io = -1;
    QCOMPARE(m_unitId(3, &io), nullptr);
    QCOMPARE(io, 1);
    io = 0;
    QCOMPARE(QByteArray(m_unitId(4, &io)), QByteArray("Desktop Monitor"));
    io = 1;
    QCOMPARE(m_unitId(4, &io), nullptr);
}

void TestHld::startUpOnTheWire_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("shortSlot4");
    QTest::addColumn<QStringList>("expected");   // commands before the first poll
    QTest::addColumn<QString>("visibleBox");
    QTest::addColumn<QString>("hiddenBox");

    // Queries common to every model; the options model adds "OPT:?" at index 1, straight after
    // "UID:?".
    const QStringList head = {"UID:?", "VER:?", "BSV:?", "SER:?", "DES:?", "POD:?", "MAP:?"};
    QTest::newRow("four TVs") << "QN-R7T5" << false << head + slotQueries({0, 2}) << "TV4DevSelBox"
                              << "OptionsGroupBox";
    QTest::newRow("one TV") << "QN-R4T2" << false << head + slotQueries({0, 2}) << "CtrlSelBox" << "TV2DevSelBox";
    QStringList options = head;
    options.insert(1, "OPT:?");
    QTest::newRow("one TV with options") << "QN-R4T2M" << false << options + slotQueries({0, 2})
                                         << "OptionsGroupBox" << "CtrlSelBox";
    // A short header stores nothing; the slot stays empty and its codes are not asked.
    QTest::newRow("short slot reply") << "QN-R7T5" << true << head + slotQueries({0, 2}) << "MonSelBox"
                                      << "OptionsGroupBox";
}

void TestHld::startUpOnTheWire()
{
    QFETCH(QString, uid);
    QFETCH(bool, shortSlot4);
    QFETCH(QStringList, expected);
    QFETCH(QString, visibleBox);
    QFETCH(QString, hiddenBox);
    attachUnit()->uid = uid.toLatin1();
    // Slot 4 gets a header of "55AA" plus 100 characters. The row still expects code reads only
    // for slots 0 and 2, and slot 4 must still read "Unassigned".
    if (shortSlot4) m_unit->slotHeader[4] = "55AA" + QByteArray(100, '1');
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    QStringList got = m_unit->receivedLines();
    // Everything before the first status poll is the start-up sequence. connectedOnClock has
    // already proved that at least two polls arrived, so indexOf cannot be -1 here.
    const int firstPoll = int(got.indexOf("SRQ:?"));
    QCOMPARE(got.mid(0, firstPoll), expected);
    QCOMPARE(panel->lblStatusDesc->text(), QString("CONNECTED"));
    // isVisibleTo(panel) checks the box's own visibility chain up to the panel, so the check does
    // not depend on the window manager having mapped the window.
    QVERIFY(panel->findChild<QWidget*>(visibleBox)->isVisibleTo(panel));
    QVERIFY(!panel->findChild<QWidget*>(hiddenBox)->isVisibleTo(panel));
    QVERIFY(panel->PageControl->isTabVisible(panel->PageControl->indexOf(panel->TS_CodeSet)));
    // Combo entries read "index  description  version" with two spaces between the fields.
    QCOMPARE(panel->CS_CodeSetBox->itemText(0), QString("0  LIVINGROOM TV  0012"));
    QCOMPARE(panel->CS_CodeSetBox->itemText(4), QString("4  Unassigned  ----"));
    QCOMPARE(panel->EditIdent->text(), QString("Edit Suite 4"));   // the case the unit sent
    // Polls every 500 ms once the slots are read.
    const QStringList polls = serial1_test::timeline(m_log, 0).filter("SRQ:?");
    QVERIFY(polls.size() >= 2);
    // Poll times are taken from the text after '@'. The panel clock advances in fixed steps, so
    // the gap can be compared exactly.
    const qint64 a = polls.at(0).section('@', 1).toLongLong();
    const qint64 b = polls.at(1).section('@', 1).toLongLong();
    QCOMPARE(b - a, qint64(500));
}

void TestHld::bootLoaderPolledEvery3s()
{
    // A boot-loader unit gets only "UID:?" and "VER:?", and then "UID:?" again instead of the rest
    // of the start-up. The panel shows BOOTSTRAP MODE on the Upgrade tab, hides Info, and repeats
    // the identity query every 3000 ms.
    attachUnit()->bootstrap = true;
    THLDFrm* panel = openOnClock();
    QVERIFY(runUntil([this] { return m_unit->countReceived("UID:") >= 3; }, 20000));
    QCOMPARE(m_unit->receivedLines().mid(0, 3), QStringList({"UID:?", "VER:?", "UID:?"}));
    QCOMPARE(panel->statusState(), 0);
    QCOMPARE(panel->lblStatusDesc->text(), QString("BOOTSTRAP MODE"));
    QCOMPARE(panel->PageControl->currentWidget(), panel->TS_Upgrade);
    QVERIFY(!panel->PageControl->isTabVisible(panel->PageControl->indexOf(panel->TS_Info)));
    const QStringList uids = serial1_test::timeline(m_log, 0).filter("UID:?");
    QCOMPARE(uids.at(2).section('@', 1).toLongLong() - uids.at(1).section('@', 1).toLongLong(), qint64(3000));
}

void TestHld::xoffMidReplyJoinsAndHoldsTheTimeout()
{
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    // Status replies are withheld, and the test waits for a fresh poll, so the panel is waiting
    // for a reply when the partial one arrives.
    m_unit->setSilent("SRQ:", true);
    const int polls = m_unit->countReceived("SRQ:");
    QVERIFY(runUntil([&] { return m_unit->countReceived("SRQ:") > polls; }, 2000));
    // Half a status reply ending in XOFF (0x13): the panel must count the unit as busy and hold
    // its time-out instead of firing it.
    m_unit->sendRaw("STA:21_\x13");
    QVERIFY(m_clock->run(9000));   // two whole time-outs while busy
    QVERIFY(panel->engine()->unitBusy());
    QVERIFY(serial1_test::timeline(m_log, 0).filter("timeout").isEmpty());
    // The rest of the reply, with XON (0x11) and CR, must join the first half into one status.
    // That gives MonitorMask 0x21 and ControlSelect 0x04, with nothing left queued and the link
    // still up.
    m_unit->sendRaw("04_42\x11\r");
    QVERIFY(m_clock->settle());
    QCOMPARE(panel->unitSettings().MonitorMask, 0x21);
    QCOMPARE(panel->unitSettings().ControlSelect, 0x04);
    QVERIFY(panel->engine()->queue().isEmpty());
    QVERIFY(panel->linkUp());
}

void TestHld::timeoutReconnects()
{
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    // The unit goes fully silent; a time-out must be logged within 6000 ms and the panel must show
    // DISCONNECTED.
    m_unit->setSilent(true);
    QVERIFY(runUntil([this] { return !serial1_test::timeline(m_log, 0).filter("timeout").isEmpty(); }, 6000));
    QCOMPARE(panel->lblStatusDesc->text(), QString("DISCONNECTED"));
    QVERIFY(!panel->linkUp());
    m_unit->setSilent(false);
    // Records are cleared after the unit answers again, so the first line received afterwards
    // shows that the start-up begins again from "UID:?".
    m_unit->clearRecords();
    QVERIFY(runUntil([this] { return m_unit->countReceived("SRQ:") >= 1; }, 20000));
    QCOMPARE(m_unit->receivedLines().first(), QString("UID:?"));
    const QStringList t = serial1_test::timeline(m_log, 0);
    const qint64 out = t.filter("timeout").first().section('@', 1).toLongLong();
    qint64 again = -1;
    // Finds the first identity query logged strictly after the time-out. again stays -1 if none is
    // found, which fails the comparison below.
    for (const QString& n : t)
        if (n.startsWith("UID:?") && n.section('@', 1).toLongLong() > out) {
            again = n.section('@', 1).toLongLong();
            break;
        }
    QCOMPARE(again - out, qint64(6000));   // reopened at the next 3 s tick, asked at the one after
    QCOMPARE(panel->lblStatusDesc->text(), QString("CONNECTED"));
}

void TestHld::actionsSend_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("monitor PC, unlocked and muted") << "QN-R7T5" << "PCMSelBtn" << QStringList{"MON:=21_02"};
    QTest::newRow("control STB") << "QN-R7T5" << "RadioCSelBtn" << QStringList{"CTL:=10"};
    QTest::newRow("interlock leaves TV3 alone") << "QN-R7T5" << "interlock:TV3MSelBtn" << QStringList{"MON:=04_02"};
    QTest::newRow("slot of TV2") << "QN-R7T5" << "map" << QStringList{"MAP:2=7"};
    QTest::newRow("power-on delay") << "QN-R7T5" << "pod" << QStringList{"POD:=05"};
    QTest::newRow("description without control characters") << "QN-R7T5" << "des"
                                                            << QStringList{"DES:=Studio B"};
    // The unit's refusal shows its error and has the description read back.
    QTest::newRow("description refused by the unit") << "QN-R7T5" << "deserr"
                                                     << QStringList{"DES:=Studio B", "DES:?"};
    QTest::newRow("options") << "QN-R4T2M" << "OptMixMonRadioButton" << QStringList{"OPT:=DA_0"};
    QTest::newRow("options read when the page shows") << "QN-R4T2M" << "pages" << QStringList{"OPT:?"};
    // The bare "ACK" has the new number read back.
    QTest::newRow("serial number in the factory") << "QN-R7T5" << "wsn" << QStringList{"WSN:=0000123", "SER:?"};
    // The expected code block is the sample with characters 16 to 19 set to "002A", the value the
    // edit branch types into the Info code.
    QByteArray codes = HldUnit::sampleCodes();
    codes.replace(16, 4, "002A");
    // One code changed: the version goes up by one and both parts are written.
    QTest::newRow("edit a code of slot 2")
        << "QN-R7T5" << "edit"
        << QStringList{"IRP:2=" + HldUnit::definedHeader("Sat Box", "0004", 0x0020), "IRS:2=" + codes};
    // Clearing writes a header of "0000", the hex of "Unassigned", 20 zeros and the hex of "----".
    // Only that prefix is compared: actionsSend cuts the received line to the expected length.
    QTest::newRow("clear slot 2") << "QN-R7T5" << "clear"
                                  << QStringList{"IRP:2=0000" + QString("Unassigned").toLatin1().toHex().toUpper()
                                                 + QString(20, '0') + "2D2D2D2D"};
}

void TestHld::actionsSend()
{
    QFETCH(QString, uid);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    attachUnit()->uid = uid.toLatin1();
    // Every row starts with mute unlocked and muted on, except on the options model. The monitor
    // mask is 0x03 for the interlock row and 0x01 otherwise, which is the state the MON:=
    // expectations are built on.
    m_unit->muteLocked = false;
    m_unit->muted = uid != "QN-R4T2M";
    m_unit->interlock = action.startsWith("interlock");
    m_unit->monitorMask = m_unit->interlock ? 0x03 : 0x01;
    // The "wsn" row starts from an all-zero serial and opens the panel in factory mode, so the
    // serial-number group shows. The "deserr" row makes the unit refuse settings with error 4.
    if (action == "wsn") m_unit->serial = "0000000";
    if (action == "deserr") m_unit->settingsError = 4;
    THLDFrm* panel = openOnClock(action == "wsn");
    QVERIFY(connectedOnClock());
    // Start-up traffic is dropped, so only lines caused by the action are compared.
    m_unit->clearRecords();
    const QString target = action.section(':', -1);
    if (target == "map") {
        panel->SelCombo[1]->setCurrentIndex(7);
        // setCurrentIndex does not emit activated, which Qt raises only for user choices, so the
        // signal the panel reacts to is emitted by hand.
        emit panel->SelCombo[1]->activated(7);
    } else if (target == "pod") {
        panel->activateWindow();
        // Window activation and focus arrive through the event loop, so QTRY_VERIFY waits for
        // focus before the value is changed.
        panel->PowerDelaySpin->setFocus();
        QTRY_VERIFY(panel->PowerDelaySpin->hasFocus());
        QVERIFY(vok_test::ArrowsStandOut(panel->PowerDelaySpin));   // on the skin, arrows to see
        panel->PowerDelaySpin->setValue(5);
    } else if (target == "des" || target == "deserr") {
        // The text carries an XOFF byte and a trailing CR; the expected "DES:=Studio B" shows both
        // removed before sending.
        panel->EditIdent->setText(QStringLiteral("Studio\x13 B\r"));
        emit panel->EditIdent->returnPressed();
    } else if (target == "wsn") {
        QVERIFY(!panel->SerialNumberGroupBox->isHidden());
        panel->EditSerialNumber->setText("123");
        serial1_test::press(panel, "SetSerialNumberBtn");
    } else if (target == "pages") {
        // Moving away to the code-set page and back makes the Info page show again, which is what
        // triggers the single "OPT:?".
        panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
        panel->PageControl->setCurrentWidget(panel->TS_Info);
    } else if (target == "edit") {
        panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
        panel->CS_CodeSetBox->setCurrentIndex(2);
        serial1_test::press(panel, "CS_EditBtn");
        QVERIFY(panel->editingCodeSet());
        panel->CS_ButtonSel->setCurrentIndex(3);   // Info
        emit panel->CS_ButtonSel->activated(3);
        // The Info code of slot 2 first reads as the text "20" (QString::number(0x14)).
        QCOMPARE(panel->CS_CodeValue->text(), QString::number(0x14));
        panel->CS_CodeValue->setText("2A");
        emit panel->CS_CodeValue->textEdited("2A");
        emit panel->CS_CodeValue->editingFinished();
        QCOMPARE(panel->CS_Version->value(), 4);
        serial1_test::press(panel, "CS_SaveBtn");
        QVERIFY(!panel->editingCodeSet());
        QCOMPARE(panel->CS_CodeSetBox->itemText(2), QString("2  Sat Box  0004"));
    } else if (target == "clear") {
        panel->CS_CodeSetBox->setCurrentIndex(2);
        serial1_test::press(panel, "CS_ClearBtn");
    } else {
        serial1_test::press(panel, qPrintable(target));
    }
    // Waits only until enough non-poll lines have arrived, then compares the whole list, so an
    // extra or reordered line still fails.
    QVERIFY(runUntil([&] { return withoutPolls(m_unit->receivedLines()).size() >= expected.size(); }, 3000));
    QStringList got = withoutPolls(m_unit->receivedLines());
    if (target == "clear") got.first() = got.first().left(expected.first().size());
    QCOMPARE(got, expected);
    if (target == "deserr") {
        QCOMPARE(panel->ErrorMsg->text(), QString("4 - Parameter Out of Range"));
        // After the refusal the panel reads the description back with "DES:?"; once the queue
        // drains, the field holds the unit's value again.
        QVERIFY(runUntil([&] { return panel->engine()->queue().isEmpty(); }, 2000));
        QCOMPARE(panel->EditIdent->text(), QString("Edit Suite 4"));
    }
}

void TestHld::optionsReplySetsControls()
{
    attachUnit()->uid = "QN-R4T2M";
    // The options model reports 0x46; each control below must be set from that reply alone.
    m_unit->options = 0x46;   // rest 46_0
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    QVERIFY(panel->OptSourceRadio[1]->isChecked());   // mix in monitor only
    QVERIFY(panel->OptMicRadio[2]->isChecked());      // Mon+Rec (Option 2)
    QVERIFY(!panel->OptMuteLockCheckBox->isChecked());
    QVERIFY(panel->OptSrcMonPreFaderRadioButton->isChecked());
    QVERIFY(panel->MonMicPrefaderRadioButton->isChecked());
    QVERIFY(!panel->MICAutoMuteCheckBox->isChecked());
    QCOMPARE(m_unit->countReceived("OPT:"), 1);   // the query only: nothing sent back
}

void TestHld::refusedWithoutProgrammingMode()
{
    // With programming off, the slot mapping, the description edit and the slot clear are refused
    // by the panel itself. The combo returns to index 0 and the field to the unit's text.
    attachUnit()->programming = false;
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    QVERIFY(!panel->programmingAllowed());
    m_unit->clearRecords();
    emit panel->SelCombo[0]->activated(5);
    QCOMPARE(panel->ErrorMsg->text(), QString("5 - Wrong Mode: Set Dip2 to allow Programming"));
    QVERIFY(panel->ErrorMsg->isVisibleTo(panel));
    QCOMPARE(panel->SelCombo[0]->currentIndex(), 0);
    panel->EditIdent->setText("New name");
    emit panel->EditIdent->returnPressed();
    QCOMPARE(panel->EditIdent->text(), QString("Edit Suite 4"));
    serial1_test::press(panel, "CS_ClearBtn");
    serial1_test::press(panel, "RadioCSelBtn");   // control selection is always sent
    // The refused actions came before the control press. Seeing only "CTL:=10" proves they sent
    // nothing, and after 8000 ms more the error message is hidden again.
    QVERIFY(runUntil([this] { return !withoutPolls(m_unit->receivedLines()).isEmpty(); }, 3000));
    QCOMPARE(withoutPolls(m_unit->receivedLines()), QStringList({"CTL:=10"}));
    QVERIFY(m_clock->run(8000));
    QVERIFY(!panel->ErrorMsg->isVisibleTo(panel));
}

void TestHld::firmwareStreamPausesOnXoff()
{
    // holdErase keeps the simulated unit busy erasing after "DWN:" until finishErase is called.
    attachUnit()->holdErase = true;
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/hld_v12.dwn";
    QByteArray image;
    // Twelve data records that differ only in a two-digit hex index, then the Intel HEX
    // end-of-file record: 13 lines in all.
    for (int i = 0; i < 12; ++i) image += QByteArray(":10%1000AA\r\n").replace("%1", QByteArray::number(i, 16).rightJustified(2, '0'));
    image += ":00000001FF\r\n";
    QVERIFY(serial1_test::writeFile(path, image));
    serial1_test::chooseFirmwareFile(path);
    serial1_test::press(panel, "UpdateFirmwareButton");
    QVERIFY(runUntil([this] { return m_unit->countReceived("DWN:") == 1; }, 3000));
    QCOMPARE(panel->lblUpload->text(), QString("Erasing....."));
    // Erasing: busy for longer than two time-outs, the announcement waits.
    QVERIFY(m_clock->run(9000));
    QVERIFY(serial1_test::timeline(m_log, 0).filter("timeout").isEmpty());
    m_unit->finishErase();
    // Streaming has begun, and software flow control must be on for the port during the upload.
    QVERIFY(runUntil([this] { return m_unit->firmwareLineCount() >= 2; }, 3000));
    QVERIFY(panel->serialLink()->serial()->port()->SwFlowControl());
    // With flow control on, the port's line discipline takes the marks: they
    // never reach the panel's receive path. The held send blocks the GUI
    // thread, so the XON comes from another thread straight into the pty.
    m_clock->holdBack(m_unit, [] { return qint64(1); });
    // The XON is written to the pty master so it arrives from the unit's side of the line.
    const int fd = m_pty->masterFd();
    QVERIFY(fd >= 0);
    m_unit->sendXoff();
    QTest::qWait(50);   // the stop reaches the port's line discipline
    // After 400 ms of real time this thread sends XON to release the held stream; the write's
    // result is discarded.
    std::thread releaser([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const char xon = 0x11;
        (void)!::write(fd, &xon, 1);
    });
    const bool ran = m_clock->runUntil([this] { return !m_unit->downloading(); }, 5000);
    // Joined before QVERIFY can return early, since destroying a joinable std::thread calls
    // std::terminate.
    releaser.join();
    QVERIFY(ran);
    QCOMPARE(m_unit->firmwareLineCount(), 13);
    // The lines go out 100 ms apart on the panel's clock, which costs no real
    // time; only the XOFF holds one back for the 400 ms until the XON.
    qint64 longestGap = 0;
    qint64 last = -1;
    // Only lines starting with ':' are firmware records; the largest gap between consecutive ones
    // must show the XOFF hold.
    for (const SimUnit::ReceivedLine& l : m_unit->received()) {
        if (!l.text.startsWith(':')) continue;
        if (last >= 0) longestGap = std::max(longestGap, l.atMs - last);
        last = l.atMs;
    }
    QVERIFY2(longestGap >= 300, qPrintable(QString::number(longestGap)));
    QVERIFY(runUntil([&] { return !panel->uploading(); }, 2000));
    QCOMPARE(panel->lblUpload->text(), QString("Upload Complete"));
    // Flow control is switched off again once the upload completes; holdBack is cleared so later
    // tests are not slowed.
    QVERIFY(!panel->serialLink()->serial()->port()->SwFlowControl());
    m_clock->holdBack(m_unit, nullptr);
}

void TestHld::closeStopsTheLink()
{
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    // A QPointer, because closing the panel may delete the engine; the later check is guarded on
    // it still existing.
    QPointer<DeviceEngine> engine = panel->engine();
    QSignalSpy closed(engine.data(), &DeviceEngine::linkClosed);
    QVERIFY(panel->close());
    QVERIFY(!engine->isOpen());
    QVERIFY(!engine->statusTimerRunning());
    QVERIFY(!engine->replyOutstanding());
    const int polls = m_unit->countReceived("SRQ:");
    // 7000 ms on the panel clock covers several 3 s reconnect ticks and time-outs. Neither may
    // reopen the port or send a poll, and linkClosed must fire exactly once.
    QVERIFY(m_clock->run(7000));   // no tick reopens the port, no time-out fires
    if (engine) QVERIFY(!engine->isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_unit->countReceived("SRQ:"), polls);
}

void TestHld::menuCaptionsFollowWhatShows()
{
    THLDFrm* panel = openOnClock();
    QVERIFY(connectedOnClock());
    const int tab = panel->PageControl->indexOf(panel->TS_Protocol);
    // The protocol tab starts hidden, so the menu offers "Show"; after both actions are triggered,
    // the captions must read "Hide".
    QVERIFY(!panel->PageControl->isTabVisible(tab));
    panel->MenuBtnClick();
    QCOMPARE(panel->MenuProtocolEdit->text(), QString("Show Define Protocols Tab"));
    QCOMPARE(panel->MenuDebug->text(), QString("Show Debug Screen"));
    panel->PopupMenu->close();
    panel->MenuProtocolEdit->trigger();
    QVERIFY(panel->PageControl->isTabVisible(tab));
    panel->MenuDebug->trigger();
    panel->MenuBtnClick();
    QCOMPARE(panel->MenuProtocolEdit->text(), QString("Hide Define Protocols Tab"));
    QCOMPARE(panel->MenuDebug->text(), QString("Hide Debug Screen"));
    panel->PopupMenu->close();
}

void TestHld::screenshots()
{
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Runs only when a screenshot directory is given; otherwise it is skipped.
    if (dir.isEmpty()) QSKIP("VOK_SCREENSHOT_DIR not set");
    struct Shot {
        const char* uid;
        const char* file;
        const char* page;
    };
    const Shot shots[] = {{"QN-R4T2M", "hld-InfoOneTvOptions.png", "TS_Info"},
                          {"QN-R7T5", "hld-InfoFourTvs.png", "TS_Info"},
                          {"QN-R7T5", "hld-SelectCodesets.png", "TS_CodeSet"},
                          {"QN-R7T5", "hld-SelectCodesetsEdit.png", "TS_CodeSet"},
                          {"QN-R7T5", "hld-Firmware.png", "TS_Upgrade"}};
    for (const Shot& s : shots) {
        attachUnit()->uid = s.uid;
        const bool factory = QByteArray(s.page) == "TS_Upgrade";
        // The upgrade-page shot uses factory mode with an all-zero serial, like the "wsn" row.
        if (factory) m_unit->serial = "0000000";
        THLDFrm* panel = openOnClock(factory);
        QVERIFY(connectedOnClock());
        panel->PageControl->setCurrentWidget(panel->findChild<QWidget*>(s.page));
        if (QByteArray(s.file).contains("Edit")) serial1_test::press(panel, "CS_EditBtn");
        QTest::qWait(50);
        QVERIFY(panel->grab().save(dir + "/" + s.file));
        // Each shot needs a fresh unit and panel, and the framework runs cleanup and init only
        // once around a test function, so they are called by hand here.
        cleanup();
        init();
    }
}

VOK_TEST_MAIN(TestHld)

} // namespace tst_hld

#include "tst_hld.moc"
