#pragma once
// A test file's bytes read whole, and a test file written whole.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vok_test {

// Empty when the file cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held; false when not every byte was written.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace vok_test
