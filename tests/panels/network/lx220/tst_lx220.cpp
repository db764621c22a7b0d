// The LX-220 panel: its plug-in table, its static source tables and a new
// panel through the plug-in; then, in process on the hand-driven clock
// against a simulated LX-220 on loopback TCP: the wire order from the
// connect to the first load with firmware 1.x and 2.x (the gates and the
// stored configurations' names), the 4 s drop of an unanswered head (a
// counted write with it), and the status and metadata replies as case
// tables (reply -> controls, taken or left at the head).
#include <QCheckBox>

#include "../dolby/aespanelcheck.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/debug/debugfrm.h"
#include "common/printedreport.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/network/lx220/lx220.h"
#include "panels/network/lx220/lx220tables.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/lx220.h"
#include "sim/simmodels.h"
#include "sim/tcpunitport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx220 {

using namespace aes_test;

namespace {
// Unit address handed to the rig's constructor; every test in this class reaches the simulated
// LX-220 through the rig built on it.
const QString kLan = QStringLiteral("10.21.0.22");
// Model key that init() passes to initRig before each test; wireOrder checks that the remembered
// login lands below it as "\\Device\\" followed by the unit's serial.
const QString kModelKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXE220");
} // namespace

// QtTest drives the private slots below, and NetPanelRig, typed on the panel form and the
// simulated unit, supplies the helpers they share: open, submit, feed, runUntil, m_lx, m_unit,
// m_clock and m_messages. None of these are declared in this class.
class TestLX220 : public QObject, public net_test::NetPanelRig<TLX220Frm, Lx220Unit> {
    Q_OBJECT
public:
    // "Encoder 3" is the unit name the rig is built with; newPanel creates its panel under the
    // same name.
    TestLX220() : NetPanelRig(kLan, QStringLiteral("Encoder 3")) {}

private slots:
    // Runs once before the first test, so every test shares the rig that "LX220.vok" starts.
    void initTestCase() { startRig("LX220.vok"); }
    // QtTest calls init before each test function and before each data row, so each row starts
    // from a rig re-initialised under the model's registry key.
    void init() { initRig(kModelKey); }
    // Runs after each function and each data row, undoing initRig so the next row starts fresh.
    void cleanup() { tearDownRig(); }

    // Checks the plug-in's unit table entry against the model name and description the panel
    // registers.
    void pluginTables() { checkUnitTable("LX-220", "SDI Dolby Encoder", "LX-220"); }

    void sourceTables()
    {
        // The de-embedder list is four groups of four channels, so a name's index is (group - 1) *
        // 4 + (channel - 1). Index 4 is therefore G2C1 and index 15 is G4C4.
        const QStringList& de = Lx220Tables::DeembedderSourceNames();
        QCOMPARE(de.size(), 16);
        QCOMPARE(de.first(), QString("De-embedder G1C1"));
        QCOMPARE(de[4], QString("De-embedder G2C1"));
        QCOMPARE(de.last(), QString("De-embedder G4C4"));
        // The embed list reuses the 16 de-embedder names at 0..15. It follows them with eight
        // external inputs at 16..23, then the two Dolby encoder channels and Silence at 24..26,
        // for 27 in all.
        const QStringList& em = Lx220Tables::EmbedSourceNames();
        QCOMPARE(em.size(), 27);
        QCOMPARE(em.mid(0, 16), de);
        QCOMPARE(em[16], QString("External Input C1"));
        QCOMPARE(em[23], QString("External Input C8"));
        QCOMPARE(em.mid(24), QStringList({"Dolby Enc. C1", "Dolby Enc. C2", "Silence"}));
        // An index outside the known program configurations, 24 or negative, yields an empty label
        // list rather than failing.
        QVERIFY(Lx220Tables::ProgramChannelLabels(24).isEmpty());
        QVERIFY(Lx220Tables::ProgramChannelLabels(-1).isEmpty());
        // The simulated unit is reachable by name for vok-sim.
        std::unique_ptr<SimUnit> sim(SimModels::create("lx220", {{}, {}, {}, {"fw=2.1.8"}}));
        // The fourth entry of the option list carries "fw=2.1.8", and the created unit's version
        // field shows it was taken.
        QVERIFY(sim);
        QCOMPARE(static_cast<Lx220Unit*>(sim.get())->version, QByteArray("2.1.8"));
    }

