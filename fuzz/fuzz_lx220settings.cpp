// The LX-220 settings file; see fuzz_lxsettings.h.
#include "fuzz/fuzz_lxsettings.h"
#include "panels/network/lx220/lx220.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzSettingsFile<TLX220Frm>(data, size);
}
