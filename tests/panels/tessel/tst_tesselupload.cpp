// The TESSEL panel's three uploads against the simulated monitor over a
// pseudo-terminal, on a hand-driven clock: the main firmware's lines with
// CR LF 150 ms apart and the lines the unit must not get left out; a refusal
// and a "No" to the name question; the expansion card's lines at 57600 baud
// with their one-byte answers, three errors or ten silent reads ending it,
// then 19200 and the port closed; the Dolby decoder as one *.mod file or a
// folder of five, the bytes on the wire equal to the files, a second ready
// ignored, a missing file, an announcement never answered and a verdict that
// never comes. The rules behind them as tables.
#include "panels/tessel/tesselupload.h"
#include "tesselfixture.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "platform/store/registry.h"
#include "link/serialtransport.h"
#include "sim/ptyport.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_tesselupload {

using serial1_test::onNextModal;
using serial1_test::press;

namespace {

// Checks TesselUploads' rules directly and runs the main firmware, expansion card and Dolby
// uploads end to end through the fixture. Before each button click, the test sets the simulated
// unit's behaviour: its answers, error positions, silent reads and verdicts. File dialogs, folder
// dialogs and message boxes are answered by onNextModal callbacks. A modal that opens inside the
// click must be registered before the click, while one that only appears as the clock runs may be
// registered after it. normalUnit records timed traffic into m_log, and txTimes and the timing
// checks read it back. Test files come from the temporary directory, and binaryOf fills buffers
// with seeded pseudo-random bytes, so each file's content is repeatable.
QByteArray binaryOf(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : data) c = char(gen.bounded(256));
    return data;
}

// Answers the next folder dialog with folder.
void chooseFolder(const QString& folder)
{
    // The dialog checks run inside the callback, so a wrong modal fails the test the moment it
    // opens, before OK is pressed.
    onNextModal([folder](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->objectName(), QString("FolderDialog"));
        QCOMPARE(dlg->windowTitle(), QString("Select directory containing Dolby update files"));
        dlg->setDirectory(folder);
        press(dlg, "OK");
    });
}

// Closes the next panel message, noting its category.
void answerMessage(QString* category)
{
    onNextModal([category](QWidget* box) {
        *category = box->findChild<QLabel*>("Label1")->text();
        press(box, "OKBtn");
    });
}

QString registryValue(const char* value)
{
    // Reads the current user's TESSEL firmware key. A key that cannot be opened gives an empty
    // string, so a missing key looks the same as a missing value.
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\TESSEL\\firmware"))) return {};
    return reg.ReadString(QLatin1String(value));
}

} // namespace

class TestTesselUpload : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    void initTestCase() { setUpHome(); }
    void init()
    {
        // Each test gets a fresh port 58, and must have a usable temporary directory for its
        // files.
        freshPort(58);
        QVERIFY(m_files.isValid());
    }
    void cleanup() { closeAll(); }

    // Rules.
    void skipRule_data();
    void skipRule();
    void progressText_data();
    void progressText();
    void dolbyRules();

    // Main firmware.
    void firmwareLinesOnTheWire();
    void firmwareRefused();
    void noToTheNameQuestion();
    void unansweredStartGivesUp();
    void notFirmwareTextRefused();

    // Expansion card.
    void expansionCard_data();
    void expansionCard();
    void expansionPortWillNotReopen();
    void typedStartsTransferNothing();

    // Dolby decoder.
    void dolbyModuleFile();
    void dolbyFolderOfFive();
    void dolbyFolderMissingAFile();
    void dolbyUnansweredAnnouncement();
    void dolbyVerdictLost();
    void dolbyRefusedStopsTheSet();
    void screenshotUploading();

private:
    // A unit in normal communication with the System page shown.
    bool normalUnit(const QStringList& options);
    QString writeText(const QString& name, const QByteArray& text);
    QString writeBinary(const QString& dir, const QString& name, const QByteArray& data);
    // Emitting clicked directly skips the mouse event, so the button's visibility or position on
    // screen does not get in the way.
    void click(TzcFancyButton* b) { emit b->clicked(); }
    QStringList txTimes(const QStringList& lines) const;

    // Holds each test's firmware files. Its paths are what the registry checks expect to see
    // remembered.
    QTemporaryDir m_files;
};

