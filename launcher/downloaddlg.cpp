/*
 * Runs one update as a state machine driven by a 500 ms timer and the HTTP component's events.
 * StartDownload resets the state, showing the dialog starts the timer, and the first tick either
 * fetches a file at once or, for a driver, first asks the server which plug-in serves the unit ID.
 * Every file goes into a ".TMP" file in its target folder, and its signature is then fetched from
 * the same address. A verified plug-in is swapped in with a backup and loaded, and then the extras
 * query runs; any other file is just renamed into place. State, FAwaitingSignature, FFolder,
 * TempName and FinalName carry the run between the handlers.
 */
#include "launcher/downloaddlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "launcher/updatecore.h"
#include "launcher/verify.h"
#include "launcher/vokdlllist.h"
#include "platform/net/http.h"
#include "platform/windows/files.h"

namespace {

// These are subfolders of the launcher folder, looked up through SubFolderNoCase in TargetFolder:
// plug-ins go to the first, extra files to the second.
const QString kModulesFolder = QStringLiteral("Modules");
const QString kIniFolder = QStringLiteral("INI");
// This is the extension ServerFileName looks for in the driver query's reply.
const QString kPluginExtension = QStringLiteral(".vok");
// The launcher's fixed data files; an extra file of a plug-in must not be
// one of them (the device list above all).
const QString kExtraExtension = QStringLiteral(".ini");
const QString kDeviceListName = QStringLiteral("vok.ini");

// The name with its extension replaced by ".TMP".
QString TempNameOf(const QString& name)
{
    // Only a dot after the first character counts: "a.b.vok" becomes "a.b.TMP", while ".vok" and
    // "driver" get the suffix appended whole, as ".vok.TMP" and "driver.TMP".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".TMP");
}

// Puts from in the place of to in one step, replacing a file there.
bool ReplaceFile(const QString& from, const QString& to)
{
    // The error_code overload reports failure in ec instead of throwing, and
    // std::filesystem::rename replaces an existing target file, so callers need not remove it
    // first.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

} // namespace

// Builds the skinned controls at fixed positions and wires the timer and HTTP events. The server
// URL is the settings default until SetServerUrl replaces it.
TDownloadDlg::TDownloadDlg(TVokDLLList* modules, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , FModules(modules)
    , FServerUrl(TUpdateSettings::DefaultServerUrl())
{
    setObjectName(QStringLiteral("DownloadDlg"));
    setWindowTitle(QStringLiteral("Software Update"));
    setFixedSize(472, 222);
    setFont(SkinArt::Font(11, false));

    FormImage = SkinnedWindow::MakeFormImage(this, SkinArt::DialogPicture({435, 164}, {{14, 30, 407, 91}}));

    CaptionLabel = SkinnedWindow::MakeCaptionLabel(this, QStringLiteral("Software Update"));

    // The status names the file and the server: a line too long for the
    // dialog ends in "…" and shows whole as the label's tool tip.
    {
        auto* msg = new TzBigLabel(this);
        msg->setObjectName(QStringLiteral("LabelMsg"));
        msg->SetAutoSize(false);
        msg->SetShowAccelChar(false);
        msg->SetTransparent(true);
        msg->setTextFormat(Qt::PlainText);
        msg->setGeometry(67, 72, 340, 15);
        LabelMsg = msg;
    }

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(64, 88, 297, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);

    LabelSpeed = new QLabel(this);
    LabelSpeed->setObjectName(QStringLiteral("LabelSpeed"));
    LabelSpeed->setGeometry(67, 106, 200, 14);
    LabelSpeed->setTextFormat(Qt::PlainText);
    LabelSpeed->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* l : {LabelMsg, LabelSpeed})
        SkinArt::SetTextColor(l, SkinArt::InkColor());

    OKBtn = SkinnedWindow::MakeDialogButton(this, "OKBtn", QStringLiteral("OK"), {20, 124, 23, 23},
                                            SkinArt::Glyph::Ok, 1);
    CancelBtn = SkinnedWindow::MakeDialogButton(this, "CancelBtn", QStringLiteral("Cancel"), {392, 124, 23, 23},
                                                SkinArt::Glyph::Cancel, 0);
    // Cancel first cleans up, then ends the dialog.
    connect(CancelBtn, &SkinButtonBase::clicked, this, [this] {
        CancelBtnClick();
        // Cancel ends the modal run with result 2; Complete uses 1.
        done(2);
    });

    // One timer serves two purposes: its first tick in dsIdle starts the work, and later ticks
    // drive the speed line during a transfer.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TDownloadDlg::TimerTimer);

    http = new TNMHTTP(this);
    http->setObjectName(QStringLiteral("http"));
    connect(http, &TNMHTTP::OnSuccess, this, &TDownloadDlg::httpSuccess);
    connect(http, &TNMHTTP::OnFailure, this, &TDownloadDlg::httpFailure);
    connect(http, &TNMHTTP::OnConnectionFailed, this, &TDownloadDlg::httpConnectionFailed);
    connect(http, &TNMHTTP::OnPacketRecvd, this, &TDownloadDlg::httpPacketRecvd);

    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->Reshape();
    ShowStage(stReset);
}

TDownloadDlg::~TDownloadDlg() = default;

// Clears everything a previous run left (the request, the timer, the signature flag and the
// paths), so the dialog can be reused. The work only begins when the dialog is shown. In driver
// mode FinalName stays empty until the server names the plug-in.
void TDownloadDlg::StartDownload(int mode, const QString& text)
{
    http->Abort();
    Timer->stop();
    Mode = mode;
    State = dsIdle;
    FAwaitingSignature = false;
    FInstalledPath.clear();
    TempName.clear();
    FFolder.clear();
    if (mode == dmDriver) {
        FinalName.clear();
        WantedUnitID = text;
    } else {
        FinalName = text;
    }
    ShowStage(stReset);
}

void TDownloadDlg::showEvent(QShowEvent* event)
{
    // The skin has placed the dialog over the launcher by now.
    QDialog::showEvent(event);
    // The work begins at the first tick.
    Timer->start();
}

// In dsIdle the tick is a one-shot start: the timer stops and Mode picks the first step, and
// BeginFileTransfer restarts it. During either query a tick only stops the timer. Otherwise each
// tick adds one to Ticks, which SpeedText pairs with the byte count.
void TDownloadDlg::TimerTimer()
{
    switch (State) {
    case dsIdle:
        Timer->stop();
        if (Mode == dmPlugin) {
            State = dsFetchPlugin;
            BeginFileTransfer();
        } else if (Mode == dmInstaller) {
            State = dsFetchInstaller;
            BeginFileTransfer();
        } else {
            ShowStage(stContacting);
            State = dsQueryDriver;
            // The query's reply is read with Body() in httpSuccess, so no file is set to receive
            // it.
            http->Disconnect();
            http->SetInputFile(QString());
            Request(DriverRequestUrl(FServerUrl, WantedUnitID));
        }
        break;
    case dsQueryDriver:
    case dsQueryExtras:
        Timer->stop();
        break;
    default:
        ++Ticks;
        LabelSpeed->setText(SpeedText(BytesReceived, Ticks));
        break;
    }
}

void TDownloadDlg::Request(const QUrl& url)
{
    // A request that cannot start reports its failure through the events.
    http->Get(url);
}

// This reads State, so State must be set before BeginFileTransfer calls it. dsFetchInstaller falls
// through to the launcher folder itself.
QString TDownloadDlg::TargetFolder() const
{
    if (State == dsFetchPlugin)
        return SubFolderNoCase(FLauncherFolder, kModulesFolder);
    if (State == dsFetchExtra)
        return SubFolderNoCase(FLauncherFolder, kIniFolder);
    return QDir(FLauncherFolder).absolutePath();
}

// Extra files are requested with ".txt" appended ("unit.ini" is fetched as "unit.ini.txt") but
// saved under FinalName. The signature address is built from the same name.
QString TDownloadDlg::FileRequestName() const
{
    return State == dsFetchExtra ? FinalName + QStringLiteral(".txt") : FinalName;
}

void TDownloadDlg::BeginFileTransfer()
{
    FFolder = TargetFolder();
    TempName = TempNameOf(FinalName);
    // When TargetFolder gives no folder, the path stays empty and the check below reports a failed
    // connection.
    const QString tempPath = FFolder.isEmpty() ? QString() : QDir(FFolder).absoluteFilePath(TempName);
    // The folder the download goes to becomes the current folder, as it
    // always has; plug-ins are loaded from there.
    if (!FFolder.isEmpty())
        SetCurrentFolder(FFolder);
    // Opening with Truncate creates or empties the temporary file, which proves it can be written
    // before any request is sent.
    QFile probe(tempPath);
    if (tempPath.isEmpty() || !probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Without a file to write into nothing can be fetched: say so rather
        // than leave the dialog waiting.
        Timer->stop();
        ShowStage(stConnectionFailed);
        return;
    }
    probe.close();
    // The counters and the timer restart here so the speed line measures only this file.
    Ticks = 0;
    BytesReceived = 0;
    FAwaitingSignature = false;
    Timer->start();
    // The downloaded bytes are written into the temporary file rather than kept as the body.
    http->SetInputFile(tempPath);
    ShowStage(stDownloading);
    http->Disconnect();
    // When the request cannot even start, the empty file the probe left is removed.
    if (!http->Get(DownloadUrl(FServerUrl, FileRequestName())))
        DeleteFile(tempPath);
}

void TDownloadDlg::httpPacketRecvd()
{
    // Packets of the signature request are not counted, so the bar keeps the file's final figures.
    if ((State == dsFetchInstaller || State == dsFetchPlugin || State == dsFetchExtra) && !FAwaitingSignature) {
        BytesReceived = http->BytesRecvd();
        ShowStage(stProgress);
    }
}

// Detaching the file makes the signature reply arrive as BodyBytes. stInstalling disables Cancel,
// so neither Cancel nor the window's close can interrupt the check and the install until a later
// stage enables it again. repaint shows the status before the synchronous work that follows.
void TDownloadDlg::FinishTransfer()
{
    http->SetInputFile(QString());
    Timer->stop();
    ShowStage(stInstalling);
    repaint();
}

void TDownloadDlg::httpSuccess()
{
    switch (State) {
    case dsQueryDriver: {
        const QString reply = http->Body();
        // A reply with "error" anywhere in it counts as no driver.
        const QString name = reply.contains(QLatin1String("error")) ? QString()
                                                                     : ServerFileName(reply, kPluginExtension);
        if (name.isEmpty()) {
            ShowStage(stNoDriver);
            return;
        }
        // State changes before BeginFileTransfer, so the file goes to the plug-in folder.
        FinalName = name;
        State = dsFetchPlugin;
        BeginFileTransfer();
        return;
    }
    case dsQueryExtras: {
        const QString reply = http->Body();
        if (reply.contains(QLatin1String("error"))) {
            // The plug-in is in place and loaded; there is just no extra
            // file for it.
            Complete();
            return;
        }
        const QString name = ServerFileName(reply, kExtraExtension);
        // The device list's name is refused regardless of case, so a server reply can never
        // overwrite it.
        if (name.isEmpty() || name.compare(kDeviceListName, Qt::CaseInsensitive) == 0) {
            ShowStage(stNoDriver);
            return;
        }
        FinalName = name;
        State = dsFetchExtra;
        BeginFileTransfer();
        return;
    }
    case dsFetchInstaller:
    case dsFetchPlugin:
    case dsFetchExtra:
        // The same success event ends both the file and its signature; FAwaitingSignature tells
        // them apart.
        if (FAwaitingSignature)
            SignatureArrived(http->BodyBytes());
        else
            FileArrived();
        return;
    default:
        return;
    }
}

void TDownloadDlg::FileArrived()
{
    FinishTransfer();
    // The signature sits beside the file on the server.
    FAwaitingSignature = true;
    http->Disconnect();
    // The signature address is derived from the very address the file came from.
    Request(SignatureUrl(DownloadUrl(FServerUrl, FileRequestName())));
}

// Deletes the temporary file and shows the stage. Every stage passed here enables Cancel again,
// after stInstalling had disabled it.
void TDownloadDlg::Refuse(int stage)
{
    DeleteFile(QDir(FFolder).absoluteFilePath(TempName));
    FAwaitingSignature = false;
    Timer->stop();
    ShowStage(stage);
}

void TDownloadDlg::SignatureArrived(const QByteArray& signature)
{
    // The flag is cleared first, so a later failure event is not taken for a missing signature.
    FAwaitingSignature = false;
    const QString tempPath = QDir(FFolder).absoluteFilePath(TempName);
    if (!VerifyFileSignature(tempPath, signature, FPublicKey)) {
        Refuse(stNotVerified);
        return;
    }
    // Plug-ins need unloading and reloading; the installer and extra files are only renamed into
    // place.
    if (State == dsFetchPlugin)
        InstallPlugin(tempPath);
    else
        InstallFile(tempPath);
}

void TDownloadDlg::InstallPlugin(const QString& tempPath)
{
    // Loaded modules are matched on the lower-case name.
    const QString fileName = FinalName.toLower();
    TVokDLLInfo* loaded = nullptr;
    for (int i = 0; i < FModules->Count(); ++i) {
        if (FModules->Item(i)->FileName == fileName) {
            loaded = FModules->Item(i);
            break;
        }
    }
    if (Mode == dmDriver && loaded) {
        // The server names a plug-in that is loaded but does not serve the
        // unit: replacing it would close panels the user did not agree to
        // close. The update check offers it instead.
        Refuse(stNoDriver);
        return;
    }
    const QString diskName = EntryNameNoCase(FFolder, FinalName);
    const QString target = QDir(FFolder).absoluteFilePath(diskName);
    // The backup sits beside the target, for example "x.vok.bak".
    const QString backup = target + QStringLiteral(".bak");
    const QString oldPath = loaded ? loaded->Path : QString();

    if (loaded) {
        // BeforeUnload must finish before UnloadModule, so no panel still uses the plug-in's code.
        if (BeforeUnload)
            BeforeUnload();
        FModules->UnloadModule(fileName);
    }
    // Loads the old plug-in again from its own folder and then makes FFolder current again. It
    // does nothing when no plug-in was loaded before.
    auto reloadOld = [&] {
        if (oldPath.isEmpty())
            return;
        SetCurrentFolder(QFileInfo(oldPath).absolutePath());
        FModules->LoadModule(QFileInfo(oldPath).fileName());
        SetCurrentFolder(FFolder);
    };

    bool haveBackup = false;
    if (QFileInfo::exists(target)) {
        // A stale backup is removed first, because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(backup);
        if (!QFile::copy(target, backup)) {
            Refuse(stLoadFailed);
            reloadOld();
            return;
        }
        haveBackup = true;
    }
    // When the swap fails the target is untouched, so the backup is dropped and the old plug-in is
    // reloaded.
    if (!ReplaceFile(tempPath, target)) {
        if (haveBackup)
            QFile::remove(backup);
        Refuse(stLoadFailed);
        reloadOld();
        return;
    }
    SetCurrentFolder(FFolder);
    if (!FModules->LoadModule(diskName)) {
        // The old file goes back where it was, and with it the old plug-in.
        if (haveBackup)
            ReplaceFile(backup, target);
        else
            DeleteFile(target);
        reloadOld();
        Timer->stop();
        ShowStage(stLoadFailed);
        return;
    }
    if (haveBackup)
        QFile::remove(backup);
    // From here on, FinalName is the lower-case name used for the extras query.
    FInstalledPath = target;
    FinalName = fileName;
    ShowStage(stContacting);
    // The timer is already stopped by FinishTransfer, so no tick falls into this query.
    State = dsQueryExtras;
    http->Disconnect();
    Request(ExtrasRequestUrl(FServerUrl, FinalName));
}

// Installs the installer or an extra file. There is no backup, because ReplaceFile overwrites the
// target in one step.
void TDownloadDlg::InstallFile(const QString& tempPath)
{
    const QString target = QDir(FFolder).absoluteFilePath(EntryNameNoCase(FFolder, FinalName));
    if (!ReplaceFile(tempPath, target)) {
        Refuse(stLoadFailed);
        return;
    }
    FInstalledPath = target;
    Complete();
}

void TDownloadDlg::Complete()
{
    State = dsIdle;
    ShowStage(stComplete);
    // Ends the modal run with result 1, the OK result.
    done(1);
}

void TDownloadDlg::httpFailure()
{
    if (FAwaitingSignature) {
        // The server has no signature for the file (or would not give it):
        // the file cannot be trusted.
        Refuse(stNotVerified);
        return;
    }
    // A failed query or file transfer shows a failed connection; only a missing signature counts
    // as unverified.
    Timer->stop();
    ShowStage(stConnectionFailed);
}

void TDownloadDlg::httpConnectionFailed()
{
    // A connection dropped while the signature was being fetched also deletes the temporary file.
    if (FAwaitingSignature) {
        Refuse(stConnectionFailed);
        return;
    }
    ShowStage(stConnectionFailed);
    Timer->stop();
}

void TDownloadDlg::CancelBtnClick()
{
    http->Abort();
    Timer->stop();
    // Removes a partly written file. Resetting State to dsIdle makes httpSuccess ignore any late
    // event.
    if (!TempName.isEmpty() && !FFolder.isEmpty()) {
        const QString tempPath = QDir(FFolder).absoluteFilePath(TempName);
        if (QFileInfo::exists(tempPath))
            DeleteFile(tempPath);
    }
    FAwaitingSignature = false;
    State = dsIdle;
}

void TDownloadDlg::reject()
{
    if (!CancelBtn->isEnabled())
        return;   // installing: nothing may stop half-way
    CancelBtnClick();
    done(2);
}

void TDownloadDlg::ShowStage(int n)
{
    // FStage keeps the last stage for Stage(); stages without a case leave the widgets as they
    // are.
    FStage = n;
    switch (n) {
    case stReset:
        LabelMsg->clear();
        ProgressBar->hide();
        LabelSpeed->hide();
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(true);
        break;
    case stContacting:
        // Only the host part of the URL is shown, without the scheme or the path.
        LabelMsg->setText(QStringLiteral("Contacting website (") + QUrl(FServerUrl.trimmed()).host()
                          + QStringLiteral(")..."));
        break;
    case stNoDriver:
        LabelMsg->setText(QStringLiteral("No valid driver found."));
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(true);
        break;
    case stDownloading:
        LabelMsg->setText(QStringLiteral("Downloading ") + FinalName + QStringLiteral("..."));
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
        ProgressBar->show();
        LabelSpeed->setText(SpeedText(0, 1));
        LabelSpeed->show();
        CancelBtn->setEnabled(true);   // a transfer can always be cancelled
        break;
    case stProgress: {
        const qint64 total = http->BytesTotal();
        // A total of zero or less (not known) leaves the bar as it is.
        if (total > 0) {
            // The bar counts in kilobytes beyond what an int holds.
            const int scale = total > 0x7FFFFFFF ? 1024 : 1;
            // For a 3 GiB file (3221225472 bytes, above 0x7FFFFFFF) the scale is 1024 and the
            // range is 0 to 3145728. std::min keeps the value inside that range if more bytes
            // arrive than announced.
            ProgressBar->setRange(0, int(total / scale));
            ProgressBar->setValue(int(std::min(BytesReceived, total) / scale));
        }
        break;
    }
    case stInstalling:
        LabelMsg->setText(QStringLiteral("Installing driver..."));
        CancelBtn->setEnabled(false);
        break;
    case stComplete:
        LabelMsg->setText(QStringLiteral("Installation complete"));
        OKBtn->setEnabled(true);
        CancelBtn->setEnabled(false);
        break;
    case stConnectionFailed:
        LabelMsg->setText(QStringLiteral("Connection failed."));
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(true);
        break;
    case stNotVerified:
        LabelMsg->setText(QStringLiteral("Download could not be verified and was deleted."));
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(true);
        break;
    case stLoadFailed:
        LabelMsg->setText(QStringLiteral("The driver could not be installed."));
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(true);
        break;
    default:
        break;
    }
}
