// The LX-120 panel: its plug-in table and a new panel through the plug-in;
// then, in process on the hand-driven clock against a simulated LX-120 on
// loopback TCP: the wire order from the connect to the first load with a
// login that stores nothing, the status pages and metadata replies as case
// tables, the channel names that follow the bitstream, the writes (action ->
// exact line, counted or not), the report by bitstream, the boot loader and
// the firmware upload.
#include "../netpanelcheck.h"
#include "common/printedreport.h"
#include "framework/debug/debugfrm.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/network/lx120/lx120.h"
#include "platform/store/registry.h"
#include "sim/models/lx120.h"
#include "sim/tcpunitport.h"

#include <QDir>
#include <QGroupBox>
#include <QLocalServer>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx120 {

using namespace net_test;

namespace {
// Address handed to the rig together with the panel name "Decoder 1". newPanel creates its panel
// under that same name.
const QString kLan = QStringLiteral("10.21.0.12");
// Registry key for the model. wireOrderAndLogin checks that no Device subkey appears under it
// after a login.
const QString kModelKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX120");

// Collects a combo box's entry texts in index order, so a list can be compared whole or sliced
// with mid.
QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}
} // namespace

// QObject lets QtTest find the private slots. NetPanelRig supplies the inherited panel, simulated
// unit, clock, message list and the helpers such as feed, shown and runUntil used below.
class TestLX120 : public QObject, public NetPanelRig<TLX120Frm, Lx120Unit> {
    Q_OBJECT
public:
    TestLX120() : NetPanelRig(kLan, QStringLiteral("Decoder 1")) {}

private slots:
    // Starts the rig once for the whole run. initRig then readies it against the model key before
    // each test, and tearDownRig undoes that after each one.
    void initTestCase() { startRig("LX120.vok"); }
    void init() { initRig(kModelKey); }
    void cleanup() { tearDownRig(); }

    void pluginTables() { checkUnitTable("LX-120", "Lumvex Dolby Decoder", "LX-120"); }

