// The LX-290 panel's firmware upload: the network units' upload (size
// announced, lines streamed, older firmware then polled for its progress)
// over either link. Over RS-232 the port runs at 115200 for the stream: the
// unit is told first, then the port follows once the command has left it.
#include "panels/network/lx290/lx290.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/linkcontrol.h"
#include "link/replyfields.h"
#include "link/serialtransport.h"
#include "panels/network/networkwords.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>

const QString TLX290EFrm::kFilePrefix = QStringLiteral("LX_EMDE");

namespace {
// "#,##0.#": thousands grouped, at most one decimal.
QString groupedOneDecimal(double v)
{
    const qint64 tenths = qRound64(v * 10);
    QString whole = QString::number(tenths / 10);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char(','));
    return tenths % 10 ? whole + QLatin1Char('.') + QString::number(tenths % 10) : whole;
}
} // namespace

QString TLX290EFrm::UploadProgressText(float rate, qint64 bytesLeft)
{
    QString text = QStringLiteral("Uploading... (") + groupedOneDecimal(rate / 1000.0) + QStringLiteral(" KB/s). ");
    if (rate == 0) return text + QStringLiteral("...");
    const qint64 s = qint64(bytesLeft / rate);
    return text + QStringLiteral("%1 min %2 seconds remaining.").arg(s / 60).arg(s % 60);
}

void TLX290EFrm::wireUpload()
{
    disconnect(UpdateFileButton, &TzcFancyButton::clicked, this, &TNetworkPanel::UpdateFileButtonClick);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TLX290EFrm::BtnUpdateFileClick);
    NetworkFirmwareUpload* u = netUpload();
    connect(u, &NetworkFirmwareUpload::lineSent, this, [this](int sent, int) { uploadLineSent(sent); });
    connect(u, &NetworkFirmwareUpload::streamed, this, [this](bool polling) {
        m_uploadDone = true;
        if (!polling) {
            // Done at once (the shell tells the user); over RS-232 the port
            // stays at its upload speed until the next Connect.
            PanelUpdate->hide();
            setConnectionMenuEnabled(true);
        }
    });
    connect(u, &NetworkFirmwareUpload::aborted, this, [this] { setConnectionMenuEnabled(true); });
    // The rate: the average bytes per second since the stream began.
    connect(engine(), &DeviceEngine::lampsChanged, this, [this](bool, bool) {
        if (netUpload()->phase() != NetworkFirmwareUpload::Phase::Streaming) return;
        ++m_uploadTicks;
        m_uploadRate = float(1000 / 100 * (m_uploadBytesSent / m_uploadTicks));
    });
}

void TLX290EFrm::setConnectionMenuEnabled(bool on)
{
    for (QAction* a : PopupMenu1->actions())
        if (a->menu() && a->text() == QLatin1String("Connection")) a->setEnabled(on);
}

bool TLX290EFrm::switchSpeed(int bitsPerSecond)
{
    const QString command = QStringLiteral("COM:%1,8,E,1").arg(bitsPerSecond);
    // Past the queue: the unit does not answer it, it switches after its CR LF.
    LogDebug(QStringLiteral("Tx: ") + command, DeviceEngine::LogSent);
    if (!engine()->sendRaw(command.toLatin1() + "\r\n")) {
        LogDebug(QStringLiteral("The speed command could not be sent; the port stays at its speed"), DeviceEngine::LogEvent);
        return false;
    }
    SerialLinkControl* serial = serialLink();
    // The command leaves at the old speed before the port changes.
    serial->drainOutput();
    SerialSettings s = serial->settings();
    s.baud = bitsPerSecond == 115200 ? br115200 : br19200;
    serial->apply(s);
    LabelComPort->setText(serial->portText());
    return true;
}

