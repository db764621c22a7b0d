#pragma once
// A test's side of a simulated unit on a loopback TCP port: a client socket
// connected to the unit's port, collecting what the unit sends.
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

struct TcpTestLink {
    TcpUnitPort port;
    QTcpSocket client;
    QByteArray fromUnit;
    TcpTestLink()
    {
        QObject::connect(&client, &QTcpSocket::readyRead, [this] { fromUnit += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, port.serverPort());
    }
    bool up() { return client.waitForConnected(5000) && QTest::qWaitFor([this] { return port.isLinked(); }, 5000); }
    void send(const QByteArray& bytes)
    {
        client.write(bytes);
        client.flush();
    }
    // Sends the lines (CR LF each) and waits until the unit has taken them all.
    void ask(SimUnit& unit, const QList<QByteArray>& lines)
    {
        const int before = int(unit.received().size());
        QByteArray bytes;
        for (const QByteArray& l : lines) bytes += l + "\r\n";
        send(bytes);
        QVERIFY(QTest::qWaitFor([&] { return unit.received().size() == before + lines.size(); }, 5000));
    }
};
