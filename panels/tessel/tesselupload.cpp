/*
 * Runs three kinds of upload over the serial link: main firmware, which the panel's
 * FirmwareLineUpload streams; an expansion card file sent line by line at 57600 baud, each line
 * answered by one byte; and Dolby files sent one byte per write. Each button calls startUpload,
 * picks a file, sets an armed flag and queues an announcement (DWN:, UPX: or UPD:); the rows()
 * handlers start the transfer when the unit agrees. Engine-clock timers pace card reads, port
 * reopens, Dolby steps and the verdict wait. endFpga and EndDolbyUpload restore port, polling and
 * debug line, then emit transferEnded; RateTicks, BytesSent, UploadRate and m_remaining feed the
 * progress text.
 */
#include "panels/tessel/tesselupload.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/serialtransport.h"
#include "panels/tessel/tessel.h"
#include "link/linkcontrol.h"
#include "platform/store/registry.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>

#include <algorithm>
#include <climits>

namespace {

// Announcement heads; the Dolby head is only a prefix, as UPD: is followed by index, count and
// size.
const QString kUplDwn = QStringLiteral("DWN:");
const QString kUplUpx = QStringLiteral("UPX:");
const QString kUplUpd = QStringLiteral("UPD:");
// Categories handed to the panel's Refusal along with a NAK:, ERR: or UPD:ERR reply.
const QString kUploadCategory = QStringLiteral("You have attempted to upload new firmware.");
const QString kDolbyCategory = QStringLiteral("You have attempted to upload Dolby firmware.");

struct KindInfo {
    const char* value;    // registry value of the remembered file
    const char* prefix;   // the file name's first characters, upper case
    const char* shown;    // the prefix as the question shows it
    // ext is compared upper case by the file rules and lowered to give the dialog's default
    // extension; filter is the dialog's label|pattern string.
    const char* ext;
    const char* filter;
};

const KindInfo& kindInfo(int kind)
{
    static const KindInfo kinds[3] = {
        {"last_firmware", "TESMAIN", "TesMain", "DWN", "Firmware Files|*.dwn"},
        {"last_FPGA", "PV_HD", "pv_hd", "DWN", "FPGA Files|*.dwn"},
        {"last_Dolby", "CAT1100", "cat1100", "MOD", "Dolby Files|*.mod"},
    };
    // Kinds 1, 2 and 3 pick the firmware, FPGA and Dolby rows; anything else is clamped, so 0
    // gives the firmware row and 9 the Dolby row.
    return kinds[std::clamp(kind, 1, 3) - 1];
}

UploadParams paramsOf(int kind)
{
    const KindInfo& k = kindInfo(kind);
    UploadParams p{QLatin1String(k.prefix), QLatin1String(k.ext), 150, 150};
    // No kind asks about a USB adaptor; PrefixShown is the spelling used in the name question.
    p.AskUsbAdaptor = false;
    p.PrefixShown = QLatin1String(k.shown);
    return p;
}

QLabel* uploadLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    // Created hidden; the upload methods show them when a transfer starts.
    l->hide();
    return l;
}

TzGauge* uploadGauge(QWidget* parent, const char* name, const QRect& place)
{
    auto* g = new TzGauge(parent);
    g->setObjectName(QLatin1String(name));
    // Green bar on black, hidden until its transfer starts.
    g->SetBarColor(Qt::green);
    g->SetColor(Qt::black);
    g->setGeometry(place);
    g->hide();
    return g;
}

// The upload display: the file row, the gauge and the progress text, in
// one place for all three kinds (one upload runs at a time).
const int kUplLeft = 14;
// FPGA and Dolby widgets share these rows and overlap, which works because only one upload runs at
// a time.
const int kUplWidth = 716;
const int kUplFileTop = 268;
const int kUplGaugeTop = 290;
const int kUplTextTop = 312;

} // namespace

// The same parameters chooseFile checks names and extensions with.
UploadParams TesselUploads::FileRules(int kind) { return paramsOf(kind); }

