/*
 * Wraps dlopen, dlsym and dlclose under their Windows names and keeps the text of the latest
 * failure in one static string, which LastLibraryError returns. Each call clears the dl error
 * state before its system call, so an error read afterwards belongs to that call; when the system
 * reports none, the call's own fallback text is stored.
 */
#include "platform/windows/library.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace {

QString& LastError()
{
    // Shared by all three calls: a failure overwrites it, and a success leaves the old text.
    static QString text;
    return text;
}

void NoteDlError(const QString& fallback)
{
    const char* e = dlerror();
    LastError() = e ? QString::fromLocal8Bit(e) : fallback;
}

} // namespace

HMODULE LoadLibrary(const QString& path)
{
    if (path.isEmpty()) {
        LastError() = QStringLiteral("No library name given");
        return nullptr;
    }
    // dlopen would search the system's folders for a name without a slash;
    // the plug-ins are found relative to the current folder only.
    const QString absolute = QDir::current().absoluteFilePath(path);
    // Clears any stale error so that dlerror after a failed dlopen reports this attempt.
    dlerror();
    void* handle = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        NoteDlError(QStringLiteral("Cannot load %1").arg(absolute));
    return handle;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) {
        LastError() = QStringLiteral("No library or no symbol name given");
        return nullptr;
    }
    dlerror();
    void* address = dlsym(module, name);
    if (!address)
        NoteDlError(QStringLiteral("Symbol %1 not found").arg(QString::fromLatin1(name)));
    return address;
}

bool FreeLibrary(HMODULE module)
{
    if (!module) {
        LastError() = QStringLiteral("No library given");
        return false;
    }
    dlerror();
    if (dlclose(module) != 0) {
        NoteDlError(QStringLiteral("Cannot unload the library"));
        return false;
    }
    return true;
}

QString LastLibraryError()
{
    return LastError();
}
