// Uploads a firmware file of a few thousand lines to a simulated LX-190 (or
// LX-170: 2 ms after every line, every line logged; or LX-180: the file size
// in "DWN:", 2 ms after every line, over a pseudo-terminal or loopback TCP;
// or TESSEL-VQ: 20 ms after every line, 100 ms behind a USB adaptor)
// with the panels' engine and line stream, and prints the measured time
// against the floor the link sets: the pause after every line plus the
// bytes' time on the wire at the port's rate and framing. A pty or loopback
// moves bytes at memory speed, so the measured figure shows what the stream
// itself costs (event-loop round trips, one timer step per line).
//
//   bench_lineupload [--model lx190|lx170|lx180|tesselvq] [--tcp] [--lines N] [--usb] [--baud CODE]
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/serialtransport.h"
#include "link/tcptransport.h"
#include "platform/serial/commport.h"
#include "sim/models/lx170.h"
#include "sim/models/lx180.h"
#include "sim/models/lx190.h"
#include "sim/models/tesselvq.h"
#include "sim/ptyport.h"
#include "sim/tcpunitport.h"
#include "uploadbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

// Intel-hex data records of 16 bytes, then the end-of-file record.
QByteArrayList firmwareLines(int count)
{
    QByteArrayList lines;
    for (int i = 0; i < count - 1; ++i) {
        const int address = (i * 16) & 0xFFFF;
        QByteArray record = QByteArray::number(0x10, 16).rightJustified(2, '0')
                            + QByteArray::number(address, 16).rightJustified(4, '0') + "00";
        int sum = 0x10 + (address >> 8) + (address & 0xFF);
        for (int b = 0; b < 16; ++b) {
            const int v = (i * 7 + b * 13) & 0xFF;
            sum += v;
            record += QByteArray::number(v, 16).rightJustified(2, '0');
        }
        record += QByteArray::number((-sum) & 0xFF, 16).rightJustified(2, '0');
        lines.append(':' + record.toUpper());
    }
    lines.append(":00000001FF");
    return lines;
}

enum class Model { Lx190, Lx170, Lx180, TesselVq };

EnginePolicy policyOf(Model model)
{
    EnginePolicy p;
    const bool lx170 = model == Model::Lx170;
    if (model == Model::Lx180) {
        // Its identification and polls; the network queries are the panel's.
        p.ModelId = {QStringLiteral("LX-180")};
        p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:")};
        p.IdentChainAtOnce = true;
        p.PollWords = {QStringLiteral("CHS:"), QStringLiteral("SRQ:")};
        p.MissWords = {QStringLiteral("SRQ:")};
        p.RebootNotice.clear();
        return p;
    }
    if (model == Model::TesselVq) {
        p.ModelId = {QStringLiteral("PV-VQ")};
        p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:")};
        p.PollWords = {QStringLiteral("SRQ:")};
        p.MissWords = p.PollWords;
        p.RebootNotice = QStringLiteral("INIT");
        return p;
    }
    p.ModelId = {lx170 ? QStringLiteral("LX-170") : QStringLiteral("LX-190")};
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("BSV:")};
    if (!lx170) p.IdentChain.append(QStringLiteral("FPL:"));
    p.PollWords = {QStringLiteral("SRQ:"), QStringLiteral("FPS:")};
    p.PollLogWords = p.PollWords;
    p.StatusPrefixes = {QStringLiteral("STA:"), QStringLiteral("SRQ:"), QStringLiteral("FPS:")};
    p.MissWords = {QStringLiteral("SRQ:")};
    p.RebootNotice = QStringLiteral("INIT");
    return p;
}

