// What the update check, the download and the version dialog rely on:
// version comparison, the checks on server file names, request addresses,
// the speed line, signature checks and the settings.
#include <QDir>
#include <QFile>
#include <QTest>
#include "common/vokqtest.h"

#include "ed25519.h"
#include "launcher/updatecore.h"
#include "launcher/verify.h"

namespace tst_update_core {

// Each private slot is one test case; a slot ending in _data fills the table that the slot of the
// same name without the suffix runs once per row.
class TstUpdateCore : public QObject {
    Q_OBJECT
private slots:
    void compareVersions_data();
    void compareVersions();
    void newerVersion_data();
    void newerVersion();
    void serverFileName_data();
    void serverFileName();
    void requestUrlsEncodeValues();
    void speedText_data();
    void speedText();
    void signatures();
    void fileSignatures();
    void publicKeyText();
    void settingsFallBackAndPersist();
    void foldersMatchWithoutCase();
};

// Each row gives two version texts and the sign CompareVersions(a, b) must return; the test also
// runs every row reversed, so the table only lists pairs where a is greater or equal.
void TstUpdateCore::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // Parts are expected to count as numbers read left to right: 1 beats 0 at the second part, so
    // the third part of 2.0.12 never decides.
    QTest::newRow("2.1 > 2.0.12") << "2.1" << "2.0.12" << 1;
    // A text comparison would put "10" before "2"; the row expects 10 to win as a number.
    QTest::newRow("1.0.10 > 1.0.2") << "1.0.10" << "1.0.2" << 1;
    QTest::newRow("1.0.3 > 1.0.2") << "1.0.3" << "1.0.2" << 1;
    // A missing trailing part is expected to equal zero, so 2.0 and 2.0.0 compare equal.
    QTest::newRow("2.0 == 2.0.0") << "2.0" << "2.0.0" << 0;
    QTest::newRow("leading zeros") << "01.002" << "1.2" << 0;
    QTest::newRow("10 > 9") << "10" << "9" << 1;
    // Twenty-one digits are beyond the range of a 64-bit integer, so the first parts can only
    // compare equal if they are not squeezed into a fixed-size integer; the last part then
    // decides, 1 over 0.
    QTest::newRow("longer than any integer") << "123456789012345678901.1" << "123456789012345678901.0" << 1;
    // A server reply may end in a line break; surrounding blanks are expected not to change the
    // result.
    QTest::newRow("blanks around") << " 1.0.2\r\n" << "1.0.2" << 0;
}

void TstUpdateCore::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    QCOMPARE(CompareVersions(a, b), sign);
    // Swapping the arguments must flip the sign; a 0 row must give 0 both ways.
    QCOMPARE(CompareVersions(b, a), -sign);
}

// Each row gives the installed version, the version the server reports, and whether an update
// should be offered.
void TstUpdateCore::newerVersion_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("2.0.12 -> 2.0.13") << "2.0.12" << "2.0.13" << true;
    QTest::newRow("2.0.12 -> 2.1") << "2.0.12" << "2.1" << true;
    QTest::newRow("1.0.2 -> 1.0.10") << "1.0.2" << "1.0.10" << true;
    QTest::newRow("same") << "1.0.2" << "1.0.2\n" << false;
    QTest::newRow("older") << "1.0.10" << "1.0.9" << false;
    // An installed version that is not a version number must not lead to an update offer, whatever
    // the server reports.
    QTest::newRow("no installed version") << "N/A" << "9.9" << false;
    QTest::newRow("one-part file version") << "" << "1.0" << false;
    // Replies that are not plain version text give false, even when a version number sits inside
    // them as in the next row.
    QTest::newRow("error reply") << "1.0" << "error: unknown file" << false;
    QTest::newRow("not a version") << "1.0" << "<html>1.1</html>" << false;
}

void TstUpdateCore::newerVersion()
{
    QFETCH(QString, installed);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(IsNewerVersion(installed, current), newer);
}

