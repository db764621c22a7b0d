// The LX150 plug-in: one model, the LX-150 four-channel digital mixer.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial2/lx150/lx150.h"

namespace {
const VokUnit kUnits[] = {{"LX-150", "4 Channel Digital Mixer"}};
const char* const kProducts[] = {"LX-150"};
} // namespace

VOK_PLUGIN(TLX150Frm, kUnits, kProducts)
