#pragma once
// The link the command engine talks over: a serial port now, a TCP socket or a
// simulated unit elsewhere. The engine asks whether it is open, opens and
// closes it, sends whole command lines and takes the received bytes from the
// received() signal, in order, on the GUI thread.
#include <QByteArray>
#include <QObject>
#include <QString>

class EngineTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~EngineTransport() override = default;

    virtual bool isOpen() const = 0;
    // Opens the link; false when it cannot be opened (nothing is reported).
    virtual bool open() = 0;
    virtual void close() = 0;
    // True only when every byte went out.
    virtual bool send(const QByteArray& bytes) = 0;
    // The port label, e.g. "COM1:19200,8,E,1" or an address.
    virtual QString linkText() const = 0;
    // Seconds on the wire per byte at the present settings (0 when unknown);
    // used for upload rate figures.
    virtual double secondsPerByte() const { return 0.0; }

signals:
    void received(const QByteArray& bytes);
};
