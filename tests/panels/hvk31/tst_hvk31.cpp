// The HVK-31 panel on a simulated hybrid over a pseudo-terminal. Checks the
// bytes on the wire (LF CR line ends, the identification chain, the polls),
// what the panel shows for each call state and what it lets the user do
// then, what the dial pad sends (and what it never sends), the parameter
// dump at a slow rate, the restart notice, and the phone book beside the dial
// pad. The plug-in's tables are read through its exports; everything else
// runs in process on a hand-driven clock.
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "hvk31fixture.h"
#include "link/datafolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "common/textfit.h"
#include "common/filebytes.h"
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_hvk31 {

namespace {

using vok_test::fileBytes;
using vok_test::writeBytes;

// The port number given to openCom for every test; lblCom shows it as COM53.
const int kCom = 53;

using hvk31_test::kRegistryKey;
using serial1_test::onNextModal;
using serial1_test::press;

// Polls are matched as the exact line, so commands() drops them and keeps everything else.
bool isPoll(const QString& line) { return line == "SRQ:"; }

// A book of the given descriptions, numbers 100, 101, ... in file order.
QByteArray bookOf(const QStringList& names)
{
    // CRLF lines, one section per name; for example, {"A", "B"} gives [Entry0] Name=A Number=100,
    // then [Entry1] Name=B Number=101.
    QByteArray out;
    for (int i = 0; i < names.size(); ++i)
        out += "[Entry" + QByteArray::number(i) + "]\r\nName=" + names.at(i).toUtf8() + "\r\nNumber="
               + QByteArray::number(100 + i) + "\r\n";
    return out;
}

QString bookPath() { return DataFilePath("hvk31_phonebook.ini"); }

} // namespace

class TestHVK31 : public QObject, public hvk31_test::Hvk31Fixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void identification_data();
    void hostileIdentityShownAsText_data();
    void hostileIdentityShownAsText();
    void identification();
    void anotherModelCloses_data();
    void anotherModelCloses();
    void noUnitIsAskedForEver();
    void threeMissedPollsClose();
    void stateToPanel_data();
    void stateToPanel();
    void dialActions_data();
    void dialActions();
    void onlyNumbersAreDialled_data();
    void onlyNumbersAreDialled();
    void numberEntryTimesOut();
    void callTimeOnTheDisplay();
    void dialRefusals_data();
    void dialRefusals();
    void dumpCompletesAt2400Baud();
    void restartMidDump();
    void bookRowsDialAndEdit();
    void deleteAsksFirst();
    void emptyRowSelectsNothing();
    void fullBookTakesNoMore();
    void refusedAlternativeIsShown();
    void screenshots();

private:
    // Notes traffic against this test object; unitOptions apply only when no unit is attached yet.
    THVK31Frm* openOnClock(const QStringList& unitOptions = {}) { return openPanelOnClock(this, unitOptions); }
    // One more poll answered, so the panel shows what the unit reports now.
    bool pollOnClock();
    QStringList commands() const;
    void click(TzcFancyButton* button) { button->Click(); }
};

// The plug-in is loaded once for the whole run; pluginTables reads its tables through m_unitId.
void TestHVK31::initTestCase() { loadPlugin("HVK31.vok"); }

// Before each test, the port opens as COM53 and the book holds four entries, Newsroom 100 to
// Weather 103, so Studio 2 is 101 and Traffic is 102.
void TestHVK31::init()
{
    openCom(kCom);
    QFile::remove(bookPath());
    QVERIFY(writeBytes(bookPath(), bookOf({"Newsroom", "Studio 2", "Traffic", "Weather"})));
}

// Closes the panel and clears the log, the clock and the remembered port, so each test starts
// clean.
void TestHVK31::cleanup() { closePanel(); }

bool TestHVK31::pollOnClock()
{
    // One more SRQ: than received so far; the wait also needs the engine's queue to be empty, so
    // every reply up to that poll has been handled.
    const int target = m_unit->countReceived("SRQ:") + 1;
    return runUntil([this, target] { return m_unit->countReceived("SRQ:") >= target && m_hv->engine()->queue().isEmpty(); },
                    20000);
}

QStringList TestHVK31::commands() const
{
    QStringList out;
    // Every received line except polls, in the order received.
    for (const QString& l : m_unit->receivedLines())
        if (!isPoll(l)) out << l;
    return out;
}

// ---------------------------------------------------------------- plug-in and link

