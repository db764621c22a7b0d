// The LX-290 panel: its plug-in table, then, in process on the hand-driven
// clock against a simulated unit on a pty (RS-232) or on loopback TCP: the
// first load of each kind of model on the wire and the pages it leaves, the
// access rules of the two links, the status replies and what they show, the
// setting writes with their counting, the reply time-out, the network
// replies and the network save over TCP.
#include "../fakecredentialstore.h"
#include "../netpanelcheck.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "panels/network/networkupload.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/network/lx290/lx290.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/lx290.h"
#include "sim/tcpunitport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx290 {

namespace {
// Pty port number used by every serial case. open builds its default port text from it, and
// savedSerialSettings compares the connected link against that text.
const int kCom = 7;
// Loopback address that the TCP unit port registers as a LAN port. open connects to "LAN1:" plus
// this address, and cleanup removes its environment entry again.
const QString kLan = QStringLiteral("10.29.0.4");
// Family key in the registry. init and cleanup delete its "firmware" and "com" subkeys so no saved
// path or serial setting carries from one case into the next. savedSerialSettings writes "com"
// under it in its case body.
const QString kRegistryKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX290E\\");
// Lines the unit hears first on each connect, before anything model-specific. firstLoad expects
// these followed by its row's list, and savedSerialSettings checks them as the start of the wire.
const QStringList kChain = {"UID:", "SER:", "VER:", "MAC:", "NOP:0"};

// Answers one modal for the responder built in open. Returns the text to record, or an empty
// string for a widget it does not handle, which open reports back as unanswered.
QString dismissMessage(QWidget* modal)
{
    // The panel's own questions (object name "MessageDlg") are taken here before the shared
    // network helper; a null widget goes straight to that helper.
    if (modal && modal->objectName() == QLatin1String("MessageDlg")) {
        // A question about the firmware file: noted by its first line, answered Yes.
        const QString text = static_cast<QMessageBox*>(modal)->text().section(QLatin1Char('\n'), 0, 0);
        serial1_test::press(modal, "Yes");
        return QStringLiteral("Asked: ") + text;
    }
    // Any other modal goes to the shared network-panel helper, and its returned text becomes the
    // recorded message.
    return net_test::dismissMessage(modal);
}

// Captions of the visible tabs in index order, so one comparison shows exactly which model pages
// the panel left available.
QStringList visibleTabs(QTabWidget* pages)
{
    QStringList out;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i)) out << pages->tabText(i);
    return out;
}
} // namespace

// Drives one TLX290EFrm against the simulated unit. Each case picks a link with unitOn, opens the
// panel with open, then advances the test clock through runUntil until an expected state holds.
// After that it compares the unit's records and the panel's widgets.
class TestLX290 : public QObject, public serial1_test::SerialPanelFixture<Lx290Unit> {
    Q_OBJECT
private slots:
    // Runs once for the whole class: loads the plug-in and creates the temporary directory that
    // upload writes its firmware images into.
    void initTestCase()
    {
        loadPlugin("LX290.vok");
        QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
    }
    // Each case starts with the pty open, no saved firmware path or serial settings, no stored
    // secrets and the serial link chosen; unitOn may switch to TCP.
    void init()
    {
        openPort(kCom);
        TRegistry().DeleteKey(kRegistryKey + "firmware");
        TRegistry().DeleteKey(kRegistryKey + "com");
        // With nothing stored, no saved credential can answer the TCP login, so the cases that use
        // TCP submit it themselves.
        m_store.secrets.clear();
        m_tcp = false;
    }
    void cleanup()
    {
        // A login form still open is rejected before tearDown removes the panel.
        if (m_lx && m_lx->loginOpen()) m_lx->LoginForm->reject();
        tearDown();
        m_dismisser.reset();
        m_tcpPort.reset();
        TcpUnitPort::removeLanPortEnvironment(kLan);
        m_clock.reset();
        // Deleted again because savedSerialSettings writes this key during its case body.
        TRegistry().DeleteKey(kRegistryKey + "com");
    }

