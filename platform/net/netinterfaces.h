#pragma once
// The PC's IPv4 network interfaces as the discovery probes them: one entry
// per IPv4 address of an interface that is up and not a loopback interface,
// in the order the system lists them, at most 20.
//
// VOK_NET_INTERFACES replaces the system's list entirely (tests, simulated
// units): entries "address/netmask[/broadcast]" separated by ";", e.g.
// "127.0.0.1/255.0.0.0/127.255.255.255". Set but empty: no interface.
#include <QList>
#include <QString>
#include <QtGlobal>

struct TNetInterface {
    quint32 Address = 0;     // host byte order
    quint32 Netmask = 0;
    quint32 Broadcast = 0;   // (address AND netmask) OR (NOT netmask) unless given
};

namespace NetInterfaces {
constexpr int kMaxInterfaces = 20;

QList<TNetInterface> ReadInterfaceList();
// Parses the VOK_NET_INTERFACES form; malformed entries are skipped.
QList<TNetInterface> ParseInterfaceList(const QString& text);
// The directed broadcast address of an interface.
quint32 BroadcastOf(quint32 address, quint32 netmask);
// Dotted text of a host-order address, and back (false when not dotted IPv4).
QString DottedText(quint32 address);
bool ParseDotted(const QString& text, quint32& address);
}