void TestHVK31::pluginTables()
{
    const char* const ids[] = {"HVK-31", "HVK-31X", "HVK-31R", "HVK-41", "HVK-41M", "HVK-41W"};
    const char* const descriptions[] = {"TBU", "Eurocard TBU", "Digital TBU", "Network Digital TBU",
                                        "GSM Cellular TBU", "HD Voice Cellular TBU"};
    // io is both in and out: for the count selectors the count is written into it and the call
    // returns nullptr.
    int32_t io = -1;
    QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
    QCOMPARE(io, 6);
    io = -1;
    QCOMPARE(m_unitId(uiProductCount, &io), nullptr);
    QCOMPARE(io, 6);
    // For each index, the id, the description and the product name are read; the product name
    // equals the id.
    for (int32_t i = 0; i < 6; ++i) {
        io = i;
        QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray(ids[i]));
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray(descriptions[i]));
        QCOMPARE(QByteArray(m_unitId(uiProductName, &io)), QByteArray(ids[i]));
    }
    // One past the end and −1 give nullptr for every string selector.
    for (int32_t bad : {6, -1}) {
        io = bad;
        for (uint32_t selector : {uiUnitID, uiDescription, uiProductName}) QCOMPARE(m_unitId(selector, &io), nullptr);
    }
    io = 0;
    // An unknown selector gives nullptr even with a valid index.
    QCOMPARE(m_unitId(5, &io), nullptr);
}

void TestHVK31::identification_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("wire");       // what the unit received, polls from the first on
    QTest::addColumn<QStringList>("labels");    // product, serial, firmware, basecode, state line
    QTest::addColumn<bool>("meterSelect");
    // Each command ends in LF CR, and the chain is followed by the first poll.
    const QByteArray chain = "UID:\n\rSER:\n\rVER:\n\rBSV:\n\rSRQ:\n\r";
    // Every model gets the same chain, serial 310001, firmware 1.45, basecode 1.02, ON HOOK and a
    // visible meter select.
    for (const char* model : {"HVK-31", "HVK-31X", "HVK-31R", "HVK-41", "HVK-41M", "HVK-41W"})
        QTest::newRow(model) << QStringList{QString("model=") + model} << chain
                             << QStringList{model, "310001", "1.45", "1.02", "ON HOOK"} << true;
    // A serial number the unit refuses to tell goes on to the version.
    SimModelOptions o;
    QTest::newRow("no serial, old firmware") << QStringList{"model=HVK-31", "ser=", "ver=1.39"} << chain
                                             << QStringList{"HVK-31", "N/A", "1.39", "1.02", "ON HOOK"} << false;
    // The boot loader answers "VER:" with its own version: the chain stops there.
    QTest::newRow("boot loader") << QStringList{"model=HVK-41", "boot=1"} << QByteArray("UID:\n\rSER:\n\rVER:\n\rSRQ:\n\r")
                                 << QStringList{"HVK-41", "310001", "N/A", "1.02", "BOOTSTRAP MODE"} << false;
}

// What the hybrid says about itself is shown as it came, never read as
// markup, whatever it holds.
void TestHVK31::hostileIdentityShownAsText_data() { vok_test::addHostileTextRows(); }

void TestHVK31::hostileIdentityShownAsText()
{
    QFETCH(QString, text);
    attachUnit();
    // Both fields hold the hostile text; the comparisons below ignore case, since the panel
    // upper-cases some replies.
    m_unit->version = text.toLatin1();
    m_unit->serial = text.toLatin1();
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(m_clock->run(500));
    QCOMPARE(m_hv->lblFirmware->text().toUpper(), text.toUpper());
    QCOMPARE(m_hv->lblSerial->text().toUpper(), text.toUpper());
    // PlainText on all three labels means markup in the text is shown as characters.
    for (QLabel* l : {m_hv->lblProduct, m_hv->lblFirmware, m_hv->lblSerial}) QCOMPARE(l->textFormat(), Qt::PlainText);
}

void TestHVK31::identification()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, labels);
    SimModelOptions o;
    // "ser=" is applied after attaching by clearing the serial; "ver=" goes into o.ver; everything
    // else becomes an extra option.
    for (const QString& opt : options) {
        if (opt == "ser=") continue;
        if (opt.startsWith("ver=")) o.ver = opt.mid(4);
        else o.extra << opt;
    }
    attachUnit(o);
    if (options.contains("ser=")) m_unit->serial.clear();
    openOnClock();
    QVERIFY(identifiedOnClock());
    // Only the leading bytes are compared, since more polls follow the chain.
    QCOMPARE(m_unit->receivedBytes().left(wire.size()), wire);
    const QStringList shown{m_hv->lblProduct->text(), m_hv->lblSerial->text(), m_hv->lblFirmware->text(),
                            m_hv->lblBasecode->text(), m_hv->lblStatusDesc->text()};
    QCOMPARE(shown, labels);
    QTEST(m_hv->MeterSelect1->isVisible(), "meterSelect");
    // Only the port number comes from the port text (which says even
    // parity); no flow control.
    QCOMPARE(m_hv->lblCom->text(), QString("COM%1:19200,8,N,1").arg(kCom));
    // Neither XON nor XOFF flow control is set on the line.
    QVERIFY(!m_pty->lineSettings().ixon && !m_pty->lineSettings().ixoff);
    // Only when a serial was reported does the launcher get it, once, as WM_SERIALNUMBER.
    if (m_unit->serial == "310001")
        QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"310001"});
}

