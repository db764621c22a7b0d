#pragma once
// The link a port text asks for: "COM3:19200,8,E,1" a serial port, "LAN1:10.1.2.3"
// a TCP connection to a networked unit. Texts are matched as the launcher
// writes them, with "COM" and "LAN" in upper case.
#include "link/enginetransport.h"

#include <QString>

#include <memory>

enum class TransportKind { None, Serial, Network };

TransportKind kindOfPortText(const QString& portText);

// A closed transport set up from the text: a SerialTransport at the port
// number, rate, data bits, parity and stop bits the text gives (with the
// defaults of COM1:19200,8,E,1 for whatever it does not say usably), or a
// TcpTransport for the text's address. Null for any other text. The
// transport is created with parent; release() the pointer when the parent
// is to own it.
std::unique_ptr<EngineTransport> makeTransportFor(const QString& portText, QObject* parent = nullptr);
