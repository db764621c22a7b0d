// How the serial panels look with what their units say at its longest: each
// panel on a simulated unit that sends the longest texts its kind sends
// (version, serial number, status values, file names), made here on a
// hand-driven clock, and every view or page of it shown in turn. On each, no
// label, button, heading or list text is wider than its place unless it is
// cut on purpose with the whole text in its tool tip. With
// VOK_SCREENSHOT_DIR set, each page is saved there as look-<page>.png.
#include "common/textfit.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/k1/k1.h"
#include "panels/serial1/lx160/lx160.h"
#include "panels/serial1/lx190/lx190.h"
#include "panels/serial1/lx270/lx270.h"
#include "panels/serial1/lx280/lx280.h"
#include "platform/store/registry.h"
#include "sim/models/k1.h"
#include "sim/models/lx160.h"
#include "sim/models/lx190.h"
#include "sim/models/lx270.h"
#include "sim/models/lx280.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include "common/vokqtest.h"

#include <memory>

namespace tst_serial1look {

namespace {

const int kCom = 48;

} // namespace

class TestSerial1Look : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lx160();
    void lx190();
    void lx270();
    void lx280();
    void k1();

private:
    // The panel made on the test's clock, in factory mode (every part it
    // has shows), shown, named and connected to the unit.
    template <class Panel, class Unit> Panel* open(Unit* unit)
    {
        m_unit.reset(unit);
        unit->attach(m_pty.get());
        auto* panel = new Panel(nullptr, true, m_clock->clock());
        m_panel.reset(panel);
        serial1_test::showAndConnect(panel, "Studio 12 - Continuity Suite", kCom);
        m_clock->follow(panel->engine(), unit);
        return panel;
    }
    bool runUntil(const std::function<bool()>& done) { return m_clock->runUntil(done, 15000); }
    // Lets the unit answer a few more polls, so the page shows what it says.
    bool polled(const QByteArray& word, int polls = 2)
    {
        const int target = m_unit->countReceived(word) + polls;
        return runUntil([&] { return m_unit->countReceived(word) >= target; });
    }
    void trigger(const char* action) { m_panel->findChild<QAction*>(action)->trigger(); }
    // The texts of the page that do not fit; saves its picture.
    QString misfits(const QString& page);

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    std::unique_ptr<PtyPort> m_pty;
    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<QWidget> m_panel;
};

#define CHECK_PAGE(page)                                                                                \
    do {                                                                                                \
        const QString problems = misfits(page);                                                         \
        QVERIFY2(problems.isEmpty(), qPrintable(QString(page) + QStringLiteral(":\n") + problems));     \
    } while (false)

void TestSerial1Look::init()
{
    // Every panel starts from its default serial settings.
    TRegistry reg;
    for (const char* model : {"LX160", "LX190", "LX270", "LX280", "K1"})
        reg.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\") + QLatin1String(model));
    m_clock = std::make_unique<serial1_test::PanelClock>(50);
    m_pty = std::make_unique<PtyPort>();
    QVERIFY2(m_pty->isLinked(), qPrintable(m_pty->errorString()));
    m_pty->registerAsCom(kCom);
}

void TestSerial1Look::cleanup()
{
    serial1_test::closeModals();
    // The panel first: its engine reads the clock to the end.
    m_panel.reset();
    m_unit.reset();
    m_pty.reset();
    m_clock.reset();
}

QString TestSerial1Look::misfits(const QString& page)
{
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        m_panel->grab().save(dir + QStringLiteral("/look-") + page + QStringLiteral(".png"));
    }
    return textFitProblems(m_panel.get()).join(QLatin1Char('\n'));
}

