// The TESSEL panel's three uploads to a simulated monitor over a
// pseudo-terminal, on the real clock, each timed from the unit's go-ahead to
// the end of the transfer against the floor its link sets:
//   firmware   the 150 ms pause after every line sent plus the lines' time on
//              the wire at 19200 baud;
//   fpga       the lines and their one-byte answers on the wire at 57600;
//   dolby      per file the 500 ms pause after the ready plus the file's
//              bytes on the wire at 19200 (one write per byte).
//
//   bench_tesselupload [--kind firmware|fpga|dolby] [--lines N] [--bytes N] [--folder]
#include "framework/controls/skin/zcfancybutton.h"
#include "link/serialtransport.h"
#include "panels/tessel/tessel.h"
#include "panels/tessel/tesselupload.h"
#include "sim/models/tessel.h"
#include "sim/ptyport.h"
#include "uploadbench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

QByteArrayList firmwareLines(int count)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i) {
        QByteArray record = ":10" + QByteArray::number((i * 16) & 0xFFFF, 16).rightJustified(4, '0') + "00";
        for (int b = 0; b < 16; ++b) record += QByteArray::number((i * 7 + b * 13) & 0xFF, 16).rightJustified(2, '0');
        lines << record.toUpper() + "FF";
    }
    return lines;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Answers the next file or folder dialog with path.
