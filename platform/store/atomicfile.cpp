#include "platform/store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QSaveFile is not used: it buffers small writes and flushes them when it
// closes, ignores the result of that flush and of the sync, and renames
// anyway, so a file-size limit or a full disk leaves a truncated file in
// place of the old one. Here every step is checked.

namespace {

QString atomicWriteFailure(const QString& what, const QString& path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path),
                                           QString::fromLocal8Bit(std::strerror(error)));
}

bool atomicWriteAll(int fd, const char* data, qsizetype size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Makes the rename itself durable. A folder that cannot be synced changes
// nothing: the new file is in place either way.
void atomicSyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool writeFileAtomically(const QString& fileName, const QByteArray& content, QString* error)
{
    QString target = fileName;
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder));
        return false;
    }

    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old;
    const bool replacing = ::stat(nativeTarget.constData(), &old) == 0;

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = nativeTarget + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        // A new file gets the usual permissions (0666 less the umask); a
        // replaced one keeps its own, set below before any byte is written.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = atomicWriteFailure(QStringLiteral("Cannot create a temporary file beside"), target, errno);
        return false;
    }

    int code = 0;
    QString step;
    bool ok = true;
    // A mode that cannot be set is no reason to refuse the write.
    if (replacing)
        (void)::fchmod(fd, old.st_mode & 07777);
    if (!atomicWriteAll(fd, content.constData(), content.size(), code)) {
        ok = false;
        step = QStringLiteral("Cannot write");
    } else if (::fsync(fd) != 0 && errno != EINVAL) {
        code = errno;
        ok = false;
        step = QStringLiteral("Cannot flush");
    }
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
        step = QStringLiteral("Cannot close");
    }
    if (ok && ::rename(temp.constData(), nativeTarget.constData()) != 0) {
        code = errno;
        ok = false;
        step = QStringLiteral("Cannot replace");
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (error)
            *error = atomicWriteFailure(step, target, code);
        return false;
    }
    atomicSyncFolder(QFile::encodeName(folder));
    return true;
}
