// The LX290 plug-in: ten SDI embedder and de-embedder models, one panel.
#include "framework/tdevice/vokplugin.h"
#include "panels/network/lx290/lx290.h"

namespace {
const VokUnit kUnits[] = {
    {"LX-264", "SDI Digital EMDE"},     {"LX-268", "SDI Digital EMDE"},     {"LX-262", "SDI Digital EMDE"},
    {"LX-260", "SDI Digital EMDE"},     {"LX-250", "SDI Analogue EMDE"},    {"LX-244", "SDI Analogue De-emb."},
    {"LX-240", "SDI Analogue De-emb."}, {"LX-234", "SDI Analogue Embed."}, {"LX-230", "SDI Analogue Embed."},
    {"LX-290", "SDI Base board"},
};
// The product names are the unit IDs.
const char* const kProducts[] = {"LX-264", "LX-268", "LX-262", "LX-260", "LX-250",
                                 "LX-244", "LX-240", "LX-234", "LX-230", "LX-290"};
} // namespace

VOK_PLUGIN(TLX290EFrm, kUnits, kProducts)