    // Checks the plug-in's query entry. The two counts come back through io with a null return, ID
    // and product name match for indices 0..9, and three descriptions are sampled. Index 10 or the
    // unknown selector 5 gives null.
    void pluginTables()
    {
        int32_t io = -1;
        QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
        QCOMPARE(io, 10);
        QCOMPARE(m_unitId(uiProductCount, &io), nullptr);
        QCOMPARE(io, 10);
        // Table order by index; the tenth entry, LX-290, is the one the base board row in
        // firstLoad uses.
        const char* ids[] = {"LX-264", "LX-268", "LX-262", "LX-260", "LX-250",
                             "LX-244", "LX-240", "LX-234", "LX-230", "LX-290"};
        for (int i = 0; i < 10; ++i) {
            io = i;
            QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray(ids[i]));
            QCOMPARE(QByteArray(m_unitId(uiProductName, &io)), QByteArray(ids[i]));
        }
        io = 0;
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray("SDI Digital EMDE"));
        io = 5;
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray("SDI Analogue De-emb."));
        io = 9;
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray("SDI Base board"));
        io = 10;
        // One past the ten entries, so no ID comes back.
        QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
        io = 0;
        QCOMPARE(m_unitId(5, &io), nullptr);
        // A new panel shows only its System page, disconnected.
        QWidget* panel = m_create(qApp, false);
        QVERIFY(panel);
        auto* pages = serial1_test::partOf<QTabWidget>(panel, "PageControl");
        QCOMPARE(visibleTabs(pages), QStringList{"System"});
        QCOMPARE(serial1_test::partOf<QLabel>(panel, "LabelStatusDesc")->text(), QString("DISCONNECTED"));
        QCOMPARE(serial1_test::partOf<QLabel>(panel, "CurrentStateLabel")->text(), QString("Attempting to connect..."));
        delete panel;
    }

    // Every command the unit hears from the connect to the end of the first
    // load, the pages the model leaves and the access the link gives.
    void firstLoad_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QStringList>("load");
        QTest::addColumn<QStringList>("pages");
        // Full page set for models with every feature. Each row's load lists only the lines after
        // kChain, in the exact order the unit must receive them.
        const QStringList all = {"System", "De-Embed", "Embed", "Audio Inputs", "Audio Outputs", "Delay"};
        // LX-264 load shared by its serial and TCP rows. The TCP row only puts the login line in
        // front; the lines after WVD: are those the unit hears until firstLoad() turns false.
        const QStringList lx264 = {"GAC:",  "FPB:",   "SDB:0", "SDB:1", "BOP:0,0", "BOP:0,1", "BOP:0,2",
                                   "BOP:0,3", "IPG:0", "OPT:0", "OPG:0", "BOP:0,4", "BOP:0,5", "OPT:1",
                                   "FPL:",  "CTM:",   "SRQ:",  "WVD:"};
        QTest::newRow("LX-264 serial") << false << QByteArray("LX-264") << QByteArray("2.1.0")
                                       << lx264 + QStringList{"NET:0", "NET:1", "SRQ:", "FPL:", "DRQ:", "ERQ:"} << all;
        // The login is sent from inside the version reply, before what that reply asks for.
        QTest::newRow("LX-264 tcp") << true << QByteArray("LX-264") << QByteArray("2.1.0")
                                    << QStringList{"RWC:admin,admin"} + lx264
                                           + QStringList{"NET:0", "NET:1", "SRQ:", "FPL:", "DRQ:", "ERQ:"}
                                    << all;
        // LX-244: no SDB, IPG, BOP, OPT or ERQ lines, and the Embed and Audio Inputs pages stay
        // hidden.
        QTest::newRow("LX-244 serial") << false << QByteArray("LX-244") << QByteArray("2.0.4")
                                       << QStringList{"GAC:", "FPB:", "OPG:0", "FPL:", "CTM:", "SRQ:", "WVD:", "NET:0",
                                                      "NET:1", "SRQ:", "FPL:", "DRQ:"}
                                       << QStringList{"System", "De-Embed", "Audio Outputs", "Delay"};
        // Version 1.5.0 over TCP: the expected wire has no RWC line, and no GAC:, OPG or WVD:
        // either. The login gate in firstLoad is false here, so the test submits nothing.
        QTest::newRow("LX-230 tcp, old firmware")
            << true << QByteArray("LX-230") << QByteArray("1.5.0")
            << QStringList{"FPB:", "SDB:0", "SDB:1", "IPG:0", "IPG:1", "FPL:", "CTM:", "SRQ:", "NET:0", "NET:1", "SRQ:",
                           "FPL:", "ERQ:"}
            << QStringList{"System", "Embed", "Audio Inputs"};
        // Base board: three lines after the chain and the System page alone.
        QTest::newRow("base board") << false << QByteArray("LX-290") << QByteArray("0.2.9")
                                    << QStringList{"FPL:", "CTM:", "SRQ:"} << QStringList{"System"};
    }
    void firstLoad()
    {
        QFETCH(bool, tcp);
        QFETCH(QByteArray, uid);
        QFETCH(QByteArray, version);
        QFETCH(QStringList, load);
        QFETCH(QStringList, pages);
        // unitOn returns the unit before open, so its reply fields are in place before the first
        // command arrives.
        Lx290Unit* unit = unitOn(tcp);
        unit->uid = uid;
        unit->version = version;
        open();
        // Only a login-capable version over TCP opens the form; the case answers it with default
        // credentials before it waits for the load.
        if (tcp && Lx290::LoginCapable(Lx290::ParseVersion(QString::fromLatin1(version)))) {
            QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
            submit("admin", "admin");
        }
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        const QStringList expected = kChain + load;
        // The whole wire is compared, so any extra, missing or reordered command fails the row.
        QCOMPARE(unit->receivedLines(), expected);
        QVERIFY(m_lx->writeAccess());
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("Normal communication"));
        QCOMPARE(m_lx->lblStatusDesc->text(), QString("CONNECTED"));
        QCOMPARE(visibleTabs(m_lx->PageControl), pages);
        QVERIFY(m_lx->UpdateFileButton->isVisibleTo(m_lx));
        QCOMPARE(m_lx->CommsLabel->text(), tcp ? QString("TCP/IP") : QString("RS-232:"));
        QCOMPARE(m_lx->DHCPCheckBox->isEnabled(), !tcp);
        // Bank boxes only for the banks the model has.
        const Lx290::Model* model = Lx290::FindModel(QString::fromLatin1(uid));
        for (int b = 0; b < 4; ++b) {
            QCOMPARE(m_lx->GroupBoxDeembed[b]->isVisibleTo(m_lx->TabSheetDeembed), b < model->deembedBanks);
            QCOMPARE(m_lx->GroupBoxAudioInputsBank[b]->isVisibleTo(m_lx->TabSheetAudioInputs), b < model->embedBanks);
        }
        QCOMPARE(m_lx->PanelSRCDisable[0]->isVisibleTo(m_lx->GroupBoxAudioInputsBank[0]), model->digitalIO);
        QCOMPARE(m_lx->lblProduct->text(), QString::fromLatin1(uid));
        // The unit's serial number reaches the launcher exactly once during the load.
        QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"123456"});
    }

    // A serial port that will not open says so and leaves the panel
    // disconnected: nothing is queued for a unit that cannot hear it.
    void serialPortThatWillNotOpen()
    {
        unitOn(false);
        // The port text names COM99 instead of the fixture's port, so the connect fails at the
        // open.
        open(QStringLiteral("COM99:19200,8,E,1"));
        // Two seconds of clock time are enough for the failure message; runUntil fails the case if
        // it never arrives.
        QVERIFY(runUntil([this] { return !m_messages.isEmpty(); }, 2000));
        QCOMPARE(m_messages, QStringList{"Connection Error."});
        QCOMPARE(m_lx->linkState(), TNetworkPanel::LinkState::Disconnected);
        QCOMPARE(m_lx->lblStatusDesc->text(), QString("DISCONNECTED"));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("No Communication - press Connect button to reconnect"));
        // An empty engine queue shows that nothing was left waiting after the failure.
        QVERIFY(m_lx->engine()->queue().isEmpty());
    }

    // A unit ID outside the table closes the panel, which asks the launcher
    // to look again.
    void wrongModelCloses()
    {
        // LX-210 is outside the ten-entry table checked in pluginTables.
        unitOn(false)->uid = "LX-210";
        open();
        // m_lx is a QPointer, so it turns null once the panel deletes itself.
        QVERIFY(runUntil([&] { return m_lx.isNull(); }, 20000));
        QCOMPARE(m_messages, QStringList{"The attached device is not of the correct type."});
        // A single rediscover request for the closed panel.
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
    }

    // An unanswered command goes out twice, two seconds apart, and is
    // dropped two seconds after that; a counted write so dropped no longer
    // holds the replies back.
    void timeoutTwiceThenDropped()
    {
        // loaded returns with the first load finished and the queue empty, so the next CTM line
        // can only come from the click.
        loaded(false);
        // The unit still records CTM: but sends no answer, so only the panel's time-out can move
        // the queue on.
        m_unit->setSilent("CTM:", true);
        QStringList tx;
        // Engine log lines are collected so the time-out reports can be counted.
        connect(m_lx->engine(), &DeviceEngine::logLine, this, [&](const QString& t, int) { tx << t; });
        const int before = m_unit->countReceived("CTM:");
        // The mode click queues CTM:1 as a counted write.
        m_lx->CheckBoxMode->Click();
        QCOMPARE(m_lx->PendingWrites(), 1);
        QVERIFY(runUntil([&] { return m_unit->countReceived("CTM:") == before + 1; }, 1000));
        // Time of the first send; both later gaps are measured from here.
        const qint64 sent = m_clock->now();
        QVERIFY(runUntil([&] { return m_unit->countReceived("CTM:") == before + 2; }, 3000));
        // The bounds sit 25 ms under two and four seconds. That is the figure the clock is built
        // with in open, so a send that lands on a step boundary still passes.
        QVERIFY(m_clock->now() - sent >= 1975);
        // The write counts as dropped once the queue head is no longer CTM:1, whether the queue is
        // empty or holds another command.
        QVERIFY(runUntil([&] { return m_lx->engine()->queue().isEmpty() || m_lx->engine()->queue().first() != "CTM:1"; },
                         3000));
        QVERIFY(m_clock->now() - sent >= 3975);
        // Two time-out reports: one after the first send and one after the retry.
        QCOMPARE(tx.filter("Tx Timeout : CTM:1").size(), 2);
        // No third send, so the write was dropped rather than retried again.
        QCOMPARE(m_unit->countReceived("CTM:"), before + 2);
        // The counter is back to zero, so later routing replies are no longer held back.
        QCOMPARE(m_lx->PendingWrites(), 0);
    }

    // The unit's status replies and what each shows.
    void statusReplies_data()
    {
        QTest::addColumn<QByteArray>("srq");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("group1");
        QTest::addColumn<int>("row");
        // Each row sets the unit's raw SRQ reply. The panel's own tables must turn it into the
        // rate text, the standard, the group 1 label and the table row shown.
        QTest::newRow("1080i/59.94") << QByteArray("1,2,13,F,0,0,0") << "HD" << "1080i/59.94" << "Present" << 9;
        QTest::newRow("SD keeps its rate") << QByteArray("1,1,1,E,0,0,0") << "SD" << "525i/59.94" << "Missing" << 0;
        QTest::newRow("3G unknown row") << QByteArray("1,0,40,1,0,0,0") << "3G" << "UNKNOWN" << "Present" << 32;
        // With no input the standard and group labels are empty, while the row still follows the
        // reply.
        QTest::newRow("no input") << QByteArray("0,2,1A,F,0,0,0") << "No Input" << "" << "" << 13;
    }
    void statusReplies()
    {
        QFETCH(QByteArray, srq);
        QFETCH(QString, rate);
        QFETCH(QString, standard);
        QFETCH(QString, group1);
        QFETCH(int, row);
        Lx290Unit* unit = unitOn(false);
        // Set before open, so every SRQ of the first load returns this reply.
        unit->srq = srq;
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QCOMPARE(m_lx->VideoRateLabel->text(), rate);
        QCOMPARE(m_lx->VideoStdLabel->text(), standard);
        QCOMPARE(m_lx->LabelAudioGrp[0]->text(), group1);
        QCOMPARE(m_lx->StandardRow(), row);
    }

    // Routing, options, locks and gains as the unit reports them, and the
    // examples of their rules.
    void routingAndOptions()
    {
        Lx290Unit* unit = unitOn(false);
        unit->uid = "LX-268";
        unit->srq = "1,2,13,F,5,8,1";   // channel control, groups deleted
        unit->channelMode = 1;
        // Raw DRQ reply; the de-embed checks below give the routing it must produce.
        unit->drq = "1,80,B7,0,1,0,80,83,92,A1,B0";
        // ERQ reply built from "1,", then five fields, then three blocks of five zeros, then four
        // more blocks with the last comma chopped: 41 fields in all.
        unit->erq = "1," + QByteArray("80,91,0,0,0,") + QByteArray("0,0,0,0,0,").repeated(3) + QByteArray("0,0,0,0,0,").repeated(4).chopped(1);
        unit->insertOption = 2;
        unit->deembedSource = 1;
        unit->fpl = "1,1";
        unit->gac = "10.1.2.99,USER2";
        // Gain index 17 at 60, which the panel must show as "6.0" on the slider's label.
        unit->gains[17] = 60;
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        // Channel control mode comes from channelMode = 1 in the unit's reply.
        QVERIFY(m_lx->CheckBoxMode->Checked());
        QVERIFY(m_lx->PanelDeembedBank[0]->isVisibleTo(m_lx->GroupBoxDeembed[0]));
        // De-embed bank 1 channel 1: group 4 channel 8 (no such item); channel 2 off, from "Group 1 Channel 1".
        QCOMPARE(m_lx->ComboBoxDeembedChan[0]->currentIndex(), -1);
        QCOMPARE(m_lx->ComboBoxDeembedChan[1]->currentIndex(), 0);
        QVERIFY(!m_lx->CheckBoxDeembedChan[1]->Checked());
        // Channel 5 of bank 1 is enabled and routed, while channel 2 is off.
        QVERIFY(m_lx->CheckBoxDeembedChan[4]->Checked());
        QCOMPARE(m_lx->ComboBoxDeembedChan[4]->currentText(), QString("Group 1 Channel 4"));
        QCOMPARE(m_lx->ComboBoxDeembedChan[5]->currentText(), QString("Group 2 Channel 3"));
        // Embed output 1 group 1: enabled, channel 1 from bank 2 channel 2.
        QVERIFY(m_lx->EmbedGroupEnableCheck[0]->Checked());
        QCOMPARE(m_lx->ComboBoxEmbedChan[0]->currentText(), QString("Embed Bank 2 Channel 2"));
        QCOMPARE(m_lx->LabelOutGroup[0]->text(), QString("Embed"));
        QCOMPARE(m_lx->LabelOutGroup[1]->text(), QString("Pass"));
        QCOMPARE(m_lx->LabelOutGroup[2]->text(), QString("Delete"));
        QCOMPARE(m_lx->LabelOutGroup[7]->text(), QString("Delete"));
        // Delete boxes of output 1: group 1 ticked, group 2 not.
        QVERIFY(m_lx->CheckBoxDelGroup[0]->Checked());
        QVERIFY(!m_lx->CheckBoxDelGroup[1]->Checked());
        // With insertOption = 2 only output index 1 has the option.
        QVERIFY(m_lx->InsertOption(1) && !m_lx->InsertOption(0));
        // deembedSource = 1 shows as the post-delay choice.
        QVERIFY(m_lx->RadioButtonDeembedPostDly->isChecked());
        QVERIFY(m_lx->FrontPanelLockCheck->Checked());
        QVERIFY(m_lx->FrontPanelLockPersistCheck->Checked());
        QCOMPARE(m_lx->LabelAdminConn->text(), QString("10.1.2.99 and USER2"));
        QCOMPARE(m_lx->StaticTextGain[17]->text(), QString("6.0"));
        QCOMPARE(m_lx->SlideBarGain[17]->Value(), 60);
        // The other SDI output shows its own flags.
        QVERIFY(m_lx->CheckBoxSD24Bit->Checked() == m_lx->SD24(0));
        // The second output's tab reloads the shared boxes from that output's own state.
        m_lx->TabControlEmbed->setCurrentIndex(1);
        QVERIFY(m_lx->CheckBoxDelGroup[3]->Checked());
        QVERIFY(m_lx->CheckBoxEmbedOpt->Checked());
    }

    // A routing reply that comes while a counted write waits leaves the
    // page as the user set it; once the write is answered the unit's
    // values are taken again.
    void pendingWriteHoldsRouting()
    {
        loaded(false);
        // Reply the unit gives once it answers DRQ again. The later checks show it as bank 1
        // disabled with channel 1 from source 2.
        m_unit->drq = "0,0,2";
        m_unit->setSilent("DRQ:", true);
        const int asked = m_unit->countReceived("DRQ:");
        // Waits until one DRQ has gone out unanswered, so the click's write queues behind it.
        QVERIFY(runUntil([&] { return m_unit->countReceived("DRQ:") == asked + 1; }, 5000));
        m_lx->DeembedBankEnableCheck[0]->Click();   // unticks it: "DMB:0,0" waits behind "DRQ:"
        QCOMPARE(m_lx->PendingWrites(), 1);
        // The DRQ retry is answered from here on, while DMB:0,0 still waits behind it.
        m_unit->setSilent("DRQ:", false);
        QVERIFY(runUntil([&] { return m_unit->countReceived("DRQ:") == asked + 2; }, 5000));
        // Once the clock settles, the reply has been handled, yet the stored state keeps enable 1
        // and source 0 and the box keeps the user's untick.
        QVERIFY(m_clock->settle());
        QCOMPARE(m_lx->DeembedState()[0].enable, 1);
        QCOMPARE(m_lx->DeembedState()[0].ch[0].source, 0);
        QVERIFY(!m_lx->DeembedBankEnableCheck[0]->Checked());
        // The next DRQ, asked after the write is answered, brings in the unit's values: source 2
        // and enable 0.
        QVERIFY(runUntil([&] { return m_lx->DeembedState()[0].ch[0].source == 2; }, 5000));
        QCOMPARE(m_lx->PendingWrites(), 0);
        QCOMPARE(m_lx->ComboBoxDeembedBank[0]->currentIndex(), 2);
        QCOMPARE(m_lx->DeembedState()[0].enable, 0);
    }

    // A BOP "ERR" in the first load leaves that bank's terminations unavailable;
    // a report enables them and sets the item.
    void terminations()
    {
        Lx290Unit* unit = unitOn(false);
        unit->uid = "LX-268";
        // Bank index 1 replies ERR to its BOP query during the load.
        unit->bopErrBanks << 1;
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        // Items 0..3 belong to bank 0 and stay usable; items 4..7 belong to bank 1 and stay
        // disabled.
        for (int n = 0; n < 4; ++n) {
            QVERIFY(m_lx->RadioGroupTerm[n]->isEnabled());
            QVERIFY(!m_lx->RadioGroupTerm[4 + n]->isEnabled());
        }
        QCOMPARE(m_lx->RadioGroupTerm[0]->ItemIndex(), 0);
    }

    // Each setting action, its exact line and whether it counts.
    void writes_data()
    {
        // Each action is a verb and up to two numbers (x, y) that writes reads. The line column
        // holds the expected writes separated by spaces. Counted tells whether PendingWrites must
        // equal their count just after the action.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("counted");
        QTest::newRow("group enable") << "embedEnable 2" << "EMG:0,2,1" << true;
        QTest::newRow("group delete") << "delete 1" << "DEL:0,1,1" << true;
        QTest::newRow("SD 24-bit output 2") << "sd24 tab2" << "SDB:1,0" << true;
        QTest::newRow("insert option, both") << "insert both" << "OPT:0,3" << true;
        QTest::newRow("de-embed group source") << "deembedSource 1 3" << "DMR:1,3" << true;
        // Channel rows need channel control, so writes clicks the mode box first and waits for
        // that line to clear.
        QTest::newRow("de-embed channel source") << "deembedChan 13 11" << "DMR:3,1,2,3" << true;
        QTest::newRow("embed channel source") << "embedChan 6 7" << "EMR:0,1,2,1,3" << true;
        QTest::newRow("termination") << "term 11 1" << "BOP:2,5,1" << true;
        QTest::newRow("SRC disable") << "src 3" << "BOP:1,1,1" << true;
        // Gain 6 is in bank 1 (6 / 4), so linking that bank writes all four of its inputs.
        QTest::newRow("linked gain") << "gainLinked 6 60" << "IPG:1,0,60 IPG:1,1,60 IPG:1,2,60 IPG:1,3,60" << true;
        // Double-clicking the label of output gain 16 resets it from 10 to 48, written for output
        // 0 channel 0.
        QTest::newRow("output gain") << "gainDblClick 16" << "OPG:0,0,48" << true;
        QTest::newRow("post-delay") << "postDelay" << "OPT:1,1" << true;
        QTest::newRow("channel control") << "mode" << "CTM:1" << true;
        // Brightness 12 goes out in hex as C and is not counted.
        QTest::newRow("brightness") << "brightness 12" << "FPB:C" << false;
        QTest::newRow("restore defaults") << "restore" << "CLR:" << false;
        QTest::newRow("front panel test") << "fpt" << "FPT:1" << true;
        // Not counted, like brightness and restore.
        QTest::newRow("delay edit") << "delayEdit 5" << "WVD:0,5" << false;
    }
    void writes()
    {
        QFETCH(QString, action);
        QFETCH(QString, line);
        QFETCH(bool, counted);
        Lx290Unit* unit = unitOn(false);
        // Every row starts from the first load of an LX-260.
        unit->uid = "LX-260";
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        // With the queue empty, every write recorded so far belongs to the load.
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        const QStringList a = action.split(' ');
        // A missing number reads as 0 through QStringList::value.
        const int x = a.value(1).toInt(), y = a.value(2).toInt();
        const QString what = a[0];
        const bool channelForm = what == "deembedChan" || what == "embedChan";
        // In channel form the mode click writes CTM:1 itself; before is taken after it, so that
        // line is left out of the comparison.
        if (channelForm) {
            m_lx->CheckBoxMode->Click();
            QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        }
        // Writes already recorded; only those after this point are compared.
        qsizetype before = unit->writes().size();
        if (what == "embedEnable") m_lx->EmbedGroupEnableCheck[x]->Click();
        else if (what == "delete") m_lx->CheckBoxDelGroup[x]->Click();
        else if (what == "sd24") {
            m_lx->TabControlEmbed->setCurrentIndex(1);
            m_lx->CheckBoxSD24Bit->Click();
        } else if (what == "insert") {
            // The first click sets output 1's option and is flushed and left out of the count. The
            // second, on the other output's tab, gives the value 3 for both.
            m_lx->CheckBoxEmbedOpt->Click();
            QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
            before = unit->writes().size();
            m_lx->TabControlEmbed->setCurrentIndex(1);
            m_lx->CheckBoxEmbedOpt->Click();
        } else if (what == "deembedSource") emit m_lx->ComboBoxDeembedBank[x]->activated(y);
        else if (what == "deembedChan") emit m_lx->ComboBoxDeembedChan[x]->activated(y);
        else if (what == "embedChan") emit m_lx->ComboBoxEmbedChan[x]->activated(y);
        else if (what == "term") emit m_lx->RadioGroupTerm[x]->clicked(y);
        else if (what == "src") m_lx->SRCDisableCheck[x]->Click();
        else if (what == "gainLinked") {
            // x / 4 is the bank of gain x, so 6 gives bank 1.
            m_lx->CheckBoxLinkGain[x / 4]->Click();
            QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
            before = unit->writes().size();
            m_lx->SlideBarGain[x]->SetValue(y);
            // The write follows the mouse-up signal, not SetValue.
            emit m_lx->SlideBarGain[x]->OnMouseUpTwo(Qt::LeftButton, {}, 0, 0);
            // All four linked gains show the new value before any reply.
            for (int j = 4; j < 8; ++j) QCOMPARE(m_lx->StaticTextGain[j]->text(), QString("6.0"));
        } else if (what == "gainDblClick") {
            // Moved away from 48 first, so the reset has a change to write.
            m_lx->SlideBarGain[x]->SetValue(10);
            QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // The double-click goes to the gain's text label, not to the slider.
            QApplication::sendEvent(m_lx->StaticTextGain[x], &click);
        } else if (what == "postDelay") m_lx->RadioButtonDeembedPostDly->click();
        else if (what == "mode") m_lx->CheckBoxMode->Click();
        else if (what == "brightness") {
            m_lx->zSlideBarFPB->SetValue(x);
            // As with the gains, the brightness write follows the mouse-up signal.
            emit m_lx->zSlideBarFPB->OnMouseUpTwo(Qt::LeftButton, {}, 0, 0);
        } else if (what == "restore") m_lx->BtnRestoreDefaultsClick();
        else if (what == "fpt") m_lx->FrontPanelTestCheck->Click();
        else if (what == "delayEdit") {
            m_lx->EditDelayVal->setText(QString::number(x));
            m_lx->EditDelayValReturn();
        }
        const QStringList lines = line.split(' ');
        // Counted writes are pending from the moment they are queued; uncounted ones leave the
        // counter at 0.
        QCOMPARE(m_lx->PendingWrites(), counted ? int(lines.size()) : 0);
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QStringList got;
        // Writes after before, as Latin-1 text and in order.
        for (const QByteArray& w : unit->writes().mid(before)) got << QString::fromLatin1(w);
        QCOMPARE(got, lines);
        // Each counted write has been answered, so the counter is back to zero.
        QCOMPARE(m_lx->PendingWrites(), 0);
    }

    // The page's polls when the queue runs dry, and the version gates on them.
    void pagePolls_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("polls");
        // The base cycle is SRQ:, FPL:, DRQ:, ERQ:; each page inserts its own queries at its place
        // in that cycle.
        QTest::newRow("system") << QByteArray("2.1.0") << "TabSheetSystem" << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:"};
        // GAC: joins the System cycle only at version 2.3.0 among these rows.
        QTest::newRow("system, GAC from minor 3")
            << QByteArray("2.3.0") << "TabSheetSystem" << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:", "GAC:"};
        QTest::newRow("embed 21000") << QByteArray("2.1.0") << "TabSheetEmbed"
                                     << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:", "SDB:0", "OPT:0"};
        // A version below the gate leaves OPT:0 out of the Embed cycle.
        QTest::newRow("embed 20999") << QByteArray("2.0.3E7") << "TabSheetEmbed"
                                     << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:", "SDB:0"};
        QTest::newRow("de-embed 21000") << QByteArray("2.1.0") << "TabSheetDeembed"
                                        << QStringList{"SRQ:", "FPL:", "DRQ:", "OPT:1", "ERQ:"};
        QTest::newRow("audio inputs") << QByteArray("2.1.0") << "TabSheetAudioInputs"
                                      << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:", "IPG:0", "BOP:0,0", "BOP:0,1"};
        QTest::newRow("audio outputs") << QByteArray("2.1.0") << "TabSheetAudioOutputs"
                                       << QStringList{"SRQ:", "FPL:", "DRQ:", "OPG:0", "ERQ:"};
        QTest::newRow("delay") << QByteArray("2.1.0") << "TabSheetDelay" << QStringList{"SRQ:", "FPL:", "DRQ:", "ERQ:", "WVD:"};
    }
    void pagePolls()
    {
        QFETCH(QByteArray, version);
        QFETCH(QString, page);
        QFETCH(QStringList, polls);
        unitOn(false)->version = version;
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        // The page is found by object name among PageControl's children.
        m_lx->PageControl->setCurrentWidget(m_lx->PageControl->findChild<QWidget*>(page));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        // Cleared so counting starts inside the new page's cycle.
        m_unit->clearRecords();
        // Two SRQ lines bound one cycle: everything from the first up to the second.
        QVERIFY(runUntil([this] { return m_unit->countReceived("SRQ:") == 2; }, 10000));
        QStringList cycle = m_unit->receivedLines();
        // Dropping the second SRQ: leaves exactly one cycle to compare.
        cycle.removeLast();
        QCOMPARE(cycle, polls);
    }

    // Arrow keys on a gain: one step, Ctrl one more, Shift eleven more, held
    // to the range; shown while held, written when the key is let go.
    void gainKeys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("result");
        // A plain step up: 48 becomes 49.
        QTest::newRow("up") << 48 << int(Qt::Key_Up) << int(Qt::NoModifier) << 49;
        // Ctrl down from 0 would reach -2 and is held at 0.
        QTest::newRow("ctrl down at 0") << 0 << int(Qt::Key_Down) << int(Qt::ControlModifier) << 0;
        // Ctrl left: 48 - 2 = 46.
        QTest::newRow("ctrl left") << 48 << int(Qt::Key_Left) << int(Qt::ControlModifier) << 46;
        // Shift up from 90 would reach 102 and is held at 96, the top of the range.
        QTest::newRow("shift up at 90") << 90 << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 96;
        // Shift right: 48 + 12 = 60.
        QTest::newRow("shift right") << 48 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 60;
    }
    void gainKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, result);
        loaded(false);
        TzSlideBar* s = m_lx->SlideBarGain[2];
        s->SetValue(start);
        QTest::keyPress(s, Qt::Key(key), Qt::KeyboardModifiers(mods));
        // The key press marks the gain as being dragged until the key is released.
        QVERIFY(m_lx->gainDragging());
        QCOMPARE(s->Value(), result);
        QCOMPARE(m_lx->StaticTextGain[2]->text(), Lx290::GainText(result));
        // Nothing is queued while the key is held down.
        QVERIFY(m_lx->engine()->queue().isEmpty());
        QTest::keyRelease(s, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QVERIFY(!m_lx->gainDragging());
        // The release writes the final value once, for bank 0 channel 2.
        QCOMPARE(m_lx->engine()->queue(), QStringList{QString("IPG:0,2,%1").arg(result)});
    }

    // The boot loader answers: no polls, write access for the upload, the
    // file kind by the boot loader's major.
    void bootLoader()
    {
        Lx290Unit* unit = unitOn(false);
        // The simulated unit answers as its boot loader instead of the application.
        unit->bootstrap = true;
        open();
        QVERIFY(runUntil([this] { return m_lx->bootMode(); }, 20000));
        // Two more seconds of clock time, in which any poll would have reached the unit; the SRQ
        // count below must stay zero.
        QVERIFY(m_clock->run(2000));
        QCOMPARE(m_lx->CurrentStateLabel->text(), QString("BootStrap Mode - press Update Firmware button"));
        QCOMPARE(m_lx->lblFirmware->text(), QString("BOOT:1.05 \\ B2"));
        QVERIFY(m_lx->UpdateFileButton->isVisibleTo(m_lx));
        QVERIFY(m_lx->writeAccess());
        // Major 1 comes from the boot loader's "1.05".
        QCOMPARE(m_lx->firmware().major, 1u);
        QCOMPARE(unit->countReceived("SRQ:"), 0);
    }

    // Group and channel forms never cross: a channel combo in group
    // routing, and a group combo in channel control, send nothing.
    void formsDoNotCross()
    {
        loaded(false);
        // Records cleared so nothing from the load is mistaken for these actions.
        m_unit->clearRecords();
        emit m_lx->ComboBoxEmbedChan[0]->activated(1);
        emit m_lx->ComboBoxDeembedChan[0]->activated(1);
        // Both channel combos in group routing leave the queue empty.
        QVERIFY(m_lx->engine()->queue().isEmpty());
        m_lx->CheckBoxMode->Click();
        emit m_lx->ComboBoxEmbedGroup[0]->activated(0);
        emit m_lx->ComboBoxDeembedBank[0]->activated(1);
        // Only the mode line is queued: the group combos add nothing in channel control.
        QCOMPARE(m_lx->engine()->queue(), QStringList{"CTM:1"});
    }

    // The delay range follows the standard: frames, then lines, and none
    // (the controls disabled) before a standard is known.
    void delayRange()
    {
        Lx290Unit* unit = unitOn(false);
        // The WVD reply gives delay type 0 with the value A in hex, shown as 10 frames.
        unit->wvd = "0,A";
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        // Row 9 sets the frame range to 20.
        QCOMPARE(m_lx->StandardRow(), 9);
        QCOMPARE(m_lx->VideoDelayTypeGroup->ItemIndex(), 0);
        QCOMPARE(m_lx->Label145->text(), QString("20"));
        QCOMPARE(m_lx->zSlideBarDelay->Value(), 10);
        QCOMPARE(m_lx->Label138->text(), QString("10 Frames"));
        unit->clearRecords();
        // Switching to lines converts the delay: 10 frames become 11250 lines (1125 each here),
        // the range becomes 22878, and the value is written in hex as 2BF2.
        m_lx->VideoDelayTypeGroup->Button(1)->click();
        QCOMPARE(m_lx->Label145->text(), QString("22878"));
        QCOMPARE(m_lx->zSlideBarDelay->Value(), 11250);
        QCOMPARE(m_lx->engine()->queue().last(), QString("WVD:1,2BF2"));
        // The conversion's write is counted.
        QCOMPARE(m_lx->PendingWrites(), 1);
        // An unknown standard: no range.
        unit->srq = "1,2,40,F,0,0,0";
        unit->wvd = "1,2BF2";
        // Opening the Delay page puts its polls on the wire, and they carry the new replies.
        m_lx->PageControl->setCurrentWidget(m_lx->TabSheetDelay);
        // Waits for row 32 and for the panel to finish handling the change of standard.
        QVERIFY(runUntil([this] { return m_lx->StandardRow() == 32 && !m_lx->StandardChanged(); }, 10000));
        QVERIFY(!m_lx->zSlideBarDelay->isEnabled());
        QVERIFY(!m_lx->EditDelayVal->isEnabled());
    }

    // Over TCP: "ERR" to the login asks again, "NAK" leaves the panel read-only.
    void loginAnswers()
    {
        Lx290Unit* unit = unitOn(true);
        // ERR: to the login line brings the form back for another attempt.
        unit->rwcReply = "ERR:";
        open();
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "x");
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        // NAK: to the second attempt refuses write access.
        unit->rwcReply = "NAK:";
        submit("admin", "y");
        QVERIFY(runUntil([this] { return !m_messages.isEmpty(); }, 20000));
        QCOMPARE(m_messages, QStringList{"Could not gain write access."});
        QVERIFY(!m_lx->writeAccess());
        QCOMPARE(m_lx->CaptionLabel->text(), QString("Quarvel Vok - Read Only"));
        // Both attempts reach the unit with the credentials as typed.
        QCOMPARE(unit->receivedLines().filter("RWC:"), QStringList({"RWC:admin,x", "RWC:admin,y"}));
    }

    // Over TCP an acknowledged DHCP change ends the panel; a static address
    // saved with DHCP off asks first, then closes the panel when the unit
    // hangs up.
    void networkChangesOverTcp_data()
    {
        QTest::addColumn<bool>("dhcpClick");
        QTest::newRow("DHCP acknowledged") << true;
        QTest::newRow("static address saved") << false;
    }
    void networkChangesOverTcp()
    {
        QFETCH(bool, dhcpClick);
        Lx290Unit* unit = unitOn(true);
        // The unit hangs up once it has saved network settings.
        unit->dropAfterNetSave = true;
        open();
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin");
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        if (dhcpClick) {
            // Over TCP the box is disabled; the write still goes as a typed command would.
            m_lx->QueueWrite("NOP:0,1", true);
        } else {
            // textEdited is emitted by hand because setText does not emit it; it marks the address
            // as changed, as typing would.
            m_lx->EditIPAddress[3]->setText("21");
            emit m_lx->EditIPAddress[3]->textEdited("21");
            m_lx->NetSaveBtnClick();
            // The save raises one message, answered by the responder in open, before NET: is
            // queued.
            QCOMPARE(m_messages, QStringList{"Changing Network Config"});
            QCOMPARE(m_lx->engine()->queue().last(), QString("NET:192.168.1.21,255.255.255.0,192.168.1.1"));
        }
        // The panel closes itself, so the QPointer turns null.
        QVERIFY(runUntil([&] { return m_lx.isNull(); }, 10000));
        QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
        // The hang-up after the save must not be reported as a connection error.
        QVERIFY(!m_messages.contains("Connection Error."));
    }

    // A saved static address, once acknowledged, is read back as the
    // settings in use when DHCP is off, before any poll; with DHCP on the
    // unit keeps its leased address and nothing more is asked (over TCP
    // then without the question, and the panel stays).
    void staticSaveReadBack_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<int>("dhcp");
        QTest::addColumn<QStringList>("wire");   // the unit's first lines from the save on
        QTest::addColumn<QString>("inUse");      // IPAddrLabel afterwards
        const QString save = "NET:192.168.1.21,255.255.255.0,192.168.1.1";
        // Serial rows: with DHCP on, normal polls follow the save and the label keeps the leased
        // 10.1.2.3.
        QTest::newRow("serial, DHCP off") << false << 0 << QStringList{save, "NET:1", "SRQ:"} << "192.168.1.21";
        QTest::newRow("serial, DHCP on") << false << 1 << QStringList{save, "SRQ:", "FPL:"} << "10.1.2.3";
        QTest::newRow("tcp, DHCP on") << true << 1 << QStringList{save, "SRQ:", "FPL:"} << "10.1.2.3";
    }
    void staticSaveReadBack()
    {
        QFETCH(bool, tcp);
        QFETCH(int, dhcp);
        QFETCH(QStringList, wire);
        QFETCH(QString, inUse);
        Lx290Unit* unit = unitOn(tcp);
        unit->dhcp = dhcp;
        open();
        if (tcp) {
            QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
            submit("admin", "admin");
        }
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QCOMPARE(m_lx->DHCPCheckBox->Checked(), dhcp == 1);
        QCOMPARE(m_lx->IPAddrLabel->text(), QString("10.1.2.3"));
        // What the unit will report in use once the static address holds.
        unit->currentNet = "192.168.1.21,255.255.255.0,192.168.1.1";
        // Cleared so the wire comparison starts at the save itself.
        unit->clearRecords();
        m_lx->EditIPAddress[3]->setText("21");
        emit m_lx->EditIPAddress[3]->textEdited("21");
        m_lx->NetSaveBtnClick();
        // Waits only until enough lines have arrived, then compares that prefix.
        QVERIFY(runUntil([&] { return unit->receivedLines().size() >= wire.size(); }, 10000));
        QCOMPARE(unit->receivedLines().mid(0, wire.size()), wire);
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QCOMPARE(m_lx->IPAddrLabel->text(), inUse);
        QCOMPARE(m_lx->PendingWrites(), 0);
        // No message and no close on any row, TCP included; the panel stays connected.
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!m_lx.isNull());
        QCOMPARE(m_lx->linkState(), TNetworkPanel::LinkState::Connected);
    }

    // The serial settings saved for the family (registry "com") are the
    // port's from construction; a value that is missing or out of range
    // keeps the port's default, and without the key all stay. A port text
    // still sets the connection: the unit at 19200 hears every line.
    void savedSerialSettings_data()
    {
        QTest::addColumn<QStringList>("saved");   // name=value; empty: no key
        QTest::addColumn<QString>("settings");    // what the port has before a connect
        // Each enum value is stored as its integer; all five together give COM3:115200,7,O,2.
        QTest::newRow("all five") << QStringList{"port=3", QString("baudrate=%1").arg(int(br115200)),
                                                 QString("databits=%1").arg(int(db7BITS)),
                                                 QString("parity=%1").arg(int(ptODD)),
                                                 QString("stopbits=%1").arg(int(sb2BITS))}
                                  << "COM3:115200,7,O,2";
        // Parity 9 lies outside the enum and keeps E; with no port value the port stays COM1.
        QTest::newRow("rate only, parity out of range")
            << QStringList{QString("baudrate=%1").arg(int(br57600)), "parity=9"} << "COM1:57600,8,E,1";
        QTest::newRow("no key") << QStringList{} << "COM1:19200,8,E,1";
    }
    void savedSerialSettings()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, settings);
        if (!saved.isEmpty()) {
            TRegistry reg;
            QVERIFY(reg.OpenKey(kRegistryKey + "com", true));
            // The name before '=' is the value's name and the rest is its integer.
            for (const QString& v : saved) QVERIFY(reg.WriteInteger(v.section('=', 0, 0), v.section('=', 1).toInt()));
        }
        {
            // Built in its own scope with no connect, so only construction reads the key, and the
            // panel is gone before the connected one opens.
            TLX290EFrm panel(nullptr, false);
            QCOMPARE(panel.serialLink()->settings(), SerialSettingsOf(settings));
        }
        Lx290Unit* unit = unitOn(false);
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        // After a connect the link carries the port text's settings, whatever was saved.
        QCOMPARE(m_lx->serialLink()->settings(), SerialSettingsOf(serial1_test::portText(kCom)));
        QCOMPARE(unit->receivedLines().mid(0, kChain.size()), kChain);
        // The unit listens at 19200; no lines at another rate shows the connect used the port
        // text's speed.
        QCOMPARE(unit->wrongRateLines(), 0);
    }

    // The upload over either link: the announcement, the stream, the
    // unit's progress (firmware below major 2) and the end; over RS-232 the
    // speed switch around it, checked by the unit (a line at a speed it is
    // not listening at is lost and counted).
    void upload_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("finalState");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("endBaud");
        // Serial from 1.5.0: the port switches to 115200 for the stream and returns to 19200 once
        // the unit's progress has been polled to the end.
        QTest::newRow("serial, polled to the end")
            << false << QByteArray("1.5.0") << "lx_emde_1_5_1.dwn" << false << 4
            << QStringList{"Firmware Update", "Update Complete"} << 19200;
        QTest::newRow("serial, update failed") << false << QByteArray("1.5.0") << "LX_EMDE_1_5_1.DWN" << false << 5
                                               << QStringList{"Firmware Update", "Update Failed"} << 19200;
        // Refused: no stream is sent, and both ends are expected to stay at 115200.
        QTest::newRow("serial, refused") << false << QByteArray("1.5.0") << "lx_emde_1_5_1.dwn" << true << 4
                                         << QStringList{"Firmware Update"} << 115200;
        // Version 2.1.0 is done at once and stays at 115200.
        QTest::newRow("serial, done at once") << false << QByteArray("2.1.0") << "lx_emde_2_1_1.dw2" << false << 4
                                              << QStringList{"Firmware Update", "Update Complete"} << 115200;
        // A .dw2 file offered to 1.5.0 raises a question, answered Yes by dismissMessage, and the
        // upload goes on.
        QTest::newRow("old firmware, new file type")
            << false << QByteArray("1.5.0") << "lx_emde_2_1_0.dw2" << false << 4
            << QStringList{"Firmware Update", "Asked: lx_emde_2_1_0.dw2 is an illegal file type.", "Update Complete"} << 19200;
        // Over TCP the speed is not checked, so endBaud is 0.
        QTest::newRow("name not standard") << true << QByteArray("2.1.0") << "main.dw2" << false << 4
                                           << QStringList{"Asked: main.dw2 has a non-standard file name.", "Update Complete"} << 0;
        QTest::newRow("tcp, done at once") << true << QByteArray("2.1.0") << "lx_emde_2_1_1.dw2" << false << 4
                                           << QStringList{"Update Complete"} << 0;
    }
    void upload()
    {
        QFETCH(bool, tcp);
        QFETCH(QByteArray, version);
        QFETCH(QString, file);
        QFETCH(bool, refuse);
        QFETCH(int, finalState);
        QFETCH(QStringList, messages);
        QFETCH(int, endBaud);
        Lx290Unit* unit = unitOn(tcp);
        unit->version = version;
        unit->refuseDownload = refuse;
        unit->finalState = finalState;
        open();
        if (tcp) {
            QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
            submit("admin", "admin");
        }
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QByteArray image;
        // 300 lines of 47 bytes each, the counter 1000..1299 taking the place of %1: 14100 bytes,
        // which the DWN line gives as 00003714.
        for (int i = 0; i < 300; ++i) image += QByteArray(":10%1000000112233445566778899AABBCCDDEEFF00\r\n").replace("%1", QByteArray::number(1000 + i));
        const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/" + file;
        // Written under the row's file name, so the name and extension checks see it.
        QVERIFY(serial1_test::writeFile(path, image));
        // The answer for the next file dialog is set up before the button that opens it.
        chooseFile(path);
        // Messages from the load are dropped, so only those of the upload are compared.
        m_messages.clear();
        // The progress line is written at lines 0, 128 and 256 (each read and
        // wiped here as the line goes out).
        QList<int> textAt;
        QString firstText;
        // Runs for each line sent. Text in the label means the panel has just written progress;
        // sent - 1 gives that line's zero-based index.
        connect(m_lx->netUpload(), &NetworkFirmwareUpload::lineSent, this, [&](int sent, int) {
            if (m_lx->lblUpload->text().isEmpty()) return;
            if (textAt.isEmpty()) firstText = m_lx->lblUpload->text();
            textAt << sent - 1;
            m_lx->lblUpload->clear();
        });
        // Cleared so a label left over from the load is not taken as progress.
        m_lx->lblUpload->clear();
        m_lx->BtnUpdateFileClick();
        // The length is written as eight upper-case hex digits with zero padding.
        QCOMPARE(m_lx->engine()->queue().last(), QString("DWN:%1").arg(image.size(), 8, 16, QChar('0')).toUpper());
        if (!tcp) {
            // Serial only: the pty and the panel's port label are both at 115200 as soon as the
            // announcement is queued.
            QCOMPARE(m_pty->lineSettings().baud, 115200);
            QCOMPARE(m_lx->LabelComPort->text().section(':', 1), QString("115200,8,E,1"));
        }
        // Finished once all expected messages are in, the queue is empty and the update panel is
        // hidden. On failure it prints the messages and the queue.
        QVERIFY2(runUntil([&] { return m_messages.size() == messages.size() && m_lx->engine()->queue().isEmpty()
                                       && !m_lx->PanelUpdate->isVisibleTo(m_lx->TabSheetSystem); },
                          30000),
                 qPrintable(m_messages.join(" | ") + " / " + m_lx->engine()->queue().join(" ")));
        QCOMPARE(m_messages, messages);
        QCOMPARE(unit->wrongRateLines(), 0);
        // The chosen path is stored in absolute form for the next dialog.
        QCOMPARE(m_lx->settings().LoadLastFirmwarePath(), QFileInfo(path).absoluteFilePath());
        if (!tcp) {
            QCOMPARE(unit->baud(), endBaud);
            QCOMPARE(m_pty->lineSettings().baud, endBaud);
        }
        // The link goes on: the polls are answered at the unit's speed.
        const int polls = unit->countReceived("SRQ:");
        // On failure it prints the unit's download state, the lines received, the status timer and
        // the queue, to show why the polls stopped.
        QVERIFY2(runUntil([&] { return unit->countReceived("SRQ:") > polls; }, 3000),
                 qPrintable(QString("%1 %2 %3 | %4 bytes %5").arg(unit->downloading()).arg(unit->firmwareLines().size())
                                .arg(m_lx->engine()->statusTimerRunning()).arg(m_lx->engine()->queue().join(" ")).arg(unit->receivedBytes().size())));
        if (refuse) {
            QVERIFY(unit->firmwareLines().isEmpty());
            QVERIFY(!m_lx->uploadDone());
        } else {
            QCOMPARE(textAt, QList<int>({0, 128, 256}));
            // The first text comes before any rate is known: 0 KB/s and "..." for the time.
            QVERIFY2(firstText.startsWith("Uploading... (0 KB/s). ..."), qPrintable(firstText));
            QCOMPARE(unit->firmwareLines().size(), 300);
            // split('\n') leaves "\r" at the end of each line; chopped(1) removes it to match what
            // the unit stored.
            QCOMPARE(unit->firmwareLines().last(), image.split('\n').at(299).chopped(1));
            QVERIFY(m_lx->uploadDone());
        }
        QCOMPARE(unit->wrongRateLines(), 0);
        if (!tcp) {
            // A new connection opens at the port text's speed.
            m_lx->ConnectBtnClick();
            QVERIFY(runUntil([this] { return m_lx->linkState() == TNetworkPanel::LinkState::Disconnected; }, 2000));
            QCOMPARE(m_lx->serialLink()->settings().baud, br19200);
        }
    }

    // The progress line: the rate in KB/s and the time left, or "..." before
    // the first rate is known.
    void uploadProgressText()
    {
        // With a rate of 0 the time left is shown as "...".
        QCOMPARE(TLX290EFrm::UploadProgressText(0, 5000), QString("Uploading... (0 KB/s). ..."));
        // From the expected texts, the first argument is bytes per second and the second bytes
        // left. 11520 shows as 11.5 KB/s, and 700000 / 11520 is about 60.8 s, shown as 1 min 0
        // seconds.
        QCOMPARE(TLX290EFrm::UploadProgressText(11520, 700000),
                 QString("Uploading... (11.5 KB/s). 1 min 0 seconds remaining."));
        // A rate above a thousand KB/s gets a thousands separator; equal arguments leave 1 second.
        QCOMPARE(TLX290EFrm::UploadProgressText(1234560, 1234560), QString("Uploading... (1,234.6 KB/s). 0 min 1 seconds remaining."));
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
        // A full model and one with fewer pages, so both layouts are checked.
        for (const char* uid : {"LX-264", "LX-244"}) {
            Lx290Unit* unit = unitOn(false);
            unit->uid = uid;
            open();
            QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
            for (int i = 0; i < m_lx->PageControl->count(); ++i) {
                if (!m_lx->PageControl->isTabVisible(i)) continue;
                m_lx->PageControl->setCurrentIndex(i);
                // A short real wait lets the layout settle before the text-fit check.
                QTest::qWait(20);
                VOK_VERIFY_TEXT_FITS(m_lx);
            }
            m_lx->PageControl->setCurrentIndex(0);
            QTest::qWait(20);
            // Images are saved only when VOK_SCREENSHOT_DIR is set; the fit check runs either way.
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                // The file name is "lx290-" plus the ID lower-cased without its dash, e.g.
                // lx290-lx264.png.
                m_lx->grab().save(dir + "/lx290-" + QString(uid).remove('-').toLower() + ".png");
            }
            // Torn down by hand so the next model starts with a new unit, port and clock; m_unit
            // is nulled because it was just deleted.
            delete m_lx;
            delete m_unit;
            m_unit = nullptr;
            m_tcpPort.reset();
            m_clock.reset();
        }
    }

