#pragma once
// For readers that take a file name: each input is written to one scratch
// file of this process (in /dev/shm where there is one, so that the reader
// still reads memory), replaced in place for every input.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

inline QString fuzzScratchFolder()
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray path = QFile::encodeName(base + QStringLiteral("/vok-fuzz-XXXXXX"));
        if (!mkdtemp(path.data())) abort();
        return QFile::decodeName(path);
    }();
    return folder;
}

// The input as the file `name` in the scratch folder; its full path.
inline QString fuzzScratchFile(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = fuzzScratchFolder() + QLatin1Char('/') + name;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) abort();
        done += size_t(n);
    }
    ::close(fd);
    return path;
}
