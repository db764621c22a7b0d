// The HVK-31 panel's settings mode on a simulated hybrid: the pages showing
// the unit's parameters, the handlers turning edits into values, Upload
// Changes with its direct lines on the wire (and the queue waiting for their
// answers), leaving and reverting, the user sets, the configuration files,
// the firmware upload and the screenshots of the pages. Everything runs in
// process on a hand-driven clock.
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "hvk31fixture.h"
#include "link/datafolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "common/badfiles.h"
#include "common/textfit.h"
#include "common/filebytes.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_hvk31settings {

namespace {

using vok_test::fileBytes;

// Port opened by init before every test function and every data row; all tests here share it.
const int kCom = 54;

using serial1_test::onNextModal;
using serial1_test::press;

// The message box's two lines, then OK or Cancel.
void answerNextBox(QStringList* shown, bool ok)
{
    // The hook is armed before the call that raises the box, since a modal box holds that call
    // until it closes; it reads the two labels by object name and presses the named button.
    onNextModal([shown, ok](QWidget* box) {
        // shown may be null when only the answer matters; each box adds one entry joining its two
        // label texts with " / ", so tests can compare the whole list and thereby how many boxes
        // appeared.
        if (shown)
            *shown << box->findChild<QLabel*>("Label1")->text() + " / " + box->findChild<QLabel*>("Label2")->text();
        press(box, ok ? "OKBtn" : "CancelBtn");
    });
}

// The same, for the box that follows the file dialog now on its way.
void answerBoxAfterDialog(QStringList* shown, bool ok)
{
    // The hook is armed from a zero-delay timer, so it is set only when an event loop next runs,
    // such as the file dialog's modal loop, and thus waits for the box that comes after the dialog
    // rather than the dialog.
    QTimer::singleShot(0, [shown, ok] { answerNextBox(shown, ok); });
}

} // namespace

// Each private slot is one QtTest test function, with init before and cleanup after each; m_unit,
// m_hv, m_clock and m_panel come from the fixture base, and every test here attaches the simulated
// unit, opens the panel on the clock, waits for identification and enters settings mode before
// acting.
class TestHVK31Settings : public QObject, public hvk31_test::Hvk31Fixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Each _data slot feeds rows to the slot of the same name, which reads them with QFETCH; init
    // and cleanup run around every row.
    void pagesShowTheUnit_data();
    void pagesShowTheUnit();
    void handlersWriteEdits();
    void registerPage();
    void uploadChangesOnTheWire();
    void unansweredWritesReleaseTheQueue();
    void defaultsWritesParam1Once_data();
    void defaultsWritesParam1Once();
    void leavingAndReverting();
    void saveAsUserCopiesTheBank();
    void refusedWriters();
    void configurationRoundTrip();
    void configurationRefused_data();
    void configurationRefused();
    void configurationWithoutSetNames();
    void firmwareUpload_data();
    void firmwareUpload();
    void firmwareRefusals();
    void screenshots();

private:
    // Opens the panel with the given unit options and hooks the logs; callers still wait for
    // identification themselves.
    THVK31Frm* openOnClock(const QStringList& unitOptions = {});
    // Returns runUntil's result, so a dump that never completes or a parameter panel that stays
    // hidden makes it false and the caller's QVERIFY fails.
    bool enterSettings();
    // The bytes the unit received since mark.
    QByteArray wireSince(int mark) const { return m_unit->receivedBytes().mid(mark); }
    // Tx log entries after a mark; tests take the mark just before an action so older traffic is
    // ignored.
    QStringList logSince(int mark) const { return m_txLog.mid(mark); }

    // Tx lines the panel logs, filled through openPanelOnClock.
    QStringList m_txLog;
    // Every engine log line, including the refusal and time-out messages the tests search for.
    QStringList m_allLog;
};

// Runs once for the whole class, before the first test.
void TestHVK31Settings::initTestCase() { loadPlugin("HVK31.vok"); }

void TestHVK31Settings::init() { openCom(kCom); }

// Closing the panel and emptying both logs keeps marks and contains() checks limited to the
// current test or row.
void TestHVK31Settings::cleanup()
{
    closePanel();
    m_txLog.clear();
    m_allLog.clear();
}

THVK31Frm* TestHVK31Settings::openOnClock(const QStringList& unitOptions)
{
    // The callback is handed the new panel and connects its engine's logLine; the second argument
    // of logLine is ignored.
    THVK31Frm* panel = openPanelOnClock(this, unitOptions, &m_txLog, [this](THVK31Frm* p) {
        connect(p->engine(), &DeviceEngine::logLine, this, [this](const QString& t, int) { m_allLog << t; });
    });
    // Gives the simulated unit the test clock's time, so whatever it times through dumpClock
    // follows the hand-driven clock rather than real time.
    m_unit->dumpClock = [this] { return m_clock->now(); };
    return panel;
}

bool TestHVK31Settings::enterSettings()
{
    // Asks the panel for settings mode; the unit then has to deliver its parameters.
    m_hv->Settings1->trigger();
    // Each step pumps the unit's dump and checks that the panel holds the parameters and shows
    // ParamPanel, up to 30000 on the test clock.
    return runUntil([this] {
        m_unit->pumpDump();
        return m_hv->ParamsLoaded() && !m_hv->ParamPanel->isHidden();
    }, 30000);
}

// ---------------------------------------------------------------- display

void TestHVK31Settings::pagesShowTheUnit_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("adaption");
    QTest::addColumn<bool>("page3");
    // Version 1.49 has the adaption and page-3 parts; 1.30 has neither, so those widgets keep
    // their initial values.
    QTest::newRow("1.49") << "1.49" << true << true;
    QTest::newRow("1.3") << "1.30" << false << false;
}

