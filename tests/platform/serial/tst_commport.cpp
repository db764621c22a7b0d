// The serial component against a simulated unit on a real pseudo-terminal:
// what the panel sets is what the tty runs at, bytes go both ways unchanged
// and in order, and every failure ends in false plus a reason, never a hang.
#include "platform/serial/commport.h"
#include "sim/ptyport.h"
#include "sim/simunit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>
#include <unistd.h>

namespace tst_commport {

namespace {

// A panel's port on COM5 wired to a unit, at the suite's usual 19200 8E1 with
// XON/XOFF.
struct Rig {
    // The pseudo-terminal shared by the unit and the port; its lineSettings() reads back what the
    // port really set on the tty, so checks don't rely on the driver's own getters.
    PtyPort pty;
    // The simulated device on the far end; tests drive it with handlers, canned replies, raw
    // bytes, XON/XOFF and by stopping its reading.
    SimUnit unit;
    TCommPortDriver port;
    // All bytes from every ReceiveData event joined in arrival order; tests compare the whole
    // text, so how the bytes are split into events does not matter.
    QByteArray rx;
    // Counts ReceiveData events, so a test can prove that none fired while polling was paused or
    // after the link went away.
    int events = 0;

    Rig()
    {
        // Makes COM5 resolve to this pty, so the port can be chosen by number below; the port is
        // left closed and each test calls Connect itself.
        pty.registerAsCom(5);
        unit.attach(&pty);
        port.SetPort(5);
        port.SetBaudRate(br19200);
        port.SetDataBits(db8BITS);
        port.SetParity(ptEVEN);
        port.SetStopBits(sb1BITS);
        port.SetSwFlowControl(true);
        // The lambda captures this, so it needs the Rig to stay where it is; port is a member, so
        // the connection ends with the Rig.
        QObject::connect(&port, &TCommPortDriver::ReceiveData, [this](const QByteArray& data) {
            rx += data;
            ++events;
        });
    }
};

} // namespace

class tst_CommPort : public QObject {
    Q_OBJECT

private slots:
    void opensByComNumberWithTheRealTtySettings();
    void bytesTravelBothWaysInOrder();
    void nulBytesArriveIntact();
    void settingsChangeAtOnceOnOpenPort_data();
    void settingsChangeAtOnceOnOpenPort();
    void bothFlowControlsTogether();
    void blockedSendFailsAfterOutputTimeout_data();
    void blockedSendFailsAfterOutputTimeout();
    void pausedPortIsReadByteByByteAndFlushed();
    void setPortIsRefusedWhileOpen();
    void connectFailuresSayWhy_data();
    void connectFailuresSayWhy();
    void permissionDeniedNamesTheRemedy();
    void secondComponentFindsThePortBusy();
    void vanishingUnitClosesThePort();
    void disconnectFromReceiveHandlerAndDestroyWhileOpen();
};

void tst_CommPort::opensByComNumberWithTheRealTtySettings()
{
    Rig rig;
    QVERIFY2(rig.pty.isLinked(), qPrintable(rig.pty.errorString()));
    // The name keeps the Windows device form even though a pty lies behind it.
    QCOMPARE(rig.port.PortName(), QStringLiteral("\\\\.\\COM5"));
    QVERIFY2(rig.port.Connect(), qPrintable(rig.port.LastError()));
    QVERIFY(rig.port.Connected());

    // A pty forces CS8 and drops PARENB, so even parity shows only as "not
    // odd, not mark/space" there.
    const PtyLineSettings s = rig.pty.lineSettings();
    QCOMPARE(s.baud, 19200);
    QCOMPARE(s.dataBits, 8);
    QVERIFY(!s.parodd && !s.cmspar);
    QCOMPARE(s.stopBits, 1);
    QVERIFY(s.ixon);
    QVERIFY(s.ixoff);
    // 17 and 19 are the ASCII DC1 and DC3 codes, the usual XON and XOFF bytes.
    QCOMPARE(s.xonChar, 17);
    QCOMPARE(s.xoffChar, 19);
    // Raw mode means the tty does no line editing or translation, so bytes pass through unchanged.
    QVERIFY(s.raw);
}

void tst_CommPort::bytesTravelBothWaysInOrder()
{
    Rig rig;
    // For any line starting "ECH:" the unit answers "ACK:" plus the rest, e.g. "ECH:12" gets
    // "ACK:12"; the expected text shows that the CRLF is removed before the handler runs and each
    // reply ends in a single CR.
    rig.unit.setHandler("ECH:", [](const QByteArray& line) { return QList<QByteArray>{"ACK:" + line.mid(4)}; });
    QVERIFY2(rig.port.Connect(), qPrintable(rig.port.LastError()));

    QByteArray sent;
    QByteArray expected;
    // 300 lines add up to 2590 bytes: 10 of 7 bytes, 90 of 8 and 200 of 9.
    for (int i = 0; i < 300; ++i) {
        const QByteArray n = QByteArray::number(i);
        sent += "ECH:" + n + "\r\n";
        expected += "ACK:" + n + "\r";
    }
    QVERIFY(rig.port.SendString(sent));
    // All 2590 bytes must be accepted in one call, not just part of them.
    QCOMPARE(rig.port.LastSendCount(), sent.size());
    QTRY_COMPARE_WITH_TIMEOUT(rig.rx, expected, 10000);
    // The unit must see exactly the sent bytes, in order, with none lost or doubled.
    QCOMPARE(rig.unit.receivedBytes(), sent);
    QCOMPARE(rig.unit.receivedLines().size(), 300);
}

void tst_CommPort::nulBytesArriveIntact()
{
    Rig rig;
    QVERIFY(rig.port.Connect());
    // The (data, size) form is used because the text holds NULs; two NULs and the bytes 0x80 and
    // 0xff check that nothing is cut off or mapped to another value.
    const QByteArray chunk("UID:\0LX\0\r\x80\xff", 11);
    rig.unit.sendRaw(chunk);
    // Waiting for the size first makes the next compare exact rather than racing a partial read.
    QTRY_COMPARE(rig.rx.size(), chunk.size());
    QCOMPARE(rig.rx, chunk);
}

void tst_CommPort::settingsChangeAtOnceOnOpenPort_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<char>("parityLetter"); // as a pty shows it: even reads 'N'
    QTest::addColumn<int>("stops");

