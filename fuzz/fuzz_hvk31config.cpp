// An HVK-31 configuration file read as File > Open reads it: of unknown
// type, another device's or refused with the key at fault, or taken whole
// with every value and set name one the unit may be sent.
#include "panels/hvk31/hvk31config.h"

// 255 parameters and six set names lie within some 7 kilobytes.
constexpr size_t kMaxInput = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    static const QString product = QStringLiteral("HVK-31");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Hvk31::ConfigFile f = Hvk31::ReadConfigurationBytes(bytes, product);
    using V = Hvk31::ConfigFile::Verdict;
    if (f.verdict == V::BadValue && f.problem.isEmpty()) __builtin_trap();
    if (f.verdict != V::Loaded) return 0;
    for (int n = Hvk31::kFirstParam; n <= Hvk31::kLastParam; ++n)
        if (!Hvk31::IsWireValue(f.values[n])) __builtin_trap();
    int missing = 0;
    for (int n = 1; n <= Hvk31::kUserSets; ++n) {
        if (f.setNames[n].isEmpty()) {
            ++missing;
            continue;
        }
        if (!Hvk31::IsWireSetName(f.setNames[n])) __builtin_trap();
    }
    if (missing < f.missingSetNames) __builtin_trap();
    return 0;
}
