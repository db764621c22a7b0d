// The HTTP client against a test server on 127.0.0.1: bodies as text and
// into files, progress, the failure events, the addresses it refuses and,
// over HTTPS, certificate verification.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTest>
#include "common/vokqtest.h"

#include "platform/net/http.h"
#include "testserver.h"

namespace tst_update_http {

namespace {

// Builds a scratch folder under VOK_TEST_TMP; the mkpath result is not checked, so a failure only
// shows up later when the folder is used.
QString TempDir(const char* name)
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP") + "/" + name;
    QDir().mkpath(dir);
    return dir;
}

// Records all four signals of one client: success, failure and connection failure each end a
// request, while packet marks progress.
struct Spies {
    explicit Spies(TNMHTTP& h)
        : success(&h, &TNMHTTP::OnSuccess), failure(&h, &TNMHTTP::OnFailure),
          connection(&h, &TNMHTTP::OnConnectionFailed), packet(&h, &TNMHTTP::OnPacketRecvd)
    {
    }
    // Waits for the one final event of a request.
    bool WaitEnd() { return QTest::qWaitFor([this] { return Ends() > 0; }, 20000); }
    // A correct request ends with exactly one of the three final signals, so a result above 1
    // means duplicate events.
    int Ends() const { return int(success.count() + failure.count() + connection.count()); }
    // A spy only sees signals emitted after it is built, so Spies must exist before Get is called.
    QSignalSpy success, failure, connection, packet;
};

} // namespace

class TstUpdateHttp : public QObject {
    Q_OBJECT
private slots:
    void allowedAddresses_data();
    void allowedAddresses();
    void bodyAsText();
    void bodyIntoFile();
    void errorStatusIsFailure_data();
    void errorStatusIsFailure();
    void connectionRefused();
    void refusedAddressFailsWithoutTraffic();
    void unwritableFileFails();
    void redirectToRefusedAddress();
    void abortedRequestIsSilent();
    void overlongTextReplyFails();
    void httpsVerifiesCertificate();
};

// Each row gives an address and whether the client may request it: https to any host, plain http
// only to a literal loopback address.
void TstUpdateHttp::allowedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://www.quarvel.com/cgi-bin/vok.cgi?ver=a" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http loopback /8") << "http://127.3.4.5/x" << true;
    QTest::newRow("http ::1") << "http://[::1]:8080/x" << true;
    // A host name is refused for plain http even when it would resolve to loopback; only a literal
    // loopback address passes.
    QTest::newRow("http by name") << "http://localhost/x" << false;
    QTest::newRow("http elsewhere") << "http://192.0.2.7/x" << false;
    QTest::newRow("http named host") << "http://www.quarvel.com/x" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // User name and password inside the address are refused, even over https.
    QTest::newRow("user info") << "https://user:pw@www.quarvel.com/" << false;
    QTest::newRow("empty") << "" << false;
}

void TstUpdateHttp::allowedAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(TNMHTTP::IsAllowedUrl(QUrl(url)), allowed);
}

// A text reply ends up in Body, and the success signal's first argument names the method.
void TstUpdateHttp::bodyAsText()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    server.SetQuery("ver=lx190.vok", "1.0.3");
    TNMHTTP http;
    Spies spies(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/cgi-bin/vok.cgi?ver=lx190.vok")));
    // Connected is already true straight after Get, before the event loop has run.
    QVERIFY(http.Connected());
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.success.count(), 1);
    QCOMPARE(spies.success.first().first().toString(), QStringLiteral("GET"));
    QCOMPARE(http.Body(), QStringLiteral("1.0.3"));
    QCOMPARE(http.StatusCode(), 200);
    // Once the final event arrives the client no longer counts as connected.
    QVERIFY(!http.Connected());
    // The server saw exactly one request, with its path and query unchanged.
    QCOMPARE(server.Requests, QList<QByteArray>{"/cgi-bin/vok.cgi?ver=lx190.vok"});
}

