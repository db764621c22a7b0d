/*
 * Runs a serial port on a POSIX terminal device. Connect resolves a COM number through ComPortMap,
 * or takes a set device path, then opens the node, takes an exclusive flock and pushes the stored
 * line settings and modem lines. Each setter stores its value and, on an open port, pushes it
 * again through the same apply methods. Incoming bytes arrive through a QSocketNotifier whose
 * signal runs readAvailable on the event loop, which drains the port in bounded chunks and emits
 * ReceiveData. SendData and ReadByte instead block their caller with poll, bounded by the output
 * and input time-outs. m_fd is the shared state: -1 means closed, and closePort resets it while
 * handing the notifier to the emission guard.
 */
#include "platform/serial/commport.h"

#include "platform/serial/comportmap.h"
#include "platform/serial/ttyspeed.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    // strerror text is converted from the local 8-bit encoding so it can go straight into the
    // QString error messages.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Errors after which the device is gone for good (USB adapter unplugged,
// far end of a pseudo-terminal closed).
bool isVanishedError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

// Recent kernels answer EINVAL when a request changes nothing because the
// driver forces some of it (a pseudo-terminal always runs CS8 without
// parity; some USB adapters lack mark/space parity or five data bits).
// The port is then as good as this driver makes it: not a failure, as long
// as everything but those hardware bits is what was asked for.
bool settingsAlreadyInPlace(int fd, const termios& wanted, int error)
{
    // Only EINVAL gets a second look; any other tcsetattr error stays a failure.
    if (error != EINVAL)
        return false;
    termios now {};
    if (::tcgetattr(fd, &now) != 0)
        return false;
    // These flags may differ after a refused request; every other flag, the output speed and the
    // XON, XOFF and VMIN characters must match exactly.
    const tcflag_t hardwareBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    return now.c_iflag == wanted.c_iflag && now.c_oflag == wanted.c_oflag && now.c_lflag == wanted.c_lflag
        && (now.c_cflag & ~hardwareBits) == (wanted.c_cflag & ~hardwareBits)
        && ::cfgetospeed(&now) == ::cfgetospeed(&wanted) && now.c_cc[VSTART] == wanted.c_cc[VSTART]
        && now.c_cc[VSTOP] == wanted.c_cc[VSTOP] && now.c_cc[VMIN] == wanted.c_cc[VMIN];
}

} // namespace

TCommPortDriver::TCommPortDriver(QObject* owner) : QObject(owner) {}

TCommPortDriver::~TCommPortDriver()
{
    closePort();
}

int TCommPortDriver::Port() const { return m_port; }

// A new number is refused while a descriptor is open, so m_port always names the port that is
// actually open.
bool TCommPortDriver::SetPort(int comNumber)
{
    if (m_fd >= 0)
        return false;
    m_port = comNumber;
    return true;
}

QString TCommPortDriver::PortName() const
{
    // A Windows-style name, for example "\\.\COM3" for port 3; Connect never uses it and works
    // from portLabel and the COM map instead.
    return QStringLiteral("\\\\.\\COM%1").arg(m_port);
}

void TCommPortDriver::SetDevicePath(const QString& path) { m_devicePath = path; }
QString TCommPortDriver::DevicePath() const { return m_devicePath; }

TBaudRate TCommPortDriver::BaudRate() const { return m_baudRate; }
void TCommPortDriver::SetBaudRate(TBaudRate rate)
{
    m_baudRate = rate;
    // On a closed port this only stores the value; on an open one a failure shows only in
    // LastError, since the setter returns nothing.
    applyLineSettings();
}

TDataBits TCommPortDriver::DataBits() const { return m_dataBits; }
void TCommPortDriver::SetDataBits(TDataBits bits)
{
    m_dataBits = bits;
    applyLineSettings();
}

TParity TCommPortDriver::Parity() const { return m_parity; }
void TCommPortDriver::SetParity(TParity parity)
{
    m_parity = parity;
    applyLineSettings();
}

