// The plug-in the update tests replace: built twice, as edition 1 (file
// version 1.0.2) and edition 2 (1.0.10), each naming its edition in its
// first product so a test can tell which code is loaded.
#include "fixturepanel.h"
#include "framework/tdevice/vokplugin.h"

#ifndef GAMMA_EDITION
#error GAMMA_EDITION must name the edition
#endif

namespace {
const VokUnit kUnits[] = {
    {"LX-GAMMA", "Gamma Unit"},
};
const char* const kProducts[] = {"GAMMA " GAMMA_EDITION, "GAMMA Rack", "GAMMA Desk"};
} // namespace

VOK_PLUGIN(TFixturePanel, kUnits, kProducts)
