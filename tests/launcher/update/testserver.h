/*
 * Serves canned HTTP replies from a hash keyed by the exact request target. A test fills the hash
 * with Set, SetQuery or SetFile, calls Start, and afterwards reads Requests to see which targets
 * were asked for and in what order. Each accepted socket gets its own buffer. Once the blank line
 * that ends the headers arrives, the request line is parsed, the routed reply or a 404 is written,
 * and the connection is closed.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update tests: answers GET
// requests from a table of exact targets (path and query as sent), one
// request per connection, and records every target asked for.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class TestUpdateServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location;   // a redirect's target
    };

    // server: a QSslServer for HTTPS; a plain one by default.
    explicit TestUpdateServer(QTcpServer* server = nullptr)
        : FServer(server ? server : new QTcpServer)
    {
        // Parenting the server to this object means it is deleted with it, whether it was passed
        // in or created here.
        FServer->setParent(this);
        QObject::connect(FServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal can cover several waiting connections, so the loop drains them all.
            while (QTcpSocket* s = FServer->nextPendingConnection())
                Serve(s);
        });
    }

    // Port 0 lets the system pick a free port, so Port and BaseUrl are only meaningful after Start
    // returns true.
    bool Start() { return FServer->listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return FServer->serverPort(); }
    QString BaseUrl(const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(Port());
    }

    void Set(const QByteArray& target, const QByteArray& body, int status = 200, const QByteArray& location = {})
    {
        // A later Set for the same target overwrites the earlier reply, so a test can change an
        // answer between runs.
        FRoutes[target] = {status, body, location};
    }
    void Remove(const QByteArray& target) { FRoutes.remove(target); }
    // A version query / a download under the software folder.
    void SetQuery(const QByteArray& query, const QByteArray& body, int status = 200) { Set("/cgi-bin/vok.cgi?" + query, body, status); }
    void SetFile(const QByteArray& name, const QByteArray& body) { Set("/technical/software/vok/" + name, body); }

    QList<QByteArray> Requests;

private:
    void Serve(QTcpSocket* s)
    {
        // The buffer is shared by both lambdas, and the disconnected handler frees it together
        // with the socket. The lambdas use the socket as their context, so they are dropped when
        // the socket is deleted.
        auto* buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
            delete buffer;
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            // The handler waits until the header terminator is in the buffer; any request body is
            // never read.
            if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                return;
            // For example, "GET /cgi-bin/vok.cgi?ver=gamma.vok HTTP/1.1" splits into three words,
            // and the target is word 1. A line without a space gives an empty target through
            // value(1).
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QByteArray target = line.value(1);
            Requests.append(target);
            // A target with no route gets status 404 with the body "Not Found" and no Location
            // header.
            const Reply reply = FRoutes.value(target, Reply{404, "Not Found", {}});
            // Every status other than 200 gets the reason "Error". Content-Length tells the client
            // where the body ends, and "Connection: close" matches the disconnect that follows the
            // write.
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status)
                              + (reply.status == 200 ? " OK" : " Error") + "\r\n"
                              + (reply.location.isEmpty() ? QByteArray() : "Location: " + reply.location + "\r\n")
                              + "Content-Length: "
                              + QByteArray::number(reply.body.size())
                              + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
            s->write(head + reply.body);
            s->disconnectFromHost();
        });
    }

    QTcpServer* FServer;
    QHash<QByteArray, Reply> FRoutes;
};
