// Port texts, the hexadecimal helpers and the base panel form.
#include "framework/tdevice/tdevice.h"
#include "platform/serial/commport.h"

#include <QPointer>
#include <QTest>
#include "common/vokqtest.h"

// These declarations let the four enums serve as QTest columns, so QFETCH and QTEST can carry
// them.
Q_DECLARE_METATYPE(TBaudRate)
Q_DECLARE_METATYPE(TDataBits)
Q_DECLARE_METATYPE(TParity)
Q_DECLARE_METATYPE(TStopBits)

namespace tst_tdevice {

class TstTDevice : public QObject {
    Q_OBJECT
private slots:
    void readPortText_data();
    void readPortText();
    void writeThenReadBack();
    void portStringOfComponent_data();
    void portStringOfComponent();
    void hexOf_data();
    void hexOf();
    void hexToInt_data();
    void hexToInt();
    void baseForm();
    void launcherCallsSlotsByName();
    void buildsReachOwnedWindows();
};

void TstTDevice::readPortText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::addColumn<TBaudRate>("rate");
    QTest::addColumn<TDataBits>("bits");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBits>("stop");

    // The "empty" row shows the defaults for anything missing or unreadable: port 1, 19200 baud, 8
    // data bits, even parity, 1 stop bit. Each other row checks which fields are still read, for
    // example "rate with space" keeps parity N while its rate falls back to 19200.
    QTest::newRow("full") << "COM12:115200,8,N,2" << 12 << br115200 << db8BITS << ptNONE << sb2BITS;
    QTest::newRow("lower-case parity") << "COM3:19200,8,e,1" << 3 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("no port number") << "COM:9600,7,O,1" << 1 << br9600 << db7BITS << ptODD << sb1BITS;
    QTest::newRow("rate not listed") << "COM3:76800,8,E,1" << 3 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("com searched with case") << "com3:19200,8,e,1" << 1 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("network text") << "LAN0:192.168.0.5" << 1 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("empty") << "" << 1 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("smallest rate, 5 bits, space") << "COM1:110,5,S,2" << 1 << br110 << db5BITS << ptSPACE << sb2BITS;
    QTest::newRow("largest rate, mark") << "COM255:256000,6,m,1" << 255 << br256000 << db6BITS << ptMARK << sb1BITS;
    QTest::newRow("colon before COM ends") << "CO:M3,COM" << 1 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("port not a number") << "COMx3:9600,8,N,1" << 1 << br9600 << db8BITS << ptNONE << sb1BITS;
    // A number no COM port has names no port (0) rather than COM1.
    QTest::newRow("port beyond 16 bits") << "COM70000:9600,8,N,1" << 0 << br9600 << db8BITS << ptNONE << sb1BITS;
    QTest::newRow("port beyond COM256") << "COM99999:19200,8,N,1" << 0 << br19200 << db8BITS << ptNONE << sb1BITS;
    QTest::newRow("port beyond int") << "COM99999999999:19200,8,N,1" << 0 << br19200 << db8BITS << ptNONE << sb1BITS;
    QTest::newRow("port 0") << "COM0:19200,8,N,1" << 0 << br19200 << db8BITS << ptNONE << sb1BITS;
    // The plus sign is accepted, and 256 is kept as a valid port.
    QTest::newRow("port 256") << "COM+256:19200,8,N,1" << 256 << br19200 << db8BITS << ptNONE << sb1BITS;
    QTest::newRow("comma before colon") << "COM4,9600:8" << 1 << br19200 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("unknown data bits and parity") << "COM2:4800,9,X,7" << 2 << br4800 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("truncated after rate") << "COM7:57600," << 7 << br57600 << db8BITS << ptEVEN << sb1BITS;
    QTest::newRow("rate with space") << "COM7: 9600,8,N,1" << 7 << br19200 << db8BITS << ptNONE << sb1BITS;
}

void TstTDevice::readPortText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    // PortNumberOf gives 0 for a number that no COM port can have.
    QCOMPARE(int(PortNumberOf(text)), port);
    // The line settings keep a number no port has, so that opening is
    // refused (and names it) rather than falling back to COM1.
    const int settingsPort = SerialSettingsOf(text).port;
    // For the rows that expect 0, the settings port only has to fall outside 1 to 256, so opening
    // the port is refused instead of using COM1.
    QVERIFY(port != 0 ? settingsPort == port : (settingsPort < 1 || settingsPort > 256));
    // QTEST compares the value with the column of that name in the current row.
    QTEST(BaudRateOf(text), "rate");
    QTEST(DataBitsOf(text), "bits");
    QTEST(ParityOf(text), "parity");
    QTEST(StopBitsOf(text), "stop");
}

