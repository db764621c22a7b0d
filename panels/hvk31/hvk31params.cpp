/*
 * Converts HVK-31 parameter values into what the settings controls show, and converts control
 * states back into values. It also builds the description item lists from an INI file and gives
 * the register parameters of every TI bank their bit captions. The display helpers take a decoded
 * integer and return combo indexes, checks or texts. The handler helpers (the Value functions,
 * JumperClick and ToneRule) take control states and return the integer to store.
 * LoadDescriptionLists reads the base sections, then appends the user-set country items, then
 * reads the version sections no newer than the firmware, and finally sorts the country and
 * disconnect-type lists by their bracketed code.
 */
#include "panels/hvk31/hvk31params.h"

#include "platform/store/inifile.h"

#include <QRegularExpression>

#include <algorithm>

namespace Hvk31 {

namespace {

// Bit captions D7..D0 of registers 16, 17, 18, 22, 23, 24, 26, 30, 31, 59.
const char* const kBitNames[kRegisters][8] = {
    {"ACT2", "OHS", "ACT", "IIRE", "-", "-", "RZ", "RT"},
    {"CALZ", "MCAL", "CALD", "-", "OPE", "BTE", "ROV", "BTD"},
    {"-", "-", "-", "-", "-", "-", "RFWE", "-"},
    {"RDLY1", "RDLY0", "RMX5", "RMX4", "RMX3", "RMX2", "RMX1", "RMX0"},
    {"RDLY2", "RTO3", "RTO2", "RTO1", "RTO0", "RCC2", "RCC1", "RCC0"},
    {"RNGV", "-", "RAS5", "RAS4", "RAS3", "RAS2", "RAS1", "RAS0"},
    {"DCV1", "DCV0", "MINI1", "MINI0", "-", "-", "ILIM", "DCR"},
    {"-", "-", "-", "FULL2", "ACIM3", "ACIM2", "ACIM1", "ACIM0"},
    {"FULL", "FOH1", "FOH0", "-", "OHS2", "-", "FILT", "LVFD"},
    {"-", "SQ1", "-", "SQ0", "-", "RG1", "GCE", "-"},
};
// Same row order as kBitNames, so position r means the same register in RegisterItems, in
// RegisterBitNamesD7toD0 and at TI offset kFirstRegisterOffset + r.
const int kRegisterNumbers[kRegisters] = {16, 17, 18, 22, 23, 24, 26, 30, 31, 59};

bool isHexDigit(QChar c)
{
    // Only ASCII hex digits pass, compared per UTF-16 unit, so other digit forms fail.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The base sections and the key prefixes that fill each list.
struct Base {
    const char* section;
    const char* prefix;
    // A pointer to member lets one loop fill whichever list a row names, through lists.*b.list.
    QStringList DescriptionLists::*list;
};
// The countries row is recognised by its member pointer, not by its position, when the user-set
// items are added.
const Base kBases[] = {
    {"DTMFCodes", "DTMF", &DescriptionLists::dtmf},
    {"DTypes", "DTYPE", &DescriptionLists::dtypes},
    {"CountryCodes", "Country", &DescriptionLists::countries},
    {"DTFreqs", "DTFREQ", &DescriptionLists::dtfreqs},
};

} // namespace

// ---------------------------------------------------------------- records and banks

QStringList RegisterItems()
{
    QStringList items;
    // Ten items in kRegisterNumbers order, so a combo index equals the register position.
    for (int n : kRegisterNumbers) items << QStringLiteral("Register %1").arg(n);
    return items;
}

std::array<QString, 8> RegisterBitNamesD7toD0(int position)
{
    std::array<QString, 8> names;
    for (int i = 0; i < 8; ++i)
        names[i] = position >= 0 && position < kRegisters ? QLatin1String(kBitNames[position][i]) : QStringLiteral("-");
    return names;
}

void SetRegisterBitNames(ParamTable& table)
{
    // 28 is TiParam(0, 3) and 187 is TiParam(6, 12): the span from bank 0's first register to bank
    // 6's last. The non-register parameters between banks are cleared to "-" too.
    for (int p = 28; p <= 187; ++p) table[p].BitNames.fill(QStringLiteral("-"));
    for (int bank = 0; bank < kTiBanks; ++bank)
        for (int r = 0; r < kRegisters; ++r) {
            const auto d7 = RegisterBitNamesD7toD0(r);
            ParamRecord& rec = table[TiParam(bank, kFirstRegisterOffset + r)];
            // The row is D7 first but BitNames is D0 first, so the order reverses; for register
            // 16, BitNames[0] is "RT" and BitNames[7] is "ACT2".
            for (int bit = 0; bit < 8; ++bit) rec.BitNames[bit] = d7[7 - bit];
        }
}

void CopyToUserSet(ParamTable& table, int set)
{
    // Set 0 is the current bank itself, so only 1..kUserSets are copied; any other number does
    // nothing.
    if (set < 1 || set > kUserSets) return;
    // Offsets 0..24 of bank 0 (parameters 25..49) go to bank set, e.g. set 2 fills 75..99;
    // BitNames is left as it was.
    for (int k = 0; k < kTiBankSize; ++k) {
        const ParamRecord& from = table[TiParam(0, k)];
        ParamRecord& to = table[TiParam(set, k)];
        to.DeviceValue = from.DeviceValue;
        to.EditedValue = from.EditedValue;
    }
}

// ---------------------------------------------------------------- safe forms

bool IsWireValue(const QString& value)
{
    // Counts UTF-16 units; lower-case hex passes as well as upper.
    return value.size() == 4 && std::all_of(value.begin(), value.end(), isHexDigit);
}

bool HoldsControlCharacter(const QString& text)
{
    // Flags C0 controls and DEL only; characters at 0x80 and above are not flagged here, unlike in
    // IsWireSetName.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

bool IsWireSetName(const QString& name)
{
    // An empty name passes; the length is counted in UTF-16 units.
    return name.size() <= kSetNameLength
           && std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

QString WriteParamLine(int number, const QString& value)
{
    // The number is zero-padded to three digits (3 gives "WRP:003="), and the value is appended as
    // given, without a check here.
    return QStringLiteral("WRP:%1=").arg(number, 3, 10, QLatin1Char('0')) + value;
}

// The set number is not padded: set 2 gives "WUN:2=".
QString WriteSetNameLine(int set, const QString& name) { return QStringLiteral("WUN:%1=").arg(set) + name; }

// ---------------------------------------------------------------- description lists

bool ItemCode(const QString& item, int& code)
{
    // The first "]" anywhere counts; "[12] x" gives close 3 and text "12". A missing "]" (-1) or
    // one at index 0 fails. The opening character is skipped, not checked.
    const int close = item.indexOf(u']');
    if (close < 1) return false;
    bool ok = false;
    const int v = item.mid(1, close - 1).toInt(&ok);
    // On failure code keeps whatever the caller put in it.
    if (ok) code = v;
    return ok;
}

int CompareIndexedItems(const QString& a, const QString& b)
{
    int ca = 0, cb = 0;
    // If either code is unreadable, the pair compares equal.
    if (!ItemCode(a, ca) || !ItemCode(b, cb)) return 0;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
}

void SortIndexedItems(QStringList& items)
{
    // Insertion sort that swaps only while strictly greater, so equal items keep their order. An
    // unreadable item stops the walk: ["[5]","x","[3]"] stays unchanged, because "x" and "[3]"
    // compare equal.
    for (int i = 1; i < items.size(); ++i)
        for (int j = i; j > 0 && CompareIndexedItems(items.at(j - 1), items.at(j)) > 0; --j) items.swapItemsAt(j - 1, j);
}

bool IsVersionSection(const QString& name, double& version)
{
    // Anchored at both ends and compiled once: "1.45" matches, while "1." and ".5" do not.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(name).hasMatch()) return false;
    version = name.toDouble();
    return true;
}

DescriptionLists LoadDescriptionLists(const QString& path, float firmwareVersion, const QString& product,
                                      const std::array<QString, 7>& setNames)
{
    DescriptionLists lists;
    // Read only; the sections are walked twice, base sections first and version sections after.
    const TIniFile ini(path);
    for (const Base& b : kBases) {
        const QString section = QLatin1String(b.section);
        QStringList& list = lists.*b.list;
        // Numbers run from 1 until the first missing key, so a gap ends the list even if higher
        // numbers exist.
        for (int k = 1;; ++k) {
            const QString key = QLatin1String(b.prefix) + QString::number(k);
            if (!ini.ValueExists(section, key)) break;
            list << ini.ReadString(section, key, QString());
        }
        // Appends "[121] name" .. "[126] name" from setNames[1..6]; setNames[0] is not used.
        if (b.list == &DescriptionLists::countries)
            for (int n = 1; n <= kUserSets; ++n)
                list << QStringLiteral("[%1] ").arg(120 + n) + setNames.at(n);
    }

    QStringList sections = ini.ReadSections();
    // Plain text order, not numeric order: "1.10" sorts before "1.9". Items from the sections are
    // appended in this order.
    std::stable_sort(sections.begin(), sections.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& section : sections) {
        double version = 0;
        // Non-numeric section names and versions above the firmware are skipped; the float
        // firmware value is widened to double for the comparison.
        if (!IsVersionSection(section, version) || version > double(firmwareVersion)) continue;
        // Keys are matched by prefix, and the first matching branch wins.
        for (const QString& key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key, QString());
            if (key.startsWith(QLatin1String("DTMF"))) {
                // Kept as the unit's panels always had it: the HVK-31X lists
                // only its base DTMF items, and no model lists "line connect".
                if (product != QLatin1String("HVK-31X") && value.toLower() != QLatin1String("line connect"))
                    lists.dtmf << value;
            } else if (key.startsWith(QLatin1String("DTYPE"))) {
                lists.dtypes << value;
            } else if (key.startsWith(QLatin1String("DTFREQ"))) {
                lists.dtfreqs << value;
            } else if (key.startsWith(QLatin1String("Country"))) {
                lists.countries << value;
            }
        }
    }
    // dtmf and dtfreqs stay in file order, since their positions are the DTMF code and the DT bit.
    SortIndexedItems(lists.countries);
    SortIndexedItems(lists.dtypes);
    return lists;
}

// ---------------------------------------------------------------- display

int CountryIndexOf(const QStringList& items, int value, bool& modified)
{
    // Values above 128 set the modified mark and drop 128: 133 looks up code "5".
    modified = value > 128;
    const QString code = QString::number(modified ? value - 128 : value);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).indexOf(code) == 1) return i;
    return -1;
}

int DisconnectTypeIndexOf(const QStringList& items, int value)
{
    const QString code = QString::number(value);
    for (int i = 0; i < items.size(); ++i) {
        const int close = items.at(i).indexOf(u']');
        // Exact text comparison: "[07]" does not match value 7.
        if (close >= 1 && items.at(i).mid(1, close - 1) == code) return i;
    }
    return -1;
}

int CalibrationIndexOf(int value)
{
    // Inverse of CalibrationValue: 1, 4 and 8 map to items 1, 2 and 3.
    switch (value) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

std::array<bool, 10> JumpersOf(int value)
{
    std::array<bool, 10> checks{};
    int m = value;
    // Greedy from the largest tag down; 13 checks box 6 (tag 12) and box 1 (tag 1), and 3 checks
    // box 3 alone rather than boxes 1 and 2.
    for (int n = 9; n >= 0; --n) {
        checks[n] = m >= kJumperTags[n];
        if (checks[n]) m -= kJumperTags[n];
    }
    return checks;
}

HybridSelect HybridSelectOf(int value)
{
    HybridSelect h;
    int v = value;
    // Takes the largest t up to 14 with 16t not above v. For 43: table 2 leaves 11, entry 5 leaves
    // 1, and set is 1. Zero gives all zeros.
    for (int t = 14; t >= 1; --t)
        if (16 * t <= v) {
            h.table = t;
            v -= 16 * t;
            break;
        }
    for (int e = 7; e >= 1; --e)
        if (2 * e <= v) {
            h.entry = e;
            v -= 2 * e;
            break;
        }
    h.set = v;
    return h;
}

// Reads the byte as two's complement: 255 gives -1 and 241 gives -15; 0..12 stay as they are.
int GainOf(int value) { return value > 12 ? value - 256 : value; }

// Inverse of AdaptionDifferentialValue: 0x81 gives 6, and 24 gives 24/8-1 = 2.
int AdaptionDifferentialIndexOf(int value) { return (value & 0x80) ? value - 123 : value / 8 - 1; }

int AdaptionResponseIndexOf(int value) { return value - 1; }

ToneDisplay ToneDisplayOf(int value, int itemCount)
{
    ToneDisplay t;
    int v = value;
    // 0x8000 means Continuous with a success time; a following 0x4000 bit overrides it to Cadence.
    // With neither bit, type stays -1.
    if (v >= 0x8000) {
        t.type = 1;
        t.successTime = true;
        v -= 0x8000;
    }
    if (v >= 0x4000) {
        t.type = 0;
        t.successTime = false;
        v -= 0x4000;
    }
    // Only bits 0..6 name items; bits 7..13 are no item and check nothing.
    for (int bit = 6; bit >= 0; --bit)
        if ((v >> bit) & 1 && bit < itemCount) t.checked.prepend(bit);
    // Bits are visited from 6 down to 0 and each is prepended, so checked comes out ascending.
    return t;
}

// "1A2B" gives "1A" and "2B"; a shorter text gives shorter or empty halves.
QString PatternHigh(const QString& text) { return text.left(2); }
QString PatternLow(const QString& text) { return text.mid(2, 2); }

std::array<QString, 8> RegisterBitsOf(int value)
{
    std::array<QString, 8> bits;
    // bits[0] is D7: 0x81 gives "1" first and "1" last.
    for (int i = 0; i < 8; ++i) bits[i] = (value >> (7 - i)) & 1 ? QStringLiteral("1") : QStringLiteral("0");
    return bits;
}

// ---------------------------------------------------------------- handlers

QString PaddedToFour(const QString& text) { return text.rightJustified(4, u'0').left(4); }
// "A" becomes "0A"; "ABC" is not padded and keeps its first two, "AB".
QString PaddedToTwo(const QString& text) { return text.rightJustified(2, u'0').left(2); }
// PatternValue("F", "") gives "0F00".
QString PatternValue(const QString& high, const QString& low) { return PaddedToTwo(high) + PaddedToTwo(low); }

// The position's own bit 7 is cleared and bit 7 carries the relay: position 3 with the relay gives
// 0x83.
int DtmfValue(int position, bool divertRelay) { return (position & ~0x80) | (divertRelay ? 0x80 : 0); }

int CalibrationValue(int index)
{
    static const int values[] = {0, 1, 4, 8};
    // Item 0 and any out-of-range index give 0.
    return index >= 1 && index <= 3 ? values[index] : 0;
}

int JumperClick(std::array<bool, 10>& checks, int clicked)
{
    // Only when a box among 0..5 becomes checked are the other two of its group (0..2 or 3..5)
    // cleared. For example, with 0 and 1 checked, checking 2 leaves only 2, and the sum is 3.
    // Unchecking clears nothing, and boxes 6..9 have no group.
    if (clicked >= 0 && clicked < 6 && checks[clicked]) {
        const int first = clicked < 3 ? 0 : 3;
        for (int i = first; i < first + 3; ++i)
            if (i != clicked) checks[i] = false;
    }
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        if (checks[i]) sum += kJumperTags[i];
    return sum;
}

// Top fills bits 0-1, bottom bits 2-3 and secondary bits 4 up: 1, 2 and 5 give 1+8+80 = 89.
int MeterValue(int top, int bottom, int secondary) { return top + bottom * 4 + secondary * 16; }
// Table 2, entry 5 and set 1 give 43, which HybridSelectOf splits back the same way.
int HybridSelectValue(int table, int entry, int set) { return table * 16 + entry * 2 + set; }
// -1 becomes 255, the byte GainOf reads back as -1.
int GainValue(int gain) { return gain < 0 ? gain + 256 : gain; }
// Positions 0..5 give 8..48 in steps of 8; positions 6 and up give 129 and up, with bit 7 set.
int AdaptionDifferentialValue(int position) { return position > 5 ? position + 123 : position * 8 + 8; }
int AdaptionResponseValue(int position) { return position + 1; }

int Page3Value(bool reversePolarity, bool lineHoldOverride, bool lowerNoiseGate)
{
    // Bits 5, 6 and 7 (0x20, 0x40, 0x80), the same bits ShowParameters tests.
    return (reversePolarity ? 32 : 0) + (lineHoldOverride ? 64 : 0) + (lowerNoiseGate ? 128 : 0);
}

int ToneRule(QList<int>& checked, int type)
{
    std::sort(checked.begin(), checked.end());
    // Sorted and deduplicated, then the smallest are dropped until two remain: [1,4,6] becomes
    // [4,6]. The list is changed in place so the caller can re-sync its boxes.
    checked.erase(std::unique(checked.begin(), checked.end()), checked.end());
    while (checked.size() > 2) checked.removeFirst();
    int v = 0;
    for (int i : checked)
        if (i >= 0 && i < 16) v |= 1 << i;
    // Type 0 adds 0x4000 and type 1 adds 0x8000: [4,6] with type 0 gives 0x4050. Type -1 adds
    // nothing.
    if (type >= 0) v += type * 0x4000 + 0x4000;
    return v;
}

int RegisterValueOf(const std::array<QString, 8>& bitsD7toD0)
{
    int v = 0;
    // Only the exact text "1" sets a bit; bitsD7toD0[0] is D7.
    for (int i = 0; i < 8; ++i)
        if (bitsD7toD0[i] == QLatin1String("1")) v |= 1 << (7 - i);
    return v;
}

// trimmed() also removes tabs and other whitespace at both ends, not only blanks.
QString SetNameValue(const QString& text) { return text.trimmed(); }

} // namespace Hvk31
