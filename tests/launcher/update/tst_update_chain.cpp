// The update check, the driver download and the version dialog run through
// the launcher's main window against a test server on 127.0.0.1, with a
// signing key made for the run: what is offered, what is downloaded,
// checked, replaced and loaded, and what is refused.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

#include "common/modal.h"
#include "ed25519.h"
#include "framework/messagedialog/messagefrm.h"
#include "launcher/downloaddlg.h"
#include "launcher/launcherfrm.h"
#include "launcher/update.h"
#include "launcher/versiondlg.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/files.h"
#include "testserver.h"

namespace tst_update_chain {

namespace {

// Folder of the built fixture plug-ins, with subfolders 1 and 2 that each hold a gamma.vok.
const QString kFixtures = QStringLiteral(VOK_UPDATE_FIXTURE_DIR);

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, which initTestCase catches for the
    // fixtures.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // Returns true only if every byte was written. Truncate makes a rewrite replace older, longer
    // content.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray Gamma(int edition)
{
    // For example, Gamma(2) reads kFixtures + "/2/gamma.vok", the edition whose file version
    // initTestCase checks is 1.0.10.
    return ReadAll(kFixtures + "/" + QString::number(edition) + "/gamma.vok");
}

QStringList Files(const QString& dir)
{
    // Returns file names only, sorted by name, so comparing them with a QStringList does not
    // depend on directory order.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// What a message box showed.
struct Shown {
    // Taken from the box's Label1; text comes from Label2.
    QString category;
    QString text;
};

// Answers the next message box with the button named button.
void AnswerMessage(Shown* shown, const char* button = "OKBtn")
{
    // The handler is matched by the class name TMessageFrm. It copies both labels into shown
    // before clicking, so shown must still exist when the box appears.
    answerModal(
        [shown, button](QWidget* w) {
            // The static_cast relies on the TMessageFrm class filter passed alongside this lambda.
            auto* box = static_cast<TMessageFrm*>(w);
            shown->category = box->Label1->text();
            shown->text = box->Label2->text();
            clickButtonNamed(box, QString::fromLatin1(button));
        },
        "TMessageFrm");
}

// Waits for the download dialog to stop at a status line that wants the
// user (no driver, failure), records the line and cancels.
void CancelDownloadWhenStopped(QString* line)
{
    // Parenting the timer to qApp keeps it alive after the calling test function returns. It polls
    // every 20 ms until it stops itself.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    // The lambda is not mutable, so a value captured by copy cannot be changed. A shared counter
    // lets the elapsed time accumulate across timeouts.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        // When no download dialog is the active modal widget, dlg is null and stage becomes -1,
        // which matches no stopping stage, so polling goes on.
        auto* dlg = qobject_cast<TDownloadDlg*>(QApplication::activeModalWidget());
        const int stage = dlg ? dlg->Stage() : -1;
        if (stage == TDownloadDlg::stNoDriver || stage == TDownloadDlg::stConnectionFailed
            || stage == TDownloadDlg::stNotVerified || stage == TDownloadDlg::stLoadFailed) {
            *line = dlg->LabelMsg->text();
            // Cancel closes the dialog; the tests then expect result() to be 2.
            clickButtonNamed(dlg, QStringLiteral("CancelBtn"));
            timer->stop();
            timer->deleteLater();
            return;
        }
        *waited += timer->interval();
        // After 30000 ms, which is 1500 ticks of 20 ms, a failure is recorded for cleanup to
        // report, and polling stops instead of running forever.
        if (*waited > 30000) {
            vok_test::modalFailures() << QStringLiteral("the download dialog never stopped");
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

// Runs the update paths end to end, one launcher window per test. init gives each test a fresh
// folder and server, so every test must call MakeLauncher before it touches F or FUpdates.
class TstUpdateChain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingNewer_data();
    void nothingNewer();
    void newerPluginReplacedWithoutRestart();
    void driverForUnknownModel();
    void refusedDownloadIsDeleted_data();
    void refusedDownloadIsDeleted();
    void serverFileNameRefused_data();
    void serverFileNameRefused();
    void extraFileNameRefused();
    void checkFailure_data();
    void checkFailure();
    void downloadFailure_data();
    void downloadFailure();
    void tempFileCannotBeCreated();
    void newPluginThatWillNotLoadIsRolledBack();
    void launcherInstaller_data();
    void launcherInstaller();
    void versionDialog();
    void versionDialogWithoutPlugins();
    void screenshots();

private:
    void MakeLauncher(bool withGamma1, const QByteArray& deviceList = {});
    void ServeSigned(const QByteArray& name, const QByteArray& data);
    bool RunCheck();
    QString Modules() const { return FDir + "/Modules"; }
    QList<QByteArray> FileRequests() const;

    // Made once for the whole test object, so every test signs with the key whose public half
    // MakeLauncher installs.
    TestSigningKey FKey;
    // Recreated in init, so each test gets a new port and empty routes and Requests.
    std::unique_ptr<TestUpdateServer> FServer;
    std::unique_ptr<TVokLauncherFrm> F;
    // Set by MakeLauncher from TUpdateCenter::Of; this class does not delete it.
    TUpdateCenter* FUpdates = nullptr;
    QString FDir;
    // Paths passed to the replaced RunInstaller, in the order they were run.
    QStringList FInstallerRuns;
    int FLauncherCloses = 0;
};

void TstUpdateChain::initTestCase()
{
    vok_test::installModalWatchdog();
    // Every test copies these files, so the whole run stops early if either one is missing.
    QVERIFY2(!Gamma(1).isEmpty() && !Gamma(2).isEmpty(), "fixture plug-ins missing");
    // The two versions differ only in the last part, 2 against 10. A text comparison would put
    // 1.0.10 before 1.0.2, so later tests can tell whether versions are compared number by number.
    QCOMPARE(GetFileVersionText(kFixtures + "/1/gamma.vok"), QStringLiteral("1.0.2"));
    QCOMPARE(GetFileVersionText(kFixtures + "/2/gamma.vok"), QStringLiteral("1.0.10"));
}

void TstUpdateChain::init()
{
    // For example, the tag "older on the server" becomes "older_on_the_server", giving the folder
    // nothingNewer_older_on_the_server.
    QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    FDir = qEnvironmentVariable("VOK_TEST_TMP") + "/" + QTest::currentTestFunction() + "_" + tag;
    // Leftovers from an earlier run are removed, so Files() sees only what this test made.
    QDir(FDir).removeRecursively();
    QVERIFY(QDir().mkpath(FDir + "/Modules"));
    QVERIFY(QDir().mkpath(FDir + "/ini"));
    FServer = std::make_unique<TestUpdateServer>();
    QVERIFY(FServer->Start());
    FInstallerRuns.clear();
    FLauncherCloses = 0;
    // Cleared here so that a value left by an earlier test cannot satisfy the unload check in
    // newerPluginReplacedWithoutRestart.
    qApp->setProperty("fixturePanelsAliveAtUnload", QVariant());
}

void TstUpdateChain::cleanup()
{
    F.reset();
    FServer.reset();
    // Failures collected by modal handlers during the test fail it here. The list is then cleared
    // so they do not carry over into the next test.
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
    vok_test::modalFailures().clear();
}

void TstUpdateChain::MakeLauncher(bool withGamma1, const QByteArray& deviceList)
{
    // Edition 1 must be in Modules before LoadModules runs, so that it is loaded from the start.
    if (withGamma1)
        QVERIFY(WriteAll(Modules() + "/gamma.vok", Gamma(1)));
    // An empty deviceList still creates the file, so the launcher always finds a device list.
    QVERIFY(WriteAll(FDir + "/ini/vok.ini", deviceList));
    // The launcher's own file, version 1.0.0.
    QVERIFY(WriteAll(FDir + "/VokLauncher", "\x7f" "ELF <<VOK-VERSION>>1.0.0.1<</VOK-VERSION>>"));
    F = std::make_unique<TVokLauncherFrm>();
    // The paths are set before LoadModules and RefreshDeviceRows, which read them.
    F->ModulesFolder = Modules();
    F->SetDeviceListPath(FDir + "/ini/vok.ini");
    F->LoadModules();
    F->RefreshDeviceRows();
    FUpdates = TUpdateCenter::Of(F.get());
    // A second call must return the same object, which shows there is one update center per
    // window.
    QCOMPARE(TUpdateCenter::Of(F.get()), FUpdates);
    FUpdates->Settings.ServerUrl = FServer->BaseUrl();
    FUpdates->Settings.PublicKey = FKey.PublicKey();
    FUpdates->LauncherFolder = FDir;
    FUpdates->LauncherFile = FDir + "/VokLauncher";
    // The installer and the launcher close are replaced by recorders, so launcherInstaller can
    // check them without running or closing anything.
    FUpdates->RunInstaller = [this](const QString& path) {
        FInstallerRuns << path;
        return true;
    };
    FUpdates->CloseLauncher = [this] { ++FLauncherCloses; };
}

void TstUpdateChain::ServeSigned(const QByteArray& name, const QByteArray& data)
{
    FServer->SetFile(name, data);
    // The signature is served as the name plus ".sig", for example gamma.vok.sig, signed with
    // FKey.
    FServer->SetFile(name + ".sig", FKey.Sign(data));
}

bool TstUpdateChain::RunCheck()
{
    QSignalSpy finished(FUpdates, &TUpdateCenter::CheckFinished);
    F->Checkforupdates1Click();
    // Waits up to 60 s for CheckFinished and returns false on a timeout, so callers can QVERIFY
    // the result.
    return QTest::qWaitFor([&] { return finished.count() > 0; }, 60000);
}

QList<QByteArray> TstUpdateChain::FileRequests() const
{
    QList<QByteArray> files;
    // Keeps only download requests and strips the folder prefix, so
    // "/technical/software/vok/gamma.vok.sig" becomes "gamma.vok.sig".
    for (const QByteArray& r : FServer->Requests)
        if (r.startsWith("/technical/"))
            files << r.mid(int(strlen("/technical/software/vok/")));
    return files;
}

// ---------------------------------------------------------------------------

void TstUpdateChain::nothingNewer_data()
{
    QTest::addColumn<QByteArray>("launcherReply");
    QTest::addColumn<QByteArray>("gammaReply");
    // The trailing CRLF in the gamma reply must be ignored when the versions are compared.
    QTest::newRow("same versions") << QByteArray("1.0.0") << QByteArray("1.0.2\r\n");
    QTest::newRow("older on the server") << QByteArray("0.9.12") << QByteArray("1.0.1");
    QTest::newRow("fewer parts, same version") << QByteArray("1.0") << QByteArray("1.0.2.0");
    // Replies that are not versions count as nothing newer, not as a connection failure.
    QTest::newRow("error for everything") << QByteArray("error") << QByteArray("error: unknown file");
}

void TstUpdateChain::nothingNewer()
{
    QFETCH(QByteArray, launcherReply);
    QFETCH(QByteArray, gammaReply);
    MakeLauncher(true);
    FServer->SetQuery("ver=setup.exe", launcherReply);
    FServer->SetQuery("ver=gamma.vok", gammaReply);
    Shown shown;
    AnswerMessage(&shown);
    QVERIFY(RunCheck());
    QCOMPARE(shown.category, QStringLiteral("No updates found"));
    QCOMPARE(shown.text, QStringLiteral("Your software is up to date."));
    // Only the two version queries are made, the launcher first, and nothing is downloaded.
    QCOMPARE(FServer->Requests,
             (QList<QByteArray>{"/cgi-bin/vok.cgi?ver=setup.exe", "/cgi-bin/vok.cgi?ver=gamma.vok"}));
    QCOMPARE(Files(Modules()), QStringList{"gamma.vok"});
}

void TstUpdateChain::newerPluginReplacedWithoutRestart()
{
    MakeLauncher(true, "[Device0]\nPort=COM1:19200,8,N,1\nID=LX-GAMMA\nSerialNo=G1\n"
                       "[LX-GAMMA->SN:G1]\nDescription=Studio Gamma\n");
    // A panel of the old plug-in is open: it must be gone before the library.
    QLabel* row = F->findChild<QLabel*>("lblDesc1");
    // The click opens the device's panel through the loaded gamma plug-in; the fixture counts live
    // panels in an application property.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QVERIFY(F->RowPanel(1));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 1);

    FServer->SetQuery("ver=setup.exe", "1.0.0");
    // Newer only when compared number by number.
    FServer->SetQuery("ver=gamma.vok", "1.0.10");
    ServeSigned("gamma.vok", Gamma(2));
    // The extras reply names gamma.ini. It is fetched as gamma.ini.txt with its own signature and
    // stored as ini/gamma.ini.
    FServer->SetQuery("extras=gamma.vok", "gamma.ini\r\n");
    ServeSigned("gamma.ini.txt", "[Gamma]\r\nPresets=4\r\n");

    Shown shown;
    AnswerMessage(&shown);
    QVERIFY(RunCheck());
    QCOMPARE(shown.category, QStringLiteral("Updates found"));
    QCOMPARE(shown.text, QStringLiteral("Would you like to download updates?\nThis will close down any open devices."));

    // The panel went before its library did; the new code is loaded.
    QCOMPARE(qApp->property("fixturePanelsAliveAtUnload").toInt(), 0);
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 0);
    QVERIFY(!F->RowPanel(1));
    QVERIFY(!F->AnyPanelOpen());
    QCOMPARE(F->DLLList().Count(), 1);
    QCOMPARE(F->DLLList().Item(0)->FileName, QStringLiteral("gamma.vok"));
    // Each edition names itself in its first product, so "GAMMA 2" shows that edition 2's code is
    // the one loaded.
    QCOMPARE(F->DLLList().Item(0)->Products.value(0), QStringLiteral("GAMMA 2"));
    QVERIFY(ReadAll(Modules() + "/gamma.vok") == Gamma(2));
    QCOMPARE(Files(Modules()), QStringList{"gamma.vok"});
    QCOMPARE(ReadAll(FDir + "/ini/gamma.ini"), QByteArray("[Gamma]\r\nPresets=4\r\n"));
    QCOMPARE(Files(FDir + "/ini"), (QStringList{"gamma.ini", "vok.ini"}));
    // The download order is: plug-in, its signature, the extra file, its signature.
    QCOMPARE(FileRequests(), (QList<QByteArray>{"gamma.vok", "gamma.vok.sig", "gamma.ini.txt", "gamma.ini.txt.sig"}));
    QCOMPARE(FUpdates->DownloadDlg()->result(), 1);
    QCOMPARE(FUpdates->DownloadDlg()->LabelMsg->text(), QStringLiteral("Installation complete"));

    // The device opens again, now through the new plug-in.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QVERIFY(F->RowPanel(1));
}

void TstUpdateChain::driverForUnknownModel()
{
    MakeLauncher(false, "[Device0]\nPort=COM1:19200,8,N,1\nID=LX-GAMMA\nSerialNo=G1\n"
                        "[LX-GAMMA->SN:G1]\nDescription=Mystery box\n");
    // The leading space and the trailing CRLF in the reply must be trimmed to leave the name
    // gamma.vok.
    FServer->SetQuery("uid=LX-GAMMA", " gamma.vok\r\n");
    ServeSigned("gamma.vok", Gamma(1));
    // No extra file: the run still completes.
    FServer->SetQuery("extras=gamma.vok", "error");

    Shown shown;
    AnswerMessage(&shown);
    QLabel* row = F->findChild<QLabel*>("lblDesc1");
    // Clicking a row whose unit has no loaded driver brings up the offer, which AnswerMessage
    // accepts with OK.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QCOMPARE(shown.category, QStringLiteral("No driver found."));
    QCOMPARE(shown.text, QStringLiteral("Would you like to download a driver for this unit?"));

    QCOMPARE(FUpdates->DownloadDlg()->result(), 1);
    QCOMPARE(F->DLLList().Count(), 1);
    QVERIFY(F->DLLList().FindModuleByUnitID("LX-GAMMA"));
    QCOMPARE(Files(Modules()), QStringList{"gamma.vok"});
    // The stored description is replaced by the unit name from the new plug-in's unit table.
    QCOMPARE(F->DeviceListFile().ReadDescription("LX-GAMMA", "G1"), QStringLiteral("Gamma Unit"));
    QCOMPARE(row->text(), QStringLiteral("Gamma Unit"));
    // The panel opens on the next click only.
    QVERIFY(!F->RowPanel(1));
    // The uid query comes first and the extras query last, even though it answered "error".
    QCOMPARE(FServer->Requests.first(), QByteArray("/cgi-bin/vok.cgi?uid=LX-GAMMA"));
    QCOMPARE(FServer->Requests.last(), QByteArray("/cgi-bin/vok.cgi?extras=gamma.vok"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QVERIFY(F->RowPanel(1));
}

void TstUpdateChain::refusedDownloadIsDeleted_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tampered file") << "tampered";
    QTest::newRow("missing signature") << "missing";
    QTest::newRow("signed by another key") << "otherkey";
    QTest::newRow("garbage signature") << "garbage";
}

void TstUpdateChain::refusedDownloadIsDeleted()
{
    QFETCH(QString, how);
    MakeLauncher(true);
    FServer->SetQuery("ver=setup.exe", "1.0.0");
    FServer->SetQuery("ver=gamma.vok", "1.0.10");
    FServer->SetQuery("extras=gamma.vok", "error");
    QByteArray data = Gamma(2);
    if (how == "tampered") {
        FServer->SetFile("gamma.vok.sig", FKey.Sign(data));
        // The signature is made first and then the lowest bit of one middle byte is flipped, so
        // the data no longer matches it.
        data[data.size() / 2] = char(data[data.size() / 2] ^ 0x01);
        FServer->SetFile("gamma.vok", data);
    } else if (how == "missing") {
        FServer->SetFile("gamma.vok", data);
    } else if (how == "otherkey") {
        // A fresh key whose public half the launcher never received.
        TestSigningKey other;
        FServer->SetFile("gamma.vok", data);
        FServer->SetFile("gamma.vok.sig", other.Sign(data));
    } else {
        FServer->SetFile("gamma.vok", data);
        FServer->SetFile("gamma.vok.sig", "not a signature");
    }

    Shown shown;
    AnswerMessage(&shown);
    QString line;
    CancelDownloadWhenStopped(&line);
    QVERIFY(RunCheck());
    QCOMPARE(shown.category, QStringLiteral("Updates found"));
    QCOMPARE(line, QStringLiteral("Download could not be verified and was deleted."));
    QCOMPARE(FUpdates->DownloadDlg()->result(), 2);
    // The download is gone; the old plug-in is untouched and still loaded.
    QCOMPARE(Files(Modules()), QStringList{"gamma.vok"});
    QVERIFY(ReadAll(Modules() + "/gamma.vok") == Gamma(1));
    QCOMPARE(F->DLLList().Count(), 1);
    QCOMPARE(F->DLLList().Item(0)->Products.value(0), QStringLiteral("GAMMA 1"));
    // Nothing more is fetched after a refused download.
    QVERIFY(!FServer->Requests.contains("/cgi-bin/vok.cgi?extras=gamma.vok"));
}

void TstUpdateChain::serverFileNameRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Each reply below names a path that leaves the folder, lies under it, is not a .vok, or is an
    // error text.
    QTest::newRow("parent folder") << QByteArray("../gamma.vok");
    QTest::newRow("deeper parent") << QByteArray("../../tmp/gamma.vok");
    QTest::newRow("sub folder") << QByteArray("Modules/gamma.vok");
    QTest::newRow("absolute") << QByteArray("/tmp/gamma.vok");
    QTest::newRow("not a plug-in") << QByteArray("gamma.so");
    QTest::newRow("error") << QByteArray("error: unknown unit");
}

void TstUpdateChain::serverFileNameRefused()
{
    QFETCH(QByteArray, reply);
    MakeLauncher(false, "[Device0]\nID=LX-GAMMA\nSerialNo=G1\n[LX-GAMMA->SN:G1]\nDescription=Mystery box\n");
    FServer->SetQuery("uid=LX-GAMMA", reply);
    // A signed file is served under the refused name as well, so a refusal can only come from the
    // name check.
    ServeSigned(reply, Gamma(1));
    ServeSigned("gamma.vok", Gamma(1));

    Shown shown;
    AnswerMessage(&shown);
    QString line;
    CancelDownloadWhenStopped(&line);
    QLabel* row = F->findChild<QLabel*>("lblDesc1");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QCOMPARE(line, QStringLiteral("No valid driver found."));
    QCOMPARE(FUpdates->DownloadDlg()->result(), 2);
    // Only the uid query is made; no file is requested under any name.
    QCOMPARE(FServer->Requests, QList<QByteArray>{"/cgi-bin/vok.cgi?uid=LX-GAMMA"});
    QVERIFY(Files(Modules()).isEmpty());
    QVERIFY(!QFileInfo::exists(FDir + "/gamma.vok") && !QFileInfo::exists("/tmp/gamma.vok.TMP"));
    QCOMPARE(F->DLLList().Count(), 0);
    QCOMPARE(F->DeviceListFile().ReadDescription("LX-GAMMA", "G1"), QStringLiteral("Mystery box"));
    QCOMPARE(row->text(), QStringLiteral("Mystery box"));
}

void TstUpdateChain::extraFileNameRefused()
{
    MakeLauncher(false, "[Device0]\nID=LX-GAMMA\nSerialNo=G1\n");
    // The device list as written, kept so each round can show it was not overwritten.
    const QByteArray list = ReadAll(FDir + "/ini/vok.ini");
    FServer->SetQuery("uid=LX-GAMMA", "gamma.vok");
    ServeSigned("gamma.vok", Gamma(1));
    // The device list itself, and a way out of the ini folder.
    for (const QByteArray& bad : {QByteArray("vok.ini"), QByteArray("../VokLauncher.ini")}) {
        // Each round starts without the plug-in.
        F->DLLList().UnloadModule("gamma.vok");
        QFile::remove(Modules() + "/gamma.vok");
        FServer->Requests.clear();
        FServer->SetQuery("extras=gamma.vok", bad);
        // The bad name is served signed with ".txt" appended, so only the name check can refuse
        // it.
        ServeSigned(bad + ".txt", "[Device0]\nID=EVIL\n");
        Shown shown;
        AnswerMessage(&shown);
        QString line;
        CancelDownloadWhenStopped(&line);
        // OfferDriver returns false after the dialog is cancelled at its stopped stage.
        QCOMPARE(FUpdates->OfferDriver("LX-GAMMA"), false);
        QCOMPARE(line, QStringLiteral("No valid driver found."));
        // The plug-in itself came and was loaded; the extra file was never asked for.
        QCOMPARE(FileRequests(), (QList<QByteArray>{"gamma.vok", "gamma.vok.sig"}));
        QVERIFY(F->DLLList().FindModuleByUnitID("LX-GAMMA"));
        QCOMPARE(ReadAll(FDir + "/ini/vok.ini"), list);
        // The "../" name did not create a file one folder above ini.
        QVERIFY(!QFileInfo::exists(FDir + "/VokLauncher.ini"));
    }
}

void TstUpdateChain::checkFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("server error for the launcher") << "launcher500";
    QTest::newRow("server error for a plug-in") << "plugin500";
}

void TstUpdateChain::checkFailure()
{
    QFETCH(QString, how);
    MakeLauncher(true);
    FServer->SetQuery("ver=setup.exe", "1.0.0");
    FServer->SetQuery("ver=gamma.vok", "1.0.10");
    if (how == "refused") {
        // The probe takes a free port and closes at once, so connecting to that port just
        // afterwards is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        FUpdates->Settings.ServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    } else if (how == "launcher500") {
        FServer->SetQuery("ver=setup.exe", "Internal Server Error", 500);
    } else {
        FServer->SetQuery("ver=gamma.vok", "Internal Server Error", 500);
    }
    Shown shown;
    AnswerMessage(&shown);
    QVERIFY(RunCheck());
    QCOMPARE(shown.category, QStringLiteral("Connection Error."));
    QCOMPARE(shown.text, QStringLiteral("Connection to the server failed."));
    // Nothing is offered, not even what was already found.
    QVERIFY(FileRequests().isEmpty());
    QVERIFY(ReadAll(Modules() + "/gamma.vok") == Gamma(1));
}

void TstUpdateChain::downloadFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file not on the server") << "missing";
    QTest::newRow("server error for the query") << "query500";
    QTest::newRow("connection refused") << "refused";
}

void TstUpdateChain::downloadFailure()
{
    QFETCH(QString, how);
    MakeLauncher(false, "[Device0]\nID=LX-GAMMA\nSerialNo=G1\n[LX-GAMMA->SN:G1]\nDescription=Mystery box\n");
    FServer->SetQuery("uid=LX-GAMMA", "gamma.vok");
    if (how == "query500") {
        // This replaces the uid reply set above. In the "missing" row the name is returned but no
        // file is routed, so the download gets a 404.
        FServer->SetQuery("uid=LX-GAMMA", "boom", 500);
    } else if (how == "refused") {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        FUpdates->Settings.ServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    }
    Shown shown;
    AnswerMessage(&shown);
    QString line;
    CancelDownloadWhenStopped(&line);
    QCOMPARE(FUpdates->OfferDriver("LX-GAMMA"), false);
    QCOMPARE(line, QStringLiteral("Connection failed."));
    // A partly written download is removed by Cancel.
    QVERIFY(Files(Modules()).isEmpty());
    QCOMPARE(F->DLLList().Count(), 0);
}

void TstUpdateChain::tempFileCannotBeCreated()
{
    MakeLauncher(false);
    // "Modules" is a file: there is no folder to download into.
    const QString blocked = FDir + "/blocked";
    QVERIFY(QDir().mkpath(blocked));
    // A file named Modules sits where the download folder would be, so no folder can be made
    // there.
    QVERIFY(WriteAll(blocked + "/Modules", "not a folder"));
    FUpdates->LauncherFolder = blocked;
    FServer->SetQuery("uid=LX-GAMMA", "gamma.vok");
    ServeSigned("gamma.vok", Gamma(1));
    Shown shown;
    AnswerMessage(&shown);
    QString line;
    CancelDownloadWhenStopped(&line);
    QCOMPARE(FUpdates->OfferDriver("LX-GAMMA"), false);
    QCOMPARE(line, QStringLiteral("Connection failed."));
    // No file request is made, because the failure happens before the download starts.
    QVERIFY(FileRequests().isEmpty());
}

void TstUpdateChain::newPluginThatWillNotLoadIsRolledBack()
{
    MakeLauncher(true);
    FServer->SetQuery("ver=setup.exe", "1.0.0");
    FServer->SetQuery("ver=gamma.vok", "1.0.10");
    // Properly signed, but not a plug-in that loads.
    ServeSigned("gamma.vok", "This is not a shared library.\n");
    Shown shown;
    AnswerMessage(&shown);
    QString line;
    CancelDownloadWhenStopped(&line);
    QVERIFY(RunCheck());
    QCOMPARE(line, QStringLiteral("The driver could not be installed."));
    QVERIFY(ReadAll(Modules() + "/gamma.vok") == Gamma(1));
    QCOMPARE(Files(Modules()), QStringList{"gamma.vok"});
    QCOMPARE(F->DLLList().Count(), 1);
    QCOMPARE(F->DLLList().Item(0)->Products.value(0), QStringLiteral("GAMMA 1"));
}

void TstUpdateChain::launcherInstaller_data()
{
    QTest::addColumn<bool>("signedOk");
    QTest::newRow("signed") << true;
    QTest::newRow("tampered") << false;
}

void TstUpdateChain::launcherInstaller()
{
    QFETCH(bool, signedOk);
    MakeLauncher(true);
    FServer->SetQuery("ver=setup.exe", "1.0.1");
    // Gamma reports the same version, so only the launcher is newer.
    FServer->SetQuery("ver=gamma.vok", "1.0.2");
    const QByteArray setup = "MZ installer bytes";
    FServer->SetFile("setup.exe", setup);
    // In the tampered row the signature covers setup plus "!", so it does not match what is
    // served.
    FServer->SetFile("setup.exe.sig", FKey.Sign(signedOk ? setup : setup + "!"));

    Shown found;
    AnswerMessage(&found);
    QString line;
    Shown last;
    if (!signedOk) {
        // Only the refused row stops in the dialog; in the signed row the installer runs and the
        // launcher closes.
        CancelDownloadWhenStopped(&line);
    }
    QSignalSpy finished(FUpdates, &TUpdateCenter::CheckFinished);
    F->Checkforupdates1Click();
    if (!signedOk) {
        // After the refused installer the check goes on with the plug-ins.
        QVERIFY(QTest::qWaitFor([&] { return !line.isEmpty(); }, 60000));
        // The second box, "No updates found", appears only after the refusal, so its handler is
        // registered once the status line has been recorded.
        AnswerMessage(&last);
    }
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0; }, 60000));
    QCOMPARE(found.category, QStringLiteral("Update found"));
    QCOMPARE(found.text, QStringLiteral("There is a newer version of Vok Launcher. Would you like to download it?"));
    if (signedOk) {
        // The installer is saved as setup.exe in the launcher folder and run once, and the
        // launcher is asked to close once.
        QCOMPARE(FInstallerRuns, QStringList{FDir + "/setup.exe"});
        QCOMPARE(ReadAll(FDir + "/setup.exe"), setup);
        QCOMPARE(FLauncherCloses, 1);
        // The check went no further.
        QVERIFY(!FServer->Requests.contains("/cgi-bin/vok.cgi?ver=gamma.vok"));
    } else {
        QCOMPARE(line, QStringLiteral("Download could not be verified and was deleted."));
        QVERIFY(FInstallerRuns.isEmpty());
        QCOMPARE(FLauncherCloses, 0);
        QVERIFY(!QFileInfo::exists(FDir + "/setup.exe"));
        QVERIFY(!QFileInfo::exists(FDir + "/setup.TMP"));
        QCOMPARE(last.category, QStringLiteral("No updates found"));
    }
}

