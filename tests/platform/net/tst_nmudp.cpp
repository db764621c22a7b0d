// The UDP component on loopback: one datagram per send, the receive event
// with size, sender and port, ReadBuffer only inside the event; and the
// interface list's override and broadcast arithmetic.
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QTest>
#include "common/vokqtest.h"

#include "platform/net/netinterfaces.h"
#include "platform/net/nmudp.h"

namespace tst_nmudp {

class TstNMUDP : public QObject {
    Q_OBJECT
private slots:
    void sendsAndReceivesDatagrams();
    void refusesWhatIsNoIPv4Address();
    void interfaceListFromTheEnvironment_data();
    void interfaceListFromTheEnvironment();
};

void TstNMUDP::sendsAndReceivesDatagrams()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress("127.0.0.2"), 0));
    TNMUDP udp(nullptr, 0);   // any free port
    QVERIFY(udp.Bound());
    QVERIFY(udp.SetLocalPort(0));

    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 local = probe.localPort();
    probe.close();
    QVERIFY(udp.SetLocalPort(local));
    QCOMPARE(udp.LocalPort(), local);

    // Sending: the bytes exactly, as one datagram, from the local port.
    udp.SetRemoteHost("127.0.0.2");
    udp.SetRemotePort(peer.localPort());
    QVERIFY(udp.SendBuffer("UID:\r\n", 6));
    QTRY_VERIFY(peer.hasPendingDatagrams());
    const QNetworkDatagram got = peer.receiveDatagram();
    QCOMPARE(got.data(), QByteArray("UID:\r\n"));
    QCOMPARE(quint16(got.senderPort()), local);

    // Receiving: size, dotted sender and port; the bytes only inside the event.
    QByteArray inside;
    QString from;
    int size = -1;
    connect(&udp, &TNMUDP::DataReceived, this, [&](int n, const QString& ip, quint16 port) {
        size = n;
        from = ip + ':' + QString::number(port);
        char buffer[4096];
        inside = QByteArray(buffer, udp.ReadBuffer(buffer, sizeof buffer));
    });
    const QByteArray reply("UID:LX-190\0tail", 15);
    peer.writeDatagram(reply, QHostAddress::LocalHost, local);
    QTRY_COMPARE(size, 15);
    QCOMPARE(inside, reply);
    QCOMPARE(from, QStringLiteral("127.0.0.2:") + QString::number(peer.localPort()));
    char after[8];
    QCOMPARE(udp.ReadBuffer(after, sizeof after), 0);

    // A datagram longer than the receive size is cut to it.
    peer.writeDatagram(QByteArray(3000, 'x'), QHostAddress::LocalHost, local);
    QTRY_COMPARE(size, TNMUDP::kReceiveSize);
}

void TstNMUDP::refusesWhatIsNoIPv4Address()
{
    TNMUDP udp(nullptr, 0);
    udp.SetRemotePort(9);
    for (const char* host : {"", "unit.example", "::1", "300.1.1.1"}) {
        udp.SetRemoteHost(QString::fromLatin1(host));
        QVERIFY2(!udp.SendBuffer("UID:\r\n", 6), host);
        QVERIFY(!udp.LastError().isEmpty());
    }
}

void TstNMUDP::interfaceListFromTheEnvironment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");   // address/broadcast per entry
    QTest::newRow("computed broadcast")
        << "192.168.1.20/255.255.255.0" << QStringList{"192.168.1.20/192.168.1.255"};
    QTest::newRow("given broadcast and a second entry")
        << "127.0.0.1/255.255.0.0/127.255.255.255;10.1.2.3/255.0.0.0"
        << QStringList{"127.0.0.1/127.255.255.255", "10.1.2.3/10.255.255.255"};
    QTest::newRow("malformed entries skipped") << "bogus;1.2.3.4;1.2.3.4/x;;172.16.5.1/255.255.0.0/"
                                               << QStringList{};
    QTest::newRow("none") << "" << QStringList{};
}

void TstNMUDP::interfaceListFromTheEnvironment()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    qputenv("VOK_NET_INTERFACES", text.toLatin1());
    QStringList got;
    for (const TNetInterface& i : NetInterfaces::ReadInterfaceList())
        got << NetInterfaces::DottedText(i.Address) + '/' + NetInterfaces::DottedText(i.Broadcast);
    QCOMPARE(got, expected);
    qunsetenv("VOK_NET_INTERFACES");
}

VOK_TEST_GUILESS_MAIN(TstNMUDP)
} // namespace tst_nmudp

#include "tst_nmudp.moc"
