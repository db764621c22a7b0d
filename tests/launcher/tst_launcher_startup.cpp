// Start-up: the command line and the single-instance guard.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include "common/vokqtest.h"

#include "common/modal.h"
#include "launcher/commandline.h"
#include "launcher/launcherapp.h"
#include "framework/controls/basic/tzgauge.h"
#include "launcher/launcherfrm.h"
#include "launcher/splashfrm.h"
#include "platform/windows/singleinstance.h"

namespace tst_launcher_startup {

class TstLauncherStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void secondInstanceIsRefused();
    void splashShowsLoadProgress();
    void startUpRunsUntilTheWindowCloses();
};

void TstLauncherStartup::initTestCase()
{
    // The guard lives in the runtime folder: give this test one of its own,
    // shared with the launcher process it starts, so a launcher the user runs
    // on this machine does not interfere.
    const QString tmp = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath() + "/tst_launcher_startup");
    const QString runtime = tmp + "/runtime";
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    vok_test::installModalWatchdog();
}

void TstLauncherStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<QString>("folder");

    QTest::newRow("none") << QStringList{} << false << QString();
    QTest::newRow("workbay") << QStringList{"/workbay"} << true << QString();
    QTest::newRow("word before switch") << QStringList{"x", "/workbay"} << true << QString();
    QTest::newRow("switch inside a word") << QStringList{"x/workbay"} << true << QString();
    QTest::newRow("capitals do not count") << QStringList{"/WORKBAY"} << false << QString();
    QTest::newRow("longer switch counts") << QStringList{"/workbayX"} << true << QString();
    QTest::newRow("modpath absolute") << QStringList{"/modpath=/opt/vok/Modules"} << false
                                      << QStringLiteral("/opt/vok/Modules");
    QTest::newRow("modpath blanks trimmed") << QStringList{"/modpath=  /opt/mods  "} << false
                                            << QStringLiteral("/opt/mods");
    QTest::newRow("modpath with blanks inside") << QStringList{"/modpath=/home/a b/Modules"} << false
                                                << QStringLiteral("/home/a b/Modules");
    QTest::newRow("modpath relative") << QStringList{"/modpath=mods"} << false << QStringLiteral("mods");
    QTest::newRow("modpath without =") << QStringList{"/modpath"} << false << QString();
    QTest::newRow("modpath nothing after =") << QStringList{"/modpath="} << false << QString();
    QTest::newRow("modpath only blanks") << QStringList{"/modpath=   "} << false << QString();
    QTest::newRow("modpath folder holding workbay is only a folder")
        << QStringList{"/modpath=/srv/workbay/Modules"} << false << QStringLiteral("/srv/workbay/Modules");
    QTest::newRow("both switches") << QStringList{"/workbay", "/modpath=/m"} << true << QStringLiteral("/m");
    QTest::newRow("leftmost modpath wins") << QStringList{"/modpath=/first", "/modpath=/second"} << false
                                           << QStringLiteral("/first");
    QTest::newRow("switches in one argument") << QStringList{"/workbay /modpath=/m"} << true
                                              << QStringLiteral("/m");
    QTest::newRow("other switch ignored") << QStringList{"/debug", "/modpath=/m"} << false
                                          << QStringLiteral("/m");
}

void TstLauncherStartup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, factory);
    QFETCH(QString, folder);
    const TLaunchOptions options = ParseCommandLine(args);
    QCOMPARE(options.FactoryMode, factory);
    QCOMPARE(options.ModulesFolder, folder);
}

void TstLauncherStartup::secondInstanceIsRefused()
{
    // The first launcher: the real program, with an empty plug-in folder.
    const QString modules = qEnvironmentVariable("VOK_TEST_TMP") + "/empty-modules";
    QVERIFY(QDir().mkpath(modules));
    QProcess first;
    first.setProgram(QStringLiteral(VOK_LAUNCHER_EXE));
    first.setArguments({"/modpath=" + modules});
    first.start();
    QVERIFY(first.waitForStarted(30000));
    const QString lock = SingleInstance::lockFilePath(QString::fromLatin1(kLauncherInstanceName));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 30000);

    // The second one, in this process, must say so and end without a window.
    QString shown;
    answerModal([&shown](QWidget* dlg) {
        for (QLabel* l : dlg->findChildren<QLabel*>())
            shown += l->text();
        clickButtonNamed(dlg, QStringLiteral("OK"));
    });
    QCOMPARE(RunLauncher(*qApp, {}), 0);
    QVERIFY2(shown.contains(QStringLiteral("Vok is already running.")), qPrintable(shown));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TVokLauncherFrm*>(w));
    QVERIFY(vok_test::modalFailures().isEmpty());

    first.kill();
    QVERIFY(first.waitForFinished(30000));
    // The killed launcher's guard is taken over by the next start.
    QVERIFY(SingleInstance::acquire(QString::fromLatin1(kLauncherInstanceName)));
    SingleInstance::release(QString::fromLatin1(kLauncherInstanceName));
}

void TstLauncherStartup::splashShowsLoadProgress()
{
    TSplashFrm splash;
    splash.ShowNow();
    QVERIFY(splash.isVisible());
    QVERIFY(splash.VersionLabel->text().startsWith('V'));
    QCOMPARE(splash.StatusLabel->text(), QString());
    splash.ScanStarted(3);
    QCOMPARE(splash.ProgressBar1->Max(), 3);
    splash.ModuleLoading("lx190.vok");
    QCOMPARE(splash.StatusLabel->text(), QStringLiteral("Loading modules... (lx190.vok)"));
    splash.ModuleDone();
    splash.ModuleDone();
    QCOMPARE(splash.ProgressBar1->Value(), 2);
}

void TstLauncherStartup::startUpRunsUntilTheWindowCloses()
{
    // The whole start-up in this process: the switches reach the main
    // window, the plug-ins load from the given folder, the splash is gone
    // when the window shows, and closing the window ends the run.
    const QString scanDir = QStringLiteral(VOK_LAUNCHER_SCAN_DIR);
    bool checked = false;
    // The splash window processes paint events while the plug-ins load:
    // wait for the main window rather than for the first timer tick.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TVokLauncherFrm* frm = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TVokLauncherFrm*>(w); f && f->isVisible())
                frm = f;
        }
        if (!frm)
            return;
        poll.stop();
        // A failed check returns early; the window closes all the same.
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<TSplashFrm*>(w));
            QVERIFY(frm->FactoryMode());
            QCOMPARE(frm->ModulesFolder, scanDir);
            QCOMPARE(frm->DLLList().Count(), 2);
            QCOMPARE(QDir::current().canonicalPath(), QDir(scanDir).canonicalPath());
            checked = true;
        }();
        QTest::mouseClick(frm->findChild<QPushButton*>("CloseBtn"), Qt::LeftButton);
    });
    poll.start();
    QCOMPARE(RunLauncher(*qApp, {"/workbay", "/modpath=" + scanDir}), 0);
    QVERIFY(checked);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TVokLauncherFrm*>(w));
    SingleInstance::release(QString::fromLatin1(kLauncherInstanceName));
}

VOK_TEST_MAIN(TstLauncherStartup)
} // namespace tst_launcher_startup

#include "tst_launcher_startup.moc"
