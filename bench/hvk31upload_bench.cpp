// Uploads a firmware file to a simulated HVK-31 over a pseudo-terminal with
// the panel's own engine policy and upload settings (commands ended LF CR,
// firmware lines CR LF, the result held half a second), and prints the
// measured time against the floor the link sets: the pause after every line
// plus the bytes' time on the wire at the port's rate. Without --usb the
// lines follow each other at once, as for an HVK-41 or HVK-31R.
//
//   bench_hvk31upload [--lines N] [--usb] [--baud CODE]
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/serialtransport.h"
#include "panels/hvk31/hvk31.h"
#include "platform/serial/commport.h"
#include "sim/models/hvk31.h"
#include "sim/ptyport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

// Motorola S1 records of 16 data bytes, then the end record.
QByteArrayList firmwareLines(int count)
{
    QByteArrayList lines;
    for (int i = 0; i < count - 1; ++i) {
        const int address = (i * 16) & 0xFFFF;
        int sum = 0x13 + (address >> 8) + (address & 0xFF);
        QByteArray record = "S113" + QByteArray::number(address, 16).rightJustified(4, '0');
        for (int b = 0; b < 16; ++b) {
            const int v = (i * 7 + b * 13) & 0xFF;
            sum += v;
            record += QByteArray::number(v, 16).rightJustified(2, '0');
        }
        record += QByteArray::number((~sum) & 0xFF, 16).rightJustified(2, '0');
        lines.append(record.toUpper());
    }
    lines.append("S9030000FC");
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption linesOpt("lines", "Firmware lines (default 3000).", "n", "3000");
    const QCommandLineOption usbOpt("usb", "Pace as behind a USB-to-serial adaptor (100 ms per line).");
    const QCommandLineOption baudOpt("baud", "Baud code 1..15 (default 9 = 19200).", "code", "9");
    parser.addOptions({linesOpt, usbOpt, baudOpt});
    parser.process(app);
    const int count = qMax(1, parser.value(linesOpt).toInt());
    const bool usb = parser.isSet(usbOpt);
    QTextStream out(stdout);

    PtyPort pty;
    if (!pty.isLinked()) {
        out << "no pseudo-terminal: " << pty.errorString() << Qt::endl;
        return 1;
    }
    pty.registerAsCom(62);
    Hvk31Unit unit;
    unit.attach(&pty);

    SerialTransport link;
    link.port()->SetPort(62);
    link.port()->SetBaudRate(TBaudRate(qBound(1, parser.value(baudOpt).toInt(), 15)));
    DeviceEngine engine(THVK31Frm::Policy(), &link);
    FirmwareLineUpload upload(THVK31Frm::Upload(), &engine);
    engine.setPanelRows({upload.dispatchRow()});
    upload.setLines(firmwareLines(count));
    upload.setUsbPacing(usb);
    qint64 bytes = 0;
    for (const QByteArray& l : upload.lines()) bytes += l.size() + 2;

    QElapsedTimer clock;
    qint64 streamStart = -1, streamEnd = -1, unitEnd = -1;
    bool streamOk = false;
    QObject::connect(&engine, &DeviceEngine::identificationComplete, [&] {
        if (streamStart < 0) engine.QueueCommand(upload.announceCommand());
    });
    QObject::connect(&upload, &FirmwareLineUpload::streamStarted, [&] { streamStart = clock.elapsed(); });
    QObject::connect(&upload, &FirmwareLineUpload::streamFinished, [&](bool ok) {
        streamEnd = clock.elapsed();
        streamOk = ok;
    });
    // The unit reports nothing at the end: its line count is watched.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (unitEnd < 0 && unit.firmwareLines.size() >= count) unitEnd = clock.elapsed();
        if (unitEnd >= 0 && streamEnd >= 0) app.quit();
    });
    watch.start(1);
    QTimer::singleShot(qMax(60000, count * (usb ? 200 : 20)), &app, [&] {
        out << "gave up waiting" << Qt::endl;
        app.exit(2);
    });

    clock.start();
    if (!engine.Connect()) {
        out << "cannot open " << link.linkText() << ": " << link.lastError() << Qt::endl;
        return 1;
    }
    const int rc = app.exec();
    if (rc != 0 || !streamOk) return rc ? rc : 3;

    const double pauses = count * upload.linePause() / 1000.0;
    const double wire = bytes * link.secondsPerByte();
    const double limit = pauses + wire;
    const double measured = (qMax(streamEnd, unitEnd) - streamStart) / 1000.0;
    out << "lines            " << count << " (" << bytes << " bytes), HVK-31, pause after each line "
        << upload.linePause() << " ms" << Qt::endl;
    out << "port             " << link.linkText() << ", " << link.secondsPerByte() * 1e6 << " us per byte" << Qt::endl;
    out << "unit received    " << unit.firmwareLines.size() << " lines" << Qt::endl;
    out << "limit            " << QString::number(limit, 'f', 3) << " s (pauses " << QString::number(pauses, 'f', 3)
        << " s + wire " << QString::number(wire, 'f', 3) << " s)" << Qt::endl;
    out << "measured         " << QString::number(measured, 'f', 3) << " s ("
        << QString::number(count / qMax(measured, 1e-6), 'f', 0) << " lines/s)" << Qt::endl;
    out << "measured/limit   " << QString::number(measured / limit, 'f', 3) << Qt::endl;
    return 0;
}
