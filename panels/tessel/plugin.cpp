// The TESSEL plug-in: the three reference monitors and the identities their
// boot loaders report.
#include "framework/tdevice/vokplugin.h"
#include "panels/tessel/tessel.h"

namespace {
const VokUnit kUnits[] = {
    {"PV-310", "Reference Monitor"}, {"PV-3210", "Reference Monitor"}, {"PV-430", "Reference Monitor"},
    {"PV10/", "Tessel BootStrap"},   {"PV4/", "Tessel BootStrap"},
};
const char* const kProducts[] = {"PV-310", "PV-3210", "PV-430"};
} // namespace

VOK_PLUGIN(TTesselFrm, kUnits, kProducts)
