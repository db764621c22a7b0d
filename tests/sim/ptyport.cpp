/*
 * Gives the simulated unit the master end of a pseudo-terminal whose slave the panel opens as a
 * serial port. openPair() creates the pair, makes the master non-blocking and sets up two
 * notifiers: the read notifier drains the master into received(), and the write notifier is armed
 * only while m_pending holds bytes the master could not take. closePair() undoes all of it, and
 * drop() and reopen() wrap the two with the unlinked() and linked() signals. The COM registration
 * lives in the process environment as semicolon-separated COMn=device entries in VOK_COMPORTS, and
 * it is rewritten on reopen() because the slave path changes.
 */
#include "sim/ptyport.h"

#include "platform/serial/ttyspeed.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort(QObject* parent) : UnitPort(parent)
{
    openPair();
}

PtyPort::~PtyPort()
{
    closePair();
}

bool PtyPort::openPair()
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // On failure nothing is kept: m_master stays -1, so isLinked() is false and errorString()
    // carries the errno text.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Raw from the start, so nothing is echoed before a panel sets the line up.
    termios tio {};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    m_error.clear();

    // The read notifier follows m_reading, so a setReading(false) made while no pair was open
    // still holds after reopen(); the write notifier starts off and is turned on by flushPending()
    // only while bytes wait.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyPort::readMaster);
    m_readNotifier->setEnabled(m_reading);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyPort::flushPending);
    m_writeNotifier->setEnabled(false);
    return true;
}

void PtyPort::closePair()
{
    // The notifiers go before the descriptors they watch are closed; pending output is discarded,
    // so bytes queued before drop() never reach the next pair.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    m_pending.clear();
    m_slavePath.clear();
}

QString PtyPort::slavePath() const { return m_slavePath; }
QString PtyPort::errorString() const { return m_error; }
bool PtyPort::isLinked() const { return m_master >= 0; }
bool PtyPort::isReading() const { return m_reading; }
int PtyPort::comNumber() const { return m_comNumber; }

PtyLineSettings PtyPort::lineSettings() const
{
    PtyLineSettings s;
    termios tio {};
    // With no slave, or when tcgetattr fails, the PtyLineSettings defaults come back, with baud 0.
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return s;
    s.baud = TtySpeed::currentRate(m_slave);
    switch (tio.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    // The pty drops PARENB but keeps PARODD and CMSPAR, which the serial
    // component sets only together with PARENB.
    s.parodd = tio.c_cflag & PARODD;
    s.cmspar = tio.c_cflag & CMSPAR;
    // Example: the panel sets mark parity, which is PARENB, PARODD and CMSPAR together; the pty
    // keeps PARODD and CMSPAR, so this reads 'M'. Even parity sets neither kept flag, so it reads
    // 'N' unless PARENB survived.
    if (s.cmspar)
        s.parity = s.parodd ? 'M' : 'S';
    else if (s.parodd)
        s.parity = 'O';
    else
        s.parity = (tio.c_cflag & PARENB) ? 'E' : 'N';
    s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    s.ixon = tio.c_iflag & IXON;
    s.ixoff = tio.c_iflag & IXOFF;
    s.crtscts = tio.c_cflag & CRTSCTS;
    s.xonChar = tio.c_cc[VSTART];
    s.xoffChar = tio.c_cc[VSTOP];
    // raw holds only when canonical mode, echo and signals are all off, no CR/LF input mapping is
    // set and output post-processing is off; any one of these flags makes it false.
    s.raw = !(tio.c_lflag & (ICANON | ECHO | ISIG)) && !(tio.c_iflag & (ICRNL | INLCR | IGNCR))
        && !(tio.c_oflag & OPOST);
    return s;
}

void PtyPort::setComPortEnvironment(int number, const QString& device)
{
    QStringList entries;
    const QString key = QStringLiteral("COM%1").arg(number);
    // Entries whose name before '=' matches COM<number>, ignoring case, are dropped and the new
    // one goes last: with "com3=/dev/a;COM4=/dev/b", setComPortEnvironment(3, "/dev/pts/7") leaves
    // "COM4=/dev/b;COM3=/dev/pts/7".
    const QStringList old = qEnvironmentVariable("VOK_COMPORTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& e : old) {
        if (e.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            entries.append(e);
    }
    entries.append(key + QLatin1Char('=') + device);
    qputenv("VOK_COMPORTS", entries.join(QLatin1Char(';')).toLocal8Bit());
}

void PtyPort::removeComPortEnvironment(int number)
{
    QStringList entries;
    const QString key = QStringLiteral("COM%1").arg(number);
    const QStringList old = qEnvironmentVariable("VOK_COMPORTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& e : old) {
        if (e.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            entries.append(e);
    }
    qputenv("VOK_COMPORTS", entries.join(QLatin1Char(';')).toLocal8Bit());
}

void PtyPort::registerAsCom(int number)
{
    // The number is kept even when no pair is open, so that reopen() registers the new path later.
    m_comNumber = number;
    if (!m_slavePath.isEmpty())
        setComPortEnvironment(number, m_slavePath);
}

void PtyPort::write(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    m_pending.append(bytes);
    flushPending();
}

void PtyPort::flushPending()
{
    while (m_master >= 0 && !m_pending.isEmpty()) {
        // Writes as much of the queue as the master takes; a partial write removes only the n
        // bytes written, and the loop tries again with the rest.
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: the panel's input is full; wait until it drains
    }
    // The write notifier calls flushPending() again once the master can take more, and it is off
    // while the queue is empty.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

void PtyPort::readMaster()
{
    QByteArray data;
    char buffer[4096];
    for (;;) {
        // The master is non-blocking, so the loop stops at EAGAIN, at end of file or at any other
        // error once the queued bytes are read, and everything read goes out as one received()
        // signal.
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!data.isEmpty())
        emit received(data);
}

void PtyPort::setReading(bool on)
{
    m_reading = on;
    if (m_readNotifier)
        m_readNotifier->setEnabled(on);
}

void PtyPort::drop()
{
    // Without an open pair there is nothing to close, and no unlinked() is emitted.
    if (m_master < 0)
        return;
    closePair();
    emit unlinked();
}

bool PtyPort::reopen()
{
    // An open pair is kept as it is; a new pair with a new slave path is made only when none is
    // open.
    if (m_master >= 0)
        return true;
    if (!openPair())
        return false;
    // A COM number of 0 means no registration; otherwise VOK_COMPORTS is pointed at the new slave
    // path before the signals go out.
    if (m_comNumber)
        setComPortEnvironment(m_comNumber, m_slavePath);
    emit slavePathChanged(m_slavePath);
    emit linked();
    return true;
}
