// A discovery run: its components, its start and ending, the serial walk
// (each port of the PC's port list asked "UID:" at 19200 baud, again at
// 115200 when something but no identity answered, then "SER:" unless the
// unit cannot tell its serial number) and the network walk (for each of the
// PC's interfaces, at most four, a "UID:" broadcast to UDP port 31780 of its
// network and a listening window; every unit that answers becomes a unit
// "LAN<k>:<address>" of the run and is asked for its serial number).
//
// The socket stays bound for the dialog's life, and anybody on the network
// can send to it. A datagram therefore only counts while a run is listening,
// only from the network being probed, and only when it is a short line of
// printable text; the table never takes more than its 128 devices.
#include "launcher/discovery.h"

#include <QStringList>

#include <algorithm>

#include "launcher/serialdiscovery.h"
#include "link/porttext.h"
#include "platform/net/nmudp.h"
#include "platform/serial/commport.h"
#include "platform/windows/ttimer.h"

namespace {

const QString kUID = QStringLiteral("UID:");
const QString kSER = QStringLiteral("SER:");
const QString kERR = QStringLiteral("ERR:");
const QString kFirstRate = QStringLiteral(":19200,8,e,1");
const QString kRetryRate = QStringLiteral(":115200,8,e,1");

// What a unit whose port would not open shows as its description.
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

TDiscovery::TDiscovery(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Discovery"));
    CommPortDrv = new TCommPortDriver(this);
    CommPortDrv->setObjectName(QStringLiteral("CommPortDrv"));
    connect(CommPortDrv, &TCommPortDriver::ReceiveData, this, &TDiscovery::CommPortDrvReceiveData);
    udp = new TNMUDP(this, kDiscoveryPort);
    udp->setObjectName(QStringLiteral("udp"));
    udp->SetRemotePort(kDiscoveryPort);
    connect(udp, &TNMUDP::DataReceived, this, &TDiscovery::udpDataReceived);

    TimeoutTimer = new TTimer(FTimings.Timeout, false, this);
    COMTimer = new TTimer(FTimings.COM, false, this);
    ConnectTimeoutTimer = new TTimer(FTimings.SerialConnect, false, this);
    TimeoutTimer->setObjectName(QStringLiteral("TimeoutTimer"));
    COMTimer->setObjectName(QStringLiteral("COMTimer"));
    ConnectTimeoutTimer->setObjectName(QStringLiteral("ConnectTimeoutTimer"));
    connect(TimeoutTimer, &TTimer::Timer, this, &TDiscovery::TimeoutTimerTimer);
    connect(COMTimer, &TTimer::Timer, this, &TDiscovery::COMTimerFinish);
    connect(ConnectTimeoutTimer, &TTimer::Timer, this, &TDiscovery::ConnectTimeoutTimerTimer);
}

TDiscovery::~TDiscovery()
{
    // No timer or receive event may reach a run half taken down.
    for (TTimer* t : {TimeoutTimer, COMTimer, ConnectTimeoutTimer})
        t->SetEnabled(false);
    CommPortDrv->Disconnect();
    delete udp;
    udp = nullptr;
}

void TDiscovery::SetTimings(const TDiscoveryTimings& timings)
{
    FTimings = timings;
    TimeoutTimer->SetInterval(timings.Timeout);
    COMTimer->SetInterval(timings.COM);
}

bool TDiscovery::SetUdpPorts(quint16 localPort, quint16 remotePort)
{
    udp->SetRemotePort(remotePort);
    return udp->SetLocalPort(localPort);
}

void TDiscovery::Start(bool serial)
{
    sDeviceIndex = 0;
    sDevice = -1;
    RetryPending = false;
    FLanListening = false;
    FUnits.clear();
    for (VOKDEVICE& d : FRecords)
        d = VOKDEVICE();
    ReadInterfaceList();
    if (!serial) {
        LanPhase = true;
        LanIndex = 0;
        GetNextLANDevice();
    } else {
        LanPhase = false;
        EnumerateComPorts();
        GetNextDevice();
    }
}

void TDiscovery::StopSending()
{
    COMTimer->SetEnabled(false);
    TimeoutTimer->SetEnabled(false);
}

void TDiscovery::ClearMarks()
{
    FRxMark = false;
    FTxMark = false;
}

int TDiscovery::AddUnit(const TFoundUnit& unit)
{
    FUnits.append(unit);
    const int index = int(FUnits.size()) - 1;
    emit UnitAdded(index, unit);
    return index;
}

void TDiscovery::ChangeUnit(int index, const std::function<void(TFoundUnit&)>& edit)
{
    if (index < 0 || index >= FUnits.size())
        return;
    edit(FUnits[index]);
    emit UnitChanged(index, FUnits[index]);
}

QString TDiscovery::PortOf(int index) const
{
    return index >= 0 && index < FUnits.size() ? FUnits[index].Port : QString();
}

QString TDiscovery::DescriptionOfID(const QString& unitID) const
{
    return DescriptionOf ? DescriptionOf(unitID) : QStringLiteral("Not Supported");
}

void TDiscovery::EndRun(bool full)
{
    FLanListening = false;
    ConnectTimeoutTimer->SetEnabled(false);
    emit Progress(full ? QStringLiteral("Device discovery complete. Maximum number of devices found.")
                       : QStringLiteral("Device discovery complete."));
    emit Ended(full);
}

// ---------------------------------------------------------------------------
// The serial walk

void TDiscovery::EnumerateComPorts()
{
    QList<QPair<QString, QString>> values;
    QList<TFoundUnit> ports;
    if (!PortListSource || !PortListSource(values)) {
        emit Log(QStringLiteral("Unable to retrieve COM port list from registry"), 2);
        emit Progress(QStringLiteral("No COM ports found."));
    } else {
        for (const auto& value : values) {
            const QString& data = value.second;
            const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&data](const TFoundUnit& u) {
                return u.Port == data + kFirstRate || u.Port == data + kRetryRate;
            });
            if (!listed)
                ports.append({data + kFirstRate, QString(), QString(), QString()});
        }
    }
    // In the order of their COM numbers.
    std::stable_sort(ports.begin(), ports.end(), [](const TFoundUnit& a, const TFoundUnit& b) {
        return PortNumberOf(a.Port) < PortNumberOf(b.Port);
    });
    for (const TFoundUnit& port : ports)
        AddUnit(port);
}

