// The LX-210 settings file; see fuzz_lxsettings.h.
#include "fuzz/fuzz_lxsettings.h"
#include "panels/network/lx210/lx210.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzSettingsFile<TLX210Frm>(data, size);
}
