// The plug-in loader over a folder of fixture libraries: good ones, a file
// that is no library, one whose dependency is missing, libraries without the
// exports and one that serves no unit.
#include <QDir>
#include <QFile>
#include <QTest>
#include "common/vokqtest.h"

#include "launcher/vokdlllist.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/files.h"

namespace tst_launcher_dlllist {

namespace {

// The fixture folder comes from a build-time macro, and every folder scan in these tests starts
// from it.
const QString kScanDir = QStringLiteral(VOK_LAUNCHER_SCAN_DIR);

// Records what the loader reports during a scan: the count announced at the start (left at -1 when
// no scan starts), each name in the order its loading began, and how many finished.
struct RecordingProgress : TModuleLoadProgress {
    int max = -1;
    QStringList loading;
    int done = 0;
    void ScanStarted(int count) override { max = count; }
    void ModuleLoading(const QString& name) override { loading << name; }
    void ModuleDone() override { ++done; }
};

// Reads the list by index from Item(0) to Item(Count()-1), so comparisons see its order, most
// recently loaded first.
QStringList FileNames(const TVokDLLList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Item(i)->FileName;
    return names;
}

} // namespace

class TstLauncherDLLList : public QObject {
    Q_OBJECT
private slots:
    // Each test starts in the temp folder, so a scan's change of the current folder is visible and
    // cannot carry over from one test to the next.
    void init() { QDir::setCurrent(QDir::tempPath()); }
    void scanListsOnlyUsablePlugins();
    void lookupsFollowLoadOrder();
    void secondScanChangesNothing();
    void unloadModule();
    void emptyAndMissingFolders();
    void loadModuleFromCurrentFolder();
    void versionText();
};

void TstLauncherDLLList::scanListsOnlyUsablePlugins()
{
    RecordingProgress progress;
    TVokDLLList list;
    list.LoadModules(kScanDir, &progress);

    // Most recently loaded first; the scan goes in name order.
    QCOMPARE(FileNames(list), (QStringList{"beta.vok", "alpha.vok"}));
    // After the scan, the scanned folder is the current one.
    QCOMPARE(QDir::current().canonicalPath(), QDir(kScanDir).canonicalPath());

    // Progress covers every "*.vok", usable or not, and nothing else.
    const QStringList all{"alpha.vok", "beta.vok", "broken.vok", "halfexport.vok",
                          "missingdep.vok", "noexport.vok", "zerounit.vok"};
    // All seven fixtures are announced, and each is reported as loading and as done, although only
    // two end up listed.
    QCOMPARE(progress.max, int(all.size()));
    QCOMPARE(progress.loading, all);
    QCOMPARE(progress.done, int(all.size()));

    const TVokDLLInfo* beta = list.Item(0);
    // Both plug-ins claim "LX-DUP", so any lookup by that ID has to choose between them.
    QCOMPARE(beta->UnitIDs, (QStringList{"LX-DUP", "LX-BETA", "LX-NODESC"}));
    // A null description becomes an empty text, and the lists stay in step.
    QCOMPARE(beta->Descriptions, (QStringList{"Beta Dup", "Beta Unit", ""}));
    QCOMPARE(beta->Products, (QStringList{"BETA", "BETA-2"}));
    QVERIFY(beta->Handle);
    QVERIFY(beta->CreateFormEntry);
    QVERIFY(beta->UnitIDEntry);

    const TVokDLLInfo* alpha = list.Item(1);
    QCOMPARE(alpha->UnitIDs, (QStringList{"LX-DUP", "LX-ALPHA"}));
    QCOMPARE(alpha->Products, (QStringList{"ALPHA"}));
    // Listed lower-cased but loaded by its real name.
    QCOMPARE(QFileInfo(alpha->Path).fileName(), QStringLiteral("Alpha.vok"));

    // An index past the end or below zero gives null rather than failing.
    QVERIFY(!list.Item(2));
    QVERIFY(!list.Item(-1));
}

void TstLauncherDLLList::lookupsFollowLoadOrder()
{
    // With true as the second argument, the constructor loads the folder at once, as LoadModules
    // would.
    TVokDLLList list(kScanDir, true);
    QCOMPARE(list.Count(), 2);
    // Opening uses the plug-in loaded first, the default description comes
    // from the one loaded last.
    QCOMPARE(list.FindModuleByUnitID("LX-DUP")->FileName, QStringLiteral("alpha.vok"));
    // For "LX-DUP", alpha was loaded first, so FindModuleByUnitID returns alpha. Beta was loaded
    // last and is listed first, so it supplies "Beta Dup".
    QCOMPARE(list.DefaultDescriptionOf("LX-DUP"), QStringLiteral("Beta Dup"));
    QCOMPARE(list.FindModuleByUnitID("LX-BETA")->FileName, QStringLiteral("beta.vok"));
    QCOMPARE(list.DefaultDescriptionOf("LX-ALPHA"), QStringLiteral("Alpha Unit"));
    // Exact comparison only.
    QVERIFY(!list.FindModuleByUnitID("lx-alpha"));
    QVERIFY(!list.FindModuleByUnitID("LX-ALPHA "));
    // IDs served only by fixtures that failed to load never reach the list.
    QVERIFY(!list.FindModuleByUnitID("LX-HALF"));
    QVERIFY(!list.FindModuleByUnitID("LX-MISSING"));
    // An unknown or empty ID gives the fixed text "Not Supported", not an empty one.
    QCOMPARE(list.DefaultDescriptionOf("lx-alpha"), QStringLiteral("Not Supported"));
    QCOMPARE(list.DefaultDescriptionOf(""), QStringLiteral("Not Supported"));
}

void TstLauncherDLLList::secondScanChangesNothing()
{
    TVokDLLList list;
    list.LoadModules(kScanDir);
    // VOK_TEST_TMP must name a writable folder; an empty folder made under it is the second scan's
    // target.
    const QString emptyDir = qEnvironmentVariable("VOK_TEST_TMP") + "/second-scan";
    QVERIFY(QDir().mkpath(emptyDir));
    RecordingProgress progress;
    list.LoadModules(emptyDir, &progress);
    QCOMPARE(FileNames(list), (QStringList{"beta.vok", "alpha.vok"}));
    // ScanStarted is never called for the second scan, and the first scan's list and current
    // folder stay as they were.
    QCOMPARE(progress.max, -1);
    QCOMPARE(QDir::current().canonicalPath(), QDir(kScanDir).canonicalPath());
}

void TstLauncherDLLList::unloadModule()
{
    TVokDLLList list(kScanDir, true);
    // A name that is not loaded is ignored.
    list.UnloadModule("nothere.vok");
    QCOMPARE(list.Count(), 2);
    list.UnloadModule("Alpha.vok");   // names compare exactly
    QCOMPARE(list.Count(), 2);
    list.UnloadModule("beta.vok");
    QCOMPARE(FileNames(list), (QStringList{"alpha.vok"}));
    // With beta gone, the duplicated ID resolves to alpha, the only plug-in still holding it.
    QCOMPARE(list.FindModuleByUnitID("LX-DUP")->FileName, QStringLiteral("alpha.vok"));
    list.UnloadAll();
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.FindModuleByUnitID("LX-ALPHA"));
    // Unloaded means unloaded: loading again works from scratch.
    QVERIFY(list.LoadModule("beta.vok"));
    QCOMPARE(FileNames(list), (QStringList{"beta.vok"}));
}

