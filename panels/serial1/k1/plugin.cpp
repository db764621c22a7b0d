// The K1Mixer plug-in: one model, the K1 small broadcast mixer.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial1/k1/k1.h"

namespace {
const VokUnit kUnits[] = {{"K1-MIXER", "K1-MIXER"}};
const char* const kProducts[] = {"K1-MIXER"};
} // namespace

VOK_PLUGIN(TK1Frm, kUnits, kProducts)
