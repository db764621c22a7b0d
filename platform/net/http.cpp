/*
 * Runs one GET at a time. Get resets the per-request state, checks the address, opens the body
 * file if one is set and starts the reply. ReadyRead stores each chunk in memory or in the file.
 * Finished drains what is left, sorts the outcome into one of three signals and drops the reply.
 * DropReply bumps FGeneration, so a queued failure or a late handler belonging to an older request
 * sees the change and does nothing. Redirect targets must pass IsAllowedUrl before the reply may
 * follow them.
 */
#include "platform/net/http.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

bool IsLoopbackHost(const QUrl& url)
{
    // A literal address only: a name could resolve anywhere.
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

} // namespace

TNMHTTP::TNMHTTP(QObject* parent)
    : QObject(parent)
    , FManager(new QNetworkAccessManager(this))
{
    // Nothing is kept between requests: every check asks the server afresh.
    FManager->setCookieJar(nullptr);
}

TNMHTTP::~TNMHTTP()
{
    // Dropping the reply disconnects it, so no event reaches a half-destroyed object, and any open
    // body file is closed.
    Abort();
}

bool TNMHTTP::IsAllowedUrl(const QUrl& url)
{
    // Relative or host-less URLs are refused, as is any URL carrying user information such as
    // "user:password@".
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain HTTP carries nothing that could be trusted; it is only for a
    // server on this PC.
    return scheme == QLatin1String("http") && IsLoopbackHost(url);
}

void TNMHTTP::AddCaCertificates(const QList<QSslCertificate>& certificates)
{
    FExtraCas += certificates;
}

bool TNMHTTP::Get(const QUrl& url)
{
    // Abort drops a running request silently and bumps the generation, so a failure still queued
    // from an earlier Get is discarded.
    Abort();
    FBody.clear();
    FBytesRecvd = 0;
    FBytesTotal = -1;
    FStatusCode = 0;
    FErrorText.clear();
    FOverflow = false;
    FWriteFailed = false;
    FUrl = url;

    if (!IsAllowedUrl(url)) {
        FailLater(true, QStringLiteral("Address not allowed: %1").arg(url.toDisplayString()));
        return false;
    }
    // The file is opened before the request starts, so an unwritable path fails without touching
    // the network; Truncate empties what a previous download left there.
    if (!FInputFile.isEmpty()) {
        FFile = new QFile(FInputFile, this);
        if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString why = FFile->errorString();
            delete FFile;
            FFile = nullptr;
            FailLater(false, why);
            return false;
        }
    }

    QNetworkRequest request(url);
    // Redirects are followed only to addresses this client would fetch anyway.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(FTimeoutMs);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!FExtraCas.isEmpty())
            ssl.addCaCertificates(FExtraCas);
        request.setSslConfiguration(ssl);
    }
    // The proxy is set on the shared manager for each request, so a loopback server is always
    // reached directly and any other host goes through the system default.
    FManager->setProxy(IsLoopbackHost(url) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                           : QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkReply* reply = FManager->get(request);
    FReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &TNMHTTP::ReadyRead);
    connect(reply, &QNetworkReply::finished, this, &TNMHTTP::Finished);
    // Under UserVerifiedRedirectPolicy the reply waits until redirectAllowed is emitted. The reply
    // != FReply check ignores a reply from a request that was already dropped. A refused target
    // aborts with its reason already in FErrorText, and Finished keeps that text because it only
    // fills an empty one.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (reply != FReply)
            return;
        if (IsAllowedUrl(target)) {
            emit reply->redirectAllowed();
        } else {
            FErrorText = QStringLiteral("Redirect refused: %1").arg(target.toDisplayString());
            reply->abort();
        }
    });
    return true;
}

void TNMHTTP::ReadyRead()
{
    QNetworkReply* reply = FReply;
    if (!reply || FOverflow || FWriteFailed)
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length is read again with every chunk; when the server sends none, BytesTotal stays
    // -1.
    FBytesTotal = length.isValid() ? length.toLongLong() : -1;
    if (FFile) {
        if (FFile->write(chunk) != chunk.size()) {
            FWriteFailed = true;
            FErrorText = FFile->errorString();
            reply->abort();   // finishes the request at once
            return;
        }
    } else {
        // The cap applies only to the in-memory body, so a file download has no size limit here.
        // For example, with the default 1048576, a body of 1048000 bytes plus a 1000-byte chunk
        // fails, and none of that chunk is kept.
        if (FBody.size() + chunk.size() > FMaxBodySize) {
            FOverflow = true;
            FErrorText = QStringLiteral("Reply too long");
            reply->abort();
            return;
        }
        FBody += chunk;
    }
    // Only stored bytes are counted, so BytesRecvd matches the size of Body or of the file.
    FBytesRecvd += chunk.size();
    emit OnPacketRecvd();
}

void TNMHTTP::Finished()
{
    QNetworkReply* reply = FReply;
    if (!reply || sender() != reply)
        return;
    // ReadyRead drains data that came with the finish signal and emits OnPacketRecvd. That handler
    // may call Get or Abort, which is why the generation and the reply are compared afterwards.
    const quint64 generation = FGeneration;
    ReadyRead();
    if (generation != FGeneration || reply != FReply)
        return;   // a packet handler started or dropped a request

    FStatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (FErrorText.isEmpty() && error != QNetworkReply::NoError)
        FErrorText = reply->errorString();
    // ok is fixed before the flush, and a flush failure below still turns success into OnFailure
    // through FWriteFailed.
    const bool ok = error == QNetworkReply::NoError && FStatusCode >= 200 && FStatusCode < 300
                    && !FOverflow && !FWriteFailed;
    if (FFile && !FFile->flush()) {
        FWriteFailed = true;
        FErrorText = FFile->errorString();
    }
    DropReply();

    // No status and no bytes means the server was never reached; an error status, a cut-off body
    // or a write failure is reported as an ordinary failure.
    if (ok && !FWriteFailed)
        emit OnSuccess(QStringLiteral("GET"));
    else if (FStatusCode == 0 && FBytesRecvd == 0 && !FOverflow && !FWriteFailed)
        emit OnConnectionFailed();
    else
        emit OnFailure(QStringLiteral("GET"));
}

void TNMHTTP::FailLater(bool connection, const QString& why)
{
    FErrorText = why;
    const quint64 generation = FGeneration;
    // The call is queued, so the signal comes from the event loop after Get has returned false,
    // never from inside Get.
    QMetaObject::invokeMethod(this, [this, connection, generation] {
        if (generation != FGeneration || FReply)
            return;   // another request started meanwhile
        if (connection)
            emit OnConnectionFailed();
        else
            emit OnFailure(QStringLiteral("GET"));
    }, Qt::QueuedConnection);
}

void TNMHTTP::DropReply()
{
    // The counter is bumped even when no reply exists, so a FailLater still pending from the
    // previous Get is cancelled as well.
    ++FGeneration;
    if (FReply) {
        QNetworkReply* reply = FReply;
        FReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
    }
    if (FFile) {
        FFile->close();
        delete FFile;
        FFile = nullptr;
    }
}

void TNMHTTP::Abort()
{
    QNetworkReply* reply = FReply;
    // The reply is disconnected before it is aborted, so its finished signal reaches nothing and
    // no event follows.
    DropReply();
    if (reply)
        reply->abort();
}
