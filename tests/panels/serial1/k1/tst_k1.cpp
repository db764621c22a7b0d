// The K1 panel as the launcher drives it: loaded from K1Mixer.vok, created
// through _VokDLLCreateForm, connected with a port text to a simulated K1 on
// a pseudo-terminal. Checks the bytes on the wire (command lines and raw
// firmware blocks) and what the panel shows, through objectNames only.
#include "common/modal.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "sim/models/k1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

const int kCom = 43;
const QString kBanner = QStringLiteral("Quarvel K1 - Serial USB Mixer");

using vok_test::answerModal;

// Clicks a button of the panel or of one of its dialogs, plain or skinned.
void press(QWidget* root, const QString& name)
{
    QVERIFY2(clickButtonNamed(root, name), qPrintable(name));
}

QString messageText(QWidget* box)
{
    auto* m = qobject_cast<QMessageBox*>(box);
    return m ? m->text() : QString();
}

QString tmpPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

QByteArray firmware(int size)
{
    QByteArray data;
    // Every byte value, CR, LF, NUL, XON and XOFF among them.
    for (int i = 0; i < size; ++i) data.append(char((i * 13 + i / 256) & 0xFF));
    return data;
}

QString writeFile(const QString& name, const QByteArray& data)
{
    const QString path = tmpPath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(data);
    return path;
}

// Answers the file dialog with path, then whatever questions follow with the
// given buttons in order.
void chooseFile(const QString& path, const QStringList& answers = {})
{
    answerModal([path, answers](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (answers.isEmpty()) return;
        const QString first = answers.first();
        const QStringList rest = answers.mid(1);
        answerModal([first, rest](QWidget* box) {
            press(box, first);
            if (!rest.isEmpty())
                answerModal([rest](QWidget* box2) { press(box2, rest.first()); });
        });
    });
}

} // namespace

class TestK1 : public QObject, public serial1_test::SerialPanelFixture<K1Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void identifiesAndReadsTheSettings();
    void writesSettingsAndConfiguration();
    void bootstrapUnit();
    void rebootBannerIdentifiesAgain();
    void factorySerialNumber();
    void blockUpload_data();
    void blockUpload();
    void requestPastTheEndFails();
    void announcementNotTaken_data();
    void announcementNotTaken();
    void showingAgainKeepsTheUpload();
    void fileNameQuestions();

private:
    QWidget* openPanel(bool factory = false, const QStringList& options = {});
    void click(const char* button) { press(m_panel, QLatin1String(button)); }
    // Identified, settings read, and polling.
    bool waitForPolling(int timeoutMs = 15000);
    QString currentPage() { return part<QTabWidget>("MainPageControl")->currentWidget()->objectName(); }
};

void TestK1::initTestCase()
{
    loadPlugin("K1Mixer.vok");
    vok_test::installModalWatchdog();
}

void TestK1::init()
{
    vok_test::modalFailures().clear();
    openPort(kCom);
}

void TestK1::cleanup()
{
    serial1_test::closeModals();
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
    tearDown();
}

QWidget* TestK1::openPanel(bool factory, const QStringList& options)
{
    SimModelOptions o;
    o.extra = options;
    attachUnit(o);
    return createPanel("Studio 2 Mixer", factory);
}

bool TestK1::waitForPolling(int timeoutMs)
{
    const int before = m_unit->countReceived("SRQ:");
    return QTest::qWaitFor([&] { return m_unit->countReceived("SRQ:") > before; }, timeoutMs);
}

void TestK1::pluginTables()
{
    int32_t io = -1;
    QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
    QCOMPARE(io, 1);
    io = 0;
    for (auto selector : {uiUnitID, uiDescription, uiProductName})
        QCOMPARE(QByteArray(m_unitId(selector, &io)), QByteArray("K1-MIXER"));
}

