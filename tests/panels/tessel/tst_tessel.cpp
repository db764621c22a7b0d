// The TESSEL panel. On a simulated monitor over a pseudo-terminal, on a
// hand-driven clock: the gated identification chain on the wire per model,
// firmware and expansion card, the boot loaders, a unit of another type or
// an unknown "PV" model, the reboot notice, missed polls and refused writes.
// Without a unit, replies handed straight to the dispatcher: what the status
// and lock replies show, what each click sends, the names file after a
// rename, the commands the debug window's line may send, and the order of a
// refusal and its message.
#include "framework/tdevice/vokmessages.h"
#include "tesselfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_tessel {

namespace {

// freshPort registers the pseudo-terminal as COM53 in each init, and openOnClock connects the
// panel to that text.
const int kCom = 53;

using serial1_test::onNextModal;
using serial1_test::press;

// Returns the file's bytes, or the text "<missing>" when the file cannot be opened, so a failed
// comparison shows which side is absent.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Keys report their picture through a "glyph" property, such as "imageOn" or "imageOff"; an unset
// property reads as an empty string.
QString glyph(const QWidget* w) { return w->property("glyph").toString(); }

} // namespace

// init gives each slot a fresh data folder and COM port, and cleanup tears everything down. The
// fixture's m_t, m_unit and m_clock carry the panel, unit and clock between the helpers below.
class TestTessel : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pluginTables();
    // On a simulated unit.
    void chainOnTheWire_data();
    void chainOnTheWire();
    void bootLoader_data();
    void bootLoader();
    void wrongDeviceClosesAndAsksForRediscovery();
    void unknownPvModelStaysAtTheIdentity();
    void rebootNoticeStartsAgain();
    void threeMissesOneAModifierClose();
    void errToAWriteTimesOut();
    void closeStopsTimersAndPortFirst();
    void transferHoldsPollsAndHead();
    void screenshotDolbyE();
    // Replies handed to the dispatcher.
    void dispatchRows_data();
    void dispatchRows();
    void identityWhileNormal();
    void statusToControls_data();
    void statusToControls();
    void statusChangesOnly();
    void lockToMarkers_data();
    void lockToMarkers();
    void clickToCommand_data();
    void clickToCommand();
    void namesFileAfterRename();
    void noNamesFileForAnOddSerial_data();
    void noNamesFileForAnOddSerial();
    void debugLineCommands_data();
    void debugLineCommands();
    void refusalMessageAfterTheHeadIsSettled();
    void networkPortTextOpensNothing();

private:
    // A panel on the clock without a unit, for replies handed straight in;
    // only its Main page takes clicks.
    TTesselFrm* offlineMain(bool factory = false);
    void identifyOffline(const QString& uid, const QString& version = "3.20");
    QStringList statusView() const;
    QString lockView() const;

};

void TestTessel::initTestCase()
{
    // Set before any panel opens, so every panel opened by openOnClock notes its traffic. The
    // tests that read m_txLog or m_log depend on this.
    m_noteTrafficFor = this;
    setUpHome();
}

void TestTessel::init() { freshPort(kCom); }

void TestTessel::cleanup() { closeAll(); }

// Unlike the fixture's offline, only tab 0 is enabled and Main is made the current page, so
// presses on Main's controls reach their handlers.
TTesselFrm* TestTessel::offlineMain(bool factory)
{
    TTesselFrm* panel = bareOffline(factory);
    // As on an open port: the Main page takes clicks.
    panel->PageControl->setTabEnabled(0, true);
    panel->PageControl->setCurrentWidget(panel->Main);
    return panel;
}

// Feeds the identity and version replies as the chain would, then empties the queue, so whatever
// the version reply queued next does not sit ahead of the test's own feed.
void TestTessel::identifyOffline(const QString& uid, const QString& version)
{
    feed("UID:", uid);
    feed("VER:", "VER:" + version);
    m_t->engine()->clearQueue();
}

// Renders the Main page as six lines: the highlighted bank, source and right source (1-based, 0
// for none); the six key glyphs; the two captions, with " (off)" when disabled; the information
// line; the visible source labels, with "-" before a disabled one, plus the count of visible right
// labels; and the queue.
QStringList TestTessel::statusView() const
{
    // Gives the 1-based index of the first label with "highlighted" set, so a row with nothing
    // highlighted reads 0.
    const auto highlightedOf = [](const auto& row) {
        for (int i = 0; i < int(row.size()); ++i)
            if (row[i]->property("highlighted").toBool()) return i + 1;
        return 0;
    };
    QStringList sources;
    int right = 0;
    for (int k = 0; k < 10; ++k) {
        // Visibility and enabled state are taken relative to Main, so they do not depend on
        // whether Main's own tab is shown.
        if (m_t->SourceLabels[k]->isVisibleTo(m_t->Main))
            sources << (m_t->SourceLabels[k]->isEnabledTo(m_t->Main) ? "" : "-") + m_t->SourceLabels[k]->text();
        if (m_t->RightLabels[k]->isVisibleTo(m_t->Main)) ++right;
    }
    const auto caption = [this](const QLabel* l) { return l->text() + (l->isEnabledTo(m_t->Main) ? "" : " (off)"); };
    return {QString("bank=%1 source=%2 right=%3")
                .arg(highlightedOf(m_t->BankLabels))
                .arg(highlightedOf(m_t->SourceLabels))
                .arg(highlightedOf(m_t->RightLabels)),
            "keys=" + QStringList{glyph(m_t->zDim), glyph(m_t->zLCut), glyph(m_t->zRCut), glyph(m_t->zMono),
                                  glyph(m_t->zPhase), glyph(m_t->zMS)}
                          .join(','),
            "captions=" + caption(m_t->lblPhase) + "/" + caption(m_t->lblMidSide),
            "info=" + m_t->lblDolbyInfo->text(),
            "row=" + m_t->Cap2->text() + ": " + sources.join('|') + QString(" right %1").arg(right),
            "queue=" + m_t->engine()->queue().join(' ')};
}

