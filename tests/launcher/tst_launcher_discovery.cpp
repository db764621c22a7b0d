// The device dialog's discovery runs: the serial walk against simulated
// units on pseudo-terminals, the network walk against simulated units on
// loopback addresses, the ID-cutting rules, and what a run leaves in the
// device list file. Timers run shortened; only lower bounds of time are
// checked.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

#include "common/modal.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/debug/debugfrm.h"
#include "framework/tdevice/vokmessages.h"
#include "launcher/devicedlg.h"
#include "launcher/devicelist.h"
#include "launcher/launcherfrm.h"
#include "launcher/serialdiscovery.h"
#include "launcher/vokdlllist.h"
#include "platform/net/nmudp.h"
#include "platform/serial/commport.h"
#include "platform/store/inifile.h"
#include "platform/windows/winmsg.h"
#include "sim/models/generic.h"
#include "sim/models/udpunit.h"
#include "sim/ptyport.h"

namespace tst_launcher_discovery {

namespace {

// Plug-in modules are loaded from this folder, which is set at build time.
const QString kScanDir = QStringLiteral(VOK_LAUNCHER_SCAN_DIR);

// Shortened timings for discovery runs. They are in milliseconds: the serial test compares Timeout
// with the difference between two elapsedMs() readings.
TDiscoveryTimings FastTimings()
{
    TDiscoveryTimings t;
    t.Timeout = 400;
    t.COM = 50;
    t.SerialConnect = 200;
    t.LanListen = 700;
    t.Lamps = 20;
    t.Renumber = 50;
    return t;
}

// Binding to port 0 lets the system pick a free port. The socket closes when the function returns,
// leaving the port number for the dialog to use.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Returns the address in the numeric form TNetInterface takes, in host byte order.
quint32 V4(const char* dotted)
{
    return QHostAddress(QString::fromLatin1(dotted)).toIPv4Address();
}

// A simulated unit on a pseudo-terminal registered as COM<number>, that
// notes the rate its port ran at whenever a line arrived.
struct SerialUnit {
    // The pseudo-terminal that the walk opens as a COM port.
    PtyPort pty;
    GenericUnit unit;
    // bauds[i] and times[i] belong to the i-th line the unit received.
    QList<int> bauds;
    QList<qint64> times;
    // The handler captures this, so a SerialUnit must stay where it was built.
    SerialUnit(int com, const QString& uid, const QString& ser)
        : unit(SimModelOptions{uid, QString(), ser, {}})
    {
        // Registers the pseudo-terminal under this COM number, so that a port-list entry named
        // COM<com> reaches this unit.
        pty.registerAsCom(com);
        unit.attach(&pty);
        QObject::connect(&unit, &SimUnit::lineReceived, &unit, [this] {
            bauds.append(pty.lineSettings().baud);
            times.append(unit.elapsedMs());
        });
    }
};

// Answers the next message box with OK and notes its heading.
void AnswerBoxOK(QString* heading = nullptr)
{
    // answerModal queues the handler for the next modal window, so this must be called before the
    // action that shows the box. The heading is read from the box's Label1 before OK is clicked.
    answerModal([heading](QWidget* dlg) {
        if (heading) {
            if (auto* l = dlg->findChild<QLabel*>(QStringLiteral("Label1")))
                *heading = l->text();
        }
        clickButtonNamed(dlg, QStringLiteral("OKBtn"));
    });
}

} // namespace

class TstLauncherDiscovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unitIdCutting_data();
    void unitIdCutting();
    void serialWalkProbesEveryPortAndSavesWhatItFound();
    void networkWalkListsOnlyAnswersFromTheProbedNetwork();
    void networkWalkStopsAfterFourInterfaces();
    void editingTheListAndSaving();
    void portTextReadersAndPortEditor_data();
    void portTextReadersAndPortEditor();
    void rediscoveryFromTheLauncherRefreshesItsRows();
    void addButtonShowsTheDialogWhoseRunRewritesTheList();
    void factoryModeKeepsTheRedCaptionAndOffersIgnoreComPorts();
    void listReadAsEmptyIsNotSavedOverDevicesUnasked();

private:
    TDeviceDlg* MakeDialog();
    // Each test function gets its own list file under FDir, which init empties.
    QString ListPath() const { return FDir + QStringLiteral("/ini/vok.ini"); }
    QString Ini(const QString& section, const QString& key) const
    {
        return TIniFile(ListPath()).ReadString(section, key, QStringLiteral("<none>"));
    }
    // Reads columns 1 to 4 (port, ID, serial, description). Column 0 holds the row number.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 1; c <= 4; ++c)
            cells << D->RowText(row, c);
        return cells;
    }

    // Loaded once in initTestCase and shared by every dialog the tests make.
    std::unique_ptr<TVokDLLList> FPlugins;
    std::unique_ptr<TDeviceDlg> D;
    QString FDir;
};

