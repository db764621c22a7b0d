// A K1 configuration file (.k1c) read from memory: either refused with a
// reason, or one value per field, each a number its field can take.
#include "panels/serial1/k1/k1fields.h"

#include <cstddef>
#include <cstdint>

// Only the first kMaxInput bytes are read: every path of the reader lies
// within a few lines, and longer inputs only repeat what shorter ones do
// while they slow the search down.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) size = kMaxInput;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<int> values;
    QString error;
    if (!K1Fields::readConfig(bytes, values, &error)) {
        if (error.isEmpty() || !values.isEmpty()) __builtin_trap();
        return 0;
    }
    const QList<K1Field>& fields = K1Fields::all();
    if (values.size() != fields.size()) __builtin_trap();
    for (int i = 0; i < fields.size(); ++i) {
        const int v = values.at(i);
        if (v == K1Fields::Missing || fields.at(i).fileValue != K1FileValue::Index) continue;
        if (v < -1 || v >= K1Fields::items(fields.at(i).list).size()) __builtin_trap();
    }
    return 0;
}