// Renders the lock state as one line: the left and right pictures, with " hidden" when not
// visible; each visible marker as "slot:picture", 1-based; whether bank B's label shows; and the
// queue.
QString TestTessel::lockView() const
{
    const auto image = [this](const QLabel* l) {
        return l->property("picture").toString() + (l->isVisibleTo(m_t->Main) ? "" : " hidden");
    };
    QStringList markers;
    for (int k = 0; k < 10; ++k)
        if (m_t->Markers[k]->isVisibleTo(m_t->Main))
            markers << QString("%1:%2").arg(k + 1).arg(m_t->Markers[k]->property("picture").toString());
    return QString("left=%1 right=%2 markers=%3 B=%4 head=%5")
        .arg(image(m_t->imgLeft), image(m_t->imgRight), markers.join(','),
             m_t->BankLabels[1]->isVisibleTo(m_t->Main) ? "shown" : "hidden", m_t->engine()->queue().join(' '));
}

// ---------------------------------------------------------------- plug-in

void TestTessel::pluginTables()
{
    // io works both ways. The count queries write their answer into it and return null, while the
    // string queries read their index from it.
    int32_t io = -1;
    QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
    QCOMPARE(io, 5);
    QCOMPARE(m_unitId(uiProductCount, &io), nullptr);
    QCOMPARE(io, 3);
    // Five unit ids: the first three are products with the "Reference Monitor" description, and
    // the last two carry the boot-strap description. Only the first three have a product name.
    const char* const units[] = {"PV-310", "PV-3210", "PV-430", "PV10/", "PV4/"};
    for (int32_t i = 0; i < 5; ++i) {
        io = i;
        QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray(units[i]));
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)),
                 QByteArray(i < 3 ? "Reference Monitor" : "Tessel BootStrap"));
        if (i < 3) QCOMPARE(QByteArray(m_unitId(uiProductName, &io)), QByteArray(units[i]));
    }
    // An index one past each table returns null: 5 for the unit ids and 3 for the product names.
    io = 5;
    QCOMPARE(m_unitId(uiUnitID, &io), nullptr);
    io = 3;
    QCOMPARE(m_unitId(uiProductName, &io), nullptr);
}

// ---------------------------------------------------------------- on a simulated unit

void TestTessel::chainOnTheWire_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("chain");   // every line up to the first polls
    // Every chain ends the same way: the five EQ band queries, then the first status poll and lock
    // poll.
    const QString eq = "G01: G02: G03: G04: G05: SRQ: LCK:";
    // An option reply that changes its box writes the value back at once
    // (the unit's options are 1, 0, 1 and then 0: presence detection and
    // remote volume change from the boxes' first states, and the grey auto
    // source box is always ticked).
    QTest::newRow("PV-430 3.20, no card")
        << QStringList{"model=430", "ver=3.20"} << "UID: VER: EBF: SER: OPT:2 OPT:2,01 OPT:3 OPT:7 OPT:8 OPT:8,00 " + eq;
    // Version 1.17: no option queries, straight to the EQ; the boxes are set
    // all the same.
    QTest::newRow("PV-3210 1.17") << QStringList{"model=3210", "ver=1.17"}
                                  << "UID: VER: EBF: SER: G01: OPT:1,00 OPT:2,00 G02: G03: G04: G05: SRQ: LCK:";
    // Only this PV-3210 row asks OPT:1 and writes OPT:1,00. The PV-430 rows never ask OPT:0.
    QTest::newRow("PV-3210 2.05, card 2")
        << QStringList{"model=3210", "ver=2.05", "card=2"}
        << "UID: VER: EBF: DDV: COM: SER: OPT:0 OPT:1 OPT:1,00 OPT:2 OPT:2,01 OPT:3 OPT:4 OPT:5 OPT:7 OPT:8 OPT:8,00 "
               + eq;
    // Card 1 asks EBV: after EBF: but not DDV: or COM:. Its chain also carries OPT:6, DLY: and
    // OPT:9, which the card 2 row below lacks.
    QTest::newRow("PV-310 3.20, card 1 at 4.1.0")
        << QStringList{"model=310", "ver=3.20", "card=1"}
        << "UID: VER: EBF: EBV: SER: OPT:0 OPT:2 OPT:2,01 OPT:3 OPT:6 DLY: OPT:7 OPT:8 OPT:8,00 OPT:9 " + eq;
    // Card 2 at 4.0.9 asks EBV: and then the card's DDV: and COM:. Its options include OPT:4 and
    // OPT:5 but not OPT:6 or OPT:9.
    QTest::newRow("PV-430 3.20, card 2 at 4.0.9")
        << QStringList{"model=430", "ver=3.20", "card=2", "ebv=4.0.9"}
        << "UID: VER: EBF: EBV: DDV: COM: SER: OPT:2 OPT:2,01 OPT:3 OPT:4 OPT:5 OPT:7 OPT:8 OPT:8,00 " + eq;
    // On firmware 2.00, EBV: is not asked and the option queries stop after OPT:4.
    QTest::newRow("PV-430 2.00, card 4") << QStringList{"model=430", "ver=2.00", "card=4"}
                                         << "UID: VER: EBF: DDV: COM: SER: OPT:2 OPT:2,01 OPT:3 OPT:4 " + eq;
    // No expansion bank: no card query.
    QTest::newRow("PV-310 without EX A") << QStringList{"model=310", "counts=A00000"}
                                         << "UID: VER: SER: OPT:0 OPT:2 OPT:2,01 OPT:3 OPT:7 OPT:8 OPT:8,00 " + eq;
}

