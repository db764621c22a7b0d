#include "platform/windows/fileversion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

namespace {

// Split so that this file's own binary does not carry the whole opening
// marker next to a digit; the search below also insists on the digit.
const QByteArray kOpen = QByteArrayLiteral("<<VOK-") + QByteArrayLiteral("VERSION>>");
const QByteArray kClose = QByteArrayLiteral("<</VOK-") + QByteArrayLiteral("VERSION>>");
// A version is a few dotted numbers; anything longer is not a marker.
constexpr qsizetype kMaxVersionLength = 64;

bool IsVersionText(QByteArrayView v)
{
    if (v.isEmpty() || v.size() > kMaxVersionLength)
        return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

QString VersionIn(QByteArrayView data)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = data.indexOf(kOpen, from);
        if (at < 0)
            return {};
        const qsizetype start = at + kOpen.size();
        from = start;
        if (start >= data.size() || data[start] < '0' || data[start] > '9')
            continue;
        const qsizetype end = data.indexOf(kClose, start);
        if (end < 0)
            return {};
        const QByteArrayView v = data.sliced(start, end - start);
        if (IsVersionText(v))
            return QString::fromLatin1(v.data(), v.size());
    }
}

} // namespace

QString FileVersionOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    if (uchar* mapped = file.map(0, size)) {
        const QString v = VersionIn(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        file.unmap(mapped);
        return v;
    }
    return VersionIn(file.readAll());
}

QString GetFileVersionText(const QString& path)
{
    const QString version = FileVersionOf(path);
    if (version.isEmpty())
        return QStringLiteral("N/A");
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : version.left(dot);
}
