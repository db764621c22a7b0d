// The LX170 plug-in: one model, the LX-170 digital silence detector.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial2/lx170/lx170.h"

namespace {
const VokUnit kUnits[] = {{"LX-170", "Digital Silence Detector"}};
const char* const kProducts[] = {"LX-170"};
} // namespace

VOK_PLUGIN(TLX170Frm, kUnits, kProducts)
