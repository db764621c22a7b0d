// Firmware upload to a simulated QN desk monitor over a pseudo-terminal, as
// the HLD utility runs it: "DWN:" with the unit busy (XOFF ... XON) while it
// erases, then the lines 100 ms apart with XON/XOFF flow control on the port.
// With --pause the unit holds the stream with XOFF for that long after the
// tenth line (written straight into the pty from a second thread, since the
// held send blocks the GUI thread as the serial component does).
//
//   bench_hldupload [--lines N] [--pause MS]
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/serialtransport.h"
#include "panels/hld/hldmon.h"
#include "platform/serial/commport.h"
#include "sim/models/hld.h"
#include "sim/ptyport.h"
#include "uploadbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption linesOpt("lines", "Firmware lines (default 50).", "n", "50");
    const QCommandLineOption pauseOpt("pause", "XOFF hold after line 10, in ms (default 0).", "ms", "0");
    parser.addOptions({linesOpt, pauseOpt});
    parser.addHelpOption();
    parser.process(app);
    const int count = qMax(1, parser.value(linesOpt).toInt());
    const int pauseMs = qMax(0, parser.value(pauseOpt).toInt());
    QTextStream out(stdout);

    PtyPort pty;
    if (!bench::OpenPty(pty, 62, out)) return 1;
    HldUnit unit;
    unit.attach(&pty);

    SerialTransport link;
    link.port()->SetPort(62);
    link.port()->SetSwFlowControl(false);
    DeviceEngine engine(THLDFrm::Policy(), &link);
    FirmwareLineUpload upload(THLDFrm::Upload(), &engine);
    engine.setPanelRows({upload.dispatchRow()});
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << ":10" + QByteArray::number(i % 256, 16).rightJustified(4, '0').toUpper() + "00" + QByteArray(32, 'A') + "F0";
    lines << ":00000001FF";
    upload.setLines(lines);

    QElapsedTimer clock;
    qint64 ackAt = -1, streamEnd = -1, unitEnd = -1;
    bool ok = false;
    bool busySeen = false;
    std::thread holder;
    QObject::connect(&engine, &DeviceEngine::unitBusyChanged, [&](bool busy) { busySeen = busySeen || busy; });
    QObject::connect(&upload, &FirmwareLineUpload::streamStarted, [&] {
        ackAt = clock.elapsed();
        link.port()->SetSwFlowControl(true);
    });
    QObject::connect(&upload, &FirmwareLineUpload::progress, [&](int index, int, double) {
        if (index != 10 || pauseMs == 0) return;
        const int fd = pty.masterFd();
        holder = std::thread([fd, pauseMs] {
            const char xoff = 0x13, xon = 0x11;
            (void)!::write(fd, &xoff, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            (void)!::write(fd, &xon, 1);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // the stop reaches the line discipline
    });
    QObject::connect(&upload, &FirmwareLineUpload::streamFinished, [&](bool done) {
        streamEnd = clock.elapsed();
        ok = done;
        link.port()->SetSwFlowControl(false);
        if (unitEnd >= 0) app.quit();
    });
    QObject::connect(&unit, &SerialUnit::downloadFinished, [&] {
        unitEnd = clock.elapsed();
        if (streamEnd >= 0) app.quit();
    });
    bench::GiveUpAfter(30000 + count * 200 + pauseMs, app, out);

    clock.start();
    if (!bench::Connect(engine, link, out)) return 1;
    engine.QueueCommand(upload.announceCommand());
    const int rc = app.exec();
    if (holder.joinable()) holder.join();
    if (rc != 0 || !ok) return rc ? rc : 3;

    const int sent = int(lines.size());
    const double limit = sent * upload.linePause() / 1000.0 + pauseMs / 1000.0;
    const double measured = (qMax(streamEnd, unitEnd) - ackAt) / 1000.0;
    out << "lines            " << sent << ", pause after each line " << upload.linePause() << " ms, XOFF hold "
        << pauseMs << " ms" << Qt::endl;
    out << "erase            busy marks seen: " << (busySeen ? "yes" : "no") << ", ACK after " << ackAt << " ms"
        << Qt::endl;
    out << "unit received    " << unit.firmwareLineCount() << " lines" << Qt::endl;
    out << "measured         " << QString::number(measured, 'f', 3) << " s, limit " << QString::number(limit, 'f', 3)
        << " s, measured/limit " << QString::number(measured / limit, 'f', 3) << Qt::endl;
    return 0;
}
