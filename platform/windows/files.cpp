#include "platform/windows/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList FindFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable())
        return {};
    return dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Name | QDir::IgnoreCase);
}

QString GetCurrentFolder()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

bool SetCurrentFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return QDir::setCurrent(folder);
}

bool DeleteFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

bool MoveFile(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    // QFile::rename would copy and delete across file systems, and on some
    // platforms replace the target: check first, the way the system call did.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    return QFile::rename(from, to);
}