// m_loader only reads and splits files for loadFirmwareText, for both the firmware and FPGA kinds;
// streaming is done by the panel's upload().
TesselUploads::TesselUploads(TTesselFrm* panel)
    : QObject(panel), m_panel(panel), m_loader(std::make_unique<FirmwareLineUpload>(paramsOf(1), panel->engine()))
{
    QWidget* pg = panel->Misc;
    // The panel's own file row, gauge and text, used by the main firmware upload, go in the same
    // rows.
    panel->PlaceUploadDisplay(pg, kUplLeft, kUplWidth, kUplFileTop, kUplGaugeTop, kUplTextTop);
    panel->lblUpload->resize(kUplWidth, 18);
    lblUpdateFpga = uploadLabel(pg, "lblUpdateFpga", QString(), QRect(kUplLeft, kUplTextTop, kUplWidth, 18));
    UpdateFpgaLabel = uploadLabel(pg, "UpdateFpgaLabel", QStringLiteral("File:"), QRect(kUplLeft, kUplFileTop, 40, 18));
    lblUpdateFpgaName = uploadLabel(pg, "lblUpdateFpgaName", QString(), QRect(kUplLeft + 44, kUplFileTop, kUplWidth - 44, 18));
    pbFpgaProgress = uploadGauge(pg, "pbFpgaProgress", QRect(kUplLeft, kUplGaugeTop, kUplWidth, 16));
    lblUpdateDolby = uploadLabel(pg, "lblUpdateDolby", QString(), QRect(kUplLeft, kUplTextTop, 300, 18));
    UpdateDolbyLabel = uploadLabel(pg, "UpdateDolbyLabel", QStringLiteral("File:"), QRect(kUplLeft, kUplFileTop, 40, 18));
    lblUpdateDolbyFileName =
        uploadLabel(pg, "lblUpdateDolbyFileName", QString(), QRect(kUplLeft + 44, kUplFileTop, kUplWidth - 44, 18));
    pbDolbyProgress = uploadGauge(pg, "pbDolbyProgress", QRect(kUplLeft, kUplGaugeTop, kUplWidth, 16));
    // Shown at once with no text, right of the text row; dolbyStep writes the running byte count
    // into it.
    Label43 = uploadLabel(pg, "Label43", QString(), QRect(kUplLeft + 320, kUplTextTop, 200, 18));
    Label43->show();

    DeviceEngine* e = panel->engine();
    m_engine = e;
    m_port = panel->serialLink();
    EngineClock* clock = e->clock();
    // 200 ms per wait for a card answer; fpgaReadTimeout counts these waits.
    m_readTimer = clock->createTimer(200, true, [this] { fpgaReadTimeout(); });
    m_reopenTimer = clock->createTimer(kReopenPauseMs, true, [this] { tryOpenFast(); });
    // Its interval is set before each start: 500 ms before the first step, 1 ms after.
    m_dolbyTimer = clock->createTimer(1, true, [this] { dolbyStep(); });
    // The interval is replaced per file by DolbyVerdictMs before the timer starts.
    m_verdictTimer = clock->createTimer(1000, true, [this] { dolbyVerdictLost(); });

    connect(panel->UpdateFileButton, &TzcFancyButton::clicked, this, &TesselUploads::UploadFirmware);
    connect(panel->UpdateFpgaButton, &TzcFancyButton::clicked, this, &TesselUploads::UploadFPGA);
    connect(panel->UpdateDolbyButton, &TzcFancyButton::clicked, this, &TesselUploads::UpdateDolbyButtonClick);

    // These signals come from the panel's upload object, not from m_loader, which never streams.
    FirmwareLineUpload* u = panel->upload();
    connect(u, &FirmwareLineUpload::streamStarted, this, &TesselUploads::onStreamStarted);
    connect(u, &FirmwareLineUpload::lineSent, this, [this](int, int bytes) { onLineSent(bytes); });
    connect(u, &FirmwareLineUpload::streamFinished, this, &TesselUploads::onStreamFinished);
    // The rate follows the lamp tick while an upload runs.
    connect(e, &DeviceEngine::lampsChanged, this, &TesselUploads::rateTick);
    // Runs when an announcement gets no answer; announcementLost decides whether an upload is
    // given up.
    connect(e, &DeviceEngine::headTimedOut, this, &TesselUploads::announcementLost);
}

TesselUploads::~TesselUploads()
{
    // The panel is being torn down around this object: only what it holds
    // itself, and what is still there, is touched.
    if (m_engine && m_fpgaRunning) m_engine->setByteTap({});
    // Reading is resumed if a Dolby transfer had paused it.
    if (m_port && m_dolbyPaused) m_port->pauseReading(false);
    m_readTimer.reset();
    m_reopenTimer.reset();
    m_dolbyTimer.reset();
    m_verdictTimer.reset();
}

// Stops every timer and undoes the byte tap and read pause, without touching widgets or emitting
// transferEnded; the armed flags are left as they are.
void TesselUploads::abort()
{
    m_readTimer->stop();
    m_reopenTimer->stop();
    m_dolbyTimer->stop();
    m_verdictTimer->stop();
    if (m_fpgaRunning && m_engine) m_engine->setByteTap({});
    if (m_dolbyPaused && m_port) m_port->pauseReading(false);
    m_fpgaRunning = false;
    m_dolbyActive = false;
    m_dolbyPaused = false;
}

// ---------------------------------------------------------------- rules

bool TesselUploads::SkipsFirmwareLine(const QByteArray& line)
{
    // Positions from 1: the first "f" at 4, the first "8" or "9" at 5.
    if (line.indexOf('f') != 3) return false;
    // Each test uses the first occurrence: S21f8A is skipped, but S28f8A is not, since its first 8
    // is at position 3.
    return line.indexOf('8') == 4 || line.indexOf('9') == 4;
}

QString TesselUploads::ProgressText(qint64 rate, qint64 remaining)
{
    // English grouping: 19200 shows as 19,200.
    const QString rateText = QLocale(QLocale::English).toString(rate);
    QString time = QStringLiteral("...");
    if (rate != 0) {
        // Bytes times 8 over bits per second gives seconds: 12000 bytes at 9600 bps is 10, shown
        // as 0 min 10 seconds; a rate of 0 keeps the dots and avoids the division.
        const qint64 t = remaining * 8 / rate;
        time = QStringLiteral("%1 min %2 seconds remaining.").arg(t / 60).arg(t % 60);
    }
    return QStringLiteral("Uploading... (") + rateText + QStringLiteral(" bps). ") + time;
}

