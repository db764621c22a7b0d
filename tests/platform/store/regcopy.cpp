// A stand-in for a plug-in: a module with its own copy of the settings-store
// code (linked in statically, not exported), as every panel's plug-in has.
// tst_registry loads two of them to check that copies which each cache the
// store do not undo each other's writes.
#include "platform/store/registry.h"

#include <QString>

#define REGCOPY_EXPORT extern "C" __attribute__((visibility("default")))

REGCOPY_EXPORT bool vok_regcopy_write(const char* key, const char* name, int value)
{
    TRegistry reg;
    return reg.OpenKey(QString::fromUtf8(key), true) && reg.WriteInteger(QString::fromUtf8(name), value);
}

REGCOPY_EXPORT int vok_regcopy_read(const char* key, const char* name, int fallback)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QString::fromUtf8(key)))
        return fallback;
    return reg.ReadInteger(QString::fromUtf8(name), fallback);
}

// Where this copy keeps its code: tells the copies apart.
REGCOPY_EXPORT const void* vok_regcopy_code()
{
    return reinterpret_cast<const void*>(&TRegistry::UserStoreFile);
}
