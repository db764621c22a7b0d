// An HLD code-set file (.irc) read as the panel's Load reads it: refused
// with a reason naming the file and the slot left byte for byte as it was,
// or one slot whose texts are plain and give a usable file name.
#include "panels/hld/hldfiles.h"
#include "panels/hld/protocollibrary.h"

#include <cstring>

// The slot's keys lie within a few kilobytes; longer inputs only repeat.
constexpr size_t kMaxInput = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<IrProtocol> library = LoadProtocols(QString()).protocols;
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    CodeSetSlot slot;
    std::memset(&slot, 0x5A, sizeof slot);
    CodeSetSlot before = slot;
    QString error;
    if (!ReadCodeSetBytes(bytes, QStringLiteral("slot.irc"), slot, library, &error)) {
        if (error.isEmpty() || std::memcmp(&slot, &before, sizeof slot) != 0) __builtin_trap();
        return 0;
    }
    for (const QString& text : {slot.description(), slot.version()})
        for (QChar c : text)
            if (c.unicode() < 0x20) __builtin_trap();
    const QString name = SafeCodeSetFileName(slot.description(), slot.version());
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".irc")))
        __builtin_trap();
    return 0;
}
