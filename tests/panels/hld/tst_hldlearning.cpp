// The HLD utility learning from a simulated handset, and its files, on the
// wire: code learning to "Learn Complete" and the save that follows, the
// unit's timeout, cancel, protocol learning finding NEC Extended, Test and
// Step, "Load" and "Load All" (what goes to the unit, in order), the Save
// button's code-set file with its question, and "Save All".
#include "panels/hld/hldfiles.h"
#include "panels/hld/hldlearn.h"
#include "panels/hld/hlddefine.h"
#include "panels/hld/hldmon.h"
#include "sim/models/hld.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/hld/hldrig.h"

#include "framework/controls/xibutton/xibutton.h"
#include "link/datafolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include "common/filebytes.h"
#include "common/vokqtest.h"

namespace tst_hldlearning {

namespace {

using hld_test::sent;

using vok_test::fileBytes;

// The port number opened in init and handed to the connection helper.
const int kCom = 72;

// A protocol-1 frame whose second code byte is the inverse of the code; the second device byte is
// taken as given.
IrFrame necFrame(int d1, int d2, int code)
{
    IrFrame f;
    f.protocol = 1;
    f.device = quint32(d1);
    f.device2 = quint32(d2);
    f.code = quint32(code);
    f.code2 = quint32(code ^ 0xFF);
    return f;
}

} // namespace

class TestHldLearning : public QObject, public serial1_test::SerialPanelFixture<HldUnit> {
    Q_OBJECT

private slots:
    void initTestCase() { loadPlugin("hld.vok"); }
    void init()
    {
        // Every save writes a code-set file; one left by an earlier test would bring the question.
        const QDir data = QFileInfo(DataFilePath("Protocol.ini")).absoluteDir();
        for (const QString& f : data.entryList({"*.irc"}, QDir::Files)) QFile::remove(data.filePath(f));
        openPort(kCom);
    }
    void cleanup()
    {
        // Open dialogs are closed before the fixture is torn down, and the clock is dropped so
        // each test builds its own.
        serial1_test::closeModals();
        tearDown();
        m_clock.reset();
    }

