/*
 * Wraps one QUdpSocket. Bind creates and binds it, again on every port change. SendBuffer checks
 * the dotted remote host and writes one datagram, and ReadPending turns each datagram received
 * into a DataReceived event. While that event runs, m_current and m_delivering hold the datagram
 * for ReadBuffer and Datagram; both are cleared once the handler returns.
 */
#include "platform/net/nmudp.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

TNMUDP::TNMUDP(QObject* owner, quint16 localPort)
    : QObject(owner)
    , m_localPort(localPort)
{
    // A bind failure is only recorded in LastError; callers learn of it through Bound().
    Bind();
}

TNMUDP::~TNMUDP() = default;

bool TNMUDP::Bind()
{
    if (m_socket) {
        // May run inside this socket's own receive event: let it go later.
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
    }
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &TNMUDP::ReadPending);
    // On failure the new, unbound socket stays in m_socket, so SendBuffer and Bound still have a
    // socket to call.
    if (!m_socket->bind(QHostAddress::AnyIPv4, m_localPort,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        m_lastError = QStringLiteral("Cannot bind UDP port %1: %2").arg(m_localPort).arg(m_socket->errorString());
        return false;
    }
    return true;
}

bool TNMUDP::SetLocalPort(quint16 port)
{
    m_localPort = port;
    return Bind();
}

bool TNMUDP::Bound() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

bool TNMUDP::SendBuffer(const char* data, int count)
{
    QHostAddress host;
    // Only a literal IPv4 address is accepted; a host name is refused without any lookup.
    if (!host.setAddress(m_remoteHost) || host.protocol() != QAbstractSocket::IPv4Protocol) {
        m_lastError = QStringLiteral("\"%1\" is no IPv4 address.").arg(m_remoteHost);
        return false;
    }
    // A count of 0 passes this check even with a null data pointer.
    if (count < 0 || (count > 0 && !data)) {
        m_lastError = QStringLiteral("Nothing to send.");
        return false;
    }
    // Qt turns on broadcasting for UDP sockets, so a broadcast address needs
    // nothing more here.
    const qint64 sent = m_socket->writeDatagram(data, count, host, m_remotePort);
    if (sent != count) {
        m_lastError = QStringLiteral("Sending to %1:%2 failed: %3")
                          .arg(m_remoteHost).arg(m_remotePort).arg(m_socket->errorString());
        return false;
    }
    return true;
}

int TNMUDP::ReadBuffer(char* buffer, int size)
{
    if (!m_delivering || !buffer || size <= 0)
        return 0;
    // A datagram longer than size is cut to size bytes; a second call copies the same start again,
    // not the rest.
    const int n = qMin(size, int(m_current.size()));
    memcpy(buffer, m_current.constData(), size_t(n));
    return n;
}

void TNMUDP::ReadPending()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // kReceiveSize limits each read, so a longer datagram arrives cut to 2048 bytes.
        const QNetworkDatagram d = m_socket->receiveDatagram(kReceiveSize);
        if (!d.isValid())
            break;
        bool ok = false;
        const quint32 v4 = d.senderAddress().toIPv4Address(&ok);
        const QString from = ok ? QHostAddress(v4).toString() : d.senderAddress().toString();
        m_current = d.data();
        m_delivering = true;
        // The handler may rebind or delete this component; nothing of it is
        // touched after the event unless it is still there.
        QPointer<TNMUDP> self(this);
        emit DataReceived(int(m_current.size()), from, quint16(d.senderPort()));
        // If the handler deleted this object, returning at once keeps the loop from touching freed
        // members.
        if (!self)
            return;
        m_delivering = false;
        m_current.clear();
    }
}