// Only the first expected.size() lines are compared, because polls keep arriving while the clock
// runs. The byte check then proves that each of those lines went out ending in CR LF.
void TestTessel::chainOnTheWire()
{
    QFETCH(QStringList, options);
    QFETCH(QString, chain);
    openOnClock(options);
    QVERIFY(normalOnClock());
    const QStringList expected = chain.split(' ');
    QCOMPARE(m_unit->receivedLines().mid(0, expected.size()), expected);
    QByteArray bytes;
    for (const QString& l : expected) bytes += l.toLatin1() + "\r\n";
    QVERIFY(m_unit->receivedBytes().startsWith(bytes));
    QCOMPARE(m_t->commState(), 4);
    QCOMPARE(m_t->CurrentStateLabel->text(), QString("Normal Communication"));
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
    QCOMPARE(m_t->lblStatusDesc->text(), QString("CONNECTED"));
    // The fifth band holding thirty '0' characters shows that its reply was stored before the
    // chain reached normal communication.
    QCOMPARE(m_t->deviceEqCoeff(5), QString(30, '0'));
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"004711"});
    // The polls go on in pairs.
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("LCK:") >= 3; }, 10000));
    // Compared at the moment the third LCK: has arrived: every SRQ: sent so far has been followed
    // by its LCK:.
    QCOMPARE(m_unit->countReceived("SRQ:"), m_unit->countReceived("LCK:"));
}

void TestTessel::bootLoader_data()
{
    QTest::addColumn<QString>("boot");
    // The row names are the plug-in's two boot-loader unit ids; each option makes the simulated
    // unit report one of them.
    QTest::newRow("PV4/") << "boot=4";
    QTest::newRow("PV10/") << "boot=10";
}

void TestTessel::bootLoader()
{
    QFETCH(QString, boot);
    openOnClock({boot});
    // Bootstrap mode is reached, then the clock runs 15 s more. A version query or a poll would
    // have gone out in that time if the panel sent any, yet only the identity query appears.
    QVERIFY(m_clock->runUntil([this] { return m_t->bootstrapMode(); }, 5000));
    QVERIFY(m_clock->run(15000));
    QCOMPARE(m_unit->receivedLines(), QStringList{"UID:"});   // no version query, no polls
    QCOMPARE(m_t->lblStatusDesc->text(), QString("BOOTSTRAP"));
    QVERIFY(m_t->lblStatusDesc->styleSheet().contains("#008000"));
    // State 5 comes with the green BOOTSTRAP status and the Misc page.
    QCOMPARE(m_t->commState(), 5);
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Misc);
}

void TestTessel::wrongDeviceClosesAndAsksForRediscovery()
{
    QString heading;
    // Registered before the panel opens, so it is in place when the box appears. It gathers every
    // label's text and presses OK, letting the panel go on to close.
    onNextModal([&](QWidget* box) {
        for (QLabel* l : box->findChildren<QLabel*>()) heading += l->text() + "\n";
        press(box, "OKBtn");
    });
    openOnClock({});
    m_unit->uid = "LX-190";
    // Two stages: the clock runs until the port is closed or the panel is gone, then QTRY waits in
    // real time until the panel object is deleted, which the QPointer m_t shows as null.
    QVERIFY(m_clock->runUntil([this] { return m_t.isNull() || !m_t->engine()->isOpen(); }, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_t.isNull(), 10000);
    QCOMPARE(m_unit->receivedLines(), QStringList{"UID:"});
    QVERIFY(heading.contains("The attached device is not of the correct type."));
    // Exactly one rediscovery request reaches the launcher.
    QCOMPARE(m_launcher->count(WM_REDISCOVER), 1);
}

// The id starts with "PV" but matches none of the three products. The engine counts the unit as
// identified, yet the chain stays at state 0 with UID: still at the head.
void TestTessel::unknownPvModelStaysAtTheIdentity()
{
    openOnClock({});
    m_unit->uid = "PV-999-AA8000";
    QVERIFY(m_clock->runUntil([this] { return m_t->engine()->identified(); }, 5000));
    QCOMPARE(m_t->engine()->queue(), QStringList{"UID:"});
    QCOMPARE(m_t->commState(), 0);
    QVERIFY(m_clock->run(15000));
    // Dropped by its time-out; identified, the panel asks nothing more.
    QVERIFY(m_txLog.contains("Tx: UID:"));
    QCOMPARE(m_unit->receivedLines(), QStringList{"UID:"});
    // The port stays open: dropping this head by time-out does not close the link.
    QVERIFY(m_t->engine()->isOpen());
    QCOMPARE(m_t->commState(), 0);
}

// sendInit makes the unit announce a restart. The panel leaves normal communication, resets the
// product label to "N/A" and runs the identification chain again.
void TestTessel::rebootNoticeStartsAgain()
{
    openOnClock({"model=310", "counts=A00000"});
    QVERIFY(normalOnClock());
    m_unit->clearRecords();
    m_unit->sendInit();
    QVERIFY(m_clock->runUntil([this] { return !m_t->normalCommunication(); }, 2000));
    QCOMPARE(m_t->lblProduct->text(), QString("N/A"));
    QVERIFY(normalOnClock());
    const QStringList again = m_unit->receivedLines();
    // The repeated chain is accepted at either the first or the second line received, allowing one
    // other line to go out ahead of it.
    QVERIFY2(again.mid(0, 3) == (QStringList{"UID:", "VER:", "SER:"}) || again.mid(1, 3) == (QStringList{"UID:", "VER:", "SER:"}),
             qPrintable(again.join(' ')));
}

// With the unit silent, the pending SRQ:/LCK: pair and the MOD:0,1 write all go unanswered, and
// the engine closes the port.
void TestTessel::threeMissesOneAModifierClose()
{
    openOnClock({"model=430"});
    QVERIFY(normalOnClock());
    m_unit->setSilent(true);
    m_unit->clearRecords();
    // The next polls go out; a modifier write queues behind them.
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0; }, 2000));
    press(m_t, "zDim");
    QVERIFY(m_clock->runUntil([this] { return !m_t->engine()->isOpen(); }, 30000));
    // After the records were cleared, exactly these three lines reach the unit; no further poll is
    // sent after them.
    QCOMPARE(m_unit->receivedLines(), (QStringList{"SRQ:", "LCK:", "MOD:0,1"}));
    QVERIFY(m_txLog.contains("Tx: MOD:0,1"));
    QVERIFY(m_clock->run(500));
    // Once closed, the panel drops to state 1, shows DISCONNECTED and switches to the Misc page.
    QCOMPARE(m_t->commState(), 1);
    QCOMPARE(m_t->lblStatusDesc->text(), QString("DISCONNECTED"));
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Misc);
}