TStopBits TCommPortDriver::StopBits() const { return m_stopBits; }
void TCommPortDriver::SetStopBits(TStopBits bits)
{
    m_stopBits = bits;
    applyLineSettings();
}

bool TCommPortDriver::SwFlowControl() const { return m_swFlow; }
void TCommPortDriver::SetSwFlowControl(bool on)
{
    m_swFlow = on;
    applyLineSettings();
}

char TCommPortDriver::XonChar() const { return m_xonChar; }
char TCommPortDriver::XoffChar() const { return m_xoffChar; }
void TCommPortDriver::SetXonXoffChars(char xon, char xoff)
{
    m_xonChar = xon;
    m_xoffChar = xoff;
    applyLineSettings();
}

bool TCommPortDriver::HwFlowControl() const { return m_hwFlow; }
void TCommPortDriver::SetHwFlowControl(bool on)
{
    m_hwFlow = on;
    applyLineSettings();
}

bool TCommPortDriver::RtsLevel() const { return m_rts; }
void TCommPortDriver::SetRtsLevel(bool on)
{
    m_rts = on;
    applyModemLines();
}

bool TCommPortDriver::DtrLevel() const { return m_dtr; }
void TCommPortDriver::SetDtrLevel(bool on)
{
    m_dtr = on;
    applyModemLines();
}

int TCommPortDriver::OutputTimeout() const { return m_outputTimeout; }
// Negative values become 0, which makes a send give up at the first moment the port takes no more
// bytes.
void TCommPortDriver::SetOutputTimeout(int ms) { m_outputTimeout = qMax(0, ms); }
int TCommPortDriver::InputTimeout() const { return m_inputTimeout; }
void TCommPortDriver::SetInputTimeout(int ms) { m_inputTimeout = qMax(0, ms); }

int TCommPortDriver::CustomBaudRate() const { return m_customBaudRate; }
void TCommPortDriver::SetCustomBaudRate(int bitsPerSecond)
{
    // Zero or negative rates are ignored and the previous rate stays.
    if (bitsPerSecond <= 0)
        return;
    m_customBaudRate = bitsPerSecond;
    // The port is touched only when brCustom is the chosen rate; otherwise the value waits until
    // brCustom is selected.
    if (m_baudRate == brCustom)
        applyLineSettings();
}

// Gives "COM3" for port 3 when no device path is set, else the path exactly as given.
QString TCommPortDriver::portLabel() const
{
    if (m_devicePath.isEmpty())
        return QStringLiteral("COM%1").arg(m_port);
    return m_devicePath;
}

