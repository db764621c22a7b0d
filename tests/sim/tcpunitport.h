#pragma once
// A unit on the network: listens on 127.0.0.1 and serves one client at a
// time (a second client is turned away, as the units do).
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
};