void TestSerial1Look::lx160()
{
    SimModelOptions o;
    o.ver = QStringLiteral("V10.123");
    o.ser = QStringLiteral("888888");
    auto* unit = new Lx160Unit(o);
    unit->left = "99999";
    unit->right = "99999";
    unit->units = 0;     // "(Samples)", the longest unit
    unit->gain = 30;     // "+24dB"
    unit->channels = 1;  // both delay columns
    open<TLX160Frm>(unit);
    // The device information's title stands above the views' place: it must
    // go with the device information.
    const auto titleShown = [this] {
        for (const QLabel* l : m_panel->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Device Information") && l->isVisibleTo(m_panel.get())) return true;
        return false;
    };
    QVERIFY(runUntil([this] { return m_panel->findChild<QWidget*>("MainPanel")->isVisible(); }));
    QVERIFY(polled("SRQ:"));
    CHECK_PAGE("lx160-controls");
    QVERIFY(!titleShown());
    trigger("Settings1");
    CHECK_PAGE("lx160-setup");
    QVERIFY(!titleShown());
    trigger("DeviceInformation1");
    CHECK_PAGE("lx160-device-information");
    QVERIFY(titleShown());
}

void TestSerial1Look::lx190()
{
    SimModelOptions o;
    o.ver = QStringLiteral("V10.123");
    o.ser = QStringLiteral("888888");
    auto* unit = new Lx190Unit(o);
    unit->status = "FF,FF,FF";
    open<TLX190Frm>(unit);
    QVERIFY(runUntil([this] { return m_panel->findChild<QWidget*>("MainPanel")->isVisible(); }));
    QVERIFY(polled("FPS:"));
    CHECK_PAGE("lx190-controls");
    trigger("DeviceInformation1");
    CHECK_PAGE("lx190-device-information");
}

void TestSerial1Look::lx270()
{
    SimModelOptions o;
    o.ver = QStringLiteral("V10.123I");   // an IDENT unit: its lamp and label show too
    o.ser = QStringLiteral("888888");
    auto* unit = new Lx270Unit(o);
    unit->rate = 5;        // "176.4 kHz"
    unit->lineUp = 24;     // "0dBFS = +24dBu"
    unit->syncBoard = 1;   // "Audio - Word Clock"
    unit->extSync = 7;     // "SYNC UN-LOCKED"
    // A stored sequence whose first step shows the widest values.
    unit->seqTotal = 60000;
    unit->seqChannels[0] = {{0, true, 0, "15999.5"}, {59950, false, 0, "0"}};
    unit->seqChannels[3] = {{30000, true, 24, "997.5"}, {45000, false, 0, "0"}};
    auto* panel = open<TLX270Frm>(unit);
    auto* pages = panel->PageControl1;
    QVERIFY(runUntil([&] { return pages->isTabVisible(pages->indexOf(panel->ControlTab)); }));
    QVERIFY(polled("SRQ:"));
    CHECK_PAGE("lx270-control");
    pages->setCurrentWidget(panel->UserSeqTab);
    QVERIFY(runUntil([&] { return unit->receivedLines().contains(QStringLiteral("USQ:1")); }));
    QVERIFY(polled("SRQ:"));
    // A frequency field takes five typed characters but shows a longer value whole.
    QCOMPARE(panel->FrequencyEdit->text(), QString("15999.5"));
    CHECK_PAGE("lx270-user-sequence");
    // The longest state line the page shows.
    panel->CopyChannelClick();
    CHECK_PAGE("lx270-user-sequence-copy");
    pages->setCurrentWidget(panel->MiscSheet);
    CHECK_PAGE("lx270-misc");
}

void TestSerial1Look::lx280()
{
    SimModelOptions o;
    o.ver = QStringLiteral("V10.123");
    o.ser = QStringLiteral("888888");
    auto* unit = new Lx280Unit(o);
    unit->setMs = 55000;
    unit->currentMs = 55000;
    unit->gain = 30;
    // File and folder names longer than the play-file lists' columns.
    unit->fileReplies[""] = "ANNOUNCE.WAV,\"BREAKING NEWS STING.WAV\"";
    unit->folderReplies[""] = "\"STATION IDENTS 2024\"";
    unit->fileReplies["STATION IDENTS 2024"] = "\"MORNING SHOW LONG IDENT.WAV\"";
    unit->folderReplies["STATION IDENTS 2024"] = "";
    open<TLX280Frm>(unit);
    QVERIFY(runUntil([this] { return m_panel->findChild<QWidget*>("DelayControlsPanel")->isVisible(); }));
    QVERIFY(polled("SRQ:"));
    CHECK_PAGE("lx280-delay-controls");
    trigger("Controls1");
    CHECK_PAGE("lx280-basic-controls");
    const struct { const char* action; const char* list; const char* page; } lists[] = {
        {"StartPlayFile1", "PlayFileListView", "lx280-start-play-file"},
        {"DumpPlayFile1", "DumpFileListView", "lx280-dump-play-file"},
    };
    for (const auto& l : lists) {
        trigger(l.action);
        auto* view = m_panel->findChild<QTreeWidget*>(l.list);
        QVERIFY(runUntil([&] { return view->topLevelItemCount() == 3; }));
        CHECK_PAGE(l.page);
    }
    trigger("DeviceInformation1");
    CHECK_PAGE("lx280-device-information");
}

void TestSerial1Look::k1()
{
    SimModelOptions o;
    o.ver = QStringLiteral("V10.123 (c) 2024");
    o.ser = QStringLiteral("8888888");
    auto* unit = new K1Unit(o);
    auto* panel = open<TK1Frm>(unit);
    QVERIFY(runUntil([&] { return panel->ChannelConfigPageControl->isVisible(); }));
    QVERIFY(polled("SRQ:"));
    for (int ch = 0; ch < 9; ++ch) {
        panel->ChannelConfigPageControl->setCurrentIndex(ch);
        CHECK_PAGE(QStringLiteral("k1-channel-%1").arg(ch + 1));
    }
    panel->MainPageControl->setCurrentWidget(panel->MonitorConfigTabSheet);
    CHECK_PAGE("k1-monitor");
    panel->MainPageControl->setCurrentWidget(panel->InfoTabSheet);
    CHECK_PAGE("k1-info");
}

VOK_TEST_MAIN(TestSerial1Look)

} // namespace tst_serial1look

#include "tst_serial1look.moc"
