// The LX220 plug-in: one model, the LX-220 SDI Dolby E encoder and embedder.
#include "framework/tdevice/vokplugin.h"
#include "panels/network/lx220/lx220.h"

namespace {
const VokUnit kUnits[] = {{"LX-220", "SDI Dolby Encoder"}};
const char* const kProducts[] = {"LX-220"};
} // namespace

VOK_PLUGIN(TLX220Frm, kUnits, kProducts)