QString TesselUploads::DolbyAnnouncement(int index, int count, qint64 size)
{
    // Index and count in decimal, size as eight upper-case hex digits: file 2 of 5 at 70000 bytes
    // gives UPD:2,5,00011170.
    return kUplUpd + QStringLiteral("%1,%2,%3").arg(index).arg(count).arg(
                      QStringLiteral("%1").arg(static_cast<qulonglong>(size), 8, 16, QLatin1Char('0')).toUpper());
}

bool TesselUploads::DolbyNeedsFolder(int firmwareNumber, int cardType, int cardVersion)
{
    // Any one condition asks for the five-file folder: firmware 320, card type 2, version 430 uses
    // one chosen file, but version 410 needs the folder.
    return firmwareNumber < 315 || cardVersion < 420 || (cardType != 1 && cardType != 2);
}

const QStringList& TesselUploads::DolbyFileSet()
{
    // The list order is the upload order; DolbyFileIndex counts through it.
    static const QStringList files{QStringLiteral("cat552boot.bin"), QStringLiteral("cat552dsp1.bin"),
                                   QStringLiteral("cat552dsp11.bin"), QStringLiteral("cat552dsp2.bin"),
                                   QStringLiteral("cat552dsp21.bin")};
    return files;
}

// 70000 bytes wait 37000 ms; the ten-minute cap is reached at 5,700,000 bytes.
int TesselUploads::DolbyVerdictMs(qint64 size)
{
    // The module programs what it took: half a minute, and a second more per 10 kB.
    return int(std::min<qint64>(30000 + size / 10, 600000));
}

// ---------------------------------------------------------------- remembered files

QString TesselUploads::LoadLastFirmwarePath(int kind) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    // Remembered paths live in the current user's hive under the settings base key plus firmware;
    // a key that cannot be opened gives an empty path, so the dialog starts blank.
    if (!reg.OpenKeyReadOnly(m_panel->settings().baseKey() + QStringLiteral("firmware"))) return {};
    return reg.ReadString(QLatin1String(kindInfo(kind).value));
}

void TesselUploads::SaveLastFirmwarePath(const QString& path, int kind) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    // The key is created if missing; if even that fails, nothing is saved and no error is shown.
    if (!reg.OpenKey(m_panel->settings().baseKey() + QStringLiteral("firmware"), true)) return;
    reg.WriteString(QLatin1String(kindInfo(kind).value), path);
}

// ---------------------------------------------------------------- shared

void TesselUploads::startUpload(int state)
{
    // The state shown before the upload is kept for abandon and restoreAfterRefusal. This runs
    // before the file is chosen, so every later exit must undo it.
    m_stateBefore = m_panel->commState();
    RateTicks = 0;
    m_panel->setUploading(true);
    m_panel->PageControl->setCurrentWidget(m_panel->Misc);
    // The state number differs per kind: 3 firmware, 6 FPGA, 7 Dolby.
    m_panel->ShowCommState(state);
    m_panel->DefaultSourceNames();
}

// Dolby cancels pass true and show state 2 instead of the earlier one.
void TesselUploads::abandon(bool showTrying)
{
    m_panel->setUploading(false);
    // The state line goes back to what it said before the upload began.
    m_panel->ShowCommState(showTrying ? 2 : m_stateBefore);
}

QString TesselUploads::chooseFile(int kind)
{
    const KindInfo& k = kindInfo(kind);
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.Filter = QLatin1String(k.filter);
    dlg.DefaultExt = QString::fromLatin1(k.ext).toLower();
    dlg.FilterIndex = 1;
    // The dialog opens on the last path remembered for this kind.
    dlg.FileName = LoadLastFirmwarePath(kind);
    if (!dlg.Execute(m_panel)) return QString();
    const QString path = dlg.FileName;
    // Only a firmware path is saved on choice; the other kinds save theirs after their own checks
    // pass.
    if (kind == KindFirmware) SaveLastFirmwarePath(path, KindFirmware);
    const UploadParams p = FileRules(kind);
    const QString nameQuestion = FirmwareLineUpload::nameWarning(path, p);
    // A name or extension question answered with anything but Yes returns an empty path, the same
    // as a cancel.
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYesNo, m_panel) != mrYes) return QString();
    const QString extQuestion = FirmwareLineUpload::extensionWarning(path, p);
    if (!extQuestion.isEmpty() && MessageDlg(extQuestion, mtConfirmation, mbYesNo, m_panel) != mrYes) return QString();
    return path;
}

bool TesselUploads::loadFirmwareText(const QString& path, QByteArrayList& lines, qint64& size)
{
    QString error;
    // On failure the loader's message is shown, and lines and size are left untouched.
    if (!m_loader->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, m_panel);
        return false;
    }
    lines = m_loader->lines();
    size = m_loader->fileSize();
    return true;
}