// ---------------------------------------------------------------- helpers

bool TestTesselUpload::normalUnit(const QStringList& options)
{
    openOnClock(options);
    // Traffic noting starts before normal communication, so m_log also holds the start-up lines.
    serial1_test::noteTraffic(this, m_clock.get(), m_t->engine(), m_t->upload(), &m_log);
    if (!normalOnClock()) return false;
    m_t->PageControl->setCurrentWidget(m_t->Misc);
    // After the System page is shown, the clock runs 300 ms more. A failed start-up returns false
    // before the page is touched.
    return m_clock->run(300);
}

QString TestTesselUpload::writeText(const QString& name, const QByteArray& text)
{
    const QString path = m_files.filePath(name);
    // Gives an empty path when the file could not be written.
    return serial1_test::writeFile(path, text) ? path : QString();
}

QString TestTesselUpload::writeBinary(const QString& dir, const QString& name, const QByteArray& data)
{
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    return serial1_test::writeFile(path, data) ? path : QString();
}

QStringList TestTesselUpload::txTimes(const QStringList& lines) const
{
    QStringList out;
    // Keeps the log's order, so a line sent twice appears twice, each entry as "line @ms".
    for (const auto& [at, what] : m_log)
        if (lines.contains(what)) out << QString("%1 @%2").arg(what).arg(at);
    return out;
}

// ---------------------------------------------------------------- rules

void TestTesselUpload::skipRule_data()
{
    // These rows pin the rule down. A line is skipped when its first lower-case 'f' is the fourth
    // character and the fifth character is the first 8 or the first 9 in the line. "a9cf8" is
    // skipped because its first 8 is fifth, even with a 9 before it. "a8cf8" is sent because its
    // first 8 is second.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("f8 at 4 and 5") << QByteArray(":10f8000102") << true;
    QTest::newRow("f9 at 4 and 5") << QByteArray("abcf9") << true;
    QTest::newRow("first 9 at 5, an 8 later") << QByteArray("xyzf98") << true;
    QTest::newRow("first 8 at 5, a 9 before it") << QByteArray("a9cf8") << true;
    QTest::newRow("an 8 earlier: first 8 at 2") << QByteArray("a8cf8") << false;
    QTest::newRow("an f earlier: first f at 1") << QByteArray("fbcf8") << false;
    QTest::newRow("upper-case F") << QByteArray("abcF8") << false;
    QTest::newRow("f at 4, 7 at 5") << QByteArray("abcf7") << false;
    QTest::newRow("too short") << QByteArray("abcf") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestTesselUpload::skipRule()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, skipped);
    QCOMPARE(TesselUploads::SkipsFirmwareLine(line), skipped);
}

void TestTesselUpload::progressText_data()
{
    // remaining is in bytes and rate in bits per second. 6000 bytes at 4800 bps is 48000 bits, or
    // 10 seconds. 100000 bytes at 12345 bps is 64.8 seconds, cut down to 1 min 4 seconds. A rate
    // of 0 gives "..." in place of the time.
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<QString>("text");
    QTest::newRow("no rate yet") << qint64(0) << qint64(5000) << "Uploading... (0 bps). ...";
    QTest::newRow("seconds") << qint64(4800) << qint64(6000) << "Uploading... (4,800 bps). 0 min 10 seconds remaining.";
    QTest::newRow("minutes, cut down") << qint64(12345) << qint64(100000)
                                       << "Uploading... (12,345 bps). 1 min 4 seconds remaining.";
    QTest::newRow("nothing left") << qint64(960) << qint64(0) << "Uploading... (960 bps). 0 min 0 seconds remaining.";
}

void TestTesselUpload::progressText()
{
    QFETCH(qint64, rate);
    QFETCH(qint64, remaining);
    QFETCH(QString, text);
    QCOMPARE(TesselUploads::ProgressText(rate, remaining), text);
}

