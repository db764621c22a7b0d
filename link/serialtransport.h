#pragma once
// The engine's link over the serial-port component, with the port setup every
// serial panel starts from: COM1, 19200 baud, 8 data bits, even parity, one
// stop bit, XON/XOFF both ways, RTS and DTR held on, 5 s send time-out.
#include "link/enginetransport.h"
#include "link/porttext.h"

#include <optional>

class TCommPortDriver;

class SerialTransport : public EngineTransport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject* parent = nullptr);
    ~SerialTransport() override;

    TCommPortDriver* port() const { return m_port; }
    // The line settings of the port; a new COM number is taken only while
    // the port is closed, the rest at once.
    SerialSettings settings() const;
    void apply(const SerialSettings& settings);

    State state() const override;
    bool open() override;
    void close() override;
    bool send(const QByteArray& bytes) override;
    QString linkText() const override;
    double secondsPerByte() const override;


private:
    QString makeLinkText() const;

    TCommPortDriver* m_port;
    // The last link text and the settings it was made for.
    mutable std::optional<SerialSettings> m_linkTextFor;
    mutable QString m_linkText;
};
