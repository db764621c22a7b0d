// The LX-150 panel on a simulated LX-150 over a pseudo-terminal, on a
// hand-driven clock: what the status reply shows in the gain edits and
// lists, what the settings reply ticks in the matrix, and what each of the
// user's changes sends, byte for byte.
#include "framework/controls/basic/tdxfcheckbox.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/lx150/lx150.h"
#include "sim/models/lx150.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx150 {

namespace {
// Port number the pseudo-terminal is opened on before each test. The same value goes to openPort
// and to showAndConnect, so the panel connects to that port.
const int kCom = 45;
} // namespace

// The fixture supplies the simulated unit (m_unit), the panel handle (m_panel) and the plug-in and
// port helpers used below. This class adds a hand-driven clock, so every wait is counted in clock
// time rather than real time.
class TestLX150 : public QObject, public serial1_test::SerialPanelFixture<Lx150Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void chainAndPages();
    void statusToEditsAndLists_data();
    void statusToEditsAndLists();
    void settingsToMatrix_data();
    void settingsToMatrix();
    void actionToCommand_data();
    void actionToCommand();
    void matrixClickInLocalControlSendsNothing();
    void stereoDisablesTheSecondOfEachPair();

private:
    // A default unit is attached only when the test has not attached one already, so a test can
    // set the unit's modes first. The panel is made on the clock, kept in both m_lx (typed) and
    // m_panel (the fixture's), and connected as "Studio 3 mixer" on kCom before the clock follows
    // its engine and the unit.
    TLX150Frm* openOnClock();
    // Advances the clock until done() holds or maxMs of clock time have gone by; the result is
    // what each test QVERIFYs.
    bool runUntil(const std::function<bool()>& done, int maxMs) { return m_clock->runUntil(done, maxMs); }
    // True once the panel reads "Normal Communication" and the unit has had at least two "FPS:"
    // polls within 12 s of clock time, and a further whole cycle has then gone by.
    bool identifiedOnClock();
    // Waits for two more "SRQ:" polls than have come so far (from 3 to 5, say). A settings poll
    // then lies between them, so both replies the unit gave from its present state have been
    // handled.
    bool cycleOnClock();
    // The unit's received lines with every "SRQ:" and "FPS:" poll left out, in order and with
    // repeats kept, so a comparison sees only the commands the panel sent.
    QStringList commands() const;

    // Made afresh by openOnClock and dropped in cleanup after the fixture's teardown.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // A QPointer, so it reads null once the panel is deleted.
    QPointer<TLX150Frm> m_lx;
};

// The plug-in is loaded once for all tests; each test then gets its own port, unit and panel.
void TestLX150::initTestCase() { loadPlugin("LX150.vok"); }

void TestLX150::init() { openPort(kCom); }

void TestLX150::cleanup()
{
    // The fixture's teardown runs while the clock the panel was made on still exists; the clock
    // goes last.
    tearDown();
    m_clock.reset();
}

TLX150Frm* TestLX150::openOnClock()
{
    if (!m_unit) attachUnit();
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    auto* panel = new TLX150Frm(nullptr, false, m_clock->clock());
    m_lx = panel;
    m_panel = panel;
    serial1_test::showAndConnect(panel, "Studio 3 mixer", kCom);
    // The clock starts following only after showAndConnect has begun the connection.
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestLX150::identifiedOnClock()
{
    // The control mode is taken from the second settings reply.
    return runUntil([this] { return m_lx->CurrentStateLabel->text() == "Normal Communication"
                                    && m_unit->countReceived("FPS:") >= 2; }, 12000)
           && cycleOnClock();
}

bool TestLX150::cycleOnClock()
{
    const int target = m_unit->countReceived("SRQ:") + 2;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target; }, 12000);
}

QStringList TestLX150::commands() const
{
    QStringList out;
    for (const QString& l : m_unit->receivedLines())
        if (l != "SRQ:" && l != "FPS:") out << l;
    return out;
}

// ---------------------------------------------------------------- tests

void TestLX150::pluginTables() { checkUnitTable("LX-150", "4 Channel Digital Mixer", "LX-150"); }