void TstUpdateChain::versionDialog()
{
    MakeLauncher(true);
    // Another plug-in from a second folder, whose server reply fails.
    const QString other = FDir + "/other";
    QVERIFY(QDir().mkpath(other));
    QVERIFY(WriteAll(other + "/delta.vok", Gamma(2)));
    QVERIFY(SetCurrentFolder(other));
    // A copy of edition 2 is loaded from another folder under the name delta.vok.
    QVERIFY(F->DLLList().LoadModule("delta.vok"));
    // The versions are read from the plug-ins' own files, wherever the
    // current folder is.
    QVERIFY(SetCurrentFolder(FDir));
    // No route exists for ver=delta.vok, so that query gets a 404.
    FServer->SetQuery("ver=gamma.vok", "1.0.10\r\n");

    QAction* about = F->findChild<QAction*>("About1");
    QVERIFY(about);
    about->trigger();
    TVersionDlg* dlg = FUpdates->VersionDlg();
    QVERIFY(dlg->isVisible());
    QSignalSpy fetched(dlg, &TVersionDlg::VersionsFetched);
    // The spy is created after the trigger, so the wait happens only while a fetch is still
    // running.
    QVERIFY(dlg->Fetching() ? fetched.wait(30000) : true);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Vok 2 Launcher V1.0.0"));
    QCOMPARE(dlg->StatusLabel->text(), QString());

    QTreeWidget* list = dlg->ListView;
    // Three products for each of the two plug-ins gives six rows. Only a plug-in's first row
    // carries its file name and version.
    QCOMPARE(list->topLevelItemCount(), 6);
    auto cell = [list](int row, int col) { return list->topLevelItem(row)->text(col); };
    auto bold = [list](int row) { return list->topLevelItem(row)->font(TVersionDlg::colCurrent).bold(); };
    // Most recently loaded first: delta (edition 2), then gamma.
    QCOMPARE(cell(0, 0), QStringLiteral("delta.vok"));
    QCOMPARE(cell(0, 1), QStringLiteral("1.0.10"));
    QCOMPARE(cell(0, 2), QStringLiteral("GAMMA 2"));
    QCOMPARE(cell(0, 3), QString());   // 404: left empty
    QVERIFY(!bold(0));
    QCOMPARE(cell(1, 0), QString());
    QCOMPARE(cell(1, 2), QStringLiteral("GAMMA Rack"));
    QCOMPARE(cell(3, 0), QStringLiteral("gamma.vok"));
    QCOMPARE(cell(3, 1), QStringLiteral("1.0.2"));
    QCOMPARE(cell(3, 3), QStringLiteral("1.0.10"));
    QVERIFY(bold(3));   // 1.0.10 is newer than 1.0.2
    QCOMPARE(cell(4, 3), QString());
    QCOMPARE(cell(5, 2), QStringLiteral("GAMMA Desk"));
    QCOMPARE(FServer->Requests,
             (QList<QByteArray>{"/cgi-bin/vok.cgi?ver=delta.vok", "/cgi-bin/vok.cgi?ver=gamma.vok"}));

    // Shown again with the server at the same version: not bold.
    FServer->Requests.clear();
    FServer->SetQuery("ver=gamma.vok", "1.0.2");
    about->trigger();
    QVERIFY(dlg->Fetching() ? fetched.wait(30000) : true);
    QCOMPARE(cell(3, 3), QStringLiteral("1.0.2"));
    QVERIFY(!bold(3));
    // Showing the dialog again fetches both versions anew.
    QCOMPARE(FServer->Requests.size(), 2);
    dlg->close();
}