void TestTesselUpload::dolbyRules()
{
    // The size goes out as eight upper-case hex digits: 74565 is 0x12345, so it reads "00012345".
    QCOMPARE(TesselUploads::DolbyAnnouncement(1, 1, 74565), QString("UPD:1,1,00012345"));
    QCOMPARE(TesselUploads::DolbyAnnouncement(3, 5, 0xABCDEF12LL), QString("UPD:3,5,ABCDEF12"));
    // Firmware number, card type, card version: a folder or one file.
    QVERIFY(TesselUploads::DolbyNeedsFolder(314, 2, 500));
    QVERIFY(!TesselUploads::DolbyNeedsFolder(315, 2, 420));
    QVERIFY(!TesselUploads::DolbyNeedsFolder(315, 1, 420));
    QVERIFY(TesselUploads::DolbyNeedsFolder(315, 2, 419));
    QVERIFY(TesselUploads::DolbyNeedsFolder(400, 4, 500));
    // The verdict wait is at least 30 s even for zero bytes, and it grows with the size.
    QVERIFY(TesselUploads::DolbyVerdictMs(0) >= 30000);
    QVERIFY(TesselUploads::DolbyVerdictMs(1000000) > TesselUploads::DolbyVerdictMs(1000));
}

// ---------------------------------------------------------------- main firmware

void TestTesselUpload::firmwareLinesOnTheWire()
{
    QVERIFY(normalUnit({"model=430"}));
    // LF line ends; two lines the unit must not get.
    QByteArrayList lines;
    // Twenty lines, ":10" followed by 1000 to 1019 and then "00AA". None holds an 'f', so all
    // would be sent until three are replaced.
    for (int i = 0; i < 20; ++i) lines << QByteArray(":10") + QByteArray::number(1000 + i) + "00AA";
    lines[3] = ":10f8000102";
    lines[11] = ":10f9FFFF";
    lines[12] = ":18f8000102";   // the first 8 stands earlier: sent
    // Lines are joined with LF only, so the CR LF checked below is added by the upload.
    const QString path = writeText("TesMain_v320.dwn", lines.join('\n') + '\n');
    serial1_test::chooseFirmwareFile(path);
    click(m_t->UpdateFileButton);
    QVERIFY(m_t->uploading());
    QCOMPARE(m_t->commState(), 3);
    // The path is remembered in the registry as soon as the upload starts, before any line is
    // sent.
    QCOMPARE(registryValue("last_firmware"), path);
    const qint64 start = m_clock->now();
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 10000));

    QByteArrayList expected = lines;
    // Index 11 is removed before index 3, so index 3 still points at its line.
    expected.removeAt(11);
    expected.removeAt(3);
    QCOMPARE(m_unit->firmwareLines, expected);
    // Every line as it went out: CR LF, one write each.
    for (const SimUnit::ReceivedLine& r : m_unit->received())
        if (expected.contains(r.text)) QCOMPARE(r.raw, r.text + "\r\n");
    // 150 ms apart, the skipped lines taking no time.
    QStringList sent;
    for (const QByteArray& l : expected) sent << QString::fromLatin1(l);
    const QStringList times = txTimes(sent);
    // Twenty lines minus the two skipped leaves 18 timestamps.
    QCOMPARE(times.size(), 18);
    qint64 first = -1;
    for (int i = 0; i < times.size(); ++i) {
        const qint64 at = times[i].section('@', 1).toLongLong();
        if (first < 0) first = at;
        // The i-th sent line goes out 150·i ms after the first, so a skipped line leaves no 150 ms
        // gap.
        QCOMPARE(at - first, qint64(150 * i));
    }
    QVERIFY(first - start < 1000);
    QCOMPARE(m_t->findChild<QLabel*>("lblUploadFile")->text(), QString("Upload Complete"));
    QVERIFY(!m_t->findChild<QWidget*>("pbFileProgress")->isVisible());
    QVERIFY(!m_t->engine()->queue().contains("DWN:"));
    // After a successful upload the Connect/Disconnect button stays disabled.
    QVERIFY(!m_t->C_DButton->isEnabled());
    // The polls come back.
    m_unit->clearRecords();
    // Records are cleared first, so the SRQ: that is found must come from polling after the
    // upload.
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0; }, 2000));
}