// Every text with a listed rate and one or two stop bits survives reading
// and writing again, the parity letter coming back in upper case.
void TstTDevice::writeThenReadBack()
{
    const char parities[] = {'N', 'O', 'E', 'M', 'S'};
    int checked = 0;
    for (int port : {1, 9, 12, 256}) {
        // The loop walks the listed rates as consecutive enum values; the final count assumes 15
        // of them.
        for (int r = br110; r <= br256000; ++r) {
            for (int bits = 5; bits <= 8; ++bits) {
                for (char parity : parities) {
                    for (int stop : {1, 2}) {
                        const QString upper = QStringLiteral("COM%1:%2,%3,%4,%5")
                                                  .arg(port)
                                                  .arg(BaudRateValue(TBaudRate(r)))
                                                  .arg(bits)
                                                  .arg(QLatin1Char(parity))
                                                  .arg(stop);
                        // The second form puts every field in lower case except the word COM,
                        // since PortNumberOf matches COM only in upper case, as the data rows
                        // show; only the parity letter differs, and it must come back upper case.
                        for (const QString& text : {upper, upper.toLower().replace("com", "COM")}) {
                            // The port name is written in the \\.\COMn device form, which
                            // PortStringOf must reduce to COMn.
                            const QString back = PortStringOf(
                                QStringLiteral("\\\\.\\COM%1").arg(PortNumberOf(text)),
                                BaudRateOf(text), DataBitsOf(text), ParityOf(text), StopBitsOf(text));
                            if (back != upper)
                                QFAIL(qPrintable(text + " came back as " + back));
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    // 4 ports x 15 rates x 4 data-bit counts x 5 parities x 2 stop-bit counts x 2 text forms =
    // 2400 texts.
    QCOMPARE(checked, 4 * 15 * 4 * 5 * 2 * 2);
}

void TstTDevice::portStringOfComponent_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<TBaudRate>("rate");
    QTest::addColumn<TDataBits>("bits");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBits>("stop");
    QTest::addColumn<QString>("expected");
    // One and a half stop bits are written as "1", and brCustom leaves the rate field empty while
    // the fields after it are still written.
    QTest::newRow("one and a half stop bits written as one")
        << 5 << br57600 << db7BITS << ptMARK << sb1HALFBITS << "COM5:57600,7,M,1";
    QTest::newRow("custom rate writes no rate") << 5 << brCustom << db7BITS << ptMARK << sb1BITS << "COM5:,7,M,1";
    QTest::newRow("even, two stop bits") << 4 << br115200 << db8BITS << ptEVEN << sb2BITS << "COM4:115200,8,E,2";
}

void TstTDevice::portStringOfComponent()
{
    QFETCH(int, port);
    QFETCH(TBaudRate, rate);
    QFETCH(TDataBits, bits);
    QFETCH(TParity, parity);
    QFETCH(TStopBits, stop);
    QFETCH(QString, expected);

    TCommPortDriver driver;
    // SetPort returns whether the port number was accepted; the rows use ports 4 and 5.
    QVERIFY(driver.SetPort(port));
    driver.SetBaudRate(rate);
    driver.SetDataBits(bits);
    driver.SetParity(parity);
    driver.SetStopBits(stop);
    QCOMPARE(PortStringOf(driver), expected);
    // Without a component, from either form of the port name.
    QCOMPARE(PortStringOf(QStringLiteral("COM%1").arg(port), rate, bits, parity, stop), expected);
    // The driver's own PortName must give the same text as the plain "COMn" form.
    QCOMPARE(PortStringOf(driver.PortName(), rate, bits, parity, stop), expected);
}

void TstTDevice::hexOf_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // The width is a minimum number of digits. Longer results keep their first four digits:
    // 0x12345 gives "1234", and -1, read as unsigned FFFFFFFF, gives "FFFF".
    QTest::newRow("padded") << 10 << 2 << "0A";
    QTest::newRow("wider than width") << 511 << 2 << "1FF";
    QTest::newRow("cut to four") << 0x12345 << 2 << "1234";
    QTest::newRow("zero") << 0 << 2 << "00";
    QTest::newRow("zero, width 1") << 0 << 1 << "0";
    QTest::newRow("width 4") << 255 << 4 << "00FF";
    QTest::newRow("width 1") << 255 << 1 << "FF";
    QTest::newRow("negative is unsigned, then cut") << -1 << 2 << "FFFF";
    QTest::newRow("width 0") << 7 << 0 << "7";
}

void TstTDevice::hexOf()
{
    QFETCH(qint32, value);
    QFETCH(int, width);
    QTEST(HexOf(value, qint16(width)), "expected");
}

void TstTDevice::hexToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    // Only '0' to '9' and 'A' to 'F' count as digits; any other character counts as 0 but keeps
    // its place, so "1f" = 1 * 16 + 0 = 16 and "G1" = 0 * 16 + 1 = 1.
    QTest::newRow("upper") << "1F" << 31;
    QTest::newRow("lower counts as 0") << "1f" << 16;
    QTest::newRow("other char holds its place") << "G1" << 1;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("four digits") << "00FF" << 255;
    QTest::newRow("seven digits") << "ABCDEF0" << 0xABCDEF0;
    QTest::newRow("space is a zero digit") << "1 " << 16;
}

void TstTDevice::hexToInt()
{
    QFETCH(QString, text);
    QTEST(HexToInt(text), "expected");
}

void TstTDevice::baseForm()
{
    QWidget owner;
    auto* panel = new TDevice(&owner);
    // The panel has a parent, yet it is its own frameless, hidden window.
    QVERIFY(panel->isWindow());
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->LauncherWnd.isNull());
    QVERIFY(panel->Version.isEmpty());
    QVERIFY(panel->Description.isEmpty());
    QVERIFY(!panel->WrongDevice);
    QCOMPARE(panel->SnapDistance, 25);
    QVERIFY(panel->WorkArea.isValid());

    // Both windows belong to the panel, start hidden and go with it.
    QPointer<TDebugFrm> debug = panel->DebugForm;
    QPointer<TMessageFrm> message = panel->MessageForm;
    QVERIFY(debug && message);
    QCOMPARE(debug->parentWidget(), panel);
    QCOMPARE(message->parentWidget(), panel);
    QVERIFY(debug->isHidden() && message->isHidden());

    TDevice other(&owner);
    // Each panel builds its own DebugForm at construction.
    QVERIFY(other.DebugForm != debug.data());   // never shared between panels

    delete panel;
    QVERIFY(debug.isNull());
    QVERIFY(message.isNull());
}

// The launcher reaches a panel from another plug-in only through the
// meta-object: the three slots, in this order, taking one text each.
void TstTDevice::launcherCallsSlotsByName()
{
    TDevice panel;
    const QMetaObject* mo = panel.metaObject();
    // indexOfSlot takes the normalized signature; the indices follow the order in which the slots
    // are declared.
    const int name = mo->indexOfSlot("SetDeviceName(QString)");
    const int address = mo->indexOfSlot("SetAddressAndConnect(QString)");
    const int queue = mo->indexOfSlot("QueueCommand(QString)");
    QVERIFY(name >= 0 && address > name && queue > address);

    for (const char* slot : {"SetDeviceName", "SetAddressAndConnect", "QueueCommand"})
        QVERIFY(QMetaObject::invokeMethod(&panel, slot, Q_ARG(QString, QStringLiteral("COM3:19200,8,E,1"))));
    QVERIFY(panel.Description.isEmpty());   // the base keeps nothing
}

void TstTDevice::buildsReachOwnedWindows()
{
    // The network debug options leave out cbLCK, and the WithProgressBar build adds ProgressBar1;
    // a default-built panel has the opposite on both counts.
    TDevice network(nullptr, TDebugOptions::Network(), TMessageBuild::WithProgressBar);
    QVERIFY(network.DebugForm->cbLCK == nullptr);
    QVERIFY(network.MessageForm->ProgressBar1 != nullptr);

    TDevice serial;
    QVERIFY(serial.DebugForm->cbLCK != nullptr);
    QVERIFY(serial.MessageForm->ProgressBar1 == nullptr);
}

VOK_TEST_MAIN(TstTDevice)
} // namespace tst_tdevice

#include "tst_tdevice.moc"
