// A K2 configuration file (.k2c) read from memory as the panel's Load
// Settings reads it: refused whole with a reason, or taken, when every line
// its sixteen load steps send is one the desk can take (printable, no line
// break of its own) and its coverage adds up.
#include "panels/k2mixer/k2config.h"
#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

#include <cstddef>
#include <cstdint>

// Only the first kMaxInput bytes are read: the file's keys lie within a few
// lines each, and longer inputs only repeat what shorter ones do.
constexpr size_t kMaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!LooksLikeText(bytes)) return 0;
    const k2::K2ConfigData file = k2::K2ConfigData::fromDocument(IniDocument::fromBytes(bytes));
    if (!k2::CheckConfigFile(file).isEmpty()) return 0;
    const k2::ConfigCoverage c = k2::CoverageOf(file);
    if (c.any == 0 || c.held > c.needed || c.held > c.any) __builtin_trap();
    int lines = 0;
    for (int step = 1; step <= k2::kLoadSteps; ++step) {
        const k2::LoadEntry e = k2::LoadStepEntry(file, step);
        for (const QString& q : e.queries)
            for (QChar ch : q)
                if (ch.unicode() < 0x20 || ch.unicode() > 0x7E) __builtin_trap();
        lines += e.lines;
        (void)e.entry();
    }
    if (lines != c.any) __builtin_trap();
    return 0;
}