void TestHVK31::anotherModelCloses_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("PV-310") << "PV-310";
    QTest::newRow("empty identity") << "";
    QTest::newRow("HVK-3 alone") << "HVK-3";
}

void TestHVK31::anotherModelCloses()
{
    QFETCH(QString, model);
    // The unit reports the wrong model from the first reply; the handler reads the dialog's text
    // and presses OK.
    attachUnit()->model = model.toLatin1();
    QString category;
    onNextModal([&](QWidget* box) {
        category = box->findChild<QLabel*>("Label1")->text();
        press(box, "OKBtn");
    });
    openOnClock();
    // QPointer goes null if the panel is deleted, so both closing paths end the wait.
    QVERIFY(runUntil([this] { return m_hv.isNull() || !m_hv->isVisible(); }, 10000));
    QCOMPARE(category, QString("The attached device is not of the correct type."));
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    // Only UID: is sent, so the chain stops at the first reply.
    QCOMPARE(m_unit->receivedLines(), QStringList{"UID:"});
}

void TestHVK31::noUnitIsAskedForEver()
{
    // The unit never answers.
    attachUnit()->setSilent(true);
    openOnClock();
    QVERIFY(m_clock->run(13100));
    // Only "UID:", again after every reply time-out and the next tick; the
    // port stays open.
    QStringList sent;
    // Used only in the failure messages below.
    for (const auto& [at, what] : m_log) sent << QString("%1 @%2").arg(what).arg(at);
    QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "UID:", "UID:", "UID:"}));
    // The first and third log entries are both UID:.
    QVERIFY2(m_log.at(0).second == "UID:" && m_log.at(2).second == "UID:", qPrintable(sent.join(", ")));
    const qint64 gap = m_log.at(2).first - m_log.at(0).first;
    // They must lie 4000 to 4250 ms apart on the test clock.
    QVERIFY2(gap >= 4000 && gap <= 4250, qPrintable(sent.join(", ")));
    QVERIFY(m_hv->engine()->isOpen());
    QCOMPARE(m_hv->lblStatusDesc->text(), QString("CONNECTING"));
}

void TestHVK31::threeMissedPollsClose()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    // Only polls go unanswered from here; base marks the time after the last answered one.
    m_unit->setSilent("SRQ:", true);
    const qint64 base = m_clock->now();
    QVERIFY(runUntil([this] { return !m_hv->engine()->isOpen(); }, 20000));
    QStringList misses;
    for (const auto& [at, what] : m_log)
        if (at >= base && (what.startsWith("timeout") || what == "closed")) misses << what;
    // Exactly three poll time-outs, then the port closes.
    QCOMPARE(misses, QStringList({"timeout SRQ:", "timeout SRQ:", "timeout SRQ:", "closed"}));
    QVERIFY(runUntil([this] { return m_hv->lblStatusDesc->text() == "DISCONNECTED"; }, 1000));
    QCOMPARE(m_hv->lblStatus->text(), QString("N/A"));
    // The dial pad hides once the unit is gone.
    QVERIFY(m_hv->DialPanel->isHidden());
}

// ---------------------------------------------------------------- call states

void TestHVK31::stateToPanel_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colours");     // background and text of the state line
    QTest::addColumn<QString>("key");         // Dial/Answer/Drop caption
    // The enabled string lists the letters in the fixed order D, S, E, U, C; for example, "EU"
    // means only Edit and Upload Firmware are enabled.
    QTest::addColumn<QString>("enabled");     // D dial key, S Settings, E Edit, U Upload Firmware, C Dial Controls
    QTest::addColumn<bool>("dialPad");
    QTest::newRow("02") << 2 << "ON HOOK" << "#6666cc white" << "Dial" << "DS" << true;
    QTest::newRow("03") << 3 << "RINGING" << "#ffff00 black" << "Answer" << "D" << true;
    QTest::newRow("04") << 4 << "CALL CONNECTED" << "#00ff00 black" << "Drop" << "D" << true;
    QTest::newRow("05") << 5 << "SETTINGS MODE" << "#6666cc white" << "Dial" << "EU" << false;
    QTest::newRow("80") << 80 << "BOOTSTRAP MODE" << "#6666cc white" << "Dial" << "DU" << false;
    QTest::newRow("07") << 7 << "UNKNOWN" << "#ff0000 white" << "Dial" << "D" << false;
}

