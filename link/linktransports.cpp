/*
 * Maps a port text to a transport kind by its prefix and builds the matching closed transport, set
 * up from that same text.
 */
#include "link/linktransports.h"

#include "link/porttext.h"
#include "link/serialtransport.h"
#include "link/tcptransport.h"

TransportKind kindOfPortText(const QString& portText)
{
    if (portText.startsWith(QLatin1String("COM")))
        return TransportKind::Serial;
    if (portText.startsWith(QLatin1String("LAN")))
        return TransportKind::Network;
    return TransportKind::None;
}

std::unique_ptr<EngineTransport> makeTransportFor(const QString& portText, QObject* parent)
{
    switch (kindOfPortText(portText)) {
    case TransportKind::Serial: {
        auto serial = std::make_unique<SerialTransport>(parent);
        serial->apply(SerialSettingsOf(portText));
        return serial;
    }
    case TransportKind::Network: {
        auto tcp = std::make_unique<TcpTransport>(parent);
        tcp->setPortText(portText);
        return tcp;
    }
    case TransportKind::None:
        break;
    }
    // Reached only for TransportKind::None; in each other case the derived unique_ptr converts to
    // the base on return.
    return nullptr;
}
