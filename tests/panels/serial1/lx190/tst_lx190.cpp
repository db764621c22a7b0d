// The LX-190 panel as the launcher drives it: loaded from LX190.vok, created
// through _VokDLLCreateForm, connected with a port text to a simulated LX-190
// on a pseudo-terminal. Checks what goes over the wire, byte for byte and in
// order, and what the panel shows. The panel is seen only through its
// objectNames, as the launcher and a user see it.
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/lx190.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const int kCom = 41;

using serial1_test::onNextModal;
using serial1_test::press;

// The window as the user sees it: what lies outside the window's outline
// (the key colour of its picture) is left transparent.
QImage windowShot(QWidget* window)
{
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!window->mask().isEmpty()) {
        QPainter p(&shot);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setClipRegion(QRegion(shot.rect()) - window->mask());
        p.fillRect(shot.rect(), Qt::transparent);
    }
    return shot;
}

} // namespace

class TestLX190 : public QObject, public serial1_test::SerialPanelFixture<Lx190Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    void connectsAndShowsTheUnit();
    void skinnedWindowAndTitleButtons();
    void sendsTheUsersChanges();
    void frequencyLimitReadsBackFrontPanel();
    void garbledFieldsLeaveControls();
    void missLimitClosesThePort();
    void rebootNoticeIdentifiesAgain();
    void wrongDeviceCloses();
    void firmwareUpload();
    void firmwareRefused();

private:
    QWidget* openPanel(const QString& uid = QString());
    // Waits until the unit has received the poll pair after everything else.
    void waitForPolling();
};

void TestLX190::initTestCase()
{
    loadPlugin("LX190.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX190::init() { openPort(kCom); }
void TestLX190::cleanup() { tearDown(); }

QWidget* TestLX190::openPanel(const QString& uid)
{
    SimModelOptions options;
    options.uid = uid;
    attachUnit(options);
    return createPanel("Studio 3 SRC");
}

void TestLX190::waitForPolling()
{
    serial1_test::waitForMore(m_unit, "FPS:", 1, 15000);
}

void TestLX190::pluginTables()
{
    checkUnitTable("LX-190", "Sample Rate Converter", "LX-190");
    int32_t io = 1;
    QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
}

void TestLX190::connectsAndShowsTheUnit()
{
    QVERIFY(openPanel());
    QCOMPARE(text("CaptionLabel"), QString("Studio 3 SRC"));
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("CONNECTED"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    waitForPolling();

    // Identification chain, then the polls: one line at a time, CR LF each.
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nFPL:\r\nSRQ:\r\nFPS:\r\n"),
             m_unit->receivedBytes().left(80).constData());
    QCOMPARE(text("lblProduct"), QString("LX-190"));
    QCOMPARE(text("lblFirmware"), QString("V1.02"));
    QCOMPARE(text("lblSerial"), QString("001234"));
    QCOMPARE(text("lblBasecode"), QString("B1.00"));
    QCOMPARE(text("lblCom"), QString("COM%1:19200,8,E,1").arg(kCom));
    QCOMPARE(m_launcher->count(WM_SERIALNUMBER), 1);
    QCOMPARE(m_launcher->messages.first().text, QString("001234"));

    // Status 20,00,3E and the unit's settings: MOD 14, 48kHz, PROFESSIONAL, AES/EBU, S/PDIF.
    QTRY_COMPARE(text("lblStatus"), QString("20,00,3E"));
    for (const char* lit : {"lblInput1", "StatALock", "StatFreq", "lblAASync", "SDIFitted", "AVFitted"})
        QVERIFY2(part<QLabel>(lit)->property("lit").toBool(), lit);
    for (const char* dark : {"lblInput2", "StatLock"}) QVERIFY2(!part<QLabel>(dark)->property("lit").toBool(), dark);
    auto selected = [this](const char* name) {
        return part<QLabel>(name)->styleSheet().contains("lime");
    };
    QTRY_VERIFY(selected("SyncLock"));
    QVERIFY(selected("SyncVideo"));
    QVERIFY(selected("Freq48"));
    QVERIFY(selected("ModeTypePro"));
    QVERIFY(selected("Input1AES"));
    QVERIFY(selected("Input2SPDIF"));
    QVERIFY(!selected("SyncMaster"));

    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    const QImage shot = windowShot(m_panel);
    QVERIFY(shot.save(qEnvironmentVariable("VOK_TEST_TMP") + "/lx190.png"));
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + "/lx190-connected.png");
    }
    // View > Device Information: the link label and the unit's identity.
    trigger("DeviceInformation1");
    QVERIFY(!part<QWidget>("MainPanel")->isVisible());
    if (!dir.isEmpty()) windowShot(m_panel).save(dir + "/lx190-device-information.png");
}

