// Uploads a firmware file to a simulated LX-210 boot loader over loopback TCP
// with the network panels' engine and upload (lines streamed while the send
// buffer holds less than the mark, resumed as it drains) and prints the time
// from the unit's "ACK:" to its last firmware line, with the throughput.
// Loopback moves bytes at memory speed: the figure is what the stream costs.
//
//   bench_netupload [--lines N] [--mark BYTES]
#include "link/deviceengine.h"
#include "link/tcptransport.h"
#include "panels/network/networkpanel.h"
#include "panels/network/networkupload.h"
#include "sim/models/lx210.h"
#include "sim/tcpunitport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lines", "firmware lines", "N", "20000"});
    parser.addOption({"mark", "send-buffer mark in bytes", "BYTES", "16384"});
    parser.process(app);
    const int lineCount = parser.value("lines").toInt();

    QTemporaryDir dir;
    const QString path = dir.filePath("lxd210_bench.dw2");
    QByteArray image;
    for (int i = 0; i < lineCount; ++i)
        image += ":10" + QByteArray::number(i & 0xFFFF, 16).rightJustified(4, '0').toUpper()
                 + "00000102030405060708090A0B0C0D0E0FFF\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size()) return 1;
    f.close();

    TcpUnitPort port;
    Lx210Unit unit;
    unit.bootstrap = true;
    unit.bootVersion = "2.00";
    unit.attach(&port);

    TNetworkPanel::NetSetup setup;
    setup.modelId = "LX-210";
    TcpTransport link;
    link.setAddress("127.0.0.1");
    link.setPort(port.serverPort());
    DeviceEngine engine(TNetworkPanel::NetworkPolicy(setup), &link);
    NetworkUploadParams params;
    params.mark = parser.value("mark").toLongLong();
    NetworkFirmwareUpload upload(params, &engine);
    engine.setPanelRows({DispatchRow::beginsWith({"DWN:"}, [&](const QString& line, const QString&) {
        return upload.DwnReply(line, 2);
    })});
    QString error;
    if (!upload.Load(path, &error)) return 2;

    QElapsedTimer clock;
    qint64 started = 0;
    QObject::connect(&upload, &NetworkFirmwareUpload::streamStarted, [&] { started = clock.elapsed(); });
    QObject::connect(&link, &EngineTransport::connected, [&] { engine.QueueCommand(upload.Request()); });
    QTimer done;
    done.setInterval(1);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (upload.phase() == NetworkFirmwareUpload::Phase::Idle && unit.firmwareLines().size() == lineCount
            && !unit.downloading())
            app.quit();
    });
    clock.start();
    engine.Connect();
    done.start();
    QTimer::singleShot(120000, &app, [&] { app.exit(3); });
    const int rc = app.exec();
    const double ms = double(clock.elapsed() - started);
    QTextStream(stdout) << "lines " << lineCount << ", bytes " << image.size() << ", mark " << params.mark
                        << ": " << ms << " ms from ACK to the last line, "
                        << QString::number(image.size() / 1024.0 / 1024.0 / (ms / 1000.0), 'f', 1) << " MB/s"
                        << (rc ? " (did not finish)" : "") << "\n";
    return rc;
}
