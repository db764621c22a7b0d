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

namespace LxFamily {

EnginePolicy Policy(const QString& modelId);
UploadParams Upload(const QString& firmwarePrefix);

} // namespace LxFamily