// With an output file set, the body goes to that file instead of Body, and packet events report
// progress along the way.
void TstUpdateHttp::bodyIntoFile()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    QByteArray data(3 * 1024 * 1024, '\0');
    // The bytes follow a pattern rather than one repeated value, so bytes written in the wrong
    // place change the final comparison.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    server.SetFile("big.vok", data);
    const QString path = TempDir("bodyIntoFile") + "/big.TMP";
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is larger than the download; any leftover x after the 3 MiB of new data would
    // make the final comparison fail.
    old.write(QByteArray(5 * 1024 * 1024, 'x'));   // emptied by the GET
    old.close();

    TNMHTTP http;
    Spies spies(http);
    http.SetInputFile(path);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/technical/software/vok/big.vok")));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.success.count(), 1);
    QVERIFY(spies.packet.count() >= 1);
    QCOMPARE(http.BytesRecvd(), qint64(data.size()));
    QCOMPARE(http.BytesTotal(), qint64(data.size()));
    QVERIFY(http.Body().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == data);
}

// Each row is an HTTP error status the server answers with.
void TstUpdateHttp::errorStatusIsFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("not found") << 404;
    QTest::newRow("server error") << 500;
    QTest::newRow("unavailable") << 503;
}

// An error status must raise OnFailure alone, never success or connection failure, and StatusCode
// must keep the server's number.
void TstUpdateHttp::errorStatusIsFailure()
{
    QFETCH(int, status);
    TestUpdateServer server;
    QVERIFY(server.Start());
    server.SetQuery("ver=a.vok", "oops", status);
    TNMHTTP http;
    Spies spies(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/cgi-bin/vok.cgi?ver=a.vok")));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.failure.count(), 1);
    QCOMPARE(spies.success.count() + spies.connection.count(), 0);
    QCOMPARE(http.StatusCode(), status);
}

// The probe takes a free port and closes when its block ends, leaving nothing listening there, so
// the request meets a refused connection.
void TstUpdateHttp::connectionRefused()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TNMHTTP http;
    Spies spies(http);
    QVERIFY(http.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/cgi-bin/vok.cgi?ver=setup.exe").arg(port))));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.connection.count(), 1);
    // A refused connection must raise only OnConnectionFailed.
    QCOMPARE(spies.success.count() + spies.failure.count(), 0);
}

// Get refuses the address by returning false, yet the failure is still reported through
// OnConnectionFailed.
void TstUpdateHttp::refusedAddressFailsWithoutTraffic()
{
    TNMHTTP http;
    Spies spies(http);
    // Refused before any name is looked up or any connection made.
    QVERIFY(!http.Get(QUrl("http://localhost:1/cgi-bin/vok.cgi?ver=setup.exe")));
    // No signal is emitted inside Get itself; the signal only arrives once the event loop runs.
    QCOMPARE(spies.Ends(), 0);   // the event comes from the event loop
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.connection.count(), 1);
    QVERIFY(!http.Connected());
}

// Get returns false when the output file cannot be opened, the failure arrives as OnFailure, and
// the server gets no request, so the file is opened before anything is sent.
void TstUpdateHttp::unwritableFileFails()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    server.SetFile("a.vok", "data");
    TNMHTTP http;
    Spies spies(http);
    http.SetInputFile(TempDir("unwritableFileFails") + "/no/such/folder/a.TMP");
    QVERIFY(!http.Get(QUrl(server.BaseUrl() + "/technical/software/vok/a.vok")));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.failure.count(), 1);
    QVERIFY(server.Requests.isEmpty());
}

