#pragma once
// The launcher's update check ("Check for Updates"), the driver download
// offered for a unit no plug-in serves, and the version dialog ("Version
// Information"), hung under the main window as one object.
//
// The check asks the update server for the current version of the launcher
// ("setup.exe") and then of every loaded plug-in, one request after the
// other, compares number by number, and offers what is newer: a newer
// launcher through its installer, newer plug-ins by replacing them without
// a restart (after closing every open panel). It knows the main window as
// its TLauncherHost.
#include <QObject>
#include <QStringList>

#include <functional>

#include "launcher/updatecore.h"

class TDownloadDlg;
struct TLauncherHost;
class TNMHTTP;
class TVersionDlg;

class TUpdateCenter : public QObject {
    Q_OBJECT
public:
    // The one of launcher, made on first use.
    static TUpdateCenter* Of(TLauncherHost* launcher);
    explicit TUpdateCenter(TLauncherHost* launcher);
    ~TUpdateCenter() override;

    // Read from the settings store when made; may be changed before a run.
    TUpdateSettings Settings;
    // The launcher's folder (installer, "Modules", "INI") and its program
    // file (whose version is compared); the running program's by default.
    QString LauncherFolder;
    QString LauncherFile;

    // Closes every open panel and makes sure none is left, so that a
    // plug-in's library can go. Set by the main window.
    std::function<void()> UnloadPanels;
    // Starts the verified installer; the desktop's shell by default.
    std::function<bool(const QString& path)> RunInstaller;
    // Ends the launcher (after starting the installer); closes the main
    // window by default.
    std::function<void()> CloseLauncher;

    TDownloadDlg* DownloadDlg();
    TVersionDlg* VersionDlg();

    // "Check for Updates".
    void CheckForUpdates();
    // "Version Information": fills the version dialog and shows it.
    void ShowVersions();
    // A unit whose model no plug-in serves: offers the driver download and
    // runs it; true when a driver was installed.
    bool OfferDriver(const QString& unitID);

    // The check's state.
    QStringList UpdateList;
    int UpdateIndex = -1;
    bool LauncherPending = false;
    bool Checking() const { return FChecking; }
    TNMHTTP* http = nullptr;

    void RequestVersion(const QString& fileName);
    void httpSuccess();
    void httpFailure();
    void httpConnectionFailed();

signals:
    // The check ended, whichever way.
    void CheckFinished();

private:
    void ApplySettings(TDownloadDlg* dlg);
    void EndCheck();
    int Message(const QString& category, const QString& text, qint32 flags);

    TLauncherHost* FLauncher;
    TDownloadDlg* FDownloadDlg = nullptr;
    TVersionDlg* FVersionDlg = nullptr;
    bool FChecking = false;
};