void TestHVK31Settings::pagesShowTheUnit()
{
    QFETCH(QString, version);
    QFETCH(bool, adaption);
    QFETCH(bool, page3);
    attachUnit();
    m_unit->version = version.toLatin1();
    // Values are chosen so each widget below has a distinct reading; parameter 40 = 0xF1 reads as
    // the signed byte -15 and parameter 41 = 0x0C as 12.
    m_unit->params = {{1, 0x85}, {2, 0x82}, {3, 40}, {4, 8}, {5, 6}, {6, 0x13}, {7, 0x5B},
                      {25, 3}, {26, 0x35}, {27, 0x00AB}, {38, 45}, {39, 90}, {40, 0xF1}, {41, 0x0C},
                      {42, 0x1234}, {43, 0x10}, {44, 4}, {45, 0xA0}, {200, 0x4003}, {201, 0x1A2B},
                      {202, 0x3C4D}, {203, 0x0102}, {206, 200}, {208, 0x8010}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    Hvk31Pages& P = m_hv->Pages;
    QCOMPARE(m_hv->ShownPage(), P.StandardSettingsPanel);
    // Parameter 1 is 0x85: the shown code is 5, and the 0x80 part is what shows the modified
    // label, matching the defaults test, where 0x85 counts as modified and 0x05 as unchanged.
    QCOMPARE(P.cbCountry->currentText(), QString("[5] Finland"));
    QVERIFY(!P.CountryCodeModifiedLabel->isHidden());
    QCOMPARE(P.cbDTMF->currentIndex(), 2);
    QCOMPARE(P.cbDivertRelay->isChecked(), true);
    QCOMPARE(P.seNetCan->value(), 40);
    QCOMPARE(P.cbCalibReg->currentIndex(), 3);
    QCOMPARE(P.seAutoRings->value(), 6);
    QList<int> jumpers;
    // Collects the checked jumper boxes as 1-based numbers.
    for (int i = 0; i < 10; ++i)
        if (P.cbJumper[i]->isChecked()) jumpers << i + 1;
    QCOMPARE(jumpers, QList<int>({3, 7}));

    QCOMPARE(P.cbDisconnectType->currentText(), QString("[3] Disconnect Tone"));
    QCOMPARE(P.cbTable->currentIndex(), 3);
    QCOMPARE(P.cbEntry->currentIndex(), 2);
    QCOMPARE(P.cbSet->currentIndex(), 1);
    // Shown as four uppercase hex digits, so parameter 27 = 0x00AB reads 00AB.
    QCOMPARE(P.edtTelephoneRXOverload->text(), QString("00AB"));
    QCOMPARE(P.edtTelephoneOverload->text(), QString("1234"));
    // 0xF1 is 241, and 241 - 256 gives -15; handlersWriteEdits checks the reverse, -15 writing
    // 00F1.
    QCOMPARE(P.seTelephoneGainIn->value(), -15);
    QCOMPARE(P.seTelephoneGainOut->value(), 12);
    QCOMPARE(P.seDisconnectMin->value(), 45);
    QCOMPARE(P.seDisconnectMax->value(), 90);
    // Firmware-dependent parts keep what they showed before when the unit lacks them.
    QCOMPARE(P.cbMeterSelectTop->currentIndex(), adaption ? 3 : 0);
    QCOMPARE(P.cbMeterSelectSecondary->currentIndex(), adaption ? 5 : 0);
    QCOMPARE(P.cbAdaptionDifferential->currentText(), adaption ? QString("3.0dB") : QString("1.5dB"));
    QCOMPARE(P.cbAdaptionResponse->currentIndex(), adaption ? 3 : 0);
    QCOMPARE(P.cbReverseMLFuncPolarity->isChecked(), page3);
    QCOMPARE(P.cbUseLowerNoiseGateThreshold->isChecked(), page3);
    // MeterSelect1 is visible only on the firmware with the adaption parameters.
    QCOMPARE(m_hv->MeterSelect1->isVisible(), adaption);
    // Before 1.49 the advanced page links back to the standard TI page.
    QCOMPARE(P.lblAdvancedTISettings->parentWidget(),
             page3 ? P.CurrentTIRegisterSettingsPanel : P.CurrentTIPage3Panel);
    // parentWidget tells which of the two pages each link label sits on.
    QCOMPARE(P.lblPage3TISettings->parentWidget(), page3 ? P.CurrentTIPage3Panel : P.CurrentTIRegisterSettingsPanel);

    // User DT set 1: cadence, items 0 and 1.
    m_hv->findChild<QAction*>("User1DTSettings1")->trigger();
    // User set 1 reads parameter 200 onwards: 0x4003 gives the cadence type, and its low byte 0x03
    // sets bits 0 and 1, the two items checked below.
    QCOMPARE(m_hv->ShownPage(), P.DisconnectToneSettingsPanel);
    QCOMPARE(P.CurrentDTSettingsCaption->text(), QString("User 1 Disconnect Tone Settings"));
    QCOMPARE(P.cbToneType->currentText(), QString("Cadence"));
    // The caption of parameter 201's field follows the tone type: "Cadence Pattern 2:" here,
    // "Success Time:" for continuous.
    QCOMPARE(P.lblParam201->text(), QString("Cadence Pattern 2:"));
    QList<int> tones;
    for (int i = 0; i < P.ToneFrequencyListBox->count(); ++i)
        if (P.ToneFrequencyListBox->item(i)->checkState() == Qt::Checked) tones << i;
    QCOMPARE(tones, QList<int>({0, 1}));
    // Parameter 201 = 0x1A2B splits into high byte 1A and low byte 2B; 202 = 0x3C4D gives its low
    // byte 4D below.
    QCOMPARE(P.edtCadencePattern1High->text(), QString("1A"));
    QCOMPARE(P.edtCadencePattern1Low->text(), QString("2B"));
    QCOMPARE(P.edtCadencePattern2Low->text(), QString("4D"));
    QCOMPARE(P.edtCyclesTransform->text(), QString("0102"));
    // Parameter 206 = 200 is shown as a decimal value.
    QCOMPARE(P.seThresholdLevel->value(), 200);
    // User DT set 2: continuous, item 4, success time.
    m_hv->findChild<QAction*>("User2DTSettings1")->trigger();
    // Set 2 reads 208 = 0x8010: the 8 in the top nibble gives Continuous, and 0x10 sets bit 4, the
    // item checked below.
    QCOMPARE(P.cbToneType->currentText(), QString("Continuous"));
    QCOMPARE(P.lblParam201->text(), QString("Success Time:"));
    QVERIFY(P.ToneFrequencyListBox->item(4)->checkState() == Qt::Checked);
    QCOMPARE(P.CurrentDTSettingsCaption->text(), QString("User 2 Disconnect Tone Settings"));

    // The display made no edit of its own: nothing is pending.
    for (int n = 1; n <= 255; ++n) QVERIFY2(!m_hv->Param(n).changed(), qPrintable(QString::number(n)));
}

void TestHVK31Settings::handlersWriteEdits()
{
    attachUnit();
    m_unit->version = "1.49";
    // Parameter 200 starts at 0x4012, a cadence with items 1 and 4, since 0x12 sets bits 1 and 4.
    m_unit->params = {{6, 0x11}, {200, 0x4012}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    Hvk31Pages& P = m_hv->Pages;

    // Jumper 2 over jumper 1, jumper 7 stays.
    m_hv->JumperFunction1->trigger();
    // Only the click is simulated; the handler moves parameter 6 from its device value 0011 to
    // 0012 as it unchecks jumper 1.
    QTest::mouseClick(P.cbJumper[1], Qt::LeftButton);
    QVERIFY(!P.cbJumper[0]->isChecked());
    QCOMPARE(m_hv->Param(6).EditedValue, QString("0012"));

    m_hv->findChild<QAction*>("ShowTISettings1")->trigger();
    // setValue fires the handler as a user edit would, so the edited value changes at once.
    P.seTelephoneGainIn->setValue(-15);
    QCOMPARE(m_hv->Param(40).EditedValue, QString("00F1"));
    P.cbTable->setCurrentIndex(3);
    P.cbEntry->setCurrentIndex(2);
    P.cbSet->setCurrentIndex(1);
    // The three combo boxes write one parameter together: table 3, entry 2 and set 1 give 0035,
    // the value pagesShowTheUnit reads back into the same indexes.
    QCOMPARE(m_hv->Param(26).EditedValue, QString("0035"));
    P.edtTelephoneOverload->clear();
    // An emptied field writes zero, padded to four digits.
    QCOMPARE(m_hv->Param(42).EditedValue, QString("0000"));
    QTest::keyClicks(P.edtTelephoneOverload, "fZ1-g");   // only hex digits pass, as typed
    QCOMPARE(P.edtTelephoneOverload->text(), QString("f1"));
    // The typed case is kept and the value is left-padded to four digits: f1 becomes 00f1.
    QCOMPARE(m_hv->Param(42).EditedValue, QString("00f1"));
    P.cbAdaptionDifferential->setCurrentIndex(P.cbAdaptionDifferential->findText("50%"));
    // 50% and 1.5dB differ in parameter 43 by 0x80: 0088 against 0008.
    QCOMPARE(m_hv->Param(43).EditedValue, QString("0088"));
    P.cbAdaptionDifferential->setCurrentIndex(P.cbAdaptionDifferential->findText("1.5dB"));
    QCOMPARE(m_hv->Param(43).EditedValue, QString("0008"));

    // User TI set 2 writes its own bank.
    m_hv->findChild<QAction*>("User2TISettings1")->trigger();
    QCOMPARE(P.CurrentTISettingsCaption->text(), QString("User 2 TI Settings"));
    P.seDisconnectMax->setValue(7);
    // Parameter 39 (25 + 14) backs seDisconnectMax on the current set, as pagesShowTheUnit shows;
    // user TI set 2 writes 50 numbers higher, at 89.
    QCOMPARE(m_hv->Param(25 + 50 + 14).EditedValue, QString("0007"));

    // Tone rule on DT set 1 (items 1 and 4 checked): 6 pushes 1 out, 0 itself.
    m_hv->findChild<QAction*>("User1DTSettings1")->trigger();
    // Checking item 6 unchecks item 1, leaving 4 and 6; the low byte goes from 0x12 to 0x50, bits
    // 4 and 6.
    P.ToneFrequencyListBox->item(6)->setCheckState(Qt::Checked);
    QList<int> tones;
    for (int i = 0; i < 7; ++i)
        if (P.ToneFrequencyListBox->item(i)->checkState() == Qt::Checked) tones << i;
    QCOMPARE(tones, QList<int>({4, 6}));
    QCOMPARE(m_hv->Param(200).EditedValue, QString("4050"));
    // The handler refuses item 0 here and leaves the value as it was.
    P.ToneFrequencyListBox->item(0)->setCheckState(Qt::Checked);
    QVERIFY(P.ToneFrequencyListBox->item(0)->checkState() == Qt::Unchecked);
    QCOMPARE(m_hv->Param(200).EditedValue, QString("4050"));
    // Index 1 is Continuous; only the top nibble changes, 4050 to 8050, and the parameter-201
    // caption switches.
    P.cbToneType->setCurrentIndex(1);
    QCOMPARE(m_hv->Param(200).EditedValue, QString("8050"));
    QCOMPARE(P.lblParam201->text(), QString("Success Time:"));
    // The two edits form parameter 201 as high and low byte, each padded to two digits: A and 5
    // give 0A05.
    P.edtCadencePattern1High->setText("A");
    P.edtCadencePattern1Low->setText("5");
    QCOMPARE(m_hv->Param(201).EditedValue, QString("0A05"));

    // Set names are kept without their blanks.
    m_hv->UserSetNames1->trigger();
    P.edtUserSetName[1]->setText("  Talk ");
    // Edited names are trimmed; the device name stays as it was until an upload.
    QCOMPARE(m_hv->EditedSetName(2), QString("Talk"));
    QCOMPARE(m_hv->DeviceSetName(2), QString("PHONE-IN"));
}

void TestHVK31Settings::registerPage()
{
    attachUnit();
    // Parameters 28 and 29 back registers 16 and 17 on the register page.
    m_unit->params = {{28, 0xA5}, {29, 0x01}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    Hvk31Pages& P = m_hv->Pages;
    m_hv->findChild<QAction*>("ShowTISettings1")->trigger();
    // Clicking this label opens the register page.
    QTest::mouseClick(P.lblCurrentTISettings, Qt::LeftButton);
    QCOMPARE(m_hv->ShownPage(), P.CurrentTIRegisterSettingsPanel);
    QCOMPARE(P.cbSelectRegister->currentText(), QString("Register 16"));
    // lblR and edtR are indexed by bit, so index 7 is D7 and index 0 is D0.
    QCOMPARE(P.lblR[7]->text(), QString("ACT2"));
    QCOMPARE(P.lblR[3]->text(), QString("-"));
    QVERIFY(!P.edtR[3]->isEnabled());
    QString bits;
    // Reading edtR from index 7 down to 0 spells 0xA5 in binary, 10100101.
    for (int k = 7; k >= 0; --k) bits += P.edtR[k]->text();
    QCOMPARE(bits, QString("10100101"));
    QVERIFY(!m_hv->Param(28).changed());
    // The "-" caption of D3 changes nothing; RT (D0) flips.
    QTest::mouseDClick(P.lblR[3], Qt::LeftButton);
    // D3 has no function name and its edit is disabled; double-clicking its caption leaves 00A5.
    QCOMPARE(m_hv->Param(28).EditedValue, QString("00A5"));
    QTest::mouseDClick(P.lblR[0], Qt::LeftButton);
    // Double-clicking the D0 caption flips bit 0: 0xA5 becomes 0xA4.
    QCOMPARE(m_hv->Param(28).EditedValue, QString("00A4"));
    // An emptied bit writes nothing until it holds a digit again.
    P.edtR[7]->clear();
    // The empty field is skipped rather than read as zero.
    QCOMPARE(m_hv->Param(28).EditedValue, QString("00A4"));
    P.edtR[7]->setText("0");
    // D7 set to 0 clears 0x80: 0xA4 becomes 0x24.
    QCOMPARE(m_hv->Param(28).EditedValue, QString("0024"));
    // Register 17 shows its own names and value.
    P.cbSelectRegister->setCurrentIndex(1);
    // Switching to register 17 relabels the bits and shows parameter 29 = 0x01, so D0 reads 1.
    QCOMPARE(P.lblR[0]->text(), QString("BTD"));
    QCOMPARE(P.edtR[0]->text(), QString("1"));
    // Showing another register is no edit of it.
    QVERIFY(!m_hv->Param(29).changed());
}

// ---------------------------------------------------------------- Upload Changes

void TestHVK31Settings::uploadChangesOnTheWire()
{
    attachUnit();
    // Parameter 3 starts at 24 and is edited to 30 (0x1E); in parameter 200 = 0x4003, Continuous
    // swaps the 4 for an 8.
    m_unit->params = {{3, 24}, {200, 0x4003}};
    m_unit->serial.clear();   // "SER:" refused: the number can still be set
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    Hvk31Pages& P = m_hv->Pages;
    P.seNetCan->setValue(30);
    m_hv->findChild<QAction*>("User1DTSettings1")->trigger();
    P.cbToneType->setCurrentIndex(1);   // continuous: 8003
    m_hv->UserSetNames1->trigger();
    P.edtUserSetName[0]->setText("Talk");
    m_hv->SetSerialNumber1->trigger();
    m_hv->edtSerialNumber->setText("310077");

    // Marks taken before the upload so wireSince and logSince see only its traffic.
    const int mark = m_unit->receivedBytes().size();
    const int logMark = m_txLog.size();
    // Nothing queued goes out until the unit has answered the three lines.
    m_hv->UploadChanges1->trigger();
    // Three direct lines await answers, the two parameter writes and the set-name write, and the
    // engine holds its queue meanwhile.
    QCOMPARE(m_hv->DirectAnswersPending(), 3);
    QVERIFY(m_hv->engine()->held());
    const QStringList queued = m_hv->engine()->queue();
    // The serial-number write and the restart sit last in the queue.
    QCOMPARE(queued.mid(queued.size() - 2), QStringList({"WSN:310077", "RET:"}));
    // The panel takes the written values as the device's at once, before the unit has answered.
    QCOMPARE(m_hv->Param(3).DeviceValue, QString("001E"));
    QCOMPARE(m_hv->Param(200).DeviceValue, QString("8003"));
    QCOMPARE(m_hv->DeviceSetName(1), QString("Talk"));
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 6000));
    // Status polls (SRQ:) are filtered out; the direct writes come first, then the serial number,
    // then the restart.
    QCOMPARE(logSince(logMark).filter(QRegularExpression("^Tx: (?!SRQ:)")),
             QStringList({"Tx: WRP:003=001E", "Tx: WRP:200=8003", "Tx: WUN:1=Talk", "Tx: WSN:310077", "Tx: RET:"}));
    // "WSN:" went out only after the last write was answered, and was
    // answered by its own "ACK:".
    const QByteArray after = wireSince(mark);
    // Each line ends in LF CR as sent, and all three direct writes reach the unit before the
    // serial number.
    QVERIFY(after.startsWith("WRP:003=001E\n\rWRP:200=8003\n\rWUN:1=Talk\n\rWSN:310077\n\r"));
    // The unit took the serial number although it had refused SER: earlier.
    QVERIFY(m_unit->serialWritten);
    QCOMPARE(m_unit->serial, QByteArray("310077"));
    QCOMPARE(m_unit->params.value(3), 0x1E);
    QCOMPARE(m_unit->params.value(200), 0x8003);
    QCOMPARE(m_unit->setNames[1], QByteArray("Talk"));
    // The hold is released once all three answers have come.
    QVERIFY(!m_hv->engine()->held());
    // The unit restarts on "RET:" and is identified again.
    QVERIFY(runUntil([this] { return m_unit->countReceived("UID:") == 2; }, 6000));

    // The menu names the sets as edited.
    m_hv->PopupMenu1Popup();
    QCOMPARE(m_hv->UserTISettings1[0]->text(), QString("Talk TI Settings"));
    QCOMPARE(m_hv->UserDTSettings1[0]->text(), QString("Talk DT Settings"));
    QCOMPARE(m_hv->SaveasUSER1[0]->text(), QString("Save as Talk"));
}

void TestHVK31Settings::unansweredWritesReleaseTheQueue()
{
    attachUnit();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    // The unit stays silent on parameter writes, so the one direct write is never answered.
    m_unit->setSilent("WRP:", true);
    // An edit made straight on the parameter, without any widget, which is enough for Upload
    // Changes to write it.
    m_hv->EditParam(9).EditedValue = "0001";
    const qint64 start = m_clock->now();
    m_hv->UploadChanges1->trigger();
    // RET: still reaches the unit once the hold ends.
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 8000));
    // Held for the reply time-out, then released: polls and "RET:" go on.
    QVERIFY(m_clock->now() - start >= 4000);
    // The release logs how many direct lines went unanswered and clears the pending count.
    QVERIFY(m_allLog.contains("Tx Timeout : 1 direct line(s) unanswered"));
    QCOMPARE(m_hv->DirectAnswersPending(), 0);
}

