// The LX-190 panel on a simulated LX-190 over a pseudo-terminal. Checks what
// goes over the wire, byte for byte and in order, what the panel shows, and
// when. Where the point is the engine's timing (poll ticks, reply time-outs,
// the miss limit, upload pauses) the panel is made in process on a
// hand-driven clock: times are exact in clock time and cost no waiting. A few
// cases open it as the launcher does, from LX190.vok through
// _VokDLLCreateForm, in real time. Either way the panel is seen only through
// its objectNames, as the launcher and a user see it.
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/lx190/lx190.h"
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
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx190 {

namespace {

const int kCom = 41;
// The engine's status tick and reply time-out, in ms.
const int kTick = 250;
const int kReplyTimeout = 4000;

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
    // Through the plug-in's exports, in real time.
    void pluginTables();
    void connectsAndShowsTheUnit();
    void skinnedWindowAndTitleButtons();
    void wrongDeviceCloses();
    // In process, on the hand-driven clock.
    void sendsTheUsersChanges();
    void frequencyLimitReadsBackFrontPanel();
    void garbledFieldsLeaveControls();
    void outOfRangeFieldsRefused_data();
    void outOfRangeFieldsRefused();
    void missLimitClosesThePort();
    void rebootNoticeIdentifiesAgain();
    void firmwareUpload_data();
    void firmwareUpload();
    void firmwareRefused();

private:
    QWidget* openPanel(const QString& uid = QString());
    // Waits until the unit has received the poll pair after everything else.
    void waitForPolling();

    // The panel made in process on a fresh hand-driven clock (at 0), shown,
    // named and connected; what its engine and upload do is logged with the
    // clock time.
    TLX190Frm* openOnClock();
    // Runs the clock until done() holds, at most maxMs of clock time.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // Runs the clock until the unit is identified and the controls show.
    bool identifiedOnClock();
    // Runs the clock until the unit has answered one more settings poll.
    bool pollOnClock();
    qint64 now() const { return m_clock->now(); }
    // The log since it was last cleared, each entry as "<what> @<ms after base>":
    // a head sent ("SRQ:"), "timeout <head>", "closed" (the link), "line <n>"
    // (a firmware line about to go out), "finished" (the stream).
    QStringList timeline(qint64 base) const { return serial1_test::timeline(m_log, base); }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<TLX190Frm> m_lx;
    QList<std::pair<qint64, QString>> m_log;
};

void TestLX190::initTestCase()
{
    loadPlugin("LX190.vok");
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
}

void TestLX190::init() { openPort(kCom); }

void TestLX190::cleanup()
{
    // The panel goes first: its engine reads the clock to the end.
    tearDown();
    m_log.clear();
    m_clock.reset();
}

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

TLX190Frm* TestLX190::openOnClock()
{
    attachUnit();
    // Steps finer than the engine's tick and the upload's pause.
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    auto* panel = new TLX190Frm(nullptr, false, m_clock->clock());
    m_lx = panel;
    m_panel = panel;
    serial1_test::noteTraffic(this, m_clock.get(), panel->engine(), panel->upload(), &m_log);
    serial1_test::showAndConnect(panel, "Studio 3 SRC", kCom);
    m_clock->follow(panel->engine(), m_unit);
    return panel;
}

bool TestLX190::identifiedOnClock()
{
    return runUntil([this] { return text("lblStatusDesc") == "CONNECTED" && part<QWidget>("MainPanel")->isVisible(); },
                    5000);
}

bool TestLX190::pollOnClock()
{
    const int target = m_unit->countReceived("FPS:") + 1;
    return runUntil([this, target] { return m_unit->countReceived("FPS:") >= target; }, 5000);
}


void TestLX190::pluginTables()
{
    checkUnitTable("LX-190", "Sample Rate Converter", "LX-190");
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

void TestLX190::sendsTheUsersChanges()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    // MASTER drops the sync source; 96kHz; CONSUMER; OPTICAL on input 2.
    for (const char* label : {"SyncMaster", "Freq96", "ModeTypeCon", "Input2Optical", "SyncWord"})
        QTest::mouseClick(part<QWidget>(label), Qt::LeftButton);
    m_unit->clearRecords();
    m_log.clear();
    const qint64 asked = now();
    trigger("UploadChanges1");
    QVERIFY(runUntil([this] { return m_unit->countReceived("MOD:") == 1; }, 5000));
    QVERIFY(pollOnClock());
    const QByteArray wire = m_unit->receivedBytes();
    const int at = wire.indexOf("CSD:");
    QVERIFY(at >= 0);
    QVERIFY2(wire.mid(at).startsWith("CSD:00\r\nFRQ:04\r\nSS1:00\r\nSS2:02\r\nMOD:00\r\n"), wire.constData());
    // One command a status tick, from the next one on; the polls wait behind them.
    QCOMPARE(timeline(asked).mid(0, 6), (QStringList{"CSD:00 @250", "FRQ:04 @500", "SS1:00 @750", "SS2:02 @1000",
                                                     "MOD:00 @1250", "SRQ: @1500"}));
    QCOMPARE(m_unit->frequency, 4);
    QCOMPARE(m_unit->input2, 2);
    QCOMPARE(m_unit->mode, 0);
    QCOMPARE(m_unit->countReceived("WSN:"), 0);   // serial edit unchanged

    // AUTO selects AES SYNC when no source is selected: MOD 08 + 01.
    QTest::mouseClick(part<QWidget>("SyncAuto"), Qt::LeftButton);
    m_unit->clearRecords();
    trigger("UploadChanges1");
    QVERIFY(runUntil([this] { return m_unit->countReceived("MOD:") == 1; }, 5000));
    QVERIFY(m_unit->receivedLines().contains("MOD:09"));
}

void TestLX190::frequencyLimitReadsBackFrontPanel()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(part<QAction>("NoLimits1")->isChecked());
    QVERIFY(part<QAction>("UnlockFrontPanel1")->isChecked());
    m_unit->clearRecords();
    trigger("N96kHzLimit1");
    trigger("LockFrontPanel1");
    QVERIFY(runUntil([this] { return part<QAction>("N96kHzLimit1")->isChecked(); }, 5000));
    QVERIFY(runUntil([this] { return part<QAction>("LockFrontPanel1")->isChecked(); }, 5000));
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
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    QVERIFY(part<QLabel>("Freq48")->styleSheet().contains("lime"));
    // A settings reply whose numbers are garbage, and a status that is no hex.
    m_unit->setHandler("FPS:", [](const QByteArray&) { return QList<QByteArray>{"FPS:1X,?4,00,AB,  ,-1"}; });
    m_unit->status = "ZZ,00,00";
    QVERIFY(pollOnClock());
    QVERIFY(pollOnClock());
    QVERIFY(part<QLabel>("Freq48")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("SyncLock")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("ModeTypePro")->styleSheet().contains("lime"));
    QVERIFY(part<QLabel>("lblInput1")->property("lit").toBool());
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));   // polling went on
}