// The first bytes must be the four identify commands and then the first "SRQ:" and "FPS:", each
// ended by CR LF. commands() then shows that filling the controls from the replies sent nothing
// more.
void TestLX150::chainAndPages()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\nFPS:\r\n"),
             m_unit->receivedBytes().left(80).constData());
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
    QCOMPARE(m_lx->lblProduct->text(), QString("LX-150"));
    QCOMPARE(m_lx->SyncSourceCombo->itemText(1), QString("INPUT 2"));
    QCOMPARE(m_lx->upload()->params().FirmwarePrefix, QString("X150"));
    // Screenshots are saved only when VOK_SCREENSHOT_DIR is set, and mkpath makes that folder if
    // it is absent. The text-fit check runs on each of the three pages either way.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (QWidget* page : {m_lx->IndicationSheet, m_lx->ControlsSheet, m_lx->MiscSheet}) {
        m_lx->PageControl1->setCurrentWidget(page);
        VOK_VERIFY_TEXT_FITS(m_lx);
        if (!dir.isEmpty()) m_lx->grab().save(dir + "/lx150-" + page->objectName() + ".png");
    }
}

// Each row gives the control mode and the gain bytes the unit reports after identification, and
// what the four gain edits and four gain lists must then show. In the serial row the edits keep
// what they showed, Edit1's typed "5" included, while in the local rows they follow the unit.
void TestLX150::statusToEditsAndLists_data()
{
    QTest::addColumn<int>("controlMode");
    QTest::addColumn<QList<int>>("inputGains");
    QTest::addColumn<int>("outputGains");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("local: FF, 00, 7F, 17; E4") << 0 << QList<int>{0xFF, 0x00, 0x7F, 0x17} << 0xE4
                                               << QStringList{"0", "INF", "6", "20"}
                                               << QStringList{"0", "3", "6", "12"};
    QTest::newRow("serial: the edits keep the user's") << 1 << QList<int>{0x00, 0x00, 0x00, 0x00} << 0x1B
                                                       << QStringList{"5", "0", "0", "0"}
                                                       << QStringList{"12", "6", "3", "0"};
    QTest::newRow("local: output gains 00") << 0 << QList<int>{0x80, 0x40, 0x01, 0xFE} << 0x00
                                            << QStringList{"5", "12", "48", "0"}
                                            << QStringList{"0", "0", "0", "0"};
}