void TestHVK31::stateToPanel()
{
    QFETCH(int, state);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->state = state;
    // RDP: goes unanswered, so the settings-mode dump never completes and the panel stays in that
    // state.
    m_unit->setSilent("RDP:", true);
    // For state 5, the unanswered RDP: can keep the engine's queue from emptying, so the poll wait
    // may fail there.
    QVERIFY(pollOnClock() || state == 5);
    // The state is shown as two digits, so 5 becomes "05" and 80 stays "80".
    QVERIFY(runUntil([this, state] { return m_hv->lblStatus->text() == QString::number(state).rightJustified(2, '0'); },
                     2000));
    QVERIFY(m_clock->run(300));
    QTEST(m_hv->lblStatusDesc->text(), "name");
    const QString css = m_hv->lblStatusDesc->styleSheet();
    QFETCH(QString, colours);
    // The colours column is split at the space; for example, "#6666cc white" needs
    // background-color: #6666cc and color: white in the style sheet.
    QVERIFY2(css.contains("background-color: " + colours.section(' ', 0, 0))
                 && css.contains("color: " + colours.section(' ', 1, 1)),
             qPrintable(css));
    QTEST(m_hv->DialDropBtn->Caption(), "key");
    QString enabled;
    if (m_hv->DialDropBtn->isEnabled()) enabled += 'D';
    if (m_hv->Settings1->isEnabled()) enabled += 'S';
    if (m_hv->Edit1->isEnabled()) enabled += 'E';
    if (m_hv->UploadFirmware1->isEnabled()) enabled += 'U';
    if (m_hv->DialControls1->isEnabled()) enabled += 'C';
    QTEST(enabled, "enabled");
    QTEST(!m_hv->DialPanel->isHidden(), "dialPad");
    // Settings mode asks for the parameter dump once, not on every report.
    QCOMPARE(m_unit->countReceived("RDP:"), state == 5 ? 1 : 0);
    // A further second of reports must not send RDP: again.
    if (state == 5) {
        QVERIFY(m_clock->run(1000));
        QCOMPARE(m_unit->countReceived("RDP:"), 1);
    }
}

// ---------------------------------------------------------------- dial pad

void TestHVK31::dialActions_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("keys");        // digits, C Clear, K the Dial/Answer/Drop key
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("entry");       // the number entry afterwards ("-" hidden)
    QTest::newRow("dial") << 2 << "0123K" << QStringList{"TEL:0123"} << "0123";
    QTest::newRow("dial nothing") << 2 << "K" << QStringList{} << "-";
    // Clear empties the entry, so only 9 is dialled, and the entry still shows it afterwards.
    QTest::newRow("clear then dial") << 2 << "12C9K" << QStringList{"TEL:9"} << "9";
    QTest::newRow("answer") << 3 << "K" << QStringList{"ANS:"} << "-";
    QTest::newRow("digits while ringing add nothing") << 3 << "55" << QStringList{} << "-";
    // In a call, a digit and then the key send only CLR:, and the entry ends hidden.
    QTest::newRow("drop") << 4 << "7K" << QStringList{"CLR:"} << "-";
}

void TestHVK31::dialActions()
{
    QFETCH(int, state);
    QFETCH(QString, keys);
    openOnClock();
    // Set before identification, so the first reports already carry this state.
    m_unit->state = state;
    QVERIFY(identifiedOnClock());
    // Drops the identification lines so that commands() holds only what the keys sent.
    m_unit->clearRecords();
    for (QChar k : keys) {
        if (k.isDigit()) click(m_hv->DialBtn[k.digitValue()]);
        else if (k == 'C') click(m_hv->ClearBtn);
        else if (k == 'K') click(m_hv->DialDropBtn);
    }
    // One more answered poll ensures the queued commands have reached the unit.
    QVERIFY(pollOnClock());
    QTEST(commands(), "sent");
    QTEST(m_hv->edtNumber->isHidden() ? QString("-") : m_hv->edtNumber->text(), "entry");
}

void TestHVK31::onlyNumbersAreDialled_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("letters") << "12a";
    QTest::newRow("line break and a command") << "12\nWSN:1";
    QTest::newRow("a command") << "WSN:1";
    QTest::newRow("blank") << "01 23";
}

void TestHVK31::onlyNumbersAreDialled()
{
    QFETCH(QString, pasted);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->clearRecords();
    click(m_hv->DialBtn[1]);
    // Typed letters never reach the entry ...
    QTest::keyClicks(m_hv->edtNumber, "2x#3");
    QCOMPARE(m_hv->edtNumber->text(), QString("123"));
    // ... and a pasted text that is no number is not dialled.
    m_hv->edtNumber->setText(pasted);
    click(m_hv->DialDropBtn);
    QTest::keyClick(m_hv->edtNumber, Qt::Key_Return);
    QVERIFY(pollOnClock());
    QCOMPARE(commands(), QStringList{});
    // Checked on the raw bytes as well, so no part of the command reaches the wire.
    QVERIFY(!m_unit->receivedBytes().contains("WSN"));
    // A refused text is not kept as the last number for recall.
    QCOMPARE(m_hv->LastNumber(), QString());
    // Enter dials a typed number; Escape empties the entry.
    m_hv->edtNumber->clear();
    QTest::keyClicks(m_hv->edtNumber, "555");
    // Enter dials 555, and the Escape after it only empties the entry; since the pasted text sent
    // nothing, TEL:555 is the only command.
    QTest::keyClick(m_hv->edtNumber, Qt::Key_Enter);
    QTest::keyClick(m_hv->edtNumber, Qt::Key_Escape);
    QCOMPARE(m_hv->edtNumber->text(), QString());
    QVERIFY(pollOnClock());
    QCOMPARE(commands(), QStringList{"TEL:555"});
}