void TesselUploads::lockDebugLine(bool locked)
{
    TDebugFrm* debug = m_panel->DebugForm;
    if (!debug) return;
    // Unlocking also ticks cbSRQ and cbLCK; locking only disables the command edit. Each control
    // is checked for null first.
    if (!locked) {
        if (debug->cbSRQ) debug->cbSRQ->SetChecked(true);
        if (debug->cbLCK) debug->cbLCK->SetChecked(true);
    }
    if (debug->CommandEdit) debug->CommandEdit->setEnabled(!locked);
}

void TesselUploads::restoreAfterRefusal()
{
    // The unit said no: nothing was sent, so the link and the debug line are
    // the user's again.
    m_panel->C_DButton->setEnabled(true);
    lockDebugLine(false);
    m_panel->ShowCommState(m_stateBefore);
}

Verdict TesselUploads::refusal(const QString& reply)
{
    // Both armed flags are cleared whichever head was refused, so a late ACK: starts nothing.
    m_firmwareArmed = false;
    m_fpgaArmed = false;
    restoreAfterRefusal();
    return m_panel->Refusal(reply, kUploadCategory, QStringLiteral("The device has responded with '") + reply
                                                        + QStringLiteral("'."),
                            true);
}

void TesselUploads::rateTick()
{
    if (!m_panel->uploading()) return;
    ++RateTicks;
    // Assumes a 250 ms lamp tick: average bytes per tick, times 4 ticks per second, times 8 bits.
    // 4800 bytes after 4 ticks gives 1200 * 4 * 8 = 38400 bps. RateTicks is raised first, so it is
    // never 0 here.
    UploadRate = (1000 / 250) * (BytesSent / RateTicks) * 8;
}

void TesselUploads::showProgress(QLabel* label)
{
    label->setText(ProgressText(UploadRate, m_remaining));
}

void TesselUploads::announcementLost(const QString& head)
{
    // Only an announcement outstanding, not a transfer under way: the unit
    // never answered however often it was asked.
    if (!m_panel->uploading()) return;
    // The armed flag goes in any case, so a late ACK: is accepted without starting anything.
    if (head == kUplDwn) m_firmwareArmed = false;
    if (head == kUplUpx) m_fpgaArmed = false;
    // Firmware is given up only if streaming has not begun; the head is dropped and Upload Failed
    // shown.
    if (head == kUplDwn && !m_panel->upload()->streaming()) {
        m_panel->engine()->LogDebug(QStringLiteral("No answer to ") + head + QStringLiteral(": upload abandoned"), DeviceEngine::LogSent);
        m_panel->engine()->acceptHead();
        m_panel->setUploading(false);
        restoreAfterRefusal();
        m_panel->lblUpload->setText(QStringLiteral("Upload Failed"));
        m_panel->lblUpload->show();
    } else if (head == kUplUpx && !m_fpgaRunning) {
        m_panel->engine()->LogDebug(QStringLiteral("No answer to ") + head + QStringLiteral(": upload abandoned"), DeviceEngine::LogSent);
        m_panel->engine()->acceptHead();
        m_panel->setUploading(false);
        restoreAfterRefusal();
        emit transferEnded(KindFpga, false);
    } else if (head.startsWith(kUplUpd) && m_dolbyActive && !DolbyBytesSent) {
        m_panel->engine()->LogDebug(QStringLiteral("No answer to ") + head + QStringLiteral(": upload abandoned"), DeviceEngine::LogSent);
        m_panel->engine()->acceptHead();
        EndDolbyUpload(false);
    }
}

QList<DispatchRow> TesselUploads::rows()
{
    const auto startsWith = [](const QString& line, const char* word) { return line.startsWith(QLatin1String(word)); };
    QList<DispatchRow> list;
    list << DispatchRow::is({kUplDwn}, [this, startsWith](const QString& l, const QString&) {
        if (startsWith(l, "ACK:")) {
            // A second "ACK:" while the lines go out starts nothing; nor does
            // one to a "DWN:" typed in the debug window, with no file chosen.
            if (m_panel->upload()->streaming()) return Verdict::Reject;
            // An ACK: with nothing armed is accepted and starts nothing.
            if (!m_firmwareArmed) return Verdict::Accept;
            m_firmwareArmed = false;
            m_panel->engine()->stopReplyTimeout();
            m_panel->upload()->StreamFirmwareLines();
            return Verdict::Keep;
        }
        // Any reply other than ACK:, NAK: or ERR: is rejected; NAK: and ERR: go to refusal.
        if (!startsWith(l, "NAK:") && !startsWith(l, "ERR:")) return Verdict::Reject;
        return refusal(l);
    });
    list << DispatchRow::is({kUplUpx}, [this, startsWith](const QString& l, const QString&) {
        if (startsWith(l, "ACK:")) {
            // A second ACK: during the card transfer is rejected, as for DWN:.
            if (m_fpgaRunning) return Verdict::Reject;
            if (!m_fpgaArmed) return Verdict::Accept;
            m_fpgaArmed = false;
            m_panel->engine()->stopReplyTimeout();
            SendFpgaFile();
            return Verdict::Keep;   // settled when the transfer ends
        }
        if (!startsWith(l, "NAK:") && !startsWith(l, "ERR:")) return Verdict::Reject;
        return refusal(l);
    });
    // DWN: and UPX: must match the head exactly; UPD: is matched by prefix, since the announcement
    // carries index, count and size.
    list << DispatchRow::beginsWith({kUplUpd}, [this](const QString& l, const QString&) { return dolbyReply(l); });
    return list;
}