// The mode is set before the panel opens, so the identify chain already sees it. Edit1 is typed
// into after identification and before the gains change, so one cycle later it shows whether the
// status reply overwrote it.
void TestLX150::statusToEditsAndLists()
{
    QFETCH(int, controlMode);
    QFETCH(QList<int>, inputGains);
    QFETCH(int, outputGains);
    attachUnit();
    m_unit->controlMode = controlMode;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_lx->Edit1->setText("5");
    for (int i = 0; i < 4; ++i) m_unit->inputGains[size_t(i)] = inputGains.at(i);
    m_unit->outputGains = outputGains;
    QVERIFY(cycleOnClock());
    QTEST((QStringList{m_lx->Edit1->text(), m_lx->Edit2->text(), m_lx->Edit3->text(), m_lx->Edit4->text()}), "edits");
    QTEST((QStringList{m_lx->ComboBox2->currentText(), m_lx->ComboBox3->currentText(), m_lx->ComboBox4->currentText(),
                       m_lx->ComboBox5->currentText()}),
          "lists");
    // In every row the output-gain byte the panel keeps equals the one the unit reported. The last
    // check shows that filling edits and lists from the reply sent no command.
    QCOMPARE(m_lx->outputGainByte(), outputGains);
    QCOMPARE(commands(), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
}

// One nibble per output, outputs 1-4 in order; "ticked" names the boxes expected to be checked,
// listed by their number.
void TestLX150::settingsToMatrix_data()
{
    QTest::addColumn<int>("controlMode");
    QTest::addColumn<QList<int>>("nibbles");   // outputs 1-4
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("21: input 1 to output 1, input 2 to output 2")
        << 0 << QList<int>{0x1, 0x2, 0x0, 0x0} << QStringList{"CheckBox1", "CheckBox6"};
    QTest::newRow("84: input 3 to output 3, input 4 to output 4")
        << 0 << QList<int>{0x0, 0x0, 0x4, 0x8} << QStringList{"CheckBox11", "CheckBox13"};
    QTest::newRow("all inputs to output 4") << 0 << QList<int>{0x0, 0x0, 0x0, 0xF}
                                            << QStringList{"CheckBox4", "CheckBox8", "CheckBox12", "CheckBox13"};
    // In serial control the matrix is the user's.
    QTest::newRow("serial control: left alone") << 1 << QList<int>{0x1, 0x2, 0x0, 0x0} << QStringList{};
}

// The unit's matrix is cleared before opening, so identification ticks no box and only the nibbles
// set afterwards can tick one.
void TestLX150::settingsToMatrix()
{
    QFETCH(int, controlMode);
    QFETCH(QList<int>, nibbles);
    attachUnit();
    m_unit->controlMode = controlMode;
    m_unit->matrix = {0, 0, 0, 0};
    openOnClock();
    QVERIFY(identifiedOnClock());
    for (int o = 0; o < 4; ++o) m_unit->matrix[size_t(o)] = nibbles.at(o);
    QVERIFY(cycleOnClock());
    QStringList ticked;
    for (TdxfCheckBox* b : m_lx->matrix)
        if (b->Checked()) ticked << b->objectName();
    // Sorted by the number after the eight letters of "CheckBox", so "CheckBox13" (13) comes after
    // "CheckBox4" (4), though as plain text it would come before it.
    std::sort(ticked.begin(), ticked.end(), [](const QString& a, const QString& b) {
        return a.mid(8).toInt() < b.mid(8).toInt();
    });
    QTEST(ticked, "ticked");
    // Back in local control a matrix held back is applied.
    if (controlMode == 1) {
        // The unit returns to local control. After two whole cycles the matrix held back in serial
        // control (input 1 to output 1, input 2 to output 2) shows ticked.
        m_unit->controlMode = 0;
        QVERIFY(cycleOnClock() && cycleOnClock());
        QVERIFY(m_lx->matrixBox(1, 1)->Checked() && m_lx->matrixBox(2, 2)->Checked());
    }
}

// Actions run in order on one panel, and "sent" is every command they cause, in order. "shown" is
// checked only against the last edit typed into. For example, "123" in Edit1 shows "12" and sends
// "IG1:3E"; with output 4 picked in ComboBox1 first, unticking the stereo box sends "MON:03"
// again.
void TestLX150::actionToCommand_data()
{
    QTest::addColumn<QStringList>("actions");   // "click <box>", "select <box> n", "type <edit> text"
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown");        // the edit afterwards, where one was typed in
    QTest::newRow("MMS:4A") << QStringList{"click CheckBox7", "click CheckBox14"}
                            << QStringList{"MMS:42", "MMS:4A"} << "";
    QTest::newRow("MMS:11") << QStringList{"click CheckBox1"} << QStringList{"MMS:11"} << "";
    QTest::newRow("OG3:03") << QStringList{"select ComboBox4 3"} << QStringList{"OG3:03"} << "";
    QTest::newRow("IG1:FE from nothing") << QStringList{"type Edit1 "} << QStringList{"IG1:FE"} << "";
    QTest::newRow("IG2:7E") << QStringList{"type Edit2 6"} << QStringList{"IG2:7E"} << "6";
    QTest::newRow("IG3:17") << QStringList{"type Edit3 20"} << QStringList{"IG3:17"} << "20";
    QTest::newRow("IG4:00 at 39 dB") << QStringList{"type Edit4 39"} << QStringList{"IG4:00"} << "39";
    QTest::newRow("IG2:00 above 48 dB") << QStringList{"type Edit2 75"} << QStringList{"IG2:00"} << "INF";
    QTest::newRow("a third digit is dropped") << QStringList{"type Edit1 123"} << QStringList{"IG1:3E"} << "12";
    QTest::newRow("stereo box") << QStringList{"click CheckBox17"} << QStringList{"MOS:01", "MON:00"} << "";
    QTest::newRow("stereo box, output 4 remembered")
        << QStringList{"select ComboBox1 3", "click CheckBox17", "click CheckBox17"}
        << QStringList{"MON:03", "MOS:01", "MON:02", "MOS:00", "MON:03"} << "";
    QTest::newRow("MAT:01") << QStringList{"click CheckBox18"} << QStringList{"MAT:01"} << "";
}

// The matrix starts empty, so clicks tick boxes rather than untick them. The window is made active
// so key clicks reach the edit, and records are cleared so commands() holds only what the actions
// caused.
void TestLX150::actionToCommand()
{
    QFETCH(QStringList, actions);
    attachUnit()->matrix = {0, 0, 0, 0};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QApplication::setActiveWindow(m_lx);
    m_unit->clearRecords();
    QWidget* last = nullptr;
    for (const QString& a : actions) {
        const QStringList parts = a.split(' ');
        QWidget* w = m_lx->findChild<QWidget*>(parts.at(1));
        QVERIFY2(w, qPrintable(a));
        // The edits and ComboBox4 are on the Indication page and every other control is on the
        // Controls page. The widget must then be visible and enabled, so an action on a control
        // the panel has disabled fails here rather than sending nothing.
        m_lx->PageControl1->setCurrentWidget(w->objectName().startsWith("Edit") || w->objectName() == "ComboBox4"
                                                 ? m_lx->IndicationSheet
                                                 : m_lx->ControlsSheet);
        QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(a));
        if (parts.at(0) == "click") {
            QTest::mouseClick(w, Qt::LeftButton);
        } else if (parts.at(0) == "select") {
            auto* box = qobject_cast<QComboBox*>(w);
            const int n = parts.at(2).toInt();
            // Qt emits activated only on a user's choice, not on setCurrentIndex, so it is emitted
            // by hand as a user's pick would emit it.
            box->setCurrentIndex(n);
            emit box->activated(n);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(w);
            edit->setFocus();
            edit->clear();
            // Return commits the text, after the trailing letter has been typed to show that
            // letters are refused.
            QTest::keyClicks(edit, parts.value(2) + "x");   // a letter is dropped
            QTest::keyClick(edit, Qt::Key_Return);
            last = edit;
        }
    }
    QFETCH(QStringList, sent);
    // Waits until at least as many commands as expected have arrived, then one more cycle, so a
    // stray extra command would also fail the exact comparison.
    QVERIFY(runUntil([&] { return commands().size() >= sent.size(); }, 3000));
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), sent);
    if (auto* edit = qobject_cast<QLineEdit*>(last)) QTEST(edit->text(), "shown");
}

