/*
 * Turns the unit's reply lines into what the panel shows: call states with their colours and key
 * captions, status codes, dump lines, firmware versions, dialable numbers and call times. Each
 * function works only on its arguments and keeps no state.
 */
#include "panels/hvk31/hvk31logic.h"

#include <QLocale>

namespace Hvk31 {

namespace {
// Colours are written as 0xBBGGRR, so kRed holds its red in the low byte.
constexpr quint32 kSlate = 0xCC6666;
constexpr quint32 kYellow = 0x00FFFF;
constexpr quint32 kLime = 0x00FF00;
constexpr quint32 kRed = 0x0000FF;

bool allDigits(const QString& text)
{
    // Empty text is no number. A line of only five characters still yields a one-digit code:
    // "STA:1" gives "1".
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}
} // namespace

CallState CallStateOf(int code)
{
    switch (code) {
    case 1: return {QStringLiteral("INITIALISATION"), kSlate, true, QString(), CallState::TimerUnchanged};
    case 2: return {QStringLiteral("ON HOOK"), kSlate, true, QStringLiteral("Dial"), CallState::TimerStop};
    case 3: return {QStringLiteral("RINGING"), kYellow, false, QStringLiteral("Answer"), CallState::TimerUnchanged};
    case 4: return {QStringLiteral("CALL CONNECTED"), kLime, false, QStringLiteral("Drop"), CallState::TimerStart};
    case 5: return {QStringLiteral("SETTINGS MODE"), kSlate, true, QString(), CallState::TimerUnchanged};
    case 6: return {QStringLiteral("UPDATING CODE"), kSlate, true, QString(), CallState::TimerUnchanged};
    case 80: return {QStringLiteral("BOOTSTRAP MODE"), kSlate, true, QString(), CallState::TimerUnchanged};
    // Every other number, such as 0 or 7 to 79, shows "UNKNOWN" on red.
    default: return {QStringLiteral("UNKNOWN"), kRed, true, QString(), CallState::TimerUnchanged};
    }
}

bool StatusCodeOf(const QString& line, QString& code, int& number)
{
    // Position 4 is the first character after "STA:", so "STA:04" gives the code "04", number 4,
    // which is CALL CONNECTED.
    code = line.mid(4, 2);
    if (!allDigits(code)) return false;
    number = code.toInt();
    return true;
}

QString CssColour(quint32 bgr)
{
    // kSlate 0xCC6666 gives r 0x66, g 0x66 and b 0xCC, which becomes "#6666cc".
    const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

DumpLine ParseDumpLine(const QString& line)
{
    DumpLine d;
    if (!line.startsWith(u'P') || line.size() != 9) return d;
    d.isDumpLine = true;
    const QString digits = line.mid(1, 3);
    // A "P" line whose index is not three digits still counts as a dump line, but keeps index -1
    // and stored false.
    if (!allDigits(digits)) return d;
    d.index = digits.toInt();
    // The separator and the four value characters are not checked here.
    d.value = line.mid(5, 4);
    // Indexes from 260 to 999 are dump lines that are not stored; 255 is both stored and last.
    d.stored = d.index < kParamRecords;
    d.last = d.index == kLastDumpIndex;
    return d;
}

float FirmwareVersionOf(const QString& line)
{
    // "VER:V1.45" yields "1.45". A text with blanks around it, such as "VER:1.4 ", differs from
    // its trimmed form and gives 0.
    const QString text = line.size() > 4 && line.at(4) == u'V' ? line.mid(5, 4) : line.mid(4, 4);
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || text.trimmed() != text) return 0.0f;
    return float(v + 0.0005);
}

bool IsDialNumber(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && c != u'*' && c != u'#' && c != u',' && c != u'+') return false;
    }
    return true;
}

QString CallTimeText(qint64 elapsedMs)
{
    constexpr qint64 kDay = 24LL * 3600 * 1000;
    // The double modulo keeps negative times inside one day: -1000 ms becomes 86399 s, "23:59:59",
    // and 90061000 ms becomes "01:01:01".
    qint64 s = ((elapsedMs % kDay) + kDay) % kDay / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Hvk31
