// The device dialog's network walk: for each of the PC's interfaces (at most
// four) a "UID:" broadcast to UDP port 31780 of its network and a listening
// window; every unit that answers becomes a row "LAN<k>:<address>" and is
// asked for its serial number.
//
// The socket stays bound for the dialog's life, and anybody on the network
// can send to it. A datagram therefore only counts while a run is listening,
// only from the network being probed, and only when it is a short line of
// printable text; the table never takes more than its 128 devices.
#include "framework/controls/skin/zbiglabel.h"
#include "launcher/devicedlg.h"
#include "platform/net/nmudp.h"
#include "platform/windows/ttimer.h"

namespace {

constexpr int kMaxProbedInterfaces = 4;

bool PrintableText(const QByteArray& text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            return false;
    }
    return true;
}

} // namespace

void TDeviceDlg::ReadInterfaceList()
{
    InterfaceTable = InterfaceSource ? InterfaceSource() : QList<TNetInterface>();
    if (InterfaceTable.size() > NetInterfaces::kMaxInterfaces)
        InterfaceTable = InterfaceTable.mid(0, NetInterfaces::kMaxInterfaces);
}

void TDeviceDlg::InitInterfaceTable()
{
    InterfaceTable.clear();
    ReadInterfaceList();
}

QString TDeviceDlg::InterfaceAddressText(int k) const
{
    return k >= 0 && k < InterfaceCount() ? NetInterfaces::DottedText(InterfaceTable[k].Address) : QString();
}

QString TDeviceDlg::BroadcastAddressText(int k) const
{
    return k >= 0 && k < InterfaceCount() ? NetInterfaces::DottedText(InterfaceTable[k].Broadcast) : QString();
}

void TDeviceDlg::GetNextLANDevice()
{
    FLanListening = false;
    if (sDeviceIndex >= VOK_MAX_DEVICES || LanIndex >= kMaxProbedInterfaces) {
        EndRunFull();
        return;
    }
    if (LanIndex >= InterfaceCount()) {
        EndRunNormal();
        return;
    }
    DebugLog(QStringLiteral("GetNextLANDevice() : sDevice=LAN") + QString::number(LanIndex), 2);
    ProcessLabel->SetCaption(QStringLiteral("Discovering. Attempting to connect to LAN") + QString::number(LanIndex)
                             + QStringLiteral("."));
    if (!udp->Bound()) {
        // Nothing can come back without the socket: say so and go on.
        DebugLog(QStringLiteral("LAN") + QString::number(LanIndex) + QStringLiteral(" not probed: ") + udp->LastError(), 2);
        ++LanIndex;
        GetNextLANDevice();
        return;
    }
    FLanListening = true;
    SendLanBroadcast(QStringLiteral("UID:\r\n"));
    if (!FLanListening) {
        // The broadcast did not go out; the next interface may do better.
        ++LanIndex;
        GetNextLANDevice();
        return;
    }
    ConnectTimeoutTimer->SetInterval(FTimings.LanListen);
    ConnectTimeoutTimer->SetEnabled(true);
}

void TDeviceDlg::SendLanBroadcast(const QString& text)
{
    if (LanIndex >= InterfaceCount())
        return;
    udp->SetRemoteHost(BroadcastAddressText(LanIndex));
    const QByteArray bytes = text.toLatin1();
    if (!udp->SendBuffer(bytes.constData(), int(bytes.size()))) {
        DebugLog(QStringLiteral("Sending to LAN") + QString::number(LanIndex) + QStringLiteral(" failed: ")
                     + udp->LastError(), 2);
        FLanListening = false;
        return;
    }
    DebugLog(QStringLiteral("Tx: ") + udp->RemoteHost() + QLatin1Char(' ') + text, 0);
}

void TDeviceDlg::SendLanUnicast(int k, const QString& address, const QString& text)
{
    if (k >= InterfaceCount())
        return;
    udp->SetRemoteHost(address);
    const QByteArray bytes = text.toLatin1();
    if (!udp->SendBuffer(bytes.constData(), int(bytes.size()))) {
        DebugLog(QStringLiteral("Sending to ") + address + QStringLiteral(" failed: ") + udp->LastError(), 2);
        return;
    }
    DebugLog(QStringLiteral("Tx: ") + text, 0);
}

