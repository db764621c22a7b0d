// The launcher's device list (vok.ini) read from memory: never more devices
// than the table holds, and each one found has its section.
#include "launcher/devicelist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
