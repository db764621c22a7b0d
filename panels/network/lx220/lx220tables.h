#pragma once
// The LX-220's fixed source names: the sixteen de-embedded channels that
// feed the encoder inputs and the twenty-seven sources an embedder channel
// can take. One copy per process, shared by every LX-220 panel; the list
// item index is the unit's source code.
#include <QStringList>

namespace Lx220Tables {
// "De-embedder G1C1" .. "De-embedder G4C4", group-major (codes 0..15).
const QStringList& DeembedderSourceNames();
// The sixteen de-embedder names, "External Input C1" .. "C8" (16..23),
// "Dolby Enc. C1" (24), "Dolby Enc. C2" (25), "Silence" (26).
const QStringList& EmbedSourceNames();
// The labels of encoder inputs 1..8 for program configuration 0..23; empty
// for any other code.
QStringList ProgramChannelLabels(int pgmCfg);
} // namespace Lx220Tables