void TestTessel::errToAWriteTimesOut()
{
    openOnClock({"model=430"});
    QVERIFY(normalOnClock());
    // From here on every write is answered "ERR:". For a selection that line does not settle the
    // head, so BSL:04 stays until its time-out.
    m_unit->writeAnswer = TesselUnit::Answer::Err;
    const qint64 start = m_clock->now();
    // BankClick(4) queues "BSL:04".
    m_t->BankClick(4);
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("BSL:") > 0; }, 2000));
    QVERIFY(m_clock->runUntil([this] { return !m_t->engine()->queue().contains("BSL:04"); }, 10000));
    QVERIFY(m_clock->now() - start >= 6000);   // only its time-out took it off
    QVERIFY(m_t->engine()->isOpen());           // not a miss: the "ERR:" line counted as life
    QCOMPARE(m_t->engine()->missCount(), 0);
}

// close() must stop both timers, drop any awaited reply, close the port and report the panel's
// state to the launcher once before it returns. Only after that is the panel deleted, which QTRY
// waits for.
void TestTessel::closeStopsTimersAndPortFirst()
{
    openOnClock({"model=310"});
    QVERIFY(normalOnClock());
    DeviceEngine* e = m_t->engine();
    m_t->close();
    QVERIFY(!e->statusTimerRunning());
    QVERIFY(!e->indicatorTimerRunning());
    QVERIFY(!e->replyOutstanding());
    QVERIFY(!e->isOpen());
    QCOMPARE(m_launcher->count(WM_PANELSTATE), 1);
    QTRY_VERIFY(m_t.isNull());
}

void TestTessel::transferHoldsPollsAndHead()
{
    openOnClock({"model=310"});
    QVERIFY(normalOnClock());
    // The test waits for an empty queue first, so no leftover command is counted among the lines
    // received.
    QVERIFY(m_clock->runUntil([this] { return m_t->engine()->queue().isEmpty(); }, 2000));
    m_t->setUploading(true);
    m_unit->setSilent("DWN:", true);
    m_unit->clearRecords();
    m_t->engine()->QueueCommand("DWN:");
    // No polls; the unanswered start goes out again after each time-out.
    QVERIFY(m_clock->run(13000));
    QCOMPARE(m_unit->receivedLines(), (QStringList{"DWN:", "DWN:", "DWN:"}));
    // Filters m_log for "timeout" entries. None are allowed: the resends during a transfer are not
    // logged as time-outs.
    QCOMPARE(serial1_test::timeline(m_log, 0).filter("timeout"), QStringList());
    QVERIFY(m_t->engine()->isOpen());
    // Over, the polls come back.
    m_t->setUploading(false);
    m_t->engine()->clearQueue();
    m_t->engine()->stopReplyTimeout();
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0; }, 2000));
}

// The simulated unit's state is set before the first status poll, so normal communication starts
// on a Dolby E input with programme 1. The test then waits until DDM: has been asked and the queue
// is empty.
void TestTessel::screenshotDolbyE()
{
    openOnClock({"model=430", "card=2"});
    m_unit->bank = 3;
    m_unit->source = 2;
    m_unit->rightSource = 1;
    m_unit->dolby = true;
    m_unit->inputCode = 0x04;
    m_unit->programme = 1;
    m_unit->mod1 = 0x9;   // dim, programmes lit
    QVERIFY(normalOnClock());
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("DDM:") > 0 && m_t->engine()->queue().isEmpty(); },
                              5000));
    QCOMPARE(m_t->lblDolbyInfo->text(), QString("Dolby Operation - Dolby E 24Bit - 5.1 + Stereo : Prog1 Selected"));
    QCOMPARE(m_t->Cap2->text(), QString("DOLBY PROGRAMS"));
    QVERIFY(m_t->lblDolbyFirmware->isVisible());
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    // The large keys are rounded: their corners show the page under them.
    const QList<TzcFancyButton*> keys{m_t->zDim, m_t->zLCut, m_t->zRCut, m_t->zMono, m_t->zPhase, m_t->zMS, m_t->zFPLock};
    // The page is grabbed with the keys hidden and again with them shown. Each key's four corner
    // pixels must match the bare page, and its centre pixel must differ from it.
    for (TzcFancyButton* k : keys) k->hide();
    const QImage bare = m_t->Main->grab().toImage();
    for (TzcFancyButton* k : keys) k->show();
    const QImage page = m_t->Main->grab().toImage();
    for (TzcFancyButton* k : keys) {
        const QRect r = k->geometry();
        for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(page.pixel(corner) == bare.pixel(corner), qPrintable(k->objectName()));
        QVERIFY(page.pixel(r.center()) != bare.pixel(r.center()));
    }
    // Screenshots are written only when VOK_SCREENSHOT_DIR is set; the Misc page is saved as
    // tessel-System.png.
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(m_t->grab().save(dir + "/tessel-Main.png"));
        m_t->PageControl->setCurrentWidget(m_t->Misc);
        QTest::qWait(50);
        QVERIFY(m_t->grab().save(dir + "/tessel-System.png"));
    }
}

// ---------------------------------------------------------------- replies handed in