void TstLauncherDiscovery::initTestCase()
{
    vok_test::installModalWatchdog();
    FPlugins = std::make_unique<TVokDLLList>();
    FPlugins->LoadModules(kScanDir);
    // The tests rely on a plug-in for LX-ALPHA being found in the scan folder.
    QVERIFY(FPlugins->FindModuleByUnitID(QStringLiteral("LX-ALPHA")));
}

void TstLauncherDiscovery::init()
{
    // One folder per test function, removed and made again, so no test sees another test's list.
    FDir = qEnvironmentVariable("VOK_TEST_TMP") + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction());
    QDir(FDir).removeRecursively();
    QDir().mkpath(FDir + QStringLiteral("/ini"));
    // VOK_COMPORTS is reset for every test; only the port-editor row sets it.
    qputenv("VOK_COMPORTS", "");
}

void TstLauncherDiscovery::cleanup()
{
    // The dialog is destroyed before the check, so a modal window it still had open is closed
    // first.
    D.reset();
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

// By default the dialog sees no network interfaces and no serial ports, so a run probes nothing
// unless a test sets its own sources.
TDeviceDlg* TstLauncherDiscovery::MakeDialog()
{
    D = std::make_unique<TDeviceDlg>();
    D->SetDeviceListPath(ListPath());
    D->SetDLLList(FPlugins.get());
    D->SetTimings(FastTimings());
    D->InterfaceSource = [] { return QList<TNetInterface>(); };
    D->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values.clear();
        return true;
    };
    // The component's default port is never touched by a test.
    D->SetUdpPorts(FreeUdpPort(), FreeUdpPort());
    return D.get();
}

// ---------------------------------------------------------------------------

void TstLauncherDiscovery::unitIdCutting_data()
{
    // The reported ID is what a unit answers, and stored is what goes into the list. PV-3210 and
    // PV-310 lose their version; the meters and other units are kept whole. noSerial marks IDs
    // whose serial number is not asked for.
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("noSerial");
    QTest::newRow("PV-3210 with version") << "PV-3210 V2.01" << "PV-3210" << false;
    QTest::newRow("PV-310 with version") << "PV-310 V1.10" << "PV-310" << false;
    QTest::newRow("PV-3210 inside") << "PV-X PV-3210" << "PV-X PV" << false;
    QTest::newRow("meter PV-350 whole") << "PV-350 REV B" << "PV-350 REV B" << false;
    QTest::newRow("meter PV-380 whole") << "PV-380" << "PV-380" << false;
    QTest::newRow("VQ meter") << "PV-VQ4 1.2" << "PV-VQ4 1.2" << true;
    QTest::newRow("PV10 boot loader") << "PV10/BOOT 1.2" << "PV10/" << true;
    QTest::newRow("PV4 boot loader") << "PV4/X" << "PV4/" << true;
    QTest::newRow("desk monitor boot") << "QN-BOOT 3" << "QN-BOOT 3" << true;
    QTest::newRow("other unit") << "LX-190" << "LX-190" << false;
    QTest::newRow("short PV") << "PV-3" << "PV-3" << false;
}

void TstLauncherDiscovery::unitIdCutting()
{
    QFETCH(QString, reported);
    QFETCH(QString, stored);
    QFETCH(bool, noSerial);
    // SerialNumberUnknownFor is given the stored ID, not the reported one.
    QCOMPARE(StoredUnitIDOf(reported), stored);
    QCOMPARE(SerialNumberUnknownFor(StoredUnitIDOf(reported)), noSerial);
}