    QTest::newRow("115200 8N2") << int(br115200) << int(db8BITS) << int(ptNONE) << int(sb2BITS) << 115200 << 'N' << 2;
    QTest::newRow("110 7O1") << int(br110) << int(db7BITS) << int(ptODD) << int(sb1BITS) << 110 << 'O' << 1;
    QTest::newRow("14400 6M1") << int(br14400) << int(db6BITS) << int(ptMARK) << int(sb1BITS) << 14400 << 'M' << 1;
    // termios has only one or two stop bits, so 1.5 shows as 2 on the tty.
    QTest::newRow("56000 5S1.5") << int(br56000) << int(db5BITS) << int(ptSPACE) << int(sb1HALFBITS) << 56000 << 'S' << 2;
    QTest::newRow("128000 8E1") << int(br128000) << int(db8BITS) << int(ptEVEN) << int(sb1BITS) << 128000 << 'N' << 1;
    QTest::newRow("256000 8O1") << int(br256000) << int(db8BITS) << int(ptODD) << int(sb1BITS) << 256000 << 'O' << 1;
    QTest::newRow("57600 7E2") << int(br57600) << int(db7BITS) << int(ptEVEN) << int(sb2BITS) << 57600 << 'N' << 2;
    // brCustom takes its rate from SetCustomBaudRate, which the test body sets to 31250 for every
    // row.
    QTest::newRow("custom 31250") << int(brCustom) << int(db8BITS) << int(ptNONE) << int(sb1BITS) << 31250 << 'N' << 1;
}

