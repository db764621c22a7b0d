// The LX120 plug-in: one model, the LX-120 Dolby decoder.
#include "framework/tdevice/vokplugin.h"
#include "panels/network/lx120/lx120.h"

namespace {
const VokUnit kUnits[] = {{"LX-120", "Lumvex Dolby Decoder"}};
const char* const kProducts[] = {"LX-120"};
} // namespace

VOK_PLUGIN(TLX120Frm, kUnits, kProducts)