void TestTesselUpload::firmwareRefused()
{
    QVERIFY(normalUnit({"model=430"}));
    // With Nak the unit refuses the start. The message only appears as the clock runs, which is
    // why answerMessage is registered after the click.
    m_unit->uploadAnswer = TesselUnit::Answer::Nak;
    serial1_test::chooseFirmwareFile(writeText("TESMAIN1.DWN", ":1000\r\n:2000\r\n"));
    click(m_t->UpdateFileButton);
    QVERIFY(!m_t->C_DButton->isEnabled());
    QString category;
    answerMessage(&category);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 3000));
    QCOMPARE(category, QString("You have attempted to upload new firmware."));
    QVERIFY(m_t->C_DButton->isEnabled());
    QVERIFY(!m_t->engine()->queue().contains("DWN:"));
    QCOMPARE(m_unit->firmwareLines, QByteArrayList{});
    // The refusal leaves comm state 4.
    QCOMPARE(m_t->commState(), 4);
}

void TestTesselUpload::noToTheNameQuestion()
{
    QVERIFY(normalUnit({"model=430"}));
    const QString path = writeText("other.dwn", ":1000\n");
    serial1_test::chooseFirmwareFile(path);
    QString question;
    // The question is asked inside the click, so its answer must be in place first. "No" declines,
    // and a missing Qt label is recorded as "?".
    onNextModal([&question](QWidget* box) {
        question = box->findChild<QLabel*>("qt_msgbox_label") ? box->findChild<QLabel*>("qt_msgbox_label")->text()
                                                              : QString("?");
        press(box, "No");
    });
    m_unit->clearRecords();
    click(m_t->UpdateFileButton);
    QVERIFY(question.startsWith("other.dwn has a non-standard file name.\n\rQuarvel update files for this device "
                                "start with 'TesMain'."));
    QVERIFY(!m_t->uploading());
    QCOMPARE(m_t->commState(), 4);
    // Remembered all the same, the polls go on and the buttons come back.
    QCOMPARE(registryValue("last_firmware"), path);
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0 && m_t->UpdateFileButton->isEnabled(); },
                              2000));
    QCOMPARE(m_unit->countReceived("DWN:"), 0);
}

void TestTesselUpload::unansweredStartGivesUp()
{
    QVERIFY(normalUnit({"model=430"}));
    // With Silent, the start is never answered.
    m_unit->uploadAnswer = TesselUnit::Answer::Silent;
    serial1_test::chooseFirmwareFile(writeText("TESMAIN2.dwn", ":1000\n"));
    m_unit->clearRecords();
    click(m_t->UpdateFileButton);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 120000, 250));
    // Sent, then again after each time-out up to the cap; then given up.
    QCOMPARE(m_unit->countReceived("DWN:"), 11);
    QCOMPARE(m_t->findChild<QLabel*>("lblUploadFile")->text(), QString("Upload Failed"));
    QVERIFY(m_t->C_DButton->isEnabled());
    QVERIFY(!m_t->engine()->queue().contains("DWN:"));
}

void TestTesselUpload::notFirmwareTextRefused()
{
    // Checked before anything is sent: a NUL (a binary chosen by mistake).
    QVERIFY(normalUnit({"model=430", "card=1", "ebv=4.2.0"}));
    serial1_test::chooseFirmwareFile(writeText("PV_HD_x.dwn", QByteArray(":1000\n:20", 10) + QByteArray(1, '\0') + "0\n"));
    QString error;
    onNextModal([&error](QWidget* box) {
        error = box->findChild<QLabel*>("qt_msgbox_label") ? box->findChild<QLabel*>("qt_msgbox_label")->text() : "?";
        press(box, "OK");
    });
    m_unit->clearRecords();
    click(m_t->UpdateFpgaButton);
    QVERIFY2(error.startsWith("PV_HD_x.dwn is not a firmware file: line 2"), qPrintable(error));
    QVERIFY(!m_t->uploading());
    QVERIFY(m_clock->run(1000));
    QCOMPARE(m_unit->countReceived("UPX:"), 0);
}

// ---------------------------------------------------------------- expansion card

