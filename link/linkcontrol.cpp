/*
 * Implements the serial and network link controllers. The serial one owns its SerialTransport as a
 * Qt child and sets the unit's flow control and output timeout on the port when it is built. A
 * rate change goes through m_pendingBaud: requestBaudRate either sets the rate at once or records
 * it and returns a baud word. The row from baudWordRow then applies the recorded rate when the
 * unit acknowledges. The network one only checks port texts and passes them on to its
 * TcpTransport.
 */
#include "link/linkcontrol.h"

#include "link/deviceengine.h"
#include "link/serialtransport.h"
#include "link/tcptransport.h"
#include "platform/serial/commport.h"

SerialLinkControl::SerialLinkControl(const QString& modelKey, const SerialRules& rules, QObject* parent)
    : LinkControl(parent), m_rules(rules), m_store(modelKey), m_transport(new SerialTransport(this))
{
    TCommPortDriver* port = m_transport->port();
    port->SetSwFlowControl(rules.xonXoff);
    port->SetHwFlowControl(rules.rtsCts);
    port->SetOutputTimeout(rules.outputTimeout);
}

EngineTransport* SerialLinkControl::transport() const { return m_transport; }

QString SerialLinkControl::portText() const { return m_transport->linkText(); }

SerialSettings SerialLinkControl::settings() const { return m_transport->settings(); }

void SerialLinkControl::apply(const SerialSettings& s) { m_transport->apply(s); }

void SerialLinkControl::setSoftwareFlowControl(bool on) { m_transport->port()->SetSwFlowControl(on); }

void SerialLinkControl::drainOutput() { m_transport->port()->Drain(); }

void SerialLinkControl::pauseReading(bool paused)
{
    if (paused)
        m_transport->port()->PausePolling();
    else
        m_transport->port()->ContinuePolling();
}

void SerialLinkControl::purge() { m_transport->port()->FlushBuffers(true, true); }

bool SerialLinkControl::loadSaved()
{
    SerialSettings line = settings();
    // The port's current settings seed line, so any value the store lacks keeps what the port
    // already has.
    if (!m_store.LoadCommSettings(line)) return false;
    apply(line);
    return true;
}

void SerialLinkControl::save() const { m_store.SaveCommSettings(settings()); }

QString SerialLinkControl::requestBaudRate(TBaudRate rate, bool unitListening)
{
    const QString word = m_rules.baudWords.value(int(rate));
    // The unit is asked first only when it listens, a word exists for the rate and the rate
    // differs from the port's; every other case sets the port at once.
    if (unitListening && !word.isEmpty() && rate != m_transport->port()->BaudRate()) {
        m_pendingBaud = rate;
        return word;
    }
    // brCustom marks that no rate is waiting, so a later "ACK:" to a baud word leaves the port
    // alone.
    m_pendingBaud = brCustom;
    m_transport->port()->SetBaudRate(rate);
    save();
    return QString();
}

DispatchRow SerialLinkControl::baudWordRow(DeviceEngine* engine)
{
    QStringList words;
    for (const QString& w : m_rules.baudWords) words << w;
    // The row matches every baud word, whichever was queued; the rate to apply comes only from
    // m_pendingBaud.
    return DispatchRow::is(words, [this, engine](const QString& line, const QString&) {
        if (!line.startsWith(QLatin1String("ACK:"))) return Verdict::Reject;
        // The unit answered at the old rate and is switching now: settle the
        // word before the port changes under it, then follow.
        engine->acceptHead();
        // With brCustom stored the range test fails, and the head is settled without the port
        // changing.
        if (m_pendingBaud >= br110 && m_pendingBaud <= br256000) {
            m_transport->port()->SetBaudRate(m_pendingBaud);
            save();
            emit portSettingsChanged(portText());
        }
        m_pendingBaud = brCustom;
        return Verdict::Keep;
    });
}

NetworkLinkControl::NetworkLinkControl(QObject* parent) : LinkControl(parent), m_transport(new TcpTransport(this)) {}

EngineTransport* NetworkLinkControl::transport() const { return m_transport; }

QString NetworkLinkControl::portText() const { return m_transport->linkText(); }

bool NetworkLinkControl::setPortText(const QString& text)
{
    // A text of five characters or fewer, such as "LAN1:", is refused and the transport keeps its
    // old text.
    if (!text.startsWith(QLatin1String("LAN")) || text.size() <= 5) return false;
    m_transport->setPortText(text);
    return true;
}

QString NetworkLinkControl::address() const { return m_transport->address(); }
