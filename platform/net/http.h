#pragma once
// The HTTP client of the update check and the download dialog: one GET at a
// time, its body kept as text or written into a file, with the events the
// launcher's forms react to. Runs on the GUI thread; every event arrives
// from the event loop, never from inside Get().
//
// Only two kinds of address are fetched: "https://" (the peer's certificate
// is verified against the system's trusted roots and any added with
// AddCaCertificates) and plain "http://" to a literal loopback address (a
// test server on this PC). Anything else, also a redirect to it, fails as a
// connection failure. Nothing is fetched through a proxy for loopback.
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;

class TNMHTTP : public QObject {
    Q_OBJECT
public:
    explicit TNMHTTP(QObject* parent = nullptr);
    ~TNMHTTP() override;

    // Whether url may be fetched at all (see above).
    static bool IsAllowedUrl(const QUrl& url);

    // Where the next GET puts the body: empty (the default) keeps it in
    // Body(); a path writes it into that file, created or emptied when the
    // GET starts. Stays set until changed.
    void SetInputFile(const QString& path) { FInputFile = path; }
    QString InputFile() const { return FInputFile; }

    // Starts a GET, dropping any request still running (without events).
    // False when it cannot start: the address is not allowed (OnConnectionFailed
    // follows) or the body file cannot be created (OnFailure follows).
    bool Get(const QUrl& url);
    // Drops the running request; no event follows for it.
    void Abort();
    void Disconnect() { Abort(); }
    // A request is running.
    bool Connected() const { return FReply != nullptr; }

    // The body of the last GET kept in memory (Latin-1 text, byte for byte).
    QString Body() const { return QString::fromLatin1(FBody); }
    QByteArray BodyBytes() const { return FBody; }
    // Bytes of the body received so far, and the size the server announced
    // (-1 when it announced none).
    qint64 BytesRecvd() const { return FBytesRecvd; }
    qint64 BytesTotal() const { return FBytesTotal; }
    // HTTP status of the last reply (0 when none arrived) and why it failed.
    int StatusCode() const { return FStatusCode; }
    QString ErrorText() const { return FErrorText; }
    QUrl Url() const { return FUrl; }

    // Extra roots trusted for "https://" besides the system's.
    void AddCaCertificates(const QList<QSslCertificate>& certificates);
    // Milliseconds without any progress after which a request fails (default 30000).
    void SetTimeout(int ms) { FTimeoutMs = ms; }
    // Largest body kept in memory; a longer reply fails (default 1 MiB).
    void SetMaxBodySize(qint64 bytes) { FMaxBodySize = bytes; }

signals:
    // The GET completed with a 2xx status; the body is complete.
    void OnSuccess(const QString& cmd);
    // The server answered with an error status, the reply was cut off, or
    // the body file could not be written.
    void OnFailure(const QString& cmd);
    // No connection: refused, unknown host, time-out, TLS verification
    // failed, or an address that is not allowed.
    void OnConnectionFailed();
    // Part of the body arrived; BytesRecvd and BytesTotal are up to date.
    void OnPacketRecvd();

private:
    void ReadyRead();
    void Finished();
    void FailLater(bool connection, const QString& why);
    void DropReply();

    QNetworkAccessManager* FManager;
    QPointer<QNetworkReply> FReply;
    QFile* FFile = nullptr;
    QString FInputFile;
    QByteArray FBody;
    QUrl FUrl;
    qint64 FBytesRecvd = 0;
    qint64 FBytesTotal = -1;
    int FStatusCode = 0;
    QString FErrorText;
    QList<QSslCertificate> FExtraCas;
    int FTimeoutMs = 30000;
    qint64 FMaxBodySize = 1 << 20;
    bool FOverflow = false;
    bool FWriteFailed = false;
    quint64 FGeneration = 0;
};
