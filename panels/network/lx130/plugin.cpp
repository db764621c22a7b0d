// The LX130 plug-in: one model, the LX-130 Dolby E encoder.
#include "framework/tdevice/vokplugin.h"
#include "panels/network/lx130/lx130.h"

namespace {
const VokUnit kUnits[] = {{"LX-130", "Lumvex Dolby E Encoder"}};
const char* const kProducts[] = {"LX-130"};
} // namespace

VOK_PLUGIN(TLX130Frm, kUnits, kProducts)