void answerDialog(const QString& path)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        timer->stop();
        timer->deleteLater();
        if (dlg->objectName() == QLatin1String("FolderDialog")) dlg->setDirectory(path);
        else dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        if (auto* ok = dlg->findChild<QAbstractButton*>(QStringLiteral("OK"))) ok->click();
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption kindOpt("kind", "firmware, fpga or dolby (default firmware).", "kind", "firmware");
    const QCommandLineOption linesOpt("lines", "Lines of a firmware or card file (default 200).", "n", "200");
    const QCommandLineOption bytesOpt("bytes", "Bytes of a decoder file (default 20000).", "n", "20000");
    const QCommandLineOption folderOpt("folder", "The decoder as a folder of five files.");
    parser.addOptions({kindOpt, linesOpt, bytesOpt, folderOpt});
    parser.process(app);
    const QString kind = parser.value(kindOpt);
    const int lineCount = qMax(1, parser.value(linesOpt).toInt());
    const int byteCount = qMax(1, parser.value(bytesOpt).toInt());
    const bool folder = parser.isSet(folderOpt);
    QTextStream out(stdout);

    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    PtyPort pty;
    if (!bench::OpenPty(pty, 63, out)) return 1;
    SimModelOptions options;
    options.ver = folder ? QStringLiteral("3.14") : QStringLiteral("3.20");
    options.extra = {QStringLiteral("model=430"), QStringLiteral("card=2"), QStringLiteral("ebv=4.2.0")};
    TesselUnit unit(options);
    unit.attach(&pty);

    // The file (or folder) to send, and what the link cannot beat.
    QString path;
    qint64 wireBytes = 0;
    int files = 1;
    if (kind == QLatin1String("dolby")) {
        if (folder) {
            path = home.filePath(QStringLiteral("dolby"));
            QDir().mkpath(path);
            files = int(TesselUploads::DolbyFileSet().size());
            for (const QString& name : TesselUploads::DolbyFileSet()) {
                QByteArray data(byteCount, Qt::Uninitialized);
                for (char& c : data) c = char(QRandomGenerator::global()->bounded(256));
                writeFile(path + QLatin1Char('/') + name, data);
                wireBytes += data.size();
            }
        } else {
            path = home.filePath(QStringLiteral("CAT1100_bench.mod"));
            QByteArray data(byteCount, Qt::Uninitialized);
            for (char& c : data) c = char(QRandomGenerator::global()->bounded(256));
            writeFile(path, data);
            wireBytes = data.size();
        }
    } else {
        const QByteArrayList lines = firmwareLines(lineCount);
        path = home.filePath(kind == QLatin1String("fpga") ? QStringLiteral("PV_HD_bench.dwn")
                                                          : QStringLiteral("TESMAIN_bench.dwn"));
        writeFile(path, lines.join("\r\n") + "\r\n");
        for (const QByteArray& l : lines) wireBytes += l.size() + 2 + (kind == QLatin1String("fpga") ? 1 : 0);
    }

    auto* panel = new TTesselFrm(nullptr, false);
    panel->show();
    panel->SetAddressAndConnect(QStringLiteral("COM63:19200,8,E,1"));
    QElapsedTimer clock;
    qint64 start = -1, end = -1;
    bool ok = false;
    bool started = false;

    // The go-ahead: "ACK:" to the announcement, or the decoder's first ready.
    QObject::connect(&unit, &SimUnit::bytesSent, [&](const QByteArray& bytes) {
        if (start < 0 && started && (bytes.startsWith("ACK:") || bytes.startsWith("UPD:RDY"))) start = clock.elapsed();
    });
    QObject::connect(panel->upload(), &FirmwareLineUpload::streamFinished, [&](bool done) {
        end = clock.elapsed();
        ok = done;
        app.exit(0);   // quit() would close the panel as well
    });
    QObject::connect(panel->uploads(), &TesselUploads::transferEnded, [&](int, bool done) {
        end = clock.elapsed();
        ok = done;
        app.exit(0);   // quit() would close the panel as well
    });
    // Once the unit is in normal communication, the upload's button.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (started || !panel->normalCommunication() || !panel->engine()->queue().isEmpty()) return;
        started = true;
        ready.stop();
        answerDialog(path);
        clock.start();
        TzcFancyButton* button = kind == QLatin1String("fpga")    ? panel->UpdateFpgaButton
                                 : kind == QLatin1String("dolby") ? panel->UpdateDolbyButton
                                                                  : panel->UpdateFileButton;
        emit button->clicked();
    });
    ready.start(20);
    bench::GiveUpAfter(600000, app, out);
    const int rc = app.exec();
    if (rc != 0 || !ok || start < 0) {
        out << "upload did not complete (rc " << rc << ")" << Qt::endl;
        return rc ? rc : 3;
    }

    // 11 bits per byte: start, 8 data, even parity, stop.
    const double bitTime = 11.0;
    double limit = 0;
    QString what;
    if (kind == QLatin1String("fpga")) {
        limit = wireBytes * bitTime / 57600.0;
        what = QStringLiteral("wire at 57600 %1 s (lines and their answers)").arg(limit, 0, 'f', 3);
    } else if (kind == QLatin1String("dolby")) {
        const double pauses = files * 0.5;
        const double wire = wireBytes * bitTime / 19200.0;
        limit = pauses + wire;
        what = QStringLiteral("pauses %1 s + wire at 19200 %2 s").arg(pauses, 0, 'f', 3).arg(wire, 0, 'f', 3);
    } else {
        const double pauses = lineCount * 0.150;
        const double wire = wireBytes * bitTime / 19200.0;
        limit = pauses + wire;
        what = QStringLiteral("pauses %1 s + wire %2 s").arg(pauses, 0, 'f', 3).arg(wire, 0, 'f', 3);
    }
    const double measured = (end - start) / 1000.0;
    // A pseudo-terminal hands bytes on at once, whatever rate is set: here
    // only the pauses bound the time; the wire time counts on a real cable.
    const double pausesOnly = kind == QLatin1String("fpga")    ? 0.0
                              : kind == QLatin1String("dolby") ? files * 0.5
                                                               : lineCount * 0.150;
    out << "transfer         " << kind << (folder ? " (folder of five)" : "") << ", " << wireBytes << " bytes"
        << (kind == QLatin1String("dolby") ? QString() : QStringLiteral(", %1 lines").arg(lineCount)) << Qt::endl;
    out << "limit            " << QString::number(limit, 'f', 3) << " s (" << what << ")" << Qt::endl;
    out << "measured         " << QString::number(measured, 'f', 3) << " s" << Qt::endl;
    out << "measured/limit   " << QString::number(measured / limit, 'f', 3) << Qt::endl;
    out << "pauses alone     " << QString::number(pausesOnly, 'f', 3) << " s (the floor on a pseudo-terminal)" << Qt::endl;
    delete panel;
    return 0;
}
