// The registry store's file read from memory: every key and value it lists
// can be found again, reading changes nothing, and the document writes back
// the bytes it read.
#include "platform/store/registrydocument.h"

#include <cstddef>
#include <cstdint>

namespace {
// path is the key in hand; it comes back as it was.
void walk(const RegistryDocument& doc, QStringList& path, int depth)
{
    if (depth > 16) return;
    for (const QString& name : doc.valueNames(path))
        if (doc.value(path, name).type == rdUnknown) __builtin_trap();
    for (const QString& sub : doc.subKeyNames(path)) {
        path.append(sub);
        if (!doc.keyExists(path)) __builtin_trap();
        walk(doc, path, depth + 1);
        path.removeLast();
    }
}
} // namespace

// Only the first kMaxInput bytes are read: every path of the reader lies
// within a few lines, and longer inputs only repeat what shorter ones do
// while they slow the search down.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    // The input's own bytes, not a copy: the document ends before the call does.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const RegistryDocument doc = RegistryDocument::fromBytes(bytes);
    QStringList path;
    walk(doc, path, 0);
    if (doc.isModified() || doc.bytes() != bytes) __builtin_trap();
    return 0;
}
