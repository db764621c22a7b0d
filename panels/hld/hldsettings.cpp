/*
 * Builds the unit's setting commands from the panel's values, packs and unpacks the options byte,
 * and turns error replies into numbers and texts.
 */
#include "panels/hld/hldsettings.h"

QString MonitorCommand(int mask, bool muteLocked, bool muted)
{
    // Bits 4 to 6 make one digit and bits 0 to 3 one hex digit; mask 0x25, unlocked and muted,
    // gives "MON:=25_02".
    const int high = (mask >> 4) & 0x07;
    const int low = mask & 0x0F;
    return QStringLiteral("MON:=") + QChar(u'0' + high) + QString::number(low, 16).toUpper() + QStringLiteral("_0")
           + QChar(u'0' + (muteLocked ? 1 : 0) + (muted ? 2 : 0));
}

QString ControlCommand(int controlSelect)
{
    switch (controlSelect) {
    case 2: return QStringLiteral("CTL:=02");
    case 4: return QStringLiteral("CTL:=04");
    case 8: return QStringLiteral("CTL:=08");
    case 16: return QStringLiteral("CTL:=10");
    default: return QStringLiteral("CTL:=01");
    }
}

QString PowerOnDelayCommand(int delay)
{
    // Only the last two decimal digits stay: 105 gives "POD:=05".
    return QStringLiteral("POD:=%1").arg(delay % 100, 2, 10, QLatin1Char('0'));
}

int OptionsByte(const HldOptions& o, bool muteLocked)
{
    int b = 0;
    switch (o.SourceSelectMode) {
    // Mode 0, unlocked, mic post-fader and routing 1 gives 3|0x04|0x10|0x20 = 0x37.
    case 0: b = 3; break;
    case 1: b = 2; break;
    default: b = 0; break;
    }
    if (!muteLocked) b |= 0x04;
    if (o.SourcePostFader) b |= 0x08;
    if (o.MicPostFader) b |= 0x10;
    if (o.MicRouting == 1) b |= 0x20;
    if (o.MicRouting == 2) b |= 0x40;
    if (o.MicAutoMute) b |= 0x80;
    return b;
}

QString OptionsCommand(const HldOptions& o, bool muteLocked, bool muted)
{
    // %1 is filled and upper-cased before %2: 0x37 unmuted gives "OPT:=37_0".
    return QStringLiteral("OPT:=%1_%2")
        .arg(OptionsByte(o, muteLocked), 2, 16, QLatin1Char('0'))
        .toUpper()
        .arg(muted ? 1 : 0);
}

void ApplyOptionsByte(int b, HldOptions& o, bool& muteLocked)
{
    switch (b & 0x03) {
    case 0: o.SourceSelectMode = 2; break;
    case 2: o.SourceSelectMode = 1; break;
    case 3: o.SourceSelectMode = 0; break;
    default: break;
    }
    const int routing = (b >> 5) & 0x03;
    if (routing < 3) o.MicRouting = routing;
    o.MicPostFader = b & 0x10;
    o.SourcePostFader = b & 0x08;
    o.MicAutoMute = b & 0x80;
    muteLocked = !(b & 0x04);
}

int ToggleMonitorSource(int mask, int bit, bool interlock)
{
    const int toggled = mask ^ bit;
    // With interlock, a click while another source is on selects this one alone (mask 0x05, bit
    // 0x02 gives 0x02); otherwise the bit toggles (0x07).
    if (interlock && (mask & ~bit)) return bit;
    return toggled;
}

QString DeviceErrorText(int n)
{
    switch (n) {
    case 1: return QStringLiteral("1 - Bad Command Received");
    case 2: return QStringLiteral("2 - Bad Parameter Received");
    case 4: return QStringLiteral("4 - Parameter Out of Range");
    case 5: return QStringLiteral("5 - Wrong Mode: Set Dip2 to allow Programming");
    case 6: return QStringLiteral("6 - Cannot Write Serial Number");
    case 129: return QStringLiteral("Cannot Capture Button Code - retry Modulation");
    case 130: return QStringLiteral("Cannot Capture Protocol - retry Modulation");
    case 131: return QStringLiteral("Cancelled Learn - Wait for Monitor Timeout");
    case 132: return QStringLiteral("Timeout from Learn Mode");
    default: return QStringLiteral("Err:%1 Unknown Error").arg(n);
    }
}

int ReplyErrorNumber(const QString& text)
{
    int n = 0;
    for (QChar c : text.left(3)) {
        // Spaces are skipped: " 5" reads 5, "1 2" reads 12, and an empty text reads 0.
        if (c == QLatin1Char(' ')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}