void TestLX190::skinnedWindowAndTitleButtons()
{
    QVERIFY(openPanel());
    // The window is cut from its picture: the rounded corners are outside,
    // the body inside; the picture is as large as the panel.
    auto* image = part<QLabel>("FormImage");
    QVERIFY(image);
    QCOMPARE(image->pixmap().size(), m_panel->size());
    QCOMPARE(image->pixmap().toImage().pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
    QTRY_VERIFY(!m_panel->mask().isEmpty());
    QVERIFY(!m_panel->mask().contains(QPoint(0, 0)));
    QVERIFY(m_panel->mask().contains(QPoint(m_panel->width() / 2, m_panel->height() / 2)));
    QVERIFY(m_panel->windowFlags() & Qt::FramelessWindowHint);

    // The title buttons are skinned buttons that act on a mouse click, dressed
    // at the size the panel gave them.
    for (const char* name : {"MenuBtn", "MinimiseBtn", "CloseBtn"}) {
        auto* b = part<QWidget>(name);
        QVERIFY2(b && !qobject_cast<QAbstractButton*>(b), name);
        QVERIFY2(b->isVisible() && b->size().width() >= 17, name);
    }
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("CONNECTED"), 10000);
    press(m_panel, "MenuBtn");
    auto* menu = part<QWidget>("PopupMenu1");
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos().x(), m_panel->mapToGlobal(QPoint(362, 0)).x());
    menu->hide();

    press(m_panel, "MinimiseBtn");
    QTRY_VERIFY(!m_panel->isVisible());
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QCOMPARE(m_launcher->messages.last().text, QString("0"));

    // Shown again (as the launcher does), the close button frees the panel.
    m_panel->show();
    QTRY_VERIFY(!m_panel->mask().isEmpty());
    press(m_panel, "CloseBtn");
    QTRY_VERIFY_WITH_TIMEOUT(m_panel.isNull(), 10000);
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 2);
    QCOMPARE(m_launcher->messages.last().text, QString("1"));
}

void TestLX190::sendsTheUsersChanges()
{
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    waitForPolling();
    // MASTER drops the sync source; 96kHz; CONSUMER; OPTICAL on input 2.
    for (const char* label : {"SyncMaster", "Freq96", "ModeTypeCon", "Input2Optical", "SyncWord"})
        QTest::mouseClick(part<QWidget>(label), Qt::LeftButton);
    m_unit->clearRecords();
    trigger("UploadChanges1");
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->countReceived("MOD:"), 1, 10000);
    waitForPolling();
    const QByteArray wire = m_unit->receivedBytes();
    const int at = wire.indexOf("CSD:");
    QVERIFY(at >= 0);
    QVERIFY2(wire.mid(at).startsWith("CSD:00\r\nFRQ:04\r\nSS1:00\r\nSS2:02\r\nMOD:00\r\n"), wire.constData());
    QCOMPARE(m_unit->frequency, 4);
    QCOMPARE(m_unit->input2, 2);
    QCOMPARE(m_unit->mode, 0);
    QCOMPARE(m_unit->countReceived("WSN:"), 0);   // serial edit unchanged

    // AUTO selects AES SYNC when no source is selected: MOD 08 + 01.
    QTest::mouseClick(part<QWidget>("SyncAuto"), Qt::LeftButton);
    m_unit->clearRecords();
    trigger("UploadChanges1");
    QTRY_COMPARE_WITH_TIMEOUT(m_unit->countReceived("MOD:"), 1, 10000);
    QVERIFY(m_unit->receivedLines().contains("MOD:09"));
}

void TestLX190::frequencyLimitReadsBackFrontPanel()
{
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    QVERIFY(part<QAction>("NoLimits1")->isChecked());
    QVERIFY(part<QAction>("UnlockFrontPanel1")->isChecked());
    m_unit->clearRecords();
    trigger("N96kHzLimit1");
    trigger("LockFrontPanel1");
    QTRY_VERIFY_WITH_TIMEOUT(part<QAction>("N96kHzLimit1")->isChecked(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(part<QAction>("LockFrontPanel1")->isChecked(), 10000);
    QVERIFY(!part<QAction>("NoLimits1")->isChecked());
    const QStringList lines = m_unit->receivedLines();
    const int mfq = lines.indexOf("MFQ:2");
    QVERIFY(mfq >= 0);
    QVERIFY(lines.indexOf("FPL:", mfq) > mfq);   // the acknowledgement reads the state back
    QCOMPARE(m_unit->limit, 2);
    QCOMPARE(m_unit->lock, 1);
}

void TestLX190::garbledFieldsLeaveControls()
{
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    waitForPolling();
    QTRY_VERIFY(part<QLabel>("Freq48")->styleSheet().contains("lime"));
    // A settings reply whose numbers are garbage, and a status that is no hex.
    m_unit->setHandler("FPS:", [](const QByteArray&) { return QList<QByteArray>{"FPS:1X,?4,00,AB,  ,-1"}; });
    m_unit->status = "ZZ,00,00";
    waitForPolling();
    waitForPolling();
    QVERIFY(part<QLabel>("Freq48")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("SyncLock")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("ModeTypePro")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("lblInput1")->property("lit").toBool());
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));   // polling went on
}

