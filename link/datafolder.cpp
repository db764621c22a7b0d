#include "link/datafolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
           && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The installed copy: the plug-ins sit in "Modules" below the program's
// folder, so the program's "ini" serves both; tests run from elsewhere and
// name the program's folder in VOK_BIN_DIR.
QString installedCopyOf(const QString& fileName)
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    const QString binDir = qEnvironmentVariable("VOK_BIN_DIR");
    if (!binDir.isEmpty()) folders.append(binDir);
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/ini/") + fileName;
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}

} // namespace

QString DataFilePath(const QString& fileName)
{
    if (!isBareFileName(fileName)) return QString();
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vok/ini");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(path)) return path;
    const QString installed = installedCopyOf(fileName);
    // The installed copy may be read-only; the user's copy must not be.
    if (!installed.isEmpty() && QFile::copy(installed, path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

QString InstalledDataFilePath(const QString& fileName)
{
    return isBareFileName(fileName) ? installedCopyOf(fileName) : QString();
}