bool TDeviceDlg::InProbedNetwork(const QString& address) const
{
    quint32 from = 0;
    if (!NetInterfaces::ParseDotted(address, from) || LanIndex < 0 || LanIndex >= InterfaceCount())
        return false;
    const TNetInterface& nic = InterfaceTable[LanIndex];
    return (from & nic.Netmask) == (nic.Address & nic.Netmask);
}

void TDeviceDlg::udpDataReceived(int numberBytes, const QString& fromIP, quint16 port)
{
    Q_UNUSED(port);
    // The PC's own broadcast comes back this way.
    for (int k = 0; k < InterfaceCount(); ++k) {
        if (fromIP == InterfaceAddressText(k))
            return;
    }
    FRxMark = true;
    QByteArray bytes(qMax(0, numberBytes), '\0');
    bytes.resize(udp->ReadBuffer(bytes.data(), int(bytes.size())));
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const int cr = bytes.indexOf('\r');
    if (cr >= 0)
        bytes.truncate(cr);
    // The bare requests of another PC ("UID:", "SER:") and anything as short.
    if (bytes.size() <= 4)
        return;
    if (!FLanListening) {
        DebugLog(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": no discovery is listening."), 2);
        return;
    }
    if (!InProbedNetwork(fromIP)) {
        DebugLog(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": not on LAN")
                     + QString::number(LanIndex) + QStringLiteral("."), 2);
        return;
    }
    if (bytes.size() > kMaxReplyLength || !PrintableText(bytes)) {
        DebugLog(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": not a unit's reply."), 2);
        return;
    }
    const QString text = QString::fromLatin1(bytes);
    DebugLog(QStringLiteral("Rx: ") + text, 1);
    const QString portText = QStringLiteral("LAN") + QString::number(LanIndex) + QLatin1Char(':') + fromIP;

    if (text.startsWith(QLatin1String("UID:"))) {
        // A unit heard twice (a repeated answer, a second route to it) is
        // one unit: its row is there already.
        for (int row = 0; row < RowCount(); ++row) {
            if (RowText(row, colPort) == portText) {
                DebugLog(QStringLiteral("A second answer from ") + fromIP + QStringLiteral(" ignored."), 2);
                return;
            }
        }
        if (sDeviceIndex >= VOK_MAX_DEVICES || RowCount() >= VOK_MAX_DEVICES) {
            DebugLog(QStringLiteral("Device table full: ") + fromIP + QStringLiteral(" not listed."), 2);
            return;
        }
        const int row = AppendRow(QStringLiteral("LAN") + QString::number(LanIndex) + QLatin1Char(':'), QString(),
                                  QString(), QString());
        sDevice = qint16(row);
        VOKDEVICE& record = DeviceTable[sDeviceIndex];
        // Units on the network report their plain model: the ID is kept whole.
        record.ID = text.mid(4);
        record.Port = portText;
        const QString description = DefaultDescriptionOf(record.ID);
        SetRowText(row, colPort, portText);
        SetRowText(row, colID, record.ID);
        SetRowText(row, colDescription, description);
        if (description != QLatin1String("Not Supported"))
            SendLanUnicast(LanIndex, fromIP, QStringLiteral("SER:\r\n"));
        ++sDeviceIndex;
        return;
    }
    if (text.startsWith(QLatin1String("SER:"))) {
        const QString serialNo = text.mid(4);
        for (int i = 0; i < sDeviceIndex && i < VOK_MAX_DEVICES; ++i) {
            if (DeviceTable[i].Port == portText) {
                DeviceTable[i].SerialNo = serialNo;
                break;
            }
        }
        for (int row = 0; row <= sDevice && row < RowCount(); ++row) {
            if (RowText(row, colPort) == portText) {
                SetRowText(row, colSerial, serialNo);
                break;
            }
        }
    }
}
