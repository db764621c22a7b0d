/*
 * Holds the update pieces that need no network or window: settings kept in the registry, server
 * URLs built from a base address, checks on the names and versions the server sends back, and
 * small text and folder helpers. TUpdateSettings::Load starts from built-in defaults and lets
 * registry values replace them. Every URL goes through MakeUrl, which trims the base and appends a
 * tail that is already percent-encoded. Versions are compared part by part as digit strings of any
 * length, so no part can overflow an integer.
 */
#include "launcher/updatecore.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include "platform/store/registry.h"

#ifndef VOK_UPDATE_SERVER
#define VOK_UPDATE_SERVER "https://www.quarvel.com"
#endif
#ifndef VOK_UPDATE_PUBLIC_KEY
#define VOK_UPDATE_PUBLIC_KEY ""
#endif

namespace {

const QString kSettingsKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Update");
const QString kServerValue = QStringLiteral("Server");
const QString kPublicKeyValue = QStringLiteral("PublicKey");
constexpr int kEd25519KeySize = 32;
// Longer names are not what the server sends; they are refused with the rest.
constexpr int kMaxFileNameLength = 100;

QUrl MakeUrl(const QString& serverUrl, const QByteArray& encodedTail)
{
    QByteArray base = QUrl(serverUrl.trimmed()).toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    // StrictMode makes a malformed result an invalid QUrl instead of a silently repaired one.
    return QUrl::fromEncoded(base + encodedTail, QUrl::StrictMode);
}

QByteArray Encoded(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

// Digits without leading zeros, so that numbers of any length compare by
// length first and then digit by digit.
QString Significant(const QString& digits)
{
    qsizetype i = 0;
    // Stops one character short of the end so that an all-zero part keeps a single "0": "007"
    // becomes "7" and "000" becomes "0".
    while (i < digits.size() - 1 && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

} // namespace

QString TUpdateSettings::DefaultServerUrl()
{
    return QStringLiteral(VOK_UPDATE_SERVER);
}

TUpdateSettings TUpdateSettings::Load()
{
    TUpdateSettings s;
    s.ServerUrl = DefaultServerUrl();
    QString key = QStringLiteral(VOK_UPDATE_PUBLIC_KEY);
    TRegistry reg;
    if (reg.OpenKeyReadOnly(kSettingsKey)) {
        const QString server = reg.ReadString(kServerValue).trimmed();
        // An empty server value keeps the built-in default, but a PublicKey value that exists
        // replaces the default key even when it is empty.
        if (!server.isEmpty())
            s.ServerUrl = server;
        if (reg.ValueExists(kPublicKeyValue))
            key = reg.ReadString(kPublicKeyValue);
    }
    // A key that fails to decode gives an empty array, never a partial key.
    s.PublicKey = DecodePublicKey(key);
    return s;
}

bool TUpdateSettings::Save() const
{
    TRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return false;
    const bool server = reg.WriteString(kServerValue, ServerUrl);
    const bool key = reg.WriteString(kPublicKeyValue, QString::fromLatin1(PublicKey.toBase64()));
    return server && key;
}

QString TUpdateSettings::HostName() const
{
    return QUrl(ServerUrl.trimmed()).host();
}

QByteArray DecodePublicKey(const QString& base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Anything other than exactly 32 decoded bytes, including invalid base64, gives an empty key.
    if (!decoded || decoded.decoded.size() != kEd25519KeySize)
        return {};
    return decoded.decoded;
}

QUrl VersionRequestUrl(const QString& serverUrl, const QString& fileName)
{
    return MakeUrl(serverUrl, "/cgi-bin/vok.cgi?ver=" + Encoded(fileName));
}

QUrl DriverRequestUrl(const QString& serverUrl, const QString& unitID)
{
    return MakeUrl(serverUrl, "/cgi-bin/vok.cgi?uid=" + Encoded(unitID));
}

QUrl ExtrasRequestUrl(const QString& serverUrl, const QString& fileName)
{
    return MakeUrl(serverUrl, "/cgi-bin/vok.cgi?extras=" + Encoded(fileName));
}

QUrl DownloadUrl(const QString& serverUrl, const QString& fileName)
{
    return MakeUrl(serverUrl, "/technical/software/vok/" + Encoded(fileName));
}

QUrl SignatureUrl(const QUrl& download)
{
    QUrl url = download;
    // Appends ".sig" to the already encoded path, so ".../vok/a.dll" becomes ".../vok/a.dll.sig"
    // and the query is left untouched.
    url.setPath(download.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return url;
}

QString ServerFileName(const QString& reply, const QString& extension)
{
    static const QRegularExpression kBareName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const QString name = reply.trimmed();
    if (name.isEmpty() || name.size() > kMaxFileNameLength || !kBareName.match(name).hasMatch())
        return {};
    // No hidden files and no "." or ".." (they cannot carry the extension
    // anyway, but a leading dot is never a name the server means).
    if (name.startsWith(QLatin1Char('.')))
        return {};
    // A name that is only the extension is refused. The match ignores case, so "A.DLL" passes when
    // ".dll" is asked for.
    if (name.size() <= extension.size() || !name.endsWith(extension, Qt::CaseInsensitive))
        return {};
    return name;
}

bool IsVersionText(const QString& text)
{
    static const QRegularExpression kVersion(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return kVersion.match(text.trimmed()).hasMatch();
}

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Missing parts count as 0, so "1.2" equals "1.2.0"; "1.10" is newer than "1.9" because
        // "10" is longer than "9".
        const QString x = Significant(i < pa.size() ? pa.at(i) : QStringLiteral("0"));
        const QString y = Significant(i < pb.size() ? pb.at(i) : QStringLiteral("0"));
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        const int c = x.compare(y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString& installed, const QString& current)
{
    // Both texts must be plain dotted digits; anything else, an empty version included, never
    // counts as newer.
    return IsVersionText(installed) && IsVersionText(current) && CompareVersions(current, installed) > 0;
}

QString SpeedText(qint64 bytesReceived, int ticks)
{
    if (ticks <= 0)
        ticks = 1;
    // Integer division first, as the average per tick; two ticks a second.
    const float speed = float(bytesReceived / ticks) * 2.0f * 0.001f;
    // A fixed locale keeps the decimal point a dot whatever the user's settings are.
    static const QLocale kLocale(QLocale::English, QLocale::UnitedStates);
    return kLocale.toString(double(speed), 'f', 2) + QStringLiteral(" KB/s");
}

QString SubFolderNoCase(const QString& parent, const QString& name)
{
    QDir dir(parent);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(e);
    }
    // When no folder matches in any case, one is created under the given name; if that fails the
    // result is an empty string.
    if (!dir.mkpath(name))
        return {};
    return dir.absoluteFilePath(name);
}

QString EntryNameNoCase(const QString& folder, const QString& name)
{
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    // With no match the given name comes back unchanged, which suits a file that does not exist
    // yet.
    return name;
}
