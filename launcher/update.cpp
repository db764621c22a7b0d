/*
 * Runs the launcher's update check, driver offer and version dialog from one object parented to
 * the main window. CheckForUpdates asks the server for the launcher installer's version. Each
 * httpSuccess compares the reply with the installed version and requests the next plug-in's
 * version, walking UpdateIndex through the plug-in list, so the HTTP replies drive the whole
 * check. Newer plug-ins collect in UpdateList and are downloaded one after another at the end.
 * FChecking makes the HTTP handlers ignore replies that arrive outside a check, and CheckFinished
 * is emitted on every way out.
 */
#include "launcher/update.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "framework/messagedialog/messagefrm.h"
#include "launcher/downloaddlg.h"
#include "launcher/launcherhost.h"
#include "launcher/versiondlg.h"
#include "launcher/vokdlllist.h"
#include "platform/net/http.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/files.h"
#include "platform/windows/shell.h"

namespace {
const QString kLauncherSetup = QStringLiteral("setup.exe");
}

TUpdateCenter* TUpdateCenter::Of(TLauncherHost* launcher)
{
    // Only the window's direct children are searched, so the main window reuses one update centre
    // instead of making a new one.
    if (auto* existing = launcher->Window->findChild<TUpdateCenter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TUpdateCenter(launcher);
}

TUpdateCenter::TUpdateCenter(TLauncherHost* launcher)
    : QObject(launcher->Window)
    , Settings(TUpdateSettings::Load())
    , LauncherFolder(QCoreApplication::applicationDirPath())
    , LauncherFile(QCoreApplication::applicationFilePath())
    , FLauncher(launcher)
{
    setObjectName(QStringLiteral("UpdateCenter"));
    RunInstaller = [](const QString& path) { return ShellOpen(path); };
    CloseLauncher = [window = launcher->Window] { window->close(); };
    http = new TNMHTTP(this);
    http->setObjectName(QStringLiteral("http"));
    connect(http, &TNMHTTP::OnSuccess, this, &TUpdateCenter::httpSuccess);
    connect(http, &TNMHTTP::OnFailure, this, &TUpdateCenter::httpFailure);
    connect(http, &TNMHTTP::OnConnectionFailed, this, &TUpdateCenter::httpConnectionFailed);
}

TUpdateCenter::~TUpdateCenter()
{
    delete FDownloadDlg;
    delete FVersionDlg;
}

TDownloadDlg* TUpdateCenter::DownloadDlg()
{
    if (!FDownloadDlg)
        FDownloadDlg = new TDownloadDlg(FLauncher->Plugins, FLauncher->Window);
    return FDownloadDlg;
}

TVersionDlg* TUpdateCenter::VersionDlg()
{
    if (!FVersionDlg)
        FVersionDlg = new TVersionDlg(FLauncher->Window);
    return FVersionDlg;
}

void TUpdateCenter::ApplySettings(TDownloadDlg* dlg)
{
    dlg->SetServerUrl(Settings.ServerUrl);
    dlg->SetPublicKey(Settings.PublicKey);
    dlg->SetLauncherFolder(LauncherFolder);
    // The hook reads UnloadPanels when it is called, so a hook set after this point still applies.
    dlg->BeforeUnload = [this] {
        if (UnloadPanels)
            UnloadPanels();
    };
}

int TUpdateCenter::Message(const QString& category, const QString& text, qint32 flags)
{
    return FLauncher->Messages->Execute(category, text, flags);
}

// ---------------------------------------------------------------------------
// The check

void TUpdateCenter::CheckForUpdates()
{
    UpdateList.clear();
    UpdateIndex = -1;
    // LauncherPending marks the next reply as the installer's. UpdateIndex starts at -1 so that
    // the first increment selects plug-in 0.
    LauncherPending = true;
    FChecking = true;
    RequestVersion(kLauncherSetup);
}

void TUpdateCenter::RequestVersion(const QString& fileName)
{
    // An empty name has nothing to ask for, so the check ends here without a request.
    if (fileName.isEmpty()) {
        EndCheck();
        return;
    }
    if (http->Connected())
        http->Disconnect();
    http->Get(VersionRequestUrl(Settings.ServerUrl, fileName));
}

void TUpdateCenter::httpSuccess()
{
    if (!FChecking)
        return;
    const QString body = http->Body();
    // A reply containing "error" counts as no update for that file, and the walk still moves on to
    // the next one.
    if (!body.contains(QLatin1String("error"))) {
        if (LauncherPending) {
            const QString installed = GetFileVersionText(LauncherFile);
            // Only a reply that parses as a higher version asks the user, and only a message-box
            // result of 1 counts as acceptance.
            if (IsNewerVersion(installed, body)
                && Message(QStringLiteral("Update found"),
                           QStringLiteral("There is a newer version of Vok Launcher. Would you like to download it?"),
                           TMessageFrm::mfInformation | TMessageFrm::mfOK | TMessageFrm::mfCancel)
                       == 1) {
                TDownloadDlg* dlg = DownloadDlg();
                ApplySettings(dlg);
                dlg->StartDownload(TDownloadDlg::dmInstaller, kLauncherSetup);
                // A cancelled or failed download falls through, and the plug-in walk goes on as
                // though no launcher update had been found.
                if (dlg->exec() == 1) {
                    // Only a verified installer ever gets its final name.
                    FChecking = false;
                    SetCurrentFolder(LauncherFolder);
                    const QString setup = dlg->InstalledPath();
                    emit CheckFinished();
                    // The launcher closes only if the installer actually started; CheckFinished
                    // has already been emitted by then.
                    if (RunInstaller && RunInstaller(setup) && CloseLauncher)
                        CloseLauncher();
                    return;
                }
            }
        } else if (TVokDLLInfo* r = FLauncher->Plugins->Item(UpdateIndex)) {
            // The installed version is read from the file the plug-in was
            // loaded from, whatever the current folder is.
            if (IsNewerVersion(GetFileVersionText(r->Path), body))
                UpdateList.append(r->FileName);
        }
    }
    LauncherPending = false;
    // With 3 plug-ins, the launcher's reply moves UpdateIndex from -1 to 0 and plug-in 0 is
    // requested; after plug-in 2's reply it reaches 3 and the check ends.
    ++UpdateIndex;
    if (UpdateIndex < FLauncher->Plugins->Count()) {
        RequestVersion(FLauncher->Plugins->Item(UpdateIndex)->FileName);
        return;
    }

    // The check ends here.
    FChecking = false;
    const QStringList updates = UpdateList;
    UpdateList.clear();
    if (!updates.isEmpty()) {
        if (Message(QStringLiteral("Updates found"),
                    QStringLiteral("Would you like to download updates?\nThis will close down any open devices."),
                    TMessageFrm::mfInformation | TMessageFrm::mfOK | TMessageFrm::mfCancel)
            == 1) {
            // Panels are closed once, before all the downloads, because a plug-in's library must
            // be unloaded before it can be replaced.
            if (UnloadPanels)
                UnloadPanels();
            TDownloadDlg* dlg = DownloadDlg();
            for (const QString& name : updates) {
                ApplySettings(dlg);
                dlg->StartDownload(TDownloadDlg::dmPlugin, name);
                dlg->exec();
            }
        }
    } else {
        Message(QStringLiteral("No updates found"), QStringLiteral("Your software is up to date."),
                TMessageFrm::mfInformation | TMessageFrm::mfOK);
    }
    emit CheckFinished();
}

void TUpdateCenter::httpFailure()
{
    // Failures that arrive after the check has ended, or that arrive twice, are ignored.
    if (!FChecking)
        return;
    FChecking = false;
    UpdateList.clear();
    Message(QStringLiteral("Connection Error."), QStringLiteral("Connection to the server failed."),
            TMessageFrm::mfExclamation | TMessageFrm::mfOK);
    emit CheckFinished();
}

void TUpdateCenter::httpConnectionFailed()
{
    httpFailure();
}

void TUpdateCenter::EndCheck()
{
    FChecking = false;
    UpdateList.clear();
    emit CheckFinished();
}

// ---------------------------------------------------------------------------
// Driver download and version dialog

bool TUpdateCenter::OfferDriver(const QString& unitID)
{
    if (Message(QStringLiteral("No driver found."), QStringLiteral("Would you like to download a driver for this unit?"),
                TMessageFrm::mfExclamation | TMessageFrm::mfOK | TMessageFrm::mfCancel)
        != 1)
        return false;
    TDownloadDlg* dlg = DownloadDlg();
    ApplySettings(dlg);
    dlg->StartDownload(TDownloadDlg::dmDriver, unitID);
    // True only when the dialog ends with 1; a declined offer returns false without opening the
    // dialog.
    return dlg->exec() == 1;
}

void TUpdateCenter::ShowVersions()
{
    TVersionDlg* dlg = VersionDlg();
    dlg->SetServerUrl(Settings.ServerUrl);
    // Refilled on every call with the plug-in list and the launcher's own version.
    dlg->Fill(*FLauncher->Plugins, GetFileVersionText(LauncherFile));
    if (dlg->isVisible()) {
        // Refilled while open: ask again for the new rows.
        dlg->RowCounter = 0;
        dlg->FetchVersions();
        dlg->raise();
    } else {
        dlg->show();
    }
}