    // Two rows create the same panel as a user panel and as a factory panel, so the factory-only
    // parts can be checked both ways.
    void newPanel_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("user") << false;
        QTest::newRow("factory") << true;
    }
    void newPanel()
    {
        QFETCH(bool, factory);
        // The third argument to createPanel is false in both rows; only the factory flag differs.
        QVERIFY(createPanel("Encoder 3", factory, false));
        QCOMPARE(m_panel->objectName(), QString("LX220Frm"));
        QCOMPARE(m_panel->windowTitle(), QString("Lumvex Dolby E Encoder & Embedder"));
        auto* pages = part<QTabWidget>("PageControl");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
        // These tab indices are the ones pagePolls selects: 1 is embed, 2 is encoder, 3 is
        // external audio, 4 is levels and 5 is remotes.
        QCOMPARE(titles, QStringList({"System", "Embed Control", "Encoder", "External Audio I/O", "Level Control", "Remotes"}));
        auto* inner = part<QTabWidget>("EncoderPageControl");
        titles.clear();
        for (int i = 0; i < inner->count(); ++i) titles << inner->tabText(i);
        // The encoder page holds four inner tabs; index 3, the stored configurations, exists from
        // the start but is only shown later.
        QCOMPARE(titles, QStringList({"Control", "Internal Metadata", "Metadata Status", "Metadata Configs"}));
        // On a new panel the Metadata Configs tab is hidden; wireOrder shows it appears only once
        // firmware 2 or later is loaded.
        QVERIFY(!inner->isTabVisible(3));
        QCOMPARE(pages->currentWidget()->objectName(), QString("SystemTabSheet"));
        QCOMPARE(inner->currentWidget()->objectName(), QString("EncoderControlTabSheet"));
        // The delay group and the stored-configuration actions start hidden; wireOrder shows that
        // firmware 2 reveals both.
        QVERIFY(part<QGroupBox>("DelayControlGroupBox")->isHidden());
        QVERIFY(part<QGroupBox>("MetaCfgActGroupBox")->isHidden());
        // The source lists hold the static tables, item index = source code.
        QCOMPARE(part<QComboBox>("EmbedGroup4Ch4ComboBox")->count(), 27);
        QCOMPARE(part<QComboBox>("EmbedGroup1Ch1ComboBox")->itemText(26), QString("Silence"));
        // The encoder input lists hold only the 16 de-embedder names, so EncIn1's index 15 is
        // G4C4.
        QCOMPARE(part<QComboBox>("EncIn8ComboBox")->count(), 16);
        QCOMPARE(part<QComboBox>("EncIn1ComboBox")->itemText(15), QString("De-embedder G4C4"));
        QCOMPARE(part<QComboBox>("Rem8OpSourceComboBox")->count(), 5);
        QCOMPARE(part<QComboBox>("Rem8OpSourceComboBox")->itemText(1), QString("SDI Unlock"));
        QCOMPARE(part<QComboBox>("frame_rate_codeComboBox")->itemText(0), QString("23.98 fps"));
        QCOMPARE(part<QComboBox>("OutputMDProgramSelComboBox")->currentText(), QString("1"));
        // shown() formats a tab control as its name, its tab texts joined by '|' and "@" with the
        // current index. A new panel has two program tabs with the first selected.
        QCOMPARE(shown(m_panel, "MetaTabControl"), QString("MetaTabControl=Program 1 - 5.1|Program 2 - Stereo @0"));
        // Gain sliders 9 and 10 are hidden while 26 shows; the writes table confirms the linked
        // external block never sends gain indices 8 and 9, the ones these two sliders carry.
        QVERIFY(part<TzSlideBar>("ChanGain9Bar")->isHidden());
        QVERIFY(part<TzSlideBar>("ChanGain10Bar")->isHidden());
        QVERIFY(!part<TzSlideBar>("ChanGain26Bar")->isHidden());
        // isVisibleTo is used because the factory group may sit on a tab that is not current, and
        // isHidden alone would not account for that; the group follows the factory flag.
        QCOMPARE(part<QGroupBox>("FactoryGroupBox")->isVisibleTo(m_panel), factory);
        QCOMPARE(!part<QWidget>("RemOp8ForceCheckBox")->isHidden(), factory);
        QCOMPARE(!part<QWidget>("RemOpForceLabel")->isHidden(), factory);
    }

    // Every line the unit hears from the connect to the first load, by
    // firmware: from 2 the stored configurations' names are read before the
    // login's request, and the gated parts are shown.
    void wireOrder_data()
    {
        // "fw" is the firmware the simulated unit reports; "stored" says whether the
        // stored-configuration reads and the firmware-2 parts are expected.
        QTest::addColumn<QByteArray>("fw");
        QTest::addColumn<bool>("stored");
        // Firmware 1.2.3 is the only row without stored configurations; 2.0.0 and 2.1.8 both
        // expect them.
        QTest::newRow("1.2.3") << QByteArray("1.2.3") << false;
        QTest::newRow("2.0.0") << QByteArray("2.0.0") << true;
        QTest::newRow("2.1.8") << QByteArray("2.1.8") << true;
    }
    void wireOrder()
    {
        QFETCH(QByteArray, fw);
        QFETCH(bool, stored);
        // unitOnTcp gives a simulated unit on loopback TCP; it is tuned before open so its first
        // replies already carry these values.
        Lx220Unit* unit = unitOnTcp();
        unit->version = fw;
        // Memory 7 is renamed so the "RMN:" reply can be traced into the panel's name list and the
        // configuration combo at index 7.
        unit->memory[7].name = "Late Film";
        open(unit);
        // The timeouts count milliseconds on the rig's clock. Before any login the panel only
        // identifies the unit.
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        // Until the login is submitted, exactly three identity queries reach the unit and nothing
        // else.
        QCOMPARE(m_unit->receivedLines(), QStringList({"UID:", "SER:", "VER:"}));
        // The last argument is false here; readOnly passes true and ends without write access.
        submit("admin", "admin", false);
        // First load is over only when the panel's flag drops and the engine queue has drained, so
        // every line of the load has been sent by then.
        QVERIFY(runUntil([&] { return !m_lx->firstLoad() && m_lx->engine()->queue().isEmpty(); }, 30000));
        // From firmware 2, "RMN:" reads the stored names between "NOP:0" and the login request
        // "RWC:".
        QStringList expected{"UID:", "SER:", "VER:", "MAC:", "NOP:0"};
        if (stored) expected << "RMN:";
        expected << "RWC:admin,admin" << "NET:0" << "NET:1";
        // The names select memory 0, which is read whole.
        if (stored) expected << "RMM:0,0" << "RMM:0,1,0" << "RMM:0,1,1" << "RMM:0,1,2" << "RMM:0,1,3" << "RMM:0,1,4" << "RMM:0,1,5"
                             << "RMM:0,1,6" << "RMM:0,1,7";
        // FirstLoadList(0, 0) supplies the remaining lines, so this expectation follows whatever
        // list the panel builds for those arguments.
        expected += TLX220Frm::FirstLoadList(0, 0);
        QCOMPARE(m_unit->receivedLines(), expected);
        QVERIFY(m_lx->writeAccess());
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
        // All three firmware-gated parts follow the same flag: the delay group, the Metadata
        // Configs tab and its action group.
        QCOMPARE(m_lx->DelayControlGroupBox->isHidden(), !stored);
        QCOMPARE(m_lx->EncoderPageControl->isTabVisible(m_lx->EncoderPageControl->indexOf(m_lx->MetaCfgTabSheet)), stored);
        QCOMPARE(m_lx->MetaCfgActGroupBox->isHidden(), !stored);
        if (stored) {
            // The unit reports eight stored names, and the last of them is the one set on memory 7
            // above.
            QCOMPARE(m_lx->MemoryNames().size(), 8);
            QCOMPARE(m_lx->MemoryNames().last(), QString("Late Film"));
            QCOMPARE(m_lx->MetaCfgComboBox->itemText(7), QString("Late Film"));
            // The panel selects memory 0 and shows it one-based as "Memory 1".
            QCOMPARE(m_lx->MetaCfgControlComboBox->currentText(), QString("Memory 1"));
            QCOMPARE(m_lx->selectedMemory(), 0);
            // The working copy's frame rate, text and values come from the simulated unit's memory
            // 0, and reading it leaves the copy unmodified.
            QCOMPARE(int(m_lx->storedConfig().frameRate), 3);
            QCOMPARE(m_lx->storedConfig().text[7], QString("Program 8"));
            QCOMPARE(int(m_lx->storedConfig().values[7][0]), 0x1B);
            QVERIFY(!m_lx->storedConfig().modified);
        } else {
            // With firmware 1.x no names are read, so the configuration combo stays empty.
            QCOMPARE(m_lx->MetaCfgComboBox->count(), 0);
        }
        // The login is remembered below the model's registry key.
        QVERIFY(TRegistry().KeyExists(kModelKey + "\\Device\\123456"));
        // Then only the System page's poll.
        m_unit->clearRecords();
        QVERIFY(runUntil([this] { return m_unit->receivedLines().size() >= 3; }, 5000));
        // With the System page current, the poll cycle sends only "SRQ:0", repeated each cycle.
        QCOMPARE(m_unit->receivedLines().mid(0, 3), QStringList({"SRQ:0", "SRQ:0", "SRQ:0"}));
    }

    // Without write access the setting parts are disabled, the stored
    // configurations' editing and renaming too; the tabs and lists that
    // choose what is shown, the status page and the report stay usable.
    void readOnly()
    {
        // The unit keeps its default firmware, so only the write-access rules differ from a normal
        // login.
        open(unitOnTcp());
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        // Submitting with true ends in a login without write access, which the next checks rely
        // on.
        submit("admin", "admin", true);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(!m_lx->writeAccess());
        // Each named part must be disabled; QVERIFY2 names the failing one.
        for (const char* off : {"GroupBox1", "GroupBox4", "AudioDeleteGroupBox", "SD24GroupBox", "EncoderControlTabSheet",
                                "ProMetadataGroupBox", "ConMetadataPanel", "ExternalAudioTabSheet", "LevelControlTabSheet",
                                "RemotesTabSheet", "FrontLockCheckBox", "MetaCfgActGroupBox", "MetaCfgProGroupBox",
                                "MetaCfgAC3Panel", "EditMetaCfgNameBtn", "MetaCfgDescGroupBox"})
            QVERIFY2(!m_lx->findChild<QWidget*>(off)->isEnabled(), off);
        // These parts only choose what is shown, or print, so they stay enabled even without write
        // access.
        for (const char* on : {"EmbedTabControl", "MetaTabControl", "EncoderMetadataStatusTabSheet", "zcDolbyEPrintBtn", "MetaCfgComboBox",
                               "MetaCfgTabControl"})
            QVERIFY2(m_lx->findChild<QWidget*>(on)->isEnabled(), on);
    }

    // Each page asks only for what it shows; the stored configurations'
    // page asks for nothing.
    void pagePolls_data()
    {
        // "page" and "inner" are the outer and encoder tab indices; "polls" is one poll cycle in
        // the order it is sent.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("inner");
        QTest::addColumn<QStringList>("polls");
        QTest::newRow("embed") << 1 << 0 << QStringList{"SRQ:1"};
        QTest::newRow("encoder control") << 2 << 0 << QStringList{"SRQ:2", "CMS:"};
        // Internal metadata asks for the common part and then program 0's part; the metadata
        // status tab uses the status pair "CMS:" and "AMS:0".
        QTest::newRow("internal metadata") << 2 << 1 << QStringList{"CMD:", "AMD:0"};
        QTest::newRow("metadata status") << 2 << 2 << QStringList{"CMS:", "AMS:0"};
        // The stored-configuration tab polls nothing; dropAfterFourSeconds relies on this to keep
        // the line free for its own writes.
        QTest::newRow("metadata configs") << 2 << 3 << QStringList{};
        QTest::newRow("external audio") << 3 << 0 << QStringList{"SRQ:3"};
        QTest::newRow("levels") << 4 << 0 << QStringList{"SRQ:4"};
        QTest::newRow("remotes") << 5 << 0 << QStringList{"SRQ:5"};
    }
    void pagePolls()
    {
        QFETCH(int, page);
        QFETCH(int, inner);
        QFETCH(QStringList, polls);
        // Firmware 2.0.0 is needed because the Metadata Configs tab exists only from firmware 2.
        loggedIn("2.0.0");
        m_lx->PageControl->setCurrentIndex(page);
        // The inner index is set even for pages other than the encoder page; those rows expect it
        // not to matter.
        m_lx->EncoderPageControl->setCurrentIndex(inner);
        // Waiting for an empty queue lets the reads triggered by the page change finish before the
        // recording starts.
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        m_unit->clearRecords();
        // Two seconds of clock time is expected to hold at least two full poll cycles.
        QVERIFY(m_clock->run(2000));
        const QStringList got = m_unit->receivedLines();
        // For a page that polls nothing, any line at all fails, and the message lists what was
        // sent.
        if (polls.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got.join(' ')));
            return;
        }
        QVERIFY(got.size() >= 2 * polls.size());
        // polls + polls requires two back-to-back cycles in the same order; for example, encoder
        // control gives "SRQ:2", "CMS:", "SRQ:2", "CMS:".
        QCOMPARE(got.mid(0, 2 * polls.size()), polls + polls);
    }

    // An unanswered command holds the line for 4 s, is logged and dropped,
    // never sent again; a counted write leaves the pending count with it.
    void dropAfterFourSeconds()
    {
        loggedIn("2.0.0");
        // The Metadata Configs page is chosen because it polls nothing, so only the two queued
        // writes reach the unit.
        m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
        m_lx->EncoderPageControl->setCurrentWidget(m_lx->MetaCfgTabSheet);
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        m_unit->clearRecords();
        // The true flag counts each line as a pending write, which is why PendingWrites reads 2
        // straight away.
        m_lx->QueueWrite("WVD:0,1", true);
        m_lx->QueueWrite("WFL:1", true);
        QCOMPARE(m_lx->PendingWrites(), 2);
        // The unit leaves "WVD:0,1" unanswered in this setup, so it stays at the head of the
        // queue.
        QVERIFY(runUntil([this] { return m_unit->countReceived("WVD:") == 1; }, 1000));
        // About 3.7 s after the send, still short of 4 s, "WFL:1" has not gone out and both writes
        // still count as pending.
        QVERIFY(m_clock->run(3700));
        QCOMPARE(m_unit->receivedLines(), QStringList{"WVD:0,1"});
        QCOMPARE(m_lx->PendingWrites(), 2);
        // Once the 4 s limit passes, the head is dropped and the next write goes out.
        QVERIFY(runUntil([this] { return m_unit->countReceived("WFL:") == 1; }, 1000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 1000));
        QCOMPARE(m_unit->receivedLines(), QStringList({"WVD:0,1", "WFL:1"}));
        // Both counted writes have left the count: the dropped one and the answered one.
        QCOMPARE(m_lx->PendingWrites(), 0);
        // The simulated unit applied "WFL:1", so the write after the drop was really carried out.
        QCOMPARE(m_unit->frontLock, 1);
        // The drop is recorded only in the debug form, as "Tx Timeout : " followed by the line.
        QVERIFY(!m_lx->DebugForm->Lines().filter("Tx Timeout : WVD:0,1").isEmpty());
        // Nothing reaches the user, and the dropped line never goes again.
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal Communication"));
        // Five more seconds prove the dropped line is never queued again.
        QVERIFY(m_clock->run(5000));
        QCOMPARE(m_unit->countReceived("WVD:"), 1);
    }

    // A dropped "SRQ:5" during the first load runs the first-load list again.
    void firstLoadRepeatsUntilRemotesAnswer()
    {
        Lx220Unit* unit = unitOnTcp();
        // The unit ignores "SRQ:5", so every remotes query in the first load times out.
        unit->neverAnswers = "SRQ:5";
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false);
        // A second "SRQ:5" can only come from a second run of the first-load list.
        const bool repeated = runUntil([&] { return unit->receivedLines().count("SRQ:5") == 2; }, 30000);
        QVERIFY2(repeated, qPrintable(unit->receivedLines().join(' ')));
        QVERIFY(m_lx->firstLoad());
        // "CMD:" was sent twice, once per run of the list, so the whole list ran again and not
        // just the remotes query.
        QCOMPARE(unit->countReceived("CMD:"), 2);
        // The repeated load leaves the System page current.
        QCOMPARE(m_lx->PageControl->currentIndex(), 0);
        // Once the unit answers again, the next run of the list completes and first load ends.
        unit->neverAnswers.clear();
        QVERIFY(runUntil([&] { return !m_lx->firstLoad(); }, 30000));
    }

    // Each reply against its query: what the controls show afterwards, and
    // whether the query left the queue. Strict fields that fail leave it.
    void replies_data()
    {
        // Columns: the firmware, the query at the queue's head, the reply fed against it, whether
        // the reply is taken, and the "name=value" lines expected afterwards.
        QTest::addColumn<QByteArray>("fw");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        const QByteArray v1 = "1.2.3", v2 = "2.0.0";
        // The third hex field is a group mask, but with the video flag at 0 all groups show off
        // even though the mask is F.
        QTest::newRow("page 0, no video")
            << v1 << "SRQ:0" << "SRQ:0,0,2,13,F,01,12,1" << true
            << QStringList{"VideoRateLabel=N/A", "VideoStdLabel=N/A", "ActiveGroup1Label=off", "ActiveGroup4Label=off",
                           "Label136=Not Present", "Label139=Internal", "EncodeStatusLabel=BYPASS", "FrontLockCheckBox=1"};
        // With video present, mask 5 (binary 0101) lights groups 1 and 3 and leaves group 2 off;
        // bit 0 is group 1.
        QTest::newRow("page 0, 1080i/59.94")
            << v1 << "SRQ:0" << "SRQ:0,1,2,13,5,12,1,0" << true
            << QStringList{"VideoRateLabel=HD", "VideoStdLabel=1080i/59.94", "ActiveGroup1Label=lit", "ActiveGroup2Label=off",
                           "ActiveGroup3Label=lit", "Label136=Valid", "Label139=External", "EncodeStatusLabel=STOPPED",
                           "FrontLockCheckBox=0"};
        // A video standard code of 40 is past the table's end, so the label reads "UNKNOWN"
        // instead of the reply being refused.
        QTest::newRow("page 0, 3G beyond the table")
            << v1 << "SRQ:0" << "SRQ:0,1,0,40,0,0,0,0" << true
            << QStringList{"VideoRateLabel=3G", "VideoStdLabel=UNKNOWN", "EncodeStatusLabel=ACTIVE"};
        // "G" is not a hex digit, so the reply is refused and the label keeps the "N/A" that
        // replies() sets.
        QTest::newRow("page 0, groups not a number")
            << v1 << "SRQ:0" << "SRQ:0,1,1,2,G,0,0,0" << false << QStringList{"VideoRateLabel=N/A"};
        // One output's record is a hex enable mask followed by 16 two-digit source codes. 0x18 is
        // 24, so every channel shows "Dolby Enc. C1", and mask 5 enables groups 1 and 3.
        const QString out1 = "5" + QString("18").repeated(16);
        // The second output enables all groups and sets only its last channel to source 0x18.
        const QString out2 = "F" + QString("00").repeated(15) + "18";
        // The 2.0.0 layout has one field after each output's sources. Here 2 (binary 10) ticks
        // group 2's delete box and leaves group 1's unticked, and SD 24-bit stays off.
        QTest::newRow("page 1, 2.0.0 without SD 24-bit")
            << v2 << "SRQ:1" << QString("SRQ:1,%1,2,%2,0").arg(out1, out2) << true
            << QStringList{"EmbedGroup1Ch1ComboBox=Dolby Enc. C1", "EmbedGroup4Ch4ComboBox=Dolby Enc. C1", "EmbedGroup1EnableCheck=1",
                           "EmbedGroup2EnableCheck=0", "EmbedGroup3EnableCheck=1", "AudGrp2DelCheckBox=1", "AudGrp1DelCheckBox=0",
                           "SD24CheckBox=0"};
        // From 2.1.8 each output's record is one field longer. Here the delete mask is 0 and SD
        // 24-bit is ticked.
        QTest::newRow("page 1, 2.1.8 with SD 24-bit")
            << QByteArray("2.1.8") << "SRQ:1" << QString("SRQ:1,%1,0,1,%2,0,0").arg(out1, out2) << true
            << QStringList{"EmbedGroup1Ch1ComboBox=Dolby Enc. C1", "AudGrp2DelCheckBox=0", "SD24CheckBox=1"};
        // A later major version, 3.0.9, reads the same longer layout.
        QTest::newRow("page 1, 3.0.9 with SD 24-bit")
            << QByteArray("3.0.9") << "SRQ:1" << QString("SRQ:1,%1,0,1,%2,0,0").arg(out1, out2) << true << QStringList{"SD24CheckBox=1"};
        // Cutting the record after 31 characters leaves it short, so the reply is refused and the
        // first channel keeps index 0.
        QTest::newRow("page 1, short record")
            << v2 << "SRQ:1" << QString("SRQ:1,%1,2").arg(out1.left(31)) << false << QStringList{"EmbedGroup1Ch1ComboBox=De-embedder G1C1"};
        // The external mask 5 clears Ext1 and Ext3 and ticks Ext2 and Ext4, so a set bit means an
        // unticked box. Each box disables two encoder inputs. Sources 0x0F and 0x08 are G4C4 and
        // G3C1, and firmware 1.x ignores the trailing delay fields.
        QTest::newRow("page 2, 1.x ignores the delay fields")
            << v1 << "SRQ:2" << "SRQ:2,1,1,1,3,2,5,0F0E0D0C0B0A0908,0,FB" << true
            << QStringList{"EncModeComboBox=Pass-through", "PassLatComboBox=Minimum", "SRCComboBox=Disabled",
                           "MetaSrcComboBox=VANC CH1/2", "MetaRevComboBox=Stop Encoding", "Ext1CheckBox=0", "Ext2CheckBox=1",
                           "Ext3CheckBox=0", "Ext4CheckBox=1", "EncIn1ComboBox.enabled=1", "EncIn3ComboBox.enabled=0",
                           "EncIn4ComboBox.enabled=0", "EncIn1ComboBox=De-embedder G4C4", "EncIn8ComboBox=De-embedder G3C1",
                           "VideoDelayComboBox=Auto", "VideoDlyAdjUpDown=0"};
        // On 2.x a delay mode of 0 shows Minimum, and FB read as a signed byte is -5; mask F
        // unticks every external box.
        QTest::newRow("page 2, 2.x delay 0 is Minimum, FB is -5")
            << v2 << "SRQ:2" << "SRQ:2,0,0,0,0,0,F,0001020304050607,0,FB" << true
            << QStringList{"Ext1CheckBox=0", "Ext4CheckBox=0", "EncIn8ComboBox.enabled=1", "VideoDelayComboBox=Minimum",
                           "VideoDlyAdjUpDown=-5"};
        // Mask 0 ticks all four external boxes, so all eight encoder inputs are disabled. Delay
        // mode 1 is Auto and 0A is +10.
        QTest::newRow("page 2, all external")
            << v2 << "SRQ:2" << "SRQ:2,0,0,0,0,0,0,0001020304050607,1,0A" << true
            << QStringList{"Ext1CheckBox=1", "Ext4CheckBox=1", "EncIn1ComboBox.enabled=0", "EncIn8ComboBox.enabled=0",
                           "VideoDelayComboBox=Auto", "VideoDlyAdjUpDown=10"};
        // Hex 10 sets only bit 4, so the fifth terminator reads 110 ohm and the first four stay at
        // 75 ohm.
        QTest::newRow("page 3, Dolby Out 110 ohm")
            << v1 << "SRQ:3" << "SRQ:3,5,10" << true
            << QStringList{"SRC1CheckBox=1", "SRC2CheckBox=0", "Sync1CheckBox=1", "Sync2CheckBox=0", "TermComboBox1=75 OHM",
                           "TermComboBox4=75 OHM", "TermComboBox5=110 OHM"};
        // 26 fields of 0x30 put every slider at 48, which the gain text shows as 0.0 dB.
        QTest::newRow("page 4, all at 0 dB")
            << v1 << "SRQ:4" << "SRQ:4," + QString("30").repeated(26) << true
            << QStringList{"ChanGain1Bar=48", "ChanGain1Text=0.0", "ChanGain11Bar=48", "ChanGain26Bar=48", "ChanGain26Text=0.0"};
        // With 25 gain fields the reply is refused, and every slider keeps the 10 that replies()
        // set.
        QTest::newRow("page 4, short") << v1 << "SRQ:4" << "SRQ:4," + QString("30").repeated(25) << false
                                       << QStringList{"ChanGain1Bar=10"};
        // The reply has eight two-digit fields, one per remote output, from 07 for output 1 to 12
        // for output 8.
        QTest::newRow("page 5")
            << v1 << "SRQ:5" << "SRQ:5,07000000000000" + QString("12") << true
            << QStringList{"Rem1OpPolComboBox=Normally Inactive", "Rem1OpActionComboBox=Latched", "Rem1OpSourceComboBox=SDI Unlock",
                           "Rem2OpPolComboBox=Normally Active", "Rem8OpSourceComboBox=Encoding Stopped",
                           "Rem8OpActionComboBox=Latched"};
        // A page-9 reply arriving on an "SRQ:0" head is taken off the queue but touches no
        // control.
        QTest::newRow("page 9 changes nothing") << v1 << "SRQ:0" << "SRQ:9,1,2" << true << QStringList{"VideoRateLabel=N/A"};
        // The program-configuration code selects both the configuration label and the channel
        // labels of the eight encoder inputs.
        QTest::newRow("CMS labels the encoder inputs")
            << v1 << "CMS:" << "CMS:2,3,1" << true
            << QStringList{"lblprogcfg=4 + 4", "lblframerate=25 fps", "EncoderCh1Label=1 Left", "EncoderCh4Label=1 Surround",
                           "EncoderCh5Label=2 Center", "EncoderCh8Label=2 Right"};
        // Code 30 is outside the table, so the configuration label is empty while the channel
        // labels still fill.
        QTest::newRow("CMS outside the table") << v1 << "CMS:" << "CMS:30,3,1" << true
                                               << QStringList{"lblprogcfg=", "EncoderCh1Label=1 Left"};
        // The first field is the zero-based program, so 1 is program 2. The expected lines show
        // which status labels blank and which captions disable for this reply.
        QTest::newRow("AMS program 2 with xbsie")
            << v1 << "AMS:0" << "AMS:1,Music,1B,2,0,0,1,1,1,1,0,1,5,1,1,1,2,2,2,2,1,1,1,1,1,1" << true
            << QStringList{"lblDesc=Music", "lblcmix.enabled=1", "lbldmixmod=", "lbldmixmod_caption.enabled=0", "lblltrtcmixlev.enabled=1",
                           "lbldsurexmod=", "lbllfelpfon=", "lbllfelpfon_caption.enabled=0", "lblsuratton="};
        // The reply is for program 1 while program 0 is being edited, so it is taken but the
        // program text is not filled in.
        QTest::newRow("AMD for another program")
            << v1 << "AMD:0" << "AMD:1,Other,1B,2,0,0,1,1,1,1,0,1,5,1,1,1,2,2,2,2,1,1,1,1,1,1" << true
            << QStringList{"program_textEdit=", "audprodieGroupBox.visible=1"};
        // When the reply's program matches the edited program, the text and the check boxes are
        // set.
        QTest::newRow("AMD for the edited program")
            << v1 << "AMD:0" << "AMD:0,News,1B,2,1,0,1,1,1,1,0,0,5,1,0,1,2,2,2,2,1,1,1,1,1,1" << true
            << QStringList{"program_textEdit=News", "lfeonCheckBox=1", "audprodieCheckBox=0", "audprodieGroupBox.visible=0",
                           "xbsieGroupBox.visible=0", "lfelpfonCheckBox.enabled=1", "surattonCheckBox=1"};
        // The frame-rate code is the combo index plus one, so 2 shows "24 fps". Configuration 4
        // rebuilds the program tabs with the first one selected.
        QTest::newRow("CMD rebuilds the program tabs")
            << v1 << "CMD:" << "CMD:4,2,1" << true
            << QStringList{"program_configComboBox=4 + 2 + 2x1", "frame_rate_codeComboBox=24 fps",
                           "MetaTabControl=Program 1 - 4|Program 2 - Stereo|Program 3 - Mono|Program 4 - Mono @0"};
        // Frame code 5 is index 4, "30/60 fps"; configuration 17 makes a single tab.
        QTest::newRow("CMD 7.1 Screen") << v1 << "CMD:" << "CMD:17,5,0" << true
                                        << QStringList{"frame_rate_codeComboBox=30/60 fps", "MetaTabControl=7.1 Screen @0"};
        // An "ERR:" reply to a query is not taken, and no control changes.
        QTest::newRow("ERR to a query") << v1 << "SRQ:0" << "ERR:" << false << QStringList{"VideoRateLabel=N/A"};
    }
    void replies()
    {
        QFETCH(QByteArray, fw);
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        // Each row logs in under its own firmware, because the reply layouts depend on it.
        loggedIn(fw);
        // A known state before the reply.
        m_lx->findChild<QLabel*>("VideoRateLabel")->setText("N/A");
        for (int n = 1; n <= 26; ++n) m_lx->findChild<TzSlideBar*>(QString("ChanGain%1Bar").arg(n))->SetValue(10);
        m_lx->findChild<QComboBox*>("EmbedGroup1Ch1ComboBox")->setCurrentIndex(0);
        m_lx->program_textEdit->clear();
        // feed reports whether the reply was taken at the head, which must match the "accepted"
        // column.
        QCOMPARE(feed(head, reply), accepted);
        QStringList got;
        // Only the controls named in "expected" are read back, so the comparison also fails on a
        // wrong or missing value.
        for (const QString& name : names(expected)) got << show(name);
        QCOMPARE(got, expected);
    }

    // A counted write in the queue holds pages 1 to 4, CMD and AMD back;
    // pages 0 and 5 and the status metadata are read all the same.
    void heldBack_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected");
        // The reply would set every terminator to 110 ohm, but the pending write holds page 3
        // back, so TermComboBox1 keeps 75 ohm.
        QTest::newRow("page 3") << "SRQ:3" << "SRQ:3,0,1F" << QStringList{"TermComboBox1=75 OHM"};
        // 0x60 on every gain would move the sliders, but held back they keep the 10 set
        // beforehand.
        QTest::newRow("page 4") << "SRQ:4" << "SRQ:4," + QString("60").repeated(26) << QStringList{"ChanGain1Bar=10"};
        QTest::newRow("CMD") << "CMD:" << "CMD:6,2,1" << QStringList{"program_configComboBox=4 + 4"};
        // Page 0 is read even while a counted write is pending.
        QTest::newRow("page 0 read") << "SRQ:0" << "SRQ:0,1,1,0,1,0,1,0" << QStringList{"VideoRateLabel=SD", "EncodeStatusLabel=STOPPED"};
        // The status metadata is also read while the write is pending.
        QTest::newRow("CMS read") << "CMS:" << "CMS:6,2,1" << QStringList{"lblprogcfg=4x2"};
    }
    void heldBack()
    {
        QFETCH(QString, head);
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        // All rows use firmware 1.x; only the head and the reply vary.
        loggedIn("1.2.3");
        for (int n = 1; n <= 26; ++n) m_lx->findChild<TzSlideBar*>(QString("ChanGain%1Bar").arg(n))->SetValue(10);
        m_lx->findChild<QComboBox*>("TermComboBox1")->setCurrentIndex(0);
        // The third argument queues the counted write "WFL:1" alongside the head, and feed still
        // reports the reply as taken even when its values are not applied.
        QVERIFY(feed(head, reply, "WFL:1"));
        // The write stays pending, which is what holds the reply back.
        QCOMPARE(m_lx->PendingWrites(), 1);
        QStringList got;
        for (const QString& name : names(expected)) got << show(name);
        QCOMPARE(got, expected);
    }

    // Each user change against the exact line it queues and whether it
    // counts as a pending write.
    void writes_data()
    {
        // "output" is the embed tab selected before the change. "lines" is the exact queue
        // afterwards, and "pending" is the count of pending writes. A "+Name" suffix on the
        // control ticks that link box first.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("output");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pending");
        // Output 2 is index 1, group 2 is 1, channel 3 is 2, and source 24 is 0x18, so the line is
        // "EMS:1,1,2,18".
        QTest::newRow("embed source, output 2") << "EmbedGroup2Ch3ComboBox" << 24 << 1 << QStringList{"EMS:1,1,2,18"} << 1;
        QTest::newRow("embed enable off") << "EmbedGroup4EnableCheck" << 0 << 0 << QStringList{"EME:0,3,0"} << 1;
        QTest::newRow("group delete") << "AudGrp1DelCheckBox" << 1 << 0 << QStringList{"DEL:0,0,1"} << 1;
        QTest::newRow("SD 24-bit, output 2") << "SD24CheckBox" << 1 << 1 << QStringList{"SDB:1,1"} << 1;
        QTest::newRow("Dolby Out 110 ohm") << "TermComboBox5" << 1 << 0 << QStringList{"WDT:4,1"} << 1;
        QTest::newRow("input 2 synchronous") << "Sync2CheckBox" << 1 << 0 << QStringList{"WCS:3,1"} << 1;
        QTest::newRow("encoding mode") << "EncModeComboBox" << 7 << 0 << QStringList{"WSC:0,7"} << 1;
        QTest::newRow("sample rate conversion") << "SRCComboBox" << 1 << 0 << QStringList{"WSC:2,1"} << 1;
        // Values go out in hex, so index 10 becomes "A".
        QTest::newRow("metadata source") << "MetaSrcComboBox" << 10 << 0 << QStringList{"WMS:A"} << 1;
        QTest::newRow("reversion") << "MetaRevComboBox" << 2 << 0 << QStringList{"WRM:2"} << 1;
        QTest::newRow("encoder input 8") << "EncIn8ComboBox" << 15 << 0 << QStringList{"WEC:7,F"} << 1;
        // Like the replies, the external bit is inverted: ticking Ext2 writes 0 and unticking it
        // writes 1.
        QTest::newRow("ext. input CH3/4 ticked") << "Ext2CheckBox" << 1 << 0 << QStringList{"WES:1,0"} << 1;
        QTest::newRow("ext. input CH3/4 unticked") << "Ext2CheckBox" << 0 << 0 << QStringList{"WES:1,1"} << 1;
        // Combo index 0 (Auto) writes delay mode 1, and index 1 (Minimum) writes 0.
        QTest::newRow("video delay Auto") << "VideoDelayComboBox" << 0 << 0 << QStringList{"WVD:0,1"} << 1;
        QTest::newRow("video delay Minimum") << "VideoDelayComboBox" << 1 << 0 << QStringList{"WVD:0,0"} << 1;
        QTest::newRow("program configuration") << "program_configComboBox" << 6 << 0 << QStringList{"WCM:0,6"} << 1;
        // The frame-rate code is the combo index plus one: index 0 writes 1 and index 4 writes 5.
        QTest::newRow("23.98 fps") << "frame_rate_codeComboBox" << 0 << 0 << QStringList{"WCM:1,1"} << 1;
        QTest::newRow("30/60 fps") << "frame_rate_codeComboBox" << 4 << 0 << QStringList{"WCM:1,5"} << 1;
        QTest::newRow("16 bit") << "bit_depthComboBox" << 1 << 0 << QStringList{"WCM:2,1"} << 1;
        QTest::newRow("dialnorm") << "dialnormComboBox" << 31 << 0 << QStringList{"WAM:0,0,1F"} << 1;
        QTest::newRow("mixing level") << "mixlevelComboBox" << 3 << 0 << QStringList{"WAM:0,A,3"} << 1;
        QTest::newRow("EX mode") << "dsurexmodComboBox" << 2 << 0 << QStringList{"WAM:0,12,2"} << 1;
        QTest::newRow("attenuation box") << "surattonCheckBox" << 1 << 0 << QStringList{"WAM:0,17,1"} << 1;
        QTest::newRow("xbsie box") << "xbsieCheckBox" << 0 << 0 << QStringList{"WAM:0,C,0"} << 1;
        QTest::newRow("front lock") << "FrontLockCheckBox" << 1 << 0 << QStringList{"WFL:1"} << 1;
        // A remote event write is queued but not counted as pending.
        QTest::newRow("remote event") << "Rem3OpSourceComboBox" << 4 << 0 << QStringList{"WRE:2,1,4"} << 0;
        // Slider n carries gain index n - 1, so slider 12 is index B, and 60 is 3C.
        QTest::newRow("gain released") << "ChanGain12Bar" << 60 << 0 << QStringList{"WCG:B,3C"} << 1;
        QStringList linked;
        for (int i = 0; i < 8; ++i) linked << QString("WCG:%1,3C").arg(i);
        // The external link sends indices 0..7, one counted write each, and never 8 or 9.
        QTest::newRow("external block linked, never 8 and 9") << "ChanGain3Bar+ExternalInputLevelLinkCheckBox" << 60 << 0 << linked << 8;
        QTest::newRow("group 1 link leaves the external block") << "ChanGain3Bar+Group1LevelLinkCheckBox" << 60 << 0
                                                                << QStringList{"WCG:2,3C"} << 1;
        // Group 4 is sliders 23..26, gain indices 0x16..0x19, all set to the dragged value 0.
        QTest::newRow("group 4 linked")
            << "ChanGain24Bar+Group4LevelLinkCheckBox" << 0 << 0 << QStringList{"WCG:16,0", "WCG:17,0", "WCG:18,0", "WCG:19,0"} << 4;
        // Double-clicking the gain text resets that channel to 0x30, the value shown as 0.0 dB.
        QTest::newRow("gain text double click") << "ChanGain26Text" << 0 << 0 << QStringList{"WCG:19,30"} << 1;
        // Releasing the delay adjustment sends -3 as the signed byte FD, not counted as pending.
        QTest::newRow("delay adjust released") << "VideoDlyAdjUpDown" << -3 << 0 << QStringList{"WVD:1,FD"} << 0;
    }
    void writes()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, output);
        QFETCH(QStringList, lines);
        QFETCH(int, pending);
        loggedIn("2.0.0");
        DeviceEngine* e = m_lx->engine();
        // Holding the link keeps the queue from being sent, so the lines can be read as they were
        // queued. Clearing drops the polls queued before the change.
        e->holdLink();
        e->clearQueue();
        m_lx->EmbedTabControl->setCurrentIndex(output);
        // A '+' splits the control from an optional link box, which is ticked before the change.
        const QString link = control.section('+', 1);
        control = control.section('+', 0, 0);
        if (!link.isEmpty()) m_lx->findChild<TdxfCheckBox*>(link)->SetChecked(true);
        QWidget* w = m_lx->findChild<QWidget*>(control);
        QVERIFY(w);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // QComboBox emits activated only on user interaction, so the signal is raised by hand
            // after setting the index.
            c->setCurrentIndex(value);
            emit c->activated(value);
        } else if (auto* b = qobject_cast<TdxfCheckBox*>(w)) {
            b->SetChecked(value != 0);
            // SetChecked alone is not treated as a user change; the panel writes on OnClick.
            emit b->OnClick();
        } else if (auto* bar = qobject_cast<TzSlideBar*>(w)) {
            // A slider sends only on mouse release; between press and release the panel reports a
            // drag in progress.
            emit bar->OnMouseDown(Qt::LeftButton, {}, 0, 0);
            QVERIFY(m_lx->gainDragging());
            bar->SetValue(value);
            emit bar->OnMouseUpTwo(Qt::LeftButton, {}, 0, 0);
            QVERIFY(!m_lx->gainDragging());
        } else if (qobject_cast<QLabel*>(w)) {
            QTest::mouseDClick(w, Qt::LeftButton);
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            QTest::mousePress(spin, Qt::LeftButton);
            QCOMPARE(spin->property("Tag").toInt(), 1);
            spin->setValue(value);
            QVERIFY(e->queue().isEmpty());
            QTest::mouseRelease(spin, Qt::LeftButton);
            QCOMPARE(spin->property("Tag").toInt(), 0);
        }
        QCOMPARE(e->queue(), lines);
        QCOMPARE(m_lx->PendingWrites(), pending);
        // Releasing the link lets cleanup run with the engine in its normal state.
        e->releaseLink();
    }

    // An arrow key on a de-embedder group's slider: shown and held while
    // down (a gains page reply then changes nothing), sent on release with
    // the unit's gain index of that group.
    void gainArrowKey()
    {
        loggedIn("1.2.3");
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        e->clearQueue();
        auto* bar = m_lx->findChild<TzSlideBar*>("ChanGain15Bar");   // group 2, channel 1: gain 14
        bar->SetValue(49);   // the slider has taken its own step before the handler runs
        // The key handler does not step the slider again; it keeps 49 and starts the held state.
        emit bar->OnKeyDown(Qt::Key_Up, Qt::NoModifier);
        QVERIFY(m_lx->gainDragging());
        QCOMPARE(bar->Value(), 49);
        m_unit->setSilent(true);
        e->releaseLink();
        // All-zero gains arrive while the key is down, and the held slider still shows 49.
        QVERIFY(feed("SRQ:4", "SRQ:4," + QString("00").repeated(26)));
        QCOMPARE(bar->Value(), 49);
        e->holdLink();
        e->clearQueue();
        emit bar->OnKeyUp(Qt::Key_Up, Qt::NoModifier);
        QVERIFY(!m_lx->gainDragging());
        // Slider 15 is gain index 14 (E), and 49 is 0x31.
        QCOMPARE(e->queue(), QStringList{"WCG:E,31"});
        e->releaseLink();
    }

    void delayAdjustLine_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("line");
        // The adjustment is written as one signed byte in two uppercase hex digits: -10 is F6, -1
        // is FF and 10 is 0A.
        QTest::newRow("-10") << -10 << "WVD:1,F6";
        QTest::newRow("-1") << -1 << "WVD:1,FF";
        QTest::newRow("0") << 0 << "WVD:1,00";
        QTest::newRow("10") << 10 << "WVD:1,0A";
    }
    void delayAdjustLine()
    {
        QFETCH(int, position);
        QFETCH(QString, line);
        QCOMPARE(TLX220Frm::DelayAdjustLine(position), line);
    }

    // The program text goes on Enter only, through the command builder: a
    // comma or a control character cannot be typed, and a text that holds
    // one anyway is refused with a message, nothing sent.
    void programText_data()
    {
        // "typed" goes in key by key, while "set" bypasses the typing filter through setText.
        // "messages" are the message titles expected after Enter.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        // The comma is dropped as it is typed and the space is kept, so the text sent is "News
        // late".
        QTest::newRow("typed, comma dropped") << "News, late" << QString() << QStringList{"WPT:1,News late"} << QStringList{};
        // An empty text is still sent on Enter, as "WPT:1,".
        QTest::newRow("empty") << QString() << QString() << QStringList{"WPT:1,"} << QStringList{};
        // A comma placed by code reaches the command builder, which refuses it: a "Program Text"
        // message and nothing queued.
        QTest::newRow("comma set by code") << QString() << "A,B" << QStringList{} << QStringList{"Program Text"};
    }
    void programText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, set);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        loggedIn("1.2.3");
        // Tab 1 makes program 1 the edited one, and that is the number in "WPT:1,".
        m_lx->MetaTabControl->setCurrentIndex(1);
        QCOMPARE(m_lx->EditProgram(), 1);
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        e->clearQueue();
        m_lx->program_textEdit->clear();
        m_lx->program_textEdit->setFocus();
        QTest::keyClicks(m_lx->program_textEdit, typed);
        if (!set.isEmpty()) m_lx->program_textEdit->setText(set);
        // Typing alone queues nothing; only Enter sends.
        QVERIFY(e->queue().isEmpty());
        QTest::keyClick(m_lx->program_textEdit, Qt::Key_Return);
        // QTRY_COMPARE waits because the refusal message may arrive after the key event returns.
        QTRY_COMPARE(m_messages, messages);
        QCOMPARE(e->queue(), lines);
        // The program text write is not counted as pending.
        QCOMPARE(m_lx->PendingWrites(), 0);
        e->releaseLink();
    }

    // The factory reset asks, then queues "PFR:", and from firmware 2 reads
    // the stored configurations' names again.
    void factoryReset_data()
    {
        QTest::addColumn<QByteArray>("fw");
        QTest::addColumn<QStringList>("lines");
        // Firmware 1.x queues only the reset, while 2.x also reads the names again with "RMN:".
        QTest::newRow("1.x") << QByteArray("1.2.3") << QStringList{"PFR:"};
        QTest::newRow("2.x") << QByteArray("2.1.8") << QStringList{"PFR:", "RMN:"};
    }
    void factoryReset()
    {
        QFETCH(QByteArray, fw);
        QFETCH(QStringList, lines);
        loggedIn(fw);
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        e->clearQueue();
        m_lx->MenuItemFactoryReset->trigger();
        // The reset first shows a "Factory Reset" message and queues the line only once that has
        // been answered.
        QCOMPARE(m_messages, QStringList{"Factory Reset"});
        QCOMPARE(e->queue(), lines);
        e->releaseLink();
    }

    // A reply sets check boxes and lists without sending anything.
    void repliesSendNothing()
    {
        loggedIn("2.1.8");
        DeviceEngine* e = m_lx->engine();
        QVERIFY(feed("SRQ:2", "SRQ:2,1,1,1,3,2,5,0F0E0D0C0B0A0908,0,FB"));
        // Source 0x19 is 25, Silence. The delete field F ticks group 4's delete box, as checked
        // below.
        QVERIFY(feed("SRQ:1", "SRQ:1,3" + QString("19").repeated(16) + ",F,1,F" + QString("00").repeated(16) + ",0,0"));
        QVERIFY(feed("AMD:0", "AMD:0,News,1B,2,1,0,1,1,1,1,0,0,5,1,0,1,2,2,2,2,1,1,1,1,1,1"));
        // Setting controls from replies must raise no write, queued or counted.
        QVERIFY(e->queue().isEmpty());
        QCOMPARE(m_lx->PendingWrites(), 0);
        QCOMPARE(shown(m_lx, "AudGrp4DelCheckBox"), QString("AudGrp4DelCheckBox=1"));
    }

    // A program tab picks the program edited and lets the next AMD reply
    // overwrite a focused program text once; a configuration picked by the
    // user rebuilds the tabs with the first one selected.
    void programTabs()
    {
        loggedIn("1.2.3");
        // Configuration 6 is 4x2, which gives four program tabs.
        QVERIFY(feed("CMD:", "CMD:6,3,0"));   // 4x2
        QCOMPARE(m_lx->MetaTabControl->count(), 4);
        m_lx->MetaTabControl->setCurrentIndex(2);
        QCOMPARE(m_lx->EditProgram(), 2);
        // Picking a tab arms a one-time reload of the program text.
        QVERIFY(m_lx->ReloadProgramText());
        m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
        m_lx->EncoderPageControl->setCurrentWidget(m_lx->EncoderMetadataControlTabSheet);
        m_lx->activateWindow();
        m_lx->program_textEdit->setFocus();
        // QTRY_VERIFY waits for the window to take focus, so the AMD reply meets a focused editor.
        QTRY_VERIFY(m_lx->program_textEdit->hasFocus());
        m_lx->program_textEdit->setText("typing");
        const QString amd = "AMD:2,%1,1B,2,0,0,1,1,1,1,0,1,5,1,1,1,2,2,2,2,1,1,1,1,1,1";
        // The armed reload lets this reply replace the focused text and then disarms itself.
        QVERIFY(feed("AMD:2", amd.arg("Third")));
        QCOMPARE(m_lx->program_textEdit->text(), QString("Third"));
        QVERIFY(!m_lx->ReloadProgramText());
        m_lx->program_textEdit->setText("typing");
        // Once disarmed, a reply leaves the text the user is typing untouched.
        QVERIFY(feed("AMD:2", amd.arg("Again")));
        QCOMPARE(m_lx->program_textEdit->text(), QString("typing"));
        // Programs 3 and up have no downmix levels or Dolby Surround EX.
        QCOMPARE(shown(m_lx, "cmixlevComboBox.enabled"), QString("cmixlevComboBox.enabled=0"));
        QCOMPARE(shown(m_lx, "dsurmodComboBox.enabled"), QString("dsurmodComboBox.enabled=1"));
        // The user's configuration.
        m_lx->engine()->holdLink();
        m_lx->engine()->clearQueue();
        QComboBox* c = m_lx->program_configComboBox;
        c->setCurrentText("8x1");
        // A configuration chosen by the user is written as its combo index; "8x1" is index 10, so
        // the line is "WCM:0,A".
        emit c->activated(c->currentIndex());
        QCOMPARE(m_lx->MetaTabControl->count(), 8);
        QCOMPARE(m_lx->MetaTabControl->tabText(7), QString("Program 8 - Mono"));
        // Rebuilding the tabs resets both the edited program and the current tab to 0.
        QCOMPARE(m_lx->EditProgram(), 0);
        QCOMPARE(m_lx->MetaTabControl->currentIndex(), 0);
        QCOMPARE(m_lx->engine()->queue(), QStringList{"WCM:0,A"});
        m_lx->engine()->releaseLink();
    }

    // A stored program the working copy cannot hold (program outside 0..7,
    // text over 32 characters) is refused and logged; the read still ends.
    void storedProgramRefused_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text0");
        // The reply's third field is the program. Only the full reply for program 0 changes its
        // text; the other rows leave "Program 1".
        QTest::newRow("taken") << "RMM:0,1,0,Film mix,1F,2,0,0,1,1,1,1,0,1,5,1,1,1,2,2,2,2,1,1,1,1,1,1" << "Film mix";
        QTest::newRow("program 8") << "RMM:0,1,8,Film mix,1F,2" << "Program 1";
        // A 33-character text is one more than the working copy holds.
        QTest::newRow("text of 33") << "RMM:0,1,0," + QString(33, 'x') + ",1F,2" << "Program 1";
    }
    void storedProgramRefused()
    {
        QFETCH(QString, reply);
        QFETCH(QString, text0);
        loggedIn("2.0.0");
        // The head is the read for memory 0, program 0; the reply decides whether the working copy
        // changes.
        QVERIFY(feed("RMM:0,1,0", reply));
        QCOMPARE(m_lx->storedConfig().text[0], text0);
        // The refusal log line appears exactly when the text did not change.
        QCOMPARE(m_lx->DebugForm->Lines().filter("Stored configuration reply refused").isEmpty(), text0 == "Film mix");
    }

    // The report is built from the status page's labels at the click and
    // printed through the shared printer; before any reply every value is "N/A".
    void report_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("before any reply") << false;
        QTest::newRow("program 2") << true;
    }
    void report()
    {
        QFETCH(bool, connected);
        if (connected) {
            // Program 2's first value is set to 0x1F, which the report shows as "Dialogue
            // Normalization: -31 dB".
            loggedIn("1.2.3");
            m_unit->programText[1] = "Second";
            m_unit->program[1][0] = 0x1F;
            m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
            m_lx->EncoderPageControl->setCurrentWidget(m_lx->EncoderMetadataStatusTabSheet);
            // Status program 2 is index 1; waiting on lblDesc makes sure its reply has reached the
            // labels before printing.
            m_lx->OutputMDProgramSelComboBox->setCurrentIndex(1);
            QCOMPARE(m_lx->StatusProgram(), 1);
            QVERIFY(runUntil([this] { return m_lx->findChild<QLabel*>("lblDesc")->text() == "Second"; }, 5000));
        } else {
            // Opened without logging in, so every label still holds its initial "N/A".
            open(unitOnTcp());
        }
        // PrintedReport records the dialogs, the title and the lines that go to the printer.
        vok_test::PrintedReport printed;
        QTest::mouseClick(m_lx->zcDolbyEPrintBtn, Qt::LeftButton);
        QCOMPARE(printed.dialogs(), 1);
        QVERIFY(printed.printed());
        QCOMPARE(printed.title(), QString());
        // The report form holds what was printed; a report made now differs
        // from it in its time stamp at most.
        const QStringList shown = m_lx->MetaPrintForm->toPlainText().split('\n');
        QCOMPARE(shown.size(), 35);
        QVERIFY2(QRegularExpression("^\\S.* - \\D*\\d{1,2}:\\d\\d:\\d\\d").match(shown[2]).hasMatch(), qPrintable(shown[2]));
        QStringList detail = m_lx->ReportLines();
        QCOMPARE(detail.size(), 35);
        detail[2] = shown[2];
        QCOMPARE(detail, shown);
        const QStringList lines = vok_test::PrintedReport::Folded(printed.lines());
        // Folded brings the printer's lines and the form's lines to the same shape before they are
        // compared.
        QCOMPARE(lines, vok_test::PrintedReport::Folded(shown));
        QCOMPARE(lines[0], connected ? QString("Quarvel LX-220") : QString("Quarvel N/A"));
        QCOMPARE(lines[1], connected ? QString("Serial Number: 123456") : QString("Serial Number: N/A"));
        QCOMPARE(lines[4], QString("Dolby E Common Metadata"));
        QCOMPARE(lines[5], connected ? QString("Program Configuration: 4 + 4") : QString("Program Configuration: N/A"));
        QCOMPARE(lines[9], connected ? QString("Dialogue Normalization: -31 dB") : QString("Dialogue Normalization: N/A"));
        QCOMPARE(lines.last(), connected ? QString("Dolby Surround EX Mode:") : QString("Dolby Surround EX Mode: N/A"));
        // In both cases the value column starts at character 31.
        QCOMPARE(detail[5].indexOf(connected ? "4 + 4" : "N/A"), 31);
    }

    // The debug window's Send goes out as typed; the reply is still read by
    // the upper-cased word of the head.
    void typedCommandKeepsItsCase()
    {
        loggedIn("1.2.3");
        m_lx->findChild<QLabel*>("VideoRateLabel")->setText("N/A");
        // page0 sets the body of the simulated unit's page-0 reply, which here makes the rate
        // label read "SD".
        m_unit->page0 = "1,1,0,0,0,0,0";
        m_unit->clearRecords();
        // What the debug window's Send calls with the typed text.
        QVERIFY(QMetaObject::invokeMethod(m_lx, "QueueCommand", Qt::DirectConnection, Q_ARG(QString, "srq:0")));
        // Matching the lower-case head to its reply shows up as the queue draining after exactly
        // one "srq:0".
        QVERIFY(runUntil([this] { return m_unit->receivedLines().count("srq:0") == 1 && m_lx->engine()->queue().isEmpty(); }, 3000));
        QCOMPARE(m_lx->findChild<QLabel*>("VideoRateLabel")->text(), QString("SD"));
    }

    // Every page of a loaded unit with firmware 2.1.8, texts fitting;
    // pictures when VOK_SCREENSHOT_DIR is set.
    void screenshots()
    {
        loggedIn("2.1.8");
        // Arguments: the file name stem, the outer pages, the encoder sheet with its inner pages,
        // and 600.
        shootPages("lx220", m_lx->PageControl, m_lx->EncoderTabSheet, m_lx->EncoderPageControl, 600);
    }

private:
    void loggedIn(const QByteArray& fw)
    {
        // Logs in with write access under the given firmware and returns once first load has ended
        // and the queue is empty, so a test starts from a quiet, loaded panel.
        Lx220Unit* unit = unitOnTcp();
        unit->version = fw;
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false);
        // Both the end of first load and write access are needed, because a login without write
        // access also ends first load.
        QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->writeAccess(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    }
    // What a control shows, the delay adjustment's up-down included.
    QString show(const QString& name)
    {
        // Spin boxes are read by their value, for example "VideoDlyAdjUpDown=-5"; every other
        // control goes through shown.
        if (auto* spin = m_lx->findChild<QSpinBox*>(name)) return name + '=' + QString::number(spin->value());
        return shown(m_lx, name);
    }
};

VOK_TEST_MAIN(TestLX220)
} // namespace tst_lx220

#include "tst_lx220.moc"