void TstLauncherDLLList::emptyAndMissingFolders()
{
    // The empty-folder scan changes the current folder, so it is put back before the
    // missing-folder case checks that nothing moved it.
    const QString before = QDir::currentPath();
    const QString emptyDir = qEnvironmentVariable("VOK_TEST_TMP") + "/empty";
    QVERIFY(QDir().mkpath(emptyDir));
    {
        RecordingProgress progress;
        TVokDLLList list;
        list.LoadModules(emptyDir, &progress);
        QCOMPARE(list.Count(), 0);
        // An existing but empty folder still starts a scan, which announces zero modules.
        QCOMPARE(progress.max, 0);
    }
    QDir::setCurrent(before);
    {
        RecordingProgress progress;
        TVokDLLList list;
        list.LoadModules(emptyDir + "/does-not-exist", &progress);
        QCOMPARE(list.Count(), 0);
        QCOMPARE(progress.max, -1);   // nothing scanned, nothing reported
        QCOMPARE(QDir::currentPath(), before);
    }
}

void TstLauncherDLLList::loadModuleFromCurrentFolder()
{
    // LoadModule takes a bare file name and resolves it against the current folder.
    QVERIFY(QDir::setCurrent(kScanDir));
    TVokDLLList list;
    // Every fixture that was left out of the scan also fails when loaded alone, and none leaves an
    // entry behind.
    QVERIFY(!list.LoadModule("broken.vok"));
    QVERIFY(!list.LoadModule("missingdep.vok"));
    QVERIFY(!list.LoadModule("noexport.vok"));
    QVERIFY(!list.LoadModule("halfexport.vok"));
    QVERIFY(!list.LoadModule("zerounit.vok"));
    QVERIFY(!list.LoadModule("absent.vok"));
    QCOMPARE(list.Count(), 0);
    QVERIFY(list.LoadModule("beta.vok"));
    QVERIFY(list.LoadModule("Alpha.vok"));
    // Names are listed lower-cased and newest first, so alpha, loaded after beta, comes first.
    QCOMPARE(FileNames(list), (QStringList{"alpha.vok", "beta.vok"}));
    // Loaded from the current folder only, not from elsewhere on the search path.
    QDir::setCurrent(QDir::tempPath());
    TVokDLLList other;
    QVERIFY(!other.LoadModule("beta.vok"));
}

void TstLauncherDLLList::versionText()
{
    // The expected text is a build-time macro. A file without version data and a file that does
    // not exist both give "N/A".
    QCOMPARE(GetFileVersionText(kScanDir + "/beta.vok"), QStringLiteral(VOK_EXPECTED_VERSION_TEXT));
    QCOMPARE(GetFileVersionText(kScanDir + "/broken.vok"), QStringLiteral("N/A"));
    QCOMPARE(GetFileVersionText(kScanDir + "/absent.vok"), QStringLiteral("N/A"));
}

VOK_TEST_MAIN(TstLauncherDLLList)
} // namespace tst_launcher_dlllist

#include "tst_launcher_dlllist.moc"
