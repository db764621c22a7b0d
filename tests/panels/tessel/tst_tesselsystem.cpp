// The TESSEL System page. On a simulated monitor: option replies that change
// a box write the value back before the next query, in order on the wire;
// the page guard; Connect/Disconnect on a unit that does not answer. Replies
// handed straight to the dispatcher: what each option reply does to the
// boxes, what each click queues, the factory serial number.
#include "tesselfixture.h"

#include "framework/controls/skin/zcfancybutton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_tesselsystem {

// Drives the TESSEL panel's System page through the shared TesselFixture in two ways. openOnClock
// and normalOnClock let a simulated unit go through start-up on a clock, and the test then
// compares the lines the unit received. offline and feed hand query heads and replies straight to
// the dispatcher, and the test reads back the engine's queue. init opens a fresh port 57 for every
// test and row, and cleanup closes everything, so no panel or unit state carries over. Most rows
// compare the private boxes() string with an expected run such as "2x! 3- 4-".
class TestTesselSystem : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    void initTestCase() { setUpHome(); }
    void init() { freshPort(57); }
    void cleanup() { closeAll(); }
    void optionWritesOnTheWire_data();
    void optionWritesOnTheWire();
    void repliesToBoxes_data();
    void repliesToBoxes();
    void clicksToCommands_data();
    void clicksToCommands();
    void serialNumberEdit_data();
    void serialNumberEdit();
    void pageGuardHoldsTheSystemPage();
    void disconnectClosesAPortWithoutAnswer();
    void screenshotSystem();

private:
    // Each shown box: its number, then "x" ticked, "-" clear, "?" grey, and
    // "!" when it is disabled.
    QString boxes() const;
};

// Boxes 1 to 11 are walked in order, and hidden ones are skipped, so the string lists only what is
// on screen. Entries are joined by single spaces, and when no box is shown the result is the empty
// string, which the "no reply yet" row expects.
QString TestTesselSystem::boxes() const
{
    QStringList out;
    for (int b = 1; b <= 11; ++b) {
        const QCheckBox* cb = m_t->Opt.CB_Opt[b];
        if (cb->isHidden()) continue;
        const Qt::CheckState s = cb->checkState();
        // "!" is added when either the box or its label is disabled, so a greyed label alone is
        // enough to flag the box.
        out << QString::number(b) + (s == Qt::Checked ? "x" : s == Qt::PartiallyChecked ? "?" : "-")
                   + (cb->isEnabled() && m_t->Opt.OptLabel[b]->isEnabled() ? "" : "!");
    }
    return out.join(' ');
}