void TestK1::identifiesAndReadsTheSettings()
{
    QVERIFY(openPanel());
    QCOMPARE(text("CurrentStateLabel"), QString("Attempting to connect..."));
    QVERIFY(waitForPolling());
    // The chain, one line at a time with CR LF, then the polls.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nRSU:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(text("Status"), QString("CONNECTED"));
    QCOMPARE(text("CaptionLabel"), QString("Quarvel Vok"));   // the device name is not shown
    QCOMPARE(text("ProductLabel"), QString("K1-Mixer"));
    QCOMPARE(text("ConnectionLabel"), QString("COM%1:19200,8,E,1").arg(kCom));
    QCOMPARE(text("BasecodeLabel"), QString("B120"));
    QCOMPARE(text("FirmwareLabel"), QString("V2.16"));
    QCOMPARE(text("SerialLabel"), QString("QV0012345"));
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    QCOMPARE(currentPage(), QString("ChannelConfigTabSheet"));
    QVERIFY(part<QWidget>("SaveSettingsButton")->isVisible());
    QVERIFY(part<QWidget>("SaveConfigButton")->isEnabled());
    QVERIFY(!part<QWidget>("SerialNumberPanel")->isVisibleTo(m_panel));   // factory only
    QCOMPARE(m_launcher->messages.size(), 1);
    QCOMPARE(m_launcher->messages.first().text, QString("0012345"));

    // The settings string in the lists and radio pairs.
    const QByteArray s = m_unit->settings;
    QCOMPARE(part<QComboBox>("Cfg1Input")->currentIndex(), s.at(0) - '0');
    QCOMPARE(part<QComboBox>("Cfg5UsbRem")->currentIndex(), s.at(35) - '0');
    QCOMPARE(part<QComboBox>("Cfg9AuxFrontRem")->currentIndex(), s.at(68) - '0');
    QCOMPARE(part<QWidget>("MeterVU")->property("checked").toBool(), s.at(73) == '1');

    // Hardware and software flow control together.
    const PtyLineSettings line = m_pty->lineSettings();
    QVERIFY(line.ixon && line.ixoff);
    QCOMPARE(line.baud, 19200);

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        m_panel->grab().save(dir + "/k1-channel.png");
        part<QTabWidget>("MainPageControl")->setCurrentIndex(1);
        m_panel->grab().save(dir + "/k1-monitor.png");
        part<QTabWidget>("MainPageControl")->setCurrentIndex(2);
        m_panel->grab().save(dir + "/k1-info.png");
    }
}

void TestK1::writesSettingsAndConfiguration()
{
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    // A changed list goes out as the whole settings string.
    part<QComboBox>("Cfg3Rec")->setCurrentIndex(2);
    QByteArray expected = m_unit->settings;
    expected[16] = '2';
    m_unit->clearRecords();
    click("SaveSettingsButton");
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->settings, expected, 10000);
    QVERIFY(m_unit->receivedBytes().contains("\r\nWSU:" + expected + "\r\n")
            || m_unit->receivedBytes().startsWith("WSU:" + expected + "\r\n"));
    QTRY_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));

    // Save Configuration, then the unit back to factory settings
    // (Restore Defaults reads them back), then Load Configuration writes the
    // saved configuration to the unit again.
    const QString path = tmpPath("studio2.k1c");
    QFile::remove(path);
    answerModal([path](QWidget* dlg) {
        QCOMPARE(dlg->objectName(), QString("SaveDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
    });
    click("SaveConfigButton");
    QTRY_VERIFY(QFile::exists(path));

    click("RestoreDefaultsButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Restoring Default Settings..."));
    QTRY_COMPARE_WITH_TIMEOUT(part<QComboBox>("Cfg3Rec")->currentIndex(), 0, 10000);
    QCOMPARE(m_unit->settings, K1Unit::factorySettings());
    QTRY_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));

    m_unit->clearRecords();
    chooseFile(path);
    click("LoadConfigButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Loading Configuration Settings..."));
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->settings, expected, 10000);
    QTRY_COMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    QCOMPARE(m_unit->countReceived("WSU:"), 1);
}

void TestK1::bootstrapUnit()
{
    QVERIFY(openPanel(false, {"boot=1"}));
    QTRY_COMPARE_WITH_TIMEOUT(text("CurrentStateLabel"), QString("BootStrap Mode - press Firmware Update button"), 10000);
    QVERIFY(waitForPolling());
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSRQ:\r\n"), m_unit->receivedBytes().left(40).constData());
    QCOMPARE(m_unit->countReceived("SER:"), 0);
    QCOMPARE(text("BasecodeLabel"), QString("B120"));
    QCOMPARE(text("FirmwareLabel"), QString("N/A"));
    QCOMPARE(currentPage(), QString("InfoTabSheet"));
    QTRY_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QVERIFY(!part<QWidget>("LoadConfigButton")->isEnabled());
    QVERIFY(!part<QTabWidget>("MainPageControl")->isTabVisible(0));
}

