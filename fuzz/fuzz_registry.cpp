// The registry store's file read from memory: every key and value it lists
// can be found again, and reading changes nothing.
#include "platform/store/registrydocument.h"

#include <cstddef>
#include <cstdint>

namespace {
void walk(const RegistryDocument& doc, const QStringList& path, int depth)
{
    if (depth > 16) return;
    for (const QString& name : doc.valueNames(path)) (void)doc.value(path, name);
    for (const QString& sub : doc.subKeyNames(path)) {
        const QStringList child = path + QStringList{sub};
        if (!doc.keyExists(child)) __builtin_trap();
        walk(doc, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RegistryDocument doc = RegistryDocument::fromBytes(bytes);
    walk(doc, {}, 0);
    if (doc.isModified()) __builtin_trap();
    return 0;
}
