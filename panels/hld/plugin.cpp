// The HLD plug-in: the QN desk monitors and their boot loader.
#include "framework/tdevice/vokplugin.h"
#include "panels/hld/hldmon.h"

namespace {
const VokUnit kUnits[] = {{"QN-R4T2", "Desktop Monitor"},
                          {"QN-R4T2M", "Desktop Monitor"},
                          {"QN-R7T5", "Desktop Monitor"},
                          {"QN-BOOT", "Desktop Monitor BootStrap"}};
const char* const kProducts[] = {"Desktop Monitor"};
} // namespace

VOK_PLUGIN(THLDFrm, kUnits, kProducts)