void TDiscovery::GetNextDevice()
{
    COMTimer->SetEnabled(false);
    CommPortDrv->Disconnect();
    if (sDeviceIndex >= VOK_MAX_DEVICES) {
        EndRun(true);
        return;
    }
    if (RetryPending) {
        ChangeUnit(sDevice, [](TFoundUnit& u) {
            const int colon = u.Port.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                u.Port = u.Port.left(colon + 1) + QStringLiteral("115200") + u.Port.mid(colon + 6);
        });
        RetryPending = false;
    } else {
        if (sDevice >= FUnits.size() - 1) {
            LanPhase = true;
            LanIndex = 0;
            GetNextLANDevice();
            return;
        }
        RetryPending = true;
        ++sDevice;
    }
    const QString port = PortOf(sDevice);
    emit Log(QStringLiteral("GetNextDevice() : sDevice=") + QString::number(sDevice), 2);
    emit Progress(QStringLiteral("Discovering. Attempting to connect to ") + port + QStringLiteral("."));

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
    FRxBuffer.clear();
    ConnectTimeoutTimer->SetInterval(FTimings.SerialConnect);
    ConnectTimeoutTimer->SetEnabled(true);
    COMTimer->SetEnabled(true);
}

void TDiscovery::SerialStepFailed(const QString& port, const QString& reason)
{
    QString status = QStringLiteral("Discovering. Connection to ") + port + QStringLiteral(" failed.");
    QString log = QStringLiteral("GetNextDevice() : Failed, ") + port;
    if (!reason.isEmpty()) {
        const QString shortText = OpenFailureText(reason);
        status += QLatin1Char(' ') + shortText + QLatin1Char('.');
        log += QStringLiteral(" : ") + reason;
        ChangeUnit(sDevice, [&shortText](TFoundUnit& u) { u.Description = shortText; });
    }
    emit Progress(status);
    emit Log(log, 2);
    GetNextDevice();
}

void TDiscovery::QueueCommand(const QString& text)
{
    FCommandQueue.append(text);
    emit Log(QStringLiteral("Tx: ") + text, 0);
}

void TDiscovery::COMTimerFinish()
{
    if (!CommPortDrv->Connected())
        return;
    ConnectTimeoutTimer->SetEnabled(false);
    if (FCommandQueue.isEmpty())
        QueueCommand(kUID);
    // Text came in since the last lamp period: let the unit finish first.
    if (FRxMark)
        return;
    if (!FCommandQueue.isEmpty() && !TimeoutTimer->Running()) {
        FTxMark = true;
        TimeoutTimer->SetEnabled(true);
        CommPortDrv->SendString(FCommandQueue.first().toLatin1() + "\r\n");
    }
}