    // Each check runs twice, once as a user panel and once as a factory panel.
    void newPanel_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("user") << false;
        QTest::newRow("factory") << true;
    }
    void newPanel()
    {
        QFETCH(bool, factory);
        QVERIFY(createPanel("Decoder 1", factory, false));
        QCOMPARE(m_panel->objectName(), QString("LX120Frm"));
        // Titles are read in tab order, so a reordered tab fails the comparison as surely as a
        // renamed one.
        auto* pages = part<QTabWidget>("PageControl");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
        QCOMPARE(titles, QStringList({"System", "Decoder", "Audio I/O", "Level Control", "Remotes"}));
        auto* lx = static_cast<TLX120Frm*>(m_panel.data());
        // This panel's login form has no remember box, in line with wireOrderAndLogin finding
        // nothing stored.
        QVERIFY(!lx->LoginForm->RememberCheckBox);
        // Ten channel entries plus "Silence" at index 10. The page 3 reply row relies on that
        // index.
        QCOMPARE(part<QComboBox>("DeembedComboBox10")->count(), 11);
        QCOMPARE(part<QComboBox>("DeembedComboBox10")->itemText(10), QString("Silence"));
        // Index 4 of this list is "Decoding PCM", which the "remote event PCM" write sends as its
        // last field.
        QCOMPARE(items(part<QComboBox>("Rem8OpSourceComboBox")),
                 QStringList({"None", "Decoder Error", "Decoding Dolby E", "Decoding Dolby D", "Decoding PCM"}));
        QCOMPARE(text("Decoder10LvlLabel"), QString("AUX Right"));
        // The group box is checked as visible to the panel, the force controls as not hidden. Each
        // must follow the factory flag.
        QCOMPARE(part<QGroupBox>("FactoryGroupBox")->isVisibleTo(m_panel), factory);
        QCOMPARE(!part<QWidget>("RemOpForceLabel")->isHidden(), factory);
        QCOMPARE(!part<QWidget>("RemOp8ForceCheckBox")->isHidden(), factory);
    }

    // Every line from the connect to the first load: version before serial,
    // "SRQ:1" asked once and no "SDB:"; nothing kept of the login.
    void wireOrderAndLogin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("login");
        QTest::addColumn<bool>("access");
        // Only an accepted login sends "RWC:" with name and password. Read-only and cancel send
        // nothing for the login and leave write access off.
        QTest::newRow("accepted") << "ok" << QStringList{"RWC:admin,admin"} << true;
        QTest::newRow("read only") << "readonly" << QStringList{} << false;
        QTest::newRow("cancelled") << "cancel" << QStringList{} << false;
    }
    void wireOrderAndLogin()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, login);
        QFETCH(bool, access);
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        // Until the dialog is answered, the unit has heard only these two queries; serial, MAC and
        // the rest follow the login.
        QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "VER:"}));
        // Cancelling rejects the dialog; otherwise submit's third argument asks for read-only
        // access.
        if (how == "cancel") m_lx->LoginForm->reject();
        else submit("admin", "admin", how == "readonly");
        // The first load counts as over once the panel has left it and a metadata status query
        // "AMS:" has been heard.
        QVERIFY(runUntil([&] { return !m_lx->firstLoad() && m_unit->countReceived("AMS:") > 0; }, 30000));
        // The login lines are spliced in after "NOP:0", so for read-only and cancel the "NET:"
        // queries follow it directly. mid keeps later polls out of the comparison.
        const QStringList expected = QStringList{"UID:", "VER:", "SER:", "MAC:", "NOP:0"} + login
                                     + QStringList{"NET:0", "NET:1"} + TLX120Frm::FirstLoadList();
        QCOMPARE(m_unit->receivedLines().mid(0, expected.size()), expected);
        // Write access, the login-change menu item and the two control pages all follow the row's
        // access flag.
        QCOMPARE(m_lx->writeAccess(), access);
        QCOMPARE(m_lx->MenuItemChangeLogin->isVisible(), access);
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
        // Read-only leaves the status pages and the report usable.
        QCOMPARE(m_lx->DecoderControlTabSheet->isEnabled(), access);
        QCOMPARE(m_lx->ExternalAudioTabSheet->isEnabled(), access);
        QVERIFY(m_lx->DecoderMetadataStatusTabSheet->isEnabled());
        QVERIFY(m_lx->PrintBtn->isEnabled());
        // Nothing of the login reaches the registry or the credential store, and the "SDB:" query
        // is never sent.
        QVERIFY(!TRegistry().KeyExists(kModelKey + "\\Device"));
        QCOMPARE(m_store.uses, 0);
        QCOMPARE(m_unit->countReceived("SDB:"), 0);
        // The System page asks page 0 and the Dolby E metadata.
        m_unit->clearRecords();
        QVERIFY(runUntil([this] { return m_unit->receivedLines().size() >= 3; }, 5000));
        QCOMPARE(m_unit->receivedLines().mid(0, 3), QStringList({"SRQ:0", "CMS:", "AMS:0"}));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        // accepted is what feed returns for the reply. The expected list holds name=value pairs;
        // names takes the names and shown reads each one back.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        // The sixth field 9C4 is hex for 2500 and shows as "25.00 fps". In the third row, BB8
        // (3000) shows as "30.00 fps".
        QTest::newRow("page 0, Dolby E")
            << "SRQ:0" << "SRQ:0,5,0,0,1,1,9C4,3" << true
            << QStringList{"BitstreamLabel=Dolby E", "BitstreamLabel2=Dolby E 20-bit", "BitDepthLabel=20 bit",
                           "FrontLockCheckBox=1", "LabelSysVref=25.00 fps", "ActiveOutput1Label=lit",
                           "ActiveOutput2Label=lit", "ActiveOutput3Label=off"};
        // Without lock the reference reads "No lock" and the outputs and front lock read off.
        QTest::newRow("page 0, no lock") << "SRQ:0" << "SRQ:0,4,0,0,0,0,0,0" << true
                                         << QStringList{"LabelSysVref=No lock", "ActiveOutput1Label=off", "FrontLockCheckBox=0"};
        // A type field that is not a number blanks the bitstream labels and hides Dec1Label.
        // channelNames shows it is then named like PCM.
        QTest::newRow("page 0, type not a number")
            << "SRQ:0" << "SRQ:0,X,0,0,0,1,BB8,0" << true
            << QStringList{"BitstreamLabel=", "BitDepthLabel=", "LabelSysVref=30.00 fps", "Dec1Label.visible=0"};
        QTest::newRow("page 1") << "SRQ:1" << "SRQ:1,FF" << true << QStringList{"BitstreamLabel=Dolby E"};
        QTest::newRow("page 2")
            << "SRQ:2" << "SRQ:2,0,1,1,1,3,2,1,5,A,0,3,0,1,1,1,1,2,1,7" << true
            << QStringList{"PgmPlayCheckBox=1",       "PullDwnCheckBox=1",      "AESChComboBox=2",
                           "StrmSelComboBox=3",       "ListModeComboBox=3 Stereo", "DolbyDDRCComboBox=RF",
                           "CustLoLvlBoostEdit=0.5",  "CustHiLvlCutEdit=1.0",   "LineHiLvlCutEdit=0.3",
                           "DialNormCheckBox=1",      "DolbyDProLogCheckBox=1", "PCMProLogCheckBox=1",
                           "LatencyComboBox=Minimum", "PCMMetaEnCheckBox=1",    "OpModeComboBox=Mono",
                           "AUXDRCComboBox=RF",       "AUXPgmSelComboBox=8"};
        // Ten hex pairs, one per de-embed list. For example, 01 selects index 1 ("Decoder C2 - 1
        // Right") and 0A selects index 10, "Silence".
        QTest::newRow("page 3")
            << "SRQ:3" << "SRQ:3,0102030405060708090A,41" << true
            << QStringList{"DeembedComboBox1=Decoder C2 - 1 Right", "DeembedComboBox8=Decoder AUX Left",
                           "DeembedComboBox9=Decoder AUX Right", "DeembedComboBox10=Silence", "TermComboBox0=110 OHM",
                           "TermComboBox1=75 OHM", "TermComboBox5=75 OHM", "TermComboBox6=110 OHM"};
        // A short page 3 reply is refused, and the termination list keeps its prior "75 OHM".
        QTest::newRow("page 3 short") << "SRQ:3" << "SRQ:3,0102,41" << false << QStringList{"TermComboBox0=75 OHM"};
        // Each pair is one channel's gain. For example, 30 hex is 48 on the bar and reads 0.0,
        // while 60 hex is 96 and reads 24.0.
        QTest::newRow("page 4") << "SRQ:4" << "SRQ:4,30303030303030303060" << true
                                << QStringList{"ChanGain1Bar=48", "ChanGain1Text=0.0", "ChanGain10Bar=96", "ChanGain10Text=24.0"};
        // A pair that is not hex refuses the whole reply, leaving the bar at the 10 that replies
        // sets first.
        QTest::newRow("page 4, pair not hex") << "SRQ:4" << "SRQ:4,303030303030303030G0" << false << QStringList{"ChanGain1Bar=10"};
        QTest::newRow("page 5") << "SRQ:5" << "SRQ:5,0B00000000000000" << true
                                << QStringList{"Rem1OpPolComboBox=Normally Inactive", "Rem1OpActionComboBox=Latched",
                                               "Rem1OpSourceComboBox=Decoding Dolby E", "Rem2OpSourceComboBox=None"};
        QTest::newRow("CMS") << "CMS:" << "CMS:0,3" << true
                             << QStringList{"lblprogcfg=5.1 + 2", "Dec1_1Label=5.1 + 2", "lblframerate=25 fps", "Dec2_2Label=25 fps"};
        QTest::newRow("DMS") << "DMS:" << "DMS:2,1B,7,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" << true
                             << QStringList{"lblcmod=3/2 (L,C,R,SL,SR)", "Dec1_1Label=3/2 (L,C,R,SL,SR)", "lblfscod=48 kbps",
                                            "Dec2_2Label=48 kbps", "lbldnorm=-27 dB"};
        // For PMR the head is the whole query with its parameter list as queued, not just the
        // word.
        QTest::newRow("PMR") << "PMR:3,2,26,23,6,B,C,D,1C,1D" << "PMR:2,7,1,1,0,1,5,1,1,0" << true
                             << QStringList{"PCMacmodComboBox=2/0 (L,R)", "PCMbsmodComboBox=Karaoke", "PCMaudprodieCheckBox=1",
                                            "PCMapiGroupBox.visible=1", "PCMhpfonCheckBox=1", "PCMbwlpfonCheckBox=0"};
    }
    void replies()
    {
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        loggedIn();
        // Puts all ten gain channels at 10 first, so a refused page 4 reply is seen to leave that
        // value.
        for (int j = 0; j < 10; ++j) m_lx->gains()->Show(j, 10);
        QCOMPARE(feed(head, reply), accepted);
        QStringList got;
        // names strips the values so shown reads the controls back in the same order as expected.
        for (const QString& name : names(expected)) got << shown(m_lx, name);
        QCOMPARE(got, expected);
    }

    void heldBack_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        // drag presses the gain bar before the reply. Otherwise "WFL:1" is handed to feed so that
        // a write is pending when the reply arrives.
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QStringList>("expected");
        // The replies test shows this reply setting PgmPlayCheckBox to 1 and AESChComboBox to 2.
        // With a write pending they must keep 0 and 1.
        QTest::newRow("page 2, write pending") << "SRQ:2" << "SRQ:2,0,1,1,1,3,2,1,5,A,0,3,0,1,1,1,1,2,1,7" << false
                                               << QStringList{"PgmPlayCheckBox=0", "AESChComboBox=1"};
        // While the bar is held, 60 hex (96) is not applied and the bar stays at 48.
        QTest::newRow("page 4, slider held") << "SRQ:4" << "SRQ:4,60606060606060606060" << true << QStringList{"ChanGain1Bar=48"};
        // bsmod stays "Complete Main" rather than the "Karaoke" that the same reply gives in
        // replies.
        QTest::newRow("PMR, write pending") << "PMR:3,2,26,23,6,B,C,D,1C,1D" << "PMR:2,7,1,1,0,1,5,1,1,0" << false
                                            << QStringList{"PCMhpfonCheckBox=1", "PCMbsmodComboBox=Complete Main"};
    }
    void heldBack()
    {
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(bool, drag);
        QFETCH(QStringList, expected);
        loggedIn();
        // A mouse-down holds the gain bar, as a user drag would. No release is sent in this test.
        if (drag) emit m_lx->findChild<TzSlideBar*>("ChanGain1Bar")->OnMouseDown(Qt::LeftButton, {}, 0, 0);
        QVERIFY(feed(head, reply, drag ? QString() : QString("WFL:1")));
        QStringList got;
        for (const QString& name : names(expected)) got << shown(m_lx, name);
        QCOMPARE(got, expected);
    }

    // The output lists and level captions name the decoder's channels by
    // the bitstream: PCM, Dolby Digital by acmod and LFE, a code without a
    // row gives "None".
    void channelNames_data()
    {
        // Each row's replies are fed in order. Then the first four entries of a de-embed list and
        // the fourth level caption are checked, and statusTab says whether decoder tab 2 shows.
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("firstFour");
        QTest::addColumn<bool>("statusTab");
        // PCM names only the first two channels; the rest read "None".
        QTest::newRow("PCM") << QStringList{"SRQ:0,7,0,0,0,0,0,0"}
                             << QStringList{"Decoder C1 - Left", "Decoder C2 - Right", "Decoder C3 - None", "Decoder C4 - None"} << false;
        QTest::newRow("type -1 is PCM") << QStringList{"SRQ:0,X,0,0,0,0,0,0"}
                                        << QStringList{"Decoder C1 - Left", "Decoder C2 - Right", "Decoder C3 - None", "Decoder C4 - None"}
                                        << false;
        // Dolby Digital takes its layout from DMS's third field (7 gives 3/2) and the LFE flag in
        // the fourth: with 1 the fourth channel is LFE, with 0 it is None.
        QTest::newRow("Dolby Digital 3/2, LFE")
            << QStringList{"SRQ:0,0,0,0,0,0,0,0", "DMS:2,1B,7,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"}
            << QStringList{"Decoder C1 - Left", "Decoder C2 - Right", "Decoder C3 - Center", "Decoder C4 - LFE"} << true;
        QTest::newRow("Dolby Digital 3/2, no LFE")
            << QStringList{"SRQ:0,0,0,0,0,0,0,0", "DMS:2,1B,7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"}
            << QStringList{"Decoder C1 - Left", "Decoder C2 - Right", "Decoder C3 - Center", "Decoder C4 - None"} << true;
        // F is outside the acmod table, so every channel reads "None".
        QTest::newRow("acmod out of table")
            << QStringList{"SRQ:0,0,0,0,0,0,0,0", "DMS:2,1B,F,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"}
            << QStringList{"Decoder C1 - None", "Decoder C2 - None", "Decoder C3 - None", "Decoder C4 - None"} << true;
        QTest::newRow("Dolby E 4x2") << QStringList{"SRQ:0,4,0,0,0,0,0,0", "CMS:6,3"}
                                     << QStringList{"Decoder C1 - 1 Left", "Decoder C2 - 1 Right", "Decoder C3 - 3 Left", "Decoder C4 - 3 Right"}
                                     << true;
        // CMS's first field is the program configuration. 6 gives the 4x2 names; 30 is outside the
        // table and gives "None" throughout.
        QTest::newRow("program configuration out of table")
            << QStringList{"SRQ:0,4,0,0,0,0,0,0", "CMS:30,3"}
            << QStringList{"Decoder C1 - None", "Decoder C2 - None", "Decoder C3 - None", "Decoder C4 - None"} << true;
    }
    void channelNames()
    {
        QFETCH(QStringList, replies);
        QFETCH(QStringList, firstFour);
        QFETCH(bool, statusTab);
        loggedIn();
        // The head is each reply's first four characters, its word and colon.
        for (const QString& r : replies) QVERIFY2(feed(r.left(4), r), qPrintable(r));
        auto* list = m_lx->findChild<QComboBox*>("DeembedComboBox7");
        QCOMPARE(items(list).mid(0, 4), firstFour);
        // Eleven entries whatever the bitstream: ten channels and the silence entry.
        QCOMPARE(items(list).size(), 11);
        // The level caption holds only the part after " - ", for example "LFE" or "None".
        QCOMPARE(m_lx->findChild<QLabel*>("Decoder4LvlLabel")->text(), firstFour[3].section(" - ", 1));
        // Decoder tab 2 is hidden only in the PCM rows.
        QCOMPARE(m_lx->DecoderPageControl->isTabVisible(2), statusTab);
    }

    void writes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        // pending is what PendingWrites counts after the action. The remote-event and empty-edit
        // rows count none.
        QTest::addColumn<int>("pending");
        // AUX channel 2 is list 10, sent zero-based as 9, with index 10 sent in hex as A.
        QTest::newRow("AUX Chan. 2 silence") << "DeembedComboBox10" << "10" << QStringList{"WOS:9,A"} << 1;
        QTest::newRow("Dolby In 110 OHM") << "TermComboBox0" << "1" << QStringList{"WDT:0,1"} << 1;
        // Rem8 goes out as 7 and the source index 4 as the last field. This write is not counted
        // as pending.
        QTest::newRow("remote event PCM") << "Rem8OpSourceComboBox" << "4" << QStringList{"WRE:7,1,4"} << 0;
        QTest::newRow("PCM surround mode") << "PCMdsurmodComboBox" << "2" << QStringList{"WPM:6,2"} << 1;
        QTest::newRow("PCM RF profile") << "PCMcompr1ComboBox" << "2" << QStringList{"WPM:23,2"} << 1;
        QTest::newRow("PCM DC filter") << "PCMhpfonCheckBox" << "1" << QStringList{"WPM:1C,1"} << 1;
        QTest::newRow("Pro Logic") << "DolbyDProLogCheckBox" << "1" << QStringList{"WDC:D,1"} << 1;
        QTest::newRow("PCM metadata enable") << "PCMMetaEnCheckBox" << "1" << QStringList{"WDC:F,1"} << 1;
        QTest::newRow("AES channel") << "AESChComboBox" << "1" << QStringList{"WDC:3,1"} << 1;
        QTest::newRow("AUX program") << "AUXPgmSelComboBox" << "7" << QStringList{"WDC:12,7"} << 1;
        // .55 rounds to 0.6 and is sent in tenths as hex 6. In the next row, 5 is capped at 1.0
        // and sent as ten tenths, hex A.
        QTest::newRow("DRC .55") << "CustLoLvlBoostEdit" << ".55" << QStringList{"WDC:7,6"} << 1;
        QTest::newRow("DRC 5") << "CustLoLvlBoostEdit" << "5" << QStringList{"WDC:7,A"} << 1;
        // An empty DRC edit sends nothing and leaves no write pending.
        QTest::newRow("DRC empty") << "LineHiLvlCutEdit" << "" << QStringList{} << 0;
        QTest::newRow("front lock") << "FrontLockCheckBox" << "1" << QStringList{"WFL:1"} << 1;
        QStringList linked;
        for (int i = 0; i < 10; ++i) linked << QString("WCG:%1,32").arg(i);
        // With the level link ticked, one gain change writes all ten channels, 50 sent as hex 32,
        // and counts ten pending writes.
        QTest::newRow("gain linked") << "ChanGain3Bar+link" << "50" << linked << 10;
        QTest::newRow("gain AUX right") << "ChanGain10Bar" << "50" << QStringList{"WCG:9,32"} << 1;
    }
    void writes()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        QFETCH(int, pending);
        loggedIn();
        DeviceEngine* e = m_lx->engine();
        // Holding the link keeps written lines in the engine's queue for comparison. Clearing the
        // queue first drops polls queued before the action.
        e->holdLink();
        e->clearQueue();
        // A "+link" suffix ticks the level link before the action and is cut off the control name.
        if (control.endsWith("+link")) {
            control.chop(5);
            m_lx->DecoderLevelLinkCheckBox->SetChecked(true);
        }
        QWidget* w = m_lx->findChild<QWidget*>(control);
        QVERIFY(w);
        // Each control is driven through the signal the panel reacts to. setCurrentIndex alone
        // does not emit activated, so it is emitted by hand.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(value.toInt());
            emit c->activated(value.toInt());
        } else if (auto* b = qobject_cast<TdxfCheckBox*>(w)) {
            b->SetChecked(value == "1");
            emit b->OnClick();
        } else if (auto* s = qobject_cast<TzSlideBar*>(w)) {
            emit s->OnMouseDown(Qt::LeftButton, {}, 0, 0);
            s->SetValue(value.toInt());
            emit s->OnMouseUpTwo(Qt::LeftButton, {}, 0, 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(value);
            emit edit->editingFinished();
            if (!value.isEmpty()) QCOMPARE(edit->text(), value == "5" ? QString("1.0") : QString("0.6"));
        }
        // The whole queue must equal the expected lines, so any extra poll or write fails the row.
        QCOMPARE(e->queue(), lines);
        QCOMPARE(m_lx->PendingWrites(), pending);
        e->releaseLink();
    }

    // The report follows the bitstream: 27 lines for Dolby Digital, 36 for
    // Dolby E (with the program's AC-3 heading), nothing printed for PCM.
    void report_data()
    {
        // type is the simulated unit's bitstream type: 0 Dolby Digital, 5 Dolby E, 7 PCM, as in
        // the reply rows above.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Dolby Digital") << 0 << 27 << "Dolby Digital AC-3 Metadata";
        QTest::newRow("Dolby E") << 5 << 36 << "Dolby E Common Metadata";
        // PCM gives only 4 report lines, no heading and no print dialog.
        QTest::newRow("PCM") << 7 << 4 << "";
    }
    void report()
    {
        QFETCH(int, type);
        QFETCH(int, lines);
        QFETCH(QString, heading);
        Lx120Unit* unit = unitOnTcp();
        // Set before open so the first load already reads this bitstream type.
        unit->bitstreamType = type;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false);
        // Waits until the first load is over and the engine's queue is empty, so the report is
        // built from every reply.
        QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->engine()->queue().isEmpty(); }, 30000));
        QCOMPARE(m_lx->BitstreamType(), type);
        // Created before the print so it records any print dialog and the printed lines.
        vok_test::PrintedReport printed;
        m_lx->PrintBtnClick();
        const QStringList detail = m_lx->ReportLines();
        QCOMPARE(detail.size(), lines);
        QCOMPARE(detail[0], QString("Quarvel LX-120"));
        // Four lines means PCM: the report holds only its head lines and nothing is printed.
        if (lines == 4) {
            QCOMPARE(printed.dialogs(), 0);
            return;
        }
        QCOMPARE(printed.dialogs(), 1);
        const QStringList pdf = vok_test::PrintedReport::Folded(printed.lines());
        // The folded printout must hold at least lines - 4 lines. On failure the printed text is
        // shown.
        QVERIFY2(pdf.size() >= lines - 4, qPrintable(pdf.join("\n")));
        QCOMPARE(pdf[1], QString("Serial Number: 123456"));
        QVERIFY(pdf.contains(heading));
        QVERIFY(pdf.contains("Dialogue Normalization: -27 dB"));
        // Dolby E's report carries the program's AC-3 heading; Dolby Digital's shows the data rate
        // instead.
        if (type == 5) QVERIFY(pdf.contains("Program 1 AC-3 Metadata"));
        else QVERIFY(pdf.contains("Datarate: 48 kbps"));
        QCOMPARE(detail[6].indexOf(detail[6].mid(31)), 31);
    }

    // The boot loader: state 5, no polls, the upload only; the login change
    // is hidden.
    void bootLoader()
    {
        Lx120Unit* unit = unitOnTcp();
        // The unit starts in its boot loader, so the panel enters boot mode instead of asking for
        // a login.
        unit->bootstrap = true;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->bootMode() && m_lx->engine()->queue().isEmpty(); }, 20000));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("BootStrap Mode - press Update Firmware button"));
        QCOMPARE(m_lx->lblFirmware->text(), QString("BOOT:1.05 \\ B2"));
        QVERIFY(m_lx->UpdateFileButton->isEnabled());
        QVERIFY(!m_lx->MenuItemChangeLogin->isVisible());
        m_unit->clearRecords();
        // Two seconds on the clock with nothing heard show that no polls run in boot mode.
        QVERIFY(m_clock->run(2000));
        QVERIFY(m_unit->receivedLines().isEmpty());
    }

    // The dialog's three types go without a question, any other is asked
    // about; the upload is followed to its end.
    void upload_data()
    {
        // questions is how many times choosing the file asks about its type.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("questions");
        QTest::newRow("ldr") << "update.ldr" << 0;
        QTest::newRow("txt") << "update.txt" << 1;
    }
    void upload()
    {
        QFETCH(QString, file);
        QFETCH(int, questions);
        loggedIn();
        QByteArray image;
        // 400 identical records of 45 bytes each (43 characters plus CR LF) make an 18000-byte
        // image.
        for (int i = 0; i < 400; ++i) image += ":10000000000102030405060708090A0B0C0D0E0F00\r\n";
        // Only the file name's suffix differs between rows, and it decides whether a question is
        // asked.
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx120-" + file;
        QVERIFY(serial1_test::writeFile(path, image));
        int asked = 0;
        serial1_test::chooseFirmwareFile(path, questions > 0, &asked);
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        QCOMPARE(asked, questions);
        // The upload ends with a message. On timeout, the failure shows the last twelve debug
        // lines and the upload's phase, queue and status timer.
        const bool done = runUntil([&] { return !m_messages.isEmpty(); }, 60000);
        QVERIFY2(done, qPrintable(m_lx->DebugForm->Lines().mid(m_lx->DebugForm->Lines().size() - 12).join("\n")
                                  + QString(" | %1 lines, phase %2 queue %3 timer %4").arg(m_unit->firmwareLines().size()).arg(int(m_lx->netUpload()->phase())).arg(m_lx->engine()->queue().join(" ")).arg(m_lx->engine()->statusTimerRunning())));
        QCOMPARE(m_messages, QStringList{"Update Complete"});
        // The first line heard gives the image size as eight upper-case hex digits: 18000 bytes
        // gives "DWN:00004650".
        QCOMPARE(m_unit->receivedLines().first(), QString("DWN:%1").arg(image.size(), 8, 16, QLatin1Char('0')).toUpper());
        // Each of the 400 records must reach the unit.
        QCOMPARE(m_unit->firmwareLines().size(), 400);
    }

    // A file that cannot be opened is reported (not swallowed).
    void uploadCannotOpen()
    {
        loggedIn();
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/lx120-socket.hex";
        // A leftover file at the path would make listen fail, so it is removed first.
        QFile::remove(path);
        // On Unix the listening server puts a socket at the path, which exists but cannot be
        // opened as a file.
        QLocalServer socket;
        QVERIFY(socket.listen(path));
        serial1_test::chooseFirmwareFile(path);
        m_unit->clearRecords();
        m_lx->UpdateFileButtonClick();
        QVERIFY(m_clock->run(1000));
        // The only message is the firmware file error, and no "DWN:" is ever sent.
        QCOMPARE(m_messages, QStringList{"Firmware file"});
        QCOMPARE(m_unit->countReceived("DWN:"), 0);
    }

    void screenshots()
    {
        loggedIn();
        // Saves images of the pages under the "lx120" name, including the decoder's sub-pages.
        shootPages("lx120", m_lx->PageControl, m_lx->DecoderTabSheet, m_lx->DecoderPageControl, 600);
    }
};

VOK_TEST_MAIN(TestLX120)
} // namespace tst_lx120

#include "tst_lx120.moc"
