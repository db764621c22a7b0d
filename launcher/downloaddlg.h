#pragma once
// "Software Update": fetches a driver for a unit ID no plug-in serves, a
// newer copy of a loaded plug-in, or the launcher's installer, from the
// update server, and puts it in place. Run modally after StartDownload.
//
// Files go only into the launcher's folder (the installer), its "Modules"
// folder (plug-ins) and its "INI" folder (a plug-in's extra data file),
// written under a temporary name. Each download is checked against its
// detached signature (the same address + ".sig") before it gets its final
// name; one that fails is deleted and nothing is loaded or run. A plug-in
// that is loaded is replaced by unloading it, swapping the file in one step
// and loading the new one; when the new one does not load, the old file is
// put back and loaded again.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class SkinnedWindow;
class TNMHTTP;
class TVokDLLList;
class TzcFancyButton;

class TDownloadDlg : public QDialog {
    Q_OBJECT
public:
    enum TDownloadMode { dmDriver = 0, dmPlugin = 1, dmInstaller = 2 };
    enum TDownloadState {
        dsIdle = 0,
        dsQueryDriver = 1,     // asked which plug-in serves the unit ID
        dsQueryExtras = 2,     // asked which extra file goes with a plug-in
        dsFetchInstaller = 3,  // a file is being downloaded ...
        dsFetchPlugin = 4,
        dsFetchExtra = 5,
    };
    // The status lines; 0 to 7 as the dialog always had them, 8 and 9 for
    // a download that failed its check and a driver that would not load.
    enum TStage {
        stReset = 0, stContacting = 1, stNoDriver = 2, stDownloading = 3, stProgress = 4,
        stInstalling = 5, stComplete = 6, stConnectionFailed = 7, stNotVerified = 8, stLoadFailed = 9,
    };

    explicit TDownloadDlg(TVokDLLList* modules, QWidget* owner = nullptr);
    ~TDownloadDlg() override;

    // The update server, the key downloads are signed with (raw 32 bytes)
    // and the launcher's folder; set before StartDownload.
    void SetServerUrl(const QString& url) { FServerUrl = url; }
    QString ServerUrl() const { return FServerUrl; }
    void SetPublicKey(const QByteArray& key) { FPublicKey = key; }
    void SetLauncherFolder(const QString& folder) { FLauncherFolder = folder; }
    QString LauncherFolder() const { return FLauncherFolder; }
    // Runs before a loaded plug-in is unloaded: nothing of its code may be
    // in use any more (its panels closed and gone).
    std::function<void()> BeforeUnload;

    // Prepares a run: mode dmDriver with a unit ID, dmPlugin and dmInstaller
    // with a file name. Then run the dialog modally: OK when the work
    // completed ("Installation complete"), Cancel when the user cancelled.
    void StartDownload(int mode, const QString& text);

    int Mode = dmDriver;
    int State = dsIdle;
    QString WantedUnitID;
    QString FinalName;
    QString TempName;
    int Ticks = 0;
    qint64 BytesReceived = 0;
    int Stage() const { return FStage; }
    // Where the last file went (absolute path), empty before.
    QString InstalledPath() const { return FInstalledPath; }

    void ShowStage(int n);

    // Components, named as their objectNames.
    QLabel* FormImage = nullptr;
    QLabel* CaptionLabel = nullptr;
    QLabel* LabelMsg = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelSpeed = nullptr;
    TzcFancyButton* OKBtn = nullptr;      // modal result OK
    TzcFancyButton* CancelBtn = nullptr;  // modal result Cancel
    QTimer* Timer = nullptr;
    TNMHTTP* http = nullptr;
    SkinnedWindow* Skin = nullptr;

    // Handlers.
    void TimerTimer();
    void CancelBtnClick();
    void httpSuccess();
    void httpFailure();
    void httpConnectionFailed();
    void httpPacketRecvd();

public slots:
    // The window manager's close acts as Cancel while Cancel is enabled.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;   // FormShow

private:
    void BeginFileTransfer();
    void FinishTransfer();
    void Request(const QUrl& url);
    void FileArrived();
    void SignatureArrived(const QByteArray& signature);
    void Refuse(int stage);
    void InstallPlugin(const QString& tempPath);
    void InstallFile(const QString& tempPath);
    void Complete();
    QString TargetFolder() const;
    QString FileRequestName() const;

    TVokDLLList* FModules;
    QString FServerUrl;
    QByteArray FPublicKey;
    QString FLauncherFolder;
    QString FFolder;          // folder of the running transfer
    QString FInstalledPath;
    bool FAwaitingSignature = false;
    int FStage = stReset;
};
