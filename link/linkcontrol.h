#pragma once
// A panel's link controller: the transport its port text chose, and what the
// panel remembers of that link apart from the running link itself. A serial
// controller keeps the line settings (the Properties dialog's, saved under
// the panel's registry key "com"), the flow control the unit needs and the
// baud words with which the unit is told to change its rate; a network
// controller keeps the unit's address. Panels go through this and never
// touch a driver.
#include "link/dispatchrow.h"
#include "link/panelsettings.h"
#include "link/porttext.h"

#include <QMap>
#include <QObject>
#include <QString>

class EngineTransport;
class SerialTransport;
class DeviceEngine;

// What a unit needs of its serial line beyond the line settings.
struct SerialRules {
    bool xonXoff = true;        // XON/XOFF (17/19) both ways
    bool rtsCts = false;        // RTS/CTS handshake
    int outputTimeout = 5000;   // ms a send may stall before it fails
    // Words that tell the unit to change its rate ("B96:" for br9600, ...):
    // the word goes out at the old rate and the port follows once the unit
    // acknowledged it. A rate without a word is set on the port at once.
    QMap<int, QString> baudWords;
};

class LinkControl : public QObject {
    Q_OBJECT
public:
    enum class Kind { Serial, Network };
    using QObject::QObject;

    virtual Kind kind() const = 0;
    virtual EngineTransport* transport() const = 0;
    // The port text of the link as it is set now ("COM3:19200,8,E,1",
    // "LAN1:192.168.0.20").
    virtual QString portText() const = 0;

signals:
    // The running link's settings changed (a new baud rate agreed with the
    // unit): the launcher is told the new port text.
    void portSettingsChanged(const QString& portText);
};

class SerialLinkControl : public LinkControl {
    Q_OBJECT
public:
    // modelKey: the panel's registry key ("LX270"); empty: nothing is saved.
    SerialLinkControl(const QString& modelKey, const SerialRules& rules, QObject* parent = nullptr);

    Kind kind() const override { return Kind::Serial; }
    EngineTransport* transport() const override;
    SerialTransport* serial() const { return m_transport; }
    QString portText() const override;

    // The settings of the running port; applying them takes effect at once on
    // an open port (a new COM number only once the port is closed).
    SerialSettings settings() const;
    void apply(const SerialSettings& settings);
    const SerialRules& rules() const { return m_rules; }
    // XON/XOFF on the running port, for a unit that wants it only at times
    // (during a firmware stream); rules().xonXoff is what the port starts with.
    void setSoftwareFlowControl(bool on);
    // For transfers that talk to a unit's loader outside the line protocol:
    // wait until everything written has left the port (a rate change right
    // after a command must not cut it off), stop and resume reading the
    // port, and drop what waits in either direction.
    void drainOutput();
    void pauseReading(bool paused);
    void purge();

    // The saved settings (registry "com"): load puts those present on the
    // port and returns false when none are saved; save writes all five.
    bool loadSaved();
    void save() const;
    const PanelSettings& store() const { return m_store; }

    // A new rate for a unit that is listening: returns the baud word to queue
    // (the rate waits for the unit's acknowledgement), or an empty text when
    // the rate was set at once (no word for it, or nobody listening) — then
    // it is saved too.
    QString requestBaudRate(TBaudRate rate, bool unitListening);
    TBaudRate pendingBaudRate() const { return m_pendingBaud; }
    // The engine row for the baud words: an "ACK:" switches the port to the
    // waiting rate, saves it and reports the new port text; anything else
    // leaves the head to its time-out.
    DispatchRow baudWordRow(DeviceEngine* engine);

private:
    SerialRules m_rules;
    PanelSettings m_store;
    SerialTransport* m_transport;
    TBaudRate m_pendingBaud = brCustom;
};

class TcpTransport;

class NetworkLinkControl : public LinkControl {
    Q_OBJECT
public:
    explicit NetworkLinkControl(QObject* parent = nullptr);

    Kind kind() const override { return Kind::Network; }
    EngineTransport* transport() const override;
    QString portText() const override;

    // "LAN<n>:<address>"; false (nothing changed) for any other text.
    bool setPortText(const QString& text);
    QString address() const;

private:
    TcpTransport* m_transport;
};