UploadParams uploadOf(Model model)
{
    if (model == Model::Lx190) return {QStringLiteral("X19"), QStringLiteral("DWN"), 100, 0};
    if (model == Model::Lx180) {
        UploadParams u{QStringLiteral("LXQ180"), QStringLiteral("DWN"), 2, 2};
        u.AskUsbAdaptor = false;
        u.SizedAnnounce = true;
        u.StopLampTick = true;
        u.ResultHoldMs = 3000;
        u.DisconnectAfter = true;
        return u;
    }
    if (model == Model::TesselVq) {
        UploadParams u;
        u.FirmwarePrefix = QStringLiteral("TESSEL-VQ");
        u.FirmwareExtension = QStringLiteral("HEX");
        u.UsbLinePause = 100;
        u.LinePause = 20;
        u.ForgetIdentity = true;
        return u;
    }
    UploadParams u{QStringLiteral("X170"), QStringLiteral("DWN"), 2, 2};
    u.AskUsbAdaptor = false;
    u.LogLines = true;
    u.AckStopsStream = true;
    u.ForgetIdentity = true;
    return u;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption modelOpt("model", "lx190 (default), lx170, lx180 or tesselvq.", "model", "lx190");
    const QCommandLineOption tcpOpt("tcp", "Over loopback TCP instead of a pseudo-terminal (LX-180 only).");
    const bench::LineOptions opt;
    const QCommandLineOption logOpt("log", "Print the engine's log to stderr.");
    parser.addOptions({modelOpt, tcpOpt, opt.lines, opt.usb, opt.baud, logOpt});
    parser.process(app);
    const QString modelName = parser.value(modelOpt);
    const Model model = modelName == QLatin1String("lx170")   ? Model::Lx170
                        : modelName == QLatin1String("lx180") ? Model::Lx180
                        : modelName == QLatin1String("tesselvq") ? Model::TesselVq
                                                              : Model::Lx190;
    const bool tcp = model == Model::Lx180 && parser.isSet(tcpOpt);
    const int count = qMax(1, parser.value(opt.lines).toInt());
    const bool usb = parser.isSet(opt.usb);
    QTextStream out(stdout);

    PtyPort pty;
    if (!bench::OpenPty(pty, 61, out)) return 1;
    TcpUnitPort lan;
    const QString lanAddress = QStringLiteral("10.99.0.180");   // leads to the loopback port only
    if (tcp) lan.registerAsLan(lanAddress);
    Lx190Unit unit190;
    Lx170Unit unit170;
    Lx180Unit unit180;
    TesselVqUnit unitTessel;
    SerialUnit& unit = model == Model::Lx170      ? static_cast<SerialUnit&>(unit170)
                       : model == Model::Lx180    ? static_cast<SerialUnit&>(unit180)
                       : model == Model::TesselVq ? static_cast<SerialUnit&>(unitTessel)
                                               : unit190;
    unit.attach(tcp ? static_cast<UnitPort*>(&lan) : &pty);

    SerialTransport serialLink;
    serialLink.port()->SetPort(61);
    serialLink.port()->SetBaudRate(TBaudRate(qBound(1, parser.value(opt.baud).toInt(), 15)));
    TcpTransport tcpLink;
    tcpLink.setPortText(QStringLiteral("LAN1:") + lanAddress);
    EngineTransport& link = tcp ? static_cast<EngineTransport&>(tcpLink) : serialLink;
    DeviceEngine engine(policyOf(model), &link);
    FirmwareLineUpload upload(uploadOf(model), &engine);
    engine.setPanelRows({upload.dispatchRow()});
    upload.setLines(firmwareLines(count));
    qint64 fileBytes = 0;
    for (const QByteArray& l : upload.lines()) fileBytes += l.size() + 2;
    upload.setFileSize(fileBytes);
    upload.setUsbPacing(usb);

    if (parser.isSet(logOpt))
        QObject::connect(&engine, &DeviceEngine::logLine, [](const QString& text, int) { qInfo("%s", qPrintable(text)); });

    QElapsedTimer clock;
    bench::StreamTimes times;
    bench::TimeStream(engine, upload, clock, times, [&] {
        if (times.unitEnd >= 0) app.quit();
    });
    QObject::connect(&unit, &SerialUnit::downloadFinished, [&] {
        times.unitEnd = clock.elapsed();
        if (times.end >= 0) app.quit();
    });
    bench::GiveUpAfter(qMax(60000, count * (usb ? 200 : 20)), app, out);

    clock.start();
    if (!bench::Connect(engine, link, out)) return 1;
    const int rc = app.exec();
    if (rc != 0 || !times.ok) return rc ? rc : 3;

    out << "lines            " << count << " (" << fileBytes << " bytes), " << modelName.toUpper()
        << ", pause after each line " << upload.linePause() << " ms" << Qt::endl;
    bench::PrintAgainstFloor(out, link, upload, count, fileBytes, unit.firmwareLineCount(), bench::MeasuredSeconds(times),
                             QStringLiteral("stream %1 s, ").arg((times.end - times.start) / 1000.0, 0, 'f', 3));
    return 0;
}