void TestHVK31::numberEntryTimesOut()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    click(m_hv->DialBtn[4]);
    click(m_hv->DialBtn[2]);
    click(m_hv->DialDropBtn);
    QCOMPARE(m_hv->LastNumber(), QString("42"));
    // Nine seconds after dialling, the entry is still shown.
    QVERIFY(m_clock->run(9000));
    QVERIFY(!m_hv->edtNumber->isHidden());
    QCOMPARE(m_hv->ClearBtn->Caption(), QString("Clear"));
    // By 10.3 s, the entry has closed and emptied, and Clear has become Recall.
    QVERIFY(m_clock->run(1300));   // the time-out, then a display tick
    QVERIFY(m_hv->edtNumber->isHidden());
    QCOMPARE(m_hv->edtNumber->text(), QString());
    QCOMPARE(m_hv->ClearBtn->Caption(), QString("Recall"));
    // Clear on an empty entry brings the last number back.
    click(m_hv->ClearBtn);
    QCOMPARE(m_hv->edtNumber->text(), QString("42"));
    QVERIFY(m_clock->run(300));
    QCOMPARE(m_hv->ClearBtn->Caption(), QString("Clear"));
}

void TestHVK31::callTimeOnTheDisplay()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_hv->TopLineLabel->text(), QString("On Hook"));
    QCOMPARE(m_hv->LineLabel->text(), QString("Studio 2 hybrid"));
    // A 19-character date line: three-letter day name, two-digit day, three-letter month and a
    // time.
    QVERIFY(m_hv->BottomLineLabel->text().contains(QRegularExpression("^[A-Z][a-z]{2} \\d\\d [A-Z][a-z]{2} \\d\\d:\\d\\d:\\d\\d$")));
    // Opens the entry so that the ring below can show it closing.
    click(m_hv->DialBtn[3]);   // an open entry closes when a call comes in
    m_unit->ring();
    QVERIFY(pollOnClock());
    QVERIFY(m_clock->run(300));
    QCOMPARE(m_hv->TopLineLabel->text(), QString("Ringing"));
    QVERIFY(m_hv->edtNumber->isHidden());
    m_unit->answer();
    QVERIFY(runUntil([this] { return m_hv->lblStatus->text() == "04"; }, 2000));
    // About 3.4 s into the call, the display shows 00:00:03.
    QVERIFY(m_clock->run(3400));
    QCOMPARE(m_hv->TopLineLabel->text(), QString("Call Connected"));
    QCOMPARE(m_hv->BottomLineLabel->text(), QString("00:00:03"));
    m_unit->hangUp();
    QVERIFY(runUntil([this] { return m_hv->lblStatus->text() == "02"; }, 2000));
    QVERIFY(m_clock->run(300));
    QCOMPARE(m_hv->TopLineLabel->text(), QString("On Hook"));
    // Back on hook, the 19-character date line returns.
    QVERIFY(m_hv->BottomLineLabel->text().contains(':') && m_hv->BottomLineLabel->text().size() == 19);
}

void TestHVK31::dialRefusals_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");   // "" none
    // "settled" when the queue is empty or its head is not TEL:77; otherwise the head itself.
    QTest::addColumn<QString>("afterwards"); // "settled" or the head still queued
    QTest::newRow("no line") << int(Hvk31Unit::TelAnswer::NoLine) << "The device has responded with 'No Line'." << "settled";
    QTest::newRow("refused") << int(Hvk31Unit::TelAnswer::Nak) << "The device has responded with 'NAK:'." << "settled";
    // An ERR reply shows no dialog and leaves TEL:77 at the head of the queue.
    QTest::newRow("other error waits") << int(Hvk31Unit::TelAnswer::Err03) << "" << "TEL:77";
}

void TestHVK31::dialRefusals()
{
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, afterwards);
    openOnClock();
    QVERIFY(identifiedOnClock());
    m_unit->telAnswer = Hvk31Unit::TelAnswer(answer);
    QString category, shown;
    // A handler is installed only when a dialog is expected; otherwise shown stays empty and
    // matches the empty message.
    if (!message.isEmpty())
        onNextModal([&](QWidget* box) {
            category = box->findChild<QLabel*>("Label1")->text();
            shown = box->findChild<QLabel*>("Label2")->text();
            press(box, "OKBtn");
        });
    click(m_hv->DialBtn[7]);
    click(m_hv->DialBtn[7]);
    click(m_hv->DialDropBtn);
    QVERIFY(runUntil([this] { return m_unit->countReceived("TEL:") == 1; }, 2000));
    QVERIFY(m_clock->run(500));
    QCOMPARE(shown, message);
    if (!message.isEmpty()) QCOMPARE(category, QString("You have attempted to dial a call."));
    const QStringList queue = m_hv->engine()->queue();
    // Maps the queue onto the column: either settled, or TEL:77 still waiting.
    QCOMPARE(queue.isEmpty() || queue.first() != "TEL:77" ? QString("settled") : queue.first(), afterwards);
    // Closes any dialog still open so it does not reach the next test.
    serial1_test::closeModals();
}

