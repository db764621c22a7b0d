// What the line-upload benchmarks share: the pseudo-terminal the simulated
// unit listens on, the stream's start and end on the real clock, and the
// report of the measured time against the floor the link sets (the pause
// after every line plus the bytes' time on the wire at the port's rate).
#pragma once

#include "link/deviceengine.h"
#include "link/enginetransport.h"
#include "link/lineupload.h"
#include "sim/ptyport.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace bench {

// Opens the pseudo-terminal and offers it as COM<com>; says why not when it cannot.
inline bool OpenPty(PtyPort& pty, int com, QTextStream& out)
{
    if (!pty.isLinked()) {
        out << "no pseudo-terminal: " << pty.errorString() << Qt::endl;
        return false;
    }
    pty.registerAsCom(com);
    return true;
}

// The options every line-upload bench takes.
struct LineOptions {
    QCommandLineOption lines{"lines", "Firmware lines (default 3000).", "n", "3000"};
    QCommandLineOption usb{"usb", "Pace as behind a USB-to-serial adaptor (100 ms per line)."};
    QCommandLineOption baud{"baud", "Baud code 1..15 (default 9 = 19200).", "code", "9"};
};

// Ends the run with exit code 2 when it has not ended after `ms`.
inline void GiveUpAfter(int ms, QCoreApplication& app, QTextStream& out)
{
    QTimer::singleShot(ms, &app, [&app, &out] {
        out << "gave up waiting" << Qt::endl;
        app.exit(2);
    });
}

// Opens the engine's link; says why not when it cannot.
inline bool Connect(DeviceEngine& engine, const EngineTransport& link, QTextStream& out)
{
    if (engine.Connect()) return true;
    out << "cannot open " << link.linkText() << ": " << link.lastError() << Qt::endl;
    return false;
}

struct StreamTimes {
    qint64 start = -1;
    qint64 end = -1;
    qint64 unitEnd = -1;
    bool ok = false;
};

// Announces the upload once the unit is identified and notes on `clock` when
// the stream starts and ends; `finished` runs after the end is noted.
inline void TimeStream(DeviceEngine& engine, FirmwareLineUpload& upload, const QElapsedTimer& clock,
                       StreamTimes& times, std::function<void()> finished = {})
{
    QObject::connect(&engine, &DeviceEngine::identificationComplete, [&engine, &upload, &times] {
        if (times.start < 0) engine.QueueCommand(upload.announceCommand());
    });
    QObject::connect(&upload, &FirmwareLineUpload::streamStarted, [&clock, &times] { times.start = clock.elapsed(); });
    QObject::connect(&upload, &FirmwareLineUpload::streamFinished, [&clock, &times, finished](bool ok) {
        times.end = clock.elapsed();
        times.ok = ok;
        if (finished) finished();
    });
}

// Seconds from the stream's start to the later of its end and the unit's.
inline double MeasuredSeconds(const StreamTimes& times)
{
    return (qMax(times.end, times.unitEnd) - times.start) / 1000.0;
}

// The lines below a line upload's heading: the port, what the unit received,
// the floor, the measured time (with `detail` in its brackets before the
// rate) and their ratio.
inline void PrintAgainstFloor(QTextStream& out, const EngineTransport& link, const FirmwareLineUpload& upload,
                              int count, qint64 bytes, qsizetype unitLines, double measured,
                              const QString& detail = QString())
{
    const double pauses = count * upload.linePause() / 1000.0;
    const double wire = bytes * link.secondsPerByte();
    const double limit = pauses + wire;
    out << "port             " << link.linkText() << ", " << link.secondsPerByte() * 1e6 << " us per byte" << Qt::endl;
    out << "unit received    " << unitLines << " lines" << Qt::endl;
    out << "limit            " << QString::number(limit, 'f', 3) << " s (pauses " << QString::number(pauses, 'f', 3)
        << " s + wire " << QString::number(wire, 'f', 3) << " s)" << Qt::endl;
    out << "measured         " << QString::number(measured, 'f', 3) << " s (" << detail
        << QString::number(count / qMax(measured, 1e-6), 'f', 0) << " lines/s)" << Qt::endl;
    out << "measured/limit   " << QString::number(measured / limit, 'f', 3) << Qt::endl;
}

} // namespace bench