void TstLauncherDiscovery::serialWalkProbesEveryPortAndSavesWhatItFound()
{
    SerialUnit alpha(2, "LX-ALPHA", "A-100");
    // Line noise before the reply is dropped byte by byte.
    alpha.unit.setReply("UID:", "\n1UID:LX-ALPHA");
    // The silent unit never answers, so both probe rates wait out the full time-out.
    SerialUnit silent(3, "LX-SILENT", "S");
    silent.unit.setSilent(true);
    SerialUnit fast(4, "PV-3210 V2.01", "F-7");
    // Only understood at 115200 baud.
    SerialUnit* fastPtr = &fast;
    fast.unit.setHandler("UID:", [fastPtr](const QByteArray&) {
        return fastPtr->pty.lineSettings().baud == 115200 ? QList<QByteArray>{"UID:PV-3210 V2.01"} : QList<QByteArray>{};
    });
    // COM5 is opened by holder before the walk, so the walk finds the port in use and sends it
    // nothing.
    SerialUnit busy(5, "LX-BUSY", "B");
    TCommPortDriver holder;
    holder.SetPort(5);
    QVERIFY2(holder.Connect(), qPrintable(holder.LastError()));
    // The boot-loader ID is stored as "PV10/". Its serial is never asked for, and the list shows
    // "XXXXXX" instead.
    SerialUnit boot(10, "PV10/BOOT 1.2", "never");
    SerialUnit beta(11, "LX-BETA", "unused");
    // The unit answers "ERR:" to the serial query, which leaves its serial number empty.
    beta.unit.setReply("SER:", "ERR:");

    MakeDialog();
    // The list is out of order. It names COM2 twice on different devices and includes one value
    // that names no COM port.
    D->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values = {{"/dev/ttyS11", "COM11"}, {"/dev/ttyS2", "COM2"}, {"/dev/ttyS10", "COM10"},
                  {"/dev/ttyS3", "COM3"},   {"/dev/ttyS4", "COM4"}, {"/dev/ttyS5", "COM5"},
                  {"/dev/ttyS2b", "COM2"},  {"/dev/bogus", "/dev/bogus"}};
        return true;
    };
    // With AutoSave set, the run saves the list itself and then shows the "Device List Saved."
    // box, which AnswerBoxOK answers.
    D->AutoSave = true;
    QSignalSpy ended(D.get(), &TDeviceDlg::RunEnded);
    QString heading;
    AnswerBoxOK(&heading);
    D->Refresh1Click();
    QVERIFY(ended.wait(60000));
    // The RunEnded argument is false because this run did not end on a full table; the
    // four-interface test gets true.
    QCOMPARE(ended.first().first().toBool(), false);
    QTRY_COMPARE(heading, QStringLiteral("Device List Saved."));
    QCOMPARE(D->ProcessLabel->text(), QStringLiteral("Device discovery complete."));

    // One row per port, the duplicate dropped, in COM order; the value that
    // names no COM port sorts first (it has no number) and is passed over.
    QCOMPARE(D->RowCount(), 7);
    QCOMPARE(Row(0), (QStringList{"/dev/bogus:115200,8,e,1", "", "", ""}));
    QCOMPARE(Row(1), (QStringList{"COM2:19200,8,E,1", "LX-ALPHA", "A-100", "Alpha Unit"}));
    QCOMPARE(Row(2), (QStringList{"COM3:115200,8,e,1", "", "", ""}));
    QCOMPARE(Row(3), (QStringList{"COM4:115200,8,E,1", "PV-3210", "F-7", "Not Supported"}));
    QCOMPARE(Row(4), (QStringList{"COM5:115200,8,e,1", "", "", "Port in use"}));
    QCOMPARE(Row(5), (QStringList{"COM10:19200,8,E,1", "PV10/", "XXXXXX", "Not Supported"}));
    QCOMPARE(Row(6), (QStringList{"COM11:19200,8,E,1", "LX-BETA", "", "Beta Unit"}));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(D->RowText(i, 0), QString::number(i + 1));

    // The bytes on each wire, and the rate of each probe.
    QCOMPARE(alpha.unit.receivedBytes(), QByteArray("UID:\r\nSER:\r\n"));
    QCOMPARE(alpha.bauds, (QList<int>{19200, 19200}));
    QCOMPARE(silent.unit.receivedBytes(), QByteArray("UID:\r\nUID:\r\n"));
    QCOMPARE(silent.bauds, (QList<int>{19200, 115200}));
    // The second probe waited for the whole reply time-out of the first.
    QVERIFY2(silent.times[1] - silent.times[0] >= FastTimings().Timeout,
             qPrintable(QString::number(silent.times[1] - silent.times[0])));
    QCOMPARE(fast.unit.receivedBytes(), QByteArray("UID:\r\nUID:\r\nSER:\r\n"));
    QCOMPARE(fast.bauds, (QList<int>{19200, 115200, 115200}));
    QVERIFY(busy.unit.receivedBytes().isEmpty());
    QCOMPARE(boot.unit.receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(beta.unit.receivedBytes(), QByteArray("UID:\r\nSER:\r\n"));
    QCOMPARE(beta.bauds, (QList<int>{19200, 19200}));
    // The walk leaves the serial port closed when the run ends.
    QVERIFY(!D->CommPortDrv->Connected());

    // The debug window saw the busy port's reason and the traffic.
    const QString log = D->DebugForm()->Lines().join('\n');
    QVERIFY2(log.contains("busy"), qPrintable(log));
    QVERIFY(log.contains("Rx: UID:LX-ALPHA"));
    QVERIFY(log.contains("Connection to COM3:19200,8,e,1 timed out."));

    // The file holds exactly the devices found, in list order.
    QCOMPARE(Ini("Device0", "Port"), QStringLiteral("COM2:19200,8,E,1"));
    QCOMPARE(Ini("Device0", "ID"), QStringLiteral("LX-ALPHA"));
    QCOMPARE(Ini("Device0", "SerialNo"), QStringLiteral("A-100"));
    QCOMPARE(Ini("LX-ALPHA->SN:A-100", "Description"), QStringLiteral("Alpha Unit"));
    QCOMPARE(Ini("Device1", "Port"), QStringLiteral("COM4:115200,8,E,1"));
    QCOMPARE(Ini("Device1", "ID"), QStringLiteral("PV-3210"));
    QCOMPARE(Ini("Device2", "ID"), QStringLiteral("PV10/"));
    QCOMPARE(Ini("Device2", "SerialNo"), QStringLiteral("XXXXXX"));
    QCOMPARE(Ini("Device3", "ID"), QStringLiteral("LX-BETA"));
    QCOMPARE(Ini("Device3", "SerialNo"), QString());
    QCOMPARE(Ini("Device4", "ID"), QStringLiteral("<none>"));
    QVERIFY(!D->DiscoveryRan);
}