void TestTesselUpload::expansionCard_data()
{
    // errorsAt lists 1-based attempts that the unit answers with 'E'. silentFrom is the attempt
    // from which it stops answering, and noise holds other bytes it sends. attempts counts every
    // line the unit heard, resends included.
    QTest::addColumn<QList<int>>("errorsAt");    // attempts answered 'E'
    QTest::addColumn<int>("silentFrom");         // 0: always answered
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<int>("attempts");           // lines the unit heard
    QTest::addColumn<bool>("ok");
    QTest::newRow("every line accepted") << QList<int>{} << 0 << QByteArray() << 6 << true;
    // Errors at attempts 2 and 5 each cost one resend, so 6 lines plus 2 gives 8 heard.
    QTest::newRow("two errors, lines sent again") << QList<int>{2, 5} << 0 << QByteArray() << 8 << true;
    QTest::newRow("other bytes ignored") << QList<int>{} << 0 << QByteArray("x\r") << 6 << true;
    // Errors are counted over the whole upload, not per line. Attempt 1 fails on the first line,
    // and attempts 3 and 4 fail on the second, so the third error ends it after 4 heard.
    QTest::newRow("the third error on another line") << QList<int>{1, 3, 4} << 0 << QByteArray() << 4 << false;
    // From attempt 3 on the unit is silent. Three lines are heard, and ten unanswered reads end
    // the upload.
    QTest::newRow("ten silent reads") << QList<int>{} << 3 << QByteArray() << 3 << false;
}

void TestTesselUpload::expansionCard()
{
    QFETCH(QList<int>, errorsAt);
    QFETCH(int, silentFrom);
    QFETCH(QByteArray, noise);
    QFETCH(int, attempts);
    QFETCH(bool, ok);
    QVERIFY(normalUnit({"model=430", "card=1", "ebv=4.2.0"}));
    m_unit->fpgaErrorsAt = errorsAt;
    m_unit->fpgaSilentFrom = silentFrom;
    m_unit->fpgaNoise = noise;
    // Six S-records. The last one, the S9 record, must also be the last line heard.
    QByteArrayList lines{"S00600004844521B", "S1130000285F245F2212226A000424290008237C2A", "S11300100002000800082629001853812341001813",
                         "S113002041E900084E42234300182342000824A952", "S107003000144ED492", "S9030000FC"};
    serial1_test::chooseFirmwareFile(writeText("PV_HD_card.dwn", lines.join("\n")));
    click(m_t->UpdateFpgaButton);
    QCOMPARE(m_t->commState(), 6);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 10000));
    QCOMPARE(m_unit->fpgaLines.size(), attempts);
    QCOMPARE(m_unit->fpgaWrongRate, 0);   // every line at 57600 baud
    if (ok) {
        // With resends allowed, the distinct lines heard must be exactly the six.
        QCOMPARE(QSet<QByteArray>(m_unit->fpgaLines.begin(), m_unit->fpgaLines.end()).size(), lines.size());
        QCOMPARE(m_unit->fpgaLines.last(), lines.last());
    }
    // Back at 19200 baud, the port closed, the result on the state line.
    QCOMPARE(m_pty->lineSettings().baud, 19200);
    QVERIFY(!m_t->engine()->isOpen());
    QCOMPARE(m_t->CurrentStateLabel->text(),
             ok ? QString("Upload complete. Please cycle power on unit before connecting")
                : QString("Upload failed. Please cycle power on unit before connecting"));
    QVERIFY(!m_t->engine()->queue().contains("UPX:"));
    QCOMPARE(registryValue("last_FPGA"), m_files.filePath("PV_HD_card.dwn"));
    // The line stays while the port is closed.
    QVERIFY(m_clock->run(1000));
    QVERIFY(m_t->CurrentStateLabel->text().endsWith("Please cycle power on unit before connecting"));
    if (silentFrom) {
        // Ten reads of 200 ms after the last line heard.
        qint64 lastTx = 0;
        for (const auto& [at, what] : m_log)
            if (what == QString::fromLatin1(lines.at(silentFrom - 1))) lastTx = at;
        qint64 closed = 0;
        for (const auto& [at, what] : m_log)
            if (what == "closed" && at > lastTx) closed = closed ? closed : at;
        // Ten 200 ms reads make 2000 ms. The window allows up to 50 ms beyond that.
        QVERIFY2(closed - lastTx >= 2000 && closed - lastTx <= 2050, qPrintable(QString::number(closed - lastTx)));
    }
}

