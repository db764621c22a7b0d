// The LX-130 panel: its plug-in table and a new panel through the plug-in;
// then, in process on the hand-driven clock against a simulated LX-130 on
// loopback TCP: the wire order from the connect to the first load with a
// login that stores nothing, the 4 s re-send, the status and metadata
// replies as case tables (reply -> controls, taken or left at the head), the
// writes (action -> exact line, counted or not), the program tabs, the
// printed report and the firmware upload.
#include "../netpanelcheck.h"
#include "common/printedreport.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/debug/debugfrm.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/network/lx130/lx130.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/lx130.h"
#include "sim/tcpunitport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx130 {

using namespace net_test;

namespace {
const QString kLan = QStringLiteral("10.21.0.13");
// Model key handed to initRig; wireOrderAndLogin checks that no "\Device" key appears below it
// after a login.
const QString kModelKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX130");

} // namespace

// The simulator is started once in initTestCase, and every slot gets a fresh rig from initRig,
// torn down after it by tearDownRig; m_lx, m_unit, m_clock, m_messages, m_store and m_launcher are
// used from the NetPanelRig base.
class TestLX130 : public QObject, public NetPanelRig<TLX130Frm, Lx130Unit> {
    Q_OBJECT
public:
    TestLX130() : NetPanelRig(kLan, QStringLiteral("Encoder 2")) {}

private slots:
    void initTestCase() { startRig("LX130.vok"); }
    void init() { initRig(kModelKey); }
    void cleanup() { tearDownRig(); }

    void pluginTables() { checkUnitTable("LX-130", "Lumvex Dolby E Encoder", "LX-130"); }

