// The simulated LX-290 family unit over a pseudo-terminal: the silent speed
// switch after "COM:" (a line at the old speed is lost and counted, the new
// speed is answered), the sized download and the progress polls in decimal
// up to the final state.
#include "platform/serial/commport.h"
#include "sim/models/lx290.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx290unit {

class tst_Lx290Unit : public QObject {
    Q_OBJECT
private slots:
    void speedSwitchAndDownload_data()
    {
        QTest::addColumn<QString>("final");
        QTest::newRow("done") << "4";
        QTest::newRow("failed") << "5";
    }
    void speedSwitchAndDownload()
    {
        QFETCH(QString, final);
        PtyPort pty;
        QVERIFY(pty.isLinked());
        pty.registerAsCom(8);
        SimModelOptions options;
        options.ver = "1.5.0";
        options.extra = {"final=" + final};
        std::unique_ptr<Lx290Unit> unit(static_cast<Lx290Unit*>(SimModels::create("lx290", options)));
        QVERIFY(unit);
        unit->attach(&pty);
        TCommPortDriver port;
        port.SetPort(8);
        port.SetBaudRate(br19200);
        QByteArray rx;
        QObject::connect(&port, &TCommPortDriver::ReceiveData, [&rx](const QByteArray& data) { rx += data; });
        QVERIFY(port.Connect());

        QVERIFY(port.SendString("UID:\r\n"));
        QTRY_COMPARE(rx, QByteArray("UID:LX-264\r"));
        // Not answered; the unit listens at 115200 from the next line on.
        QVERIFY(port.SendString("COM:115200,8,E,1\r\n"));
        QVERIFY(port.SendString("SRQ:\r\n"));
        QTRY_COMPARE(unit->wrongRateLines(), 1);
        QCOMPARE(unit->baud(), 115200);
        port.SetBaudRate(br115200);
        const QByteArray image = "LINE1\r\nLINE2\r\n";
        QVERIFY(port.SendString("DWN:0000000E\r\n"));
        QTRY_COMPARE(rx, QByteArray("UID:LX-264\rACK:\r"));
        QVERIFY(port.SendString(image));
        QTRY_COMPARE(unit->firmwareLines(), QList<QByteArray>({"LINE1", "LINE2"}));
        rx.clear();
        for (int i = 0; i < 4; ++i) QVERIFY(port.SendString("DWN:\r\n"));
        QTRY_COMPARE(rx, "DWN:1,20\rDWN:2,40\rDWN:3,60\rDWN:" + final.toLatin1() + ",100\r");
        QCOMPARE(unit->wrongRateLines(), 1);
        port.Disconnect();
        PtyPort::removeComPortEnvironment(8);
    }
};

VOK_TEST_MAIN(tst_Lx290Unit)
} // namespace tst_lx290unit

#include "tst_lx290unit.moc"
