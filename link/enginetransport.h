#pragma once
// The link the command engine talks over: a serial port, a TCP socket or a
// test's fake. The engine opens and closes it, sends whole command lines and
// takes the received bytes from received(), in order, on the GUI thread.
//
// Opening may take time (a TCP connect): open() only starts it. The link
// reports its way through connecting(), connected(), disconnected() and
// errorOccurred(); a serial port opens at once, so its connected() (or its
// error) comes from inside open().
#include <QByteArray>
#include <QObject>
#include <QString>

class EngineTransport : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Open };
    Q_ENUM(State)

    using QObject::QObject;
    ~EngineTransport() override = default;

    virtual State state() const = 0;
    bool isOpen() const { return state() == State::Open; }
    // Starts opening the link. False when it cannot even start (a serial port
    // that will not open, an address that is none); true when the link is
    // open or its connect is under way.
    virtual bool open() = 0;
    // Closes the link; disconnected() follows when it was open or connecting.
    virtual void close() = 0;
    // True only when every byte was taken for sending.
    virtual bool send(const QByteArray& bytes) = 0;
    // The port label, e.g. "COM1:19200,8,E,1" or "LAN1:192.168.0.20".
    virtual QString linkText() const = 0;
    // Seconds on the wire per byte at the present settings (0 when unknown);
    // used for upload rate figures.
    virtual double secondsPerByte() const { return 0.0; }
    // Bytes taken by send() that have not yet left this machine (a socket's
    // write buffer); 0 for links that write through.
    virtual qint64 bytesPending() const { return 0; }

    // The last close came from the other end (a unit hanging up, or turning
    // a second client away), not from close().
    bool closedByPeer() const { return m_closedByPeer; }

    // The last failure, for the debug window and the error box.
    int lastErrorCode() const { return m_errorCode; }
    QString lastError() const { return m_errorText; }

signals:
    void received(const QByteArray& bytes);
    void connecting();
    void connected();
    // The link closed, by close() or from the other side.
    void disconnected();
    // Opening failed or the open link broke; disconnected() follows for a
    // link that was open.
    void errorOccurred(int code, const QString& text);
    // Bytes taken by send() left this machine (links with a write buffer):
    // a stream held back by bytesPending() may go on.
    void written(qint64 bytes);

protected:
    void reportError(int code, const QString& text)
    {
        m_errorCode = code;
        m_errorText = text;
        emit errorOccurred(code, text);
    }

    void setClosedByPeer(bool byPeer) { m_closedByPeer = byPeer; }

private:
    bool m_closedByPeer = false;
    int m_errorCode = 0;
    QString m_errorText;
};
