/*
 * Existing paths win over URLs; an executable file starts detached, working in its own folder.
 */
#include "platform/windows/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool ShellOpen(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return false;
    const QFileInfo info(pathOrUrl);
    if (info.exists()) {
        if (info.isFile() && info.isExecutable())
            return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    const QUrl url(pathOrUrl, QUrl::StrictMode);
    // A one-letter scheme is refused: a missing drive path such as "C:/x" is not a URL.
    if (url.isValid() && url.scheme().size() > 1)
        return QDesktopServices::openUrl(url);
    return false;
}
