#pragma once
// The LX-210 library's fixed channel names: the decoder channels 1 to 8 by
// Dolby E program configuration, by Dolby Digital audio coding mode and for
// PCM, and the sixteen de-embedded channels. One copy per library, shared by
// every LX-210 panel; the source lists and level captions take a row.
#include <QString>
#include <QStringList>

namespace Lx210Labels {
// Program configuration codes 0 to 23; an empty list for any other code.
QStringList ProgramChannelLabels(int pgmCfg);
// Audio coding modes 0 to 7, label 4 from the LFE flag; empty for any other.
QStringList AcmodChannelLabels(int acmod, bool lfe);
QStringList PcmChannelLabels();
// "De-embed G1C1" .. "De-embed G4C4", group-major.
QStringList DeembedSourceNames();
} // namespace Lx210Labels