void TestHVK31Settings::defaultsWritesParam1Once_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("edited");
    // Parameter 1 holds 0x85 (code 5, modified) in the first two rows and 0x05 in the last; the
    // pending edit is either the bare code or another one.
    QTest::newRow("modified, edit equal to the code") << 0x85 << "0005";
    QTest::newRow("modified, other edit") << 0x85 << "0011";
    QTest::newRow("unchanged") << 0x05 << "0005";
}

void TestHVK31Settings::defaultsWritesParam1Once()
{
    QFETCH(int, device);
    QFETCH(QString, edited);
    attachUnit();
    m_unit->params = {{1, device}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    // A pending edit of parameter 1 must not cause a second write.
    m_hv->EditParam(1).EditedValue = edited;
    const int mark = m_unit->receivedBytes().size();
    QStringList shown;
    answerNextBox(&shown, true);
    // Button1 on the standard page asks before restoring defaults.
    m_hv->Pages.Button1->Click();
    QCOMPARE(shown, QStringList({"Restore default settings for selected Country Code? / Are you sure?"}));
    QVERIFY(m_clock->settle());
    // The only bytes sent are one write of the bare code 0005, whatever the device held and
    // whatever the edit was.
    QCOMPARE(wireSince(mark), QByteArray("WRP:001=0005\n\r"));
    // No forced write of parameter 1 is left pending afterwards.
    QVERIFY(!m_hv->ForceParam1());
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 6000));
    // Even after the restart, parameter 1 was written only once, and the unit stores 5.
    QCOMPARE(m_unit->countReceived("WRP:"), 1);
    QCOMPARE(m_unit->params.value(1), 5);
}

