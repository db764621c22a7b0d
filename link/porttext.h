#pragma once
// Reading and writing port texts, the connection strings of the device list:
//   serial  "COM3:19200,8,E,1"   (port, rate, data bits, parity, stop bits)
//   network "LAN0:192.168.0.5"   (read only by the network panels themselves)
// The readers never fail: whatever a text does not say usably comes back as
// the matching field of COM1:19200,8,E,1. Also the small hexadecimal helpers
// the panels build and read their command arguments with.
#include "platform/serial/commtypes.h"

#include <QString>
#include <QtGlobal>

class TCommPortDriver;

// The number between the first "COM" (case counts) and the first ":"; 1 when
// either is missing or what stands between them is not a decimal number; 0
// (no port) when it is a number outside COM1 to COM256.
qint16 PortNumberOf(const QString& text);
// The rate between the first ":" and the first ","; br19200 when it is not one
// of the fifteen listed rates.
TBaudRate BaudRateOf(const QString& text);
// The character after the first ","; db8BITS unless it is "5" to "8".
TDataBits DataBitsOf(const QString& text);
// The character after the second "," in either case; ptEVEN unless N/O/E/M/S.
TParity ParityOf(const QString& text);
// The last character: "2" two stop bits, anything else one.
TStopBits StopBitsOf(const QString& text);

// Line settings as the port texts, the registry and the settings dialog
// number them.
struct SerialSettings {
    int port = 1;
    TBaudRate baud = br19200;
    TDataBits dataBits = db8BITS;
    TParity parity = ptEVEN;
    TStopBits stopBits = sb1BITS;

    bool operator==(const SerialSettings&) const = default;
};

// All five at once, by the readers above, except that a port number outside
// COM1 to COM256 is kept as written (capped at the int range), so that the
// port refuses to open and names it.
SerialSettings SerialSettingsOf(const QString& text);

// The port text of a serial component's current settings, e.g.
// "COM4:115200,8,E,1". brCustom writes no rate; one and a half stop bits are
// written as one.
QString PortStringOf(const TCommPortDriver& port);
// The same from loose settings, for code that has no open component (the
// launcher's discovery). portName is either the component's "\\.\COM4" or
// plain "COM4".
QString PortStringOf(const QString& portName, TBaudRate rate, TDataBits dataBits,
                     TParity parity, TStopBits stopBits);

// The rate text of a baud code ("19200" for br19200); empty for brCustom and
// anything outside the list.
QString BaudRateText(TBaudRate rate);

// value as upper-case hex (taken as unsigned 32 bits), zero-padded to width,
// then cut to its first four characters: HexOf(10, 2) "0A", HexOf(0x12345, 2)
// "1234".
QString HexOf(qint32 value, qint16 width);
// Upper-case hex to a number; any other character, lower-case a-f included,
// counts as a 0 digit but keeps its place ("1f" is 16). Empty text gives 0.
qint32 HexToInt(const QString& text);