void TestTessel::dispatchRows_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("queue");   // after the reply ("" when it settled the head alone)
    // "ERR:" is a final answer to the named queries only; the chain goes on.
    QTest::newRow("EBF: refused, no card") << "EBF:" << "ERR:" << "SER:";
    QTest::newRow("DLY: refused") << "DLY:" << "ERR:" << "OPT:7";
    QTest::newRow("SER: refused") << "SER:" << "ERR:" << "OPT:2";
    QTest::newRow("DDV: refused") << "DDV:" << "ERR:" << "COM:";
    QTest::newRow("COM: refused") << "COM:" << "ERR:" << "SER:";
    // A refused option query ends the chain with nothing queued, whereas the refused queries above
    // each move on to the next query.
    QTest::newRow("option query refused: the chain ends") << "OPT:3" << "ERR:" << "";
    QTest::newRow("option write refused") << "OPT:1,00" << "ERR:" << "";
    // An option reply naming another digit still moves the chain on from OPT:3 to OPT:7.
    QTest::newRow("option answered for another digit") << "OPT:3" << "OPT:5,00" << "OPT:7";
    // Card 1 on firmware 3.20 puts EBV: ahead of SER:, while a refused EBF: goes straight to SER:.
    QTest::newRow("card 1 on firmware 3.20: its version asked") << "EBF:" << "EBF:1" << "EBV: SER:";
    // The text after the four-character word is stored as the band's coefficient, whatever that
    // word is: "ERR:XYZ" stores "XYZ".
    QTest::newRow("EQ band stored whatever the word") << "G03:" << "ERR:XYZ" << "G04:";
    QTest::newRow("metadata asks for its second set") << "DDM:" << "DDM:0123" << "DM2:";
    QTest::newRow("Dolby module ready: the start stays") << "UPD:1" << "UPD:RDY" << "UPD:1";
    // Not an answer: the head waits for its time-out.
    QTest::newRow("ERR: to a selection") << "BSL:01" << "ERR:" << "BSL:01";
    QTest::newRow("ERR: to a modifier") << "MOD:0,1" << "ERR:" << "MOD:0,1";
    QTest::newRow("ERR: to a serial write") << "WSN:000001" << "ERR:" << "WSN:000001";
    QTest::newRow("ERR: to the status poll") << "SRQ:" << "ERR:" << "SRQ:";
    QTest::newRow("ERR: to the card version") << "EBV:" << "ERR:" << "EBV:";
    QTest::newRow("ERR: to the version") << "VER:" << "ERR:" << "VER:";
    // ACK: and NAK: each settle a write head and leave the queue empty.
    QTest::newRow("ACK: to a selection") << "BSL:01" << "ACK:" << "";
    QTest::newRow("NAK: to the front-panel lock") << "FPL:1" << "NAK:" << "";
}

void TestTessel::dispatchRows()
{
    QFETCH(QString, head);
    QFETCH(QString, reply);
    QFETCH(QString, queue);
    // Every row starts from a PV-430 identified offline at version 3.20, so the version-dependent
    // branches follow 3.20.
    offlineMain();
    identifyOffline("UID:PV-430-AA8000", "3.20");
    feed(head, reply);
    QCOMPARE(m_t->engine()->queue().join(' '), queue);
    if (head == "G03:") QCOMPARE(m_t->deviceEqCoeff(3), QString("XYZ"));
    if (reply == "EBF:1") QCOMPARE(m_t->expansionCardType(), 1);
}

void TestTessel::identityWhileNormal()
{
    offlineMain();
    // A PV-310 has no digit for bank B: it keeps what it had.
    feed("UID:", "UID:PV-310-A5A000");
    // bankSourceCounts holds six banks' source counts. After the PV-310 id the second bank stays
    // at 0, and bank B's label is hidden.
    QCOMPARE(m_t->bankSourceCounts(), (std::array<int, 6>{10, 0, 10, 0, 0, 0}));
    QVERIFY(!m_t->BankLabels[1]->isVisibleTo(m_t->Main));
    // Offline, the fifth band's reply ends the chain: the panel enters normal communication and
    // shows Main.
    feed("G05:", "G05:" + QString(30, '0'));
    QVERIFY(m_t->normalCommunication());
    QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
    // From the debug window's line: a PV-3210 starts nothing, a PV-430
    // asks its version again, and that answer queues nothing more.
    feed("UID:", "UID:PV-3210-A5A000");
    QVERIFY(m_t->engine()->queue().isEmpty());
    // The PV-3210 id changes only the second bank's count, from 0 to 5.
    QCOMPARE(m_t->bankSourceCounts(), (std::array<int, 6>{10, 5, 10, 0, 0, 0}));
    feed("UID:", "UID:PV-430-A5A000");
    QCOMPARE(m_t->engine()->queue(), QStringList{"VER:"});
    feed("VER:", "VER:3.20");
    QVERIFY(m_t->engine()->queue().isEmpty());
    // Label42 shows the version with a "V" in front, so "3.20" becomes "V3.20", and the state
    // stays at 4.
    QCOMPARE(m_t->Label42->text(), QString("V3.20"));
    QCOMPARE(m_t->commState(), 4);
}

// Each status line is paired with the view that statusView renders for it after the given
// identity, at the default version 3.20.
void TestTessel::statusToControls_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("view");
    const QString rear = "info=Normal Operation - Rear Panel Channels Selected";
    QTest::newRow("PV-430 rear panel, dim and M+S")
        << "UID:PV-430-AA8000" << "SRQ:020503014N00,00000"
        << QStringList{"bank=2 source=5 right=3",
                       "keys=imageOn,imageOff,imageOff,imageOff,imageOff,imageOn",
                       "captions=PHASE INVERT/M+S", rear,
                       "row=SOURCE - LEFT: 1|2|3|4|5|6|7|8|9|10 right 10", "queue="};
    QTest::newRow("PV-310 expansion bank, cuts and mono")
        << "UID:PV-310-AA8000" << "SRQ:030201061N00,00000"
        << QStringList{"bank=3 source=2 right=1",
                       "keys=imageOff,imageOn,imageOn,imageOn,imageOff,imageOff",
                       "captions=PHASE INVERT/M+S", "info=Normal Operation - Expansion Board Channels Selected",
                       "row=SOURCE: 1|2|3|4|5|6|7|8 right 0", "queue="};
    // A Dolby E status queues DDM:. With programmes lit, the row lists the programmes instead of
    // sources.
    QTest::newRow("PV-430 Dolby E, programmes lit")
        << "UID:PV-430-AA8000" << "SRQ:030101080D04,20000"
        << QStringList{"bank=3 source=1 right=1",
                       "keys=imageOff,imageOff,imageOff,imageOff,imageOn_dolby,imageOff",
                       "captions=PROGRAMS/CHANNELS",
                       "info=Dolby Operation - Dolby E 24Bit - 5.1 + Stereo : Prog2 Selected",
                       "row=DOLBY PROGRAMS: Prog1 5.1|Prog2 Stereo right 0", "queue=DDM:"};
    // With channels lit, the row lists channel names, "-" marks the two disabled n/a slots, and
    // eight right labels become visible.
    QTest::newRow("PV-430 Dolby E 4 + 2 Mono, channels lit")
        << "UID:PV-430-AA8000" << "SRQ:030101008D6C,10000"
        << QStringList{"bank=3 source=1 right=1",
                       "keys=imageOff,imageOff,imageOff,imageOff,imageOff,imageOn_dolby",
                       "captions=PROGRAMS/CHANNELS",
                       "info=Dolby Operation - Dolby E 24Bit - 4 + 2 Mono : Prog1 Selected",
                       "row=SOURCE - LEFT: Left|Right|Centre|Sub|-n/a|-n/a|Mono 2|Mono 3 right 8", "queue=DDM:"};
    // For Dolby Digital the PROGRAMS caption is disabled and reads " (off)" in the view, and no
    // key is lit.
    QTest::newRow("Dolby Digital: programmes key disabled")
        << "UID:PV-310-AA8000" << "SRQ:010101000D5B,00000"
        << QStringList{"bank=1 source=1 right=1",
                       "keys=imageOff,imageOff,imageOff,imageOff,imageOff,imageOff",
                       "captions=PROGRAMS (off)/CHANNELS",
                       "info=Dolby Operation - Dolby Digital 16Bit Channel 1&&2 - 3/2",
                       "row=SOURCE: 1|2|3|4|5|6|7|8|9|10 right 0", "queue=DDM:"};
    // PCM with configuration 1 (code 15): normal captions, yet a lit M+S
    // shows the channel view, as the code is not 7.
    QTest::newRow("PCM code 15 with M+S lit")
        << "UID:PV-310-AA8000" << "SRQ:010101004D0F,00000"
        << QStringList{"bank=1 source=1 right=1",
                       "keys=imageOff,imageOff,imageOff,imageOff,imageOff,imageOn",
                       "captions=PHASE INVERT/M+S", "info=Dolby Operation - PCM Data - Stereo",
                       "row=SOURCE: | right 0", "queue=DDM:"};
}

