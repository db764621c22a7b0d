/*
 * Decodes the LX-180's "SRQ:" and "CHS:" reply lines column by column into Status and ChannelGroup
 * values. It also turns link bytes, lamp codes and channel-status bytes into what the panel shows.
 * The readers At, Digit, Hex, Octet, Flag and Text take a 1-based column and give no value, or
 * empty text, when the reply is short or holds the wrong characters, so one bad field never stops
 * the rest. The firmware read by ParseFirmware picks a Layout through LayoutFor. That layout
 * decides where DecodeSrq looks for the end mark and the channel-status fields, and whether
 * DecodeChs checks each group's ";".
 */
#include "lxq180status.h"

namespace Lxq180 {

namespace {

// The character at column col (from 1), or a null character past the end.
QChar At(const QString& line, int col)
{
    // Columns count from 1, so column 1 is index 0; column 0, a negative column or one past the
    // end gives the null character, which no field reader accepts.
    return col >= 1 && col <= line.size() ? line.at(col - 1) : QChar();
}

// A one-digit decimal field within [0, max]; no value otherwise.
std::optional<int> Digit(const QString& line, int col, int max = 9)
{
    const QChar c = At(line, col);
    // Only ASCII digits pass, and the max test comes after, so "7" in a field with max 2 gives no
    // value rather than 2.
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return std::nullopt;
    const int v = c.unicode() - '0';
    return v <= max ? std::optional<int>(v) : std::nullopt;
}

// The value of one hexadecimal digit in either case, or -1 for anything else, including the null
// character At gives past the end.
int HexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

// width hexadecimal digits from column col; no value unless all are digits.
std::optional<int> Hex(const QString& line, int col, int width)
{
    int v = 0;
    // Digits accumulate most significant first: "3F" at width 2 gives 3, then 3*16+15 = 63; a
    // short reply stops at the first missing column.
    for (int i = 0; i < width; ++i) {
        const int d = HexValue(At(line, col + i));
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// Three decimal digits from column col within [0, 255].
std::optional<int> Octet(const QString& line, int col)
{
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        const auto d = Digit(line, col + i);
        if (!d)
            return std::nullopt;
        v = v * 10 + *d;
    }
    // Three digits can reach 999, so the byte bound is checked once the loop ends: "255" gives
    // 255, "256" gives no value.
    return v <= 255 ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> Flag(const QString& line, int col)
{
    // Any digit other than 0 reads as set, so "5" is true; a non-digit gives no value rather than
    // false.
    const auto d = Digit(line, col);
    if (!d)
        return std::nullopt;
    return *d != 0;
}

// The text of a column run; empty when the reply ends before it.
QString Text(const QString& line, int col, int width)
{
    // The whole run must fit: Text(line, 12, 3) needs at least 14 characters, and a reply that
    // ends inside the run gives empty text rather than part of it.
    return line.size() >= col + width - 1 ? line.mid(col - 1, width) : QString();
}

Lamp CodeLamp(int code)
{
    // Masking to the low two bits keeps the code in 0 to 3, all of which LampFromCode maps, so the
    // dereference always has a value; higher bits are dropped, e.g. 6 gives the red lamp of code
    // 2.
    return *LampFromCode(code & 3);
}

} // namespace

std::optional<Firmware> ParseFirmware(const QString& text)
{
    // Column 3 (the dot) is not checked; "V1.143" gives major 1 and minor 1*100 + 4*10 + 3 = 143.
    const auto major = Digit(text, 2);
    const auto hundreds = Digit(text, 4);
    const auto tens = Digit(text, 5);
    const auto units = Digit(text, 6);
    if (!major || !hundreds || !tens || !units)
        return std::nullopt;
    return Firmware{*major, *hundreds * 100 + *tens * 10 + *units};
}

Layout LayoutFor(const Firmware& fw)
{
    // Every 2.x is Full; within 1.x the minor decides, so 1.142 falls through to Old and 1.143 is
    // NoReturn; any other major, 0 or 3 included, is Old.
    if (fw.major == 2)
        return Layout::Full;
    if (fw.major == 1) {
        if (fw.minor >= 500)
            return Layout::Full;
        if (fw.minor >= 143)
            return Layout::NoReturn;
    }
    return Layout::Old;
}

std::optional<Lamp> LampFromCode(int code)
{
    switch (code) {
    case 0: return Lamp{false, LampColour::White};
    case 1: return Lamp{true, LampColour::Green};
    case 2: return Lamp{true, LampColour::Red};
    case 3: return Lamp{true, LampColour::Yellow};
    default: return std::nullopt;
    }
}

int Log2Plus1(int x)
{
    switch (x) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

LinkView DecodeLink(int linkByte, int currentSetting)
{
    LinkView view;
    // The low nibble is the pair mask and the high nibble the setting code: 0x23 gives Link13,
    // lamps on, on, off, and mask 3.
    view.mask = linkByte & 0x0F;
    switch ((linkByte >> 4) & 0x0F) {
    case 0: view.setting = LinkNone; view.lamps = {false, false, false}; break;
    case 1: view.setting = Link12; view.lamps = {true, false, false}; break;
    case 2: view.setting = Link13; view.lamps = {true, true, false}; break;
    case 4: view.setting = LinkAll; view.lamps = {true, true, true}; break;
    case 8: view.setting = Link12And34; view.lamps = {true, false, true}; break;
    default: break;
    }
    // An unknown high nibble leaves setting empty, so the caller's combo index chooses the panel:
    // 0x54 with Link12And34 current has mask 4, reaches byMask and gives panel 3.
    const int setting = view.setting.value_or(currentSetting);
    const auto byMask = [&]() -> std::optional<int> {
        const int p = Log2Plus1(view.mask);
        return p ? std::optional<int>(p) : std::nullopt;
    };
    // Settings that link pair 1 outline from panel 1 whatever the mask; Link12And34 takes panel 1
    // for mask 3 and panel 3 for mask 12; LinkNone and unknown settings need a one-bit mask, so
    // mask 5 gives no panel.
    switch (setting) {
    case Link12:
    case Link13:
    case LinkAll:
        view.panel = 1;
        break;
    case Link12And34:
        if (view.mask == 3)
            view.panel = 1;
        else if (view.mask == 12)
            view.panel = 3;
        else
            view.panel = byMask();
        break;
    default:
        view.panel = byMask();
        break;
    }
    return view;
}

std::optional<std::array<bool, 4>> LinkedPanels(int setting, int panel, int mask)
{
    using A = std::array<bool, 4>;
    constexpr A p12 = {true, true, false, false};
    constexpr A p34 = {false, false, true, true};
    constexpr A p123 = {true, true, true, false};
    constexpr A only3 = {false, false, true, false};
    constexpr A only4 = {false, false, false, true};
    if (panel < 1 || panel > 4)
        return std::nullopt;
    // ownTag holds when the mask is exactly the panel's own bit, e.g. panel 3 with mask 4.
    const bool ownTag = mask == PanelTag(panel);
    switch (setting) {
    case LinkNone: {
        A a = {false, false, false, false};
        a[panel - 1] = true;
        return a;
    }
    case Link12:
        // Example: Link12 with panel 3 and mask 4 is its own tag and outlines only panel 3; panel
        // 1 or 2 with its own tag outlines both 1 and 2.
        if (ownTag)
            return panel <= 2 ? p12 : panel == 3 ? only3 : only4;
        // Without its own tag the mask alone decides; any mask not listed, such as 12, changes
        // nothing.
        if (mask == 1 || mask == 2 || mask == 3)
            return p12;
        if (mask == 4)
            return only3;
        if (mask == 8)
            return only4;
        return std::nullopt;
    case Link13:
        if (ownTag)
            return panel <= 3 ? p123 : only4;
        // Link13 groups pairs 1 to 3, so mask 7 or any single one of those bits outlines 1 to 3;
        // mask 3 changes nothing here.
        if (mask == 1 || mask == 2 || mask == 4 || mask == 7)
            return p123;
        if (mask == 8)
            return only4;
        return std::nullopt;
    case LinkAll:
        // LinkAll outlines all four whatever the panel's mask.
        return A{true, true, true, true};
    case Link12And34:
        if (ownTag)
            return panel <= 2 ? p12 : p34;
        if (mask == 3)
            return p12;
        if (mask == 12)
            return p34;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::array<std::optional<int>, 4> ChannelStatusIndices(int byte)
{
    std::array<std::optional<int>, 4> out;
    for (int p = 0; p < 4; ++p) {
        // Pair p (from 0) sits in bits 2p and 2p+1: byte 0xE4 gives pair 1 index 0, pair 2 index
        // 1, pair 3 index 2, and pair 4 no value from its 3.
        const int v = (byte >> (2 * p)) & 3;
        if (v != 3)
            out[p] = v;
    }
    return out;
}

std::optional<std::array<Lamp, 2>> Status::powerLamps() const
{
    // No lamps at all when the alarm column held no digit; when present, both lamps are on and
    // only the colour carries the alarm.
    if (!powerAlarms)
        return std::nullopt;
    const auto lamp = [](bool alarm) {
        return Lamp{true, alarm ? LampColour::Red : LampColour::Green};
    };
    // Only bits 0 and 1 are tested: a value of 2 gives supply 1 green and supply 2 red.
    return std::array<Lamp, 2>{lamp(*powerAlarms & 1), lamp(*powerAlarms & 2)};
}

SrqReply DecodeSrq(const QString& line, Layout layout)
{
    SrqReply reply;
    const bool isSrq = line.startsWith(QLatin1String("SRQ:"));
    // With end marks the reply must start with the word and have ";" at column 60 (Full) or 56
    // (NoReturn); failing either is Ignored, which still accepts the line, not Rejected.
    if (HasEndMarks(layout)) {
        const int endCol = layout == Layout::Full ? 60 : 56;
        if (!isSrq || At(line, endCol) != QLatin1Char(';')) {
            reply.outcome = Outcome::Ignored;
            return reply;
        }
    } else if (!isSrq) {
        // The Old layout has no end mark to check, so only the word decides.
        return reply;  // Rejected
    }
    reply.outcome = Outcome::Drawn;
    Status& s = reply.status;
    // Each field is read on its own, so a short reply still fills every field whose columns it
    // reaches and leaves the rest empty.
    s.switchMode = Digit(line, 5, 2);
    s.inputSelector = Digit(line, 7, 1);
    s.linkByte = Hex(line, 9, 2);
    s.detectionTime = Text(line, 12, 3);
    s.detectionLevel = Text(line, 16, 2);
    s.sampleRate = Digit(line, 19, 6);
    s.syncMode = Digit(line, 21, 2);
    s.syncFrom = Digit(line, 23, 1);
    s.fullScale = Digit(line, 25, 2);
    // A non-digit leaves externalSync empty, and so does a digit above 3, through LampFromCode.
    if (const auto code = Digit(line, 27))
        s.externalSync = LampFromCode(*code);
    s.remote = Flag(line, 29);
    s.powerAlarms = Digit(line, 31);
    s.multichannel = Flag(line, 33);
    s.remoteStartLatched = Flag(line, 35);
    s.lossOfLockCritical = Flag(line, 37);
    s.remoteStartPair = Digit(line, 39, 3);
    s.defaultTime = Text(line, 41, 3);
    s.overrideTime = Text(line, 45, 3);
    if (layout == Layout::Full) {
        s.returnTime = Text(line, 49, 3);
        s.bitDepths = Octet(line, 53);
        // In Full the two status bytes are three decimal digits each at 53 and 57, ending just
        // before the ";" at 60.
        s.channelModes = Octet(line, 57);
    } else if (layout == Layout::NoReturn) {
        // The return time is not in this layout; its columns hold the bit
        // depths, read into the (hidden) return-time edit all the same.
        s.returnTime = Text(line, 49, 3);
        s.bitDepths = Octet(line, 49);
        s.channelModes = Octet(line, 53);
    }
    return reply;
}

std::array<std::optional<Lamp>, 4> ChannelGroup::presenceLamps() const
{
    std::array<std::optional<Lamp>, 4> out;
    for (int i = 0; i < 4; ++i) {
        const int code = (presence >> (2 * i)) & 3;
        // Code 0 gives no lamp, leaving that lamp as it was; codes 1 to 3 always map.
        if (code != 0)
            out[i] = LampFromCode(code);
    }
    return out;
}

Lamp ChannelGroup::modeLamp() const { return CodeLamp(mode); }
Lamp ChannelGroup::aesMainLamp() const { return CodeLamp(aes); }
// The backup AES lamp reads bits 2 and 3 of the one hex digit, the main lamp bits 0 and 1, both
// through CodeLamp's mask.
Lamp ChannelGroup::aesBackupLamp() const { return CodeLamp(aes >> 2); }

ChsReply DecodeChs(const QString& line, Layout layout)
{
    ChsReply reply;
    // Any other head leaves accepted false and no groups.
    if (!line.startsWith(QLatin1String("CHS:")))
        return reply;
    reply.accepted = true;
    // Groups start every 15 columns and each ends with its ";" at column g+14, that is 19, 34, 49
    // and 64.
    for (int g : {5, 20, 35, 50}) {
        // With end marks a missing ";" ends the parse, so later groups are not read even if well
        // formed; the Old layout tries all four positions.
        if (HasEndMarks(layout) && At(line, g + 14) != QLatin1Char(';'))
            break;
        const auto pair = Digit(line, g);
        const auto presence = Hex(line, g + 2, 2);
        const auto aes = Hex(line, g + 5, 1);
        const auto selection = Digit(line, g + 7);
        const auto mode = Digit(line, g + 9);
        const auto disable = Digit(line, g + 11);
        // A bad or short group is skipped and the loop goes on, so a reply may give fewer than
        // four groups, in reply order rather than pair order.
        if (!pair || *pair < 1 || *pair > 4 || !presence || !aes || !selection || !mode || !disable)
            continue;
        ChannelGroup group;
        group.pair = *pair;
        group.presence = *presence;
        group.aes = *aes;
        group.selection = *selection;
        group.mode = *mode;
        group.disable = *disable;
        // A missing or out-of-range output format leaves the group in place with no format; only 0
        // and 1 are read.
        group.outputFormat = Digit(line, g + 13, 1);
        reply.groups.push_back(group);
    }
    return reply;
}

} // namespace Lxq180
