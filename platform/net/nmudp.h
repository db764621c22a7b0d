#pragma once
// The UDP component the launcher's network discovery talks through: one
// socket bound to LocalPort for the component's whole life, datagrams sent to
// RemoteHost:RemotePort (the host set before each send, broadcast addresses
// included), and an event for each datagram received, on the GUI thread.
//
//   TNMUDP udp;                      // binds port 31780 at once
//   udp.SetRemoteHost("192.168.1.255");
//   udp.SendBuffer("UID:\r\n", 6);
//   connect(&udp, &TNMUDP::DataReceived, ...);   // then ReadBuffer() inside
#include <QByteArray>
#include <QObject>
#include <QString>

class QUdpSocket;

constexpr quint16 kDiscoveryPort = 31780;

class TNMUDP : public QObject {
    Q_OBJECT
public:
    // A datagram is at most this long on receipt; longer ones are cut.
    static constexpr int kReceiveSize = 2048;

    // Binds localPort on every IPv4 address at once (shared, so a second
    // program on the port does not lock this one out).
    explicit TNMUDP(QObject* owner = nullptr, quint16 localPort = kDiscoveryPort);
    ~TNMUDP() override;

    quint16 LocalPort() const { return m_localPort; }
    // Rebinds the socket to another port; false when it cannot be bound.
    bool SetLocalPort(quint16 port);
    bool Bound() const;

    quint16 RemotePort() const { return m_remotePort; }
    void SetRemotePort(quint16 port) { m_remotePort = port; }
    QString RemoteHost() const { return m_remoteHost; }
    void SetRemoteHost(const QString& dottedAddress) { m_remoteHost = dottedAddress; }

    // Sends count bytes as one datagram to RemoteHost:RemotePort. False when
    // the host is no IPv4 address or the system refused the datagram; the
    // reason is in LastError().
    bool SendBuffer(const char* data, int count);
    QString LastError() const { return m_lastError; }

    // Inside DataReceived: copies the datagram being delivered into buffer
    // (at most size bytes) and gives the number copied. 0 outside the event.
    int ReadBuffer(char* buffer, int size);
    // The datagram being delivered, whole.
    QByteArray Datagram() const { return m_current; }

signals:
    // One per datagram: its size, the sender's dotted address and port.
    void DataReceived(int numberBytes, const QString& fromIP, quint16 port);

private:
    bool Bind();
    void ReadPending();

    QUdpSocket* m_socket = nullptr;
    quint16 m_localPort = kDiscoveryPort;
    quint16 m_remotePort = kDiscoveryPort;
    QString m_remoteHost;
    QString m_lastError;
    QByteArray m_current;
    bool m_delivering = false;
};