// Each row gives a raw server reply, the extension the caller asks for, and the bare file name
// expected back, or an empty string when the reply is refused.
void TstUpdateCore::serverFileName_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    // An accepted reply comes back trimmed but otherwise unchanged.
    QTest::newRow("plain") << "lx190.vok" << ".vok" << "lx190.vok";
    QTest::newRow("line end and blanks trimmed") << "  lx_190-b.vok\r\n" << ".vok" << "lx_190-b.vok";
    // The extension is matched without regard to case, while the returned name keeps the server's
    // spelling.
    QTest::newRow("extension case") << "LX190.VOK" << ".vok" << "LX190.VOK";
    QTest::newRow("extra file") << "X280.Ini" << ".ini" << "X280.Ini";
    // From here on every row must be refused: any folder part, separator, encoding or odd
    // character could place the download outside its folder.
    QTest::newRow("parent folder") << "../lx190.vok" << ".vok" << "";
    QTest::newRow("sub folder") << "sub/lx190.vok" << ".vok" << "";
    QTest::newRow("backslash") << "..\\lx190.vok" << ".vok" << "";
    QTest::newRow("absolute") << "/tmp/lx190.vok" << ".vok" << "";
    // Percent-encoded text is not decoded into an accepted name; the % sign alone is enough to
    // refuse it.
    QTest::newRow("encoded dots") << "%2e%2e%2flx190.vok" << ".vok" << "";
    QTest::newRow("two lines") << "a.vok\nb.vok" << ".vok" << "";
    QTest::newRow("blank inside") << "lx 190.vok" << ".vok" << "";
    QTest::newRow("other extension") << "setup.exe" << ".vok" << "";
    // A name needs something before its extension and must not start with a dot.
    QTest::newRow("extension only") << ".vok" << ".vok" << "";
    QTest::newRow("hidden") << ".lx190.vok" << ".vok" << "";
    QTest::newRow("empty") << "" << ".vok" << "";
    // Passing the length 11 keeps the NUL and the x after it, which a C string would drop; a name
    // with an embedded NUL must be refused.
    QTest::newRow("nul") << QString::fromLatin1("lx190.vok\0x", 11) << ".vok" << "";
}

void TstUpdateCore::serverFileName()
{
    QFETCH(QString, reply);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(ServerFileName(reply, extension), name);
}

// Each builder adds a fixed path to the server address and must percent-encode the value it is
// given, so reserved characters stay inside the value.
void TstUpdateCore::requestUrlsEncodeValues()
{
    const QString server = QStringLiteral("https://update.example/");
    // The server address already ends in a slash and the result has only one slash before cgi-bin.
    QCOMPARE(VersionRequestUrl(server, "lx190.vok").toEncoded(),
             QByteArray("https://update.example/cgi-bin/vok.cgi?ver=lx190.vok"));
    // Traced: the space becomes %20, & becomes %26, = becomes %3D, / becomes %2F and # becomes
    // %23, so none of them can split the query or start a fragment.
    QCOMPARE(DriverRequestUrl(server, "LX 1&2=3/#x").toEncoded(),
             QByteArray("https://update.example/cgi-bin/vok.cgi?uid=LX%201%262%3D3%2F%23x"));
    // A + left bare in a query is commonly read as a space, so it must be sent as %2B.
    QCOMPARE(ExtrasRequestUrl(server, "a+b.vok").toEncoded(),
             QByteArray("https://update.example/cgi-bin/vok.cgi?extras=a%2Bb.vok"));
    const QUrl file = DownloadUrl(server, "x280.ini.txt");
    QCOMPARE(file.toEncoded(), QByteArray("https://update.example/technical/software/vok/x280.ini.txt"));
    // The signature lives beside the file, at the same address with .sig appended.
    QCOMPARE(SignatureUrl(file).toEncoded(),
             QByteArray("https://update.example/technical/software/vok/x280.ini.txt.sig"));
    // A space in the file name is encoded as %20 in the path and stays encoded once .sig is added.
    QCOMPARE(SignatureUrl(DownloadUrl(server, "a b.vok")).toEncoded(),
             QByteArray("https://update.example/technical/software/vok/a%20b.vok.sig"));
}

// Each row gives a byte count, a tick count and the speed line expected for them.
void TstUpdateCore::speedText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    // 100000 bytes over 4 ticks is 25000 bytes a tick; the expected 50.00 is twice that, counted
    // in thousands.
    QTest::newRow("100000 bytes, 4 ticks") << qint64(100000) << 4 << "50.00 KB/s";
    QTest::newRow("1 byte, 1 tick") << qint64(1) << 1 << "0.00 KB/s";
    // The expected text groups thousands with a comma and always shows two decimals.
    QTest::newRow("thousands") << qint64(10000000) << 2 << "10,000.00 KB/s";
    QTest::newRow("integer division first") << qint64(1001) << 2 << "1.00 KB/s";
}

void TstUpdateCore::speedText()
{
    QFETCH(qint64, bytes);
    QFETCH(int, ticks);
    QFETCH(QString, text);
    QCOMPARE(SpeedText(bytes, ticks), text);
}

// Only the exact data, the signing key's public key and the unchanged 64-byte Ed25519 signature
// may pass; each later check changes one of them.
void TstUpdateCore::signatures()
{
    TestSigningKey maker;
    TestSigningKey other;
    const QByteArray data = "plug-in bytes";
    const QByteArray sig = maker.Sign(data);
    QVERIFY(VerifySignature(data, sig, maker.PublicKey()));
    QVERIFY(!VerifySignature(data + "x", sig, maker.PublicKey()));
    QVERIFY(!VerifySignature(data, sig, other.PublicKey()));
    QVERIFY(!VerifySignature(data, other.Sign(data), maker.PublicKey()));
    // One byte short, or one byte more such as a line end left over from a text file, must fail;
    // the signature is not trimmed before checking.
    QVERIFY(!VerifySignature(data, sig.left(63), maker.PublicKey()));
    QVERIFY(!VerifySignature(data, sig + "\n", maker.PublicKey()));
    // An empty public key gives false.
    QVERIFY(!VerifySignature(data, sig, QByteArray()));
    QVERIFY(!VerifySignature(data, QByteArray(64, 0), maker.PublicKey()));
}

