#pragma once
// A unit on the network: listens on 127.0.0.1 and serves one client at a
// time (a second client is turned away, as the units do). registerAsLan()
// makes a unit address such as 10.1.2.3 lead here for this process
// (VOK_LANPORTS), so a panel given "LAN1:10.1.2.3" reaches this unit.
#include "sim/unitport.h"

#include <QHostAddress>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

class TcpUnitPort : public UnitPort {
    Q_OBJECT
public:
    // Port 0 takes any free port; see serverPort().
    explicit TcpUnitPort(quint16 port = 0, QObject* parent = nullptr);
    ~TcpUnitPort() override;

    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;

    // Makes connects to address (dotted IPv4) come to this port, for this
    // process and the programs it starts.
    void registerAsLan(const QString& address);
    QString lanAddress() const { return m_lanAddress; }
    // Sets or replaces "<address>=127.0.0.1:<port>" in VOK_LANPORTS.
    static void setLanPortEnvironment(const QString& address, quint16 port);
    static void removeLanPortEnvironment(const QString& address);

    bool isLinked() const override;
    void write(const QByteArray& bytes) override;
    void setReading(bool on) override;
    bool isReading() const override;
    // Drops the client; the port goes on listening.
    void drop() override;
    bool reopen() override;

private:
    void acceptClient();
    void readClient();
    void clientGone();

    QTcpServer* m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    quint16 m_port = 0;
    bool m_reading = true;
    QString m_error;
    QString m_lanAddress;
};
