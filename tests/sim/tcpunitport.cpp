#include "sim/tcpunitport.h"

#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// VOK_LANPORTS without the entry for address.
QStringList lanEntriesWithout(const QString& address)
{
    QStringList entries;
    const QStringList old = qEnvironmentVariable("VOK_LANPORTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& e : old) {
        // Names match exactly apart from surrounding spaces, so the letter case of the address
        // counts.
        if (e.section(QLatin1Char('='), 0, 0).trimmed() != address.trimmed())
            entries.append(e);
    }
    return entries;
}

}

TcpUnitPort::TcpUnitPort(quint16 port, QObject* parent) : UnitPort(parent), m_port(port)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TcpUnitPort::acceptClient);
    reopen();
}

TcpUnitPort::~TcpUnitPort()
{
    if (m_client)
        m_client->abort();
}

bool TcpUnitPort::isListening() const { return m_server->isListening(); }
quint16 TcpUnitPort::serverPort() const { return m_server->serverPort(); }
QString TcpUnitPort::errorString() const { return m_error; }
bool TcpUnitPort::isLinked() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
bool TcpUnitPort::isReading() const { return m_reading; }

void TcpUnitPort::setLanPortEnvironment(const QString& address, quint16 port)
{
    QStringList entries = lanEntriesWithout(address);
    entries.append(address.trimmed() + QStringLiteral("=127.0.0.1:") + QString::number(port));
    qputenv("VOK_LANPORTS", entries.join(QLatin1Char(';')).toLocal8Bit());
}

void TcpUnitPort::removeLanPortEnvironment(const QString& address)
{
    qputenv("VOK_LANPORTS", lanEntriesWithout(address).join(QLatin1Char(';')).toLocal8Bit());
}

void TcpUnitPort::registerAsLan(const QString& address)
{
    m_lanAddress = address;
    if (m_server->isListening())
        setLanPortEnvironment(address, m_server->serverPort());
}

bool TcpUnitPort::reopen()
{
    if (m_server->isListening())
        return true;
    if (!m_server->listen(QHostAddress::LocalHost, m_port)) {
        // On failure the server's error text is kept for errorString().
        m_error = m_server->errorString();
        return false;
    }
    // Keep the same port across drop()/reopen() when it was picked freely.
    m_port = m_server->serverPort();
    if (!m_lanAddress.isEmpty())
        setLanPortEnvironment(m_lanAddress, m_port);
    return true;
}

void TcpUnitPort::acceptClient()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // A second client while one is linked is refused by aborting it at once.
        if (m_client) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        socket->setParent(this);
        // A client accepted while reading is off gets the tiny read buffer straight away, the same
        // stall that setReading(false) gives.
        if (!m_reading)
            socket->setReadBufferSize(1);
        connect(socket, &QTcpSocket::readyRead, this, &TcpUnitPort::readClient);
        connect(socket, &QTcpSocket::disconnected, this, &TcpUnitPort::clientGone);
        emit linked();
        // Reads anything already buffered instead of waiting for the next readyRead.
        readClient();
    }
}

void TcpUnitPort::readClient()
{
    // With reading off, bytes stay in the socket; setReading(true) calls this again to deliver
    // them.
    if (!m_client || !m_reading)
        return;
    const QByteArray data = m_client->readAll();
    if (!data.isEmpty())
        emit received(data);
}

void TcpUnitPort::clientGone()
{
    if (!m_client)
        return;
    // m_client is cleared first, so isLinked() is already false when unlinked() is emitted.
    QTcpSocket* socket = m_client;
    m_client = nullptr;
    socket->deleteLater();
    emit unlinked();
}

void TcpUnitPort::write(const QByteArray& bytes)
{
    // Without a linked client, the bytes are dropped.
    if (m_client)
        m_client->write(bytes);
}

void TcpUnitPort::setReading(bool on)
{
    m_reading = on;
    if (!m_client)
        return;
    // A tiny read buffer makes Qt stop taking bytes off the socket, so the
    // kernel buffers fill and the panel's sends stall as on a busy unit.
    m_client->setReadBufferSize(on ? 0 : 1);
    if (on)
        readClient();
}

void TcpUnitPort::drop()
{
    if (!m_client)
        return;
    QTcpSocket* socket = m_client;
    m_client = nullptr;
    // Disconnecting first keeps the abort from reaching clientGone(), so unlinked() is emitted
    // only once, here.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit unlinked();
}
