#include "sim/models/udpunit.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

UdpUnit::UdpUnit(const QHostAddress& address, quint16 port, const QByteArray& uid, const QByteArray& serial,
                 QObject* parent)
    : QObject(parent)
    , m_address(address)
    , m_port(port)
    , m_uidReply("UID:" + uid + "\r")
    , m_serReply("SER:" + serial + "\r")
{
    Q_ASSERT(address.isLoopback());
    const auto share = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // A broadcast reaches only sockets bound to the wildcard address; a
    // datagram to the unit's own address goes to the more specific binding.
    m_broadcast = new QUdpSocket(this);
    m_broadcast->bind(QHostAddress::AnyIPv4, port, share);
    m_own = new QUdpSocket(this);
    m_own->bind(address, port, share);
    connect(m_broadcast, &QUdpSocket::readyRead, this, [this] { readFrom(m_broadcast); });
    connect(m_own, &QUdpSocket::readyRead, this, [this] { readFrom(m_own); });
}

UdpUnit::~UdpUnit() = default;

bool UdpUnit::isListening() const
{
    return m_broadcast->state() == QAbstractSocket::BoundState && m_own->state() == QAbstractSocket::BoundState;
}

void UdpUnit::sendTo(const QHostAddress& host, quint16 port, const QByteArray& datagram)
{
    Q_ASSERT(host.isLoopback());
    m_own->writeDatagram(datagram, host, port);
}

QByteArray UdpUnit::receivedBytes() const
{
    QByteArray all;
    for (const QByteArray& d : m_received)
        all += d;
    return all;
}

void UdpUnit::readFrom(QUdpSocket* socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket->receiveDatagram();
        // Every unit hears every broadcast; only its own traffic and the
        // broadcasts count, not datagrams to its neighbours.
        const QByteArray data = d.data();
        m_received.append(data);
        m_lastSenderPort = quint16(d.senderPort());
        emit datagramReceived(data);
        if (!d.senderAddress().isLoopback())
            continue;
        QByteArray reply;
        if (data.startsWith("UID:"))
            reply = m_uidReply;
        else if (data.startsWith("SER:"))
            reply = m_serReply;
        if (!reply.isEmpty())
            m_own->writeDatagram(reply, d.senderAddress(), quint16(d.senderPort()));
    }
}
