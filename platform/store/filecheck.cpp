#include "platform/store/filecheck.h"

#include "platform/store/inidocument.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// A fuzz build traces every compare of its own code: a file is looked at
// byte by byte here before any reader sees it, and the answer, not the walk,
// is what tells one input from another, so the walk stays out of that.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
bool LooksLikeText(QByteArrayView bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = quint8(bytes[0]);
        const auto b1 = quint8(bytes[1]);
        // UTF-16 is full of NUL bytes; its mark says what it is. An odd
        // length cannot be UTF-16.
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return bytes.size() % 2 == 0;
    }
    for (const char c : bytes) {
        const auto u = quint8(c);
        if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x1A) continue;
        return false;
    }
    return true;
}

bool BytesAreText(QByteArrayView bytes, QString* why)
{
    if (LooksLikeText(bytes)) return true;
    if (why) *why = QStringLiteral("it is not a text file");
    return false;
}

bool ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("the file cannot be read"));
    if (f.size() > maxBytes)
        return fail(QStringLiteral("it holds %1 bytes, far more than such a file ever does").arg(f.size()));
    // Read as far as the file goes, at most maxBytes: one read of maxBytes
    // would first allocate and clear a buffer of that size.
    QByteArray read;
    while (read.size() < maxBytes) {
        const QByteArray chunk = f.read(std::min<qint64>(maxBytes - read.size(), 64 * 1024));
        if (chunk.isEmpty()) break;
        read += chunk;
    }
    if (bytes) *bytes = read;
    return true;
}

bool FileLooksLikeText(const QString& path, qint64 maxBytes, QString* why)
{
    QByteArray bytes;
    return ReadFileBytes(path, maxBytes, &bytes, why) && BytesAreText(bytes, why);
}

QString FileRefusalText(const QString& path, const QString& why)
{
    return QStringLiteral("\"%1\" cannot be loaded: %2.").arg(QFileInfo(path).fileName(), why);
}

QString LoadTextIni(const QString& path, IniDocument& doc)
{
    QString why;
    if (!FileLooksLikeText(path, IniDocument::kMaxFileSize, &why) || !doc.load(path, &why)) {
        doc = IniDocument();
        return FileRefusalText(path, why);
    }
    return {};
}

std::optional<qint64> StrictInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    if (i >= t.size()) return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9') return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<double> StrictNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9') digits = true;
        else if (t[i] == u'.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digits) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}
