// The LX210 plug-in: one model, the LX-210 SDI Dolby decoder.
#include "framework/tdevice/vokplugin.h"
#include "panels/network/lx210/lx210.h"

namespace {
const VokUnit kUnits[] = {{"LX-210", "SDI Dolby Decoder"}};
const char* const kProducts[] = {"LX-210"};
} // namespace

VOK_PLUGIN(TLX210Frm, kUnits, kProducts)
