// COM numbers on a fake /dev and /sys: stable across calls and replugging,
// on-board ports first, ghosts left out, VOK_COMPORTS in charge when set.
#include "platform/serial/comportmap.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_comportmap {

namespace {

QString tmpRoot()
{
    return qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath() + "/tst_comportmap") + "/fake";
}

void touch(const QString& path, const QByteArray& content = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void link(const QString& target, const QString& at)
{
    QDir().mkpath(QFileInfo(at).absolutePath());
    QFile::remove(at);
    QVERIFY(QFile::link(target, at));
}

QList<int> numbers(const QList<ComPort>& ports)
{
    QList<int> n;
    for (const ComPort& p : ports)
        n.append(p.number);
    return n;
}

} // namespace

class tst_ComPortMap : public QObject {
    Q_OBJECT

    QString dev;
    QString sys;

private slots:
    void init();
    void cleanup();
    void numbersOnboardPortsFirstAndLeavesGhostsOut();
    void numbersSurviveReplugging();
    void environmentReplacesTheMap();
};

void tst_ComPortMap::init()
{
    QDir(tmpRoot()).removeRecursively();
    dev = tmpRoot() + "/dev";
    sys = tmpRoot() + "/sys";
    QDir().mkpath(dev);
    QDir().mkpath(sys);
    qputenv("VOK_DEV_ROOT", dev.toLocal8Bit());
    qputenv("VOK_SYS_ROOT", sys.toLocal8Bit());
    qunsetenv("VOK_COMPORTS");
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vok/comports.conf");

    // ttyS0: a UART (type 4); ttyS1: registered but no UART (type 0);
    // ttyS2: no type file, bound to a real driver; ttyS3: only the 8250
    // platform driver and no answer to TIOCGSERIAL (a plain file): a ghost.
    touch(dev + "/ttyS0");
    touch(dev + "/ttyS1");
    touch(dev + "/ttyS2");
    touch(dev + "/ttyS3");
    touch(sys + "/class/tty/ttyS0/type", "4\n");
    touch(sys + "/class/tty/ttyS1/type", "0\n");
    touch(sys + "/drivers/serial/.keep");
    touch(sys + "/drivers/serial8250/.keep");
    QDir().mkpath(sys + "/class/tty/ttyS2/device");
    link(sys + "/drivers/serial", sys + "/class/tty/ttyS2/device/driver");
    QDir().mkpath(sys + "/class/tty/ttyS3/device");
    link(sys + "/drivers/serial8250", sys + "/class/tty/ttyS3/device/driver");

    touch(dev + "/ttyUSB0");
    touch(dev + "/ttyUSB1");
    touch(dev + "/ttyACM0");
    link("../../ttyUSB0", dev + "/serial/by-id/usb-FTDI_FT232R_A1");
    link("../../ttyUSB1", dev + "/serial/by-id/usb-Prolific_PL2303_B2");
}

void tst_ComPortMap::cleanup()
{
    qunsetenv("VOK_DEV_ROOT");
    qunsetenv("VOK_SYS_ROOT");
    qunsetenv("VOK_COMPORTS");
}

void tst_ComPortMap::numbersOnboardPortsFirstAndLeavesGhostsOut()
{
    const QList<ComPort> ports = ComPortMap::ports();
    QCOMPARE(numbers(ports), (QList<int>{1, 2, 3, 4, 5}));

    QCOMPARE(ComPortMap::deviceOf(1), dev + "/ttyS0");
    QCOMPARE(ComPortMap::deviceOf(3), dev + "/ttyS2"); // its own number, COM3
    QCOMPARE(ComPortMap::deviceOf(2), dev + "/ttyUSB0");
    QCOMPARE(ports[1].stableName, dev + "/serial/by-id/usb-FTDI_FT232R_A1");
    QCOMPARE(ComPortMap::deviceOf(4), dev + "/ttyUSB1");
    QCOMPARE(ComPortMap::deviceOf(5), dev + "/ttyACM0");
    QVERIFY(ComPortMap::deviceOf(6).isEmpty());

    QCOMPARE(ComPortMap::numberOf(dev + "/ttyUSB1"), 4);
    QCOMPARE(ComPortMap::numberOf(dev + "/serial/by-id/usb-FTDI_FT232R_A1"), 2);
    QCOMPARE(ComPortMap::numberOf(dev + "/ttyS1"), 0);
    QCOMPARE(ComPortMap::numberOf(dev + "/ttyS3"), 0);

    const auto values = ComPortMap::serialCommValues();
    QCOMPARE(values.size(), 5);
    QCOMPARE(values.first(), qMakePair(dev + "/ttyS0", QStringLiteral("COM1")));
    QCOMPARE(values.last(), qMakePair(dev + "/ttyACM0", QStringLiteral("COM5")));
}

void tst_ComPortMap::numbersSurviveReplugging()
{
    QCOMPARE(ComPortMap::numberOf(dev + "/serial/by-id/usb-FTDI_FT232R_A1"), 2);

    // Unplugged: its number stays reserved; a new adapter on the same node
    // gets a new number.
    QFile::remove(dev + "/serial/by-id/usb-FTDI_FT232R_A1");
    link("../../ttyUSB0", dev + "/serial/by-id/usb-Other_CP2102_C3");
    QCOMPARE(ComPortMap::numberOf(dev + "/serial/by-id/usb-Other_CP2102_C3"), 6);
    QVERIFY(ComPortMap::deviceOf(2).isEmpty());

    // Plugged in again, on another node: the same COM number.
    touch(dev + "/ttyUSB2");
    link("../../ttyUSB2", dev + "/serial/by-id/usb-FTDI_FT232R_A1");
    QCOMPARE(ComPortMap::deviceOf(2), dev + "/ttyUSB2");
    QCOMPARE(numbers(ComPortMap::ports()), (QList<int>{1, 2, 3, 4, 5, 6}));

    // Kept in the per-user store, not in the process.
    QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + "/vok/comports.conf"));
    QCOMPARE(ComPortMap::numberOf(dev + "/ttyACM0"), 5);
}

void tst_ComPortMap::environmentReplacesTheMap()
{
    qputenv("VOK_COMPORTS", "COM12=/dev/pts/7; com3=/dev/pts/5;bogus;COM0=/x;COM4=");
    QCOMPARE(numbers(ComPortMap::ports()), (QList<int>{3, 12}));
    QCOMPARE(ComPortMap::deviceOf(3), QStringLiteral("/dev/pts/5"));
    QVERIFY(ComPortMap::deviceOf(1).isEmpty());
    QCOMPARE(ComPortMap::numberOf("/dev/pts/7"), 12);
    QCOMPARE(ComPortMap::serialCommValues().first(), qMakePair(QStringLiteral("/dev/pts/5"), QStringLiteral("COM3")));

    // Read afresh on every call.
    qputenv("VOK_COMPORTS", "COM3=/dev/pts/9");
    QCOMPARE(ComPortMap::deviceOf(3), QStringLiteral("/dev/pts/9"));
    qunsetenv("VOK_COMPORTS");
    QCOMPARE(ComPortMap::deviceOf(3), dev + "/ttyS2");
}

VOK_TEST_MAIN(tst_ComPortMap)
} // namespace tst_comportmap

#include "tst_comportmap.moc"
