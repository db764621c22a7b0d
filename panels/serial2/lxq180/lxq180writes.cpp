/*
 * Builds the command lines the LX-180 panel queues for its setup controls and brings typed numbers
 * into each field's range. The packing commands fold per-channel or per-pair choices into one hex
 * or decimal value. The level and time writers both pass through ClampedValue, with LevelRange and
 * TimeRange choosing the bounds from the full scale or from the firmware parsed in lxq180status.
 */
#include "lxq180writes.h"

namespace Lxq180 {

QString DisableCommand(const std::array<bool, 8>& disabled)
{
    int bits = 0;
    // Channel n (1 to 8) is bit n-1: channels 1 and 8 disabled give 0x81 and "DIS:81".
    for (int n = 0; n < 8; ++n)
        if (disabled[n])
            bits |= 1 << n;
    // Width 2 with "0" fill keeps two digits even for nothing disabled ("DIS:00"); toUpper turns
    // hex letters to capitals.
    return QStringLiteral("DIS:%1").arg(bits, 2, 16, QLatin1Char('0')).toUpper();
}

QString OutputFormatCommand(const std::array<int, 4>& formats)
{
    int bits = 0;
    for (int p = 0; p < 4; ++p)
        if (formats[p] == 1)
            bits |= 1 << p;
    return QStringLiteral("OPF:%1").arg(bits, 1, 16).toUpper();
}

QString SettingCommand(Setting setting, int index)
{
    // A Setting the switch does not match would leave the empty word and send only the index.
    const char* word = "";
    switch (setting) {
    case Setting::SwitchMode: word = "SMD:"; break;
    case Setting::InputSelector: word = "ISL:"; break;
    case Setting::SampleRate: word = "SAR:"; break;
    case Setting::SyncMode: word = "SYM:"; break;
    case Setting::SyncFrom: word = "SYF:"; break;
    case Setting::RemoteStartPair: word = "RSC:"; break;
    case Setting::Link: word = "LNK:"; break;
    }
    // The index goes out in plain decimal, e.g. Link with index 4 gives "LNK:4".
    return QLatin1String(word) + QString::number(index);
}

QString OptionCommand(Option option, bool ticked)
{
    const char* word = "";
    switch (option) {
    case Option::Multichannel: word = "STE:"; break;
    case Option::RemoteStartLatched: word = "RES:"; break;
    case Option::LossOfLockCritical: word = "LLK:"; break;
    }
    return QLatin1String(word) + (ticked ? QLatin1Char('1') : QLatin1Char('0'));
}

std::optional<QString> SelectPanelCommand(int panel, bool slaveSwitchMode, bool remote)
{
    // The SLAVE-under-remote block is tested first; a panel outside 1 to 4 also sends nothing.
    if ((slaveSwitchMode && remote) || panel < 1 || panel > 4)
        return std::nullopt;
    return QStringLiteral("LKS:%1").arg(PanelTag(panel));
}

QString ChannelStatusCommand(ChannelStatus kind, const std::array<int, 4>& indices)
{
    int byte = 0;
    for (int p = 0; p < 4; ++p)
        byte |= (indices[p] & 3) << (2 * p);
    return QLatin1String(kind == ChannelStatus::BitDepths ? "CSB:" : "CSC:") + QString::number(byte);
}

Range LevelRange(std::optional<int> fullScale)
{
    // An absent full scale and any index other than 1 or 2 both take the 24 dBFS range, 39 to 84.
    switch (fullScale.value_or(0)) {
    case 1: return {33, 78};
    case 2: return {27, 72};
    default: return {39, 84};
    }
}

std::optional<int> ClampedValue(const QString& text, Range range)
{
    // Empty text sends the lower bound rather than nothing.
    if (text.isEmpty())
        return range.lower;
    qint64 v = 0;
    for (QChar c : text) {
        // Every character is checked even after v stops growing, so "9x" still gives nullopt.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Anything past the upper bound is the upper bound; stop growing.
        if (v <= range.upper)
            v = v * 10 + (c.unicode() - '0');
    }
    if (v < range.lower)
        return range.lower;
    if (v > range.upper)
        return range.upper;
    return int(v);
}

std::optional<QString> LevelCommand(const QString& levelText, std::optional<int> fullScale)
{
    const auto v = ClampedValue(levelText, LevelRange(fullScale));
    if (!v)
        return std::nullopt;
    // Every level range starts at 27 or above, so two digits always suffice; "5" in the 24 dBFS
    // range gives "DTL:39".
    return QStringLiteral("DTL:%1").arg(*v, 2, 10, QLatin1Char('0'));
}

FullScaleWrite FullScaleCommands(int fullScale, const QString& levelText)
{
    const Range range = LevelRange(fullScale);
    // Unlike LevelCommand, a level that is no number still goes out, at the lower bound: full
    // scale 2 with "80" gives "FSC:2" then "DTL:72".
    const int level = ClampedValue(levelText, range).value_or(range.lower);
    FullScaleWrite w;
    w.level = QStringLiteral("%1").arg(level, 2, 10, QLatin1Char('0'));
    w.commands << QStringLiteral("FSC:%1").arg(fullScale) << QStringLiteral("DTL:") + w.level;
    return w;
}

Range TimeRange(TimeField field, const Firmware& fw)
{
    // Major 0, and 1.113 or below, keep 2 as the default time's lower bound.
    const bool fromZero = fw.major == 2 || (fw.major == 1 && fw.minor >= 114);
    if (field == TimeField::Default && fromZero)
        return {0, 252};
    return {2, 252};
}

std::optional<QString> TimeText(const QString& text, TimeField field, const Firmware& fw)
{
    const auto v = ClampedValue(text, TimeRange(field, fw));
    if (!v)
        return std::nullopt;
    // Three digits with leading zeros: "7" gives "007", and "1" for any field with lower bound 2
    // is raised to "002".
    return QStringLiteral("%1").arg(*v, 3, 10, QLatin1Char('0'));
}

std::optional<QString> TimeCommand(const QString& text, TimeField field, const Firmware& fw)
{
    const auto t = TimeText(text, field, fw);
    if (!t)
        return std::nullopt;
    static const char* const words[] = {"DTT:", "DFT:", "ORT:", "RET:"};
    // The table follows TimeField's values 0 to 3, so the field indexes it directly.
    return QLatin1String(words[int(field)]) + *t;
}

QString BaudWord(int index)
{
    static const char* const words[] = {"B96:", "B19:", "B38:", "B57:", "B11:"};
    // An index outside 0 to 4 falls back to the 19200 word instead of reading past the table.
    if (index < 0 || index > 4)
        return QStringLiteral("B19:");
    return QLatin1String(words[index]);
}

} // namespace Lxq180
