#include "link/tcptransport.h"

#include "link/lanportmap.h"

#include <QTcpSocket>
#include <QTimer>

TcpTransport::TcpTransport(QObject* parent, qint64 highWaterMark)
    : EngineTransport(parent), m_highWaterMark(highWaterMark)
{
}

TcpTransport::~TcpTransport()
{
    // No events from a transport that is going away.
    dropSocket();
}

void TcpTransport::setPortText(const QString& portText)
{
    m_portText = portText;
    m_address = portText.mid(5);
}

void TcpTransport::setAddress(const QString& address)
{
    m_portText.clear();
    m_address = address;
}

QString TcpTransport::linkText() const { return m_portText.isEmpty() ? m_address : m_portText; }

qint64 TcpTransport::bytesPending() const { return m_socket ? m_socket->bytesToWrite() : 0; }

bool TcpTransport::open()
{
    if (m_state != State::Closed)
        return true;
    if (!LanPortMap::parseUnitAddress(m_address)) {
        reportError(int(QAbstractSocket::HostNotFoundError),
                    QStringLiteral("\"%1\" is no network address").arg(m_address));
        return false;
    }
    m_state = State::Connecting;
    setClosedByPeer(false);
    const quint64 attempt = ++m_attempt;
    // QTcpSocket connects to a literal address from inside connectToHost()
    // and may fail or succeed right there; starting from the event loop keeps
    // every event out of open(), whatever the address.
    QTimer::singleShot(0, this, [this, attempt] { startConnect(attempt); });
    emit connecting();
    return true;
}

void TcpTransport::startConnect(quint64 attempt)
{
    if (attempt != m_attempt || m_state != State::Connecting)
        return;
    const std::optional<LanTarget> target = LanPortMap::targetOf(m_address, m_port);
    if (!target) {
        // Only a VOK_LANPORTS without an entry for this address gets here.
        m_state = State::Closed;
        reportError(int(QAbstractSocket::HostNotFoundError),
                    QStringLiteral("%1 is not mapped by %2").arg(m_address, QLatin1String(LanPortMap::kEnvironmentVariable)));
        return;
    }
    dropSocket();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, &TcpTransport::socketConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TcpTransport::socketReadable);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { socketError(int(error)); });
    connect(socket, &QTcpSocket::disconnected, this, &TcpTransport::socketClosed);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpTransport::socketWritten);
    socket->connectToHost(target->host, target->port);
}

void TcpTransport::socketConnected()
{
    const EmissionGuard::Scope emitting(m_emissions, this);
    if (m_state != State::Connecting)
        return;
    m_state = State::Open;
    emit connected();
}

void TcpTransport::socketWritten(qint64 bytes)
{
    const EmissionGuard::Scope emitting(m_emissions, this);
    emit written(bytes);
}

void TcpTransport::socketReadable()
{
    const EmissionGuard::Scope emitting(m_emissions, this);
    if (!m_socket || m_state != State::Open)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty())
        emit received(bytes);
}

void TcpTransport::socketError(int code)
{
    const EmissionGuard::Scope emitting(m_emissions, this);
    if (!m_socket)
        return;
    const QString text = m_socket->errorString();
    if (m_state == State::Connecting) {
        m_state = State::Closed;
        dropSocket();
        reportError(code, text);
        return;
    }
    if (m_state != State::Open)
        return;
    // The unit hanging up in order is no failure; disconnected() says it.
    if (code != int(QAbstractSocket::RemoteHostClosedError))
        reportError(code, text);
    // A receiver may have closed us already. If the socket is not on its way
    // down by itself (an error on a live connection), end it here.
    if (m_state == State::Open && m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        socketClosed();
}

void TcpTransport::socketClosed()
{
    const EmissionGuard::Scope emitting(m_emissions, this);
    if (m_state != State::Open)
        return;
    // Bytes that came in while a receiver sat in a nested event loop get no
    // second readyRead; they are still the unit's.
    socketReadable();
    if (m_state != State::Open)
        return;
    m_state = State::Closed;
    setClosedByPeer(true);
    dropSocket();
    emit disconnected();
}

void TcpTransport::close()
{
    if (m_state == State::Closed)
        return;
    ++m_attempt;
    m_state = State::Closed;
    if (m_socket) {
        // What the socket holds still goes to the kernel; only a unit that has
        // stopped reading loses the rest.
        m_socket->flush();
    }
    dropSocket();
    emit disconnected();
}

void TcpTransport::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    m_emissions.release(socket);
}

bool TcpTransport::send(const QByteArray& bytes)
{
    if (m_state != State::Open || !m_socket)
        return false;
    if (bytes.isEmpty())
        return true;
    if (m_socket->bytesToWrite() > m_highWaterMark)
        return false;
    return m_socket->write(bytes) == bytes.size();
}