void TestTessel::statusToControls()
{
    QFETCH(QString, uid);
    QFETCH(QString, status);
    QFETCH(QStringList, view);
    offlineMain();
    identifyOffline(uid);
    // Only the status is fed after identification, so the view shows what that single line sets.
    feed("SRQ:", status);
    QCOMPARE(statusView(), view);
}

void TestTessel::statusChangesOnly()
{
    offlineMain();
    identifyOffline("UID:PV-430-AA8000");
    // A first Dolby E status with programme 0: the information line waits.
    feed("SRQ:", "SRQ:030101080D04,00000");
    QCOMPARE(m_t->lblDolbyInfo->text(), QString());
    QCOMPARE(m_t->engine()->queue(), QStringList{"DDM:"});
    // The same line again only ends the poll.
    feed("SRQ:", "SRQ:030101080D04,00000");
    QVERIFY(m_t->engine()->queue().isEmpty());
    // This line differs from the last only after the comma. It fills the information line and
    // queues DDM: again.
    feed("SRQ:", "SRQ:030101080D04,10000");
    QCOMPARE(m_t->lblDolbyInfo->text(), QString("Dolby Operation - Dolby E 24Bit - 5.1 + Stereo : Prog1 Selected"));
    QCOMPARE(m_t->engine()->queue(), QStringList{"DDM:"});
    // The metadata's answer asks for the second set on newer firmware.
    feed("DDM:", "DDM:00");
    QCOMPARE(m_t->engine()->queue(), QStringList{"DM2:"});
    // A programmes key left off blinks; leaving the Dolby input restores the captions.
    feed("SRQ:", "SRQ:030101000D04,10000");
    QVERIFY(m_t->programsBlink());
    QVERIFY(m_t->channelsBlink());
    // Leaving the Dolby input resets dolbyCode to 255 and stops the programmes key blinking. No
    // metadata query is queued.
    feed("SRQ:", "SRQ:030101000N00,00000");
    QCOMPARE(m_t->lblPhase->text(), QString("PHASE INVERT"));
    QCOMPARE(m_t->lblMidSide->text(), QString("M+S"));
    QCOMPARE(m_t->dolbyCode(), 255);
    QVERIFY(!m_t->programsBlink());
    QCOMPARE(m_t->lblDolbyInfo->text(), QString("Normal Operation - Expansion Board Channels Selected"));
    QVERIFY(m_t->engine()->queue().isEmpty());
}

void TestTessel::lockToMarkers_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("status");   // shown before the lock reply; empty: none
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("view");
    // On a PV-310 one digit sets both pictures: "0" leaves both unlocked pictures hidden, while
    // "1" shows the lock on the left and leaves the right one hidden.
    QTest::newRow("PV-310 unlocked") << "UID:PV-310-A08000" << "" << "LCK:0"
                                     << "left=imgUnlock hidden right=imgUnlock hidden markers= B=hidden head=";
    QTest::newRow("PV-310 locked") << "UID:PV-310-A08000" << "" << "LCK:1"
                                   << "left=imgLock right=imgLock hidden markers= B=hidden head=";
    // The same reply gives markers 1, 3 and 10 in both PV-3210 rows. The bank selected by the
    // status shown first picks signal-present pictures for bank A and lock pictures for bank B.
    QTest::newRow("PV-3210, bank A: signal present")
        << "UID:PV-3210-A08000" << "SRQ:010101000N00,00000" << "LCK:001010000001"
        << "left=imgUnlock hidden right=imgUnlock hidden markers=1:imgSigPres,3:imgSigPres,10:imgSigPres B=hidden head=";
    QTest::newRow("PV-3210, bank B: locked")
        << "UID:PV-3210-A08000" << "SRQ:020101000N00,00000" << "LCK:001010000001"
        << "left=imgUnlock hidden right=imgUnlock hidden markers=1:imgLock,3:imgLock,10:imgLock B=hidden head=";
    // The PV-430 reply has two digits, left then right: "10" locks only the left.
    QTest::newRow("PV-430 left locked") << "UID:PV-430-A08000" << "" << "LCK:10"
                                        << "left=imgLock right=imgUnlock hidden markers= B=shown head=";
    QTest::newRow("PV-430 right locked") << "UID:PV-430-A08000" << "" << "LCK:01"
                                         << "left=imgUnlock hidden right=imgLock markers= B=shown head=";
    QTest::newRow("PV-430 refused: markers kept, bank B shown")
        << "UID:PV-430-A08000" << "" << "ERR:" << "left=imgUnlock hidden right=imgUnlock markers= B=shown head=";
    // Bank B is shown on every line the lock poll is offered, accepted or not.
    QTest::newRow("stray line: the poll stays") << "UID:PV-430-A08000" << "" << "SRQ:010101000N00,00000"
                                                << "left=imgUnlock hidden right=imgUnlock markers= B=shown head=LCK:";
}