// ---------------------------------------------------------------- main firmware

void TesselUploads::UploadFirmware()
{
    // State 3; a cancelled dialog or a file that will not load undoes startUpload.
    startUpload(3);
    const QString path = chooseFile(KindFirmware);
    QByteArrayList lines;
    qint64 size = 0;
    if (path.isEmpty() || !loadFirmwareText(path, lines, size)) return abandon(false);
    FirmwareLineUpload* u = m_panel->upload();
    u->setLines(lines);
    u->setFileSize(size);
    // Armed before DWN: is queued, so its ACK: starts streaming the lines just set.
    m_firmwareArmed = true;
    m_panel->Queue(kUplDwn);
    m_panel->C_DButton->setEnabled(false);
    m_panel->lblFile->setText(QFileInfo(path).fileName());
    SaveLastFirmwarePath(path, KindFirmware);
    lockDebugLine(true);
}

void TesselUploads::onStreamStarted()
{
    // The shell showed the gauge, the file row and the text; the lines per
    // second are not shown here, the bits per second are.
    m_panel->lblUploadRate->hide();
    m_panel->lblUpload->setText(QStringLiteral("Uploading..."));
    // No second upload can be started while this one runs.
    for (QWidget* w : {static_cast<QWidget*>(m_panel->UpdateFileButton), static_cast<QWidget*>(m_panel->UpdateFpgaButton),
                       static_cast<QWidget*>(m_panel->UpdateDolbyButton)})
        w->setEnabled(false);
    // Counters restart per stream; m_remaining starts from the whole file size.
    m_remaining = m_panel->upload()->fileSize();
    RateTicks = 0;
    BytesSent = 0;
    UploadRate = 0;
}

void TesselUploads::onLineSent(int bytes)
{
    m_panel->engine()->markTx();
    BytesSent += bytes;
    // Clamped so the time estimate never goes below zero.
    m_remaining = std::max<qint64>(0, m_remaining - bytes);
    showProgress(m_panel->lblUpload);
}

void TesselUploads::onStreamFinished()
{
    m_panel->setUploading(false);
    lockDebugLine(false);
}

// ---------------------------------------------------------------- expansion card

void TesselUploads::UploadFPGA()
{
    startUpload(6);
    const QString path = chooseFile(KindFpga);
    // Lines and size go to m_fpgaLines and m_fpgaSize; the panel's upload label is hidden since
    // the FPGA widgets use its row.
    if (path.isEmpty() || !loadFirmwareText(path, m_fpgaLines, m_fpgaSize)) return abandon(false);
    m_panel->lblUpload->hide();
    // Armed before UPX: is queued; the ACK: handler then calls SendFpgaFile.
    m_fpgaArmed = true;
    m_panel->Queue(kUplUpx);
    m_panel->C_DButton->setEnabled(false);
    lblUpdateFpgaName->setText(QFileInfo(path).fileName());
    SaveLastFirmwarePath(path, KindFpga);
    lockDebugLine(true);
}

void TesselUploads::SendFpgaFile()
{
    DeviceEngine* e = m_panel->engine();
    m_fpgaRunning = true;
    m_fpgaFailed = false;
    m_remaining = m_fpgaSize;
    // Status polling stops for the transfer; endFpga restarts it.
    e->stopStatusTimer();
    // The answers are single bytes: they come here, not into the lines.
    e->setByteTap([this](const QByteArray& bytes) { fpgaBytes(bytes); });
    // The gauge counts lines, not bytes.
    pbFpgaProgress->SetMax(int(m_fpgaLines.size()));
    pbFpgaProgress->SetValue(0);
    pbFpgaProgress->show();
    lblUpdateFpga->setText(QStringLiteral("Uploading..."));
    for (QWidget* w : {static_cast<QWidget*>(lblUpdateFpga), static_cast<QWidget*>(UpdateFpgaLabel),
                       static_cast<QWidget*>(lblUpdateFpgaName)})
        w->show();
    for (QWidget* w : {static_cast<QWidget*>(m_panel->UpdateFileButton), static_cast<QWidget*>(m_panel->UpdateFpgaButton),
                       static_cast<QWidget*>(m_panel->UpdateDolbyButton)})
        w->setEnabled(false);
    RateTicks = 0;
    BytesSent = 0;
    UploadRate = 0;
    // m_fpgaErrors counts errors over the whole file, not per line.
    m_fpgaErrors = 0;
    m_fpgaIndex = 0;
    m_fpgaPending.clear();

    // The card listens at 57600 baud: the port is opened again at that rate.
    SerialTransport* port = m_panel->serialLink()->serial();
    // Closed before the rate changes; tryOpenFast reopens it and sends the first line.
    port->close();
    SerialSettings fast = port->settings();
    fast.baud = br57600;
    port->apply(fast);
    m_reopenTries = 0;
    tryOpenFast();
}

