// The LX190 plug-in: one model, the LX-190 sample rate converter.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial1/lx190/lx190.h"

namespace {
const VokUnit kUnits[] = {{"LX-190", "Sample Rate Converter"}};
const char* const kProducts[] = {"LX-190"};
} // namespace

VOK_PLUGIN(TLX190Frm, kUnits, kProducts)
