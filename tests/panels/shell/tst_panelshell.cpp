// The panel shell on its link: the port text picks serial or TCP, a unit on
// the network is identified and polled like one on a serial port, and a
// panel whose unit has no network port refuses a "LAN" text.
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/plugin/launcherstandin.h"
#include "panels/shell/serialpanel.h"
#include "sim/ptyport.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_panelshell {

namespace {

class TTestPanel : public TSerialPanel {
public:
    TTestPanel(bool network, EngineClock* clock = nullptr)
        : TSerialPanel(nullptr, false, setup(network, clock))
    {
    }

private:
    static Setup setup(bool network, EngineClock* clock)
    {
        Setup s{StandardPolicy(QStringLiteral("LX-180"), 125), UploadParams{QStringLiteral("X18")},
                QStringLiteral("TESTPANEL"), QStringLiteral("V1"), 362, clock};
        s.network = network;
        return s;
    }
};

void scriptUnit(SimUnit& unit)
{
    unit.setReply("UID:", "UID:LX-180");
    unit.setReply("VER:", "VER:V2.00");
    unit.setReply("SER:", "SER:004711");
    unit.setReply("BSV:", "BOOT:B1.1");
    unit.setReply("SRQ:", "STA:00,00");
}

} // namespace

class TestPanelShell : public QObject {
    Q_OBJECT
private slots:
    void networkUnitIdentifiedAndPolled();
    void refusedConnectionStaysDisconnected();
    void serialOnlyPanelIgnoresLanText();
    void serialPortTextSetsTheLine();
    void deletedWithoutClosing();
    void listFromStatusField_data();
    void listFromStatusField();

private:
    TVokLauncherFrm launcher;
};

void TestPanelShell::networkUnitIdentifiedAndPolled()
{
    TcpUnitPort port;
    QVERIFY(port.isListening());
    port.registerAsLan(QStringLiteral("10.20.30.40"));
    SimUnit unit;
    unit.attach(&port);
    scriptUnit(unit);

    auto* panel = new TTestPanel(true);
    panel->SetAddressAndConnect(QStringLiteral("LAN1:10.20.30.40"));
    QVERIFY(panel->networkLink());
    QCOMPARE(panel->link(), static_cast<LinkControl*>(panel->networkLink()));
    QTRY_COMPARE(panel->lblStatusDesc->text(), QStringLiteral("CONNECTED"));
    QTRY_COMPARE(panel->lblSerial->text(), QStringLiteral("004711"));
    QTRY_VERIFY(unit.countReceived("SRQ:") >= 2);
    QCOMPARE(unit.receivedLines().mid(0, 4), (QStringList{"UID:", "VER:", "SER:", "BSV:"}));
    // Sent as on a serial line: CR LF after every command.
    QVERIFY(unit.receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"));
    QCOMPARE(panel->lblCom->text(), QStringLiteral("LAN1:10.20.30.40"));

    // The unit goes away: the panel shows it and stops sending.
    unit.disconnectLink();
    QTRY_COMPARE(panel->lblStatusDesc->text(), QStringLiteral("DISCONNECTED"));
    QCOMPARE(panel->lblSerial->text(), QStringLiteral("N/A"));
    panel->close();
    QTest::qWait(0);
    TcpUnitPort::removeLanPortEnvironment(QStringLiteral("10.20.30.40"));
}

void TestPanelShell::refusedConnectionStaysDisconnected()
{
    quint16 freePort = 0;
    {
        TcpUnitPort probe;   // a port that was free a moment ago
        freePort = probe.serverPort();
    }
    TcpUnitPort::setLanPortEnvironment(QStringLiteral("10.20.30.41"), freePort);
    auto* panel = new TTestPanel(true);
    QSignalSpy errors(panel->engine(), &DeviceEngine::linkError);
    panel->SetAddressAndConnect(QStringLiteral("LAN2:10.20.30.41"));
    QTRY_COMPARE(errors.count(), 1);
    QTest::qWait(300);
    QCOMPARE(panel->lblStatusDesc->text(), QStringLiteral("DISCONNECTED"));
    QVERIFY(panel->Connect1->isEnabled());
    panel->close();
    QTest::qWait(0);
    TcpUnitPort::removeLanPortEnvironment(QStringLiteral("10.20.30.41"));
}

void TestPanelShell::serialOnlyPanelIgnoresLanText()
{
    auto* panel = new TTestPanel(false);
    panel->SetAddressAndConnect(QStringLiteral("LAN1:10.20.30.40"));
    QVERIFY(!panel->networkLink());
    QCOMPARE(panel->link(), static_cast<LinkControl*>(panel->serialLink()));
    QVERIFY(!panel->engine()->isOpen());
    panel->close();
    QTest::qWait(0);
}

void TestPanelShell::serialPortTextSetsTheLine()
{
    PtyPort pty;
    pty.registerAsCom(46);
    SimUnit unit;
    unit.attach(&pty);
    scriptUnit(unit);
    auto* panel = new TTestPanel(true);
    panel->SetAddressAndConnect(QStringLiteral("COM46:57600,8,O,2"));
    const SerialSettings s = panel->serialLink()->settings();
    QCOMPARE(s.port, 46);
    QCOMPARE(s.baud, br57600);
    QCOMPARE(s.parity, ptODD);
    QCOMPARE(s.stopBits, sb2BITS);
    QTRY_COMPARE(panel->lblStatusDesc->text(), QStringLiteral("CONNECTED"));
    QCOMPARE(panel->link(), static_cast<LinkControl*>(panel->serialLink()));
    QTRY_COMPARE(panel->lblCom->text(), QStringLiteral("COM46:57600,8,O,2"));
    panel->close();
    QTest::qWait(0);
}

void TestPanelShell::deletedWithoutClosing()
{
    // A panel freed as it stands (the launcher quitting), shown, with its
    // debug window open: its title buttons and its debug window go while
    // QWidget tears the panel down, and neither may reach into the parts of
    // the panel already destroyed (a sanitizer build stops on that).
    auto* panel = new TTestPanel(false);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    panel->Debug1->trigger();
    QPointer<TDebugFrm> debug = panel->DebugForm;
    QVERIFY(debug && debug->isVisible());
    QPointer<QWidget> closeBtn = panel->CloseBtn;
    delete panel;
    QVERIFY(debug.isNull());
    QVERIFY(closeBtn.isNull());

    // A debug window freed before its panel leaves a null pointer behind.
    TTestPanel other(false);
    delete other.DebugForm;
    QVERIFY(!other.DebugForm);
    other.engine()->LogDebug(QStringLiteral("Rx: ACK:"), DeviceEngine::LogReceived);   // logged nowhere
}

void TestPanelShell::listFromStatusField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("index");
    QTest::newRow("index") << QStringLiteral(" 2") << false << 2;
    QTest::newRow("no number") << QStringLiteral("x") << false << 1;
    QTest::newRow("past the last") << QStringLiteral("3") << false << 1;
    QTest::newRow("list open") << QStringLiteral("2") << true << 1;
}

// A status field chooses a list's entry unless the user has the list open;
// a list that was never opened gets no drop-down built for it.
void TestPanelShell::listFromStatusField()
{
    QFETCH(QString, field);
    QFETCH(bool, open);
    QFETCH(int, index);
    QWidget window;
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (open) {
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
    }
    TSerialPanel::SetListFromField(list, field);
    QCOMPARE(list->currentIndex(), index);
    if (!open) QVERIFY(!list->findChild<QAbstractItemView*>());
    list->hidePopup();
}

VOK_TEST_MAIN(TestPanelShell)
} // namespace tst_panelshell

#include "tst_panelshell.moc"
