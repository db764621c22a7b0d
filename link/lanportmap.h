#pragma once
// Where a connect to a unit's network address really goes. Normally to the
// address itself on the unit port. VOK_LANPORTS
// ("10.1.2.3=127.0.0.1:40001;10.1.2.4=[::1]:40002") sends chosen unit
// addresses to simulated units on this PC instead, for tests and for trying a
// panel without hardware. While the variable is set (even empty) it replaces
// the network entirely: an address it does not map is not reached at all, so
// a test can never talk to a real unit by a slip. Only loopback targets
// (127.0.0.0/8, ::1) are taken; an entry naming anything else is ignored.
#include <QHostAddress>
#include <QString>

#include <optional>

struct LanTarget {
    QHostAddress host;
    quint16 port = 0;
};

namespace LanPortMap {
inline constexpr char kEnvironmentVariable[] = "VOK_LANPORTS";

// A unit address as port texts carry it: four decimal numbers 0..255 joined
// by "." (leading zeros are decimal, never octal). Null when it is not one.
std::optional<QHostAddress> parseUnitAddress(const QString& text);
// The target of a connect to address on unitPort (read afresh from the
// environment on every call). Empty when the address is no unit address, or
// when VOK_LANPORTS is set and holds no usable entry for it.
std::optional<LanTarget> targetOf(const QString& address, quint16 unitPort);
}