void TstLauncherDiscovery::networkWalkListsOnlyAnswersFromTheProbedNetwork()
{
    // A description stored for the unit found comes back into its row.
    {
        // The block ends the TIniFile before the dialog is made and reads the list.
        TIniFile ini(ListPath());
        ini.WriteString("Device0", "ID", "LX-ALPHA");
        ini.WriteString("Device0", "SerialNo", "NA1");
        ini.WriteString("LX-ALPHA->SN:NA1", "Description", "Studio A");
    }
    MakeDialog();
    // Units listen on the dialog's remote port and send their answers back to its local port.
    const quint16 unitPort = D->udp->RemotePort();
    const quint16 pcPort = D->udp->LocalPort();
    // Probed network: 127.0.0.0/16, broadcast to the loopback broadcast.
    D->InterfaceSource = [] {
        return QList<TNetInterface>{{V4("127.0.0.1"), V4("255.255.0.0"), V4("127.255.255.255")}};
    };
    UdpUnit alpha(QHostAddress("127.0.0.2"), unitPort, "LX-ALPHA", "NA1");
    UdpUnit unknown(QHostAddress("127.0.0.3"), unitPort, "LX-NOPLUGIN", "U1");
    UdpUnit stranger(QHostAddress("127.1.0.9"), unitPort, "LX-BETA", "X1");      // not on the probed network
    UdpUnit chatty(QHostAddress("127.0.0.4"), unitPort, "LX-BETA", "C1");
    chatty.setUidReply("UID:LX-BETA" + QByteArray(200, 'Z'));                  // far too long for a unit
    UdpUnit binary(QHostAddress("127.0.0.5"), unitPort, "LX-BETA", "B1");
    binary.setUidReply("UID:LX-\x01\x02\xff");
    UdpUnit self(QHostAddress("127.0.0.1"), unitPort, "LX-BETA", "S1");         // the PC's own address
    UdpUnit nulCut(QHostAddress("127.0.0.6"), unitPort, "LX-BETA", "N1");
    nulCut.setUidReply(QByteArray("UID:LX-BETA\0garbage", 19));
    // Answers every request twice: one unit, one row.
    UdpUnit twice(QHostAddress("127.0.0.7"), unitPort, "LX-BETA", "T1");
    // The extra reply goes to the PC's port each time a "UID:" request arrives, so two answers
    // come from one address.
    QObject::connect(&twice, &UdpUnit::datagramReceived, &twice, [&twice, pcPort](const QByteArray& datagram) {
        if (datagram.startsWith("UID:")) twice.sendTo(QHostAddress::LocalHost, pcPort, "UID:LX-BETA\r");
    });
    for (UdpUnit* u : {&alpha, &unknown, &stranger, &chatty, &binary, &self, &nulCut, &twice})
        QVERIFY(u->isListening());

    // Ticking this option skips the serial walk, leaving only the network walk.
    D->IgnoreCOMPorts1Click();
    QVERIFY(D->IgnoreCOMPorts1->isChecked());
    D->AutoSave = true;
    QSignalSpy ended(D.get(), &TDeviceDlg::RunEnded);
    AnswerBoxOK();
    D->Refresh1Click();
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.first().first().toBool(), false);

    // Rows in the order the answers came; sort them for the check.
    QStringList rows;
    for (int i = 0; i < D->RowCount(); ++i)
        rows << Row(i).join('|');
    rows.sort();
    // Four rows are listed. The unit with no plug-in gets "Not Supported" and no serial. The reply
    // with a NUL is cut at the NUL. Replies from the PC's own address, from off the probed
    // network, or that are too long or not text are not listed.
    QCOMPARE(rows, (QStringList{"LAN0:127.0.0.2|LX-ALPHA|NA1|Studio A",
                                "LAN0:127.0.0.3|LX-NOPLUGIN||Not Supported",
                                "LAN0:127.0.0.6|LX-BETA|N1|Beta Unit",
                                "LAN0:127.0.0.7|LX-BETA|T1|Beta Unit"}));
    // One broadcast; "SER:" only to the units whose model has a plug-in.
    QCOMPARE(alpha.receivedBytes(), QByteArray("UID:\r\nSER:\r\n"));
    // The requests to the unit were sent from the dialog's own local port.
    QCOMPARE(alpha.lastSenderPort(), pcPort);
    QCOMPARE(unknown.receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(stranger.receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(chatty.receivedBytes(), QByteArray("UID:\r\n"));
    QCOMPARE(Ini("Device0", "Port").left(5), QStringLiteral("LAN0:"));
    QCOMPARE(Ini("LX-ALPHA->SN:NA1", "Description"), QStringLiteral("Studio A"));

    // Outside a run's listening window nothing is taken.
    QVERIFY(!D->Listening());
    alpha.sendTo(QHostAddress::LocalHost, pcPort, "UID:LX-ALPHA\r");
    QTRY_VERIFY(D->DebugForm()->Lines().join('\n').contains("no discovery is listening"));
    QCOMPARE(D->RowCount(), 4);
    const QString log = D->DebugForm()->Lines().join('\n');
    QVERIFY(log.contains("A second answer from 127.0.0.7 ignored."));
    QVERIFY(log.contains("127.1.0.9: not on LAN0"));
    QVERIFY(log.contains("127.0.0.4: not a unit's reply"));
    QVERIFY(log.contains("127.0.0.5: not a unit's reply"));
    QVERIFY(log.contains("Tx: 127.255.255.255 UID:"));
}

// Five identical interfaces are offered, but only four are walked. The one unit therefore answers
// four "UID:" probes and fills Device0 to Device3 as LAN0 to LAN3.
void TstLauncherDiscovery::networkWalkStopsAfterFourInterfaces()
{
    MakeDialog();
    TDiscoveryTimings t = FastTimings();
    // A shorter listening window keeps the four walks short.
    t.LanListen = 400;
    D->SetTimings(t);
    const quint16 unitPort = D->udp->RemotePort();
    D->InterfaceSource = [] {
        QList<TNetInterface> list;
        for (int i = 0; i < 5; ++i)
            list.append({V4("127.0.0.1"), V4("255.0.0.0"), V4("127.255.255.255")});
        return list;
    };
    UdpUnit unit(QHostAddress("127.0.0.2"), unitPort, "LX-ALPHA", "4X");
    D->IgnoreCOMPorts1Click();
    D->AutoSave = true;
    QSignalSpy ended(D.get(), &TDeviceDlg::RunEnded);
    D->Refresh1Click();
    QVERIFY(ended.wait(30000));
    // The full-table ending: saved because of AutoSave, no message box.
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(D->ProcessLabel->text(), QStringLiteral("Device discovery complete. Maximum number of devices found."));
    QCOMPARE(unit.received().count(QByteArray("UID:\r\n")), 4);
    QCOMPARE(Ini("Device3", "Port"), QStringLiteral("LAN3:127.0.0.2"));
    QCOMPARE(Ini("Device4", "Port"), QStringLiteral("<none>"));
}

void TstLauncherDiscovery::editingTheListAndSaving()
{
    {
        TIniFile ini(ListPath());
        ini.WriteString("Device0", "Port", "COM1:19200,8,E,1");
        ini.WriteString("Device0", "ID", "LX-ALPHA");
        ini.WriteString("Device0", "SerialNo", "1");
        ini.WriteString("Device0", "Description", "Fallback");
        ini.WriteString("Device1", "Port", "COM2:19200,8,E,1");
        ini.WriteString("Device1", "ID", "LX-BETA");
        ini.WriteString("Device1", "SerialNo", "2");
        ini.WriteString("LX-BETA->SN:2", "Description", "Beta Two");
        ini.WriteString("Device2", "Port", "LAN0:10.0.0.9");
        ini.WriteString("Device2", "ID", "LX-GONE");
        ini.WriteString("Device2", "SerialNo", "3");
    }
    MakeDialog();
    D->Open1Click();
    QCOMPARE(D->RowCount(), 3);
    QCOMPARE(Row(0), (QStringList{"COM1:19200,8,E,1", "LX-ALPHA", "1", "Fallback"}));
    QCOMPARE(Row(1), (QStringList{"COM2:19200,8,E,1", "LX-BETA", "2", "Beta Two"}));
    // LX-GONE has no plug-in, so its description column reads "Not Supported".
    QCOMPARE(Row(2).last(), QStringLiteral("Not Supported"));
    // Opening a list selects its first row.
    QCOMPARE(D->SelectedRow(), 0);

    // Only the Description column is edited in place.
    QVERIFY(!D->ListView1CanEditCell(0, TDeviceDlg::colSerial));
    QVERIFY(D->ListView1CanEditCell(0, TDeviceDlg::colDescription));

    // A new device goes at the end with the next number.
    D->NewDevice1Click();
    QVERIFY(D->NewMode && D->ListChanged);
    QCOMPARE(D->cbProduct->currentText(), QStringLiteral("HVK-31"));
    QVERIFY(!D->EditDevice1->isEnabled());
    D->cbProduct->setCurrentText("LX-190");
    D->edtSerialNo->setText("000123");
    D->edtDescription->setText("Studio 3 SRC");
    D->edtPort->setText("COM7:38400,8,N,1");
    D->OKBtnClick();
    QVERIFY(!D->NewMode && D->EditDevice1->isEnabled());
    QCOMPARE(D->RowCount(), 4);
    QCOMPARE(D->RowText(3, 0), QStringLiteral("4"));
    QCOMPARE(Row(3), (QStringList{"COM7:38400,8,N,1", "LX-190", "000123", "Studio 3 SRC"}));

    // Editing a row whose ID is no product leaves the box empty; OK writes
    // the empty ID, and the save leaves the device out.
    D->SelectRow(2);
    D->ListView1DblClick();
    QVERIFY(D->EditMode);
    QCOMPARE(D->cbProduct->currentIndex(), -1);
    QCOMPARE(D->edtPort->text(), QStringLiteral("LAN0:10.0.0.9"));
    D->OKBtnClick();
    QCOMPARE(D->RowText(2, TDeviceDlg::colID), QString());

    // Deleting the middle row selects the row that moved into its place,
    // after the question; Cancel keeps the row.
    D->SelectRow(1);
    // The first delete is answered with Cancel and keeps the row. The second is answered with OK
    // and removes it.
    answerModal([](QWidget* dlg) { clickButtonNamed(dlg, "CancelBtn"); });
    D->DeleteDevice1Click();
    QCOMPARE(D->RowCount(), 4);
    QString heading;
    AnswerBoxOK(&heading);
    D->DeleteDevice1Click();
    QCOMPARE(heading, QStringLiteral("You have attempted to delete a device."));
    QCOMPARE(D->RowCount(), 3);
    // Row 1 is now the row that moved up, and the number column is renumbered.
    QCOMPARE(D->SelectedRow(), 1);
    QCOMPARE(D->RowText(2, 0), QStringLiteral("3"));

    // The save drops the row with an empty ID, so Device2 is absent, and the new LX-190 becomes
    // Device1 after LX-BETA was deleted.
    D->Save1Click();
    QVERIFY(!D->ListChanged);
    QCOMPARE(Ini("Device0", "ID"), QStringLiteral("LX-ALPHA"));
    QCOMPARE(Ini("LX-ALPHA->SN:1", "Description"), QStringLiteral("Fallback"));
    QCOMPARE(Ini("Device1", "ID"), QStringLiteral("LX-190"));
    QCOMPARE(Ini("Device1", "Port"), QStringLiteral("COM7:38400,8,N,1"));
    QCOMPARE(Ini("Device2", "ID"), QStringLiteral("<none>"));
    // The deleted device's description stays for when it comes back.
    QCOMPARE(Ini("LX-BETA->SN:2", "Description"), QStringLiteral("Beta Two"));
}

void TstLauncherDiscovery::portTextReadersAndPortEditor_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("texts");   // baud, data bits, parity, stop bits
    QTest::newRow("even") << "COM3:19200,8,e,1" << QStringList{"19200", "8", "Even", "1"};
    QTest::newRow("odd two") << "COM1:115200,7,O,2" << QStringList{"115200", "7", "Odd", "2"};
    // Mark is read from the lower-case m.
    QTest::newRow("mark space none") << "COM1:9600,8,m,1" << QStringList{"9600", "8", "Mark", "1"};
    // An unknown parity letter is shown in upper case.
    QTest::newRow("unknown parity letter") << "COM1:9600,8,x,1" << QStringList{"9600", "8", "X", "1"};
    // Empty text gives 19200, 8 and Even.
    QTest::newRow("empty") << "" << QStringList{"19200", "8", "Even", "1"};
    QTest::newRow("no comma") << "COM4" << QStringList{"19200", "8", "Even", "4"};
}

