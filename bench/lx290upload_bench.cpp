// Uploads a firmware file with the LX-290 panel to a simulated LX-290 family
// unit over a pseudo-terminal: the panel connects at 19200, loads, switches
// the unit and its port to 115200, streams the lines and (firmware below
// major 2) follows the unit's progress until it is done and the port is back
// at 19200. Prints the stream's time against the time the bytes would take
// on a real line at 115200 (a pty moves them as fast as both ends go), and
// whether any line reached the unit at a speed it was not listening at.
//
//   bench_lx290upload [--lines N] [--ver 1.5.0]
#include "panels/network/lx290/lx290.h"
#include "sim/models/lx290.h"
#include "sim/ptyport.h"
#include "uploadbench.h"

#include "framework/controls/skin/skinbutton.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption linesOpt("lines", "Firmware lines (default 20000).", "n", "20000");
    const QCommandLineOption verOpt("ver", "The unit's firmware (default 1.5.0: polled to the end).", "version", "1.5.0");
    parser.addOptions({linesOpt, verOpt});
    parser.process(app);
    const int count = qMax(1, parser.value(linesOpt).toInt());
    QTextStream out(stdout);

    PtyPort pty;
    if (!bench::OpenPty(pty, 63, out)) return 1;
    Lx290Unit unit;
    unit.version = parser.value(verOpt).toLatin1();
    unit.attach(&pty);

    QTemporaryDir dir;
    const QString path = dir.path() + "/lx_emde_bench.dwn";
    QByteArray image;
    for (int i = 0; i < count; ++i)
        image += ":10" + QByteArray::number(i & 0xFFFF, 16).rightJustified(4, '0').toUpper()
                 + "000102030405060708090A0B0C0D0E0F1011\r\n";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(image);
    }

    // The panel's message boxes are answered OK as they come up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("MessageFrm")) return;
        if (auto* ok = modal->findChild<SkinButtonBase*>(QStringLiteral("OKBtn"))) ok->Click();
    });
    answer.start(5);

    auto* panel = new TLX290EFrm(nullptr, false);
    panel->show();
    panel->SetAddressAndConnect(QStringLiteral("COM63:19200,8,E,1"));

    QElapsedTimer clock;
    clock.start();
    qint64 announced = -1, streamStart = -1, unitEnd = -1, done = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (announced < 0 && !panel->firstLoad() && panel->engine()->queue().isEmpty()) {
            announced = clock.elapsed();
            if (!panel->AnnounceFirmware(path)) app.exit(3);
        }
        if (announced >= 0 && streamStart < 0 && unit.downloading()) streamStart = clock.elapsed();
        if (streamStart >= 0 && unitEnd < 0 && unit.firmwareLines().size() >= count) unitEnd = clock.elapsed();
        if (unitEnd >= 0 && done < 0 && panel->uploadDone() && !panel->PanelUpdate->isVisible()
            && panel->netUpload()->phase() == NetworkFirmwareUpload::Phase::Idle && !QApplication::activeModalWidget()) {
            done = clock.elapsed();
            app.quit();
        }
    });
    watch.start(1);
    bench::GiveUpAfter(qMax(60000, count * 5), app, out);
    const int rc = app.exec();
    if (rc != 0) return rc;

    const double wire = image.size() * 11.0 / 115200.0;   // 8E1: 11 bits a byte
    const double stream = (unitEnd - streamStart) / 1000.0;
    out << "lines            " << count << " (" << image.size() << " bytes), firmware " << unit.version << Qt::endl;
    out << "unit received    " << unit.firmwareLines().size() << " lines, " << unit.wrongRateLines()
        << " at a wrong speed, ends at " << unit.baud() << " baud (port " << pty.lineSettings().baud << ")"
        << Qt::endl;
    out << "wire at 115200   " << QString::number(wire, 'f', 3) << " s (" << QString::number(image.size() / wire / 1000, 'f', 1)
        << " KB/s)" << Qt::endl;
    out << "stream measured  " << QString::number(stream, 'f', 3) << " s ("
        << QString::number(image.size() / qMax(stream, 1e-6) / 1000, 'f', 1) << " KB/s, "
        << QString::number(count / qMax(stream, 1e-6), 'f', 0) << " lines/s)" << Qt::endl;
    out << "whole upload     " << QString::number((done - announced) / 1000.0, 'f', 3)
        << " s from the announcement to the unit's end" << Qt::endl;
    panel->close();
    QCoreApplication::processEvents();
    return 0;
}