void TestLX190::outOfRangeFieldsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    // Sync: one mode bit at most, then a source from 0 to 4.
    QTest::newRow("sync 28, two modes") << "mode" << 0x28;
    QTest::newRow("sync 07, no such source") << "mode" << 0x07;
    QTest::newRow("sync 1D, AUTO LOCK and 13") << "mode" << 0x1D;
    QTest::newRow("sync FF") << "mode" << 0xFF;
    QTest::newRow("frequency 7") << "frequency" << 7;
    QTest::newRow("frequency 99") << "frequency" << 99;
    QTest::newRow("output mode 3") << "consumer" << 3;
    QTest::newRow("input 1 type 9") << "input1" << 9;
    QTest::newRow("input 2 type 3") << "input2" << 3;
    QTest::newRow("frequency limit 7") << "limit" << 7;
}

void TestLX190::outOfRangeFieldsRefused()
{
    // A value the unit reports that no selection stands for leaves every
    // selection as it was, is logged (once, though reported at every poll)
    // and sends nothing back.
    QFETCH(QString, field);
    QFETCH(int, value);
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    const auto selections = [this] {
        QStringList on;
        for (const TSelectLabel* label : m_lx->findChildren<TSelectLabel*>())
            if (label->Selected()) on << label->objectName();
        return on;
    };
    const auto limits = [this] {
        QStringList on;
        for (const char* name : {"NoLimits1", "N48kHzLimit1", "N96kHzLimit1"})
            if (part<QAction>(name)->isChecked()) on << name;
        return on;
    };
    const QStringList before = selections();
    QCOMPARE(before, (QStringList{"SyncLock", "SyncVideo", "ModeTypePro", "Input1AES", "Input2SPDIF", "Freq48"}));
    QCOMPARE(limits(), QStringList{"NoLimits1"});
    int refusals = 0;
    connect(m_lx->engine(), &DeviceEngine::logLine, this, [&refusals](const QString& text, int) {
        if (text.contains(QLatin1String("out of range refused"))) ++refusals;
    });
    m_unit->clearRecords();
    if (field == "limit") {
        // The limit is read with the lock state, after a lock change.
        m_unit->limit = value;
        trigger("LockFrontPanel1");
        QVERIFY(runUntil([this] { return part<QAction>("LockFrontPanel1")->isChecked(); }, 5000));
    } else {
        int* unitField = field == "mode"        ? &m_unit->mode
                         : field == "frequency" ? &m_unit->frequency
                         : field == "consumer"  ? &m_unit->consumer
                         : field == "input1"    ? &m_unit->input1
                                                : &m_unit->input2;
        *unitField = value;
        QVERIFY(pollOnClock());
    }
    QVERIFY(pollOnClock());
    QVERIFY(pollOnClock());
    QCOMPARE(selections(), before);
    QCOMPARE(limits(), QStringList{"NoLimits1"});
    QCOMPARE(refusals, 1);
    for (const char* word : {"CSD:", "FRQ:", "SS1:", "SS2:", "MOD:", "MFQ:"}) QCOMPARE(m_unit->countReceived(word), 0);
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
}

