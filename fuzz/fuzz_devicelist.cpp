// The launcher's device list (vok.ini) read from memory: never more devices
// than the table holds, and each one found has its section.
#include "launcher/devicelist.h"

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
    TDeviceTable table;
    const quint16 count = TDeviceListFile::LoadFromBytes(bytes, table);
    if (count > VOK_MAX_DEVICES) __builtin_trap();
    int listed = 0;
    for (const VOKDEVICE& d : table)
        if (!d.ID.isEmpty() || !d.Port.isEmpty() || !d.SerialNo.isEmpty()) ++listed;
    if (listed > count) __builtin_trap();
    return 0;
}