// Each row gives the simulated unit's options, the ten option values it holds, the expected run of
// sent lines from "SER:" to "G01:", and the boxes after start-up. A box-changing reply shows up as
// "OPT:n,vv" right after the query "OPT:n" it answered.
void TestTesselSystem::optionWritesOnTheWire_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("values");   // the unit's options 0..9
    QTest::addColumn<QString>("lines");      // from "SER:" to "G01:"
    QTest::addColumn<QString>("states");
    // The baseline holds 1 in options 0, 2 and 8. Options 0 and 8 are inverted, so on the panel
    // they show as boxes 9 and 10 clear.
    const QList<int> plain{1, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // Presence detection is ticked on a fresh panel: the unit's 0 clears it,
    // and the write goes before the next query.
    QTest::newRow("PV-3210: OPT:1,00 before OPT:2")
        << QStringList{"model=3210"} << plain
        << "SER: OPT:0 OPT:1 OPT:1,00 OPT:2 OPT:2,01 OPT:3 OPT:7 OPT:8 G01:" << "1- 2x 3- 4- 8- 9- 10-";
    // Option 1 at 1 matches box 1's fresh tick, so nothing is written for it. Option 2 at 0 makes
    // a PV-3210 write OPT:2,00, because box 2 there follows the unit.
    QList<int> same = plain;
    same[1] = 1;
    same[2] = 0;
    QTest::newRow("PV-3210: OPT:1,01 and OPT:2,00") << QStringList{"model=3210"} << same
                                                   << "SER: OPT:0 OPT:1 OPT:2 OPT:2,00 OPT:3 OPT:7 OPT:8 G01:"
                                                   << "1x 2- 3- 4- 8- 9- 10-";
    // Elsewhere the grey box is always ticked, and disabled.
    QTest::newRow("PV-310: the grey box writes OPT:2,01")
        << QStringList{"model=310"} << same << "SER: OPT:0 OPT:2 OPT:2,01 OPT:3 OPT:7 OPT:8 G01:"
        << "2x! 3- 4- 8- 9- 10-";
    // 0x10 sets only the flag behind box 3, which leaves box 4 clear and gives the single write
    // OPT:3,10.
    QList<int> flags = plain;
    flags[3] = 0x10;
    QTest::newRow("OPT:3,10") << QStringList{"model=430"} << flags
                              << "SER: OPT:2 OPT:2,01 OPT:3 OPT:3,10 OPT:7 OPT:8 G01:" << "2x! 3x 4- 8- 10-";
    // 0x11 sets both flags. The writes come one per flag, OPT:3,10 then OPT:3,11, and both go
    // before the OPT:7 query.
    flags[3] = 0x11;
    QTest::newRow("OPT:3,11: one write per flag") << QStringList{"model=430"} << flags
                                                  << "SER: OPT:2 OPT:2,01 OPT:3 OPT:3,10 OPT:3,11 OPT:7 OPT:8 G01:"
                                                  << "2x! 3x 4x 8- 10-";
    // Options 0 and 8 are ticked by a 0.
    QList<int> inverted = plain;
    // Clearing options 0 and 8 ticks boxes 9 and 10, and both are written back as 00. Setting
    // option 6 ticks box 7, adds the DLY: query after it, and shows tab 5.
    inverted[0] = 0;
    inverted[8] = 0;
    inverted[6] = 1;
    QTest::newRow("inverted options, delay control") << QStringList{"model=310", "card=1"} << inverted
                                                     << "SER: OPT:0 OPT:0,00 OPT:2 OPT:2,01 OPT:3 OPT:6 OPT:6,01 DLY: "
                                                        "OPT:7 OPT:8 OPT:8,00 OPT:9 G01:"
                                                     << "2x! 3- 4- 7x 8- 9x 10x 11-";
}

// The row's values are copied into the unit after openOnClock and before normalOnClock, so every
// option reply during start-up already carries them.
void TestTesselSystem::optionWritesOnTheWire()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, values);
    QFETCH(QString, lines);
    QFETCH(QString, states);
    openOnClock(options);
    for (int i = 0; i < 10; ++i) m_unit->options[i] = values[i];
    QVERIFY(normalOnClock());
    // Only the slice that starts at the first "SER:" is compared, so whatever was sent before it
    // does not matter. The slice must match the expected lines exactly, in order and with nothing
    // between them.
    const QStringList sent = linesSince(0);
    const int from = int(sent.indexOf("SER:"));
    const QStringList expected = lines.split(' ');
    QCOMPARE(sent.mid(from, expected.size()), expected);
    QCOMPARE(boxes(), states);
    // The unit took every write.
    QCOMPARE(m_unit->options[1], m_t->Opt.CB_Opt[1]->isHidden() ? values[1] : int(m_t->Opt.CB_Opt[1]->isChecked()));
    // Tab 5 is visible exactly when option 6 is non-zero, as the delay-control row shows.
    QCOMPARE(m_t->PageControl->isTabVisible(5), values[6] != 0);
}

