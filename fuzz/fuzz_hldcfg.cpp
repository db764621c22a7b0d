// An HLD setup file (.cfg) read as the panel's Load All reads it: refused
// with a reason and the ten slots left as they were, or taken with every
// global the file holds within the range the unit takes.
#include "panels/hld/hldfiles.h"
#include "panels/hld/protocollibrary.h"

#include <cstring>

// Ten slots and the globals fit in some 7 kilobytes when the values are
// short (the "-short" seeds: the same setups as the panel's own files of
// some 15, which are read here cut short). A longer input only gives every
// key a longer value, while it costs the fuzzer time in every run.
constexpr size_t kMaxInput = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<IrProtocol> library = LoadProtocols(QString()).protocols;
    if (size < 1) return 0;
    if (size > kMaxInput) size = kMaxInput;
    const bool oneTv = data[0] & 1;   // the first byte picks the model
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    std::array<CodeSetSlot, 10> table;
    std::memset(table.data(), 0x5A, sizeof table);
    const std::array<CodeSetSlot, 10> before = table;
    SetupGlobals globals;
    QString error;
    if (!ReadSetupBytes(bytes, QStringLiteral("setup.cfg"), table, globals, oneTv, library, &error)) {
        if (error.isEmpty() || std::memcmp(table.data(), before.data(), sizeof table) != 0) __builtin_trap();
        return 0;
    }
    if (globals.powerOnDelay && (*globals.powerOnDelay < 1 || *globals.powerOnDelay > 99)) __builtin_trap();
    for (const std::optional<int>& m : globals.mapping)
        if (m && (*m < 0 || *m > 9)) __builtin_trap();
    return 0;
}
