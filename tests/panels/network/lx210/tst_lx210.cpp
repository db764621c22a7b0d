// The LX-210 panel: its plug-in table and a new panel's controls through the
// plug-in; then, in process on the hand-driven clock against a simulated
// LX-210 on loopback TCP, the link the network panels share: the bytes on the
// wire from the identification to the first load, the login (accepted,
// read-only, cancelled, refused, remembered, migrated, cut off by a dropped
// link), the masked debug log, the network replies and the static address
// save, and the firmware upload in the boot loader for both majors.
#include "../netpanelcheck.h"
#include "../settingsload.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/debug/debugfrm.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/network/lx210/lx210.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/network/settingsfile.h"
#include "platform/store/inifile.h"
#include "platform/store/registry.h"
#include "sim/models/lx210.h"
#include "sim/tcpunitport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include "common/spinarrows.h"
#include "common/textfit.h"
#include "common/badfiles.h"
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx210 {

using namespace net_test;

namespace {
const QString kLan = QStringLiteral("10.21.0.7");
const QString kDeviceKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device");
const QStringList kChain = {"UID:", "SER:", "VER:", "MAC:", "NOP:0"};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestLX210 : public QObject, public NetPanelRig<TLX210Frm, Lx210Unit> {
    Q_OBJECT
public:
    TestLX210() : NetPanelRig(kLan, QStringLiteral("Studio 4 decoder")) {}

private slots:
    void initTestCase() { startRig("LX210.vok"); }
    void init() { initRig(kDeviceKey); }
    void cleanup() { tearDownRig(); }

    void pluginTables() { checkUnitTable("LX-210", "SDI Dolby Decoder", "LX-210"); }

    void newPanel_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("user") << false;
        QTest::newRow("factory") << true;
    }
    void newPanel()
    {
        QFETCH(bool, factory);
        QVERIFY(createPanel("Studio 4 decoder", factory, false));
        QCOMPARE(m_panel->objectName(), QString("LX210Frm"));
        QCOMPARE(part<QTabWidget>("PageControl")->currentWidget()->objectName(), QString("SystemTabSheet"));
        QCOMPARE(text("LabelStatusDesc"), QString("DISCONNECTED"));
        QCOMPARE(text("CurrentStateLabel"), QString("Please wait while settings are being loaded."));
        for (const char* label : {"LabelProduct", "LabelSerial", "LabelFirmware", "VideoRateLabel", "BitstreamLabel",
                                  "BitstreamLabel2", "lblprogcfg", "lbldnorm", "lblsuratton"})
            QVERIFY2(text(label) == "N/A", label);
        QCOMPARE(part<QComboBox>("MetaPgmSelComboBox")->currentText(), QString("1"));
        QCOMPARE(part<QComboBox>("PCMacmodComboBox")->count(), 3);
        auto* bsmod = part<QComboBox>("PCMbsmodComboBox");
        QCOMPARE(bsmod->count(), 8);
        QCOMPARE(bsmod->itemText(7), QString("Reserved"));
        auto items = [this](const QString& name) {
            QStringList out;
            auto* c = serial1_test::partOf<QComboBox>(m_panel, qPrintable(name));
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
            return out;
        };
        QCOMPARE(items("Rem1OpSourceComboBox").size(), 6);
        for (int o = 2; o <= 8; ++o) {
            QCOMPARE(items(QString("Rem%1OpSourceComboBox").arg(o)), items("Rem1OpSourceComboBox"));
            QCOMPARE(items(QString("Rem%1OpPolComboBox").arg(o)), items("Rem1OpPolComboBox"));
        }
        QCOMPARE(part<QGroupBox>("FactoryGroupBox")->isVisibleTo(m_panel), factory);
        QCOMPARE(!part<QLabel>("RemOpForceLabel")->isHidden(), factory);
        QCOMPARE(!part<QWidget>("RemOp8ForceCheckBox")->isHidden(), factory);
        QVERIFY(!part<QGroupBox>("SDIStatusGroupBox")->isVisibleTo(m_panel));
    }

    // Every byte the unit hears, in order, from the connect to the first
    // load, and what each way out of the login leaves.
    void wireOrderAndLogin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("login");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << "ok" << QStringList{"RWC:admin,admin"} << true << "";
        QTest::newRow("read only") << "readonly" << QStringList{} << false << "";
        QTest::newRow("cancelled") << "cancel" << QStringList{} << false << "";
        QTest::newRow("refused") << "wrong" << QStringList{"RWC:admin,nope"} << false << "Could not gain write access.";
    }
    void wireOrderAndLogin()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, login);
        QFETCH(bool, access);
        QFETCH(QString, message);
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "SER:", "VER:"}));
        // The dialog names the unit and is never submitted by itself.
        QVERIFY(m_lx->LoginForm->CaptionLabel->text().contains(kLan));
        QVERIFY(m_lx->LoginForm->CaptionLabel->text().contains("123456"));
        QVERIFY(m_clock->run(12000));
        QCOMPARE(m_unit->receivedLines().size(), 3);
        if (how == "cancel") m_lx->LoginForm->reject();
        else submit("admin", how == "wrong" ? "nope" : "admin", false, how == "readonly");
        QVERIFY(runUntil([&] { return !m_lx->firstLoad() && m_unit->countReceived("AMS:") > 0; }, 30000));
        QCOMPARE(m_messages, message.isEmpty() ? QStringList{} : QStringList{message});
        const QStringList expected = kChain + login + QStringList{"NET:0", "NET:1"} + TLX210Frm::FirstLoadList();
        QCOMPARE(m_unit->receivedLines().mid(0, expected.size()), expected);
        QCOMPARE(m_lx->writeAccess(), access);
        QCOMPARE(m_lx->CaptionLabel->text(), access ? QString("Quarvel Vok") : QString("Quarvel Vok - Read Only"));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
        QCOMPARE(m_lx->lblStatusDesc->text(), QString("CONNECTED"));
        QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"123456"});
        // Page polls follow; the SRQ:0 reply named the bitstream.
        QCOMPARE(m_lx->BitstreamLabel->text(), QString("Dolby E 24-bit"));
    }

    // Replies cut into pieces, or with another line behind them in the same
    // read, are taken as whole lines: the load runs as with plain replies.
    void splitAndJoinedReplies_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("split") << 3 << QByteArray();
        QTest::newRow("joined") << 0 << QByteArray("XYZ:1");
        QTest::newRow("split and joined") << 5 << QByteArray("XYZ:1");
    }
    void splitAndJoinedReplies()
    {
        QFETCH(int, chunk);
        QFETCH(QByteArray, tail);
        Lx210Unit* unit = unitOnTcp();
        unit->setChunking(chunk, 0);
        unit->joinedTail = tail;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false, false);
        QVERIFY(runUntil([&] { return !m_lx->firstLoad() && unit->countReceived("AMS:") > 0; }, 30000));
        const QStringList expected = kChain + QStringList{"RWC:admin,admin", "NET:0", "NET:1"} + TLX210Frm::FirstLoadList();
        QVERIFY2(unit->receivedLines().mid(0, expected.size()) == expected, qPrintable(unit->receivedLines().join(" ")));
        QCOMPARE(m_lx->LabelMAC->text(), QString("00:11:22:AA:BB:CC"));
        QVERIFY(m_lx->writeAccess());
    }

    // A new user name and password go out as "WAL:", masked in the log; a
    // comma in them is refused with a message and nothing is sent.
    void changeLogin()
    {
        loggedIn();
        QVERIFY(m_lx->MenuItemChangeLogin->isEnabled());
        for (const char* password : {"a,b", "n3w"}) {
            m_lx->MenuItemChangeLoginClick();
            QVERIFY(m_lx->loginOpen());
            QVERIFY(m_lx->LoginForm->PasswordRetypeMaskEdit->isVisibleTo(m_lx->LoginForm));
            m_lx->LoginForm->UsernameEdit->setText("chief");
            m_lx->LoginForm->PasswordMaskEdit->setText(password);
            m_lx->LoginForm->PasswordRetypeMaskEdit->setText(password);
            m_lx->LoginForm->done(1);
            QVERIFY(!m_lx->loginOpen());
        }
        QVERIFY(runUntil([this] { return m_unit->countReceived("WAL:") > 0; }, 5000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QCOMPARE(m_messages, QStringList{"Change Username/Password"});
        QCOMPARE(m_unit->countReceived("WAL:"), 1);
        QCOMPARE(m_unit->user, QByteArray("chief"));
        QCOMPARE(m_unit->password, QByteArray("n3w"));
        const QStringList lines = m_lx->DebugForm->Lines();
        QVERIFY(!lines.filter("Tx: WAL:chief,****").isEmpty());
        QVERIFY(lines.filter("n3w").isEmpty());
    }

    // A remembered login fills the dialog; an old registry password moves to
    // the credential store; "persist" 0 leaves it empty.
    void rememberedLogin_data()
    {
        QTest::addColumn<int>("persist");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("shownUser");
        QTest::addColumn<QString>("shownPassword");
        QTest::newRow("remembered") << 1 << false << "admin" << "admin";
        QTest::newRow("legacy password migrated") << 1 << true << "admin" << "admin";
        QTest::newRow("not remembered") << 0 << false << "" << "";
    }
    void rememberedLogin()
    {
        QFETCH(int, persist);
        QFETCH(bool, legacy);
        QFETCH(QString, shownUser);
        QFETCH(QString, shownPassword);
        {
            TRegistry reg(HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey(kDeviceKey + "\\123456", true));
            reg.WriteInteger("persist", persist);
            reg.WriteString("un", "admin");
            if (legacy) reg.WriteString("pw", "admin");
        }
        if (!legacy && persist) m_store.secrets.insert("LXD210/123456", "admin");
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QCOMPARE(m_lx->LoginForm->UsernameEdit->text(), shownUser);
        QCOMPARE(m_lx->LoginForm->PasswordMaskEdit->text(), shownPassword);
        QCOMPARE(m_lx->LoginForm->RememberCheckBox->isChecked(), persist == 1);
        submit("admin", "admin", true, false);
        QVERIFY(runUntil([this] { return m_lx->writeAccess(); }, 20000));
        TRegistry reg(HKEY_CURRENT_USER);
        QVERIFY(reg.OpenKeyReadOnly(kDeviceKey + "\\123456"));
        QCOMPARE(reg.ReadInteger("persist"), 1);
        QCOMPARE(reg.ReadString("un"), QString("admin"));
        QVERIFY(!reg.ValueExists("pw"));
        QCOMPARE(m_store.secrets.value("LXD210/123456"), QString("admin"));
    }

    // The password never reaches the debug window, not even in a re-send.
    void maskedLog()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->password = "s3cret";
        unit->setSilent("RWC:", true);
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "s3cret", false, false);
        QVERIFY(runUntil([&] { return !m_lx->DebugForm->Lines().filter("Tx Timeout : RWC:").isEmpty(); }, 30000));
        // The re-send goes out unlogged; the clock stands while it travels.
        QTRY_COMPARE(unit->countReceived("RWC:"), 2);
        unit->setSilent("RWC:", false);
        QVERIFY(runUntil([this] { return m_lx->writeAccess(); }, 30000));
        const QStringList lines = m_lx->DebugForm->Lines();
        QVERIFY(!lines.filter("RWC:admin,****").isEmpty());
        QVERIFY(!lines.filter("Tx Timeout : RWC:admin,****").isEmpty());
        QVERIFY(lines.filter("s3cret").isEmpty());
    }

    // A link that drops while the dialog is up closes it; nothing it held
    // goes out, and the next connection logs in afresh.
    void disconnectWhileLoginOpen()
    {
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        m_lx->LoginForm->UsernameEdit->setText("admin");
        m_unit->disconnectLink();
        QVERIFY(runUntil([this] { return m_lx->linkState() == TNetworkPanel::LinkState::Disconnected; }, 10000));
        QVERIFY(!m_lx->loginOpen());
        QVERIFY(!m_lx->LoginForm->isVisible());
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to Reconnect"));
        QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
        QCOMPARE(m_lx->CaptionLabel->text(), QString("Quarvel Vok - Read Only"));
        QVERIFY(m_lx->engine()->queue().isEmpty());
        QCOMPARE(m_unit->countReceived("RWC:"), 0);
        QVERIFY(m_unit->reconnectLink());
        m_unit->clearRecords();
        m_lx->ConnectBtnClick();
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "SER:", "VER:"}));
    }

    // The network replies fill the network group; Save sends the twelve
    // parts only when each is 0 to 255.
    void networkRepliesAndSave()
    {
        loggedIn();
        QCOMPARE(m_lx->LabelMAC->text(), QString("00:11:22:AA:BB:CC"));
        QVERIFY(m_lx->DHCPCheckBox->Checked());
        QCOMPARE(m_lx->IPAddrLabel->text(), QString("10.1.2.3"));
        QCOMPARE(m_lx->GatewayLabel->text(), QString("10.0.0.1"));
        QCOMPARE(m_lx->EditIPAddress[3]->text(), QString("20"));
        QCOMPARE(m_lx->EditSubnet[2]->text(), QString("255"));
        QVERIFY(!m_lx->NetSaveBtn->isVisibleTo(m_lx));

        m_lx->NetworkPageControl->setCurrentWidget(m_lx->NetworkStaticTabSheet);
        QLineEdit* part4 = m_lx->EditIPAddress[3];
        part4->setFocus();
        part4->selectAll();
        QTest::keyClicks(part4, "21");
        QVERIFY(m_lx->NetSaveBtn->isVisibleTo(m_lx));
        m_unit->clearRecords();
        m_lx->NetSaveBtnClick();
        QVERIFY(runUntil([this] { return m_unit->countReceived("NET:") >= 1; }, 5000));
        QCOMPARE(m_unit->receivedLines().first(), QString("NET:192.168.1.21,255.255.255.0,192.168.1.1"));
        QVERIFY(!m_lx->NetSaveBtn->isVisibleTo(m_lx));

        m_lx->EditGateway[0]->setText("300");
        QTest::keyClicks(m_lx->EditGateway[1], "1");
        m_unit->clearRecords();
        m_lx->NetSaveBtnClick();
        QCOMPARE(m_messages, QStringList{"Invalid Entry"});
        QVERIFY(m_clock->run(1000));
        QCOMPARE(m_unit->countReceived("NET:"), 0);
    }

    // In the boot loader the file kind follows the boot loader's major: a
    // major-1 unit is followed through its programming, a major-2 one is done
    // once the lines are out. The name and type questions come first.
    void bootLoaderUpload_data()
    {
        QTest::addColumn<QByteArray>("bootVersion");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("major 1, standard file") << QByteArray("1.05") << "lxd210_v1.dwn" << 0
                                                << QStringList{"Erasing...", "Programming...", "Verifying program..."};
        QTest::newRow("major 2, .dwn file") << QByteArray("2.00") << "LXD210_v2.dwn" << 1 << QStringList{};
        QTest::newRow("major 2, other name and type") << QByteArray("2.00") << "update.txt" << 2 << QStringList{};
    }
    void bootLoaderUpload()
    {
        QFETCH(QByteArray, bootVersion);
        QFETCH(QString, file);
        QFETCH(int, questions);
        QFETCH(QStringList, captions);
        Lx210Unit* unit = unitOnTcp();
        unit->bootstrap = true;
        unit->bootVersion = bootVersion;
        open(unit);
        const bool booted = runUntil([this] { return m_lx->bootMode() && m_lx->engine()->queue().isEmpty(); }, 20000);
        QVERIFY2(booted, qPrintable(m_unit->receivedLines().join(" ") + " | " + m_lx->engine()->queue().join(" ")));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("BootStrap Mode - press Update Firmware button"));
        QVERIFY(m_lx->UpdateFileButton->isEnabled());
        QVERIFY(!m_lx->MenuItemChangeLogin->isEnabled());

        QByteArray image;
        for (int i = 0; i < 400; ++i) image += QByteArray(":10%1000102030405060708090A0B0C0D0E0F00\r\n").replace("%1", QByteArray::number(1000 + i));
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/" + file;
        QVERIFY(serial1_test::writeFile(path, image));
        QStringList asked;
        std::function<void(int)> answer = [&](int left) {
            if (left == 0) return;
            serial1_test::onNextModal([&, left](QWidget* box) {
                asked << box->objectName();
                serial1_test::press(box, "Yes");
                answer(left - 1);
            });
        };
        serial1_test::onNextModal([&](QWidget* dlg) {
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            answer(questions);
        });
        QStringList seen;
        connect(m_lx->netUpload(), &NetworkFirmwareUpload::progress, this, [&](int state, int, int) {
            const QString c = NetworkFirmwareUpload::StateCaption(state);
            if (!c.isEmpty() && (seen.isEmpty() || seen.last() != c)) seen << c;
        });
        qint64 worstPending = 0;
        connect(m_lx->netUpload(), &NetworkFirmwareUpload::lineSent, this,
                [&] { worstPending = std::max(worstPending, m_lx->engine()->transport()->bytesPending()); });
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        QCOMPARE(asked.size(), questions);
        QCOMPARE(m_lx->findChild<QLabel*>("lblUploadFile")->text(), QString("%1 bytes").arg(image.size()));
        QVERIFY(m_lx->findChild<QLabel*>("lblUpdateFileName")->isVisibleTo(m_lx));
        QVERIFY(runUntil([&] { return !m_messages.isEmpty(); }, 60000));
        QCOMPARE(m_messages, QStringList{"Update Complete"});
        QCOMPARE(m_unit->receivedLines().first(), QString("DWN:%1").arg(image.size(), 8, 16, QLatin1Char('0')).toUpper());
        QTRY_COMPARE(unit->firmwareLines().size(), 400);
        QCOMPARE(seen, captions);
        QVERIFY(worstPending <= m_lx->netUpload()->params().mark + 64);
        QVERIFY(!m_lx->findChild<TzGauge*>("pbFileProgress")->isVisibleTo(m_lx));
    }

    // A link lost in the middle of the stream ends the upload.
    void uploadLinkLoss()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->bootstrap = true;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->bootMode() && m_lx->engine()->queue().isEmpty(); }, 20000));
        QByteArray image;
        const int total = 200000;
        for (int i = 0; i < total; ++i) image += ":1000000000000000000000000000000000000000000000\r\n";
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lxd210_big.dwn";
        QVERIFY(serial1_test::writeFile(path, image));
        // Once the download is accepted the unit stops reading: the kernel's
        // buffers and then the socket's fill, and the stream waits.
        connect(unit, &SimUnit::lineReceived, this, [unit](const QString& line) {
            if (line.startsWith("DWN:0")) QTimer::singleShot(0, unit, [unit] { unit->setReading(false); });
        });
        serial1_test::chooseFirmwareFile(path);
        m_lx->UpdateFileButtonClick();
        QVERIFY(runUntil([this] { return m_lx->netUpload()->phase() == NetworkFirmwareUpload::Phase::Streaming; }, 20000));
        QTest::qWait(300);
        QCOMPARE(m_lx->netUpload()->phase(), NetworkFirmwareUpload::Phase::Streaming);
        QVERIFY(m_lx->netUpload()->linesSent() < total);
        QVERIFY(m_lx->engine()->transport()->bytesPending() <= m_lx->netUpload()->params().mark + 64);
        unit->disconnectLink();
        QVERIFY(runUntil([this] { return m_lx->linkState() == TNetworkPanel::LinkState::Disconnected; }, 20000));
        QCOMPARE(m_lx->netUpload()->phase(), NetworkFirmwareUpload::Phase::Idle);
        QCOMPARE(m_lx->findChild<QLabel*>("lblUploadFile")->text(), QString("Upload aborted"));
        QVERIFY(m_lx->engine()->statusTimerRunning());
    }

    // Which reply settles which head, and what that does to PendingWrites:
    // acknowledgements by their word only, parsers for their own heads, the
    // head's word picked upper-cased, and only counted writes counted.
    void headAndReply_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("pending");
        QTest::newRow("write ACK") << "WFL:1" << true << "ACK:" << true << 0;
        QTest::newRow("write NAK") << "WFL:1" << true << "NAK:" << true << 0;
        QTest::newRow("write ERR with number") << "WFL:1" << true << "ERR:5" << true << 0;
        QTest::newRow("bare ACK") << "WFL:1" << true << "ACK" << false << 1;
        QTest::newRow("lower-case ack") << "WFL:1" << true << "ack:" << false << 1;
        QTest::newRow("SDB data line") << "SDB:" << false << "SDB:1,2" << false << 0;
        QTest::newRow("MAC ERR") << "MAC:" << false << "ERR:" << true << 0;
        QTest::newRow("SER ERR") << "SER:" << false << "ERR:" << false << 0;
        QTest::newRow("SER NAK") << "SER:" << false << "NAK:" << false << 0;
        QTest::newRow("NOP other selector") << "NOP:0" << false << "NOP:1,1" << false << 0;
        QTest::newRow("NET current") << "NET:1" << false << "NET:1,1.2.3.4,255.0.0.0,1.2.3.1" << true << 0;
        QTest::newRow("NET refused") << "NET:0" << false << "NAK:" << false << 0;
        QTest::newRow("DWN progress unasked") << "DWN:" << false << "DWN:0,0,0" << false << 0;
        QTest::newRow("typed lower case") << "srq:9" << false << "SRQ:9" << true << 0;
        QTest::newRow("SRQ refused") << "SRQ:0" << false << "NAK:" << false << 0;
    }
    void headAndReply()
    {
        QFETCH(QString, head);
        QFETCH(bool, counted);
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(int, pending);
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        QVERIFY(m_lx->QueueWrite(head, counted));
        QVERIFY(m_lx->QueueWrite("WFL:0", false));
        // The head goes out; the reply is judged before the unit's own comes.
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        QVERIFY(e->replyOutstanding());
        e->DispatchReply(reply);
        QCOMPARE(e->queue().first() != head, accepted);
        QCOMPARE(m_lx->PendingWrites(), pending);
    }

    // An acknowledgement of an uncounted command leaves a counted write
    // counted; a counted write that leaves the queue by any route, or a new
    // connection, no longer counts.
    void pendingWritesFollowTheQueue()
    {
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        m_lx->QueueWrite("PFR:", false);
        m_lx->QueueWrite("WFL:1", true);
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        e->DispatchReply("ACK:");
        QCOMPARE(m_lx->PendingWrites(), 1);
        e->clearQueue();
        QCOMPARE(m_lx->PendingWrites(), 0);
        m_lx->QueueWrite("WFL:1", true);
        QCOMPARE(m_lx->PendingWrites(), 1);
        m_lx->ConnectBtnClick();   // disconnects
        QCOMPARE(m_lx->linkState(), TNetworkPanel::LinkState::Disconnected);
        QCOMPARE(m_lx->PendingWrites(), 0);
    }

    // A head the unit leaves unanswered goes again every 10 s without limit;
    // from the third time-out on the state line says what is awaited, and
    // the answer puts the state line back.
    void unansweredHeadIsNamed()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->setSilent("SER:", true);
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->CurrentStateLabel->text().startsWith("No answer to SER"); }, 40000));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No answer to SER - sent 4 times, still trying"));
        unit->setSilent("SER:", false);
        // The re-sends go out unlogged: the clock stands while one travels.
        const int asked = unit->countReceived("SER:");
        QVERIFY(m_clock->run(10000));
        QTRY_VERIFY(unit->countReceived("SER:") > asked);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Please wait while settings are being loaded."));
    }

    // A NOP reply for another selector is no answer: "NOP:0" goes again.
    void nopOfAnotherSelector()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->nopSelector = 1;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false, false);
        QVERIFY(runUntil([&] { return unit->countReceived("NOP:") >= 2; }, 30000));
        QCOMPARE(unit->countReceived("NET:"), 0);
        QCOMPARE(m_lx->engine()->queue().first(), QString("NOP:0"));
    }

    // Files that are no firmware text are refused before anything is sent.
    void uploadRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x00\x00", 8);
    }
    void uploadRefusesBadFiles()
    {
        QFETCH(QByteArray, content);
        Lx210Unit* unit = unitOnTcp();
        unit->bootstrap = true;
        unit->bootVersion = "2.00";
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->bootMode() && m_lx->engine()->queue().isEmpty(); }, 20000));
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lxd210_bad.dw2";
        QVERIFY(serial1_test::writeFile(path, content));
        serial1_test::chooseFirmwareFile(path);
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        QVERIFY(m_clock->run(1000));
        QCOMPARE(m_messages, QStringList{"Firmware file"});
        QCOMPARE(unit->countReceived("DWN:"), 0);
        QVERIFY(m_lx->engine()->queue().isEmpty());
    }

    // The factory serial number: padded to six digits, read back after the
    // unit takes it; an empty entry or zero sends nothing.
    void factorySerialNumber()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->serial = "000000";
        m_factory = true;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QVERIFY(m_lx->FactoryGroupBox->isVisibleTo(m_lx));
        submit("admin", "admin", false, false);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->engine()->queue().isEmpty(); }, 30000));
        m_lx->EditSerialNumber->setText("0");
        m_lx->SetSerialNumBtnClick();
        QCOMPARE(m_lx->EditSerialNumber->text(), QString());
        QVERIFY(m_lx->engine()->queue().isEmpty());
        m_lx->EditSerialNumber->setText("42");
        m_lx->SetSerialNumBtnClick();
        QVERIFY(!m_lx->FactoryGroupBox->isVisibleTo(m_lx));
        QVERIFY(runUntil([this] { return m_lx->lblSerial->text() == "000042"; }, 10000));
        QVERIFY(unit->receivedLines().contains("WSN:000042"));
        QCOMPARE(m_launcher->texts(WM_SERIALNUMBER).last(), QString("000042"));
    }

    void wrongModelCloses()
    {
        Lx210Unit* unit = unitOnTcp();
        unit->uid = "LX-220,LX-210";
        open(unit);
        QVERIFY(runUntil([&] { return m_lx.isNull(); }, 20000));
        QCOMPARE(m_messages, QStringList{"The attached device is not of the correct type."});
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    }

    // A save asks for the six settings pages again and writes the unit's
    // state, 148 keys in 17 sections, equal to the golden file; saving over
    // it keeps what else the file holds and rewrites the keys in place.
    void settingsSave()
    {
        loggedIn();
        m_dismisser->stop();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-save.ini";
        QFile::remove(path);
        m_unit->clearRecords();
        serial1_test::onNextModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QString("SaveDialog"));
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
        });
        m_lx->SaveCfgButtonClick();
        QVERIFY(m_lx->settingsFile()->SavingConfig());
        QVERIFY(!m_lx->Save1->isEnabled());
        QVERIFY(!m_lx->Load1->isEnabled());
        QVERIFY(runUntil([this] { return !m_lx->settingsFile()->busy(); }, 20000));
        QVERIFY(m_lx->Save1->isEnabled());
        QCOMPARE(m_lx->EmbedTabControl->currentIndex(), 1);
        for (const QString& request : TLX210Frm::ConfigRequests())
            QVERIFY2(m_unit->receivedLines().contains(request), qPrintable(request));
        QVERIFY(m_unit->writes().isEmpty());
        const QByteArray golden = readFile(QStringLiteral(LX210_GOLDEN_DIR "/lx210-defaults.ini"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(readFile(path), golden);
        QCOMPARE(m_lx->settingsFile()->items().size(), 148);
        QCOMPARE(m_lx->settingsFile()->sections().size(), 17);

        const QByteArray foreign = "[Notes]\r\nBy=studio 4\r\n";
        QVERIFY(serial1_test::writeFile(path, foreign + golden));
        QVERIFY(m_lx->settingsFile()->BeginSave(path));
        QVERIFY(!m_lx->settingsFile()->BeginSave(path));   // never two at once
        QVERIFY(!m_lx->settingsFile()->RunLoad(path, m_lx->MessageForm));
        QVERIFY(runUntil([this] { return !m_lx->settingsFile()->busy(); }, 20000));
        QCOMPARE(readFile(path), foreign + golden);
    }

    // Loading the file back: every status reply compared with its part of
    // the file. The same file sends nothing and completes with the last
    // page; a file with differences sends exactly their writes (a linked
    // gain four of them) and completes after the unit answered the last.
    void settingsLoad_data()
    {
        QTest::addColumn<QStringList>("changes");   // section|key|value
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("completed");   // the box's last word
        const QString done = QStringLiteral("Completed.");
        QTest::newRow("same file") << QStringList{} << QStringList{} << 0 << done;
        QTest::newRow("differences")
            << QStringList{"SDI Output 1 Misc|SD 24-Bit|1", "SDI Output 2 Embed Group 1|Channel 2 Source|26",
                           "Decoder|Decoder Source|3", "Decoder|DRC Cust Low Level Boost|0.45", "Delay|Adjustment|-3",
                           "PCM Metadata|API Exists|1", "Audio Output Termination|Dolby Out|1",
                           "Level Control|De-embed Group 2 Channel 1|60", "Level Control|De-embed Group 2 Channel 2|60",
                           "Level Control|De-embed Group 2 Channel 3|60", "Level Control|De-embed Group 2 Channel 4|60",
                           "Remote Outputs|Output 8 Event|5"}
            << QStringList{"SDB:0,1",  "EMS:1,0,1,1A", "WDF:3",     "WDC:7,5",     "WVD:1,FD",   "WPM:B,1", "WDT:4,1",
                           "WCG:E,3C", "WCG:F,3C",     "WCG:10,3C", "WCG:11,3C", "WRE:7,1,5"}
            << 9 << done;
        QTest::newRow("list value beyond the items") << QStringList{"Remote Outputs|Output 1 Event|40"} << QStringList{} << 1
                                                     << done;
        // What the file lacks is left as it is, and the box says so.
        QTest::newRow("missing keys") << QStringList{"Remote Outputs|Output 2 Event|-", "Decoder|DRC|-"} << QStringList{}
                                      << 0
                                      << "Completed. The file held 146 of the 148 settings; the others were left as they were.";
    }
    void settingsLoad()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, writes);
        QFETCH(int, items);
        QFETCH(QString, completed);
        loggedIn();
        m_dismisser->stop();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-load.ini";
        QVERIFY(serial1_test::writeFile(path, readFile(QStringLiteral(LX210_GOLDEN_DIR "/lx210-defaults.ini"))));
        TIniFile ini(path);
        for (const QString& c : changes) {
            const QString section = c.section('|', 0, 0), key = c.section('|', 1, 1), value = c.section('|', 2);
            QVERIFY(value == "-" ? ini.DeleteKey(section, key) : ini.WriteString(section, key, value));
        }
        m_lx->SetCheckSilently(m_lx->findChild<TdxfCheckBox*>("Group2LevelLinkCheckBox"), true);
        m_unit->clearRecords();
        QString boxText;
        bool okShown = false;
        int barMaximum = -1;
        serial1_test::onNextModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QString("OpenDialog"));
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            serial1_test::onNextModal([&](QWidget* box) {
                auto* text = box->findChild<QLabel*>("Label2");
                QCOMPARE(box->findChild<QLabel*>("Label1")->text(), QString("Loading Configuration"));
                QCOMPARE(text->text(), QString("Please wait while configuration is loaded..."));
                QVERIFY(!box->findChild<QWidget*>("OKBtn")->isVisible());
                QVERIFY(runUntil([&] { return text->text().startsWith("Completed."); }, 30000));
                okShown = box->findChild<QWidget*>("OKBtn")->isVisible();
                barMaximum = box->findChild<QProgressBar*>("ProgressBar1")->maximum();
                boxText = text->text();
                serial1_test::press(box, "OKBtn");
            });
        });
        m_lx->LoadCfgButtonClick();
        QCOMPARE(boxText, completed);
        QVERIFY(okShown);
        QCOMPARE(m_lx->settingsFile()->ConfigChanges(), items);
        if (!writes.isEmpty()) QCOMPARE(barMaximum, int(writes.size()));
        QStringList sent;
        for (const QByteArray& w : m_unit->writes()) sent << QString::fromLatin1(w);
        QCOMPARE(sent, writes);
        // Every write was answered before the box said so.
        QVERIFY(m_lx->settingsFile()->ownEntriesLeft() == 0);
        QVERIFY(m_lx->Load1->isEnabled());
        QCOMPARE(m_lx->EmbedTabControl->currentIndex(), 1);
    }

    // A file that is not this unit's settings is refused before anything is
    // asked of the unit: the box names the file and the fault, no write goes
    // out and the file stays as it was. The usable damage rows (UTF-16, a
    // long comment) load like the saved file.
    void settingsLoadRefusesBadFiles_data()
    {
        vok_test::addBadFileColumns();
        QTest::addColumn<QString>("fault");
        const QByteArray good = readFile(QStringLiteral(LX210_GOLDEN_DIR "/lx210-defaults.ini"));
        for (const vok_test::BadFile& f : vok_test::damagedCopies(good)) {
            const QByteArrayView name(f.name);
            QTest::newRow(f.name) << f.bytes << f.hugeSize << f.usable
                                  << (name == "empty" ? "it holds none of the settings of this unit"
                                      : name == "cut in half" ? ""
                                      : name == "huge" ? "it holds 52428800 bytes, far more than such a file ever does"
                                                       : "it is not a text file");
        }
        const auto row = [&good](const char* name, const char* from, const QByteArray& to, const char* fault) {
            QVERIFY(good.contains(from));
            QTest::newRow(name) << QByteArray(good).replace(from, to) << qint64(0) << false << QString::fromLatin1(fault);
        };
        row("DRC scale 1e20", "DRC Cust Low Level Boost=1.0", "DRC Cust Low Level Boost=1e20",
            "[Decoder] DRC Cust Low Level Boost is \"1e20\"; it must be a number from 0.0 to 1.0");
        row("DRC scale negative", "DRC Line High Level Cut=1.0", "DRC Line High Level Cut=-0.5",
            "[Decoder] DRC Line High Level Cut is \"-0.5\"; it must be a number from 0.0 to 1.0");
        row("gain past the slider", "Decoder 3=48", "Decoder 3=97",
            "[Level Control] Decoder 3 is \"97\"; it must be a whole number from 0 to 96");
        row("delay adjustment a word", "Adjustment=0", "Adjustment=late", "[Delay] Adjustment is \"late\"; it must be a whole number from -10 to 10");
        row("list position below -1", "Output 8 Event=0", "Output 8 Event=-2",
            "[Remote Outputs] Output 8 Event is \"-2\"; it must be a list position");
        row("check box a path", "SD 24-Bit=0", "SD 24-Bit=..\\..\\ini\\vok.ini",
            "[SDI Output 1 Misc] SD 24-Bit is \"..\\..\\ini\\vok.ini\"; it must be 0 or 1");
        // The part after the line break is a line of its own, without a key.
        row("CR LF injected", "Decoder Source=0", "Decoder Source=0\r\nWDF:3", "");
    }
    void settingsLoadRefusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, hugeSize);
        QFETCH(bool, usable);
        QFETCH(QString, fault);
        loggedIn();
        m_dismisser->stop();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-bad.ini";
        QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
        m_unit->clearRecords();
        const QString boxText = net_test::loadSettingsFile([this] { m_lx->LoadCfgButtonClick(); }, path,
                                                           [this](const auto& done) { return runUntil(done, 30000); });
        if (fault.isEmpty()) QVERIFY2(boxText.startsWith("Completed."), qPrintable(boxText));
        else if (usable) QCOMPARE(boxText, QString("Completed."));
        else QCOMPARE(boxText, QStringLiteral("\"lx210-bad.ini\" cannot be loaded: %1.").arg(fault));
        QVERIFY(m_clock->run(1000));
        QVERIFY(!m_lx->settingsFile()->busy());
        QVERIFY(m_lx->Load1->isEnabled());
        QCOMPARE(m_unit->writes(), QList<QByteArray>());
        QCOMPARE(QFileInfo(path).size(), hugeSize > 0 ? hugeSize : bytes.size());
    }

    // The check reads a file's bytes from memory as it reads the file: the
    // same refusal, or the same count and values, for every row above (the
    // huge one aside: it is refused by its size before it is read).
    void settingsCheckFromMemory_data() { settingsLoadRefusesBadFiles_data(); }
    void settingsCheckFromMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, hugeSize);
        if (hugeSize > 0) QSKIP("refused by its size before it is read");
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-check.ini";
        QVERIFY(serial1_test::writeFile(path, bytes));
        TLX210Frm panel(nullptr, false);
        const SettingsFile* file = panel.settingsFile();
        int heldFile = -1, heldBytes = -1;
        SettingsFile::FileValues fromFile, fromBytes;
        const QString why = file->CheckFile(path, &heldFile, &fromFile);
        QCOMPARE(file->CheckBytes(bytes, &heldBytes, &fromBytes), why);
        QCOMPARE(heldBytes, heldFile);
        QVERIFY(fromBytes == fromFile);
        QCOMPARE(fromBytes.isEmpty(), !why.isEmpty());
    }

    // A load applies the file as it was checked when the load began: what
    // is written into the file while the unit answers reaches neither the
    // controls nor the unit.
    void settingsLoadAppliesCheckedFile()
    {
        loggedIn();
        m_dismisser->stop();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-changing.ini";
        const QByteArray golden = readFile(QStringLiteral(LX210_GOLDEN_DIR "/lx210-defaults.ini"));
        QVERIFY(golden.contains("Decoder Source=0") && golden.contains("DRC Cust Low Level Boost=1.0"));
        QVERIFY(serial1_test::writeFile(path, QByteArray(golden).replace("Decoder Source=0", "Decoder Source=3")));
        m_unit->clearRecords();
        QString boxText;
        serial1_test::onNextModal([&](QWidget* dlg) {
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            serial1_test::onNextModal([&](QWidget* box) {
                QVERIFY(serial1_test::writeFile(path, QByteArray(golden)
                                                          .replace("Decoder Source=0", "Decoder Source=2")
                                                          .replace("DRC Cust Low Level Boost=1.0", "DRC Cust Low Level Boost=1e20")));
                auto* text = box->findChild<QLabel*>("Label2");
                QVERIFY(runUntil([&] { return text->text().startsWith("Completed."); }, 30000));
                boxText = text->text();
                serial1_test::press(box, "OKBtn");
            });
        });
        m_lx->LoadCfgButtonClick();
        QCOMPARE(boxText, QString("Completed."));
        QStringList sent;
        for (const QByteArray& w : m_unit->writes()) sent << QString::fromLatin1(w);
        QCOMPARE(sent, QStringList{"WDF:3"});
    }

    // What the unit says about itself is shown as it came (each field up to
    // its comma), never read as markup, on the network panels' shared part.
    void hostileIdentityShownAsText_data() { vok_test::addHostileTextRows(); }
    void hostileIdentityShownAsText()
    {
        QFETCH(QString, text);
        loggedIn();
        QVERIFY(feed("SER:", "SER:" + text));
        QVERIFY(feed("VER:", "VER:" + text));
        const QString field = text.section(',', 0, 0);
        QCOMPARE(m_lx->lblSerial->text(), field);
        QVERIFY2(m_lx->lblFirmware->text().startsWith(field), qPrintable(m_lx->lblFirmware->text()));
        for (QLabel* l : {m_lx->lblSerial, m_lx->lblFirmware, m_lx->lblProduct}) QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    // Cancel in the load box ends the load: what was queued behind the
    // outstanding request goes, the flags and the count are cleared, Load
    // is back, and later status replies apply nothing.
    void settingsLoadCancelled()
    {
        loggedIn();
        m_dismisser->stop();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx210-cancel.ini";
        QVERIFY(serial1_test::writeFile(path, readFile(QStringLiteral(LX210_GOLDEN_DIR "/lx210-defaults.ini"))));
        TIniFile ini(path);
        QVERIFY(ini.WriteString("Decoder", "Decoder Source", "2"));
        QVERIFY(ini.WriteString("Remote Outputs", "Output 3 Action", "1"));
        m_unit->unanswered = {"SRQ:3"};
        m_unit->clearRecords();
        serial1_test::onNextModal([&](QWidget* dlg) {
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            serial1_test::onNextModal([&](QWidget* box) {
                QVERIFY(runUntil([&] { return m_unit->receivedLines().contains("SRQ:3"); }, 30000));
                QVERIFY(m_lx->settingsFile()->LoadingConfig());
                serial1_test::press(box, "CancelBtn");
            });
        });
        m_lx->LoadCfgButtonClick();
        QVERIFY(!m_lx->settingsFile()->busy());
        QCOMPARE(m_lx->settingsFile()->ConfigChanges(), 0);
        QVERIFY(m_lx->Load1->isEnabled());
        QCOMPARE(m_lx->engine()->queue(), QStringList{"SRQ:3"});
        m_unit->unanswered.clear();
        // The request goes again after its time-out (unlogged: it travels
        // while the clock stands).
        QVERIFY(m_clock->run(10000));
        QTRY_VERIFY(m_unit->receivedLines().count("SRQ:3") >= 2);
        m_lx->PageControl->setCurrentIndex(5);   // Remotes: "SRQ:5" polled
        QVERIFY(runUntil([this] { return m_unit->receivedLines().contains("SRQ:5"); }, 30000));
        QVERIFY(m_clock->run(2000));
        QStringList sent;
        for (const QByteArray& w : m_unit->writes()) sent << QString::fromLatin1(w);
        // The decoder source write queued behind the outstanding request went
        // with the rest; the remotes' reply applied nothing.
        QVERIFY(sent.isEmpty());
    }

    // Whether an output reports SD 24-bit embedding is told by the reply's
    // field count, whatever the firmware's number: 3.0.9 sends the field.
    void sd24FieldByFirmware_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("2.1.7 without the field") << QByteArray("2.1.7") << false;
        QTest::newRow("2.1.8 with it") << QByteArray("2.1.8") << true;
        QTest::newRow("3.0.9 with it") << QByteArray("3.0.9") << true;
    }
    void sd24FieldByFirmware()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, ticked);
        Lx210Unit* unit = unitOnTcp();
        unit->version = version;
        unit->state.out[0].sd24 = 1;
        unit->state.out[0].groupDelete = 0x2;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false, false);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        m_lx->PageControl->setCurrentIndex(1);
        QVERIFY(m_clock->run(1000));
        QCOMPARE(m_lx->findChild<TdxfCheckBox*>("SD24CheckBox")->Checked(), ticked);
        QVERIFY(m_lx->findChild<TdxfCheckBox*>("AudGrp2DelCheckBox")->Checked());
        QVERIFY(m_lx->DebugForm->Lines().filter("Reply not understood").isEmpty());
    }

    // A reply whose layout is broken is refused and logged; its request
    // goes again.
    void brokenReplyIsRefusedAndLogged()
    {
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        QVERIFY(m_lx->QueueWrite("SRQ:3", false));
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        e->DispatchReply("SRQ:3,00010G,0");
        QCOMPARE(e->queue().value(0), QString("SRQ:3"));
        QVERIFY(!m_lx->DebugForm->Lines().filter("Reply not understood: SRQ:3,00010G,0").isEmpty());
    }

    // The decoder page's delay controls follow the unit (firmware 2 and
    // later), unless the up-down is held down.
    void videoDelayFromDecoderPage()
    {
        loggedIn();
        m_unit->state.videoDelayMode = 0;
        m_unit->state.videoDelayAdjust = -10;
        m_lx->PageControl->setCurrentIndex(2);
        auto* updown = m_lx->findChild<QSpinBox*>("VideoDlyAdjUpDown");
        QVERIFY(runUntil([&] { return updown->value() == -10; }, 5000));
        QVERIFY(vok_test::ArrowsStandOut(updown));   // on the skin, arrows to see
        QCOMPARE(m_lx->findChild<QComboBox*>("VideoDelayComboBox")->currentIndex(), 1);
        QVERIFY(m_lx->findChild<QWidget*>("DelayControlGroupBox")->isVisibleTo(m_lx));
        updown->setProperty("Tag", 1);
        m_unit->state.videoDelayAdjust = 4;
        const int asked = m_unit->receivedLines().count("SRQ:2");
        QVERIFY(runUntil([&] { return m_unit->receivedLines().count("SRQ:2") > asked + 1; }, 5000));
        QCOMPARE(updown->value(), -10);
        updown->setProperty("Tag", 0);
        QVERIFY(runUntil([&] { return updown->value() == 4; }, 5000));
    }

    void screenshots()
    {
        loggedIn();
        const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) QDir().mkpath(dir);
        for (int i = 0; i < m_lx->PageControl->count(); ++i) {
            m_lx->PageControl->setCurrentIndex(i);
            QVERIFY(m_clock->run(1000));   // the page's polls answered
            QTest::qWait(30);
            VOK_VERIFY_TEXT_FITS(m_lx);
            if (!dir.isEmpty())
                m_lx->grab().save(dir + "/lx210-" + m_lx->PageControl->widget(i)->objectName() + ".png");
        }
        m_lx->PageControl->setCurrentIndex(2);
        for (int i = 0; i < m_lx->DecoderPageControl->count(); ++i) {
            m_lx->DecoderPageControl->setCurrentIndex(i);
            QTest::qWait(30);
            if (!dir.isEmpty())
                m_lx->grab().save(dir + "/lx210-" + m_lx->DecoderPageControl->widget(i)->objectName() + ".png");
        }
        // The filled pages: a unit with its settings away from the defaults.
        Lx210Unit::State& st = m_unit->state;
        st.out[0].enable = 0x5;
        st.out[0].source = {16, 17, 18, 19, 20, 21, 22, 23, 0, 1, 2, 3, 26, 26, 24, 25};
        st.out[0].metaEmbed = 1;
        st.out[0].metaChannel = 3;
        st.out[0].groupDelete = 0x8;
        st.out[0].sd24 = 1;
        st.decoderSource = 2;
        st.decoder[3] = 1;
        st.decoder[5] = 2;
        st.decoder[7] = 5;
        st.decoder[12] = 1;
        st.decoder[16] = 1;
        for (int i = 0; i < 26; ++i) st.gain[i] = (i * 7) % 97;
        st.gain[8] = st.gain[9] = 48;
        m_lx->SetCheckSilently(m_lx->findChild<TdxfCheckBox*>("Group3LevelLinkCheckBox"), true);
        const struct {
            int page;
            const char* poll;
            const char* file;
        } filled[] = {{1, "SRQ:1", "lx210-embed"}, {2, "SRQ:2", "lx210-decoder"}, {4, "SRQ:4", "lx210-level"}};
        for (const auto& f : filled) {
            m_lx->PageControl->setCurrentIndex(f.page);
            if (f.page == 2) m_lx->DecoderPageControl->setCurrentIndex(0);
            const int asked = m_unit->receivedLines().count(f.poll);
            QVERIFY(runUntil([&] { return m_unit->receivedLines().count(f.poll) > asked + 1; }, 5000));
            QTest::qWait(30);
            VOK_VERIFY_TEXT_FITS(m_lx);
            if (!dir.isEmpty()) m_lx->grab().save(dir + "/" + QLatin1String(f.file) + ".png");
        }
        QCOMPARE(m_lx->findChild<QComboBox*>("EmbedGroup1Ch1ComboBox")->currentText(), QString("Decoder C1 - 1 Left"));
        QCOMPARE(m_lx->findChild<QLabel*>("ChanGain2Text")->text(), QString("-20.5"));
    }
};

VOK_TEST_MAIN(TestLX210)
} // namespace tst_lx210

#include "tst_lx210.moc"
