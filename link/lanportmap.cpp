/*
 * Decides where a connect to a unit address goes. targetOf reads the address with parseUnitAddress
 * and, with VOK_LANPORTS unset, returns it on unitPort; otherwise it walks the variable's
 * ';'-separated "address=target" entries, and parseTarget turns each target text into a loopback
 * host and port, or nothing.
 */
#include "link/lanportmap.h"

#include <QStringList>

namespace {

// "127.0.0.1:40001" or "[::1]:40001"; loopback only.
std::optional<LanTarget> parseTarget(const QString& text)
{
    // The last colon splits host from port, so the colons inside "[::1]:40001" stay with the host;
    // no colon, or one at the start, leaves no host.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon).trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).trimmed().toUInt(&ok);
    // Port 0 and anything above 65535 are refused, so the quint16 cast below cannot wrap.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    std::optional<QHostAddress> address = LanPortMap::parseUnitAddress(host);
    if (!address) {
        // The only IPv6 target worth having is ::1; QHostAddress reads that
        // safely (no scope, no octal surprises).
        QHostAddress v6;
        // Only a host that holds a colon and reads as exactly ::1 gets through this branch.
        if (!host.contains(QLatin1Char(':')) || !v6.setAddress(host) || v6 != QHostAddress(QHostAddress::LocalHostIPv6))
            return std::nullopt;
        address = v6;
    }
    if (!address->isLoopback())
        return std::nullopt;
    return LanTarget{*address, quint16(port)};
}

} // namespace

namespace LanPortMap {

std::optional<QHostAddress> parseUnitAddress(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        // At most three digits per part, so "010" reads as 10 and a part never exceeds 999 before
        // the range check.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        uint number = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + (c.unicode() - u'0');
        }
        if (number > 255)
            return std::nullopt;
        value = (value << 8) | number;
    }
    return QHostAddress(value);
}

std::optional<LanTarget> targetOf(const QString& address, quint16 unitPort)
{
    const std::optional<QHostAddress> unit = parseUnitAddress(address);
    if (!unit)
        return std::nullopt;
    if (!qEnvironmentVariableIsSet(kEnvironmentVariable))
        return LanTarget{*unit, unitPort};

    // When the variable is set but empty, or no entry matches, found stays empty and the address
    // is not reached.
    std::optional<LanTarget> found;
    const QStringList entries =
        qEnvironmentVariable(kEnvironmentVariable).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const std::optional<QHostAddress> key = parseUnitAddress(entry.left(equals));
        if (!key || *key != *unit)
            continue;
        // A later entry for the same address wins, as in VOK_COMPORTS; a
        // broken or non-loopback one is skipped, not taken as a refusal.
        if (std::optional<LanTarget> target = parseTarget(entry.mid(equals + 1)))
            found = target;
    }
    return found;
}

} // namespace LanPortMap
