// The LX280 plug-in: one model, the LX-280 profanity delay.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial1/lx280/lx280.h"

namespace {
const VokUnit kUnits[] = {{"LX-280", "Profanity Delay"}};
const char* const kProducts[] = {"LX-280"};
} // namespace

VOK_PLUGIN(TLX280Frm, kUnits, kProducts)