// ---------------------------------------------------------------- parameter dump

void TestHVK31::dumpCompletesAt2400Baud()
{
    // Written after init deleted this key and before the panel opens, so the panel reads it on
    // opening.
    TRegistry reg;
    QVERIFY(reg.OpenKey(kRegistryKey + "com", true));
    reg.WriteInteger("baudrate", 5);   // 2400
    reg.CloseKey();
    attachUnit();
    m_unit->params[123] = 0x00FF;
    m_unit->setNames[3].clear();        // "RUN:3" is refused
    openOnClock();
    // The unit paces its dump by the test clock.
    m_unit->dumpClock = [this] { return m_clock->now(); };
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_hv->lblCom->text(), QString("COM%1:2400,8,N,1").arg(kCom));

    QString shown;
    onNextModal([&](QWidget* box) {
        shown = box->findChild<QLabel*>("Label2")->text();
        press(box, "OKBtn");
    });
    m_hv->Settings1->trigger();
    const qint64 base = m_clock->now();
    // pumpDump is called on each step so the unit sends dump lines as clock time passes.
    QVERIFY(runUntil([this] { m_unit->pumpDump(); return m_hv->ParamsLoaded(); }, 30000));
    // Longer than one reply time-out, and never cut short by it.
    QVERIFY(m_clock->now() - base > 11000);
    for (const auto& [at, what] : m_log) QVERIFY2(what != "timeout RDP:", qPrintable(what));
    // 256 dump lines, for parameters 0 to 255.
    QCOMPARE(m_unit->dumpLinesSent(), 256);
    QCOMPARE(m_hv->Param(123).DeviceValue, QString("00FF"));
    QCOMPARE(m_hv->Param(123).EditedValue, QString("00FF"));
    // A parameter the unit never set shows as four zeros.
    QCOMPARE(m_hv->Param(255).DeviceValue, QString("0000"));
    // After the dump come RUN:1 to RUN:6; the refused RUN:3 does not stop the rest.
    QCOMPARE(commands(), QStringList({"UID:", "SER:", "VER:", "BSV:", "SET:", "RDP:", "RUN:1", "RUN:2", "RUN:3",
                                      "RUN:4", "RUN:5", "RUN:6"}));
    // The refusal of RUN:3 is reported in a dialog.
    QCOMPARE(shown, QString("The device has responded with 'ERR:'."));
    QCOMPARE(m_hv->DeviceSetName(2), QString("PHONE-IN"));   // replies are read upper-cased
    // The refused set keeps no name.
    QCOMPARE(m_hv->DeviceSetName(3), QString());
    QCOMPARE(m_hv->DeviceSetName(6), QString("SPARE"));
    QVERIFY(runUntil([this] { return !m_hv->ParamPanel->isHidden(); }, 1000));
}

void TestHVK31::restartMidDump()
{
    attachUnit();
    m_unit->params[10] = 0x1234;
    openOnClock();
    m_unit->dumpClock = [this] { return m_clock->now(); };
    QVERIFY(identifiedOnClock());
    m_hv->Settings1->trigger();
    // Waits until part of the dump has arrived, so the restart falls in the middle of it.
    QVERIFY(runUntil([this] { m_unit->pumpDump(); return m_unit->dumpLinesSent() > 40; }, 10000));
    QCOMPARE(m_hv->Param(10).DeviceValue, QString("1234"));
    m_unit->clearRecords();
    // The unit announces a restart; the panel drops its identification and resets the values
    // already read.
    m_unit->sendInit();
    QVERIFY(runUntil([this] { return !m_hv->engine()->identified(); }, 1000));
    QCOMPARE(m_hv->lblStatus->text(), QString("N/A"));
    // After the reset, the value reads "0", not the four-digit form the dump shows.
    QCOMPARE(m_hv->Param(10).DeviceValue, QString("0"));
    QVERIFY(m_hv->engine()->queue().isEmpty() || m_hv->engine()->queue().first() == "UID:");
    // The restarted unit is identified again and reports its state.
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_hv->lblStatusDesc->text(), QString("ON HOOK"));
    // Since clearRecords, the commands begin with the identification chain again.
    QCOMPARE(commands().mid(0, 4), QStringList({"UID:", "SER:", "VER:", "BSV:"}));
    QVERIFY(m_hv->engine()->isOpen());
}

// ---------------------------------------------------------------- phone book