void TestTessel::lockToMarkers()
{
    QFETCH(QString, uid);
    QFETCH(QString, status);
    QFETCH(QString, reply);
    QFETCH(QString, view);
    // Identified at version 3.20; the status, when given, comes before the lock reply, because the
    // bank it selects changes the markers.
    offlineMain();
    identifyOffline(uid);
    if (!status.isEmpty()) feed("SRQ:", status);
    feed("LCK:", reply);
    QCOMPARE(lockView(), view);
}

void TestTessel::clickToCommand_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("status");    // shown first; empty: none
    QTest::addColumn<bool>("autoUpload");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("sent");
    // Selections go out as two hexadecimal digits: bank EX B as "04", source 10 as "0A".
    QTest::newRow("bank EX B") << "UID:PV-430-AA8888" << "" << true << "BankExB" << "BSL:04";
    QTest::newRow("source 10") << "UID:PV-310-AA8000" << "" << true << "Source10" << "SS1:0A";
    // The right source row sends SS2: where the left row sends SS1:.
    QTest::newRow("right source 3, PV-430") << "UID:PV-430-AA8000" << "" << true << "SourceR3" << "SS2:03";
    QTest::newRow("Auto-Upload off") << "UID:PV-430-AA8888" << "" << false << "BankExB Source2 SourceR3" << "";
    // Each press toggles its modifier and sends MOD: with the key's index and new state, so DIM
    // twice sends ",1" and then ",0".
    QTest::newRow("DIM twice") << "UID:PV-310-AA8000" << "" << true << "zDim zDim" << "MOD:0,1 MOD:0,0";
    // The other keys have their own indices: L cut 1, R cut 2, mono 5, phase 6 and M+S 7.
    QTest::newRow("the other modifiers") << "UID:PV-310-AA8000" << "" << true << "zLCut zRCut zMono zPhase zMS"
                                         << "MOD:1,1 MOD:2,1 MOD:5,1 MOD:6,1 MOD:7,1";
    // In Dolby mode the phase key acts as PROGRAMS and sends index 8. With programmes lit, the
    // press sends 0, after which the key's glyph goes off and the programmes key blinks.
    QTest::newRow("PROGRAMS on, in Dolby mode") << "UID:PV-430-AA8000" << "SRQ:030101080D04,10000" << true
                                                << "zPhase" << "MOD:8,0";
    // In Dolby mode the M+S key acts as CHANNELS and sends index 9.
    QTest::newRow("CHANNELS, in Dolby mode") << "UID:PV-430-AA8000" << "SRQ:030101000D04,10000" << true << "zMS"
                                             << "MOD:9,1";
    // With input code 7, M+S keeps its own index, 7.
    QTest::newRow("M+S with input code 7") << "UID:PV-430-AA8000" << "SRQ:030101000D07,00000" << true << "zMS"
                                           << "MOD:7,1";
    // The front-panel lock key starts off, so its first press sends FPL:1 and its second FPL:0.
    QTest::newRow("front panel lock starts off") << "UID:PV-310-AA8000" << "" << true << "zFPLock zFPLock"
                                                 << "FPL:1 FPL:0";
}

void TestTessel::clickToCommand()
{
    QFETCH(QString, uid);
    QFETCH(QString, status);
    QFETCH(bool, autoUpload);
    QFETCH(QString, clicks);
    QFETCH(QString, sent);
    offlineMain();
    identifyOffline(uid);
    if (!status.isEmpty()) feed("SRQ:", status);
    // Cleared after the status, so a DDM: queued by a Dolby status is not counted as a click's
    // command.
    m_t->engine()->clearQueue();
    m_t->AutoUpload1->setChecked(autoUpload);
    for (const QString& name : clicks.split(' ')) press(m_t, name.toLatin1().constData());
    QCOMPARE(m_t->engine()->queue().join(' '), sent);
    if (clicks == "zPhase" && status.contains("80D")) {
        QCOMPARE(glyph(m_t->zPhase), QString("imageOff"));
        QVERIFY(m_t->programsBlink());
    }
    if (!autoUpload) {
        // The highlight moved and the layout shows bank 4's sources.
        QVERIFY(m_t->BankLabels[3]->property("highlighted").toBool());
        QVERIFY(m_t->SourceLabels[1]->property("highlighted").toBool());
        QVERIFY(m_t->SourceLabels[7]->isVisibleTo(m_t->Main));
        QVERIFY(!m_t->SourceLabels[8]->isVisibleTo(m_t->Main));
    }
}