void TestLX190::missLimitClosesThePort()
{
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    waitForPolling();
    // The unit falls silent: SRQ:, FPS:, SRQ:, FPS:, SRQ: time out, and the
    // third "SRQ:" miss closes the port.
    m_unit->setSilent(true);
    m_unit->clearRecords();
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("DISCONNECTED"), 30000);
    QCOMPARE(m_unit->receivedBytes(), QByteArray("SRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\n"));
    QCOMPARE(text("lblProduct"), QString("N/A"));
    QVERIFY(!part<QWidget>("MainPanel")->isVisible());
    QVERIFY(part<QAction>("Connect1")->isEnabled());

    // Reconnected, it identifies again: the old misses are forgotten.
    m_unit->setSilent(false);
    m_unit->clearRecords();
    trigger("Connect1");
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("CONNECTED"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\n"), m_unit->receivedBytes().left(60).toHex(' ').constData());
}

void TestLX190::rebootNoticeIdentifiesAgain()
{
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    waitForPolling();
    m_unit->setReplyDelay(300);      // keep a poll outstanding while the unit restarts
    m_unit->clearRecords();
    m_unit->sendLine("INIT");
    QTRY_COMPARE(text("lblProduct"), QString("N/A"));
    m_unit->setReplyDelay(0);
    QTRY_COMPARE_WITH_TIMEOUT(text("lblStatusDesc"), QString("CONNECTED"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    const QStringList lines = m_unit->receivedLines();
    const int uid = lines.indexOf("UID:");
    QVERIFY(uid >= 0);
    QCOMPARE(lines.mid(uid, 5), (QStringList{"UID:", "VER:", "SER:", "BSV:", "FPL:"}));
}

void TestLX190::wrongDeviceCloses()
{
    QString heading, message;
    onNextModal([&](QWidget* box) {
        heading = box->findChild<QLabel*>("Label1") ? box->findChild<QLabel*>("Label1")->text() : QString();
        message = box->findChild<QLabel*>("Label2") ? box->findChild<QLabel*>("Label2")->text() : QString();
        press(box, "OKBtn");
    });
    QVERIFY(openPanel("LX-160"));
    QTRY_VERIFY_WITH_TIMEOUT(m_panel.isNull(), 10000);   // the panel freed itself
    QCOMPARE(m_unit->receivedBytes(), QByteArray("UID:\r\n"));
    QVERIFY(heading.contains("The attached device is not of the correct type.")
            || message.contains("The attached device is not of the correct type."));
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    QVERIFY(m_launcher->messages.last().msg == WM_REDISCOVER);
}

void TestLX190::firmwareUpload()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x19_v103.dwn";
    const QByteArrayList lines = {":10000000AA", ":10001000BB", "", ":00000001FF"};
    QVERIFY(serial1_test::writeFile(path, lines.join("\r\n") + "\r\n"));
    QVERIFY(openPanel());
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    QVERIFY(part<QAction>("DeviceInformation1")->isEnabled());

    onNextModal([&](QWidget* dlg) {
        QCOMPARE(dlg->objectName(), QString("OpenDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([](QWidget* box) { press(box, "CancelBtn"); });   // no USB adaptor
    });
    QSignalSpy done(m_unit, &Lx190Unit::downloadFinished);
    trigger("UploadFirmware1");
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QVERIFY(!part<QAction>("DeviceInformation1")->isEnabled());   // an upload was chosen
    // The unit skips empty lines; the wire below shows the bare CR LF went out.
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":10001000BB", ":00000001FF"}));
    QTRY_COMPARE(text("lblUpload"), QString("Upload Complete"));
    QVERIFY(!part<QWidget>("pbProgress")->isVisible());
    const QByteArray wire = m_unit->receivedBytes();
    QVERIFY(wire.contains("DWN:\r\n:10000000AA\r\n:10001000BB\r\n\r\n:00000001FF\r\n"));

    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\firmware"));
    QCOMPARE(reg.ReadString("last"), path);
    // The engine resumes polling after the stream.
    waitForPolling();
}

void TestLX190::firmwareRefused()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x19_v104.dwn";
    QVERIFY(serial1_test::writeFile(path, ":00000001FF\r\n"));
    QVERIFY(openPanel());
    m_unit->refuseDownload = true;
    QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>("MainPanel")->isVisible(), 10000);
    QString refusal;
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([&](QWidget* box) {
            press(box, "OKBtn");          // behind a USB adaptor
            onNextModal([&](QWidget* box2) {
                refusal = box2->findChild<QLabel*>("Label2")->text() + "|" + box2->findChild<QLabel*>("Label1")->text();
                press(box2, "OKBtn");
            });
        });
    });
    trigger("UploadFirmware1");
    QTRY_VERIFY_WITH_TIMEOUT(refusal.contains("The device has responded with 'NAK:BUSY'."), 15000);
    QVERIFY(refusal.contains("You have attempted to upload new firmware."));
    QCOMPARE(m_unit->firmwareLineCount(), 0);
    waitForPolling();
}

QTEST_MAIN(TestLX190)
#include "tst_lx190.moc"
