#pragma once
// Line settings of a serial port, numbered as the panels and their port texts
// number them (a baud code is the position in the rate list, 1 for 110).

enum TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400,
    br19200, br38400, br56000, br57600, br115200, br128000, br256000
};

enum TDataBits { db5BITS, db6BITS, db7BITS, db8BITS };

enum TParity { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };

enum TStopBits { sb1BITS, sb1HALFBITS, sb2BITS };

// The rate in bits per second of a baud code; 0 for brCustom or out of range.
constexpr int BaudRateValue(TBaudRate rate)
{
    constexpr int rates[] = {0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400,
                             19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return (rate >= brCustom && rate <= br256000) ? rates[rate] : 0;
}
