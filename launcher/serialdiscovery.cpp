// The device dialog's discovery run: its start, the serial walk and the two
// endings both walks share.
#include "launcher/serialdiscovery.h"

#include <QStringList>

#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/porttext.h"
#include "launcher/devicedlg.h"
#include "platform/serial/commport.h"
#include "platform/windows/ttimer.h"
#include "framework/controls/skin/zbiglabel.h"

#include <QAction>

namespace {

const QString kUID = QStringLiteral("UID:");
const QString kSER = QStringLiteral("SER:");
const QString kERR = QStringLiteral("ERR:");
const QString kFirstRate = QStringLiteral(":19200,8,e,1");
const QString kRetryRate = QStringLiteral(":115200,8,e,1");

bool StartsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& p : prefixes) {
        if (text.startsWith(p))
            return true;
    }
    return false;
}

// What the dialog shows in a row whose port would not open.
QString OpenFailureText(const QString& lastError)
{
    if (lastError.contains(QLatin1String("busy")))
        return QStringLiteral("Port in use");
    if (lastError.contains(QLatin1String("permission")))
        return QStringLiteral("Access denied");
    if (lastError.contains(QLatin1String("not present")) || lastError.contains(QLatin1String("no such device")))
        return QStringLiteral("Port not present");
    return QStringLiteral("Cannot open port");
}

} // namespace

QString StoredUnitIDOf(const QString& id)
{
    if (id.startsWith(QLatin1String("PV4/")) || id.startsWith(QLatin1String("PV10/")))
        return id.left(id.indexOf(QLatin1Char('/')) + 1);
    static const QStringList meters{"PV-340", "PV-350", "PV-360", "PV-370", "PV-380", "PV-VQ"};
    if (id.startsWith(QLatin1String("PV-")) && !StartsWithAny(id, meters))
        return id.contains(QLatin1String("PV-3210")) ? id.left(7) : id.left(6);
    return id;
}

bool SerialNumberUnknownFor(const QString& storedId)
{
    static const QStringList prefixes{"PV4/", "PV10/", "PV-VQ", "QN-BOOT"};
    return StartsWithAny(storedId, prefixes);
}

// ---------------------------------------------------------------------------
// Start of a run

void TDeviceDlg::Refresh1Click()
{
    if (Starting)
        return;
    Starting = true;
    DiscoveryRan = true;
    SetLauncherAddEnabled(false);
    sDeviceIndex = 0;
    sDevice = -1;
    RetryPending = false;
    FLanListening = false;
    try {
        ClearDeviceTable();
        ReadInterfaceList();
        if (IgnoreCOMPorts1->isChecked()) {
            LanPhase = true;
            LanIndex = 0;
            GetNextLANDevice();
        } else {
            LanPhase = false;
            EnumerateComPorts();
            GetNextDevice();
        }
    } catch (...) {
        // A failure while starting ends the start silently.
    }
    Starting = false;
    SetLauncherAddEnabled(true);
}

void TDeviceDlg::EnumerateComPorts()
{
    QList<QPair<QString, QString>> values;
    if (!PortListSource || !PortListSource(values)) {
        DebugLog(QStringLiteral("Unable to retrieve COM port list from registry"), 2);
        ProcessLabel->SetCaption(QStringLiteral("No COM ports found."));
    } else {
        for (const auto& value : values) {
            const QString& data = value.second;
            bool listed = false;
            for (int row = 0; row < RowCount() && !listed; ++row) {
                const QString port = RowText(row, colPort);
                listed = port == data + kFirstRate || port == data + kRetryRate;
            }
            if (!listed)
                AppendRow(data + kFirstRate, QString(), QString(), QString());
        }
    }
    SortRows();
    RenumberRows();
}

// ---------------------------------------------------------------------------
// The serial walk