void TestHVK31Settings::leavingAndReverting()
{
    attachUnit();
    m_unit->params = {{5, 3}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    Hvk31Pages& P = m_hv->Pages;

    // A renamed set alone is no change: "RET:" without a question.
    m_hv->UserSetNames1->trigger();
    // Set 3 (index 2) is renamed; its device name is OUTSIDE, as the refresh below shows.
    P.edtUserSetName[2]->setText("Late");
    // An edited parameter asks first; Cancel sends nothing.
    P.seAutoRings->setValue(9);
    QStringList shown;
    answerNextBox(&shown, false);
    // Normal1 leaves settings mode; with a changed parameter it asks first, and the box is
    // cancelled.
    m_hv->Normal1->trigger();
    QCOMPARE(shown, QStringList({"You have altered some settings. / Exit settings mode without uploading changes?\n"
                                 "Are you sure?"}));
    QVERIFY(m_clock->run(500));
    QCOMPARE(m_unit->countReceived("ESC:") + m_unit->countReceived("RET:"), 0);
    // The check logs the differing parameter as device value != edited value, here 0003 against
    // 0009.
    QVERIFY(m_allLog.contains("0003 != 0009"));

    // Refresh puts the unit's values back and stays in settings mode.
    answerNextBox(nullptr, true);
    // Refresh also asks; with OK it puts the device values back into widgets and edits, set names
    // included.
    m_hv->Refresh1->trigger();
    QCOMPARE(P.seAutoRings->value(), 3);
    QCOMPARE(m_hv->Param(5).EditedValue, QString("0003"));
    QCOMPARE(P.edtUserSetName[2]->text(), QString("OUTSIDE"));
    QVERIFY(m_clock->run(500));
    QCOMPARE(m_hv->lblStatus->text(), QString("05"));

    // Renamed again, with no changed parameter, so leaving raises no box.
    P.edtUserSetName[2]->setText("Late");
    m_hv->Normal1->trigger();   // no box: it would block here
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 3000));
    // The rename alone is never written.
    QCOMPARE(m_unit->countReceived("WUN:"), 0);

    // With changes and OK: "ESC:".
    QVERIFY(runUntil([this] { return m_hv->lblStatus->text() == "02"; }, 6000));
    QVERIFY(m_clock->run(300));
    QVERIFY(enterSettings());
    m_hv->EditParam(5).EditedValue = "0001";
    answerNextBox(nullptr, true);
    // With a changed parameter and OK, leaving sends ESC: instead of RET:.
    m_hv->Normal1->trigger();
    QVERIFY(runUntil([this] { return m_unit->countReceived("ESC:") == 1; }, 3000));
}

