// The LX140 plug-in: one model, the LX-140 four-channel digital delay.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial2/lx140/lx140.h"

namespace {
const VokUnit kUnits[] = {{"LX-140", "4 Channel Digital Delay"}};
const char* const kProducts[] = {"LX-140"};
} // namespace

VOK_PLUGIN(TLX140Frm, kUnits, kProducts)