void TesselUploads::tryOpenFast()
{
    if (!m_fpgaRunning) return;
    SerialTransport* port = m_panel->serialLink()->serial();
    // An empty file opens and ends at once as a success.
    if (port->open()) {
        if (m_fpgaLines.isEmpty()) return endFpga(true);
        sendFpgaLine();
        return;
    }
    // Up to kReopenTries attempts, kReopenPauseMs apart, before the card upload is given up.
    if (++m_reopenTries < kReopenTries) {
        m_panel->engine()->LogDebug(QStringLiteral("Port would not open at 57600 baud, trying again"), DeviceEngine::LogSent);
        m_reopenTimer->start();
        return;
    }
    m_panel->engine()->LogDebug(QStringLiteral("Port would not open at 57600 baud: upload abandoned"), DeviceEngine::LogSent);
    m_fpgaFailed = true;
    endFpga(false);
}

void TesselUploads::sendFpgaLine()
{
    DeviceEngine* e = m_panel->engine();
    // The gauge shows the lines answered before this one.
    pbFpgaProgress->SetValue(m_fpgaIndex);
    const QByteArray& line = m_fpgaLines.at(m_fpgaIndex);
    m_panel->engine()->LogDebug(QStringLiteral("Tx: ") + QString::fromLatin1(line), DeviceEngine::LogSent);
    // Each line goes out with CR LF added; a failed send ends the upload.
    const QByteArray bytes = line + "\r\n";
    if (!e->sendRaw(bytes)) {
        m_panel->engine()->LogDebug(QStringLiteral("Tx Fail"), DeviceEngine::LogSent);
        m_fpgaFailed = true;
        endFpga(false);
        return;
    }
    BytesSent += bytes.size();
    m_remaining = std::max<qint64>(0, m_remaining - bytes.size());
    showProgress(lblUpdateFpga);
    e->markTx();
    // The miss count restarts per line; each miss is one 200 ms read wait.
    m_fpgaMisses = 0;
    m_readTimer->start();
}

void TesselUploads::fpgaBytes(const QByteArray& bytes)
{
    if (!m_fpgaRunning) return;
    // Bytes that came while no answer was awaited (read timer stopped) stay here and are read
    // first.
    m_fpgaPending += bytes;
    // Read one byte at a time, as answers to the line on the wire.
    while (m_fpgaRunning && m_readTimer->isActive() && !m_fpgaPending.isEmpty()) {
        const char c = m_fpgaPending.at(0);
        m_fpgaPending.remove(0, 1);
        // 'A' moves to the next line; after the last line the upload ends well.
        if (c == 'A') {
            m_readTimer->stop();
            if (++m_fpgaIndex >= m_fpgaLines.size()) return endFpga(true);
            sendFpgaLine();
        } else if (c == 'E') {
            m_readTimer->stop();
            if (++m_fpgaErrors >= 3) {
                m_panel->engine()->LogDebug(QStringLiteral("Third error from the expansion card: upload abandoned"), DeviceEngine::LogSent);
                m_fpgaFailed = true;
                return endFpga(false);
            }
            sendFpgaLine();   // the same line again
        } else {
            m_readTimer->start();   // the next read waits afresh
        }
    }
}

void TesselUploads::fpgaReadTimeout()
{
    if (!m_fpgaRunning) return;
    // Ten timeouts on one line, about 2 s, end the upload; other bytes restart the wait but do not
    // reset the count.
    if (++m_fpgaMisses >= 10) {
        m_panel->engine()->LogDebug(QStringLiteral("No answer from the expansion card: upload abandoned"), DeviceEngine::LogSent);
        m_fpgaFailed = true;
        endFpga(false);
        return;
    }
    m_readTimer->start();
}

void TesselUploads::endFpga(bool ok)
{
    DeviceEngine* e = m_panel->engine();
    m_readTimer->stop();
    m_reopenTimer->stop();
    m_fpgaRunning = false;
    m_fpgaPending.clear();
    e->setByteTap({});
    SerialTransport* port = m_panel->serialLink()->serial();
    SerialSettings normal = port->settings();
    // The port goes back to 19200 baud whether the upload worked or not.
    normal.baud = br19200;
    port->apply(normal);
    for (QWidget* w : {static_cast<QWidget*>(lblUpdateFpga), static_cast<QWidget*>(pbFpgaProgress),
                       static_cast<QWidget*>(UpdateFpgaLabel), static_cast<QWidget*>(lblUpdateFpgaName)})
        w->hide();
    e->startStatusTimer();
    // State 8 either way; a failure then replaces the state text.
    m_panel->ShowCommState(8);
    if (!ok) m_panel->CurrentStateLabel->setText(QStringLiteral("Upload failed. Please cycle power on unit before connecting"));
    m_panel->UploadDoneShown = true;
    lockDebugLine(false);
    // The link is disconnected after every card upload, and a UPX: still heading the queue is
    // dropped.
    e->Disconnect();
    if (!e->queue().isEmpty() && e->queue().first() == kUplUpx) e->acceptHead();
    m_panel->setUploading(false);
    emit transferEnded(KindFpga, ok);
}