void TDiscovery::ConnectTimeoutTimerTimer()
{
    if (LanPhase) {
        ConnectTimeoutTimer->SetEnabled(false);
        FLanListening = false;
        emit Log(QStringLiteral("Connection to LAN") + QString::number(LanIndex) + QStringLiteral(" timed out."), 2);
        ++LanIndex;
        GetNextLANDevice();
        return;
    }
    ConnectTimeoutTimer->SetEnabled(false);
    const QString text = QStringLiteral("Connection to ") + PortOf(sDevice) + QStringLiteral(" timed out.");
    emit Progress(text);
    emit Log(text, 2);
    GetNextDevice();
}

void TDiscovery::TimeoutTimerTimer()
{
    const QString text = QStringLiteral("Connection to ") + PortOf(sDevice) + QStringLiteral(" timed out.");
    emit Progress(text);
    emit Log(text, 2);
    TimeoutTimer->SetEnabled(false);
    if (!FCommandQueue.isEmpty())
        FCommandQueue.removeFirst();
    GetNextDevice();
}

void TDiscovery::CommPortDrvReceiveData(const QByteArray& data)
{
    FRxBuffer.feed(data);
    ProcessReceiveBuffer();
}

void TDiscovery::ProcessReceiveBuffer()
{
    for (;;) {
        bool sawText = false;
        const std::optional<QString> line = FRxBuffer.next(&sawText);
        if (sawText) FRxMark = true;
        if (!line) return;
        HandleDiscoveryReply(*line);
    }
}

void TDiscovery::HandleDiscoveryReply(const QString& line)
{
    if (FCommandQueue.isEmpty())
        return;
    emit Log(QStringLiteral("Rx: ") + line, 1);
    const QString head = FCommandQueue.first();
    if (sDeviceIndex < 0 || sDeviceIndex >= VOK_MAX_DEVICES)
        return;   // the walk ends at its next step
    VOKDEVICE& record = FRecords[sDeviceIndex];
    if (head == kUID) {
        TimeoutTimer->SetEnabled(false);
        FCommandQueue.removeFirst();
        if (!line.startsWith(kUID)) {
            // Something answered, but not with an identity: maybe the wrong
            // rate, so the port is tried at 115200 next unless that was it.
            ChangeUnit(sDevice, [](TFoundUnit& u) { u.SerialNo = QStringLiteral("Unknown device"); });
            ++sDeviceIndex;
            GetNextDevice();
            return;
        }
        record.Port = PortStringOf(*CommPortDrv);
        record.ID = StoredUnitIDOf(line.mid(4));
        const bool noSerial = SerialNumberUnknownFor(record.ID);
        if (noSerial)
            record.SerialNo = QString::fromLatin1(kNoSerialNumber);
        const QString description = DescriptionOfID(record.ID);
        ChangeUnit(sDevice, [&record, &description, noSerial](TFoundUnit& u) {
            u.ID = record.ID;
            u.Port = record.Port;
            u.Description = description;
            if (noSerial)
                u.SerialNo = record.SerialNo;
        });
        if (noSerial) {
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
            ChangeUnit(sDevice, [&record](TFoundUnit& u) { u.SerialNo = record.SerialNo; });
            RetryPending = false;
        } else if (line.startsWith(kERR)) {
            RetryPending = false;
        } else {
            return;   // not the answer: the reply time-out runs on
        }
        TimeoutTimer->SetEnabled(false);
        FCommandQueue.removeFirst();
        ++sDeviceIndex;
        GetNextDevice();
    }
}

// ---------------------------------------------------------------------------
// The network walk

void TDiscovery::ReadInterfaceList()
{
    FInterfaces = InterfaceSource ? InterfaceSource() : QList<TNetInterface>();
    if (FInterfaces.size() > NetInterfaces::kMaxInterfaces)
        FInterfaces = FInterfaces.mid(0, NetInterfaces::kMaxInterfaces);
}

QString TDiscovery::InterfaceAddressText(int k) const
{
    return k >= 0 && k < InterfaceCount() ? NetInterfaces::DottedText(FInterfaces[k].Address) : QString();
}

QString TDiscovery::BroadcastAddressText(int k) const
{
    return k >= 0 && k < InterfaceCount() ? NetInterfaces::DottedText(FInterfaces[k].Broadcast) : QString();
}