private:
    // Records the link that open should use and returns the unit, so the case can set its replies
    // before open.
    Lx290Unit* unitOn(bool tcp)
    {
        m_tcp = tcp;
        // Serial uses the unit attached to the fixture's pty.
        if (!tcp) return attachUnit();
        m_tcpPort = std::make_unique<TcpUnitPort>();
        // Registered at kLan, so "LAN1:" plus kLan reaches this port.
        m_tcpPort->registerAsLan(kLan);
        m_unit = new Lx290Unit;
        // The new unit serves the TCP port instead of the pty.
        m_unit->attach(m_tcpPort.get());
        return m_unit;
    }
    void open(const QString& portText = QString())
    {
        // A new clock for each panel, built with 25; cleanup and screenshots reset it.
        m_clock = std::make_unique<serial1_test::PanelClock>(25);
        m_messages.clear();
        // Each modal that dismissMessage handles is recorded in m_messages; an empty result tells
        // the responder it was not handled.
        m_dismisser = std::make_unique<vok_test::ModalResponder>([this](QWidget* w) {
            const QString shown = dismissMessage(w);
            if (!shown.isEmpty()) m_messages << shown;
            return !shown.isEmpty();
        });
        // The panel is built with the test clock, which runUntil advances.
        auto* panel = new TLX290EFrm(nullptr, false, m_clock->clock());
        panel->setCredentialStore(&m_store);
        m_lx = panel;
        m_panel = panel;
        panel->show();
        panel->SetDeviceName("Studio 6 embedder");
        // An explicit port text wins; otherwise "LAN1:" plus kLan for TCP, or the fixture's text
        // for kCom.
        panel->SetAddressAndConnect(!portText.isEmpty() ? portText : m_tcp ? "LAN1:" + kLan : serial1_test::portText(kCom));
        // The clock follows both the engine and the unit, so both advance with it.
        m_clock->follow(panel->engine(), m_unit);
    }
    // Connects on the chosen link and returns once the first load is done and the queue has
    // drained; for TCP it would need a submit that this helper does not do.
    void loaded(bool tcp)
    {
        unitOn(tcp);
        open();
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    }
    // Fills the login form and accepts it with done(1); clearing the read-only box asks for write
    // access.
    void submit(const QString& user, const QString& password)
    {
        TLoginFrm* f = m_lx->LoginForm;
        f->UsernameEdit->setText(user);
        f->PasswordMaskEdit->setText(password);
        f->ReadOnlyCheckBox->setChecked(false);
        f->done(1);
    }
    // Advances the test clock until done returns true or maxMs have passed, and returns the
    // result.
    bool runUntil(const std::function<bool()>& done, int maxMs) { return m_clock->runUntil(done, maxMs); }
    // Chooses path in the next file dialog, whatever message boxes come first.
    void chooseFile(const QString& path)
    {
        // Only a widget named QFileDialog gets this answer: its file name edit is set to path and
        // OK is pressed.
        vok_test::answerModal(
            [path](QWidget* dlg) {
                dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                serial1_test::press(dlg, "OK");
            },
            "QFileDialog");
    }

    // Replaced in each open and reset in cleanup and screenshots.
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    // Held only in TCP cases; reset in cleanup.
    std::unique_ptr<TcpUnitPort> m_tcpPort;
    std::unique_ptr<vok_test::ModalResponder> m_dismisser;
    // Texts of the handled modals in the order they appeared; open clears it.
    QStringList m_messages;
    bool m_tcp = false;
    // A QPointer, so a panel that deletes itself reads as null.
    QPointer<TLX290EFrm> m_lx;
    // The fake credential store given to each panel; init clears its secrets.
    FakeCredentialStore m_store;
};

VOK_TEST_MAIN(TestLX290)
} // namespace tst_lx290

#include "tst_lx290.moc"