// ---------------------------------------------------------------- Dolby decoder

void TesselUploads::UpdateDolbyButtonClick()
{
    startUpload(7);
    DolbyBytesSent = false;
    m_dolbyFailed = false;
    qint64 total = 0;
    // Folder or single file by DolbyNeedsFolder; either cancel shows state 2 through
    // abandon(true).
    if (DolbyNeedsFolder(m_panel->firmwareNumber(), m_panel->ExpansionCardType, m_panel->ExpansionCardVersion)) {
        TFolderDialog dlg;
        dlg.Title = QStringLiteral("Select directory containing Dolby update files");
        if (!dlg.Execute(m_panel)) return abandon(true);
        DolbyFolder = dlg.Folder;
        DolbyFileIndex = 0;
        DolbyFileCount = 5;
        // Every file in the set must exist; their sizes add up to the gauge maximum.
        for (const QString& name : DolbyFileSet()) {
            const QFileInfo file(DolbyFolder + QLatin1Char('/') + name);
            if (!file.isFile()) {
                m_panel->MessageForm->Execute(QStringLiteral("This directory does not contain all of the required files."),
                                              QStringLiteral("Please select another directory."), 20);
                return abandon(true);
            }
            total += file.size();
        }
    } else {
        DolbyFileIndex = 0;
        DolbyFileCount = 1;
        m_dolbyFile = chooseFile(KindDolby);
        if (m_dolbyFile.isEmpty()) return abandon(true);
        total = QFileInfo(m_dolbyFile).size();
        SaveLastFirmwarePath(m_dolbyFile, KindDolby);
    }
    m_panel->lblUpload->hide();
    m_panel->C_DButton->setEnabled(false);
    lockDebugLine(true);
    // Gauge maximum capped at INT_MAX; the gauge runs across all files.
    pbDolbyProgress->SetMax(int(std::min<qint64>(total, INT_MAX)));
    pbDolbyProgress->SetValue(0);
    m_dolbyActive = true;
    StartDolbyUpload();
}

void TesselUploads::StartDolbyUpload()
{
    lblUpdateDolby->setText(QStringLiteral("Prepare upload..."));
    // File 1 of 5 is cat552boot.bin; with one file the chosen path is used.
    const QString path =
        DolbyFileCount == 1 ? m_dolbyFile : DolbyFolder + QLatin1Char('/') + DolbyFileSet().at(DolbyFileIndex);
    const QString name = QFileInfo(path).fileName();
    // A path that is not a file, or one that will not open, ends the whole upload as failed.
    if (!QFileInfo(path).isFile()) {
        m_panel->MessageForm->Execute(QStringLiteral("File Does Not Exist"), QStringLiteral("Could not find file:") + name,
                                      20);
        return EndDolbyUpload(false);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_panel->engine()->LogDebug(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + f.errorString(), DeviceEngine::LogSent);
        return EndDolbyUpload(false);
    }
    // The whole file is read into memory; its size goes in the announcement.
    m_dolbyData = f.readAll();
    m_dolbyPos = 0;
    lblUpdateDolbyFileName->setText(name + QStringLiteral(" (%1/%2)").arg(DolbyFileIndex + 1).arg(DolbyFileCount));
    // The unit answers the announcement with UPD:RDY, handled in dolbyReply.
    m_panel->Queue(DolbyAnnouncement(DolbyFileIndex + 1, DolbyFileCount, m_dolbyData.size()));
}

Verdict TesselUploads::dolbyReply(const QString& l)
{
    DeviceEngine* e = m_panel->engine();
    if (l.startsWith(QLatin1String("UPD:RDY"))) {
        // Ready once per file: a second one while the bytes go out, or while
        // the module programs them, is no news.
        if (!m_dolbyActive || DolbyBytesSent) return Verdict::Keep;
        // Set before sending, so announcementLost and later RDY replies treat the bytes as under
        // way.
        DolbyBytesSent = true;
        e->stopStatusTimer();
        e->stopReplyTimeout();
        SendDolbyFile();
        return Verdict::Keep;
    }
    if (l.startsWith(QLatin1String("UPD:OK"))) {
        if (!m_dolbyActive) return Verdict::Accept;
        m_verdictTimer->stop();
        e->startStatusTimer();
        if (m_dolbyFailed) {
            // The module cannot have all of it, whatever it says.
            EndDolbyUpload(false);
            return Verdict::Accept;
        }
        ++DolbyFileIndex;
        // More files: the head is dropped before the next announcement is queued, so UPD:OK for
        // file 2 of 5 goes on to file 3.
        if (DolbyFileIndex < DolbyFileCount) {
            DolbyBytesSent = false;
            e->acceptHead();
            StartDolbyUpload();
            return Verdict::Keep;
        }
        // After the last file DDV: is queued.
        EndDolbyUpload(true);
        e->acceptHead();
        m_panel->Queue(QStringLiteral("DDV:"));
        return Verdict::Keep;
    }
    if (l.startsWith(QLatin1String("UPD:ERR"))) {
        m_verdictTimer->stop();
        e->startStatusTimer();
        if (m_dolbyActive) EndDolbyUpload(false);
        // UPD:ERR also goes to the panel's Refusal; the upload ends first if still active.
        return m_panel->Refusal(l, kDolbyCategory, QStringLiteral("The device has responded with '") + l
                                                       + QStringLiteral("'."),
                                true);
    }
    // Other UPD: replies are rejected.
    return Verdict::Reject;
}