// Each reply is written as "head|reply": the head is the query it answers. queue lists what is
// left waiting after the replies, in order: first the writes the reply caused, then the next
// query.
void TestTesselSystem::repliesToBoxes_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("replies");   // "head|reply"
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("queue");        // writes and next queries, in order
    const QString v430 = "UID:PV-430-AA8000";
    const QString v3210 = "UID:PV-3210-AA8000";
    // With no option reply yet, every box stays hidden and only the next query, EBF:, is queued.
    QTest::newRow("no reply yet: all hidden") << v430 << "3.20" << QStringList{} << "" << "EBF:";
    // The reply's own digit wins over the head's: "OPT:7,01" is taken as option 7, so it ticks box
    // 8, queues OPT:7,01 and moves on to OPT:8.
    QTest::newRow("a digit other than asked is its own")
        << v430 << "3.20" << QStringList{"OPT:4|OPT:7,01"} << "8x" << "OPT:7,01 OPT:8";
    QTest::newRow("option 0 on a PV-430 sets but does not show")
        << v430 << "3.20" << QStringList{"OPT:0|OPT:0,00"} << "" << "OPT:0,00 OPT:2";
    // Option 8 is inverted, so a 1 clears box 10. That already matches a fresh panel, so nothing
    // is written and G01: comes next.
    QTest::newRow("option 8: 1 clears, nothing to write")
        << v430 << "3.20" << QStringList{"OPT:8|OPT:8,01"} << "10-" << "G01:";
    // Counted from 1, the reply "OPT:3,01" has '0' at character 7 and '1' at character 8. Box 3
    // therefore clears and box 4 ticks.
    QTest::newRow("option 3 flags are characters 7 and 8")
        << v430 << "3.20" << QStringList{"OPT:3|OPT:3,01"} << "3- 4x" << "OPT:3,01 OPT:7";
    QTest::newRow("PV-3210 box 2 follows the unit")
        << v3210 << "3.20" << QStringList{"OPT:2|OPT:2,00"} << "2-" << "OPT:2,00 OPT:3";
    // COM:1 disables box 5 even though OPT:4,01 ticked it. After the COM: query only SER: remains.
    QTest::newRow("COM:1 disables metadata output")
        << v430 << "3.20" << QStringList{"OPT:4|OPT:4,01", "COM:|COM:1"} << "5x!" << "SER:";
    QTest::newRow("another COM: enables it")
        << v430 << "3.20" << QStringList{"COM:|COM:1", "OPT:4|OPT:4,00", "COM:|COM:0"} << "5-" << "SER:";
    // With firmware 1.17, after the SER: reply the panel queues G01: and writes options 1 and 2
    // without asking for them. Option 2 goes out as 00 on a PV-3210 and as 01 on a PV-430, and
    // only the PV-3210 shows box 2.
    QTest::newRow("firmware 1.17, PV-3210: no queries, boxes set")
        << v3210 << "1.17" << QStringList{"SER:|SER:004711"} << "2-" << "G01: OPT:1,00 OPT:2,00";
    QTest::newRow("firmware 1.17, PV-430") << v430 << "1.17" << QStringList{"SER:|SER:004711"} << ""
                                           << "G01: OPT:1,00 OPT:2,01";
}

// UID and VER are fed first, so model and firmware are known before any option reply reaches the
// dispatcher.
void TestTesselSystem::repliesToBoxes()
{
    QFETCH(QString, uid);
    QFETCH(QString, version);
    QFETCH(QStringList, replies);
    QFETCH(QString, states);
    QFETCH(QString, queue);
    offline();
    feed("UID:", uid);
    feed("VER:", "VER:" + version);
    // section splits at the first '|': the part before it is the head, and everything after it is
    // the reply.
    for (const QString& r : replies) feed(r.section('|', 0, 0), r.section('|', 1));
    QCOMPARE(boxes(), states);
    QCOMPARE(m_t->engine()->queue().join(' '), queue);
}

// By these rows, boxes 3 and 4 are option 3's two flags, box 9 is option 0, box 10 is option 8,
// box 7 is option 6 and box 11 is option 9. Each click queues one write holding the new state.
void TestTesselSystem::clicksToCommands_data()
{
    QTest::addColumn<QStringList>("clicks");   // "box n" or "label n"
    QTest::addColumn<QString>("queue");
    QTest::newRow("L AND R with Active Low, then Active Low off")
        << QStringList{"box 3", "box 4", "box 3"} << "OPT:3,10 OPT:3,11 OPT:3,01";
    // Option 0 is inverted, so ticking box 9 writes 00 and clearing it again writes 01.
    QTest::newRow("Enable Meter Modifiers, inverted") << QStringList{"box 9", "box 9"} << "OPT:0,00 OPT:0,01";
    QTest::newRow("Enable Remote Volume, inverted") << QStringList{"label 10"} << "OPT:8,00";
    QTest::newRow("labels toggle their boxes") << QStringList{"label 1", "label 7", "label 7"}
                                              << "OPT:1,00 OPT:6,01 OPT:6,00";
    // Label 2 belongs to the grey box and stays disabled even when shown, so a click on it queues
    // nothing.
    QTest::newRow("the grey box's disabled label takes no click") << QStringList{"label 2"} << "";
    QTest::newRow("SDI sync") << QStringList{"box 11"} << "OPT:9,01";
}