bool TCommPortDriver::Connect()
{
    // An open port is left as it is, so a changed port number or path only takes effect after
    // Disconnect.
    if (m_fd >= 0)
        return true;

    const QString label = portLabel();
    // The range check covers only COM numbers; a device path is tried as it stands.
    if (m_devicePath.isEmpty() && (m_port < 1 || m_port > ComPortMap::kMaxNumber)) {
        m_lastError = QStringLiteral("%1 is not a valid serial port: ports run from COM1 to COM%2.")
                          .arg(label)
                          .arg(ComPortMap::kMaxNumber);
        return false;
    }
    // The map is read afresh here; an empty result means no present device holds that number.
    const QString path = m_devicePath.isEmpty() ? ComPortMap::deviceOf(m_port) : m_devicePath;
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("%1 is not present on this PC.").arg(label);
        return false;
    }
    // For example "COM3 (/dev/ttyUSB0)", or just the path when a device path was set and is
    // therefore also the label.
    const QString where = path == label ? path : QStringLiteral("%1 (%2)").arg(label, path);

    const QByteArray nativePath = path.toLocal8Bit();
    // O_NONBLOCK lets reads and writes return EAGAIN, which the read and send loops answer with
    // poll; O_NOCTTY keeps the port from becoming the process's controlling terminal.
    const int fd = ::open(nativePath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM) {
            m_lastError = QStringLiteral(
                "Cannot open %1: permission denied. To use serial ports, add your user to the "
                "'dialout' group (sudo usermod -aG dialout $USER) and log in again.")
                              .arg(where);
            // Only this case is also written to the log, because the user must act outside the
            // program.
            qWarning().noquote() << m_lastError;
        } else if (error == EBUSY) {
            m_lastError = QStringLiteral("Cannot open %1: the port is busy (in use by another program).").arg(where);
        } else if (error == ENOENT || error == ENXIO || error == ENODEV) {
            m_lastError = QStringLiteral("Cannot open %1: no such device (%2).").arg(where, errnoText(error));
        } else {
            m_lastError = QStringLiteral("Cannot open %1: %2.").arg(where, errnoText(error));
        }
        return false;
    }

    // Two panels on one port would steal each other's replies; the lock goes
    // with the descriptor, so a crashed program never leaves it behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another open descriptor already holds the lock.
        if (error == EWOULDBLOCK)
            m_lastError = QStringLiteral("Cannot open %1: the port is busy (in use by another panel or program).").arg(where);
        else
            m_lastError = QStringLiteral("Cannot open %1: %2.").arg(where, errnoText(error));
        return false;
    }

    termios tio {};
    // Reading the attributes doubles as a check that the node is a terminal at all; a plain file
    // answers ENOTTY.
    if (::tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        m_lastError = error == ENOTTY ? QStringLiteral("Cannot open %1: not a serial port.").arg(where)
                                      : QStringLiteral("Cannot open %1: %2.").arg(where, errnoText(error));
        return false;
    }

    // m_fd must be set first, because applyLineSettings does nothing while the port counts as
    // closed.
    m_fd = fd;
    m_openPath = path;
    if (!applyLineSettings()) {
        // The reason is copied out before m_lastError is rewritten around it.
        const QString why = m_lastError;
        closePort();
        m_lastError = QStringLiteral("Cannot open %1: %2").arg(where, why);
        return false;
    }
    applyModemLines();
    m_lastError.clear();

    // The notifier is created only after the settings succeed; updateNotifier then disables it at
    // once if PausePolling was called earlier, since m_paused outlives a close.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier.data(), &QSocketNotifier::activated, this, &TCommPortDriver::readAvailable);
    updateNotifier();
    return true;
}

void TCommPortDriver::Disconnect()
{
    closePort();
}

bool TCommPortDriver::Connected() const { return m_fd >= 0; }

QString TCommPortDriver::LastError() const { return m_lastError; }

// On a closed port each step finds nothing to do, so calling it again only clears m_openPath.
void TCommPortDriver::closePort()
{
    if (m_notifier) {
        // Disconnect may be called from a ReceiveData handler, i.e. from
        // within the notifier's own signal: never delete it there.
        m_notifier->setEnabled(false);
        m_notifier->disconnect(this);
        m_emissions.release(m_notifier);
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd); // also drops the flock
        m_fd = -1;
    }
    m_openPath.clear();
}

// error 0 stands for an end-of-file read or a poll hang-up and gives, for example, "/dev/ttyUSB0
// was lost: the device went away."
void TCommPortDriver::portVanished(int error)
{
    m_lastError = QStringLiteral("%1 was lost: %2.")
                      .arg(portLabel(), error ? errnoText(error) : QStringLiteral("the device went away"));
    closePort();
}

void TCommPortDriver::updateNotifier()
{
    // The notifier is enabled only while a descriptor is open and polling is not paused.
    if (m_notifier)
        m_notifier->setEnabled(m_fd >= 0 && !m_paused);
}

