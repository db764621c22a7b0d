#pragma once
// The engine's link over TCP to a networked unit (port 31780 by default).
// open() only starts the connect; connecting(), connected(), errorOccurred()
// and disconnected() follow from the event loop, never from inside open() or
// send(). Received bytes are handed on as they come, uncut: the engine's
// framer joins and splits lines.
//
// Sends are buffered by the socket. A unit that stops reading would let that
// buffer grow without end, so send() refuses once more than highWaterMark()
// bytes are waiting; the caller retries later (bytesPending() tells how far
// the unit is behind).
//
// The address may be diverted to a simulated unit by VOK_LANPORTS (see
// lanportmap.h).
#include "link/enginetransport.h"
#include "platform/windows/modalguard.h"

#include <QPointer>

class QTcpSocket;

class TcpTransport : public EngineTransport {
    Q_OBJECT
public:
    static constexpr quint16 kUnitPort = 31780;
    static constexpr qint64 kDefaultHighWaterMark = 64 * 1024;

    explicit TcpTransport(QObject* parent = nullptr, qint64 highWaterMark = kDefaultHighWaterMark);
    ~TcpTransport() override;

    // The unit's address from a port text "LAN<n>:<address>" (the text from
    // its sixth character on); linkText() then gives the text back as it was.
    void setPortText(const QString& portText);
    // The bare address; linkText() then is the address itself.
    void setAddress(const QString& address);
    QString address() const { return m_address; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    void setHighWaterMark(qint64 bytes) { m_highWaterMark = bytes; }
    qint64 highWaterMark() const { return m_highWaterMark; }

    State state() const override { return m_state; }
    bool open() override;
    void close() override;
    bool send(const QByteArray& bytes) override;
    QString linkText() const override;
    qint64 bytesPending() const override;

private:
    void startConnect(quint64 attempt);
    void socketConnected();
    void socketWritten(qint64 bytes);
    void socketReadable();
    void socketError(int code);
    void socketClosed();
    void dropSocket();

    QString m_address;
    QString m_portText;
    quint16 m_port = kUnitPort;
    qint64 m_highWaterMark;
    State m_state = State::Closed;
    QPointer<QTcpSocket> m_socket;
    // Every socket signal runs inside a scope of it: a socket dropped
    // meanwhile (the link closed from a reply handler, from a box it
    // opened) is freed once its signal has returned, and the panel the
    // transport belongs to is not freed under it.
    EmissionGuard m_emissions;
    // Tells a connect start queued by an open() apart from a later one, so a
    // close() in between cancels it.
    quint64 m_attempt = 0;
};