void TestTessel::namesFileAfterRename()
{
    offlineMain();
    identifyOffline("UID:PV-430-AA8000");
    feed("SER:", "SER:004711");
    // The names file takes its name from the serial reply: SER:004711 gives Tessel004711.ini in
    // the data folder.
    const QString file = dataFolder() + "/Tessel004711.ini";
    QCOMPARE(m_t->namesFile(), file);
    press(m_t, "BankB");
    // Right source 7 of bank B: both rows renamed.
    press(m_t, "zSettingEdit");
    press(m_t, "SourceR7");
    QCOMPARE(m_t->BnkSrcRename->text(), QString("7"));
    QVERIFY(!m_t->SourceLabels[6]->isEnabled());   // only the picked label stays clickable
    m_t->BnkSrcRename->setText("Desk");
    // Return applies the text typed into the rename box.
    QTest::keyClick(m_t->BnkSrcRename, Qt::Key_Return);
    QCOMPARE(m_t->SourceLabels[6]->text(), QString("Desk"));
    QCOMPARE(m_t->RightLabels[6]->text(), QString("Desk"));
    // The bank itself; a name is cut at 16 characters.
    press(m_t, "zSettingEdit");
    press(m_t, "BankB");
    QCOMPARE(m_t->BSNameLabel->text(), QString("Bank Name"));
    m_t->BnkSrcRename->clear();
    QTest::keyClicks(m_t->BnkSrcRename, "Studio B Monitors 2");
    QTest::keyClick(m_t->BnkSrcRename, Qt::Key_Return);
    // "Studio B Monitors 2" has 19 characters; cut at 16 it becomes "Studio B Monitor".
    QCOMPARE(m_t->BankLabels[1]->text(), QString("Studio B Monitor"));
    // The saved file must match the golden file byte for byte.
    QCOMPARE(readFile(file), readFile(QStringLiteral(TESSEL_GOLDEN_DIR) + "/Tessel004711.golden.ini"));
    // Cancel after a pick: nothing applied, every label clickable.
    const QByteArray before = readFile(file);
    press(m_t, "zSettingEdit");
    press(m_t, "Source3");
    press(m_t, "zSettingCancel");
    QVERIFY(m_t->SourceLabels[6]->isEnabled());
    QVERIFY(!m_t->BnkSrcRename->isVisibleTo(m_t->Main));
    QCOMPARE(readFile(file), before);
    // Read back by a new panel.
    delete m_t;
    offlineMain();
    identifyOffline("UID:PV-430-AA8000");
    // Here the status comes before the serial, and the names from the file still appear once the
    // serial reply arrives.
    feed("SRQ:", "SRQ:020101000N00,00000");
    feed("SER:", "SER:004711");
    QCOMPARE(m_t->BankLabels[1]->text(), QString("Studio B Monitor"));
    QCOMPARE(m_t->SourceLabels[6]->text(), QString("Desk"));
}

void TestTessel::noNamesFileForAnOddSerial_data()
{
    QTest::addColumn<QString>("serial");
    QTest::newRow("N/A") << "N/A";
    // A serial holding "../" gets no names file either; the test then checks that no "X.ini"
    // appears beside the data folder.
    QTest::newRow("../x") << "../X";
    QTest::newRow("nothing") << "";
}

void TestTessel::noNamesFileForAnOddSerial()
{
    QFETCH(QString, serial);
    offlineMain();
    identifyOffline("UID:PV-310-AA8000");
    feed("SER:", "SER:" + serial);
    QCOMPARE(m_t->namesFile(), QString());
    press(m_t, "zSettingEdit");
    press(m_t, "BankA");
    m_t->BnkSrcRename->setText("Kept");
    QTest::keyClick(m_t->BnkSrcRename, Qt::Key_Return);
    // In memory only, and kept over the next selection's reload.
    QCOMPARE(m_t->BankLabels[0]->text(), QString("Kept"));
    press(m_t, "Source2");
    QCOMPARE(m_t->BankLabels[0]->text(), QString("Kept"));
    QCOMPARE(QDir(dataFolder()).entryList({"Tessel*"}, QDir::Files), QStringList{"TesselEq.ini"});   // presets only
    QVERIFY(!QFile::exists(dataFolder() + "/../X.ini") && !QFile::exists(dataFolder() + "/TesselN"));
}

void TestTessel::debugLineCommands_data()
{
    QTest::addColumn<bool>("factory");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("queued");
    QTest::newRow("a query") << false << "SRQ:" << true;
    // A control character or a line break in a typed line is refused, in both modes these rows
    // use.
    QTest::newRow("a control character") << false << QString("SS1:01\x1b[2J") << false;
    QTest::newRow("a line break") << true << QString("BSL:01\rDWN:") << false;
    // Each of these four words is queued only when the panel was opened in factory mode.
    for (const char* word : {"WSN:000123", "DWN:", "UPX:", "UPD:1"}) {
        QTest::addRow("%s outside factory mode", word) << false << word << false;
        QTest::addRow("%s in factory mode", word) << true << word << true;
    }
}

void TestTessel::debugLineCommands()
{
    QFETCH(bool, factory);
    QFETCH(QString, typed);
    QFETCH(bool, queued);
    offlineMain(factory);
    m_t->engine()->clearQueue();
    // As the debug window's Send hands it over.
    QMetaObject::invokeMethod(m_t, "QueueCommand", Qt::DirectConnection, Q_ARG(QString, typed));
    // Refused text leaves the queue empty, because it was cleared before the call.
    QCOMPARE(m_t->engine()->queue(), queued ? QStringList{typed} : QStringList{});
}

// A NAK: to WSN: in factory mode: the message box appears only after WSN: has left the queue, so
// SER: is the head while the box is up and is still queued after OK.
void TestTessel::refusalMessageAfterTheHeadIsSettled()
{
    offlineMain(true);
    QStringList queueDuringMessage;
    QString text;
    onNextModal([&](QWidget* box) {
        queueDuringMessage = m_t->engine()->queue();
        for (QLabel* l : box->findChildren<QLabel*>()) text += l->text() + "\n";
        press(box, "OKBtn");
    });
    m_t->engine()->clearQueue();
    m_t->engine()->QueueCommand("WSN:000123");
    m_t->engine()->QueueCommand("SER:");
    m_t->engine()->DispatchReply("NAK:");
    QCOMPARE(queueDuringMessage, QStringList{"SER:"});
    QVERIFY(text.contains("The device serial number has already been set."));
    QCOMPARE(m_t->engine()->queue(), QStringList{"SER:"});
}

// Neither a LAN text nor a USB text opens a port on this panel; the engine stays closed after
// each.
void TestTessel::networkPortTextOpensNothing()
{
    offlineMain();
    m_t->SetAddressAndConnect("LAN1:10.0.0.9");
    QVERIFY(!m_t->engine()->isOpen());
    m_t->SetAddressAndConnect("USB2:19200");
    QVERIFY(!m_t->engine()->isOpen());
}

VOK_TEST_MAIN(TestTessel)
} // namespace tst_tessel

#include "tst_tessel.moc"