void TLX290EFrm::BtnUpdateFileClick()
{
    if (firstLoad() || linkState() != LinkState::Connected) return;
    const bool serial = m_linkType == LinkType::Serial;
    if (serial
        && MessageForm->Execute(QStringLiteral("Firmware Update"),
                                QStringLiteral("Performing a firmware update over RS-232 will take some time.\r"
                                               "The connection speed will be increased to 115200 during the update.\r"
                                               "Do you wish to continue?"),
                                50)
               != 1)
        return;
    const bool old = m_fw.major < 2;
    const QString type = old ? QStringLiteral("DWN") : QStringLiteral("DW2");
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Open File");
    dialog.Filter = old ? QStringLiteral("Firmware Files (*.dwn)|*.DWN") : QStringLiteral("Firmware Files (*.dw2)|*.DW2");
    dialog.FilterIndex = 1;
    dialog.FileName = settings().LoadLastFirmwarePath();
    if (!dialog.Execute(this)) return;
    const QString path = dialog.FileName;
    const QString name = QFileInfo(path).fileName();
    const QString nameQuestion = NetworkFirmwareUpload::NameQuestion(path, kFilePrefix);
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYes | mbNo, this) != mrYes) return;
    if (path.right(3).toUpper() != type) {
        const QString text = name + QStringLiteral(" is an illegal file type.\n\rQuarvel update files have a *.")
                             + type.toLower()
                             + QStringLiteral(" file name.\n\rDownloading other file types are likely to corrupt the unit.\n\rAre you sure you wish to continue?");
        if (MessageDlg(text, mtConfirmation, mbYes | mbNo, this) != mrYes) return;
    }
    AnnounceFirmware(path);
}

bool TLX290EFrm::AnnounceFirmware(const QString& path)
{
    if (linkState() != LinkState::Connected) return false;
    const bool serial = m_linkType == LinkType::Serial;
    settings().SaveLastFirmwarePath(path);
    ShowUploadFile(path);
    QString error;
    if (!netUpload()->Load(path, &error)) {
        MessageForm->Execute(QStringLiteral("Firmware file"), error, 20);
        return false;
    }
    m_uploadBytesLeft = netUpload()->fileSize();
    lblUpload->setText(QStringLiteral("%1 bytes").arg(netUpload()->fileSize()));
    // A serial port takes each line at once: the window keeps running
    // between lines. (A socket's stream waits for its buffer by itself.)
    netUpload()->setYieldEveryLine(serial);
    if (serial) switchSpeed(115200);
    m_uploadDone = false;
    return QueueWrite(netUpload()->Request(), false);
}

Verdict TLX290EFrm::DwnReply(const QString& line)
{
    NetworkFirmwareUpload* u = netUpload();
    ReplyFields f(line);
    const QString word = f.TakePrefix();
    if (word == QLatin1String("ACK")) {
        if (m_uploadDone || u->phase() != NetworkFirmwareUpload::Phase::Requested) return Verdict::Accept;
        PanelUpdate->show();
        setConnectionMenuEnabled(false);
        UpdateFileButton->setEnabled(false);
        m_uploadTicks = 0;
        m_uploadBytesSent = 0;
        m_uploadRate = 0;
        // Starts the stream (the shell's gauge follows the lines).
        return u->DwnReply(line, int(m_fw.major));
    }
    if (word == QLatin1String("DWN") && u->polling()) {
        const int state = f.TakeIntField(QLatin1Char(','));
        const int percent = f.TakeIntField(QLatin1Char(','));
        pbProgress->SetMax(100);
        static const char* const kSteps[] = {"Verifying...", "Erasing...", "Programming..."};
        if (state >= 1 && state <= 3) {
            lblUpload->setText(QLatin1String(kSteps[state - 1]) + QString::number(percent) + QLatin1Char('%'));
            pbProgress->SetValue(percent);
        } else if (state == 4 || state == 5) {
            endUploadDisplay();
            u->Finish();
            // The port is back at the unit's usual speed before the box
            // waits for the user: the polls go on meanwhile.
            if (m_linkType == LinkType::Serial) switchSpeed(19200);
            if (state == 4)
                MessageForm->Execute(QStringLiteral("Update Complete"), QStringLiteral("Please disconnect and restart the unit"), 24);
            else
                MessageForm->Execute(QStringLiteral("Update Failed"), QStringLiteral("Please try again."), 24);
        }
        return Verdict::Accept;
    }
    // A refused announcement, or a progress line nobody asked for.
    if (u->phase() == NetworkFirmwareUpload::Phase::Requested) u->Finish();
    endUploadDisplay();
    return Verdict::Accept;
}

void TLX290EFrm::endUploadDisplay()
{
    PanelUpdate->hide();
    PageControl->setEnabled(true);
    setConnectionMenuEnabled(true);
    UpdateFileButton->setEnabled(writeAccess());
}

void TLX290EFrm::uploadLineSent(int sent)
{
    const int line = sent - 1;
    const qint64 bytes = netUpload()->lines().value(line).size() + 2;
    m_uploadBytesSent += bytes;
    m_uploadBytesLeft -= bytes;
    if (line % 128 == 0) lblUpload->setText(UploadProgressText(m_uploadRate, m_uploadBytesLeft));
}
