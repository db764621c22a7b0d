// The LX-220 panel's settings file, in process on the hand-driven clock
// against a simulated LX-220 on loopback TCP: the menu (off without write
// access), a save of a known unit state equal to the golden file (all eight
// programs), a save of a two-program unit into a full file (ends with the
// reply for program 3, keeps the rest), loads as a table (an equal file
// sends nothing; each difference -> its lines on the wire; a program text
// the unit cannot take skipped and logged), a load whose write is dropped
// unanswered, and a load cancelled in its box.
#include <QTest>
#include "common/badfiles.h"
#include "common/textfit.h"
#include "common/vokqtest.h"

#include "../netpanelcheck.h"
#include "../settingsload.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/debug/debugfrm.h"
#include "panels/network/lx220/lx220.h"
#include "panels/network/settingsfile.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/inidocument.h"
#include "platform/store/inifile.h"
#include "platform/store/registry.h"
#include "sim/models/lx220.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>

namespace tst_lx220config {

using namespace net_test;

namespace {
const QString kLan = QStringLiteral("10.21.0.23");
const QString kModelKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXE220");
const QStringList kRequests = {"CMD:",  "SRQ:1", "SRQ:2", "SRQ:3", "SRQ:4", "SRQ:5", "AMD:0",
                               "AMD:1", "AMD:2", "AMD:3", "AMD:4", "AMD:5", "AMD:6", "AMD:7"};
const QStringList kReads = {"UID", "SER", "VER", "MAC", "NOP", "RWC", "NET", "RMN", "RMM", "SRQ", "CMD", "CMS", "AMD", "AMS"};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden() { return QStringLiteral(LX220_GOLDEN_DIR "/lx220-settings.ini"); }

QString tmp(const char* name) { return qEnvironmentVariable("VOK_TEST_TMP") + QLatin1Char('/') + QLatin1String(name); }

// A unit whose every setting differs from its neighbours' and from the
// defaults, so that a key bound to the wrong part shows in the file.
void knownState(Lx220Unit* u)
{
    u->version = "2.1.8";
    u->neverAnswers.clear();
    u->pgmCfg = 10;   // 8x1: eight programs
    u->frameRate = 2;
    u->bitDepth = 1;
    u->embed[0].enable = 0xA;
    u->embed[0].groupDelete = 0x1;
    u->embed[0].sd24 = 0;
    u->embed[1].enable = 0x3;
    u->embed[1].groupDelete = 0xC;
    u->embed[1].sd24 = 1;
    for (int i = 0; i < 16; ++i) {
        u->embed[0].source[i] = i + 1;
        u->embed[1].source[i] = 26 - i;
    }
    u->control = {1, 1, 0, 2, 1, 0x5};   // pairs 1 and 3 external
    u->encIn = {15, 14, 13, 12, 11, 10, 9, 8};
    u->delayMode = 0;      // "Minimum"
    u->delayAdjust = -3;
    u->inputs = 0x9;       // SRC 1, Sync 2
    u->termination = 0x12; // CH3/4 and Dolby Out 110 ohm
    for (int j = 0; j < 26; ++j) u->gain[j] = 3 * j;
    for (int o = 0; o < 8; ++o) u->remote[o] = (o % 5) << 2 | (o & 1) | ((o >> 1) & 1) << 1;
    for (int p = 0; p < 8; ++p) {
        u->programText[p] = "Mono " + QByteArray::number(p + 1);
        auto& v = u->program[p];
        v[0] = 1 + 3 * p;   // dialnorm
        v[2] = p & 1;       // lfeon
        v[4] = p % 6;       // dynrng
        v[10] = p;          // mixlevel
        v[19] = (p >> 1) & 1;   // hpfon
    }
}

// The lines the unit heard that are not reads.
QStringList writesHeard(const QStringList& heard)
{
    QStringList out;
    for (const QString& l : heard)
        if (!kReads.contains(l.section(':', 0, 0))) out << l;
    return out;
}
} // namespace

class TestLX220Config : public QObject, public NetPanelRig<TLX220Frm, Lx220Unit> {
    Q_OBJECT
public:
    TestLX220Config() : NetPanelRig(kLan, QStringLiteral("Encoder 4")) {}

private slots:
    void initTestCase() { startRig("LX220.vok"); }
    void init() { initRig(kModelKey); }
    void cleanup() { tearDownRig(); }