bool TCommPortDriver::applyLineSettings()
{
    // With no port open there is nothing to push, which counts as success so the setters can run
    // before Connect.
    if (m_fd < 0)
        return true;

    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0) {
        m_lastError = QStringLiteral("Cannot read the line settings: %1.").arg(errnoText(errno));
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;

    tio.c_cflag &= ~CSIZE;
    switch (m_dataBits) {
    case db5BITS: tio.c_cflag |= CS5; break;
    case db6BITS: tio.c_cflag |= CS6; break;
    case db7BITS: tio.c_cflag |= CS7; break;
    // Any value other than the three above, db8BITS included, gives eight data bits.
    default: tio.c_cflag |= CS8; break;
    }

    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (m_parity) {
    case ptODD: tio.c_cflag |= PARENB | PARODD; break;
    case ptEVEN: tio.c_cflag |= PARENB; break;
    // Mark parity is CMSPAR with PARODD and space parity is CMSPAR without it; both need PARENB.
    case ptMARK: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case ptSPACE: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }

    // sb1HALFBITS and sb2BITS both end up as CSTOPB.
    if (m_stopBits == sb1BITS)
        tio.c_cflag &= ~CSTOPB;
    else
        tio.c_cflag |= CSTOPB;

    // IXANY is cleared so that only the XON character restarts paused output.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (m_swFlow)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(m_xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(m_xoffChar);

    if (m_hwFlow)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~CRTSCTS;

    // With VMIN 1 a non-blocking read of an idle port says EAGAIN, so a read
    // of 0 bytes means only one thing: the device has gone.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;

    // For example br9600 gives 9600, which has a standard code; br14400 gives 14400, which has
    // none, so B38400 is stored as a placeholder and setCustomRate sets the real rate.
    const int rate = m_baudRate == brCustom ? m_customBaudRate : BaudRateValue(m_baudRate);
    const unsigned int code = TtySpeed::standardCode(rate);
    // 14400, 56000, 128000 and 256000 have no termios constant; they are set
    // with BOTHER right after.
    ::cfsetispeed(&tio, code ? speed_t(code) : speed_t(B38400));
    ::cfsetospeed(&tio, code ? speed_t(code) : speed_t(B38400));

    // A refused request still passes when the port already matches in everything but the bits the
    // hardware forces.
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0 && !settingsAlreadyInPlace(m_fd, tio, errno)) {
        m_lastError = QStringLiteral("Cannot apply the line settings: %1.").arg(errnoText(errno));
        return false;
    }
    // A custom rate can only be set after tcsetattr has succeeded, so it runs second.
    if (!code && !TtySpeed::setCustomRate(m_fd, rate)) {
        m_lastError = QStringLiteral("The port does not take %1 baud: %2.").arg(rate).arg(errnoText(errno));
        return false;
    }
    return true;
}

void TCommPortDriver::applyModemLines()
{
    if (m_fd < 0)
        return;
    // Pseudo-terminals have no modem lines and refuse these requests
    // (ENOTTY/EINVAL); that is no fault of the port.
    int bits = TIOCM_RTS;
    ::ioctl(m_fd, m_rts ? TIOCMBIS : TIOCMBIC, &bits);
    bits = TIOCM_DTR;
    ::ioctl(m_fd, m_dtr ? TIOCMBIS : TIOCMBIC, &bits);
}

void TCommPortDriver::readAvailable()
{
    // The scope opens before anything else, so a closePort called from a ReceiveData handler
    // releases the notifier only after this method returns.
    const EmissionGuard::Scope emitting(m_emissions, this);
    if (m_fd < 0)
        return;
    QByteArray data;
    char buffer[4096];
    // -1 means the port is fine, 0 means a read returned end of file, and a positive value is the
    // errno that ended reading.
    int vanished = -1;
    // Bounded, so a port that never stops talking cannot hold the GUI thread.
    while (data.size() < 65536) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            // Less than asked for: the port had no more. Asking again would
            // only hear EAGAIN, a system call per received chunk for nothing;
            // what comes later (or a hang-up) wakes the notifier again.
            if (size_t(n) < sizeof buffer)
                break;
            continue;
        }
        if (n == 0) {
            vanished = 0;
            break;
        }
        if (errno == EINTR)
            continue;
        // EAGAIN just means the port is drained; any other error counts as the device being gone.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            vanished = errno;
        break;
    }

    // The receive handler may close (and reopen) the port or even delete
    // this component; only the descriptor that hung up is closed here.
    QPointer<TCommPortDriver> self(this);
    // The notifier identifies which open connection this data came from.
    const QPointer<QSocketNotifier> notifier = m_notifier;
    if (!data.isEmpty())
        emit ReceiveData(data);
    // The port is closed only if this object survived the handler, is still open and still uses
    // the same notifier, so a port reopened inside the handler is not closed for the old
    // descriptor's hang-up.
    if (self && vanished >= 0 && m_fd >= 0 && m_notifier == notifier)
        portVanished(vanished);
}