// A redirect is checked by the same address rule as the first request: one to a host name is
// dropped, one to the loopback address is followed.
void TstUpdateHttp::redirectToRefusedAddress()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    // The target names localhost, which plain http may not use, so /target must never be
    // requested.
    server.Set("/moved", "", 302, QStringLiteral("http://localhost:%1/target").arg(server.Port()).toLatin1());
    server.Set("/target", "secret");
    TNMHTTP http;
    Spies spies(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/moved")));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.success.count(), 0);
    // Only /moved reached the server, so the secret body was never fetched.
    QCOMPARE(server.Requests, QList<QByteArray>{"/moved"});

    // A redirect that stays on the loopback address is followed.
    server.Set("/moved", "", 302, server.BaseUrl().toLatin1() + "/target");
    // A fresh set of spies starts at zero, while the first set still holds the counts from the
    // first request.
    Spies again(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/moved")));
    QVERIFY(again.WaitEnd());
    QCOMPARE(again.success.count(), 1);
    QCOMPARE(http.Body(), QStringLiteral("secret"));
}

// Abort must end a request without any final event, and a later Get on the same client must report
// only its own outcome.
void TstUpdateHttp::abortedRequestIsSilent()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    server.SetQuery("ver=a.vok", "1.0");
    TNMHTTP http;
    Spies spies(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/cgi-bin/vok.cgi?ver=a.vok")));
    http.Abort();
    QVERIFY(!http.Connected());
    // A second request afterwards gets its own events only.
    server.SetQuery("ver=b.vok", "2.0");
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/cgi-bin/vok.cgi?ver=b.vok")));
    QVERIFY(spies.WaitEnd());
    // The extra wait gives a late event from the aborted request time to arrive, so it would be
    // counted in the check below.
    QTest::qWait(200);
    QCOMPARE(spies.Ends(), 1);
    QCOMPARE(spies.success.count(), 1);
    QCOMPARE(http.Body(), QStringLiteral("2.0"));
}

// A text reply longer than the limit must fail, and Body must never hold more than the limit.
void TstUpdateHttp::overlongTextReplyFails()
{
    TestUpdateServer server;
    QVERIFY(server.Start());
    server.SetQuery("ver=a.vok", QByteArray(5000, '1'));
    TNMHTTP http;
    // The limit is set before Get so it applies to this request.
    http.SetMaxBodySize(100);
    Spies spies(http);
    QVERIFY(http.Get(QUrl(server.BaseUrl() + "/cgi-bin/vok.cgi?ver=a.vok")));
    QVERIFY(spies.WaitEnd());
    QCOMPARE(spies.failure.count(), 1);
    QVERIFY(http.Body().size() <= 100);
}

// Makes a one-day self-signed certificate with the openssl tool and skips the test when the tool
// is missing or fails.
void TstUpdateHttp::httpsVerifiesCertificate()
{
    // A throw-away certificate for 127.0.0.1, made for this run.
    const QString dir = TempDir("https");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem", "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QSKIP("openssl could not make a test certificate");
    QFile certFile(dir + "/cert.pem");
    QFile keyFile(dir + "/key.pem");
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    QVERIFY(!cert.isNull() && !key.isNull());

    auto* tls = new QSslServer;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(cert);
    conf.setPrivateKey(key);
    // The server does not ask the client for a certificate; only the client side verifies.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(conf);
    TestUpdateServer server(tls);
    QVERIFY(server.Start());
    server.SetQuery("ver=setup.exe", "2.0.0");
    const QUrl url(server.BaseUrl("https") + "/cgi-bin/vok.cgi?ver=setup.exe");

    // Not signed by a trusted root: no connection, nothing asked.
    TNMHTTP untrusting;
    Spies refused(untrusting);
    QVERIFY(untrusting.Get(url));
    QVERIFY(refused.WaitEnd());
    QCOMPARE(refused.connection.count(), 1);
    QVERIFY(server.Requests.isEmpty());

    TNMHTTP trusting;
    // Adding the certificate as a CA trusts it for this client alone; the client above stays
    // untrusting.
    trusting.AddCaCertificates({cert});
    Spies accepted(trusting);
    QVERIFY(trusting.Get(url));
    QVERIFY(accepted.WaitEnd());
    QCOMPARE(accepted.success.count(), 1);
    QCOMPARE(trusting.Body(), QStringLiteral("2.0.0"));
}

VOK_TEST_MAIN(TstUpdateHttp)
} // namespace tst_update_http

#include "tst_update_http.moc"