void TDeviceDlg::GetNextDevice()
{
    COMTimer->SetEnabled(false);
    CommPortDrv->Disconnect();
    if (sDeviceIndex >= VOK_MAX_DEVICES) {
        EndRunFull();
        return;
    }
    if (RetryPending) {
        QString port = RowText(sDevice, colPort);
        const int colon = port.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            port = port.left(colon + 1) + QStringLiteral("115200") + port.mid(colon + 6);
        SetRowText(sDevice, colPort, port);
        RetryPending = false;
    } else {
        if (sDevice >= RowCount() - 1) {
            LanPhase = true;
            LanIndex = 0;
            GetNextLANDevice();
            return;
        }
        RetryPending = true;
        ++sDevice;
    }
    const QString port = RowText(sDevice, colPort);
    DebugLog(QStringLiteral("GetNextDevice() : sDevice=") + QString::number(sDevice), 2);
    ProcessLabel->SetCaption(QStringLiteral("Discovering. Attempting to connect to ") + port + QStringLiteral("."));

    // A value of the port list that names no COM port cannot be probed: it
    // is passed over like a port that fails to open.
    if (!port.startsWith(QLatin1String("COM"))) {
        SerialStepFailed(port, QString());
        return;
    }
    CommPortDrv->SetPort(PortNumberOf(port));
    CommPortDrv->SetBaudRate(BaudRateOf(port));
    CommPortDrv->SetDataBits(DataBitsOf(port));
    CommPortDrv->SetParity(ParityOf(port));
    CommPortDrv->SetStopBits(StopBitsOf(port));
    if (!CommPortDrv->Connect()) {
        // A port another program holds, or one this user may not open, is
        // shown as such in its row; waiting for it would tell nothing more.
        SerialStepFailed(port, CommPortDrv->LastError());
        return;
    }
    CommPortDrv->FlushBuffers(true, true);
    RxBuffer.clear();
    ConnectTimeoutTimer->SetInterval(FTimings.SerialConnect);
    ConnectTimeoutTimer->SetEnabled(true);
    COMTimer->SetEnabled(true);
}

void TDeviceDlg::SerialStepFailed(const QString& port, const QString& reason)
{
    QString status = QStringLiteral("Discovering. Connection to ") + port + QStringLiteral(" failed.");
    QString log = QStringLiteral("GetNextDevice() : Failed, ") + port;
    if (!reason.isEmpty()) {
        const QString shortText = OpenFailureText(reason);
        status += QLatin1Char(' ') + shortText + QLatin1Char('.');
        log += QStringLiteral(" : ") + reason;
        SetRowText(sDevice, colDescription, shortText);
    }
    ProcessLabel->SetCaption(status);
    DebugLog(log, 2);
    GetNextDevice();
}

void TDeviceDlg::QueueCommand(const QString& text)
{
    CommandQueue.append(text);
    DebugLog(QStringLiteral("Tx: ") + text, 0);
}

void TDeviceDlg::DebugLog(const QString& text, qint16 category)
{
    if (FDebug)
        FDebug->AddLine(text, category);
}

void TDeviceDlg::COMTimerFinish()
{
    if (!CommPortDrv->Connected())
        return;
    ConnectTimeoutTimer->SetEnabled(false);
    if (CommandQueue.isEmpty())
        QueueCommand(kUID);
    // Text came in since the last lamp period: let the unit finish first.
    if (FRxMark)
        return;
    if (!CommandQueue.isEmpty() && !TimeoutTimer->Running()) {
        FTxMark = true;
        TimeoutTimer->SetEnabled(true);
        CommPortDrv->SendString(CommandQueue.first().toLatin1() + "\r\n");
    }
}

void TDeviceDlg::ConnectTimeoutTimerTimer()
{
    if (LanPhase) {
        ConnectTimeoutTimer->SetEnabled(false);
        FLanListening = false;
        DebugLog(QStringLiteral("Connection to LAN") + QString::number(LanIndex) + QStringLiteral(" timed out."), 2);
        ++LanIndex;
        GetNextLANDevice();
        return;
    }
    ConnectTimeoutTimer->SetEnabled(false);
    const QString text = QStringLiteral("Connection to ") + RowText(sDevice, colPort) + QStringLiteral(" timed out.");
    ProcessLabel->SetCaption(text);
    DebugLog(text, 2);
    GetNextDevice();
}