void TstLauncherDiscovery::portTextReadersAndPortEditor()
{
    QFETCH(QString, port);
    QFETCH(QStringList, texts);
    QCOMPARE(TDeviceDlg::BaudTextOf(port), texts[0]);
    QCOMPARE(TDeviceDlg::DataBitsTextOf(port), texts[1]);
    QCOMPARE(TDeviceDlg::ParityTextOf(port), texts[2]);
    QCOMPARE(TDeviceDlg::StopBitsTextOf(port), texts[3]);
    // Only the "even" row goes on to exercise the port editor.
    if (QByteArray(QTest::currentDataTag()) != "even")
        return;

    // The port editor opened on this text preselects it; OK with parity
    // "None" builds the new text.
    qputenv("VOK_COMPORTS", "COM1=/dev/null;COM3=/dev/null");
    MakeDialog();
    D->NewDevice1Click();
    D->edtPort->setText(port);
    QStringList preset;
    // The handler only answers a window of class TCommSettingsDlg. It records each box's
    // preselected text and then sets parity to None.
    answerModal([&preset](QWidget* dlg) {
        for (const char* name : {"cbComPort", "cbBaudRate", "cbDataBits", "cbParity", "cbStopBits"})
            preset << dlg->findChild<QComboBox*>(name)->currentText();
        dlg->findChild<QComboBox*>("cbParity")->setCurrentText("None");
        clickButtonNamed(dlg, "OKBtn");
    }, "TCommSettingsDlg");
    D->edtPortClickBtn();
    QCOMPARE(preset, (QStringList{"COM3", "19200", "8", "Even", "1"}));
    QCOMPARE(D->edtPort->text(), QStringLiteral("COM3:19200,8,N,1"));
}

