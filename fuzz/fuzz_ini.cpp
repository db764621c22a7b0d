// An INI file read from memory, as the settings and device-list readers take
// it: every key it lists reads back, reading changes nothing, and
// a value written reads back as written.
#include "platform/store/inidocument.h"

#include <cstddef>
#include <cstdint>

// Only the first kMaxInput bytes are read: every path of the reader lies
// within a few lines, and longer inputs only repeat what shorter ones do
// while they slow the search down.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument ini = IniDocument::fromBytes(bytes);
    const QStringList sections = ini.ReadSections();
    for (const QString& section : sections) {
        (void)ini.SectionExists(section);   // false for a section without keys
        for (const QString& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key)) __builtin_trap();
            (void)ini.ReadInteger(section, key, 0);
        }
        (void)ini.ReadSectionValues(section);
    }
    if (ini.isModified()) __builtin_trap();
    // A write and a read of what was written agree.
    if (ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"))
        && ini.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString()) != QLatin1String("value"))
        __builtin_trap();
    return 0;
}