void TDeviceDlg::TimeoutTimerTimer()
{
    const QString text = QStringLiteral("Connection to ") + RowText(sDevice, colPort) + QStringLiteral(" timed out.");
    ProcessLabel->SetCaption(text);
    DebugLog(text, 2);
    TimeoutTimer->SetEnabled(false);
    if (!CommandQueue.isEmpty())
        CommandQueue.removeFirst();
    GetNextDevice();
}

void TDeviceDlg::CommPortDrvReceiveData(const QByteArray& data)
{
    RxBuffer.feed(data);
    ProcessReceiveBuffer();
}

void TDeviceDlg::ProcessReceiveBuffer()
{
    for (;;) {
        bool sawText = false;
        const std::optional<QString> line = RxBuffer.next(&sawText);
        if (sawText) FRxMark = true;
        if (!line) return;
        HandleDiscoveryReply(*line);
    }
}

void TDeviceDlg::HandleDiscoveryReply(const QString& line)
{
    if (CommandQueue.isEmpty())
        return;
    DebugLog(QStringLiteral("Rx: ") + line, 1);
    const QString head = CommandQueue.first();
    if (sDeviceIndex < 0 || sDeviceIndex >= VOK_MAX_DEVICES)
        return;   // the walk ends at its next step
    VOKDEVICE& record = DeviceTable[sDeviceIndex];
    if (head == kUID) {
        TimeoutTimer->SetEnabled(false);
        CommandQueue.removeFirst();
        if (!line.startsWith(kUID)) {
            // Something answered, but not with an identity: maybe the wrong
            // rate, so the row is tried at 115200 next unless that was it.
            SetRowText(sDevice, colSerial, QStringLiteral("Unknown device"));
            ++sDeviceIndex;
            GetNextDevice();
            return;
        }
        record.Port = PortStringOf(*CommPortDrv);
        record.ID = StoredUnitIDOf(line.mid(4));
        SetRowText(sDevice, colID, record.ID);
        SetRowText(sDevice, colPort, record.Port);
        SetRowText(sDevice, colDescription, DefaultDescriptionOf(record.ID));
        if (SerialNumberUnknownFor(record.ID)) {
            record.SerialNo = QString::fromLatin1(kNoSerialNumber);
            SetRowText(sDevice, colSerial, record.SerialNo);
            RetryPending = false;
            ++sDeviceIndex;
            GetNextDevice();
        } else {
            QueueCommand(kSER);
        }
        return;
    }
    if (head == kSER) {
        if (line.startsWith(kSER)) {
            record.SerialNo = line.mid(4);
            SetRowText(sDevice, colSerial, record.SerialNo);
            RetryPending = false;
        } else if (line.startsWith(kERR)) {
            RetryPending = false;
        } else {
            return;   // not the answer: the reply time-out runs on
        }
        TimeoutTimer->SetEnabled(false);
        CommandQueue.removeFirst();
        ++sDeviceIndex;
        GetNextDevice();
    }
}

// ---------------------------------------------------------------------------
// Endings

void TDeviceDlg::EndRunFull()
{
    FLanListening = false;
    ConnectTimeoutTimer->SetEnabled(false);
    ProcessLabel->SetCaption(QStringLiteral("Device discovery complete. Maximum number of devices found."));
    MergeStoredDescriptions();
    if (AutoSave)
        Save1Click();
    emit RunEnded(true);
}

void TDeviceDlg::EndRunNormal()
{
    FLanListening = false;
    ConnectTimeoutTimer->SetEnabled(false);
    ProcessLabel->SetCaption(QStringLiteral("Device discovery complete."));
    MergeStoredDescriptions();
    const bool saved = (AutoSave || FirstShow) && Save1Click();
    emit RunEnded(false);
    if (saved)
        FMessage->Execute(QStringLiteral("Device List Saved."), QStringLiteral("Check Device List."),
                          TMessageFrm::mfInformation | TMessageFrm::mfOK);
}