void TesselUploads::SendDolbyFile()
{
    lblUpdateDolby->setText(QStringLiteral("Uploading..."));
    for (QWidget* w : {static_cast<QWidget*>(lblUpdateDolby), static_cast<QWidget*>(UpdateDolbyLabel),
                       static_cast<QWidget*>(lblUpdateDolbyFileName), static_cast<QWidget*>(pbDolbyProgress)})
        w->show();
    m_panel->engine()->markTx();
    for (QWidget* w : {static_cast<QWidget*>(m_panel->UpdateFileButton), static_cast<QWidget*>(m_panel->UpdateFpgaButton),
                       static_cast<QWidget*>(m_panel->UpdateDolbyButton)})
        w->setEnabled(false);
    // Nothing is read while the bytes go out; what waited either way is dropped.
    SerialLinkControl* port = m_panel->serialLink();
    port->pauseReading(true);
    m_dolbyPaused = true;
    port->purge();
    m_dolbyPos = 0;
    // The first step waits 500 ms; dolbyStep then runs every 1 ms.
    m_dolbyTimer->setInterval(500);
    m_dolbyTimer->start();
}

void TesselUploads::dolbyStep()
{
    DeviceEngine* e = m_panel->engine();
    // One write per byte; the window runs between the steps.
    for (int n = 0; n < kBytesPerStep && m_dolbyPos < m_dolbyData.size(); ++n) {
        if (!e->sendRaw(m_dolbyData.mid(m_dolbyPos, 1))) {
            m_panel->engine()->LogDebug(QStringLiteral("Tx Fail"), DeviceEngine::LogSent);
            m_dolbyFailed = true;
            // A failed write stops sending; the verdict is still awaited in dolbyBytesDone.
            break;
        }
        ++m_dolbyPos;
        pbDolbyProgress->AddValue(1);
    }
    Label43->setText(QString::number(pbDolbyProgress->Value()) + QStringLiteral(" bytes"));
    if (!m_dolbyFailed && m_dolbyPos < m_dolbyData.size()) {
        m_dolbyTimer->setInterval(1);
        m_dolbyTimer->start();
        return;
    }
    // Reached when all bytes are out or a write failed.
    dolbyBytesDone();
}

void TesselUploads::dolbyBytesDone()
{
    if (m_dolbyPaused) {
        m_panel->serialLink()->pauseReading(false);
        m_dolbyPaused = false;
    }
    // After a failed write the text says Upload Failed while the verdict is awaited; UPD:OK then
    // still ends as a failure through m_dolbyFailed.
    lblUpdateDolby->setText(m_dolbyFailed ? QStringLiteral("Upload Failed") : QStringLiteral("Programming..."));
    // The wait for the verdict grows with file size; dolbyVerdictLost runs if it expires.
    m_verdictTimer->setInterval(DolbyVerdictMs(m_dolbyData.size()));
    m_verdictTimer->start();
}

void TesselUploads::dolbyVerdictLost()
{
    if (!m_dolbyActive) return;
    m_panel->engine()->LogDebug(QStringLiteral("No verdict from the Dolby module: upload abandoned"), DeviceEngine::LogSent);
    DeviceEngine* e = m_panel->engine();
    // A UPD: announcement still at the queue head is dropped.
    if (!e->queue().isEmpty() && e->queue().first().startsWith(kUplUpd)) e->acceptHead();
    e->startStatusTimer();
    EndDolbyUpload(false);
}

void TesselUploads::EndDolbyUpload(bool ok)
{
    m_dolbyTimer->stop();
    m_verdictTimer->stop();
    if (m_dolbyPaused) {
        m_panel->serialLink()->pauseReading(false);
        m_dolbyPaused = false;
    }
    m_dolbyActive = false;
    m_panel->setUploading(false);
    DolbyBytesSent = false;
    // A failed upload keeps saying so; a good one clears the display.
    lblUpdateDolby->setText(ok ? QString() : QStringLiteral("Upload Failed"));
    lblUpdateDolby->setVisible(!ok);
    for (QWidget* w : {static_cast<QWidget*>(pbDolbyProgress), static_cast<QWidget*>(UpdateDolbyLabel),
                       static_cast<QWidget*>(lblUpdateDolbyFileName)})
        w->hide();
    m_panel->C_DButton->setEnabled(true);
    lockDebugLine(false);
    // State 4 either way; transferEnded reports the result.
    m_panel->ShowCommState(4);
    emit transferEnded(KindDolby, ok);
}