void tst_CommPort::settingsChangeAtOnceOnOpenPort()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(int, rate);
    QFETCH(char, parityLetter);
    QFETCH(int, stops);

    Rig rig;
    // Set before Connect and used only by the brCustom row; the other rows show it does no harm
    // when unused.
    rig.port.SetCustomBaudRate(31250);
    QVERIFY(rig.port.Connect());
    // Each change goes to the tty that is already open; no reconnect happens before the read-back
    // below.
    rig.port.SetBaudRate(TBaudRate(baud));
    rig.port.SetDataBits(TDataBits(dataBits));
    rig.port.SetParity(TParity(parity));
    rig.port.SetStopBits(TStopBits(stopBits));
    QVERIFY2(rig.port.LastError().isEmpty(), qPrintable(rig.port.LastError()));

    const PtyLineSettings s = rig.pty.lineSettings();
    QCOMPARE(s.baud, rate);
    QCOMPARE(s.parity, parityLetter);
    QCOMPARE(s.stopBits, stops);
    QVERIFY(s.ixon && s.ixoff);

    // A later change of another setting keeps a rate that has no termios
    // constant, and re-applying the same settings is no error.
    rig.port.SetParity(ptNONE);
    rig.port.SetParity(ptNONE);
    QVERIFY2(rig.port.LastError().isEmpty(), qPrintable(rig.port.LastError()));
    QCOMPARE(rig.pty.lineSettings().baud, rate);

    // The port still carries bytes after the change.
    rig.unit.setReply("UID:", "UID:X");
    QVERIFY(rig.port.SendString("UID:\r\n"));
    QTRY_COMPARE(rig.rx, QByteArray("UID:X\r"));
}

void tst_CommPort::bothFlowControlsTogether()
{
    Rig rig;
    // Both flow controls are set before opening, with software flow already on from the Rig.
    rig.port.SetHwFlowControl(true);
    rig.port.SetXonXoffChars(0x11, 0x13);
    QVERIFY(rig.port.Connect());
    QVERIFY(rig.port.HwFlowControl() && rig.port.SwFlowControl());
    PtyLineSettings s = rig.pty.lineSettings();
    QVERIFY(s.ixon && s.ixoff);
    // A pseudo-terminal may drop CRTSCTS (it has no modem lines); when it
    // keeps the flag, it must be the one we set.
    if (s.crtscts) {
        rig.port.SetHwFlowControl(false);
        QVERIFY(!rig.pty.lineSettings().crtscts);
    }

    // New XON/XOFF characters take effect on the open tty at once.
    rig.port.SetXonXoffChars(0x01, 0x02);
    s = rig.pty.lineSettings();
    QCOMPARE(s.xonChar, 0x01);
    QCOMPARE(s.xoffChar, 0x02);

    rig.port.SetSwFlowControl(false);
    s = rig.pty.lineSettings();
    QVERIFY(!s.ixon && !s.ixoff);

    // Without XON/XOFF those bytes are data like any other.
    rig.unit.sendRaw("\x13OK\x11\r");
    // 0x13 and 0x11 must show up in rx, so the tty is no longer acting on them.
    QTRY_COMPARE(rig.rx, QByteArray("\x13OK\x11\r"));
}

void tst_CommPort::blockedSendFailsAfterOutputTimeout_data()
{
    QTest::addColumn<bool>("viaXoff");
    QTest::newRow("unit stops reading") << false;
    QTest::newRow("unit sends XOFF") << true;
}

