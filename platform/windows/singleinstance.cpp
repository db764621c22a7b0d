#include "platform/windows/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Held until release() or the end of the process; a killed process leaves the
// file behind, and the next acquire sees that its owner is gone.
std::map<QString, std::unique_ptr<QLockFile>>& Held()
{
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

// The user's runtime folder, or an empty text when there is none.
QString RuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return (!xdg.isEmpty() && QFileInfo(xdg).isDir()) ? xdg : QString();
}

QString SafeName(const QString& name)
{
    QString safe;
    for (QChar c : name)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return safe;
}

} // namespace

namespace SingleInstance {

QString lockFilePath(const QString& name)
{
    const QString file = SafeName(name) + QStringLiteral(".lock");
    const QString runtime = RuntimeFolder();
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(file);
    // The temporary folder is shared by all users: the user id keeps one
    // user's launcher from blocking another's.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(QString::number(getuid()), file));
}

bool acquire(const QString& name)
{
    auto& held = Held();
    if (held.count(name))
        return true;
    auto lock = std::make_unique<QLockFile>(lockFilePath(name));
    // A lock counts as stale only when its owner is gone, never by its age: a
    // launcher runs for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    held[name] = std::move(lock);
    return true;
}

void release(const QString& name)
{
    Held().erase(name);
}

} // namespace SingleInstance