void TestHVK31Settings::saveAsUserCopiesTheBank()
{
    attachUnit();
    // Parameters 25 to 49 get distinct values 0x100 to 0x118, so every copied slot can be told
    // apart.
    for (int k = 0; k < 25; ++k) m_unit->params[25 + k] = 0x100 + k;
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    m_hv->EditParam(30).EditedValue = "0ABC";   // an edit not yet uploaded goes along
    // SaveasUSER1[2] copies into the bank at 100: parameter 25 + k goes to 100 + k for k from 0 to
    // 24, device and edited values alike.
    m_hv->SaveasUSER1[2]->trigger();
    QVERIFY(runUntil([this] { return m_unit->countReceived("SAV:") == 1 && m_hv->engine()->queue().isEmpty(); }, 3000));
    for (int k = 0; k < 25; ++k) {
        QCOMPARE(m_hv->Param(100 + k).DeviceValue, m_hv->Param(25 + k).DeviceValue);
        QCOMPARE(m_hv->Param(100 + k).EditedValue, m_hv->Param(25 + k).EditedValue);
    }
    // The unuploaded edit of parameter 30 lands on 105, since 30 - 25 = 5.
    QCOMPARE(m_hv->Param(105).EditedValue, QString("0ABC"));
    // 125 is just past the copied bank and stays untouched.
    QCOMPARE(m_hv->Param(125).DeviceValue, QString("0000"));
    // The unit's own copy: parameter 103 holds what 28 held, 0x100 + 3.
    QCOMPARE(m_unit->params.value(103), 0x103);
}