// In local control the box is disabled, so the mouse click does nothing. The box is then flipped
// and its click handler called directly, and still no command reaches the unit.
void TestLX150::matrixClickInLocalControlSendsNothing()
{
    attachUnit();
    m_unit->controlMode = 0;
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_lx->PageControl1->setCurrentWidget(m_lx->ControlsSheet);
    m_unit->clearRecords();
    TdxfCheckBox* box = m_lx->matrixBox(2, 3);
    QVERIFY(!box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    // Even a click that reached the handler is dropped.
    box->SetChecked(!box->Checked());
    m_lx->CheckBox1Click(box);
    QVERIFY(cycleOnClock());
    QCOMPARE(commands(), QStringList());
}

// Setting bit 0x01 of the unit's options disables Edit2, Edit4, ComboBox3 and ComboBox5, while
// Edit1 and ComboBox4 stay enabled. Clearing it enables them again after one cycle.
void TestLX150::stereoDisablesTheSecondOfEachPair()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(m_lx->Edit2->isEnabled() && m_lx->ComboBox5->isEnabled());
    m_unit->options = 0x01;
    QVERIFY(cycleOnClock());
    for (QWidget* w : {static_cast<QWidget*>(m_lx->Edit2), static_cast<QWidget*>(m_lx->Edit4),
                       static_cast<QWidget*>(m_lx->ComboBox3), static_cast<QWidget*>(m_lx->ComboBox5)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(m_lx->Edit1->isEnabled() && m_lx->ComboBox4->isEnabled());
    m_unit->options = 0x00;
    QVERIFY(cycleOnClock());
    QVERIFY(m_lx->Edit2->isEnabled() && m_lx->ComboBox5->isEnabled());
}

VOK_TEST_MAIN(TestLX150)
} // namespace tst_lx150

#include "tst_lx150.moc"
