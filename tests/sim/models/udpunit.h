#pragma once
// A unit on the LAN as the launcher's network discovery meets it: it hears
// the "UID:" broadcast to its port and answers "UID:<id>" from its own
// address, and answers a "SER:" sent to it alone with "SER:<serial>".
// Loopback only: the unit lives at a 127.x.y.z address of its own.
//
//   UdpUnit unit(QHostAddress("127.0.0.2"), port, "LX-190", "000123");
//   unit.setUidReply("UID:" + QByteArray(200, 'X'));   // shape the reply
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

class UdpUnit : public QObject {
    Q_OBJECT
public:
    // Listens for broadcasts on any address and for datagrams to address,
    // both on port.
    UdpUnit(const QHostAddress& address, quint16 port, const QByteArray& uid, const QByteArray& serial,
            QObject* parent = nullptr);
    ~UdpUnit() override;

    bool isListening() const;
    QHostAddress address() const { return m_address; }

    // Replaces the whole datagram sent for "UID:" / "SER:" (empty: silent).
    void setUidReply(const QByteArray& datagram) { m_uidReply = datagram; }
    void setSerReply(const QByteArray& datagram) { m_serReply = datagram; }
    // Sends datagram to host:port from the unit's own address, now.
    void sendTo(const QHostAddress& host, quint16 port, const QByteArray& datagram);

    // Every datagram received, in order, and who sent it.
    QList<QByteArray> received() const { return m_received; }
    QByteArray receivedBytes() const;
    quint16 lastSenderPort() const { return m_lastSenderPort; }

signals:
    void datagramReceived(const QByteArray& datagram);

private:
    void readFrom(QUdpSocket* socket);

    QHostAddress m_address;
    quint16 m_port;
    QByteArray m_uidReply;
    QByteArray m_serReply;
    QUdpSocket* m_broadcast = nullptr;   // 0.0.0.0:port, shared
    QUdpSocket* m_own = nullptr;         // address:port, shared
    QList<QByteArray> m_received;
    quint16 m_lastSenderPort = 0;
};