void TestHVK31Settings::refusedWriters()
{
    attachUnit();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    const int mark = m_unit->receivedBytes().size();
    // Queued: a control character anywhere.
    for (const QString& bad : {QString("SAV:1\rRES:"), QString("WSN:12\n"), QString("TEL:1") + QChar(0),
                               QString("WSN:1\x1b")})
        m_hv->QueueCommand(bad);
    // Each of the four holds CR, LF, NUL or ESC and is dropped; the queue may hold at most a
    // status poll.
    QVERIFY(m_hv->engine()->queue().isEmpty() || m_hv->engine()->queue() == QStringList{"SRQ:"});
    // One refusal line is logged per dropped command.
    QCOMPARE(m_allLog.filter(QRegularExpression("^Tx Refused: ")).size(), 4);
    // Direct: a value that is not four hex digits stops the writes there.
    m_hv->EditParam(4).EditedValue = "00001";
    // Parameter 4 gets five digits, parameter 9 a valid value; the refusal of 4 stops the direct
    // writes, so 9 is not sent either.
    m_hv->EditParam(9).EditedValue = "0009";
    answerNextBox(nullptr, false);   // the remaining change asks before leaving
    m_hv->UploadChanges1->trigger();
    // The refusal logs the whole line it would have sent.
    QVERIFY(m_allLog.contains("Tx Refused: WRP:004=00001"));
    QVERIFY(!wireSince(mark).contains("WRP:"));
    QVERIFY(m_hv->Param(4).changed());
    // A set name with a control character never goes out either.
    m_hv->EditParam(4).EditedValue = m_hv->Param(4).DeviceValue;
    // Both edits go back to the device values, so only the set name differs.
    m_hv->EditParam(9).EditedValue = m_hv->Param(9).DeviceValue;
    // The name holds a CR followed by text that reads as another command.
    m_hv->Pages.edtUserSetName[0]->setText(QString("Ta") + QChar(0x0D) + "RES:");
    m_hv->UploadChanges1->trigger();
    // The log shows the control character as <0D>.
    QVERIFY(m_allLog.contains("Tx Refused: WUN:1=Ta<0D>RES:"));
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 3000));
    QVERIFY(!wireSince(mark).contains("WUN:"));
    QVERIFY(!wireSince(mark).contains("RES:"));
}

// ---------------------------------------------------------------- configuration files

