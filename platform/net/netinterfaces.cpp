/*
 * Builds the list of IPv4 interfaces the discovery uses, taken either from the VOK_NET_INTERFACES
 * text or from Qt's list of interfaces. Both paths share the address helpers here. Addresses are
 * host-order quint32 values, and the broadcast is derived from address and netmask unless an entry
 * gives one.
 */
#include "platform/net/netinterfaces.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>

namespace NetInterfaces {

quint32 BroadcastOf(quint32 address, quint32 netmask)
{
    return (address & netmask) | ~netmask;
}

QString DottedText(quint32 address)
{
    return QHostAddress(address).toString();
}

bool ParseDotted(const QString& text, quint32& address)
{
    QHostAddress host;
    // The text is trimmed, so spaces around an entry's parts are tolerated; IPv6 text parses but
    // is refused.
    if (!host.setAddress(text.trimmed()) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    address = host.toIPv4Address();
    return true;
}

QList<TNetInterface> ParseInterfaceList(const QString& text)
{
    QList<TNetInterface> list;
    // With SkipEmptyParts, an empty value or a trailing ";" produces no entry.
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('/'));
        if (parts.size() < 2 || parts.size() > 3)
            continue;
        TNetInterface i;
        if (!ParseDotted(parts[0], i.Address) || !ParseDotted(parts[1], i.Netmask))
            continue;
        i.Broadcast = BroadcastOf(i.Address, i.Netmask);
        // A given broadcast replaces the derived one; if it does not parse, the whole entry is
        // dropped, not just the override.
        if (parts.size() == 3 && !ParseDotted(parts[2], i.Broadcast))
            continue;
        list.append(i);
        if (list.size() == kMaxInterfaces)
            break;
    }
    return list;
}

QList<TNetInterface> ReadInterfaceList()
{
    // A variable that is set but empty still takes this path, giving an empty list instead of the
    // system's.
    if (qEnvironmentVariableIsSet("VOK_NET_INTERFACES"))
        return ParseInterfaceList(qEnvironmentVariable("VOK_NET_INTERFACES"));
    QList<TNetInterface> list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : all) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.ip().isLoopback())
                continue;
            TNetInterface i;
            i.Address = entry.ip().toIPv4Address();
            i.Netmask = entry.netmask().toIPv4Address();
            // The directed broadcast of the network, whatever the system
            // reports as the entry's broadcast (none on point-to-point links).
            i.Broadcast = BroadcastOf(i.Address, i.Netmask);
            list.append(i);
            // Returning from inside both loops at the cap limits the result to kMaxInterfaces
            // entries.
            if (list.size() == kMaxInterfaces)
                return list;
        }
    }
    return list;
}

} // namespace NetInterfaces
