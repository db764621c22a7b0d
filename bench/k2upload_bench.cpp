// Uploads a firmware file of a few thousand lines to one board of a
// simulated K2 mixer over a pseudo-terminal, with the K2 panel itself: the
// erase question ("DWN:" or "DST:"), the erase, the timer-driven stream with
// its left-out lines and its pause after every sent line (1 ms, or 50 ms and
// 150 ms behind a USB adaptor), and the desk's "End". Prints the measured
// time from the start command to "End" against the floor the link sets: the
// pauses plus the bytes' time on the wire at the port's rate.
//
//   bench_k2upload [--board 1|2] [--lines N] [--usb] [--baud RATE]
#include "panels/k2mixer/k2mixer.h"
#include "sim/models/k2.h"
#include "sim/ptyport.h"
#include "uploadbench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {
// S-records of 16 data bytes, a leave-out record now and then, and the end record.
QStringList firmwareLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count - 1; ++i) {
        if (i % 100 == 50) {
            lines << QStringLiteral("S00f8%1").arg(i, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("S00F8"), QLatin1String("S00f8"));
            continue;
        }
        QString record = QStringLiteral("S113%1").arg((i * 16) & 0xFFFF, 4, 16, QLatin1Char('0'));
        for (int b = 0; b < 16; ++b) record += QStringLiteral("%1").arg((i * 7 + b * 13) & 0xFF, 2, 16, QLatin1Char('0'));
        lines << record.toUpper() + QStringLiteral("00");
    }
    lines << QStringLiteral("S9030000FC");
    return lines;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption boardOpt("board", "1 output (default) or 2 stereo.", "n", "1");
    const QCommandLineOption linesOpt("lines", "Firmware lines (default 2000).", "n", "2000");
    const QCommandLineOption usbOpt("usb", "Pace as behind a USB-to-serial adaptor.");
    const QCommandLineOption baudOpt("baud", "Port rate (default 115200).", "rate", "115200");
    parser.addOptions({boardOpt, linesOpt, usbOpt, baudOpt});
    parser.process(app);
    const int board = parser.value(boardOpt) == QLatin1String("2") ? 2 : 1;
    const int count = qMax(2, parser.value(linesOpt).toInt());
    const bool usb = parser.isSet(usbOpt);
    const int baud = parser.value(baudOpt).toInt();
    QTextStream out(stdout);

    PtyPort pty;
    if (!bench::OpenPty(pty, 63, out)) return 1;
    K2Unit unit;
    unit.attach(&pty);
    TK2Frm panel(nullptr, false);
    panel.show();
    panel.SetAddressAndConnect(QStringLiteral("COM63:%1,8,N,1").arg(baud));
    if (!waitFor([&] { return panel.engine()->identified() && panel.engine()->queue().isEmpty(); }, 10000)) {
        out << "the simulated desk was not identified" << Qt::endl;
        return 1;
    }
    panel.ShowPage(4, 0);
    waitFor([&] { return panel.SystemPageLoaded; }, 10000);

    const QStringList lines = firmwareLines(count);
    qint64 bytes = 0;
    int sent = 0;
    for (const QString& l : lines)
        if (!k2::LeaveOutFirmwareLine(l) && !l.isEmpty()) {
            bytes += l.size() + 2;
            ++sent;
        }
    QElapsedTimer timer;
    timer.start();
    qint64 streamStart = -1;
    panel.BeginUpload(board, lines, usb, QStringLiteral("bench.dwn"));
    const bool done = waitFor([&] {
        if (streamStart < 0 && (panel.UploadState == 3 || panel.UploadState == 8)) streamStart = timer.elapsed();
        return panel.UploadState == 0;
    }, 3600 * 1000);
    const qint64 total = timer.elapsed();
    const int pause = k2::FirmwareLinePause(usb, board);
    const double floorMs = double(sent) * pause + double(bytes) * 10.0 * 1000.0 / baud;
    const QList<QByteArray>& got = board == 1 ? unit.firmware1 : unit.firmware2;
    out << "board " << board << (usb ? " (USB pacing)" : "") << ": " << count << " lines, " << sent << " sent, "
        << got.size() << " received, " << bytes << " bytes at " << baud << " baud\n";
    out << "result: " << panel.lblUploadFile->text() << (done ? "" : " (not finished)") << "\n";
    out << "erase (simulated): " << streamStart << " ms\n";
    out << "stream to End: " << (total - streamStart) << " ms; floor " << qRound(floorMs) << " ms ("
        << QString::number(double(total - streamStart) / qMax(1.0, floorMs), 'f', 2) << "x)\n";
    out << "per sent line: " << QString::number(double(total - streamStart) / qMax(1, sent), 'f', 3) << " ms" << Qt::endl;
    return done && got.size() == sent ? 0 : 1;
}