void TstUpdateChain::versionDialogWithoutPlugins()
{
    MakeLauncher(false);
    F->About1Click();
    TVersionDlg* dlg = FUpdates->VersionDlg();
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->ListView->topLevelItemCount(), 0);
    // With no plug-ins no fetch starts, and the 100 ms wait shows that no request follows.
    QVERIFY(!dlg->Fetching());
    QTest::qWait(100);
    QVERIFY(FServer->Requests.isEmpty());
    dlg->close();
}

void TstUpdateChain::screenshots()
{
    const QString out = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // Runs only when an output folder is given, and it only saves images.
    if (out.isEmpty())
        QSKIP("VOK_SCREENSHOT_DIR not set");
    QVERIFY(QDir().mkpath(out));
    MakeLauncher(true);
    FServer->SetQuery("ver=gamma.vok", "1.0.10");

    TDownloadDlg* dlg = FUpdates->DownloadDlg();
    dlg->SetServerUrl("https://www.quarvel.com");
    dlg->StartDownload(TDownloadDlg::dmPlugin, "gamma.vok");
    // The stages and progress are set by hand for the pictures rather than reached through a real
    // download.
    dlg->ShowStage(TDownloadDlg::stDownloading);
    dlg->ProgressBar->setRange(0, 1000);
    dlg->ProgressBar->setValue(620);
    dlg->LabelSpeed->setText("184.25 KB/s");
    QVERIFY(dlg->grab().save(out + "/download-dialog.png"));
    dlg->ShowStage(TDownloadDlg::stNotVerified);
    QVERIFY(dlg->grab().save(out + "/download-dialog-refused.png"));

    F->About1Click();
    TVersionDlg* versions = FUpdates->VersionDlg();
    QSignalSpy fetched(versions, &TVersionDlg::VersionsFetched);
    QVERIFY(versions->Fetching() ? fetched.wait(30000) : true);
    QVERIFY(versions->grab().save(out + "/version-dialog.png"));
    versions->close();
}

VOK_TEST_MAIN(TstUpdateChain)
} // namespace tst_update_chain

#include "tst_update_chain.moc"
