// The HVK31 plug-in: the HVK-31 and HVK-41 telephone hybrids.
#include "framework/tdevice/vokplugin.h"
#include "panels/hvk31/hvk31.h"

namespace {
const VokUnit kUnits[] = {
    {"HVK-31", "TBU"},
    {"HVK-31X", "Eurocard TBU"},
    {"HVK-31R", "Digital TBU"},
    {"HVK-41", "Network Digital TBU"},
    {"HVK-41M", "GSM Cellular TBU"},
    {"HVK-41W", "HD Voice Cellular TBU"},
};
const char* const kProducts[] = {"HVK-31", "HVK-31X", "HVK-31R", "HVK-41", "HVK-41M", "HVK-41W"};
} // namespace

VOK_PLUGIN(THVK31Frm, kUnits, kProducts)