void TstLauncherDiscovery::rediscoveryFromTheLauncherRefreshesItsRows()
{
    SerialUnit alpha(6, "LX-ALPHA", "R-1");
    auto F = std::make_unique<TVokLauncherFrm>();
    F->SetDeviceListPath(ListPath());
    F->ModulesFolder = kScanDir;
    F->LoadModules();
    F->show();
    TDeviceDlg* dlg = F->DeviceDialog();
    QVERIFY(dlg);
    // The ignore-COM-ports item is hidden here; the factory-mode test shows it visible.
    QVERIFY(!dlg->IgnoreCOMPorts1->isVisible());
    dlg->SetTimings(FastTimings());
    dlg->InterfaceSource = [] { return QList<TNetInterface>(); };
    dlg->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values = {{"/dev/ttyS6", "COM6"}};
        return true;
    };
    dlg->SetUdpPorts(FreeUdpPort(), FreeUdpPort());
    // The list file does not exist yet, so the launcher starts with no devices.
    QCOMPARE(int(F->DeviceCount()), 0);

    QSignalSpy ended(dlg, &TDeviceDlg::RunEnded);
    AnswerBoxOK();
    // This window message starts a run. It runs with AutoSave, the dialog stays hidden, and the
    // launcher shows the found unit as "ID [serial]" with its description.
    F->WndMessage(WM_REDISCOVER, 0, 0);
    QVERIFY(ended.wait(30000));
    QVERIFY(dlg->AutoSave);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(int(F->DeviceCount()), 1);
    QCOMPARE(F->findChild<QLabel*>("lblDevice1")->text(), QStringLiteral("LX-ALPHA [R-1]"));
    QCOMPARE(F->findChild<QLabel*>("lblDesc1")->text(), QStringLiteral("Alpha Unit"));
    QVERIFY(F->findChild<QWidget*>("btnAdd")->isEnabled());
    F.reset();
}

