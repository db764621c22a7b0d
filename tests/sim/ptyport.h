#pragma once
// A pseudo-terminal pair standing in for a serial cable. The panel opens the
// slave (/dev/pts/N) like any serial port; the simulated unit reads and
// writes the master. The line settings the panel put on its port can be read
// back, as far as the kernel keeps them on the slave: a pty always runs CS8
// and clears PARENB, so data bits and "even vs none" cannot be seen there;
// the rate, stop bits, PARODD, CMSPAR and the flow-control flags can.
#include "sim/unitport.h"

#include <QString>

class QSocketNotifier;

struct PtyLineSettings {
    int baud = 0;            // bits per second (custom rates included)
    int dataBits = 8;        // 5 .. 8 (always 8 on a pty)
    // 'O', 'M', 'S' as set; 'E' only where PARENB survives (not on a pty,
    // where even parity reads 'N').
    char parity = 'N';
    bool parodd = false;     // the raw flags behind parity
    bool cmspar = false;
    int stopBits = 1;        // 1 or 2 (CSTOPB)
    bool ixon = false;       // output held by XOFF from the unit
    bool ixoff = false;      // the panel's port sends XOFF when its input fills
    bool crtscts = false;    // a pty may drop this flag; see lineSettings()
    unsigned char xonChar = 17;
    unsigned char xoffChar = 19;
    bool raw = false;        // no echo, no canonical mode, no CR/LF mapping
};

class PtyPort : public UnitPort {
    Q_OBJECT
public:
    // Opens a pair at once; check isLinked()/errorString().
    explicit PtyPort(QObject* parent = nullptr);
    ~PtyPort() override;

    // The path the panel opens, e.g. /dev/pts/5; empty after drop().
    QString slavePath() const;
    QString errorString() const;
    // The termios of the slave as the panel left them.
    PtyLineSettings lineSettings() const;
    // The unit's end, for a test that must write to it while the GUI thread
    // is blocked (a panel's send held by XOFF): -1 when none.
    int masterFd() const { return m_master; }

    // Makes COM<number> name this pty for this process (VOK_COMPORTS), and
    // keeps it so across reopen().
    void registerAsCom(int number);
    int comNumber() const;
    // Sets or replaces "COM<number>=<device>" in VOK_COMPORTS.
    static void setComPortEnvironment(int number, const QString& device);
    static void removeComPortEnvironment(int number);

    bool isLinked() const override;
    void write(const QByteArray& bytes) override;
    void setReading(bool on) override;
    bool isReading() const override;
    // Closes the master: the panel's port hangs up as if the cable was pulled.
    void drop() override;
    // A fresh pair (a new slave path; the COM registration follows it).
    bool reopen() override;

signals:
    void slavePathChanged(const QString& path);

private:
    bool openPair();
    void closePair();
    void readMaster();
    void flushPending();

    int m_master = -1;
    int m_slave = -1; // held so the master never sees EIO while no panel has the port open
    QString m_slavePath;
    QString m_error;
    QByteArray m_pending;
    bool m_reading = true;
    int m_comNumber = 0;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};