void TestHVK31Settings::configurationRoundTrip()
{
    attachUnit();
    // Each parameter n gets (n * 0x0101) & 0xFFFF, so 3 gives 0x0303, 7 gives 0x0707 and 255 gives
    // 0xFFFF, the values the golden file and the damaged-file rows refer to.
    for (int n = 1; n <= 255; ++n) m_unit->params[n] = (n * 0x0101) & 0xFFFF;
    m_unit->serial = "310042";
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    // Removed with its files when it goes out of scope.
    QTemporaryDir dir;
    const QString saved = dir.filePath("studio.ini");
    // Through the dialog, as the user does.
    onNextModal([saved](QWidget* dlg) {
        QCOMPARE(dlg->objectName(), QString("SaveDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(saved);
        press(dlg, "OK");
    });
    m_hv->Save1->trigger();
    // The saved file must match the golden file byte for byte.
    const QByteArray golden = fileBytes(QStringLiteral(HVK31_GOLDEN_DIR) + "/hvk31-config.ini");
    QVERIFY(!golden.isEmpty());
    QCOMPARE(fileBytes(saved), golden);

    // Open it again after edits: the file's values come back as edits, and
    // a save meanwhile writes what the unit holds, not the opened values.
    QByteArray edited = golden;
    // Entries are CRLF-separated, so each replacement matches a whole section header and its value
    // line.
    edited.replace("[Param3]\r\nValue=0303", "[Param3]\r\nValue=0042");
    edited.replace("[Set2]\r\nValue=PHONE-IN", "[Set2]\r\nValue=Talk");
    const QString opened = dir.filePath("edited.ini");
    QVERIFY(serial1_test::writeFile(opened, edited));
    serial1_test::chooseFirmwareFile(opened);   // the open dialog
    answerBoxAfterDialog(nullptr, false);       // "upload now?": not yet
    // Opening loads the file's values as edits and asks whether to upload; Cancel keeps them
    // pending.
    m_hv->Open1->trigger();
    // The device value stays 0303 while the edit is 0042, and the spin box shows 0x42 = 66.
    QCOMPARE(m_hv->Param(3).EditedValue, QString("0042"));
    QCOMPARE(m_hv->Param(3).DeviceValue, QString("0303"));
    QCOMPARE(m_hv->EditedSetName(2), QString("Talk"));
    QCOMPARE(m_hv->Pages.seNetCan->value(), 0x42);
    // SaveConfigurationFile writes the device values, so despite the pending edits the output
    // still equals the golden file.
    QVERIFY(m_hv->SaveConfigurationFile(dir.filePath("again.ini")));
    QCOMPARE(fileBytes(dir.filePath("again.ini")), golden);

    // Upload on the question: only what differs goes out.
    const int mark = m_unit->receivedBytes().size();
    answerNextBox(nullptr, true);
    // Opening the same file again and answering OK uploads just the two differing entries:
    // parameter 3 and set 2's name.
    m_hv->OpenConfigurationFile(opened);
    QVERIFY(m_clock->settle());
    QCOMPARE(wireSince(mark), QByteArray("WRP:003=0042\n\rWUN:2=Talk\n\r"));
    QVERIFY(runUntil([this] { return m_unit->countReceived("RET:") == 1; }, 6000));
}

void TestHVK31Settings::configurationRefused_data()
{
    // A file the panel cannot use changes no edit and sends nothing; the
    // usable ones (the saved file in UTF-16, with a long comment) load as
    // the saved file does, and are not uploaded ("not now").
    vok_test::addBadFileColumns();
    // The text each row expects in the box.
    QTest::addColumn<QString>("message");
    const QByteArray good = fileBytes(QStringLiteral(HVK31_GOLDEN_DIR) + "/hvk31-config.ini");
    // A usable damaged copy must load; an unusable one starting with [Device] and free of NUL must
    // report a missing entry, and any other an unknown type.
    for (const vok_test::BadFile& f : vok_test::damagedCopies(good))
        QTest::newRow(f.name) << f.bytes << f.hugeSize << f.usable
                              << (f.usable                         ? "loaded successfully"
                                  : f.bytes.startsWith("[Device]") && !f.bytes.contains('\0') ? "is missing"
                                                                                           : "unknown type");
    // Each hand row replaces one exact fragment of the good file; the QVERIFY catches a fragment
    // that no longer matches, which would leave the row testing the good file.
    const auto row = [&good](const char* name, const char* from, const QByteArray& to, const char* message) {
        QVERIFY(good.contains(from));
        QTest::newRow(name) << QByteArray(good).replace(from, to) << qint64(0) << false << QString::fromLatin1(message);
    };
    // Values must be plain four-digit hex: an embedded CR LF, a fifth digit, a non-hex digit or a
    // sign each reject the whole file.
    row("CR LF in a value", "[Param3]\r\nValue=0303", "[Param3]\r\nValue=03\r\n03", "holds values");
    row("five digits", "[Param3]\r\nValue=0303", "[Param3]\r\nValue=0303E", "holds values");
    row("not hex", "[Param7]\r\nValue=0707", "[Param7]\r\nValue=07G7", "holds values");
    row("negative", "[Param7]\r\nValue=0707", "[Param7]\r\nValue=-707", "holds values");
    // Set names are refused when too long or when holding a control character such as DEL (0x7F).
    row("long name", "[Set1]\r\nValue=", "[Set1]\r\nValue=A name far too long", "holds values");
    row("control in name", "[Set1]\r\nValue=", "[Set1]\r\nValue=Ta\x7fk", "holds values");
    // Renaming the Param157 section leaves the file's parameters ending at 156.
    row("cut after Param156", "[Param157]", "[Nothing]", "Param157 is missing");
    // A different UID is refused as another device.
    row("other model", "UID=HVK-31", "UID=HVK-31X", "does not match the current device");
    row("no Device", "[Device]", "[Devices]", "unknown type");
}

void TestHVK31Settings::configurationRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    QFETCH(QString, message);
    attachUnit();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.ini");
    // When hugeSize is above zero the file is written at that size, which the size check below
    // expects.
    QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
    const int mark = m_unit->receivedBytes().size();
    QStringList shown;
    // A refused file shows one box, answered with OK; a usable file asks to upload and gets
    // Cancel, so nothing goes out either way.
    answerNextBox(&shown, !usable);
    m_hv->OpenConfigurationFile(path);
    QCOMPARE(shown.size(), 1);
    // The expected text need only be part of the box's two joined labels.
    QVERIFY2(shown.first().contains(message), qPrintable(shown.first()));
    if (usable) {
        // A usable file brings parameter 3 in as the file's 0303.
        QCOMPARE(m_hv->Param(3).EditedValue, QString("0303"));
    } else {
        // A refused file changes no edit at all.
        for (int n = 1; n <= 255; ++n) QVERIFY(!m_hv->Param(n).changed());
        // Value errors name the file in quotes.
        if (message == "holds values") QVERIFY2(shown.first().contains("\"bad.ini\""), qPrintable(shown.first()));
        // Opening leaves the file's size as it was written.
        QCOMPARE(QFileInfo(path).size(), hugeSize > 0 ? hugeSize : bytes.size());
    }
    // Running the clock afterwards shows no write and no restart.
    QVERIFY(m_clock->run(500));
    QVERIFY(!wireSince(mark).contains("WRP:"));
    QVERIFY(!wireSince(mark).contains("RET:"));
}

void TestHVK31Settings::configurationWithoutSetNames()
{
    // Set names the file lacks keep the panel's, and the user is told.
    attachUnit();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    QByteArray file = fileBytes(QStringLiteral(HVK31_GOLDEN_DIR) + "/hvk31-config.ini");
    // Cutting the golden file just before [Set3] drops that section and all after it.
    file = file.left(file.indexOf("[Set3]"));
    QTemporaryDir dir;
    const QString path = dir.filePath("nosets.ini");
    QVERIFY(serial1_test::writeFile(path, file));
    // The name set 3 had before opening.
    const QString third = m_hv->EditedSetName(3);
    QStringList shown;
    answerNextBox(&shown, false);
    m_hv->OpenConfigurationFile(path);
    // The box reports how many sets lacked a name and then asks to upload; Cancel here.
    QCOMPARE(shown, QStringList({"Configuration file loaded successfully. / The file holds no name for 4 of the user sets; "
                                 "they keep their names.\nDo you wish to upload to the device now?"}));
    QCOMPARE(m_hv->EditedSetName(3), third);
    // Set 2, still in the file, keeps its value PHONE-IN.
    QCOMPARE(m_hv->EditedSetName(2), QString("PHONE-IN"));
}

// ---------------------------------------------------------------- firmware

void TestHVK31Settings::firmwareUpload_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("pause");
    // Only the HVK-31 asks about a USB-to-serial adaptor; answered OK, its lines are spaced by 100
    // on the clock, while the other models send without a pause.
    QTest::newRow("HVK-31 over USB") << "HVK-31" << true << 100;
    QTest::newRow("HVK-31R") << "HVK-31R" << false << 0;
    QTest::newRow("HVK-41W") << "HVK-41W" << false << 0;
}