    void newPanel_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("user") << false;
        QTest::newRow("factory") << true;
    }
    void newPanel()
    {
        QFETCH(bool, factory);
        QVERIFY(createPanel("Encoder 2", factory, false));
        QCOMPARE(m_panel->objectName(), QString("LX130Frm"));
        auto* pages = part<QTabWidget>("PageControl");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
        QCOMPARE(titles, QStringList({"System", "Encoder", "Audio I/O", "Level Control", "Remotes"}));
        QCOMPARE(pages->currentWidget()->objectName(), QString("SystemTabSheet"));
        QCOMPARE(part<QTabWidget>("EncoderPageControl")->currentWidget()->objectName(), QString("EncoderControlTabSheet"));
        // These labels read "N/A" until the unit has answered.
        for (const char* label : {"LabelProduct", "lblprogcfg", "lbldnorm", "lblsuratton", "LabelSysVref"})
            QVERIFY2(text(label) == "N/A", label);
        // The login dialog of this unit has no "Remember me".
        auto* lx = static_cast<TLX130Frm*>(m_panel.data());
        // The check is that the pointer is null, so the login form has no such box.
        QVERIFY(!lx->LoginForm->RememberCheckBox);
        // Before any CMD reply the tabs fit the 5.1 + 2 configuration: one five-channel program
        // and one stereo program.
        QCOMPARE(shown(m_panel, "MetaTabControl"), QString("MetaTabControl=Program 1 - 5.1|Program 2 - Stereo @0"));
        QCOMPARE(part<QComboBox>("Rem8OpSourceComboBox")->itemText(1), QString("Encoder Error"));
        QCOMPARE(part<QComboBox>("Rem8OpSourceComboBox")->count(), 4);
        // The ninth gain bar is hidden, so only eight channels show; the writes address them as
        // WCG channels 0 to 7.
        QVERIFY(part<TzSlideBar>("ChanGain9Bar")->isHidden());
        // Only the factory row shows the factory group and the force box on remote 8.
        QCOMPARE(part<QGroupBox>("FactoryGroupBox")->isVisibleTo(m_panel), factory);
        QCOMPARE(!part<QWidget>("RemOp8ForceCheckBox")->isHidden(), factory);
        // The SDI status group stays hidden on a new panel; wireOrderAndLogin finds it shown after
        // the first load.
        QVERIFY(!part<QGroupBox>("SDIStatusGroupBox")->isVisibleTo(m_panel));
    }

    // Every line the unit hears from the connect to the first load, version
    // before serial; the login leaves no trace in the registry or the store.
    void wireOrderAndLogin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("login");
        QTest::addColumn<bool>("access");
        // Rows: "ok" sends the right password; "readonly" sends no RWC line at all; "wrong" sends
        // a bad password, is refused and shows a message.
        QTest::newRow("accepted") << "ok" << QStringList{"RWC:admin,admin"} << true;
        QTest::newRow("read only") << "readonly" << QStringList{} << false;
        QTest::newRow("refused") << "wrong" << QStringList{"RWC:admin,nope"} << false;
    }
    void wireOrderAndLogin()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, login);
        QFETCH(bool, access);
        open(unitOnTcp());
        // The login dialog opens once the unit has heard exactly UID then VER.
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "VER:"}));
        submit("admin", how == "wrong" ? "nope" : "admin", how == "readonly");
        QVERIFY(runUntil([&] { return !m_lx->firstLoad() && m_lx->engine()->queue().isEmpty(); }, 30000));
        // The login line, when there is one, sits between NOP:0 and NET:0, and the first-load list
        // follows the two NET lines. Only this prefix is compared because polls may already follow
        // it.
        const QStringList expected = QStringList{"UID:", "VER:", "SER:", "MAC:", "NOP:0"} + login
                                     + QStringList{"NET:0", "NET:1"} + TLX130Frm::FirstLoadList(0, 0);
        QCOMPARE(m_unit->receivedLines().mid(0, expected.size()), expected);
        QCOMPARE(m_lx->writeAccess(), access);
        QCOMPARE(m_lx->MenuItemChangeLogin->isVisible(), access);
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
        QCOMPARE(m_lx->lblFirmware->text(), QString("1.2.3 \\ 1.4 \\ 3.2"));
        QVERIFY(m_lx->SDIStatusGroupBox->isVisibleTo(m_lx));
        QCOMPARE(m_messages, how == "wrong" ? QStringList{"Could not gain write access."} : QStringList{});
        // Read-only leaves the status pages and the report usable.
        QCOMPARE(m_lx->EncoderControlTabSheet->isEnabled(), access);
        QCOMPARE(m_lx->RemotesTabSheet->isEnabled(), access);
        QVERIFY(m_lx->EncoderMetadataStatusTabSheet->isEnabled());
        QVERIFY(m_lx->zcDolbyEPrintBtn->isEnabled());
        // No device key in the registry and no store use: the login is kept nowhere.
        QVERIFY(!TRegistry().KeyExists(kModelKey + "\\Device"));
        QCOMPARE(m_store.uses, 0);
        QVERIFY(m_store.secrets.isEmpty());
        // Then the System page's polls.
        m_unit->clearRecords();
        QVERIFY(runUntil([this] { return m_unit->receivedLines().size() >= 4; }, 5000));
        QCOMPARE(m_unit->receivedLines().mid(0, 4), QStringList({"SRQ:0", "CMS:", "SRQ:0", "CMS:"}));
    }

    // Only the identity's first field is compared; another model closes the
    // panel and makes the launcher discover again.
    void identity_data()
    {
        // Only the text before the first comma is compared: "LX-130,rev B" passes and "LX-220" is
        // refused.
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("model and more") << QByteArray("LX-130,rev B") << true;
        QTest::newRow("the bigger encoder") << QByteArray("LX-220") << false;
    }
    void identity()
    {
        QFETCH(QByteArray, uid);
        QFETCH(bool, accepted);
        Lx130Unit* unit = unitOnTcp();
        unit->uid = uid;
        open(unit);
        if (accepted) {
            QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
            QCOMPARE(m_lx->lblProduct->text(), QString("LX-130"));
            return;
        }
        // On a refused identity the panel object goes away (m_lx null), the message is shown and
        // the launcher gets exactly one WM_REDISCOVER.
        QVERIFY(runUntil([&] { return m_lx.isNull(); }, 20000));
        QCOMPARE(m_messages, QStringList{"The attached device is not of the correct type."});
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    }

    // Arrow keys on a gain slider: the slider's own step, one more with
    // Ctrl, eleven more with Shift; shown while held, sent on release.
    void gainArrowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("shown");
        // Traces: up, with the slider already at 49, stays 49; Ctrl adds one, giving 50; Shift
        // down from 47 takes eleven, giving 36.
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 49;
        QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << 50;
        QTest::newRow("shift down") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 36;
        // Shift right from 90 would reach 101, but the shown value stops at 96, the top gain (24.0
        // dB on page 4).
        QTest::newRow("shift up at the top") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 96;
    }
    void gainArrowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, shown);
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        // Holding the link keeps queued lines from going out, and clearing the queue drops the
        // polls, so the queue shows only what the keys cause.
        e->clearQueue();
        auto* bar = m_lx->findChild<TzSlideBar*>("ChanGain2Bar");
        const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
        // The slider has taken its own step before the handler runs.
        bar->SetValue(shown == 96 ? 90 : up ? 49 : 47);
        emit bar->OnKeyDown(key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(m_lx->gains()->dragging());
        QCOMPARE(bar->Value(), shown);
        QVERIFY(e->queue().isEmpty());
        emit bar->OnKeyUp(key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!m_lx->gains()->dragging());
        // The sent value is uppercase hex and the channel is zero-based; ChanGain2Bar at 50 gives
        // "WCG:1,32".
        QCOMPARE(e->queue(), QStringList{QString("WCG:1,%1").arg(shown, 0, 16).toUpper()});
        e->releaseLink();
    }

    // An unanswered head goes again every 4 s, logged each time.
    void resendEveryFourSeconds()
    {
        Lx130Unit* unit = unitOnTcp();
        // The unit never answers VER:, so the panel has to send it again.
        unit->setSilent("VER:", true);
        open(unit);
        QVERIFY(runUntil([&] { return unit->countReceived("VER:") == 1; }, 5000));
        QVERIFY(m_clock->run(3800));
        // After 3.8 s there has been only the first send.
        QCOMPARE(unit->countReceived("VER:"), 1);
        // The re-send goes out unlogged: the clock stands while it travels.
        QVERIFY(m_clock->run(400));
        // QTRY is needed because the re-send crosses real sockets while the hand-driven clock
        // stands.
        QTRY_COMPARE(unit->countReceived("VER:"), 2);
        QVERIFY(m_clock->run(4000));
        QTRY_COMPARE(unit->countReceived("VER:"), 3);
        QVERIFY(!m_lx->DebugForm->Lines().filter("Tx Timeout : VER:").isEmpty());
        // VER: is never answered, so the load never moves on to SER:.
        QCOMPARE(unit->countReceived("SER:"), 0);
    }

    // Each reply against its query: what the controls show afterwards, and
    // whether the query left the queue. Strict fields that fail leave it.
    void replies_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        // The last SRQ:0 field lights the inputs bit by bit: 5 is binary 101, so inputs 1 and 3
        // are lit; FF lights all of them, and 0 lights none.
        const QStringList lamps = {"ActiveInput1Label=lit", "ActiveInput2Label=off", "ActiveInput3Label=lit", "ActiveInput8Label=off"};
        QTest::newRow("page 0, no reference")
            << "SRQ:0" << "SRQ:0,12,0,1,0,0,5" << true
            << QStringList{"Label136=Valid", "Label139=External", "EncodeStatusLabel=ACTIVE", "FrontLockCheckBox=1", "LabelSysVref=No lock"} + lamps;
        // The reference rate is hex hundredths: 9C4 is 2500, shown as "25.00"; BB6 is 2998, shown
        // as "29.98"; 0 is "No lock".
        QTest::newRow("page 0, 25 fps")
            << "SRQ:0" << "SRQ:0,2,0,0,1,9C4,0" << true
            << QStringList{"Label136=Valid", "Label139=Internal", "EncodeStatusLabel=ACTIVE", "FrontLockCheckBox=0",
                           "LabelSysVref=25.00", "ActiveInput1Label=off"};
        QTest::newRow("page 0, stopped, all inputs")
            << "SRQ:0" << "SRQ:0,0,1,0,1,BB6,FF" << true
            << QStringList{"Label136=Not Present", "EncodeStatusLabel=STOPPED", "LabelSysVref=29.98", "ActiveInput8Label=lit"};
        QTest::newRow("page 0, bypass") << "SRQ:0" << "SRQ:0,2,7,0,1,9C4,0" << true << QStringList{"EncodeStatusLabel=BYPASS"};
        // A field that is not a number leaves the query at the head (feed gives false), and the
        // controls keep what they showed.
        QTest::newRow("page 0, metadata not a number") << "SRQ:0" << "SRQ:0,Z,0,1,0,0,5" << false
                                                       << QStringList{"Label136=Valid", "EncodeStatusLabel=ACTIVE"};
        QTest::newRow("ERR to a query") << "SRQ:0" << "ERR:" << false << QStringList{"Label136=Valid"};
        QTest::newRow("page 2")
            << "SRQ:2" << "SRQ:2,1,1,1,2,3,2" << true
            << QStringList{"EncModeComboBox=Pass-through", "PassLatComboBox=Minimum", "SRCComboBox=Disabled",
                           "EncOpClkSrcComboBox=Input CH12", "MetaSrcComboBox=VANC CH1/2", "MetaRevComboBox=Stop Encoding"};
        QTest::newRow("page 3") << "SRQ:3" << "SRQ:3,21" << true
                                << QStringList{"TermComboBox1=110 OHM", "TermComboBox2=75 OHM", "TermComboBox5=75 OHM",
                                               "TermComboBox6=110 OHM"};
        QTest::newRow("page 3 not a number") << "SRQ:3" << "SRQ:3,X1" << false << QStringList{"TermComboBox1=75 OHM"};
        // Each pair of hex digits is one channel's gain, in half dB with 48 as 0 dB: 0x30 is 0.0
        // dB and 0x60 (96) is 24.0 dB.
        QTest::newRow("page 4") << "SRQ:4" << "SRQ:4,3030303030303060" << true
                                << QStringList{"ChanGain1Bar=48", "ChanGain1Text=0.0", "ChanGain8Bar=96", "ChanGain8Text=24.0"};
        // Six digits do not cover eight channels, so the reply is refused and the 10 set in
        // replies() stays: (10 - 48) / 2 gives -19.0.
        QTest::newRow("page 4 short") << "SRQ:4" << "SRQ:4,303030" << false << QStringList{"ChanGain1Bar=10", "ChanGain1Text=-19.0"};
        // One byte per remote; 0D sets remote 1's polarity, action and source, while 00 reads
        // Normally Active for remote 2 and None for remote 8.
        QTest::newRow("page 5")
            << "SRQ:5" << "SRQ:5,0D00000000000000" << true
            << QStringList{"Rem1OpPolComboBox=Normally Inactive", "Rem1OpActionComboBox=Momentary",
                           "Rem1OpSourceComboBox=Encoding Stopped", "Rem2OpPolComboBox=Normally Active", "Rem8OpSourceComboBox=None"};
        // A page field of 105 is taken as an answer to page 5.
        QTest::newRow("page 0x105 is page 5") << "SRQ:5" << "SRQ:105,0D00000000000000" << true
                                              << QStringList{"Rem1OpSourceComboBox=Encoding Stopped"};
        QTest::newRow("page 5 short") << "SRQ:5" << "SRQ:5,0D" << false << QStringList{"Rem1OpSourceComboBox=None"};
        // A page 1 reply is accepted and changes nothing on screen.
        QTest::newRow("page 1 ignored") << "SRQ:1" << "SRQ:1,FF" << true << QStringList{"Label136=Valid"};
        QTest::newRow("CMS")
            << "CMS:" << "CMS:0,4,0" << true
            << QStringList{"lblprogcfg=5.1 + 2", "LabelSysPgmCfg=5.1 + 2", "lblframerate=29.97 fps",
                           "LabelSysFrameRate=29.97 fps", "lblbitdepth=20 bit", "LabelSysBitDepth=20 bit"};
        // Values outside the tables are still accepted and leave the labels empty.
        QTest::newRow("CMS out of table") << "CMS:" << "CMS:40,X,0" << true << QStringList{"lblprogcfg=", "lblframerate="};
        QTest::newRow("CMD")
            << "CMD:" << "CMD:6,4,1" << true
            << QStringList{"program_configComboBox=4x2", "frame_rate_codeComboBox=29.97/59.94 fps", "bit_depthComboBox=16 bit",
                           "MetaTabControl=Program 1 - Stereo|Program 2 - Stereo|Program 3 - Stereo|Program 4 - Stereo @0"};
        const QString amd = "AMD:0,News,1B,2,1,0,1,2,1,1,1,0,0,0,1,1,2,2,2,2,1,0,1,1,0,1";
        QTest::newRow("AMD program 0")
            << "AMD:0" << amd << true
            << QStringList{"program_textEdit=News", "acmodComboBox=2/0 (L,R)", "lfeonCheckBox=1", "audprodieCheckBox=0",
                           "xbsieCheckBox=1", "dmixmodComboBox.enabled=1", "surattonCheckBox=1", "surattonCheckBox.enabled=1"};
        // A reply for another program is taken off the queue, but the controls of the program
        // being edited (0) keep their defaults.
        QTest::newRow("AMD other program") << "AMD:0" << QString(amd).replace("AMD:0,", "AMD:1,") << true
                                           << QStringList{"program_textEdit=Program 1", "lfeonCheckBox=0"};
        const QString ams1 = "AMS:1,Sport,1B,2,1,0,1,1,2,1,0,1,5,1,1,0,1,1,1,1,2,1,1,0,0,0";
        QTest::newRow("AMS program 1")
            << "AMS:0" << ams1 << true
            << QStringList{"lblDesc=Sport", "lblcmix_caption.enabled=1", "lbldmixmod=", "lbldmixmod_caption.enabled=0",
                           "lbllfelpfon=", "lbllfelpfon_caption.enabled=0", "lblsuratton=", "lblltrtcmixlev_caption.enabled=1"};
        QTest::newRow("AMS program 2")
            << "AMS:0" << QString(ams1).replace("AMS:1,", "AMS:2,") << true
            << QStringList{"lblcmix=", "lblcmix_caption.enabled=0", "lblsmix=", "lblltrtcmixlev=", "lbllorosurmixlev="};
        // The AMS:0 query takes a reply for any program number; only a program field that is not a
        // number is refused.
        QTest::newRow("AMS program not a number") << "AMS:0" << QString(ams1).replace("AMS:1,", "AMS:x,") << false
                                                  << QStringList{"lblDesc=Program 1"};
    }
    void replies()
    {
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        loggedIn();
        // All eight gains are set to 10 first, so a page 4 row shows whether the reply was applied
        // or left.
        for (int j = 0; j < 8; ++j) m_lx->gains()->Show(j, 10);
        // feed reports whether the reply took the query off the queue.
        QCOMPARE(feed(head, reply), accepted);
        QStringList got;
        for (const QString& name : names(expected)) got << shown(m_lx, name);
        QCOMPARE(got, expected);
    }

    // Replies that would put back what the user just chose wait while a
    // counted write is in the queue or a gain slider is held; the status
    // displays never wait.
    void heldBack_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QStringList>("expected");
        // The expected values are the ones from before the reply: page 2's 1 would give
        // Pass-through, and page 4's 0x60 would move the bar to 96.
        QTest::newRow("page 2, write pending") << "SRQ:2" << "SRQ:2,1,1,1,2,3,2" << false << QStringList{"EncModeComboBox=Dolby-E Encoding"};
        QTest::newRow("page 4, write pending") << "SRQ:4" << "SRQ:4,6060606060606060" << false << QStringList{"ChanGain1Bar=48"};
        QTest::newRow("page 4, slider held") << "SRQ:4" << "SRQ:4,6060606060606060" << true << QStringList{"ChanGain1Bar=48"};
        QTest::newRow("CMD, write pending") << "CMD:" << "CMD:6,4,1" << false << QStringList{"program_configComboBox=5.1 + 2"};
        QTest::newRow("page 0 goes through") << "SRQ:0" << "SRQ:0,2,0,0,1,9C4,0" << false << QStringList{"LabelSysVref=25.00"};
    }
    void heldBack()
    {
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(bool, drag);
        QFETCH(QStringList, expected);
        loggedIn();
        auto* bar = m_lx->findChild<TzSlideBar*>("ChanGain1Bar");
        if (drag) emit bar->OnMouseDown(Qt::LeftButton, {}, 0, 0);
        // The third argument places a counted write (WFL:1) in the queue; the drag row puts none
        // there and holds the slider instead.
        QVERIFY(feed(head, reply, drag ? QString() : QString("WFL:1")));
        QStringList got;
        for (const QString& name : names(expected)) got << shown(m_lx, name);
        QCOMPARE(got, expected);
    }

    // Each control's write: the exact lines, and whether they hold the
    // status replies back.
    void writes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pending");
        // Channel and remote numbers go out zero-based: TermComboBox6 writes 5 and Rem8 writes 7;
        // values are hex, so index 10 sends "WMS:A".
        QTest::newRow("termination Dolby Out 2") << "TermComboBox6" << 1 << QStringList{"WDT:5,1"} << 1;
        QTest::newRow("pass-through latency") << "PassLatComboBox" << 1 << QStringList{"WSC:1,1"} << 1;
        QTest::newRow("clock source") << "EncOpClkSrcComboBox" << 2 << QStringList{"WCS:2"} << 1;
        QTest::newRow("metadata source") << "MetaSrcComboBox" << 10 << QStringList{"WMS:A"} << 1;
        QTest::newRow("reversion") << "MetaRevComboBox" << 2 << QStringList{"WRM:2"} << 1;
        // Frame-rate index 0 sends 1, so the combo box index is not the value on the wire.
        QTest::newRow("23.98 fps") << "frame_rate_codeComboBox" << 0 << QStringList{"WCM:1,1"} << 1;
        QTest::newRow("16 bit") << "bit_depthComboBox" << 1 << QStringList{"WCM:2,1"} << 1;
        QTest::newRow("EX mode") << "dsurexmodComboBox" << 2 << QStringList{"WAM:0,12,2"} << 1;
        QTest::newRow("LFE box") << "lfeonCheckBox" << 1 << QStringList{"WAM:0,2,1"} << 1;
        QTest::newRow("front lock") << "FrontLockCheckBox" << 1 << QStringList{"WFL:1"} << 1;
        // The remote writes leave the pending count at 0, so they never hold back status replies.
        QTest::newRow("remote event") << "Rem8OpSourceComboBox" << 3 << QStringList{"WRE:7,1,3"} << 0;
        QTest::newRow("remote polarity") << "Rem1OpPolComboBox" << 1 << QStringList{"WRP:0,1,1"} << 0;
        QTest::newRow("remote action") << "Rem3OpActionComboBox" << 1 << QStringList{"WRA:2,1,1"} << 0;
        QTest::newRow("gain released") << "ChanGain3Bar" << 60 << QStringList{"WCG:2,3C"} << 1;
        QStringList linked;
        for (int i = 0; i < 8; ++i) linked << QString("WCG:%1,3C").arg(i);
        // With the channels linked, one release writes all eight channels and counts eight pending
        // writes.
        QTest::newRow("gain released, linked") << "ChanGain5Bar+link" << 60 << linked << 8;
        QTest::newRow("gain text double click") << "ChanGain2Text" << 0 << QStringList{"WCG:1,30"} << 1;
        // The text goes out as typed, comma included.
        QTest::newRow("program text") << "program_textEdit" << 0 << QStringList{"WPT:0,News, late"} << 0;
    }
    void writes()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(QStringList, lines);
        QFETCH(int, pending);
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        e->clearQueue();
        const bool link = control.endsWith("+link");
        if (link) {
            control.chop(5);
            // The link box is checked before the slider moves, so the release reaches every
            // channel.
            m_lx->ExternalInputLevelLinkCheckBox->SetChecked(true);
        }
        QWidget* w = m_lx->findChild<QWidget*>(control);
        QVERIFY(w);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(value);
            // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
            // choice would emit it.
            emit c->activated(value);
        } else if (auto* b = qobject_cast<TdxfCheckBox*>(w)) {
            b->SetChecked(value != 0);
            emit b->OnClick();
        } else if (auto* s = qobject_cast<TzSlideBar*>(w)) {
            // Press, move and release follow a drag; the write is expected only after the release.
            emit s->OnMouseDown(Qt::LeftButton, {}, 0, 0);
            QVERIFY(m_lx->gains()->dragging());
            s->SetValue(value);
            emit s->OnMouseUpTwo(Qt::LeftButton, {}, 0, 0);
            QVERIFY(!m_lx->gains()->dragging());
        } else if (qobject_cast<QLabel*>(w)) {
            QTest::mouseDClick(w, Qt::LeftButton);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText("News, late");
            // Typing alone sends nothing; only Return writes the text.
            QVERIFY(e->queue().isEmpty());
            emit edit->returnPressed();
        }
        QCOMPARE(e->queue(), lines);
        QCOMPARE(m_lx->PendingWrites(), pending);
        if (link)
            for (int n = 1; n <= 8; ++n) QCOMPARE(shown(m_lx, QString("ChanGain%1Text").arg(n)), QString("ChanGain%1Text=6.0").arg(n));
        e->releaseLink();
    }

    // A program configuration picked by the user rebuilds the tabs at once;
    // the program edited stays when it still exists.
    void programTabsFollowTheConfiguration()
    {
        loggedIn();
        // The 4x2 configuration gives four program tabs, so index 3 exists.
        QVERIFY(feed("CMD:", "CMD:6,3,0"));   // 4x2
        m_lx->engine()->holdLink();
        m_lx->MetaTabControl->setCurrentIndex(3);
        QCOMPARE(m_lx->EditProgram(), 3);
        QVERIFY(m_lx->ReloadProgramText());
        auto pick = [this](const QString& name) {
            QComboBox* c = m_lx->program_configComboBox;
            c->setCurrentText(name);
            emit c->activated(c->currentIndex());
        };
        // 8x1 still has a fourth program, so the edited program and the tab stay at 3.
        pick("8x1");
        QCOMPARE(m_lx->MetaTabControl->count(), 8);
        QCOMPARE(m_lx->EditProgram(), 3);
        QCOMPARE(m_lx->MetaTabControl->currentIndex(), 3);
        // 5.1 + 2 has only two programs, so editing falls back to program 0.
        pick("5.1 + 2");
        QCOMPARE(m_lx->MetaTabControl->count(), 2);
        QCOMPARE(m_lx->EditProgram(), 0);
        QCOMPARE(m_lx->MetaTabControl->currentIndex(), 0);
        // The configuration pick also queues its write; holding the link keeps it there for this
        // check.
        QVERIFY(m_lx->engine()->queue().contains("WCM:0,0"));
        m_lx->engine()->releaseLink();
    }

    // The report prints what the Metadata Status page shows: "N/A" before
    // any reply, the unit's values after the polls.
    void report_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("before any reply") << false;
        QTest::newRow("from the unit") << true;
    }
    void report()
    {
        QFETCH(bool, connected);
        if (connected) {
            loggedIn();
            m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
            m_lx->EncoderPageControl->setCurrentWidget(m_lx->EncoderMetadataStatusTabSheet);
            // The first metadata-status reply sets the description to "Program 1"; the report is
            // taken after that.
            QVERIFY(runUntil([this] { return m_lx->findChild<QLabel*>("lblDesc")->text() == "Program 1"; }, 5000));
        } else {
            open(unitOnTcp());
        }
        // PrintedReport catches the print dialog and the printed text, so nothing reaches a real
        // printer.
        vok_test::PrintedReport printed;
        m_lx->zcDolbyEPrintBtnClick();
        QCOMPARE(printed.dialogs(), 1);
        QVERIFY(printed.printed());
        const QStringList lines = vok_test::PrintedReport::Folded(printed.lines());
        QVERIFY2(lines.size() >= 34, qPrintable(lines.join("\n")));
        QCOMPARE(lines[0], connected ? QString("Quarvel LX-130") : QString("Quarvel N/A"));
        QCOMPARE(lines[1], connected ? QString("Serial Number: 123456") : QString("Serial Number: N/A"));
        QCOMPARE(lines[4], QString("Dolby E Common Metadata"));
        QCOMPARE(lines[5], connected ? QString("Program Configuration: 5.1 + 2") : QString("Program Configuration: N/A"));
        QCOMPARE(lines[9], connected ? QString("Dialogue Normalization: -27 dB") : QString("Dialogue Normalization: N/A"));
        QCOMPARE(lines.last(), connected ? QString("Dolby Surround EX Mode: Not Indicated") : QString("Dolby Surround EX Mode: N/A"));
        const QStringList detail = m_lx->ReportLines();
        QCOMPARE(detail.size(), 35);
        // In the detail lines the value starts at column 31 whether it is "N/A" or the unit's
        // value.
        QCOMPARE(detail[5].indexOf(connected ? "5.1 + 2" : "N/A"), 31);
    }

    // The chosen file goes as it is, whatever its name and type, without a
    // question; then the size goes out, the lines stream and the unit is
    // followed through its programming.
    void upload_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("dwn") << "update.dwn";
        QTest::newRow("other name and type") << "fw.bin";
    }
    void upload()
    {
        QFETCH(QString, file);
        loggedIn();
        QByteArray image;
        // Each line is 45 bytes with its CRLF, so the image is 13500 bytes; the size line below is
        // then "DWN:000034BC".
        for (int i = 0; i < 300; ++i) image += ":10000000000102030405060708090A0B0C0D0E0F00\r\n";
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/" + file;
        QVERIFY(serial1_test::writeFile(path, image));
        // A question about the file would be noted and answered No.
        QStringList asked;
        QTimer questions;
        questions.setInterval(10);
        // Every 10 ms, any MessageDlg box is noted and answered No; the test expects that none
        // appeared.
        connect(&questions, &QTimer::timeout, this, [&asked] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "MessageDlg") return;
            asked << qobject_cast<QMessageBox*>(box)->text();
            serial1_test::press(box, "No");
        });
        questions.start();
        serial1_test::chooseFirmwareFile(path);
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        questions.stop();
        QCOMPARE(asked, QStringList());
        // The size is shown in bytes before anything is sent.
        QCOMPARE(m_lx->findChild<QLabel*>("lblUploadFile")->text(), QString("%1 bytes").arg(image.size()));
        QVERIFY(m_lx->findChild<QLabel*>("lblUpdateFileName")->isVisibleTo(m_lx));
        QVERIFY(runUntil([&] { return !m_messages.isEmpty(); }, 60000));
        QCOMPARE(m_messages, QStringList{"Update Complete"});
        QCOMPARE(m_unit->receivedLines().first(), QString("DWN:%1").arg(image.size(), 8, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(m_unit->firmwareLines().size(), 300);
        // After the size line, further DWN: lines show that the unit was followed through its
        // programming.
        QVERIFY(m_unit->countReceived("DWN:") >= 9);
    }

    // A file that cannot be read, or is empty, is reported; nothing is sent.
    void uploadRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cannot be opened") << QByteArray() << false;
    }
    void uploadRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        loggedIn();
        // A socket named like a firmware file is listed but cannot be opened.
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + (readable ? "/lx130-empty.dwn" : "/lx130-socket.dwn");
        QLocalServer socket;
        if (readable) QVERIFY(serial1_test::writeFile(path, content));
        else {
            // A leftover entry from an earlier run would make listen fail, so it is removed first.
            QFile::remove(path);
            QVERIFY(socket.listen(path));
        }
        serial1_test::chooseFirmwareFile(path);
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        // One second on the hand-driven clock is enough for the refusal; no DWN: line may reach
        // the unit.
        QVERIFY(m_clock->run(1000));
        QCOMPARE(m_messages, QStringList{"Firmware file"});
        QCOMPARE(m_unit->countReceived("DWN:"), 0);
    }

    void screenshots()
    {
        loggedIn();
        shootPages("lx130", m_lx->PageControl, m_lx->EncoderTabSheet, m_lx->EncoderPageControl, 600);
    }
};

VOK_TEST_MAIN(TestLX130)
} // namespace tst_lx130

#include "tst_lx130.moc"
