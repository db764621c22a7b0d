// The LX160 plug-in: one model, the LX-160 delay synchroniser.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial1/lx160/lx160.h"

namespace {
const VokUnit kUnits[] = {{"LX-160", "Delay Synchroniser"}};
const char* const kProducts[] = {"LX-160"};
} // namespace

VOK_PLUGIN(TLX160Frm, kUnits, kProducts)