void TDiscovery::GetNextLANDevice()
{
    FLanListening = false;
    if (sDeviceIndex >= VOK_MAX_DEVICES || LanIndex >= kMaxProbedInterfaces) {
        EndRun(true);
        return;
    }
    if (LanIndex >= InterfaceCount()) {
        EndRun(false);
        return;
    }
    emit Log(QStringLiteral("GetNextLANDevice() : sDevice=LAN") + QString::number(LanIndex), 2);
    emit Progress(QStringLiteral("Discovering. Attempting to connect to LAN") + QString::number(LanIndex)
                  + QStringLiteral("."));
    if (!udp->Bound()) {
        // Nothing can come back without the socket: say so and go on.
        emit Log(QStringLiteral("LAN") + QString::number(LanIndex) + QStringLiteral(" not probed: ") + udp->LastError(), 2);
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

void TDiscovery::SendLanBroadcast(const QString& text)
{
    if (LanIndex >= InterfaceCount())
        return;
    udp->SetRemoteHost(BroadcastAddressText(LanIndex));
    const QByteArray bytes = text.toLatin1();
    if (!udp->SendBuffer(bytes.constData(), int(bytes.size()))) {
        emit Log(QStringLiteral("Sending to LAN") + QString::number(LanIndex) + QStringLiteral(" failed: ")
                     + udp->LastError(), 2);
        FLanListening = false;
        return;
    }
    emit Log(QStringLiteral("Tx: ") + udp->RemoteHost() + QLatin1Char(' ') + text, 0);
}

void TDiscovery::SendLanUnicast(int k, const QString& address, const QString& text)
{
    if (k >= InterfaceCount())
        return;
    udp->SetRemoteHost(address);
    const QByteArray bytes = text.toLatin1();
    if (!udp->SendBuffer(bytes.constData(), int(bytes.size()))) {
        emit Log(QStringLiteral("Sending to ") + address + QStringLiteral(" failed: ") + udp->LastError(), 2);
        return;
    }
    emit Log(QStringLiteral("Tx: ") + text, 0);
}

bool TDiscovery::InProbedNetwork(const QString& address) const
{
    quint32 from = 0;
    if (!NetInterfaces::ParseDotted(address, from) || LanIndex < 0 || LanIndex >= InterfaceCount())
        return false;
    const TNetInterface& nic = FInterfaces[LanIndex];
    return (from & nic.Netmask) == (nic.Address & nic.Netmask);
}

void TDiscovery::udpDataReceived(int numberBytes, const QString& fromIP, quint16 port)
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
        emit Log(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": no discovery is listening."), 2);
        return;
    }
    if (!InProbedNetwork(fromIP)) {
        emit Log(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": not on LAN")
                     + QString::number(LanIndex) + QStringLiteral("."), 2);
        return;
    }
    if (bytes.size() > kMaxReplyLength || !PrintableText(bytes)) {
        emit Log(QStringLiteral("Ignored a datagram from ") + fromIP + QStringLiteral(": not a unit's reply."), 2);
        return;
    }
    const QString text = QString::fromLatin1(bytes);
    emit Log(QStringLiteral("Rx: ") + text, 1);
    const QString portText = QStringLiteral("LAN") + QString::number(LanIndex) + QLatin1Char(':') + fromIP;

    if (text.startsWith(QLatin1String("UID:"))) {
        // A unit heard twice (a repeated answer, a second route to it) is
        // one unit: it is listed already.
        for (const TFoundUnit& u : std::as_const(FUnits)) {
            if (u.Port == portText) {
                emit Log(QStringLiteral("A second answer from ") + fromIP + QStringLiteral(" ignored."), 2);
                return;
            }
        }
        if (sDeviceIndex >= VOK_MAX_DEVICES || FUnits.size() >= VOK_MAX_DEVICES) {
            emit Log(QStringLiteral("Device table full: ") + fromIP + QStringLiteral(" not listed."), 2);
            return;
        }
        VOKDEVICE& record = FRecords[sDeviceIndex];
        // Units on the network report their plain model: the ID is kept whole.
        record.ID = text.mid(4);
        record.Port = portText;
        const QString description = DescriptionOfID(record.ID);
        sDevice = qint16(AddUnit({portText, record.ID, QString(), description}));
        if (description != QLatin1String("Not Supported"))
            SendLanUnicast(LanIndex, fromIP, QStringLiteral("SER:\r\n"));
        ++sDeviceIndex;
        return;
    }
    if (text.startsWith(QLatin1String("SER:"))) {
        const QString serialNo = text.mid(4);
        for (int i = 0; i < sDeviceIndex && i < VOK_MAX_DEVICES; ++i) {
            if (FRecords[i].Port == portText) {
                FRecords[i].SerialNo = serialNo;
                break;
            }
        }
        for (int i = 0; i <= sDevice && i < FUnits.size(); ++i) {
            if (FUnits[i].Port == portText) {
                ChangeUnit(i, [&serialNo](TFoundUnit& u) { u.SerialNo = serialNo; });
                break;
            }
        }
    }
}
