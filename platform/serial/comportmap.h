#pragma once
// COM numbers on Linux. The panels and the device list name serial ports by
// COM number; this map gives every serial device of this PC a stable number,
// kept in the per-user store. VOK_COMPORTS ("COM3=/dev/pts/5;COM4=/dev/pts/7")
// replaces the map entirely (tests, simulated units).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct ComPort {
    int number = 0;       // the COM number
    QString device;       // the device node to open, e.g. /dev/ttyUSB0
    QString stableName;   // what the number is keyed by (a /dev/serial/by-id name where there is one)
};

namespace ComPortMap {
// COM numbers run from 1 to this, as on the desktop platform; a port text
// naming any other number names no port.
constexpr int kMaxNumber = 256;
// The serial ports present now, ordered by COM number. Numbers are assigned
// (and remembered) for new devices on every call.
QList<ComPort> ports();
// The device node for a COM number; empty when no such port is present.
QString deviceOf(int comNumber);
// The COM number of a device node (or its by-id name); 0 when unknown.
int numberOf(const QString& device);
// What the desktop platform keeps as the serial-port list: one (value name,
// value data) pair per present port, the data being "COM<n>", in COM order.
QList<QPair<QString, QString>> serialCommValues();
}
