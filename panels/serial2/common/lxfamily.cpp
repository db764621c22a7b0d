#include "panels/serial2/common/lxfamily.h"

#include "panels/shell/serialpanel.h"

namespace LxFamily {

EnginePolicy Policy(const QString& modelId)
{
    EnginePolicy p = TSerialPanel::StandardPolicy(modelId);
    // The settings are polled with the status; the chain ends at "BSV:".
    p.PollWords.append(QStringLiteral("FPS:"));
    p.PollLogWords.append(QStringLiteral("FPS:"));
    p.StatusPrefixes.append(QStringLiteral("FPS:"));
    return p;
}

UploadParams Upload(const QString& firmwarePrefix)
{
    // 2 ms after every line, asked about no USB adaptor; every line logged.
    // A second "ACK:" to "DWN:" mid-stream means the unit lost its place,
    // and the unit restarts after the stream: identify it again.
    UploadParams u{firmwarePrefix, QStringLiteral("DWN"), 2, 2};
    u.AskUsbAdaptor = false;
    u.LogLines = true;
    u.AckStopsStream = true;
    u.ForgetIdentity = true;
    return u;
}

} // namespace LxFamily
