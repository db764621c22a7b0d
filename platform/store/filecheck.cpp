#include "platform/store/filecheck.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

bool LooksLikeText(QByteArrayView bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = quint8(bytes[0]);
        const auto b1 = quint8(bytes[1]);
        // UTF-16 is full of NUL bytes; its mark says what it is. An odd
        // length cannot be UTF-16.
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return bytes.size() % 2 == 0;
    }
    // One look-up per byte and one test at the end: files are read whole
    // before any value of them is taken.
    static constexpr std::array<bool, 256> control = [] {
        std::array<bool, 256> table{};
        for (int u = 0; u < 0x20; ++u)
            table[size_t(u)] = u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A;
        return table;
    }();
    bool any = false;
    for (const char c : bytes) any |= control[quint8(c)];
    return !any;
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