    // The "Configuration" menu holds the two items; both are off without
    // write access.
    void menu()
    {
        Lx220Unit* unit = unitOnTcp();
        knownState(unit);
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", true);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad(); }, 30000));
        QVERIFY(!m_lx->writeAccess());
        QMenu* configuration = nullptr;
        for (QAction* a : m_lx->PopupMenu1->actions())
            if (a->menu() && a->text() == "Configuration") configuration = a->menu();
        QVERIFY(configuration);
        QCOMPARE(configuration->actions(), QList<QAction*>({m_lx->Save1, m_lx->Load1}));
        QCOMPARE(m_lx->Save1->objectName(), QString("Save1"));
        QCOMPARE(m_lx->Save1->text(), QString("Save..."));
        QCOMPARE(m_lx->Load1->objectName(), QString("Load1"));
        QCOMPARE(m_lx->Load1->text(), QString("Load..."));
        QVERIFY(!m_lx->Save1->isEnabled());
        QVERIFY(!m_lx->Load1->isEnabled());
    }

    // The save asks for every page again, in order, and writes the unit's
    // state: 331 keys equal to the golden file, all eight programs. The
    // menu items are off while it runs; the pages show output 2 and the
    // last program afterwards.
    void saveAllPrograms()
    {
        QVERIFY(loggedIn(knownState));
        const QString path = tmp("lx220-save.ini");
        QFile::remove(path);
        QCOMPARE(m_lx->settingsFile()->items().size(), 331);
        QCOMPARE(m_lx->settingsFile()->sections().size(), 26);
        QCOMPARE(m_lx->MetaTabControl->count(), 8);
        m_unit->clearRecords();
        serial1_test::onNextModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QString("SaveDialog"));
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
        });
        m_lx->Save1->trigger();
        QVERIFY(m_lx->settingsFile()->SavingConfig());
        QVERIFY(!m_lx->Save1->isEnabled());
        QVERIFY(!m_lx->Load1->isEnabled());
        QVERIFY(runUntil([this] { return !m_lx->settingsFile()->busy(); }, 30000));
        QVERIFY(m_lx->Save1->isEnabled() && m_lx->Load1->isEnabled());
        QStringList asked;
        for (const QString& l : m_unit->receivedLines())
            if (kRequests.contains(l)) asked << l;
        QCOMPARE(asked, kRequests);
        QVERIFY(writesHeard(m_unit->receivedLines()).isEmpty());
        QCOMPARE(m_lx->EmbedTabControl->currentIndex(), 1);
        QCOMPARE(m_lx->MetaTabControl->currentIndex(), 7);
        const QByteArray expected = readFile(golden());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readFile(path), expected);
    }

    // A unit with two programs: the save ends with the reply for program 3,
    // writes programs 1 and 2 and keeps the other program sections of the
    // file it saves into.
    void saveTwoProgramsKeepsTheRest()
    {
        QVERIFY(loggedIn([](Lx220Unit* u) {
            knownState(u);
            u->pgmCfg = 2;   // 4 + 4
            for (int p = 0; p < 8; ++p) u->programText[p] = "Quad " + QByteArray::number(p + 1);
        }));
        QCOMPARE(m_lx->MetaTabControl->count(), 2);
        const QString path = tmp("lx220-two.ini");
        QVERIFY(serial1_test::writeFile(path, readFile(golden())));
        QStringList heardAtEnd;
        connect(m_lx->settingsFile(), &SettingsFile::saveFinished, this, [&] { heardAtEnd = m_unit->receivedLines(); });
        m_unit->clearRecords();
        QVERIFY(m_lx->settingsFile()->BeginSave(path));
        QVERIFY(runUntil([this] { return !m_lx->settingsFile()->busy(); }, 30000));
        QVERIFY(m_lx->Save1->isEnabled());
        QCOMPARE(heardAtEnd.last(), QString("AMD:2"));
        IniDocument before, after;
        QVERIFY(before.load(golden()));
        QVERIFY(after.load(path));
        QCOMPARE(after.ReadInteger("Professional Metadata", "Program Config", -1), 2);
        QCOMPARE(after.ReadString("Program 1 Metadata", "Program Text", ""), QString("Quad 1"));
        QCOMPARE(after.ReadString("Program 2 Metadata", "Program Text", ""), QString("Quad 2"));
        for (int n = 3; n <= 8; ++n) {
            const QString section = QString("Program %1 Metadata").arg(n);
            QCOMPARE(after.ReadSectionValues(section), before.ReadSectionValues(section));
        }
        QCOMPARE(after.ReadSections(), before.ReadSections());
        // The later replies are read as ordinary ones, after the end.
        const QByteArray saved = readFile(path);
        QVERIFY(runUntil([this] { return m_unit->receivedLines().contains("AMD:7") && m_lx->engine()->queue().isEmpty(); }, 10000));
        QCOMPARE(readFile(path), saved);
    }

    // A file that is not this unit's settings is refused at once, with the
    // file and the fault in the box (not left at "Please wait..."); nothing
    // is asked of the unit or written to it, and the file stays as it was.
    void loadRefusesBadFiles_data()
    {
        vok_test::addBadFileColumns();
        QTest::addColumn<QString>("box");
        const QByteArray good = readFile(golden());
        for (const vok_test::BadFile& f : vok_test::damagedCopies(good))
            QTest::newRow(f.name) << f.bytes << f.hugeSize << f.usable
                                  << (f.usable || QByteArrayView(f.name) == "cut in half" ? "Completed." : "cannot be loaded");
        const auto row = [&good](const char* name, const char* from, const char* to, const char* box) {
            QVERIFY(good.contains(from));
            QTest::newRow(name) << QByteArray(good).replace(from, to) << qint64(0) << false << QString::fromLatin1(box);
        };
        row("gain past the slider", "De-embed Group 2 Channel 1=42", "De-embed Group 2 Channel 1=200",
            "\"lx220-bad.ini\" cannot be loaded: [Level Control] De-embed Group 2 Channel 1 is \"200\"; it must be a whole "
            "number from 0 to 96.");
        row("list position a word", "Frame Rate=1", "Frame Rate=<b>2</b>",
            "\"lx220-bad.ini\" cannot be loaded: [Professional Metadata] Frame Rate is \"<b>2</b>\"; it must be a list position.");
    }
    void loadRefusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, hugeSize);
        QFETCH(QString, box);
        QVERIFY(loggedIn(knownState));
        const QString path = tmp("lx220-bad.ini");
        QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
        m_unit->clearRecords();
        const QString shown = net_test::loadSettingsFile([this] { m_lx->Load1->trigger(); }, path,
                                                         [this](const auto& done) { return runUntil(done, 30000); });
        QVERIFY2(shown.startsWith(box) || shown.contains(box), qPrintable(shown));
        if (box.contains("cannot be loaded")) QVERIFY2(!m_unit->receivedLines().contains("AMD:7"), "the load asked the unit");
        QCOMPARE(writesHeard(m_unit->receivedLines()), QStringList());
        QVERIFY(m_lx->Load1->isEnabled());
        QCOMPARE(QFileInfo(path).size(), hugeSize > 0 ? hugeSize : bytes.size());
    }

    // Loading a file: the same file sends nothing and completes at once,
    // the progress bar hidden; each difference goes out as the user's
    // change of its part would (a linked gain as its whole block), counted
    // once; a program text the unit cannot take is skipped and logged.
    void load_data()
    {
        QTest::addColumn<QStringList>("changes");   // section|key|value
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("unitTakesAll");   // a save afterwards gives the loaded file
        QStringList block;
        for (int j = 0; j < 8; ++j) block << QString("WCG:%1,3C").arg(j);
        QTest::newRow("same file") << QStringList{} << QStringList{} << 0 << 0 << true;
        QTest::newRow("frame rate 0 is 23.98")
            << QStringList{"Professional Metadata|Frame Rate|0"} << QStringList{"WCM:1,1"} << 1 << 0 << true;
        QTest::newRow("list") << QStringList{"SDI Output 2 Embed Group 1|Channel 2 Source|3"} << QStringList{"EMS:1,0,1,3"} << 1 << 0
                              << true;
        QTest::newRow("list value beyond its items")
            << QStringList{"Professional Metadata|Bit Depth|2"} << QStringList{} << 1 << 0 << false;
        QTest::newRow("check") << QStringList{"Audio Inputs|Channel 3_4 SRC|1"} << QStringList{"WCS:1,1"} << 1 << 0 << false;
        QTest::newRow("adjustment") << QStringList{"Delay|Adjustment|5"} << QStringList{"WVD:1,05"} << 1 << 0 << true;
        // A linked block as its file holds it: the first changed channel
        // sets the whole block, the others then equal it.
        QStringList linked;
        for (int n = 1; n <= 8; ++n) linked << QString("Level Control|Channel %1|60").arg(n);
        QTest::newRow("gain, linked") << linked << block << 1 << 0 << true;
        QTest::newRow("hidden Dolby gain sends nothing")
            << QStringList{"Level Control|Dolby Right|50"} << QStringList{} << 1 << 0 << false;
        QTest::newRow("program text") << QStringList{"Program 3 Metadata|Program Text|Drums"} << QStringList{"WPT:2,Drums"} << 1 << 0
                                      << true;
        QTest::newRow("program list") << QStringList{"Program 8 Metadata|Dialog Normalization|5"} << QStringList{"WAM:7,0,5"} << 1
                                      << 0 << true;
        QTest::newRow("program text with a comma skipped")
            << QStringList{"Program 2 Metadata|Program Text|Drums, Bass", "Remote Outputs|Output 8 Event|4"}
            << QStringList{"WRE:7,1,4"} << 1 << 1 << false;
        // The tabs follow the new configuration: the load ends with the
        // reply for program 3 and keeps the file's other programs.
        QTest::newRow("program configuration")
            << QStringList{"Professional Metadata|Program Config|2"} << QStringList{"WCM:0,2"} << 1 << 0 << true;
        QTest::newRow("program text too long skipped")
            << QStringList{"Program 1 Metadata|Program Text|" + QString("x").repeated(33)} << QStringList{} << 0 << 1 << false;
        QTest::newRow("several, in reply order")
            << QStringList{"Remote Outputs|Output 1 Polarity|1", "Program 2 Metadata|LFE Channel|0", "Audio Termination|Dolby Out|0",
                           "Delay|Adjustment|-10", "Encoder|Encoding Mode|0", "SDI Output 1 Misc|SD 24-Bit|1",
                           "Professional Metadata|Bit Depth|0"}
            << QStringList{"WCM:2,0", "SDB:0,1", "WSC:0,0", "WVD:1,F6", "WDT:4,0", "WRP:0,1,1", "WAM:1,2,0"} << 7 << 0 << true;
    }
    void load()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, writes);
        QFETCH(int, items);
        QFETCH(int, skipped);
        QFETCH(bool, unitTakesAll);
        QVERIFY(loggedIn(knownState));
        const QString path = tmp("lx220-load.ini");
        QVERIFY(serial1_test::writeFile(path, readFile(golden())));
        TIniFile ini(path);
        for (const QString& c : changes) QVERIFY(ini.WriteString(c.section('|', 0, 0), c.section('|', 1, 1), c.section('|', 2)));
        m_lx->SetCheckSilently(m_lx->findChild<TdxfCheckBox*>("ExternalInputLevelLinkCheckBox"), true);
        m_lx->SetCheckSilently(m_lx->findChild<TdxfCheckBox*>("Group2LevelLinkCheckBox"), true);
        m_unit->clearRecords();
        QString boxText;
        bool okShown = false, barShown = true;
        int barMaximum = -1;
        serial1_test::onNextModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QString("OpenDialog"));
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            serial1_test::onNextModal([&](QWidget* box) {
                auto* text = box->findChild<QLabel*>("Label2");
                QCOMPARE(box->findChild<QLabel*>("Label1")->text(), QString("Loading Configuration"));
                QCOMPARE(text->text(), QString("Please wait while configuration is loaded..."));
                QVERIFY(!m_lx->Load1->isEnabled() && !m_lx->Save1->isEnabled());
                QVERIFY(runUntil([&] { return text->text() == "Completed."; }, 30000));
                okShown = box->findChild<QWidget*>("OKBtn")->isVisible();
                auto* bar = box->findChild<QProgressBar*>("ProgressBar1");
                barShown = bar->isVisible();
                barMaximum = bar->maximum();
                boxText = text->text();
                VOK_VERIFY_TEXT_FITS(box);
                const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
                if (!dir.isEmpty() && writes.size() > 1 && skipped == 0) {
                    QDir().mkpath(dir);
                    box->grab().save(dir + "/lx220-config-load.png");
                }
                serial1_test::press(box, "OKBtn");
            });
        });
        m_lx->Load1->trigger();
        QCOMPARE(boxText, QString("Completed."));
        QVERIFY(okShown);
        QCOMPARE(m_lx->settingsFile()->ConfigChanges(), items);
        QCOMPARE(m_lx->settingsFile()->skippedItems(), skipped);
        QCOMPARE(barShown, !writes.isEmpty());
        if (!writes.isEmpty()) QCOMPARE(barMaximum, int(writes.size()));
        QCOMPARE(writesHeard(m_unit->receivedLines()), writes);
        QCOMPARE(m_lx->settingsFile()->ownEntriesLeft(), 0);
        QVERIFY(m_lx->Load1->isEnabled());
        QVERIFY(!m_lx->MessageForm->ProgressBar1->isVisible());
        QCOMPARE(m_lx->EmbedTabControl->currentIndex(), 1);
        const QStringList logged = m_lx->DebugForm->Lines().filter("Settings file:");
        QCOMPARE(int(logged.size()), skipped);
        if (skipped) {
            QVERIFY2(logged.first().contains("] Program Text skipped"), qPrintable(logged.first()));
            QCOMPARE(m_unit->programText[0], QByteArray("Mono 1"));
            QCOMPARE(m_unit->programText[1], QByteArray("Mono 2"));
        }
        // The unit took what was sent: a second save gives the loaded file.
        if (unitTakesAll) {
            const QString again = tmp("lx220-again.ini");
            QVERIFY(serial1_test::writeFile(again, readFile(path)));
            QVERIFY(m_lx->settingsFile()->BeginSave(again));
            QVERIFY(runUntil([this] { return !m_lx->settingsFile()->busy(); }, 30000));
            QCOMPARE(readFile(again), readFile(path));
        }
    }

    // A write the unit never answers is dropped after its time-out; the
    // load does not wait for it and completes.
    void loadCompletesAfterADroppedWrite()
    {
        QVERIFY(loggedIn(knownState));
        const QString path = tmp("lx220-dropped.ini");
        QVERIFY(serial1_test::writeFile(path, readFile(golden())));
        QVERIFY(TIniFile(path).WriteString("Delay", "Adjustment", "5"));
        m_unit->neverAnswers = "WVD:";
        m_unit->clearRecords();
        const QString boxText = net_test::loadSettingsFile([this] { m_lx->Load1->trigger(); }, path,
                                                           [this](const auto& done) { return runUntil(done, 30000); });
        QCOMPARE(boxText, QString("Completed."));
        QCOMPARE(m_unit->countReceived("WVD:"), 1);
        QCOMPARE(m_lx->settingsFile()->ConfigChanges(), 1);
        QVERIFY(m_lx->Load1->isEnabled());
    }

    // Cancel in the load box ends the load: the entries queued behind the
    // outstanding request go, Load is back, and no later reply applies or
    // sends anything.
    void loadCancelled()
    {
        QVERIFY(loggedIn(knownState));
        const QString path = tmp("lx220-cancel.ini");
        QVERIFY(serial1_test::writeFile(path, readFile(golden())));
        TIniFile ini(path);
        QVERIFY(ini.WriteString("Professional Metadata", "Bit Depth", "0"));
        QVERIFY(ini.WriteString("Remote Outputs", "Output 3 Action", "0"));
        m_unit->neverAnswers = "SRQ:3";
        m_unit->clearRecords();
        serial1_test::onNextModal([&](QWidget* dlg) {
            dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            serial1_test::press(dlg, "OK");
            serial1_test::onNextModal([&](QWidget* box) {
                QVERIFY(runUntil([&] { return m_unit->receivedLines().contains("SRQ:3"); }, 30000));
                QVERIFY(m_lx->settingsFile()->LoadingConfig());
                QVERIFY(m_lx->engine()->queue().contains("WCM:2,0"));
                serial1_test::press(box, "CancelBtn");
            });
        });
        m_lx->Load1->trigger();
        QVERIFY(!m_lx->settingsFile()->busy());
        QVERIFY(m_lx->Load1->isEnabled() && m_lx->Save1->isEnabled());
        QCOMPARE(m_lx->engine()->queue(), QStringList{"SRQ:3"});
        m_unit->neverAnswers.clear();
        m_lx->PageControl->setCurrentWidget(m_lx->RemotesTabSheet);
        QVERIFY(runUntil([this] { return m_unit->receivedLines().count("SRQ:5") >= 1; }, 30000));
        m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
        m_lx->EncoderPageControl->setCurrentWidget(m_lx->EncoderMetadataControlTabSheet);
        QVERIFY(runUntil([this] { return m_unit->receivedLines().contains("AMD:0"); }, 30000));
        QVERIFY(m_clock->run(2000));
        // The bit depth write queued before the cancel went with the rest.
        QCOMPARE(writesHeard(m_unit->receivedLines()), QStringList{});
        QVERIFY(!m_lx->settingsFile()->busy());
    }

private:
    // A unit set up by state, logged in with write access, first load done.
    bool loggedIn(const std::function<void(Lx220Unit*)>& state)
    {
        Lx220Unit* unit = unitOnTcp();
        state(unit);
        open(unit);
        if (!runUntil([this] { return m_lx->loginOpen(); }, 20000)) return false;
        submit("admin", "admin", false);
        if (!runUntil([this] { return !m_lx->firstLoad() && m_lx->writeAccess(); }, 30000)) return false;
        if (!runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000)) return false;
        // The load box is answered by the tests themselves.
        m_dismisser->stop();
        return true;
    }
};

VOK_TEST_MAIN(TestLX220Config)
} // namespace tst_lx220config

#include "tst_lx220config.moc"