void TestHVK31Settings::firmwareUpload()
{
    QFETCH(QString, model);
    QFETCH(bool, asked);
    QFETCH(int, pause);
    attachUnit();
    // The model the unit reports decides whether the question comes.
    m_unit->model = model.toLatin1();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    QTemporaryDir dir;
    const QString path = dir.filePath("hvk31_v150.dwn");
    // The first and last lines end in CR LF, the middle one in LF alone.
    QVERIFY(serial1_test::writeFile(path, "S00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\nS9030000FC\r\n"));
    serial1_test::chooseFirmwareFile(path);
    QStringList shown;
    if (asked) answerBoxAfterDialog(&shown, true);
    m_hv->UploadFirmware1->trigger();
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) QCOMPARE(shown.first(), QString("Upload Connection Type / Are you using a USB-to-Serial adaptor for this upload?"));
    QVERIFY(m_hv->DeviceInfoShown());
    const int mark = m_unit->receivedBytes().size();
    const qint64 base = m_clock->now();
    // Runs until the unit has received three firmware lines and streaming has stopped.
    QVERIFY(runUntil([this] { return m_unit->firmwareLines.size() == 3 && !m_hv->upload()->streaming(); }, 5000, 5));
    // The upload opens with DWN: and every line goes out ending in CR LF, including the one that
    // ended in LF alone in the file.
    QCOMPARE(wireSince(mark), QByteArray("DWN:\n\rS00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\r\n"
                                         "S9030000FC\r\n"));
    QStringList lines;
    for (const QString& t : serial1_test::timeline(m_log, base))
        if (t.startsWith("line")) lines << t;
    QCOMPARE(lines.size(), 3);
    // Timeline entries carry their clock time after the '@'.
    const auto at = [](const QString& t) { return t.section('@', 1).toInt(); };
    // The gap between the first two lines must be the pause, with up to 10 of slack.
    QVERIFY2(at(lines[1]) - at(lines[0]) >= pause && at(lines[1]) - at(lines[0]) <= pause + 10, qPrintable(lines.join(',')));
    QCOMPARE(m_hv->lblUpload->text(), QString("Upload Complete"));
    // The result and the gauge stay half a second with polling stopped.
    QVERIFY(!m_hv->pbProgress->isHidden());
    // Right after completion the gauge stays visible and status polling is stopped.
    QVERIFY(!m_hv->engine()->statusTimerRunning());
    // Polling resumes within 1000; the gauge is then hidden but the result text stays.
    QVERIFY(runUntil([this] { return m_hv->engine()->statusTimerRunning(); }, 1000, 5));
    QVERIFY(m_hv->pbProgress->isHidden());
    QCOMPARE(m_hv->lblUpload->text(), QString("Upload Complete"));
}

void TestHVK31Settings::firmwareRefusals()
{
    attachUnit();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    QTemporaryDir dir;
    // A file with a NUL, another control character or a tab is no
    // firmware: refused before anything is queued.
    const QByteArray nul("S0060000\r\nS1\0" "13\r\n", 17);
    // The second split keeps the hex escape \x07 from absorbing 13; the third file holds a tab.
    for (const QByteArray& text : {nul, QByteArray("S0060000\r\nS1\x07" "13\r\n"), QByteArray("S00600\t00\r\n")}) {
        const QString bad = dir.filePath("hvk31_bad.dwn");
        QVERIFY(serial1_test::writeFile(bad, text));
        serial1_test::chooseFirmwareFile(bad);
        QString error;
        // The error box follows the open dialog, so its hook is armed from the event loop as in
        // answerBoxAfterDialog; it records the message box text.
        QTimer::singleShot(0, [&error] {
            onNextModal([&error](QWidget* box) {
                if (auto* mb = qobject_cast<QMessageBox*>(box)) error = mb->text();
                press(box, "OK");
            });
        });
        m_hv->UploadFirmware1->trigger();
        QVERIFY2(error.contains("is not a firmware file"), qPrintable(error));
        // No line was loaded for upload.
        QVERIFY(m_hv->upload()->lines().isEmpty());
    }
    // A file named otherwise asks; No stops.
    const QString other = dir.filePath("update.dwn");
    QVERIFY(serial1_test::writeFile(other, "S0060000\r\n"));
    serial1_test::chooseFirmwareFile(other);
    QString question;
    QTimer::singleShot(0, [&question] {
        onNextModal([&question](QWidget* box) {
            if (auto* mb = qobject_cast<QMessageBox*>(box)) question = mb->text();
            press(box, "No");
        });
    });
    m_hv->UploadFirmware1->trigger();
    // The question quotes the file name.
    QVERIFY2(question.contains("update.dwn has a non-standard file name."), qPrintable(question));
    QVERIFY(m_clock->run(500));
    // After declining, no DWN: reaches the unit.
    QCOMPARE(m_unit->countReceived("DWN:"), 0);
}

// ---------------------------------------------------------------- screenshots

void TestHVK31Settings::screenshots()
{
    attachUnit();
    m_unit->version = "1.49";
    m_unit->params = {{1, 17}, {2, 1}, {3, 24}, {4, 0}, {5, 3}, {28, 0xA5}, {43, 0x10}, {44, 4},
                      {25, 3}, {26, 0x35}, {200, 0x4012}, {201, 0x1A2B}, {202, 0x3C4D}, {203, 0x0102}, {204, 0x7F3A},
                      {205, 0x6B12}, {206, 120}};
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(enterSettings());
    QVERIFY(m_clock->run(300));
    // Without VOK_SCREENSHOT_DIR no image is saved, but every text-fit check still runs.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    auto shoot = [&](const QString& name) {
        // Checks each visible direct child of ParamPanel whose object name ends in Panel; the
        // saved image is the whole panel.
        for (QWidget* page : m_hv->ParamPanel->findChildren<QWidget*>(QRegularExpression("Panel$"), Qt::FindDirectChildrenOnly))
            if (!page->isHidden()) VOK_VERIFY_TEXT_FITS(page);
        if (!dir.isEmpty()) m_panel->grab().save(dir + "/" + name);
    };
    QCOMPARE(m_hv->ShownPage(), m_hv->Pages.StandardSettingsPanel);
    shoot("hvk31-standard.png");
    m_hv->findChild<QAction*>("ShowTISettings1")->trigger();
    QTest::mouseClick(m_hv->Pages.lblCurrentTISettings, Qt::LeftButton);
    QCOMPARE(m_hv->ShownPage(), m_hv->Pages.CurrentTIRegisterSettingsPanel);
    shoot("hvk31-tiregister.png");
    m_hv->findChild<QAction*>("User1DTSettings1")->trigger();
    shoot("hvk31-disconnecttone.png");
    // Every other page's texts fit as well.
    for (QWidget* page : {m_hv->Pages.MeterSelectPanel, m_hv->Pages.JumperFunctionPanel, m_hv->Pages.UserSetNamePanel,
                          m_hv->Pages.CurrentTISettingsPanel, m_hv->Pages.CurrentTIPage3Panel}) {
        // ShowParamPage brings up each remaining page so its texts are checked while shown.
        m_hv->ShowParamPage(page);
        VOK_VERIFY_TEXT_FITS(page);
    }
}

VOK_TEST_MAIN(TestHVK31Settings)

} // namespace tst_hvk31settings

#include "tst_hvk31settings.moc"
