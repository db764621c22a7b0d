// The LX270 plug-in: one model, the LX-270 tone generator.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial1/lx270/lx270.h"

namespace {
const VokUnit kUnits[] = {{"LX-270", "Tone Generator"}};
const char* const kProducts[] = {"LX-270"};
} // namespace

VOK_PLUGIN(TLX270Frm, kUnits, kProducts)