void TestTesselUpload::expansionPortWillNotReopen()
{
    QVERIFY(normalUnit({"model=430", "card=1", "ebv=4.2.0"}));
    // The port goes away as the card is told to listen: it cannot be opened again.
    connect(m_unit, &SimUnit::lineReceived, this, [this](const QString& line) {
        // The port's COM registration is removed the moment UPX: reaches the unit, so reopening at
        // the card's rate fails.
        if (line == "UPX:") PtyPort::removeComPortEnvironment(m_comNumber);
    });
    serial1_test::chooseFirmwareFile(writeText("PV_HD_card.dwn", "S1130000\nS9030000FC\n"));
    click(m_t->UpdateFpgaButton);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 10000));
    // The registration is restored only after the upload has ended, so the later Connect can open
    // the port.
    m_pty->registerAsCom(m_comNumber);
    QCOMPARE(m_unit->fpgaLines.size(), 0);
    // No record reached the card, and the link's settings are back at 19200.
    QCOMPARE(m_t->serialLink()->serial()->settings().baud, br19200);
    QCOMPARE(m_t->CurrentStateLabel->text(), QString("Upload failed. Please cycle power on unit before connecting"));
    QVERIFY(!m_t->engine()->queue().contains("UPX:"));
    // The user connects again at the unit's own rate.
    QVERIFY(m_clock->run(500));
    click(m_t->C_DButton);
    QVERIFY(m_clock->runUntil([this] { return m_t->engine()->isOpen(); }, 2000));
    QCOMPARE(m_pty->lineSettings().baud, 19200);
}

void TestTesselUpload::typedStartsTransferNothing()
{
    // In factory mode the debug line may send the starts; with no file
    // chosen the unit's "ACK:" settles them and nothing else happens.
    openOnClock({"model=430", "card=1", "ebv=4.2.0"}, true);
    QVERIFY(normalOnClock());
    // The start is queued by hand, with no file chosen.
    m_t->QueueCommand("UPX:");
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("UPX:") == 1 && m_t->engine()->queue().isEmpty(); },
                              3000));
    // Not switched to the card's rate, no transfer, no result.
    QVERIFY(m_t->engine()->isOpen());
    QCOMPARE(m_pty->lineSettings().baud, 19200);
    QCOMPARE(m_t->commState(), 4);
    // No card transfer was started.
    QVERIFY(!m_t->uploads()->fpgaRunning());
}

// ---------------------------------------------------------------- Dolby decoder

void TestTesselUpload::dolbyModuleFile()
{
    QVERIFY(normalUnit({"model=430", "card=2", "ebv=4.2.0", "ver=3.20"}));
    m_unit->dolbyDoubleReady = true;   // a second ready while it programs is no news
    // 74565 bytes is 0x12345, so the one announcement is expected as UPD:1,1,00012345.
    const QByteArray data = binaryOf(74565, 1);
    const QString path = writeBinary(m_files.path(), "CAT1100_v2.mod", data);
    serial1_test::chooseFirmwareFile(path);
    click(m_t->UpdateDolbyButton);
    // The Dolby upload runs in comm state 7.
    QCOMPARE(m_t->commState(), 7);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 60000, 50));
    QCOMPARE(m_unit->dolbyAnnouncements, QStringList{"UPD:1,1,00012345"});
    QCOMPARE(m_unit->dolbyBytes.size(), data.size());
    QVERIFY(m_unit->dolbyBytes == data);
    QCOMPARE(m_t->commState(), 4);
    QCOMPARE(m_t->uploads()->Label43->text(), QString("74565 bytes"));
    QCOMPARE(registryValue("last_Dolby"), path);
    // The decoder's version is read again.
    const auto ddvSent = [this] {
        // m_log already holds the start-up DDV:, so a count above one shows the version was read
        // again after the upload.
        return std::count_if(m_log.begin(), m_log.end(), [](const auto& note) { return note.second == "DDV:"; });
    };
    QVERIFY(m_clock->runUntil([&] { return ddvSent() > 1; }, 3000));
    // Offered again next time.
    QString offered;
    // The file dialog opens inside the click, so this answer must be registered first. Cancel
    // leaves nothing uploading, in comm state 2.
    onNextModal([&offered](QWidget* dlg) {
        offered = dlg->findChild<QLineEdit*>("fileNameEdit")->text();
        press(dlg, "Cancel");
    });
    click(m_t->UpdateDolbyButton);
    QCOMPARE(offered, QString("CAT1100_v2.mod"));
    QVERIFY(!m_t->uploading());
    QCOMPARE(m_t->commState(), 2);
}