bool TCommPortDriver::SendString(const QByteArray& text)
{
    return SendData(text.constData(), int(text.size()));
}

bool TCommPortDriver::SendByte(unsigned char byte)
{
    const char c = static_cast<char>(byte);
    return SendData(&c, 1);
}

int TCommPortDriver::LastSendCount() const { return m_lastSendCount; }

bool TCommPortDriver::SendData(const char* data, int count)
{
    // Reset first so LastSendCount reports only this call, including its failures.
    m_lastSendCount = 0;
    if (m_fd < 0) {
        m_lastError = QStringLiteral("%1 is not open.").arg(portLabel());
        return false;
    }
    // A zero or negative count succeeds without touching the port.
    if (count <= 0)
        return true;

    // The time-out counts from the last byte the port took, not from the
    // start: a long firmware line at a slow rate is no failure as long as it
    // keeps moving.
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    int sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(m_fd, data + sent, size_t(count - sent));
        if (n > 0) {
            sent += int(n);
            m_lastSendCount = sent;
            sinceProgress.restart();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int error = errno;
            // Only the vanished errors close the port; other write errors leave it open with a
            // message.
            if (isVanishedError(error)) {
                portVanished(error);
            } else {
                m_lastError = QStringLiteral("Sending on %1 failed: %2.").arg(portLabel(), errnoText(error));
            }
            return false;
        }
        // For example, with the 5000 ms default and 1200 ms since the last byte was written, poll
        // waits up to 3800 ms.
        const qint64 left = m_outputTimeout - sinceProgress.elapsed();
        if (left <= 0) {
            m_lastError = QStringLiteral("Sending on %1 timed out: %2 of %3 bytes went out in %4 ms.")
                              .arg(portLabel())
                              .arg(sent)
                              .arg(count)
                              .arg(m_outputTimeout);
            return false;
        }
        pollfd pfd { m_fd, POLLOUT, 0 };
        const int r = ::poll(&pfd, 1, int(left));
        // An interrupted poll simply goes back to trying the write.
        if (r < 0 && errno != EINTR) {
            m_lastError = QStringLiteral("Sending on %1 failed: %2.").arg(portLabel(), errnoText(errno));
            return false;
        }
        // A hang-up or error without writability means the device is gone, so the port is closed
        // rather than waiting out the time-out.
        if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            portVanished(0);
            return false;
        }
    }
    return true;
}

// Bytes taken here never reach ReceiveData; while the notifier is enabled, readAvailable reads the
// same descriptor.
bool TCommPortDriver::ReadByte(unsigned char& byte)
{
    if (m_fd < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        unsigned char c = 0;
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n == 1) {
            byte = c;
            return true;
        }
        if (n == 0) {
            portVanished(0);
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            portVanished(errno);
            return false;
        }
        // The wait counts from the start of the call, so an interrupted poll cannot stretch it
        // beyond InputTimeout.
        const qint64 left = m_inputTimeout - waited.elapsed();
        if (left <= 0)
            return false;
        pollfd pfd { m_fd, POLLIN, 0 };
        // Both readiness and a poll time-out loop back to the read; an expired wait is then caught
        // by the time check.
        if (::poll(&pfd, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
}

void TCommPortDriver::PausePolling()
{
    // The flag survives closing and reopening the port.
    m_paused = true;
    updateNotifier();
}

void TCommPortDriver::ContinuePolling()
{
    m_paused = false;
    updateNotifier();
}

bool TCommPortDriver::Drain()
{
    if (m_fd < 0)
        return false;
    // tcdrain is retried after a signal interrupts it; any other error returns false.
    while (::tcdrain(m_fd) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void TCommPortDriver::FlushBuffers(bool input, bool output)
{
    if (m_fd < 0 || (!input && !output))
        return;
    ::tcflush(m_fd, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}
