// The LXQ180 plug-in: one model, the LX-180 eight-channel silence detector.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial2/lxq180/lxq180.h"

namespace {
const VokUnit kUnits[] = {{"LX-180", "8 Channel Silence Detector"}};
const char* const kProducts[] = {"LX-180"};
} // namespace

VOK_PLUGIN(TLXQ180Frm, kUnits, kProducts)