void TestTesselUpload::dolbyFolderOfFive()
{
    QVERIFY(normalUnit({"model=430", "card=2", "ebv=5.0.0", "ver=3.14"}));
    const QString dir = m_files.filePath("five");
    QByteArray all;
    QStringList announced;
    int n = 0;
    for (const QString& name : TesselUploads::DolbyFileSet()) {
        // Each file gets its own size, 1000 + 731·n, and its own seed. Announcements number the
        // files from 1 of 5: the second file is 1731 bytes, announced as UPD:2,5,000006C3.
        const QByteArray data = binaryOf(1000 + 731 * n, 10 + n);
        QVERIFY(!writeBinary(dir, name, data).isEmpty());
        all += data;
        announced << TesselUploads::DolbyAnnouncement(++n, 5, data.size());
    }
    chooseFolder(dir);
    click(m_t->UpdateDolbyButton);
    // The gauge counts on over all five files.
    QList<int> gauge;
    QVERIFY(m_clock->runUntil(
        [&] {
            const int v = m_t->uploads()->pbDolbyProgress->Value();
            // The gauge is sampled on every clock step, and only changes are kept.
            if (gauge.isEmpty() || gauge.last() != v) gauge << v;
            return !m_t->uploading();
        },
        60000, 50));
    QCOMPARE(m_unit->dolbyAnnouncements, announced);
    QVERIFY(m_unit->dolbyBytes == all);
    QCOMPARE(m_t->uploads()->pbDolbyProgress->Max(), all.size());
    QCOMPARE(gauge.last(), all.size());
    // The gauge ends at the total of all five files and never goes down, so it counts across files
    // instead of restarting for each one.
    QVERIFY(std::is_sorted(gauge.begin(), gauge.end()));
    QCOMPARE(m_t->commState(), 4);
}

void TestTesselUpload::dolbyFolderMissingAFile()
{
    QVERIFY(normalUnit({"model=430", "card=4", "ver=3.20"}));
    const QString dir = m_files.filePath("four");
    for (const QString& name : TesselUploads::DolbyFileSet())
        if (name != "cat552dsp21.bin") QVERIFY(!writeBinary(dir, name, "x").isEmpty());
    QString category;
    chooseFolder(dir);
    answerMessage(&category);
    m_unit->clearRecords();
    click(m_t->UpdateDolbyButton);
    // The missing file is reported inside the click, before anything is sent, and no announcement
    // follows.
    QCOMPARE(category, QString("This directory does not contain all of the required files."));
    QVERIFY(!m_t->uploading());
    QCOMPARE(m_t->commState(), 2);
    QVERIFY(m_clock->run(1000));
    QCOMPARE(m_unit->dolbyAnnouncements, QStringList{});
}

void TestTesselUpload::dolbyUnansweredAnnouncement()
{
    QVERIFY(normalUnit({"model=430", "card=2", "ebv=4.2.0", "ver=3.20"}));
    // With this setting no announcement is ever answered. Eleven are sent, the first plus ten
    // repeats.
    m_unit->dolbyReadyAfter = 0;
    serial1_test::chooseFirmwareFile(writeBinary(m_files.path(), "CAT1100.mod", binaryOf(300, 3)));
    click(m_t->UpdateDolbyButton);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 120000, 250));
    QCOMPARE(m_unit->dolbyAnnouncements.size(), 11);
    QCOMPARE(m_t->uploads()->lblUpdateDolby->text(), QString("Upload Failed"));
    QCOMPARE(m_t->commState(), 4);
    QVERIFY(m_t->C_DButton->isEnabled());
    // No UPD: is left in the queue after giving up.
    QVERIFY(m_t->engine()->queue().filter("UPD:").isEmpty());
}