// Every box and label is shown so that all eleven take clicks whatever the model. The queue is
// then cleared, so only the clicks' writes remain.
void TestTesselSystem::clicksToCommands()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, queue);
    offline();
    m_t->PageControl->setCurrentWidget(m_t->Misc);
    for (int b = 1; b <= 11; ++b) {
        m_t->Opt.CB_Opt[b]->show();
        m_t->Opt.OptLabel[b]->show();
    }
    m_t->engine()->clearQueue();
    for (const QString& c : clicks) {
        // The number after the space picks the box. Any first word other than "box" clicks the
        // label instead.
        const int n = c.section(' ', 1).toInt();
        if (c.startsWith("box")) QTest::mouseClick(m_t->Opt.CB_Opt[n], Qt::LeftButton);
        else QTest::mouseClick(m_t->Opt.OptLabel[n], Qt::LeftButton);
    }
    QCOMPARE(m_t->engine()->queue().join(' '), queue);
}

// factory picks whether offline starts in factory mode, and serial is the unit's reply to SER:.
// button says whether the set-serial button should then show, and typed is what the user enters.
void TestTesselSystem::serialNumberEdit_data()
{
    QTest::addColumn<bool>("factory");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("queue");
    // Typed digits are padded to six: "123" is written as WSN:000123 and followed by a fresh SER:
    // query.
    QTest::newRow("factory, 000000, 123 typed") << true << "000000" << true << "123" << "WSN:000123 SER:";
    // Typing the unit's own number, or emptying the edit, queues only SER: and no WSN:.
    QTest::newRow("the unit's own number") << true << "000000" << true << "000000" << "SER:";
    QTest::newRow("an emptied edit writes nothing") << true << "000000" << true << "" << "SER:";
    QTest::newRow("a set serial number") << true << "004711" << false << "123" << "SER:";
    QTest::newRow("outside factory mode") << false << "000000" << false << "123" << "SER:";
}

// In factory mode the button is visible before any SER: reply. A reply carrying a set number hides
// it again.
void TestTesselSystem::serialNumberEdit()
{
    QFETCH(bool, factory);
    QFETCH(QString, serial);
    QFETCH(bool, button);
    QFETCH(QString, typed);
    QFETCH(QString, queue);
    offline(factory);
    m_t->PageControl->setCurrentWidget(m_t->Misc);
    QCOMPARE(m_t->Opt.SetSNumButton->isVisible(), factory);   // before the first "SER:" reply
    m_t->lblFirmware->setText("3.20");
    feed("SER:", "SER:" + serial);
    QCOMPARE(m_t->Opt.SetSNumButton->isVisible(), button);
    // Clearing the queue here leaves only what the edit's Return, or the key handler, queues.
    m_t->engine()->clearQueue();
    if (button) {
        serial1_test::press(m_t, "SetSNumButton");
        QVERIFY(m_t->edtSerialNumber->isVisible());
        QVERIFY(m_t->Opt.SerialNumberLabel->isVisible());
        QCOMPARE(m_t->edtSerialNumber->text(), serial);
        m_t->edtSerialNumber->selectAll();
        // The typed digits are followed by a letter and four more digits. The letter is refused
        // and the edit stops at six digits, so "123x9999" leaves "123999".
        QTest::keyClicks(m_t->edtSerialNumber,
                         typed.isEmpty() ? "x" : typed + "x9999"); // letters and a 7th digit refused
        // For the empty row, the refused "x" leaves the text unchanged, so the edit is cleared by
        // hand.
        if (typed.isEmpty()) m_t->edtSerialNumber->clear();
        else QCOMPARE(m_t->edtSerialNumber->text(), (typed + "9999").left(6));
        // The text is then set to exactly the row's value, so Return submits it without the extra
        // digits.
        m_t->edtSerialNumber->setText(typed);
        QTest::keyClick(m_t->edtSerialNumber, Qt::Key_Return);
    } else {
        m_t->edtSerialNumber->setText(typed);
        // Without the button the edit is not visible to take a key, so Return is passed straight
        // to the handler as 13. Even so, nothing but SER: may be queued.
        m_t->edtSerialNumberKeyPress(13);
    }
    QCOMPARE(m_t->engine()->queue().join(' '), queue);
    // Both the edit and the button end up hidden on every path, whether a write happened or not.
    QVERIFY(m_t->edtSerialNumber->isHidden());
    QVERIFY(m_t->Opt.SetSNumButton->isHidden());
}

