// The TESSELVQ plug-in: the TESSEL-VQ reference meters. The panel drives two
// further models (PV-370, PV-380) that the launcher does not offer.
#include "framework/tdevice/vokplugin.h"
#include "panels/serial2/tesselvq/tesselvq.h"

namespace {
const VokUnit kUnits[] = {{"PV-VQ", "Tessel Meter"}, {"PV-350", "Tessel Meter"},
                          {"PV-340", "Tessel Meter"}, {"PV-360", "Tessel Meter"}};
const char* const kProducts[] = {"PV-VQ", "PV-350", "PV-340", "PV-360"};
} // namespace

VOK_PLUGIN(TTESSELVQFrm, kUnits, kProducts)
