// A K2 configuration file (.k2c) read from memory: refused with a reason,
// or its sixteen load steps built, no line of which carries a line break
// (a line of the file must never become two commands to the desk).
#include "panels/k2mixer/k2config.h"

#include <cstddef>
#include <cstdint>

// Only the first kMaxInput bytes are read: every path of the reader lies
// within a few sections, and longer inputs only repeat what shorter ones do.
constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const k2::K2ConfigData file = k2::K2ConfigData::fromDocument(
        IniDocument::fromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))));
    const k2::ConfigCoverage coverage = k2::CoverageOf(file);
    if (coverage.held > coverage.needed || coverage.held > coverage.any) __builtin_trap();
    if (!k2::CheckConfigFile(file).isEmpty()) return 0;
    if (coverage.any == 0) __builtin_trap();
    for (int step = 1; step <= k2::kLoadSteps; ++step) {
        const k2::LoadEntry e = k2::LoadStepEntry(file, step);
        for (const QString& q : e.queries)
            if (q.contains(QLatin1Char('\r')) || q.contains(QLatin1Char('\n')) || q.contains(QChar(0))) __builtin_trap();
    }
    return 0;
}