void TestHVK31::bookRowsDialAndEdit()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QCOMPARE(m_hv->Rows[1].desc->text(), QString("Studio 2"));
    QVERIFY(!m_hv->btnDown->isHidden());
    click(m_hv->btnDown);
    QCOMPARE(m_hv->Rows[2].desc->text(), QString("Weather"));
    // A second Down at the end leaves the rows where they were.
    click(m_hv->btnDown);   // at the end already
    QCOMPARE(m_hv->RowEntry(1), 1);
    click(m_hv->btnUp);

    // A row click on hook puts its number into the entry and selects it.
    QTest::mouseClick(m_hv->Rows[1].desc, Qt::LeftButton);
    QCOMPARE(m_hv->edtNumber->text(), QString("101"));
    QVERIFY(!m_hv->Rows[1].arrow->isHidden());
    QCOMPARE(m_hv->BookNewBtn->Caption(), QString("Edit"));
    // Dials 101, the only TEL: in the final command check.
    click(m_hv->DialDropBtn);

    // Edit it: a new description stays in place until the next reload.
    click(m_hv->BookNewBtn);
    QVERIFY(m_hv->EditingEntry());
    m_hv->Rows[1].edtDesc->setText("Alpha desk");
    click(m_hv->BookNewBtn);
    QVERIFY(!m_hv->EditingEntry());
    QCOMPARE(m_hv->Rows[1].desc->text(), QString("Alpha desk"));
    QVERIFY(fileBytes(bookPath()).contains("[Entry1]\r\nName=Alpha desk\r\nNumber=101"));

    // Add one: the book is read again, sorted.
    click(m_hv->BookNewBtn);
    QVERIFY(m_hv->AddingEntry());
    m_hv->Rows[0].edtDesc->setText("Bureau");
    m_hv->Rows[0].edtBook->setText("+44,5");
    click(m_hv->BookNewBtn);
    QVERIFY(!m_hv->AddingEntry());
    QCOMPARE(m_hv->Book().count(), 5);
    // The reload sorts by name, so Alpha desk and Bureau come first.
    QCOMPARE(m_hv->Rows[0].desc->text(), QString("Alpha desk"));
    QCOMPARE(m_hv->Rows[1].desc->text(), QString("Bureau"));

    // Another panel's addition arrives with the next age check.
    const QString book = bookPath();
    QByteArray file = fileBytes(book);
    file += "[Entry5]\r\nName=Archive\r\nNumber=999\r\n";
    // The new file is written beside the book and then renamed over it.
    QVERIFY(writeBytes(book + ".new", file));
    QVERIFY(QFile::remove(book));
    QVERIFY(QFile::rename(book + ".new", book));
    // Just over 15 s passes, enough for the next age check to read the book again.
    QVERIFY(m_clock->run(15100));
    QCOMPARE(m_hv->Book().count(), 6);
    QCOMPARE(m_hv->Rows[1].desc->text(), QString("Archive"));
    // Editing the book sends nothing to the unit; the only command besides identification is the
    // earlier dial.
    QCOMPARE(commands(), QStringList({"UID:", "SER:", "VER:", "BSV:", "TEL:101"}));
}

void TestHVK31::deleteAsksFirst()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QTest::mouseClick(m_hv->Rows[2].number, Qt::LeftButton);   // Traffic, 102
    QVERIFY(!m_hv->Rows[2].arrow->isHidden());
    // Cancel keeps it; OK deletes it, and the book is read again without it.
    for (const char* answer : {"CancelBtn", "OKBtn"}) {
        QString question;
        onNextModal([&](QWidget* box) {
            question = box->findChild<QLabel*>("Label2")->text();
            press(box, answer);
        });
        click(m_hv->BookDeleteBtn);
        QCOMPARE(question, QString("Are you sure?"));
    }
    // Traffic is gone, Weather moves up into row 2, the entry closes, and with three entries Down
    // is hidden.
    QCOMPARE(m_hv->Book().count(), 3);
    QCOMPARE(m_hv->Rows[2].desc->text(), QString("Weather"));
    QVERIFY(m_hv->edtNumber->isHidden());
    QVERIFY(!fileBytes(bookPath()).contains("Traffic"));
    QVERIFY(m_hv->btnDown->isHidden());
}

void TestHVK31::emptyRowSelectsNothing()
{
    QVERIFY(writeBytes(bookPath(), bookOf({"Only"})));
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(m_hv->btnDown->isHidden());
    // A row with no entry maps to −1.
    QCOMPARE(m_hv->RowEntry(2), -1);
    // Clicking the empty row selects nothing: the button stays New and the number entry stays
    // hidden.
    QTest::mouseClick(m_hv->Rows[1].panel, Qt::LeftButton);
    QCOMPARE(m_hv->BookNewBtn->Caption(), QString("New"));
    QCOMPARE(m_hv->EditRow(), 0);
    QVERIFY(m_hv->edtNumber->isHidden());
    // "New" then starts a new entry; OK with both fields adds it, entry 0 stays.
    click(m_hv->BookNewBtn);
    QVERIFY(m_hv->AddingEntry());
    m_hv->Rows[0].edtDesc->setText("Second");
    m_hv->Rows[0].edtBook->setText("200");
    click(m_hv->BookNewBtn);
    QCOMPARE(m_hv->Book().entry(0).Name, QString("Only"));
    QCOMPARE(m_hv->Book().entry(0).Number, QString("100"));
    QCOMPARE(m_hv->Book().entry(1).Name, QString("Second"));
}

