// The K2Mixer plug-in: one model, the K2 mixer.
#include "framework/tdevice/vokplugin.h"
#include "panels/k2mixer/k2mixer.h"

namespace {
const VokUnit kUnits[] = {{"K2-MIXER", "K2-MIXER"}};
const char* const kProducts[] = {"K2-MIXER"};
} // namespace

VOK_PLUGIN(TK2Frm, kUnits, kProducts)