void TestK1::rebootBannerIdentifiesAgain()
{
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->setReplyDelay(300);   // a poll is outstanding when the unit restarts
    m_unit->clearRecords();
    m_unit->sendRaw("\r\n** ");
    m_unit->sendLine("   " + kBanner.toLatin1() + " V2.17 **");
    QTRY_COMPARE(text("ProductLabel"), QString("N/A"));
    QCOMPARE(currentPage(), QString("InfoTabSheet"));
    QVERIFY(!part<QWidget>("SaveSettingsButton")->isVisible());
    m_unit->setReplyDelay(0);
    QTRY_COMPARE_WITH_TIMEOUT(text("ProductLabel"), QString("K1-Mixer"), 10000);
    QVERIFY(waitForPolling());
    const QStringList lines = m_unit->receivedLines();
    const int uid = lines.indexOf("UID:");
    QVERIFY(uid >= 0);
    QCOMPARE(lines.mid(uid, 4), (QStringList{"UID:", "VER:", "SER:", "RSU:"}));
}

void TestK1::factorySerialNumber()
{
    QVERIFY(openPanel(true));
    m_unit->serial = "0000000";
    QVERIFY(waitForPolling());
    part<QTabWidget>("MainPageControl")->setCurrentIndex(2);   // Info && Updates
    QVERIFY(part<QWidget>("SerialNumberPanel")->isVisible());
    QTRY_VERIFY(part<QWidget>("SetSerialNumberButton")->isEnabled());
    auto* edit = part<QLineEdit>("SerialNumberEdit");
    QCOMPARE(edit->text(), QString("0000000"));
    m_unit->clearRecords();
    edit->setText("123");
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(text("SerialLabel"), QString("QV0000123"), 10000);
    QTRY_VERIFY2(m_unit->receivedBytes().contains("WSN:0000123\r\nSER:\r\nRSU:\r\n"), m_unit->receivedBytes().constData());
    QTRY_VERIFY(!part<QWidget>("SetSerialNumberButton")->isEnabled());
    QVERIFY(!edit->isEnabled());
    QCOMPARE(m_launcher->messages.last().text, QString("0000123"));
}

void TestK1::blockUpload_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("announcement");
    QTest::newRow("empty") << 0 << QByteArray("DWN:000\r\n");
    QTest::newRow("1000 bytes") << 1000 << QByteArray("DWN:002\r\n");
    QTest::newRow("1024 bytes") << 1024 << QByteArray("DWN:002\r\n");
}

