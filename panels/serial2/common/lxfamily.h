#pragma once
// The values the LX-170, LX-140 and LX-150 panels share: their units speak
// the same engine dialect (250/4000/100 ms, the chain "UID:", "VER:",
// "SER:", "BSV:" without "FPL:", the polls "SRQ:" then "FPS:") and take
// firmware the same way (no USB question, 2 ms after every line, every line
// logged, a second "ACK:" to "DWN:" ends the stream as failed, the unit is
// identified again after the stream). Each panel gives its model and its
// firmware-file prefix.
#include "link/deviceengine.h"
#include "link/lineupload.h"

#include <QString>

class QTabWidget;
class QFont;

namespace LxFamily {

EnginePolicy Policy(const QString& modelId);
UploadParams Upload(const QString& firmwarePrefix);

// The link-state sentence of state 0 to 5; empty for any other.
QString CommStateText(int state);

// The page tabs in the skin's colours, the chosen one merging with its page,
// in the form's font.
void StylePageTabs(QTabWidget* pages, const QFont& font);

} // namespace LxFamily
