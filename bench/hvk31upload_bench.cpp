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
#include "uploadbench.h"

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
    const bench::LineOptions opt;
    parser.addOptions({opt.lines, opt.usb, opt.baud});
    parser.process(app);
    const int count = qMax(1, parser.value(opt.lines).toInt());
    const bool usb = parser.isSet(opt.usb);
    QTextStream out(stdout);

    PtyPort pty;
    if (!bench::OpenPty(pty, 62, out)) return 1;
    Hvk31Unit unit;
    unit.attach(&pty);

    SerialTransport link;
    link.port()->SetPort(62);
    link.port()->SetBaudRate(TBaudRate(qBound(1, parser.value(opt.baud).toInt(), 15)));
    DeviceEngine engine(THVK31Frm::Policy(), &link);
    FirmwareLineUpload upload(THVK31Frm::Upload(), &engine);
    engine.setPanelRows({upload.dispatchRow()});
    upload.setLines(firmwareLines(count));
    upload.setUsbPacing(usb);
    qint64 bytes = 0;
    for (const QByteArray& l : upload.lines()) bytes += l.size() + 2;

    QElapsedTimer clock;
    bench::StreamTimes times;
    bench::TimeStream(engine, upload, clock, times);
    // The unit reports nothing at the end: its line count is watched.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (times.unitEnd < 0 && unit.firmwareLines.size() >= count) times.unitEnd = clock.elapsed();
        if (times.unitEnd >= 0 && times.end >= 0) app.quit();
    });
    watch.start(1);
    bench::GiveUpAfter(qMax(60000, count * (usb ? 200 : 20)), app, out);

    clock.start();
    if (!bench::Connect(engine, link, out)) return 1;
    const int rc = app.exec();
    if (rc != 0 || !times.ok) return rc ? rc : 3;

    out << "lines            " << count << " (" << bytes << " bytes), HVK-31, pause after each line "
        << upload.linePause() << " ms" << Qt::endl;
    bench::PrintAgainstFloor(out, link, upload, count, bytes, unit.firmwareLines.size(), bench::MeasuredSeconds(times));
    return 0;
}