void TestK1::blockUpload()
{
    // The unit asks for the last block first, then the first, then the last
    // again, and restarts with its banner.
    QFETCH(int, size);
    QFETCH(QByteArray, announcement);
    const QByteArray data = firmware(size);
    const QString path = writeFile(QStringLiteral("k1-V217-%1.Dwn").arg(size), data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = size;
    QSignalSpy finished(m_unit, &K1Unit::downloadFinished);
    QString statusAtLastBlock;
    connect(m_unit, &K1Unit::blockReceived, this, [&] { statusAtLastBlock = text("UploadStatus"); });

    m_unit->clearRecords();
    chooseFile(path);   // a "K1-" name ending in "dwn": no questions
    click("UpdateFirmwareButton");
    QCOMPARE(text("CurrentStateLabel"), QString("Uploading firmware"));
    QCOMPARE(text("UploadFileName"), QFileInfo(path).fileName());
    QVERIFY(!part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);

    const QByteArray wire = m_unit->receivedBytes();
    const int at = int(wire.indexOf(announcement));
    QVERIFY2(at >= 0, wire.left(80).toHex(' ').constData());
    QByteArray blocks;
    if (size > 0) {
        const QByteArray last = data.mid(512);
        const QByteArray first = data.left(512);
        QCOMPARE(m_unit->blocksReceived().size(), 3);
        QCOMPARE(m_unit->blocksReceived().at(0), (QPair<int, QByteArray>(1, last)));
        QCOMPARE(m_unit->blocksReceived().at(1), (QPair<int, QByteArray>(0, first)));
        QCOMPARE(m_unit->image(), data);
        QCOMPARE(statusAtLastBlock, QString("Complete"));
        blocks = last + first + last;
    }
    // Nothing but the blocks between the announcement and the restart: no
    // polls, no line ends, no stray bytes.
    QCOMPARE(wire.mid(at + announcement.size(), blocks.size()), blocks);
    QVERIFY(m_unit->strayBytes().isEmpty());

    // The banner ends the upload; the unit is identified again and the
    // normal version reply resets the upload display.
    QTRY_COMPARE_WITH_TIMEOUT(text("UploadStatus"), QString("N/A"), 15000);
    QVERIFY(waitForPolling());
    QVERIFY(m_unit->receivedBytes().mid(at + announcement.size() + blocks.size()).startsWith("UID:\r\nVER:\r\n"));
    QCOMPARE(text("UploadFileName"), QString("N/A"));
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
    QTRY_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
}

void TestK1::requestPastTheEndFails()
{
    const QByteArray data = firmware(1000);
    const QString path = writeFile("K1-past.dwn", data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = data.size();
    m_unit->requestPlan = {0, 2};
    m_unit->clearRecords();
    chooseFile(path);
    click("UpdateFirmwareButton");
    QTRY_COMPARE_WITH_TIMEOUT(text("UploadStatus"), QString("Upload Failed"), 15000);
    // Block 0, then nothing for block 2: the next thing on the wire is a poll.
    QVERIFY(waitForPolling());
    const QByteArray wire = m_unit->receivedBytes();
    QVERIFY(wire.startsWith("DWN:002\r\n" + data.left(512) + "SRQ:\r\n"));
    QTRY_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QCOMPARE(text("ProductLabel"), QString("K1-Mixer"));   // the link stays
}

void TestK1::announcementNotTaken_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("status");
    QTest::newRow("refused") << "dwn=nak" << "Upload Refused";
    QTest::newRow("unanswered") << "dwn=silent" << "No Response";
}

void TestK1::announcementNotTaken()
{
    // The uploading state ends and says so; polling and the buttons come back.
    QFETCH(QString, option);
    QFETCH(QString, status);
    const QString path = writeFile("K1-v3.dwn", firmware(600));
    QVERIFY(openPanel(false, {option}));
    QVERIFY(waitForPolling());
    QString refusal;
    const bool refused = option == "dwn=nak";
    answerModal([path, &refusal, refused](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        if (refused)
            answerModal([&refusal](QWidget* box) {
                refusal = box->findChild<QLabel*>("Label2")->text();
                press(box, "OKBtn");
            });
    });
    click("UpdateFirmwareButton");
    QTRY_COMPARE_WITH_TIMEOUT(text("UploadStatus"), status, 15000);
    if (refused) QTRY_COMPARE(refusal, QString("The device has responded with 'NAK'."));
    const int polls = m_unit->countReceived("SRQ:");
    QTRY_VERIFY_WITH_TIMEOUT(m_unit->countReceived("SRQ:") > polls, 10000);
    QTRY_VERIFY(part<QWidget>("UpdateFirmwareButton")->isEnabled());
    QCOMPARE(m_unit->countReceived("DWN:"), 1);
}

void TestK1::showingAgainKeepsTheUpload()
{
    const QByteArray data = firmware(1500);
    const QString path = writeFile("K1-hide.dwn", data);
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    m_unit->firmwareSize = data.size();
    m_unit->requestPlan = {0, 1, 2};
    // Hidden with the minimise button and shown again by the launcher
    // between two blocks.
    connect(m_unit, &K1Unit::blockReceived, m_panel, [this](int block) {
        if (block != 0) return;
        QMetaObject::invokeMethod(m_panel, "MinimiseBtnClick");
        m_panel->show();
    });
    QSignalSpy finished(m_unit, &K1Unit::downloadFinished);
    chooseFile(path);
    click("UpdateFirmwareButton");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QCOMPARE(m_unit->image(), data);
    QCOMPARE(m_launcher->messages.last().text, QString("0"));   // WM_PANELSTATE, hidden
}

void TestK1::fileNameQuestions()
{
    // Neither "K1-" nor "dwn": both questions, one after the other; No to
    // the second stops the upload before anything is sent.
    const QString path = writeFile("mixer.bin", firmware(10));
    QVERIFY(openPanel());
    QVERIFY(waitForPolling());
    QStringList questions;
    answerModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        answerModal([&](QWidget* box) {
            questions << messageText(box);
            press(box, "Yes");
            answerModal([&](QWidget* box2) {
                questions << messageText(box2);
                press(box2, "No");
            });
        });
    });
    click("UpdateFirmwareButton");
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 2, 10000);
    QVERIFY2(questions.at(0).startsWith("mixer.bin has a non-standard file name.\n\r"
                                        "Quarvel update files for this device start with 'K1-'."),
             qPrintable(questions.at(0)));
    QVERIFY2(questions.at(1).startsWith("mixer.bin is an illegal file type.\n\r"), qPrintable(questions.at(1)));
    waitForPolling();
    QCOMPARE(m_unit->countReceived("DWN:"), 0);
    QCOMPARE(text("CurrentStateLabel"), QString("Normal communication"));
}

QTEST_MAIN(TestK1)
#include "tst_k1.moc"
