#pragma once
// Line speeds beyond the fixed termios constants. <asm/termbits.h> and
// <termios.h> cannot share a translation unit, so the termios2 calls live
// apart from the rest of the port code.

namespace TtySpeed {
// The termios constant (B19200 ...) for a rate, 0 when there is none.
unsigned int standardCode(int rate);
// Sets an arbitrary rate on an open tty with BOTHER; false with errno set
// when the driver refuses it.
bool setCustomRate(int fd, int rate);
// The output rate the driver runs at, in bits per second; -1 on failure.
int currentRate(int fd);
}