    void codeLearningToComplete();
    void addAndNextSkipsTheCarrier();
    void unitTimeoutEndsLearning();
    void cancelTellsTheUnit();
    void linkLossEndsLearning();
    void protocolLearningFindsIt();
    void testAndStep();
    void loadAllInWireOrder();
    void loadOneCodeSet();
    void saveWritesTheCodeSetFile();
    void saveAllWritesTheSetup();
    void screenshots();

private:
    THLDFrm* connectedPanel();
    // Slot 2 (Sat Box, NEC, device 0x20) in the editor, Info selected.
    void editSlot2(THLDFrm* panel, int button = 3);
    // Runs the panel clock until done returns true, for at most maxMs (20 s by default), and
    // reports whether it did.
    bool runUntil(const std::function<bool()>& done, int maxMs = 20000) { return m_clock->runUntil(done, maxMs); }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<THLDFrm> m_hld;
};

THLDFrm* TestHldLearning::connectedPanel()
{
    // attachUnit runs only when no unit exists yet, so a unit a test has already set up is kept.
    if (!m_unit) attachUnit();
    THLDFrm* panel = hld_test::connectedHld(m_clock, m_unit, kCom, m_panel);
    m_hld = panel;
    return panel;
}

void TestHldLearning::editSlot2(THLDFrm* panel, int button)
{
    panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
    // Index 2 is the "Sat Box" code set.
    panel->CS_CodeSetBox->setCurrentIndex(2);
    serial1_test::press(panel, "CS_EditBtn");
    panel->CS_ButtonSel->setCurrentIndex(button);
    // setCurrentIndex does not emit activated, so the signal is emitted here to make the panel
    // load that button.
    emit panel->CS_ButtonSel->activated(button);
}

void TestHldLearning::codeLearningToComplete()
{
    // Device 0x20 = 32 and code 0x2A = 42 are the values later read from the RC fields.
    attachUnit()->learnFrame = necFrame(0x20, 0xDF, 0x2A);
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    // What the learn label says while the unit samples and once it is done.
    QStringList texts;
    // The connection is bound to this local object, so it ends when the test function returns and
    // no later signal writes to texts.
    QObject context;
    connect(panel->engine(), &DeviceEngine::unitBusyChanged, &context, [&](bool) { texts << panel->lblLearn->text(); });
    serial1_test::press(panel, "CS_LearnCodeBtn");
    // While learning the RC box is shown and the button list is locked.
    QVERIFY(panel->CS_RCBox->isVisibleTo(panel));
    QVERIFY(!panel->CS_ButtonSel->isEnabled());
    QVERIFY(runUntil([&] { return panel->lblLearn->text() == "Learn Complete"; }));
    // The carrier is asked twice and then set with "LRN:M"; the key is asked twice and "LRN:T0"
    // ends learn mode.
    QCOMPARE(sent(m_unit), QStringList({"LRN:T1", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2", "LRN:T2", "LRN:T0"}));
    QCOMPARE(m_unit->measuredModulation, QByteArray("00D2,00E4"));
    QVERIFY(texts.contains("Press Button"));
    QVERIFY(texts.contains("Calculating"));
    QCOMPARE(panel->CS_RCCodeValue->text(), QString("42"));
    QCOMPARE(panel->CS_RCDevID->text(), QString("32"));
    QCOMPARE(panel->LearnBar->value(), 100);
    // Learning leaves the link status at CONNECTED.
    QCOMPARE(panel->lblStatusDesc->text(), QString("CONNECTED"));
    QVERIFY(panel->CS_LearnAcceptBtn->isEnabled());
    QVERIFY(panel->CS_LearnAddBtn->isEnabled());
    // Accepted and saved: the version goes up, the new code goes to the unit.
    serial1_test::press(panel, "CS_LearnAcceptBtn");
    QVERIFY(!panel->CS_RCBox->isVisibleTo(panel));
    QCOMPARE(panel->CS_CodeValue->text(), QString("42"));
    QCOMPARE(panel->learning().state(), 0);
    // Records are cleared so that only the lines sent by the save are compared.
    m_unit->clearRecords();
    serial1_test::press(panel, "CS_SaveBtn");
    QVERIFY(runUntil([&] { return sent(m_unit).size() >= 2; }));
    QByteArray codes = HldUnit::sampleCodes();
    // The sample codes with the learned code 0x2A as "002A" at offset 16 are the expected IRS
    // line.
    codes.replace(16, 4, "002A");
    QCOMPARE(sent(m_unit),
             QStringList({"IRP:2=" + HldUnit::definedHeader("Sat Box", "0004", 0x0020), "IRS:2=" + codes}));
    // Polls are back to the status.
    m_unit->clearRecords();
    // Once learning has ended the panel polls with SRQ and sends no LRN command.
    QVERIFY(runUntil([&] { return m_unit->countReceived("SRQ:") >= 1; }));
    QCOMPARE(m_unit->countReceived("LRN:"), 0);
}

void TestHldLearning::addAndNextSkipsTheCarrier()
{
    attachUnit()->learnFrame = necFrame(0x20, 0xDF, 0x2A);
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    // Button index 34 is Shift 0; with Codes indexed one higher it fills Codes[35].
    editSlot2(panel, 34);   // Shift 0
    serial1_test::press(panel, "CS_LearnCodeBtn");
    QVERIFY(runUntil([&] { return panel->lblLearn->text() == "Learn Complete"; }));
    m_unit->clearRecords();
    m_unit->learnFrame = necFrame(0x20, 0xDF, 0x2B);
    // Add keeps the learned 0x2A on the current button and starts learning for the next one, index
    // 35.
    serial1_test::press(panel, "CS_LearnAddBtn");
    QCOMPARE(panel->CS_ButtonSel->currentIndex(), 35);   // Shift Hash, the last
    QCOMPARE(panel->workingSlot().Codes[35].Code, quint8(0x2A));
    QVERIFY(!panel->CS_LearnAddBtn->isEnabled());
    // The wait ends only once "LRN:T0" has gone out and the machine is idle.
    QVERIFY(runUntil([&] { return sent(m_unit).contains("LRN:T0") && panel->learning().state() == lsIdle; }));
    QCOMPARE(panel->lblLearn->text(), QString("Learn Complete"));
    // The carrier is not measured again.
    QCOMPARE(sent(m_unit), QStringList({"LRN:T2", "LRN:T2", "LRN:T0"}));
    QCOMPARE(panel->CS_RCCodeValue->text(), QString::number(0x2B));
    // The last button has no next one.
    QVERIFY(panel->CS_LearnAcceptBtn->isEnabled());
    QVERIFY(!panel->CS_LearnAddBtn->isEnabled());
    serial1_test::press(panel, "CS_LearnAcceptBtn");
    // Accepting on button index 35 stores the second code, 0x2B, in Codes[36] as defined.
    QCOMPARE(panel->workingSlot().Codes[36].Code, quint8(0x2B));
    QVERIFY(panel->workingSlot().Codes[36].Defined);
}

void TestHldLearning::unitTimeoutEndsLearning()
{
    // The simulated unit answers the key capture with its timeout.
    attachUnit()->learnTimeout = true;
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_LearnCodeBtn");
    QVERIFY(runUntil([&] { return panel->lblLearn->text() == "Learn Error"; }));
    QCOMPARE(panel->ErrorMsg->text(), QString("Timeout from Learn Mode"));
    QCOMPARE(panel->learning().state(), 0);
    QVERIFY(!panel->CS_RCBox->isVisibleTo(panel));
    QVERIFY(panel->CS_ButtonSel->isEnabled());
    // Nothing follows the first "LRN:T2" once the unit has timed out.
    QCOMPARE(sent(m_unit), QStringList({"LRN:T1", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2"}));
}

void TestHldLearning::cancelTellsTheUnit()
{
    // The unit keeps replying with no samples, so learning only ends by cancel.
    attachUnit()->learnEmptyReplies = 1000;   // no button ever arrives
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_LearnCodeBtn");
    // Progress above 30 means several empty replies have already been handled.
    QVERIFY(runUntil([&] { return panel->learning().state() == lsKeyCode && panel->LearnBar->value() > 30; }));
    serial1_test::press(panel, "CS_LearnCancelBtn");
    QCOMPARE(panel->ErrorMsg->text(), QString("Cancelled Learn - Wait for Monitor Timeout"));
    QVERIFY(!panel->CS_RCBox->isVisibleTo(panel));
    // Cancel must still reach the unit as "LRN:T0" and bring the machine to idle.
    const bool ended = runUntil([&] { return m_unit->receivedLines().contains("LRN:T0") && panel->learning().state() == lsIdle; });
    // On failure this prints what the unit received, what the engine still has queued and the
    // learn state.
    QVERIFY2(ended, qPrintable(m_unit->receivedLines().join(' ') + " / " + panel->engine()->queue().join(' ') + QString(" state %1").arg(panel->learning().state())));
    // Another two seconds must pass without any new learn command.
    QVERIFY(m_clock->run(2000));
    // Nothing after the end: no capture started again, no more polls.
    QVERIFY2(sent(m_unit).last() == "LRN:T0", qPrintable(sent(m_unit).join(' ')));
    // The last line the unit received is a status poll.
    QCOMPARE(m_unit->receivedLines().last(), QString("SRQ:?"));
    // A reply with no sample asks twice: every request after the carrier is "LRN:T2".
    const QStringList s = sent(m_unit);
    QCOMPARE(s.mid(0, 4), QStringList({"LRN:T1", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2"}));
    // Three or more key requests show each empty reply was asked for again.
    QVERIFY(s.count("LRN:T2") >= 3);
}

void TestHldLearning::linkLossEndsLearning()
{
    attachUnit()->learnEmptyReplies = 1000;
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_LearnCodeBtn");
    QVERIFY(runUntil([&] { return panel->learning().state() == lsKeyCode; }));
    // A silent unit drops the link; learning must end with it and free the button list.
    m_unit->setSilent(true);
    QVERIFY(runUntil([&] { return panel->lblStatusDesc->text() == "DISCONNECTED"; }));
    QCOMPARE(panel->learning().state(), 0);
    QVERIFY(!panel->CS_RCBox->isVisibleTo(panel));
    QVERIFY(panel->CS_ButtonSel->isEnabled());
    // Back on line the panel polls the status again, not the samples.
    m_unit->setSilent(false);
    // Reconnecting gets up to 30 s instead of the default 20.
    QVERIFY(runUntil([&] { return panel->lblStatusDesc->text() == "CONNECTED"; }, 30000));
    m_unit->clearRecords();
    QVERIFY(runUntil([&] { return m_unit->countReceived("SRQ:") >= 2; }));
    // No sample poll "LRN:?" goes out after the link returns.
    QVERIFY(!m_unit->receivedLines().contains("LRN:?"));
}

void TestHldLearning::protocolLearningFindsIt()
{
    attachUnit()->learnFrame = necFrame(0x04, 0x12, 0x17);
    m_unit->learnOtherButtons = 1;   // one capture of another button first
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_LearnProtocolBtn");
    // Protocol learning switches to the protocol page and names the working entry "Learn Protocol"
    // until a layout is found.
    QCOMPARE(panel->PageControl->currentWidget(), panel->TS_Protocol);
    HldProtocolPage* pe = panel->ProtocolPage;
    QVERIFY(pe->PE_LearnPanel->isVisibleTo(panel));
    QCOMPARE(pe->PE_EditName->text(), QString("Learn Protocol"));
    QVERIFY(!pe->PE_AcceptBtn->isEnabled());
    QVERIFY(runUntil([&] { return pe->PE_AcceptBtn->isEnabled() && pe->PE_lblLearn->text() == "Learn Complete"; }));
    QCOMPARE(sent(m_unit),
             QStringList({"LRN:T1", "LRN:T1", "LRN:M00D2,00E4", "LRN:T2", "LRN:T2", "LRN:T2", "LRN:T0"}));
    QCOMPARE(pe->PE_EditName->text(), QString("NEC Extended"));
    // 0x12 is not the inverse of 0x04, so the layout found is NEC Extended, protocol 7.
    QCOMPARE(pe->working().ProtocolID, quint16(7));
    QCOMPARE(pe->PE_LearnBar->value(), 100);
    QCOMPARE(panel->learning().state(), int(lsProtocolFound));
    // Waiting for Accept: the unit's polls answered "LRN:80," end nothing,
    // and no tab leaves the page while the learning stands.
    const qsizetype polls = m_unit->receivedLines().count("LRN:?");
    QVERIFY(m_clock->run(2000));
    // At least three more sample polls in two seconds show the panel keeps polling while it waits
    // for Accept.
    QVERIFY(m_unit->receivedLines().count("LRN:?") >= polls + 3);
    QCOMPARE(panel->learning().state(), int(lsProtocolFound));
    QCOMPARE(pe->PE_lblLearn->text(), QString("Learn Complete"));
    QVERIFY(panel->ErrorMsg->text() != "Timeout from Learn Mode");
    QTabBar* tabs = panel->PageControl->tabBar();
    // A click on the Info tab must leave the protocol page current.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(panel->PageControl->indexOf(panel->TS_Info)).center());
    QCOMPARE(panel->PageControl->currentWidget(), panel->TS_Protocol);
    QTest::mouseClick(pe->PE_AcceptBtn, Qt::LeftButton);
    QCOMPARE(panel->learning().state(), 0);
    QCOMPARE(panel->PageControl->currentWidget(), panel->TS_CodeSet);
    // The code-set protocol list is zero-based, so protocol 7 is index 6; the device is 0x1204 =
    // 4612.
    QCOMPARE(panel->CS_Protocol->currentIndex(), 6);
    QCOMPARE(panel->CS_DevID->text(), QString::number(0x1204));
    QCOMPARE(panel->workingSlot().Protocol.ProtocolID, quint16(7));
    QVERIFY(pe->PE_LearnPanel->isHidden());
    QVERIFY(!pe->PE_ProtocolSel->isHidden());
    QVERIFY(pe->PE_EditName->isHidden());
    m_unit->clearRecords();
    serial1_test::press(panel, "CS_SaveBtn");
    QVERIFY(runUntil([&] { return sent(m_unit).size() >= 1; }));
    // Only the header line, the first sent, is checked field by field.
    const QString header = sent(m_unit).first();
    QVERIFY(header.startsWith("IRP:2="));
    QCOMPARE(header.mid(6 + 52, 4), QString("0412"));   // the device id, low byte first
    QCOMPARE(header.mid(6 + 60, 2), QString("07"));     // the protocol
}

void TestHldLearning::testAndStep()
{
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);   // Info: code 0x14; buttons 1..36 use 0x11..0x34
    serial1_test::press(panel, "CS_TestCodeBtn");
    serial1_test::press(panel, "CS_StepCodeBtn");
    // Step from 0x14 skips every code in 0x11..0x34 and lands on 0x35.
    QCOMPARE(panel->CS_CodeValue->text(), QString::number(0x35));
    QVERIFY(runUntil([&] { return sent(m_unit).size() >= 2; }));
    // Test sends the current code and Step sends the new one, each as SND with two hex digits.
    QCOMPARE(sent(m_unit), QStringList({"SND:14", "SND:35"}));
    QCOMPARE(m_unit->sentCodes, QList<int>({0x14, 0x35}));
    QVERIFY(panel->CS_SaveBtn->isEnabled());
    QCOMPARE(panel->CS_Version->value(), 4);
}

void TestHldLearning::loadAllInWireOrder()
{
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
    serial1_test::chooseFirmwareFile(QStringLiteral(HLD_TEST_DIR "/golden/one-tv.cfg"));
    serial1_test::press(panel, "LoadCfgBtn");
    // 24 lines: POD, two MAP lines, MON, and IRP and IRS for each of ten slots.
    QVERIFY(runUntil([&] { return sent(m_unit).size() >= 24; }));
    QStringList words;
    // Only the command word up to and including '=' is kept, to compare the order.
    for (const QString& c : sent(m_unit)) words << c.left(c.indexOf('=') + 1);
    // A one-TV file in a four-TV unit: TV2..TV4 keep what they have.
    QStringList want = {"POD:=", "MAP:1=", "MAP:5=", "MON:="};
    for (int n = 0; n < 10; ++n) want << QStringLiteral("IRP:%1=").arg(n) << QStringLiteral("IRS:%1=").arg(n);
    QCOMPARE(words, want);
    // The first three lines are compared with their values.
    QCOMPARE(sent(m_unit).mid(0, 3), QStringList({"POD:=07", "MAP:1=2", "MAP:5=2"}));
    QCOMPARE(panel->unitSettings().SlotMapping[1], 1);
    QCOMPARE(panel->CS_CodeSetBox->itemText(2), QString("2  Sat Box  0003"));
    QCOMPARE(panel->CS_CodeSetBox->itemText(3), QString("3  Unassigned  ----"));
    // The first slot header on the wire must equal the encoding of the loaded slot 0.
    QCOMPARE(sent(m_unit).at(4), "IRP:0=" + EncodeSlotHeader(panel->codeSets()[0]));
}

void TestHldLearning::loadOneCodeSet()
{
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
    // The file is loaded into slot 5, the slot that the IRP and IRS lines name.
    panel->CS_CodeSetBox->setCurrentIndex(5);
    serial1_test::chooseFirmwareFile(QStringLiteral(HLD_TEST_DIR "/golden/livingroom.irc"));
    serial1_test::press(panel, "CS_LoadBtn");
    QVERIFY(runUntil([&] { return sent(m_unit).size() >= 2; }));
    const CodeSetSlot& s = panel->codeSets()[5];
    QCOMPARE(s.description(), QString("LIVINGROOM TV"));
    QCOMPARE(sent(m_unit), QStringList({"IRP:5=" + EncodeSlotHeader(s), "IRS:5=" + EncodeSlotCodes(s)}));
    // The list entry shows the slot number, the description and the four-digit field.
    QCOMPARE(panel->CS_CodeSetBox->itemText(5), QString("5  LIVINGROOM TV  0012"));
    // A file that is no code set's: a message, nothing loaded or sent.
    const QString bad = qEnvironmentVariable("VOK_TEST_TMP") + "/bad.irc";
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "lots" is not a valid value for the last field, so the file must be refused.
    f.write("[Code]\r\nInfo=true,false,false,lots\r\n");
    f.close();
    m_unit->clearRecords();
    panel->CS_CodeSetBox->setCurrentIndex(6);
    QString message;
    // The first modal is the file dialog; its handler registers the next one, for the message box
    // that follows.
    serial1_test::onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(bad);
        serial1_test::press(dlg, "OK");
        serial1_test::onNextModal([&](QWidget* box) {
            message = box->objectName();
            serial1_test::press(box, "OK");
        });
    });
    serial1_test::press(panel, "CS_LoadBtn");
    QCOMPARE(message, QString("MessageDlg"));
    QVERIFY(m_clock->run(1500));
    // After a refused file nothing is sent even 1.5 s later, and slot 6 stays undefined.
    QVERIFY(sent(m_unit).isEmpty());
    QVERIFY(!panel->codeSets()[6].defined());
}

void TestHldLearning::saveWritesTheCodeSetFile()
{
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_StepCodeBtn");
    serial1_test::press(panel, "CS_SaveBtn");
    // The file is named from the slot description and the four-digit field.
    const QString path = DataFilePath("Sat Box_0004.irc");
    QVERIFY(QFileInfo::exists(path));
    CodeSetSlot read = zeroSlot();
    QString error;
    QVERIFY(ReadCodeSetFile(path, read, panel->protocols(), &error));
    // Button index 3 is Codes[4], where the stepped code 0x35 was saved.
    QCOMPARE(read.Codes[4].Code, quint8(0x35));
    // The same name again: asked first; "No" leaves the file as it was.
    const QByteArray before = fileBytes(path);
    editSlot2(panel);
    serial1_test::press(panel, "CS_StepCodeBtn");
    QString question;
    serial1_test::onNextModal([&](QWidget* dlg) {
        // The question is answered "No".
        question = dlg->objectName();
        serial1_test::press(dlg, "No");
    });
    // The version went to 5 with the edit; back to 4 it meets the file of the first save.
    panel->CS_Version->setValue(4);
    serial1_test::press(panel, "CS_SaveBtn");
    QCOMPARE(question, QString("MessageDlg"));
    // After "No" the file holds the bytes of the first save.
    QCOMPARE(fileBytes(path), before);
}

void TestHldLearning::saveAllWritesTheSetup()
{
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/all.cfg";
    serial1_test::onNextModal([path](QWidget* dlg) {
        // The first modal must be the save dialog; the path is typed into it.
        QCOMPARE(dlg->objectName(), QString("SaveDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        serial1_test::press(dlg, "OK");
    });
    serial1_test::press(panel, "SaveCfgBtn");
    std::array<CodeSetSlot, 10> table;
    for (CodeSetSlot& s : table) s = zeroSlot();
    SetupGlobals g;
    QString error;
    // The written file is read back into an empty table of ten slots.
    QVERIFY2(ReadSetupFile(path, table, g, false, panel->protocols(), &error), qPrintable(error));
    QCOMPARE(table[0].description(), QString("LIVINGROOM TV"));
    QCOMPARE(table[2].DeviceID, quint16(0x20));
    QVERIFY(!table[4].defined());
    QCOMPARE(g.mapping[3], std::optional<int>(3));
    QCOMPARE(g.powerOnDelay, std::optional<int>(3));
    // The mapping lines are written with CRLF endings, TV4 first and then Radio.
    QVERIFY(fileBytes(path).contains("TV4Mapping=3\r\nRadioMapping=4\r\n"));
}

void TestHldLearning::screenshots()
{
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Screenshots are taken only when a directory is given.
    if (dir.isEmpty()) QSKIP("VOK_SCREENSHOT_DIR not set");
    // Holding the sampling keeps the panel at "Press Button" long enough for the first picture.
    attachUnit()->holdSampling = true;
    m_unit->learnFrame = necFrame(0x20, 0xDF, 0x2A);
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    editSlot2(panel);
    serial1_test::press(panel, "CS_LearnCodeBtn");
    const bool pressing = runUntil([&] { return panel->lblLearn->text() == "Press Button"; });
    QVERIFY2(pressing, qPrintable(panel->lblLearn->text() + " / " + m_unit->receivedLines().join(' ')));
    // The short wait lets the panel repaint before it is grabbed.
    QTest::qWait(50);
    QVERIFY(panel->grab().save(dir + "/hld-learn.png"));
    m_unit->holdSampling = false;
    // Releasing the hold lets the unit finish, so learning can reach "Learn Complete" and be
    // accepted.
    m_unit->finishSampling();
    QVERIFY(runUntil([&] { return panel->lblLearn->text() == "Learn Complete"; }));
    serial1_test::press(panel, "CS_LearnAcceptBtn");

    panel->MenuProtocolEdit->trigger();
    panel->PageControl->setCurrentWidget(panel->TS_Protocol);
    HldProtocolPage* pe = panel->ProtocolPage;
    pe->PE_ProtocolSel->setCurrentIndex(0);
    // As in editSlot2, activated is emitted by hand so the page shows the first protocol.
    emit pe->PE_ProtocolSel->activated(0);
    QTest::qWait(50);
    QVERIFY(panel->grab().save(dir + "/hld-defineprotocols.png"));
    // The flag editor is opened for the last picture.
    QTest::mouseClick(pe->PE_EditFlagBtn, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(panel->grab().save(dir + "/hld-defineprotocols-flags.png"));
}

VOK_TEST_MAIN(TestHldLearning)

} // namespace tst_hldlearning

#include "tst_hldlearning.moc"