void TestLX190::missLimitClosesThePort()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    // The unit falls silent: SRQ:, FPS:, SRQ:, FPS:, SRQ: time out one after
    // the other, each the next head at once, and the third "SRQ:" miss closes
    // the port; the tick that finds it closed shows it.
    m_unit->setSilent(true);
    m_unit->clearRecords();
    m_log.clear();
    const qint64 lastAnswer = now();
    QVERIFY(runUntil([this] { return text("lblStatusDesc") == "DISCONNECTED"; }, 30000, kTick));
    QCOMPARE(now() - lastAnswer, kTick + 5 * kReplyTimeout);
    QCOMPARE(timeline(lastAnswer),
             (QStringList{"SRQ: @250", "timeout SRQ: @4250", "FPS: @4250", "timeout FPS: @8250", "SRQ: @8250",
                          "timeout SRQ: @12250", "FPS: @12250", "timeout FPS: @16250", "SRQ: @16250",
                          "timeout SRQ: @20250", "closed @20250"}));
    QCOMPARE(m_unit->receivedBytes(), QByteArray("SRQ:\r\nFPS:\r\nSRQ:\r\nFPS:\r\nSRQ:\r\n"));
    QCOMPARE(text("lblProduct"), QString("N/A"));
    QVERIFY(!part<QWidget>("MainPanel")->isVisible());
    QVERIFY(part<QAction>("Connect1")->isEnabled());

    // Reconnected, it identifies again: the old misses are forgotten.
    m_unit->setSilent(false);
    m_unit->clearRecords();
    trigger("Connect1");
    QVERIFY(identifiedOnClock());
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\n"), m_unit->receivedBytes().left(60).toHex(' ').constData());
}

void TestLX190::rebootNoticeIdentifiesAgain()
{
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(pollOnClock());
    // A poll is outstanding (the unit does not answer it) when the unit
    // restarts: the notice drops it, and the next tick asks "UID:" instead of
    // waiting out the poll's reply time-out.
    m_unit->setSilent(true);
    m_unit->clearRecords();
    m_log.clear();
    const qint64 lastAnswer = now();
    QVERIFY(runUntil([this] { return m_lx->engine()->replyOutstanding(); }, kTick));
    m_unit->sendLine("INIT");
    // The notice travels over the pty while the clock stands.
    QVERIFY(QTest::qWaitFor([this] { return text("lblProduct") == "N/A"; }, 5000));
    m_unit->setSilent(false);
    QVERIFY(identifiedOnClock());
    QCOMPARE(timeline(lastAnswer).mid(0, 6),
             (QStringList{"SRQ: @250", "UID: @500", "VER: @750", "SER: @1000", "BSV: @1250", "FPL: @1500"}));
    const QStringList lines = m_unit->receivedLines();
    const int uid = lines.indexOf("UID:");
    QVERIFY(uid >= 0);
    QCOMPARE(lines.mid(uid, 5), (QStringList{"UID:", "VER:", "SER:", "BSV:", "FPL:"}));
}