void TestTesselUpload::dolbyVerdictLost()
{
    QVERIFY(normalUnit({"model=430", "card=2", "ebv=4.2.0", "ver=3.20"}));
    // The single verdict None means the result never arrives after programming.
    m_unit->dolbyVerdicts = {TesselUnit::Verdict::None};
    const QByteArray data = binaryOf(5000, 4);
    serial1_test::chooseFirmwareFile(writeBinary(m_files.path(), "CAT1100.mod", data));
    click(m_t->UpdateDolbyButton);
    QVERIFY(m_clock->runUntil([this] { return m_t->uploads()->lblUpdateDolby->text() == "Programming..."; }, 5000));
    const qint64 programming = m_clock->now();
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 120000, 250));
    // The wait is timed from when the label first reads "Programming...".
    const qint64 waited = m_clock->now() - programming;
    // For 5000 bytes, the wait must equal DolbyVerdictMs within 250 ms either way.
    QVERIFY2(waited >= TesselUploads::DolbyVerdictMs(data.size()) - 250
                 && waited <= TesselUploads::DolbyVerdictMs(data.size()) + 250,
             qPrintable(QString::number(waited)));
    QCOMPARE(m_t->uploads()->lblUpdateDolby->text(), QString("Upload Failed"));
    QCOMPARE(m_t->commState(), 4);
    QVERIFY(m_t->engine()->queue().filter("UPD:").isEmpty());
    // Polling again.
    m_unit->clearRecords();
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0; }, 2000));
}

void TestTesselUpload::dolbyRefusedStopsTheSet()
{
    QVERIFY(normalUnit({"model=430", "card=2", "ebv=5.0.0", "ver=3.14"}));
    // The first file is accepted and the second refused. The set stops at two announcements and
    // stays stopped for 2 s more.
    m_unit->dolbyVerdicts = {TesselUnit::Verdict::Ok, TesselUnit::Verdict::Err};
    const QString dir = m_files.filePath("err");
    for (const QString& name : TesselUploads::DolbyFileSet()) QVERIFY(!writeBinary(dir, name, binaryOf(200, 7)).isEmpty());
    chooseFolder(dir);
    QString category;
    answerMessage(&category);
    click(m_t->UpdateDolbyButton);
    QVERIFY(m_clock->runUntil([this] { return !m_t->uploading(); }, 30000, 50));
    QCOMPARE(category, QString("You have attempted to upload Dolby firmware."));
    QCOMPARE(m_unit->dolbyAnnouncements.size(), 2);
    QVERIFY(m_clock->run(2000));
    QCOMPARE(m_unit->dolbyAnnouncements.size(), 2);
    QCOMPARE(m_t->commState(), 4);
}

void TestTesselUpload::screenshotUploading()
{
    QVERIFY(normalUnit({"model=430"}));
    QByteArrayList lines;
    // 400 long lines joined by CR LF, enough that the upload is still running after 60 are heard.
    for (int i = 0; i < 400; ++i) lines << QByteArray(":10") + QByteArray::number(10000 + i) + "00AABBCCDDEEFF0011223344";
    serial1_test::chooseFirmwareFile(writeText("TESMAIN_320.dwn", lines.join("\r\n")));
    click(m_t->UpdateFileButton);
    QVERIFY(m_clock->runUntil([this] { return m_unit->firmwareLines.size() >= 60; }, 20000));
    // By then the label carries the remaining-time text from ProgressText.
    QVERIFY(m_t->findChild<QLabel*>("lblUploadFile")->text().endsWith("seconds remaining."));
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Saved only when VOK_SCREENSHOT_DIR is set. Unlike the System shot, the folder is not created
    // here.
    if (!dir.isEmpty()) QVERIFY(m_t->grab().save(dir + "/tessel-upload.png"));
}

VOK_TEST_MAIN(TestTesselUpload)
} // namespace tst_tesselupload

#include "tst_tesselupload.moc"
