// vok-sim: a simulated unit on a pseudo-terminal or a loopback TCP port, for
// trying a panel without hardware.
//
//   vok-sim --model generic --uid LX-190 --com 7
//   export VOK_COMPORTS=COM7=/dev/pts/N   (the line it prints)
//   then start the launcher or a panel in that shell.
//
//   vok-sim --model generic --tcp 40001 --lan 10.1.2.3
//   export VOK_LANPORTS=10.1.2.3=127.0.0.1:40001   (the line it prints)
//   then give the panel the port text LAN1:10.1.2.3.
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// A documentation address (TEST-NET-1): never a real unit, so a panel started
// without the printed VOK_LANPORTS reaches nothing.
constexpr char kDefaultLanAddress[] = "192.0.2.10";

bool isDottedAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            // Anything but 0-9 is rejected here, so toInt below only ever sees plain decimal
            // digits.
            if (c < u'0' || c > u'9')
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// Renders bytes for the log. CR and LF become <CR> and <LF>, other control bytes and bytes
// 0x7f-0xff become two lower-case hex digits in angle brackets (0x13 gives <13>, 0xAA gives <aa>),
// and everything else is kept as is.
QString printable(const QByteArray& bytes)
{
    QString out;
    for (const char c : bytes) {
        // The cast makes bytes above 0x7f compare as 128-255 and not as negative values where char
        // is signed.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += QStringLiteral("<CR>");
        else if (c == '\n')
            out += QStringLiteral("<LF>");
        else if (u < 0x20 || u >= 0x7f)
            out += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vok-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated unit on a pseudo-terminal or a loopback TCP port."));
    parser.addHelpOption();
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Unit model (see --list)."),
                                   QStringLiteral("name"), QStringLiteral("generic"));
    const QCommandLineOption uid(QStringLiteral("uid"), QStringLiteral("Identity after \"UID:\"."), QStringLiteral("id"));
    const QCommandLineOption ver(QStringLiteral("ver"), QStringLiteral("Firmware version."), QStringLiteral("text"));
    const QCommandLineOption ser(QStringLiteral("ser"), QStringLiteral("Serial number."), QStringLiteral("text"));
    const QCommandLineOption com(QStringLiteral("com"), QStringLiteral("COM number of the pseudo-terminal (default 7)."),
                                 QStringLiteral("n"));
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Listen on 127.0.0.1:PORT instead (0: any free port)."),
                                 QStringLiteral("port"));
    const QCommandLineOption lan(QStringLiteral("lan"),
                                 QStringLiteral("Unit address the TCP unit stands for (default %1; implies --tcp 0).")
                                     .arg(QLatin1String(kDefaultLanAddress)),
                                 QStringLiteral("a.b.c.d"));
    const QCommandLineOption option(QStringLiteral("option"), QStringLiteral("Model option key=value (repeatable)."),
                                    QStringLiteral("key=value"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the models and exit."));
    parser.addOptions({model, uid, ver, ser, com, tcp, lan, option, list});
    // process handles --help itself and ends the program on options it does not know.
    parser.process(app);

    QTextStream out(stdout);
    // --list is handled before any model or port is created, and it exits with 0.
    if (parser.isSet(list)) {
        for (const QString& name : SimModels::names())
            out << name << "\t" << SimModels::summary(name) << Qt::endl;
        return 0;
    }

    // Empty uid, ver or ser leave the choice to the model. GenericUnit then uses "GENERIC", "1.00"
    // and "12345".
    SimModelOptions options;
    options.uid = parser.value(uid);
    options.ver = parser.value(ver);
    options.ser = parser.value(ser);
    options.extra = parser.values(option);
    SimUnit* unit = SimModels::create(parser.value(model), options, &app);
    // Exit code 2 means bad arguments, such as an unknown model, address, port or COM number. Code
    // 1 means the port itself could not be opened.
    if (!unit) {
        QTextStream(stderr) << "Unknown model '" << parser.value(model) << "'; known: "
                            << SimModels::names().join(QStringLiteral(", ")) << Qt::endl;
        return 2;
    }

    UnitPort* port = nullptr;
    // --lan alone selects TCP on port 0, and --tcp alone keeps the default documentation address.
    if (parser.isSet(tcp) || parser.isSet(lan)) {
        const QString address = parser.isSet(lan) ? parser.value(lan).trimmed() : QLatin1String(kDefaultLanAddress);
        if (!isDottedAddress(address)) {
            QTextStream(stderr) << "Bad LAN address '" << address << "'" << Qt::endl;
            return 2;
        }
        bool ok = true;
        // Without --tcp the number is 0, which listens on any free port; the port actually taken
        // is printed from serverPort.
        const int number = parser.isSet(tcp) ? parser.value(tcp).toInt(&ok) : 0;
        // ok is false for text that is not a number, so "abc" is rejected along with "70000" and
        // "-1".
        if (!ok || number < 0 || number > 65535) {
            QTextStream(stderr) << "Bad TCP port '" << parser.value(tcp) << "'" << Qt::endl;
            return 2;
        }
        auto* tcpPort = new TcpUnitPort(quint16(number), &app);
        if (!tcpPort->isListening()) {
            QTextStream(stderr) << "Cannot listen: " << tcpPort->errorString() << Qt::endl;
            return 1;
        }
        tcpPort->registerAsLan(address);
        out << "Listening on 127.0.0.1:" << tcpPort->serverPort() << Qt::endl;
        const QString lanPorts = qEnvironmentVariable("VOK_LANPORTS");
        // The export line shows VOK_LANPORTS as read after registerAsLan. It is put in single
        // quotes when it holds a ';', so a shell does not treat the semicolon as the end of the
        // command.
        const QString quote = lanPorts.contains(QLatin1Char(';')) ? QStringLiteral("'") : QString();
        out << "export VOK_LANPORTS=" << quote << lanPorts << quote << Qt::endl;
        out << "Port text: LAN1:" << address << Qt::endl;
        // The lambdas capture out by reference. out lives on main's stack until app.exec returns,
        // so it outlives every signal delivered during the run.
        QObject::connect(tcpPort, &UnitPort::linked, [&out] { out << "-- client connected" << Qt::endl; });
        QObject::connect(tcpPort, &UnitPort::unlinked, [&out] { out << "-- client gone" << Qt::endl; });
        port = tcpPort;
    } else {
        // Defaults to COM 7. Text that is not a number gives 0 from toInt and is rejected along
        // with negative numbers.
        const int number = parser.isSet(com) ? parser.value(com).toInt() : 7;
        if (number <= 0) {
            QTextStream(stderr) << "Bad COM number '" << parser.value(com) << "'" << Qt::endl;
            return 2;
        }
        auto* pty = new PtyPort(&app);
        if (!pty->isLinked()) {
            QTextStream(stderr) << pty->errorString() << Qt::endl;
            return 1;
        }
        pty->registerAsCom(number);
        // The printed line is the VOK_COMPORTS setting the panel needs: the COM number mapped to
        // the pty's slave path.
        out << "VOK_COMPORTS=COM" << number << "=" << pty->slavePath() << Qt::endl;
        port = pty;
    }
    unit->attach(port);

    QObject::connect(unit, &SimUnit::lineReceived, [&out](const QString& line) {
        // line is converted to Latin-1 so each character becomes one byte for printable.
        out << "Rx: " << printable(line.toLatin1()) << Qt::endl;
    });
    QObject::connect(unit, &SimUnit::bytesSent, [&out](const QByteArray& bytes) {
        out << "Tx: " << printable(bytes) << Qt::endl;
    });

    // Ctrl-C ends the process; the kernel closes the pty and the panel sees
    // the unit vanish.
    return app.exec();
}