void TstLauncherDiscovery::addButtonShowsTheDialogWhoseRunRewritesTheList()
{
    {
        TIniFile ini(ListPath());
        ini.WriteString("Device0", "Port", "COM9:19200,8,E,1");
        ini.WriteString("Device0", "ID", "LX-GONE");
        ini.WriteString("Device0", "SerialNo", "G");
    }
    // The walk sees only COM8, so the stored LX-GONE on COM9 is not found again.
    SerialUnit alpha(8, "LX-ALPHA", "Q-8");
    auto F = std::make_unique<TVokLauncherFrm>();
    F->SetDeviceListPath(ListPath());
    F->ModulesFolder = kScanDir;
    F->LoadModules();
    F->show();
    QCOMPARE(F->findChild<QLabel*>("lblDevice1")->text(), QStringLiteral("LX-GONE [G]"));
    TDeviceDlg* dlg = F->DeviceDialog();
    dlg->SetTimings(FastTimings());
    dlg->InterfaceSource = [] { return QList<TNetInterface>(); };
    dlg->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values = {{"/dev/ttyS8", "COM8"}};
        return true;
    };
    dlg->SetUdpPorts(FreeUdpPort(), FreeUdpPort());
    dlg->AutoSave = true;   // the add button clears it

    // The run's saved-list box is answered, then the dialog is closed.
    QString heading;
    bool wasAutoSave = true;
    // The handler records AutoSave while the saved-list box is up. After OK, a zero-delay timer
    // closes the dialog once the box has returned.
    answerModal([&](QWidget* box) {
        heading = box->findChild<QLabel*>("Label1")->text();
        wasAutoSave = dlg->AutoSave;
        clickButtonNamed(box, "OKBtn");
        QTimer::singleShot(0, dlg, [dlg] { dlg->CloseBtnClick(); });
    }, "TMessageFrm");
    QTest::mouseClick(F->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
    QCOMPARE(heading, QStringLiteral("Device List Saved."));
    QVERIFY(!wasAutoSave);
    QVERIFY(!dlg->isVisible());
    // Exactly what the run found; the device no longer present is dropped.
    QCOMPARE(Ini("Device0", "ID"), QStringLiteral("LX-ALPHA"));
    QCOMPARE(Ini("Device1", "ID"), QStringLiteral("<none>"));
    QCOMPARE(F->findChild<QLabel*>("lblDevice1")->text(), QStringLiteral("LX-ALPHA [Q-8]"));
    F.reset();
}

