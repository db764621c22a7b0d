#pragma once
// A discovery run: the serial ports of the PC's port list are asked "UID:"
// (at 19200 baud, then at 115200), then the local networks by broadcast;
// every unit that answers is asked its serial number. The run reports the
// units it lists and finds as TFoundUnit values by their index in the run;
// the device dialog shows them as rows.
//
// A run is a chain of timer, serial and UDP events on the GUI thread;
// nothing in it waits.
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "launcher/devicelist.h"
#include "link/lineframer.h"
#include "platform/net/netinterfaces.h"

class TCommPortDriver;
class TNMUDP;
class TTimer;

// Timer intervals of a discovery run and of the device dialog's
// housekeeping, in ms.
struct TDiscoveryTimings {
    int Timeout = 1500;        // reply time-out after each send
    int COM = 250;             // the serial sender's tick
    int SerialConnect = 300;   // the port must have opened by then
    int LanListen = 1000;      // listening window of one network interface
    int Lamps = 100;           // traffic lamps
    int Renumber = 250;        // "#" column check
};

// A unit of a run: a serial port to ask, or a unit that answered.
struct TFoundUnit {
    QString Port;
    QString ID;
    QString SerialNo;
    QString Description;
};

class TDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TDiscovery(QObject* parent = nullptr);
    ~TDiscovery() override;

    // A datagram's text longer than this is no unit's answer.
    static constexpr int kMaxReplyLength = 80;

    // ---- set-up
    // Fills values with (value name, value data) of the serial-port list, in
    // its order; false when the list cannot be read at all.
    std::function<bool(QList<QPair<QString, QString>>& values)> PortListSource;
    std::function<QList<TNetInterface>()> InterfaceSource;
    // The description of a unit ID; "Not Supported" (the default) for a
    // model no plug-in serves, which is not asked its serial number.
    std::function<QString(const QString& unitID)> DescriptionOf;
    void SetTimings(const TDiscoveryTimings& timings);
    // Rebinds the UDP component to localPort and sends to remotePort.
    bool SetUdpPorts(quint16 localPort, quint16 remotePort);
    // Reads the PC's interfaces (at most NetInterfaces::kMaxInterfaces).
    void ReadInterfaceList();

    // ---- a run
    // Starts a run with the serial ports, or (serial false) with the
    // networks only. The run's units start empty.
    void Start(bool serial);
    // Stops the serial sender and its reply time-out: nothing more is sent.
    void StopSending();
    const QList<TFoundUnit>& Units() const { return FUnits; }
    // A network interface's broadcast is being listened to.
    bool Listening() const { return FLanListening; }
    // Text came in / went out since the marks were last cleared (the
    // dialog's lamps); a serial unit still talking is not sent to.
    bool RxMark() const { return FRxMark; }
    bool TxMark() const { return FTxMark; }
    void ClearMarks();

    // ---- components, named as their objectNames
    TCommPortDriver* CommPortDrv = nullptr;
    TNMUDP* udp = nullptr;

signals:
    // A unit joined the run at index (the serial ports in port order at the
    // start, then each unit that answers on a network).
    void UnitAdded(int index, const TFoundUnit& unit);
    // The unit at index changed (a new rate, its ID, serial number or
    // description).
    void UnitChanged(int index, const TFoundUnit& unit);
    // What the run is doing, for the dialog's status line.
    void Progress(const QString& text);
    // A line for the debug window: category 0 sent, 1 received, 2 the run.
    void Log(const QString& text, qint16 category);
    // The run ended: full when the device table filled up.
    void Ended(bool full);

private:
    int AddUnit(const TFoundUnit& unit);
    // Edits the unit at index, if there is one, and reports the change.
    void ChangeUnit(int index, const std::function<void(TFoundUnit&)>& edit);
    QString PortOf(int index) const;
    QString DescriptionOfID(const QString& unitID) const;
    void EndRun(bool full);

    // The serial walk.
    void EnumerateComPorts();
    void GetNextDevice();
    void SerialStepFailed(const QString& port, const QString& reason);
    void QueueCommand(const QString& text);
    void ProcessReceiveBuffer();
    void HandleDiscoveryReply(const QString& line);
    void COMTimerFinish();
    void TimeoutTimerTimer();
    void ConnectTimeoutTimerTimer();
    void CommPortDrvReceiveData(const QByteArray& data);
    // The network walk.
    int InterfaceCount() const { return int(FInterfaces.size()); }
    QString InterfaceAddressText(int k) const;
    QString BroadcastAddressText(int k) const;
    bool InProbedNetwork(const QString& address) const;
    void GetNextLANDevice();
    void SendLanBroadcast(const QString& text);
    void SendLanUnicast(int k, const QString& address, const QString& text);
    void udpDataReceived(int numberBytes, const QString& fromIP, quint16 port);

    TDiscoveryTimings FTimings;
    TTimer* TimeoutTimer = nullptr;
    TTimer* COMTimer = nullptr;
    TTimer* ConnectTimeoutTimer = nullptr;
    QList<TFoundUnit> FUnits;
    TDeviceTable FRecords;   // the units that answered, in the order they did
    LineFramer FRxBuffer;    // the received text, cut into lines as the panels cut theirs
    QStringList FCommandQueue;
    QList<TNetInterface> FInterfaces;
    qint16 sDevice = -1;       // the unit being asked
    qint16 sDeviceIndex = 0;   // the next record
    qint16 LanIndex = 0;       // the network being asked
    bool LanPhase = false;
    bool RetryPending = false;
    bool FLanListening = false;
    bool FRxMark = false;
    bool FTxMark = false;
};
