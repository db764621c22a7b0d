#include "platform/windows/fileversion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <algorithm>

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

} // namespace

QString FileVersionIn(QByteArrayView data)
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
        // The close must follow within a version's length. Searching further
        // would cost a pass over the rest of the file for every opening
        // marker: a file full of them took minutes.
        const QByteArrayView window =
            data.sliced(start, std::min(data.size() - start, kMaxVersionLength + kClose.size()));
        const qsizetype end = window.indexOf(kClose);
        if (end < 0)
            continue;
        const QByteArrayView v = window.first(end);
        if (IsVersionText(v))
            return QString::fromLatin1(v.data(), v.size());
    }
}

QString FileVersionOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    if (uchar* mapped = file.map(0, size)) {
        const QString v = FileVersionIn(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        file.unmap(mapped);
        return v;
    }
    return FileVersionIn(file.readAll());
}

QString GetFileVersionText(const QString& path)
{
    const QString version = FileVersionOf(path);
    if (version.isEmpty())
        return QStringLiteral("N/A");
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : version.left(dot);
}