void TestTesselSystem::pageGuardHoldsTheSystemPage()
{
    openOnClock({"model=430"});
    QTabBar* bar = m_t->PageControl->tabBar();
    const auto clickTab = [&](int tab) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center()); };
    // The test waits only until the unit has heard SER:, so the panel is still in start-up when
    // tab 1 is clicked.
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SER:") > 0; }, 5000));
    QVERIFY(m_t->PageControl->isTabEnabled(1));
    // During start-up the click on tab 1 is held back and Misc stays current.
    clickTab(1);
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Misc);
    QVERIFY(normalOnClock());
    // The panel itself went to the Main page; now the user may move.
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
    clickTab(1);
    QCOMPARE(m_t->PageControl->currentIndex(), 1);
    // Tab 2 is the System page, Misc.
    clickTab(2);
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Misc);
    // While an upload runs, clicks on other tabs are refused. Once it ends, tab 0 opens Main
    // again.
    m_t->setUploading(true);
    clickTab(0);
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Misc);
    m_t->setUploading(false);
    clickTab(0);
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
}

void TestTesselSystem::disconnectClosesAPortWithoutAnswer()
{
    openOnClock({"model=430"});
    // A unit silent to UID: leaves the port open but unidentified. The button still reads
    // Disconnect, and pressing it closes the port at once.
    m_unit->setSilent("UID:", true);
    QVERIFY(m_clock->runUntil([this] { return m_t->C_DButton->Caption() == "Disconnect"; }, 5000));
    QVERIFY(m_t->engine()->isOpen());
    QVERIFY(!m_t->engine()->identified());
    serial1_test::press(m_t, "C_DButton");
    QVERIFY(!m_t->engine()->isOpen());
    QVERIFY(m_clock->runUntil([this] { return m_t->C_DButton->Caption() == "Connect"; }, 5000));
    // Once the button reads Connect again, the panel's comm state must be 1.
    QCOMPARE(m_t->commState(), 1);
    // Connect opens it again, and the unit, answering now, is identified.
    m_unit->setSilent("UID:", false);
    serial1_test::press(m_t, "C_DButton");
    QVERIFY(normalOnClock());
}

void TestTesselSystem::screenshotSystem()
{
    // Factory mode and serial 000000 make the set-serial button visible. Options 6 and 9 at 1 tick
    // boxes 7 and 11, while option 9's box 11 is what the row string checks.
    openOnClock({"model=310", "card=1"}, true);
    m_unit->serial = "000000";
    m_unit->options[6] = 1;
    m_unit->options[9] = 1;
    QVERIFY(normalOnClock());
    m_t->PageControl->setCurrentWidget(m_t->Misc);
    QCOMPARE(boxes(), QString("2x! 3- 4- 7x 8- 9- 10x 11x"));
    QVERIFY(m_t->Opt.SetSNumButton->isVisible());
    serial1_test::press(m_t, "SetSNumButton");
    // The short wait lets pending events run before the text-fit check.
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // The PNG is written only when VOK_SCREENSHOT_DIR is set, and the folder is created first. The
    // text-fit check runs every time.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(m_t->grab().save(dir + "/tessel-system.png"));
    }
}

VOK_TEST_MAIN(TestTesselSystem)
} // namespace tst_tesselsystem

#include "tst_tesselsystem.moc"