void TestHVK31::fullBookTakesNoMore()
{
    QStringList names;
    // Zero-padded names, for example "Entry 007"; the book must then hold 255 entries.
    for (int i = 0; i < PhoneBook::kEntries; ++i) names << QString("Entry %1").arg(i, 3, 10, QChar('0'));
    QVERIFY(writeBytes(bookPath(), bookOf(names)));
    openOnClock();
    QCOMPARE(m_hv->Book().count(), 255);
    QString message;
    onNextModal([&](QWidget* box) {
        message = box->findChild<QLabel*>("Label2")->text();
        // The dialog offers only Cancel.
        QVERIFY(box->findChild<QWidget*>("OKBtn")->isHidden());
        press(box, "CancelBtn");
    });
    click(m_hv->BookNewBtn);
    m_hv->Rows[0].edtDesc->setText("One too many");
    m_hv->Rows[0].edtBook->setText("1");
    click(m_hv->BookNewBtn);
    QCOMPARE(message, QString("Maximum number of entries already reached!"));
    // After the refusal, no entry is being added and the file is unchanged.
    QVERIFY(!m_hv->AddingEntry());
    QCOMPARE(m_hv->Book().count(), 255);
    QVERIFY(!fileBytes(bookPath()).contains("One too many"));
}

void TestHVK31::refusedAlternativeIsShown()
{
    // A relative path leading out of the data folder is refused, and the local entries are used.
    QVERIFY(writeBytes(bookPath(), bookOf({"Local"}) + "[Alternative]\r\nPhoneBook=../../launcher.ini\r\n"));
    openOnClock();
    QCOMPARE(m_hv->lblBookFile->text(), QString("Alternative refused: ../../launcher.ini"));
    QCOMPARE(m_hv->Rows[0].desc->text(), QString("Local"));
    // An absolute path in the test temp folder is accepted once the next age check reads the book.
    const QString shared = QDir(qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath())).filePath("shared-book.ini");
    QVERIFY(writeBytes(shared, bookOf({"Shared"})));
    QVERIFY(writeBytes(bookPath(), bookOf({"Local"}) + "[Alternative]\r\nPhoneBook=" + shared.toUtf8() + "\r\n"));
    QVERIFY(m_clock->run(15100));
    QCOMPARE(m_hv->lblBookFile->text(), "Alternative: " + shared);
    QCOMPARE(m_hv->Rows[0].desc->text(), QString("Shared"));
    // Going back to the default book drops the Alternative section from the file.
    m_hv->DefaultPhoneBook1->trigger();
    QCOMPARE(m_hv->Rows[0].desc->text(), QString("Local"));
    QVERIFY(!fileBytes(bookPath()).contains("Alternative"));
    QFile::remove(shared);
}

void TestHVK31::screenshots()
{
    // Longer names so the shots exercise the text-fit check.
    QVERIFY(writeBytes(bookPath(), bookOf({"Newsroom", "Outside Broadcast Van", "Studio 2 Talkback", "Traffic Desk"})));
    openOnClock({"model=HVK-41W"});
    QVERIFY(identifiedOnClock());
    QVERIFY(m_clock->run(300));
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    VOK_VERIFY_TEXT_FITS(m_panel);
    if (!dir.isEmpty()) m_panel->grab().save(dir + "/hvk31-onhook.png");
    QTest::mouseClick(m_hv->Rows[1].desc, Qt::LeftButton);
    click(m_hv->DialDropBtn);
    QVERIFY(runUntil([this] { return m_unit->countReceived("TEL:") == 1; }, 3000));
    m_unit->answer();
    QVERIFY(runUntil([this] { return m_hv->lblStatus->text() == "04"; }, 3000));
    // Runs past a minute of call time in 500 ms steps before the call shot.
    QVERIFY(m_clock->run(65000, 500));
    VOK_VERIFY_TEXT_FITS(m_panel);
    if (!dir.isEmpty()) m_panel->grab().save(dir + "/hvk31-call.png");
    m_hv->DeviceInformation1->trigger();
    QVERIFY(m_clock->run(300));
    // The device information view hides the dial pad.
    QVERIFY(m_hv->DialPanel->isHidden());
    VOK_VERIFY_TEXT_FITS(m_panel);
    if (!dir.isEmpty()) m_panel->grab().save(dir + "/hvk31-deviceinfo.png");
}

VOK_TEST_MAIN(TestHVK31)

} // namespace tst_hvk31

#include "tst_hvk31.moc"