void TstLauncherDiscovery::factoryModeKeepsTheRedCaptionAndOffersIgnoreComPorts()
{
    auto F = std::make_unique<TVokLauncherFrm>();
    F->SetDeviceListPath(ListPath());
    // In factory mode the caption is red and the ignore-COM-ports item is shown.
    F->SetFactoryMode();
    F->show();
    F->activateWindow();
    QCoreApplication::processEvents();
    auto* caption = F->findChild<QLabel*>("CaptionLabel");
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(F->DeviceDialog()->IgnoreCOMPorts1->isVisible());
    F.reset();
}

// The dialog read an empty list; meanwhile the file got devices (another
// program, or a reader that missed them). A run's save must not wipe them
// unasked: Cancel keeps the file, OK replaces the list.
void TstLauncherDiscovery::listReadAsEmptyIsNotSavedOverDevicesUnasked()
{
    // The file does not exist yet, so the dialog reads an empty list. Save then puts two devices
    // in the file behind its back.
    MakeDialog();
    D->LoadDeviceTable();
    QCOMPARE(D->RowCount(), 0);
    QList<VOKDEVICE> stored(2);
    stored[0].Port = QStringLiteral("COM3:19200,8,E,1");
    stored[0].ID = QStringLiteral("LX-ALPHA");
    stored[0].SerialNo = QStringLiteral("A-1");
    stored[1].Port = QStringLiteral("COM4:19200,8,E,1");
    stored[1].ID = QStringLiteral("LX-BETA");
    stored[1].SerialNo = QStringLiteral("B-1");
    QVERIFY(TDeviceListFile(ListPath()).Save(stored).Saved);
    QFile file(ListPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    D->AutoSave = true;
    QSignalSpy ended(D.get(), &TDeviceDlg::RunEnded);
    QString question;
    // Cancel on the "Device list file not empty." question must leave the file's bytes unchanged.
    answerModal([&question](QWidget* dlg) {
        if (auto* l = dlg->findChild<QLabel*>(QStringLiteral("Label1")))
            question = l->text();
        clickButtonNamed(dlg, QStringLiteral("CancelBtn"));
    });
    D->Refresh1Click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
    QCOMPARE(question, QStringLiteral("Device list file not empty."));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();

    QString saved;
    // OK on the question replaces the list. The handler first queues AnswerBoxOK for the
    // saved-list box that follows.
    answerModal([&saved](QWidget* dlg) {
        AnswerBoxOK(&saved);
        clickButtonNamed(dlg, QStringLiteral("OKBtn"));
    });
    D->Refresh1Click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 30000);
    QTRY_COMPARE(saved, QStringLiteral("Device List Saved."));
    TDeviceTable table;
    // This run found nothing, because there are no ports and no interfaces, so the replaced list
    // holds no devices.
    QCOMPARE(int(TDeviceListFile(ListPath()).Load(table)), 0);
}

VOK_TEST_MAIN(TstLauncherDiscovery)
} // namespace tst_launcher_discovery

#include "tst_launcher_discovery.moc"