void tst_CommPort::blockedSendFailsAfterOutputTimeout()
{
    QFETCH(bool, viaXoff);
    Rig rig;
    const int timeout = 300;
    rig.port.SetOutputTimeout(timeout);
    QVERIFY(rig.port.Connect());

    // When the unit stops reading, 1 MiB (1 << 20 bytes) is far more than a pty buffer holds, so
    // the send must block; behind XOFF a 4 KiB write is enough.
    const QByteArray big(viaXoff ? 4096 : 1 << 20, 'x');
    QElapsedTimer clock;
    bool sent = true;
    qint64 tookMs = 0;
    if (viaXoff) {
        rig.unit.sendXoff();
        // The XOFF reaches the tty asynchronously; until it does, sends still
        // go through (and the unit keeps draining them).
        QDeadlineTimer deadline(10000);
        // Sends are repeated until one fails; the clock restarts for each attempt, so tookMs is
        // the time of the attempt that failed.
        while (sent && !deadline.hasExpired()) {
            clock.start();
            sent = rig.port.SendString(big);
            tookMs = clock.elapsed();
            QCoreApplication::processEvents();
        }
    } else {
        rig.unit.setReading(false);
        clock.start();
        sent = rig.port.SendString(big);
        tookMs = clock.elapsed();
    }
    QVERIFY(!sent);
    // Allows 50 ms of slack: the failed send must have waited at least 250 ms of the 300 ms
    // timeout.
    QVERIFY2(tookMs >= timeout - 50, qPrintable(QString::number(tookMs)));
    // Only part of the data went out, and LastSendCount reports that part.
    QVERIFY(rig.port.LastSendCount() < big.size());
    QVERIFY(rig.port.LastError().contains("timed out"));
    // A timed-out send leaves the port open.
    QVERIFY(rig.port.Connected());

    // Released, the port takes bytes again.
    if (viaXoff)
        rig.unit.sendXon();
    else
        rig.unit.setReading(true);
    // Clears what the unit logged so far, so the check below looks only at bytes sent after the
    // release.
    rig.unit.clearRecords();
    rig.port.SetOutputTimeout(5000);
    // Retried because bytes still queued from the blocked send may take time to drain before a new
    // send gets through.
    QTRY_VERIFY_WITH_TIMEOUT(rig.port.SendString("\r\nEND:\r\n"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit.receivedBytes().endsWith("END:\r\n"), 10000);
}

void tst_CommPort::pausedPortIsReadByteByByteAndFlushed()
{
    Rig rig;
    // A short timeout lets the empty read below fail quickly.
    rig.port.SetInputTimeout(100);
    QVERIFY(rig.port.Connect());
    // While paused, incoming bytes stay in the tty for ReadByte instead of turning into receive
    // events.
    rig.port.PausePolling();

    unsigned char byte = 0;
    QVERIFY(!rig.port.ReadByte(byte)); // nothing there: gives up after InputTimeout

    rig.unit.sendRaw("AEX");
    // Raised so that bytes still on the way are waited for rather than missed.
    rig.port.SetInputTimeout(5000);
    QVERIFY(rig.port.ReadByte(byte));
    QCOMPARE(byte, 'A');
    QVERIFY(rig.port.ReadByte(byte));
    QCOMPARE(byte, 'E');
    QCoreApplication::processEvents();
    QCOMPARE(rig.events, 0); // paused: no receive events

    // With these arguments the unread input is dropped, as the failing read of the 'X' shows.
    rig.port.FlushBuffers(true, false);
    rig.port.SetInputTimeout(100);
    QVERIFY(!rig.port.ReadByte(byte)); // the X was dropped

    QVERIFY(rig.port.SendByte(0x55));
    QTRY_COMPARE(rig.unit.receivedBytes(), QByteArray("\x55"));

    // Resumed polling hands later bytes to ReceiveData again.
    rig.port.ContinuePolling();
    rig.unit.sendRaw("OK\r");
    QTRY_COMPARE(rig.rx, QByteArray("OK\r"));
}

void tst_CommPort::setPortIsRefusedWhileOpen()
{
    Rig rig;
    QVERIFY(rig.port.Connect());
    // SetPort refuses while the port is open and keeps the old number.
    QVERIFY(!rig.port.SetPort(6));
    QCOMPARE(rig.port.Port(), 5);
    rig.port.Disconnect();
    QVERIFY(!rig.port.Connected());
    QVERIFY(rig.port.SetPort(6));
    QCOMPARE(rig.port.PortName(), QStringLiteral("\\\\.\\COM6"));
}

void tst_CommPort::connectFailuresSayWhy_data()
{
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    // Temporary files go under VOK_TEST_TMP if it is set, otherwise under the system temp folder.
    const QString tmp = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    // Only COM5 is mapped (see the test body), so COM9 is absent, while 257 and 99999 are refused
    // as invalid numbers rather than as absent.
    QTest::newRow("COM number not present") << 9 << QString() << "COM9 is not present";
    // A port text's COM99999 must not end up on another port.
    QTest::newRow("COM number beyond the last") << 99999 << QString() << "COM99999 is not a valid serial port";
    QTest::newRow("COM257") << 257 << QString() << "COM257 is not a valid serial port";
    // A COM number of 0 means the row opens a device path instead.
    QTest::newRow("missing device") << 0 << tmp + "/no-such-tty" << "no such device";
    QTest::newRow("not a tty") << 0 << tmp + "/plain-file" << "not a serial port";
}

void tst_CommPort::connectFailuresSayWhy()
{
    QFETCH(int, com);
    QFETCH(QString, path);
    QFETCH(QString, reason);

    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()));
    if (path.endsWith("plain-file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // VOK_COMPORTS takes the place of the machine's own map, so the results do not depend on the
    // serial ports the host has.
    qputenv("VOK_COMPORTS", "COM5=/dev/null");
    TCommPortDriver port;
    if (com)
        port.SetPort(com);
    else
        port.SetDevicePath(path);
    QVERIFY(!port.Connect());
    QVERIFY(!port.Connected());
    QVERIFY2(port.LastError().contains(reason), qPrintable(port.LastError()));
    // A port that failed to open refuses sends and reads at once instead of blocking.
    QVERIFY(!port.SendString("UID:\r\n"));
    unsigned char byte;
    QVERIFY(!port.ReadByte(byte));
    port.Disconnect();
}

void tst_CommPort::permissionDeniedNamesTheRemedy()
{
    // Root ignores file modes, so the node would open and the test would prove nothing.
    if (::geteuid() == 0)
        QSKIP("running as root: a mode-000 node opens anyway");
    Rig rig;
    const QString path = rig.pty.slavePath();
    QFile::setPermissions(path, QFileDevice::Permissions());
    TCommPortDriver port;
    port.SetDevicePath(path);
    // The warning the driver logs must mention dialout; an expected message that is never logged
    // fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dialout"));
    const bool opened = port.Connect();
    // Permissions are put back before any check, because a failing QVERIFY returns from the
    // function early.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!opened);
    QVERIFY2(port.LastError().contains("sudo usermod -aG dialout $USER"), qPrintable(port.LastError()));
}

void tst_CommPort::secondComponentFindsThePortBusy()
{
    Rig rig;
    QVERIFY(rig.port.Connect());
    TCommPortDriver other;
    other.SetPort(5);
    // The first driver holds the port, so a second one on the same COM number is refused until
    // that driver disconnects.
    QVERIFY(!other.Connect());
    QVERIFY2(other.LastError().contains("busy"), qPrintable(other.LastError()));

    rig.port.Disconnect();
    QVERIFY2(other.Connect(), qPrintable(other.LastError()));
}

void tst_CommPort::vanishingUnitClosesThePort()
{
    Rig rig;
    QVERIFY(rig.port.Connect());
    rig.unit.sendRaw("UID:");
    QTRY_COMPARE(rig.rx, QByteArray("UID:"));
    const int events = rig.events;

    rig.unit.disconnectLink();
    QTRY_VERIFY(!rig.port.Connected());
    // Losing the link raises no ReceiveData event.
    QCOMPARE(rig.events, events); // nothing but the closed state tells of it
    QVERIFY(!rig.port.LastError().isEmpty());
    QVERIFY(!rig.port.SendString("UID:\r\n"));
    rig.port.Disconnect();

    // The unit comes back on a new pty under the same COM number.
    QVERIFY(rig.unit.reconnectLink());
    QVERIFY2(rig.port.Connect(), qPrintable(rig.port.LastError()));
    rig.unit.sendRaw("BACK\r");
    // rx still holds the "UID:" from before the loss, so the new bytes are appended after it.
    QTRY_COMPARE(rig.rx, QByteArray("UID:BACK\r"));
}

void tst_CommPort::disconnectFromReceiveHandlerAndDestroyWhileOpen()
{
    Rig rig;
    QVERIFY(rig.port.Connect());
    // The port itself is the context object, so the driver disconnects from inside its own receive
    // signal.
    QObject::connect(&rig.port, &TCommPortDriver::ReceiveData, &rig.port, [&rig] { rig.port.Disconnect(); });
    rig.unit.sendRaw("INIT\r");
    QTRY_VERIFY(!rig.port.Connected());
    QTest::qWait(20); // the closed notifier's deferred deletion runs

    auto owned = std::make_unique<TCommPortDriver>();
    owned->SetPort(5);
    QVERIFY(owned->Connect());
    // Destroying a driver that is still open closes the port, and the Connect below shows the lock
    // was released.
    owned.reset(); // closes the port and frees the lock
    TCommPortDriver again;
    again.SetPort(5);
    QVERIFY2(again.Connect(), qPrintable(again.LastError()));
}

VOK_TEST_MAIN(tst_CommPort)
} // namespace tst_commport

#include "tst_commport.moc"
