// Pictures of the skinned launcher window and of the device dialog listing
// devices found by a discovery run (simulated units on pseudo-terminals and
// loopback only). Not a test: run it under Xvfb with the output folder.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" vok-discovery-shots /work/screens/discovery
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QUdpSocket>

#include "framework/messagedialog/messagefrm.h"
#include "launcher/devicedlg.h"
#include "launcher/launcherfrm.h"
#include "launcher/splashfrm.h"
#include "platform/net/nmudp.h"
#include "platform/store/inifile.h"
#include "sim/models/generic.h"
#include "sim/models/udpunit.h"
#include "sim/ptyport.h"

namespace {

// Keeps the event loop turning for the given time, so painting, timers, serial and UDP traffic all
// progress while the caller waits in place.
void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Binding to port 0 makes the system pick an unused loopback UDP port; the socket closes on return
// and only the number is kept for the dialog.
quint16 FreePort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

quint32 V4(const char* text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

} // namespace

int main(int argc, char** argv)
{
    // Emptied before the application starts, so discovery sees only the port and interface sources
    // set on the dialog below.
    qputenv("VOK_COMPORTS", "");
    qputenv("VOK_NET_INTERFACES", "");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // A fresh work folder each run, so the device list holds exactly the two entries written here.
    const QString work = QDir::tempPath() + QStringLiteral("/vok-discovery-shots");
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/ini"));
    const QString list = work + QStringLiteral("/ini/vok.ini");
    {
        // The scope ends the writer before the launcher is pointed at the same file.
        TIniFile ini(list);
        ini.WriteString("Device0", "Port", "COM3:19200,8,E,1");
        ini.WriteString("Device0", "ID", "LX-190");
        ini.WriteString("Device0", "SerialNo", "000123");
        ini.WriteString("LX-190->SN:000123", "Description", "Studio 3 SRC");
        ini.WriteString("Device1", "Port", "LAN0:127.0.0.2");
        ini.WriteString("Device1", "ID", "LX-210");
        ini.WriteString("Device1", "SerialNo", "D-0042");
        ini.WriteString("LX-210->SN:D-0042", "Description", "OB truck decoder");
    }

    // The splash is driven by hand to a point partway through a four-module scan, one module
    // loaded.
    TSplashFrm splash;
    splash.ShowNow();
    splash.ScanStarted(4);
    splash.ModuleLoading(QStringLiteral("lx190.vok"));
    splash.ModuleDone();
    Wait(300);
    splash.grab().save(out + QStringLiteral("/splash.png"));
    splash.close();

    TVokLauncherFrm launcher;
    launcher.SetDeviceListPath(list);
    // A second argument names the plug-in folder; any third argument turns on factory mode.
    if (argc > 2)
        launcher.ModulesFolder = QString::fromLocal8Bit(argv[2]);
    launcher.LoadModules();
    if (argc > 3)
        launcher.SetFactoryMode();
    launcher.show();
    Wait(400);
    // Only the window's top-left 171 x 360 pixels are pictured.
    launcher.grab(QRect(0, 0, 171, 360)).save(out + QStringLiteral("/launcher.png"));

    // Units: two on serial ports, two on the loopback network.
    PtyPort pty3;
    // Units answer on COM3 and COM7; COM1 is listed by the port source but has no unit behind it.
    pty3.registerAsCom(3);
    GenericUnit lx190(SimModelOptions{"LX-190", QString(), "000123", {}});
    lx190.attach(&pty3);
    PtyPort pty7;
    pty7.registerAsCom(7);
    GenericUnit monitor(SimModelOptions{"PV-3210 V2.01", QString(), "M-77", {}});
    monitor.attach(&pty7);

    TDeviceDlg* dlg = launcher.DeviceDialog();
    TDiscoveryTimings t;
    t.LanListen = 600;
    dlg->SetTimings(t);
    dlg->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values = {{"/dev/ttyS0", "COM3"}, {"/dev/ttyS1", "COM7"}, {"/dev/ttyS2", "COM1"}};
        return true;
    };
    dlg->InterfaceSource = [] {
        return QList<TNetInterface>{{V4("127.0.0.1"), V4("255.255.0.0"), V4("127.255.255.255")}};
    };
    // Both UDP ports come from FreePort; the two loopback units answer on the dialog's remote
    // port.
    dlg->SetUdpPorts(FreePort(), FreePort());
    UdpUnit decoder(QHostAddress("127.0.0.2"), dlg->udp->RemotePort(), "LX-210", "D-0042");
    UdpUnit encoder(QHostAddress("127.0.0.3"), dlg->udp->RemotePort(), "LX-220", "E-0007");

    // Set once the run's message box is pictured and answered; the poll below waits on it.
    bool saved = false;
    // The run's message box: picture it, then answer it.
    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<TMessageFrm*>(QApplication::activeModalWidget())) {
            boxWatch.stop();
            Wait(200);
            box->grab().save(out + QStringLiteral("/dialog-saved-box.png"));
            box->done(1);
            saved = true;
        }
    });
    boxWatch.start(50);
    // Posted so that the add button's modal dialog opens only once app.exec runs; every timer here
    // keeps firing inside that modal loop.
    QTimer::singleShot(0, [&] {
        // The dialog as the add button shows it.
        QMetaObject::invokeMethod(&launcher, [&launcher] { launcher.btnAddClick(); });
    });
    QTimer::singleShot(1500, [&] {
        if (dlg->isVisible())
            dlg->grab().save(out + QStringLiteral("/dialog-discovering.png"));
    });
    // If the sequence stalls, the program ends with 1 after 20 seconds.
    QTimer::singleShot(20000, [&] { QApplication::exit(1); });
    QTimer poll;
    // Acts only when the box was answered and the dialog is the modal window again, then pictures
    // the results and the new-device view before closing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (saved && modal == dlg) {
            poll.stop();
            Wait(300);
            dlg->grab().save(out + QStringLiteral("/dialog-discovered.png"));
            dlg->NewDevice1Click();
            Wait(200);
            dlg->grab().save(out + QStringLiteral("/dialog-new-device.png"));
            dlg->CancelBtnClick();
            dlg->ListChanged = false;
            dlg->CloseBtnClick();
            Wait(300);
            launcher.grab(QRect(0, 0, 171, 360)).save(out + QStringLiteral("/launcher-after-discovery.png"));
            QApplication::exit(0);
        }
    });
    poll.start(100);
    // Returns 0 from the poll's finish or 1 from the 20-second limit.
    return app.exec();
}