void TestLX190::firmwareUpload_data()
{
    QTest::addColumn<QByteArray>("usbAnswer");   // the button pressed on the USB adaptor question
    QTest::addColumn<int>("pause");              // ms between lines
    QTest::addColumn<QString>("rate");           // the rate shown at the end; empty: none to check
    // Without pauses the stream takes no clock time at all: no rate to speak of.
    QTest::newRow("direct") << QByteArray("CancelBtn") << 0 << QString();
    QTest::newRow("usb adaptor") << QByteArray("OKBtn") << 100 << QString("10.0 lines/s");
}

void TestLX190::firmwareUpload()
{
    QFETCH(QByteArray, usbAnswer);
    QFETCH(int, pause);
    QFETCH(QString, rate);
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x19_v103.dwn";
    const QByteArrayList lines = {":10000000AA", ":10001000BB", "", ":00000001FF"};
    QVERIFY(serial1_test::writeFile(path, lines.join("\r\n") + "\r\n"));
    openOnClock();
    QVERIFY(identifiedOnClock());
    QVERIFY(part<QAction>("DeviceInformation1")->isEnabled());

    onNextModal([&](QWidget* dlg) {
        QCOMPARE(dlg->objectName(), QString("OpenDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([&](QWidget* box) { press(box, usbAnswer.constData()); });
    });
    QSignalSpy done(m_unit, &Lx190Unit::downloadFinished);
    m_log.clear();
    const qint64 chosen = now();
    trigger("UploadFirmware1");
    QVERIFY(runUntil([&] { return done.count() == 1; }, 5000));
    QVERIFY(!part<QAction>("DeviceInformation1")->isEnabled());   // an upload was chosen
    // The unit skips empty lines; the wire below shows the bare CR LF went out.
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":10001000BB", ":00000001FF"}));
    QVERIFY(runUntil([this] { return text("lblUpload") == "Upload Complete"; }, 5000));
    QVERIFY(!part<QWidget>("pbProgress")->isVisible());
    const QByteArray wire = m_unit->receivedBytes();
    QVERIFY(wire.contains("DWN:\r\n:10000000AA\r\n:10001000BB\r\n\r\n:00000001FF\r\n"));
    if (!rate.isEmpty()) QCOMPARE(text("lblUploadRate"), rate);

    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\firmware"));
    QCOMPARE(reg.ReadString("last"), path);
    // The engine resumes polling after the stream.
    QVERIFY(pollOnClock());

    // "DWN:" goes out on the next tick and the unit's "ACK:" starts the
    // stream at once; a pause follows every line, the last one included; the
    // status tick starts afresh when the stream ends.
    QStringList expected{"DWN: @250"};
    for (int i = 0; i < lines.size(); ++i) expected << QString("line %1 @%2").arg(i).arg(250 + i * pause);
    const int finished = 250 + int(lines.size()) * pause;
    expected << QString("finished @%1").arg(finished) << QString("SRQ: @%1").arg(finished + kTick);
    QCOMPARE(timeline(chosen).mid(0, expected.size()), expected);
}

void TestLX190::firmwareRefused()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x19_v104.dwn";
    QVERIFY(serial1_test::writeFile(path, ":00000001FF\r\n"));
    openOnClock();
    m_unit->refuseDownload = true;
    QVERIFY(identifiedOnClock());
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
    m_log.clear();
    const qint64 chosen = now();
    trigger("UploadFirmware1");
    QVERIFY(runUntil([&] { return refusal.contains("The device has responded with 'NAK:BUSY'."); }, 5000));
    QVERIFY(refusal.contains("You have attempted to upload new firmware."));
    QCOMPARE(m_unit->firmwareLineCount(), 0);
    QVERIFY(pollOnClock());
    // The refusal settles "DWN:": polling goes on at the next tick, not after
    // the reply time-out.
    QCOMPARE(timeline(chosen).mid(0, 2), (QStringList{"DWN: @250", "SRQ: @500"}));
}

VOK_TEST_MAIN(TestLX190)
} // namespace tst_lx190

#include "tst_lx190.moc"