// Checks a file on disk against a signature made over bytes held in memory.
void TstUpdateCore::fileSignatures()
{
    TestSigningKey maker;
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP") + "/fileSignatures";
    QVERIFY(QDir().mkpath(dir));
    // A single changed byte deep inside 300000 bytes means a check that looked only at the start
    // of the file could not tell the two cases apart.
    QByteArray data(300000, 'v');
    data[123456] = 'w';
    QFile f(dir + "/big.vok");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QVERIFY(VerifyFileSignature(f.fileName(), maker.Sign(data), maker.PublicKey()));
    // Only the copy in memory is put back; the file still holds the w, so a signature over the
    // all-v data must not match it.
    data[123456] = 'v';
    QVERIFY(!VerifyFileSignature(f.fileName(), maker.Sign(data), maker.PublicKey()));

    QFile empty(dir + "/empty.ini");
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An existing empty file is expected to verify against a signature over empty data.
    QVERIFY(VerifyFileSignature(empty.fileName(), maker.Sign({}), maker.PublicKey()));
    // A file that does not exist gives false.
    QVERIFY(!VerifyFileSignature(dir + "/missing.vok", maker.Sign({}), maker.PublicKey()));
}

// A key text must decode from base64 to exactly 32 bytes; anything else gives an empty result.
void TstUpdateCore::publicKeyText()
{
    const QByteArray raw(32, '\x5a');
    // A line end after the base64 text is accepted.
    QCOMPARE(DecodePublicKey(QString::fromLatin1(raw.toBase64()) + "\n"), raw);
    // Thirty-one bytes decode cleanly but are still refused for their length.
    QVERIFY(DecodePublicKey(QString::fromLatin1(raw.left(31).toBase64())).isEmpty());
    QVERIFY(DecodePublicKey("not base64 at all!").isEmpty());
    QVERIFY(DecodePublicKey("").isEmpty());
}

void TstUpdateCore::settingsFallBackAndPersist()
{
    // Load comes before Save here, so it must find nothing stored and fall back to the defaults;
    // this needs a settings store that is empty at the start of the run.
    const TUpdateSettings defaults = TUpdateSettings::Load();
    QCOMPARE(defaults.ServerUrl, TUpdateSettings::DefaultServerUrl());
    QVERIFY(defaults.ServerUrl.startsWith("https://"));
    QVERIFY(!defaults.HostName().isEmpty());

    TUpdateSettings s;
    s.ServerUrl = "http://127.0.0.1:8080";
    s.PublicKey = QByteArray(32, '\x11');
    QVERIFY(s.Save());
    const TUpdateSettings back = TUpdateSettings::Load();
    QCOMPARE(back.ServerUrl, s.ServerUrl);
    QCOMPARE(back.PublicKey, s.PublicKey);
    QCOMPARE(back.HostName(), QStringLiteral("127.0.0.1"));
}

// Folder and file names are looked up without regard to case: an existing entry keeps its own
// spelling, and a missing one gets the spelling asked for.
void TstUpdateCore::foldersMatchWithoutCase()
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP") + "/folders";
    QVERIFY(QDir().mkpath(dir + "/ini"));
    // The folder exists as ini, so asking for INI returns the existing path.
    QCOMPARE(SubFolderNoCase(dir, "INI"), dir + "/ini");
    // No Modules folder exists; the asked spelling is returned and, as the next line checks, the
    // folder is created.
    QCOMPARE(SubFolderNoCase(dir, "Modules"), dir + "/Modules");
    QVERIFY(QFileInfo(dir + "/Modules").isDir());
    QFile f(dir + "/Modules/Alpha.vok");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(EntryNameNoCase(dir + "/Modules", "alpha.vok"), QStringLiteral("Alpha.vok"));
    // With no entry matching beta.vok, the asked name comes back unchanged.
    QCOMPARE(EntryNameNoCase(dir + "/Modules", "beta.vok"), QStringLiteral("beta.vok"));
    // A file where the folder should be: no folder to write into.
    QFile blocker(dir + "/blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The base path is a plain file, so no folder can be made under it and the result is empty.
    QVERIFY(SubFolderNoCase(dir + "/blocked", "Modules").isEmpty());
}

VOK_TEST_MAIN(TstUpdateCore)
} // namespace tst_update_core

#include "tst_update_core.moc"
