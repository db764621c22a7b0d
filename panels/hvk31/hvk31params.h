#pragma once
// The HVK-31's parameter table apart from any widget: the records (as the
// unit has them and as edited), the telephone-interface (TI) and
// disconnect-tone (DT) banks, the register bit names, what each settings
// control shows for a value and what it writes back, the description file
// that names the list items, and the safe forms a value or set name must have
// before it goes to the unit.
#include "panels/hvk31/hvk31logic.h"

#include <QString>
#include <QStringList>

#include <array>

namespace Hvk31 {

// ---------------------------------------------------------------- records and banks

// One parameter: four hex digits as the unit has it (read or last written)
// and as the pages hold it; the captions of bits D0..D7 for registers.
struct ParamRecord {
    QString DeviceValue;
    QString EditedValue;
    std::array<QString, 8> BitNames{};
    bool changed() const { return DeviceValue != EditedValue; }
};
using ParamTable = std::array<ParamRecord, kParamRecords>;

// Parameters that travel to and from the unit.
inline constexpr int kFirstParam = 1;
inline constexpr int kLastParam = 255;
inline constexpr int kUserSets = 6;

// Seven TI banks of 25 from 25 (0 = current settings, 1..6 = user sets), six
// DT banks of 8 from 200 (bank s = user DT set s + 1).
inline constexpr int kTiBase = 25;
inline constexpr int kTiBankSize = 25;
inline constexpr int kTiBanks = 7;
inline constexpr int kDtBase = 200;
inline constexpr int kDtBankSize = 8;
inline constexpr int kDtBanks = 6;
inline int TiParam(int bank, int offset) { return kTiBase + kTiBankSize * bank + offset; }
inline int DtParam(int bank, int offset) { return kDtBase + kDtBankSize * bank + offset; }

// Register parameters are TI +3 .. +12: registers 16, 17, 18, 22, 23, 24,
// 26, 30, 31 and 59.
inline constexpr int kFirstRegisterOffset = 3;
inline constexpr int kRegisters = 10;
QStringList RegisterItems();                          // "Register 16" .. "Register 59"
// The captions of bits D7..D0 of register position 0..9 ("-": no function).
std::array<QString, 8> RegisterBitNamesD7toD0(int position);
// Every parameter 28..187 gets "-" for all bits, then the register
// parameters of every TI bank the names of their bits (BitNames D0 first).
void SetRegisterBitNames(ParamTable& table);

// The unit saved its current TI settings as user set n (1..6): both texts
// of parameters 25..49 go to the bank of set n. Other sets stay.
void CopyToUserSet(ParamTable& table, int set);

// ---------------------------------------------------------------- safe forms

// A value goes to the unit only as exactly four hex digits.
bool IsWireValue(const QString& value);
// A set name goes to the unit only as at most 15 printable ASCII characters.
inline constexpr int kSetNameLength = 15;
bool IsWireSetName(const QString& name);
// Any character below a blank, or DEL: such a text never goes out.
bool HoldsControlCharacter(const QString& text);

// The direct write lines (without their line end).
QString WriteParamLine(int number, const QString& value);   // "WRP:003=0018"
QString WriteSetNameLine(int set, const QString& name);      // "WUN:2=Talk"

// ---------------------------------------------------------------- description lists

// The item lists the settings pages take from the description file.
struct DescriptionLists {
    QStringList dtmf;        // position = DTMF code
    QStringList dtypes;      // "[code] text", sorted by code
    QStringList dtfreqs;     // position = bit of DT +0
    QStringList countries;   // "[code] text", sorted by code; 121..126 the user sets
};

// The code of an item "[code] ...": the text from its second character up
// to its first "]" as a decimal number; false when there is none.
bool ItemCode(const QString& item, int& code);
// The sort rule of the country and disconnect-type lists: smaller code
// first; an item without a readable code compares equal to everything.
int CompareIndexedItems(const QString& a, const QString& b);
// Sorts by CompareIndexedItems; safe with the items that compare equal to
// everything (an insertion sort: equal items keep their order).
void SortIndexedItems(QStringList& items);
// A version section: its whole name is a decimal number ("1.45", not "1.4a").
bool IsVersionSection(const QString& name, double& version);

// Builds the four lists from the description file: each base section's keys
// prefix1, prefix2, ... up to the first missing number; the six user-set
// country items; then the version sections up to the firmware version in
// text order (case ignored), keys in file order; then the country and
// disconnect-type lists sorted by code. A version-section DTMF item is taken
// only when the product is not the HVK-31X and the item is not "line connect".
DescriptionLists LoadDescriptionLists(const QString& path, float firmwareVersion, const QString& product,
                                      const std::array<QString, 7>& setNames);

// ---------------------------------------------------------------- display: value -> controls

// Parameter 1: the country item to select (-1: none) and the modified mark.
int CountryIndexOf(const QStringList& items, int value, bool& modified);
// TI +0: the first item whose code text equals the value's decimal text.
int DisconnectTypeIndexOf(const QStringList& items, int value);
// Parameter 4: the item of cbCalibReg (0 "None" for any other value).
int CalibrationIndexOf(int value);
// Parameter 6: check boxes 1..10 (index 0 = cbJumper1).
inline constexpr std::array<int, 10> kJumperTags{{1, 2, 3, 4, 8, 12, 16, 32, 64, 128}};
std::array<bool, 10> JumpersOf(int value);
// TI +1: table, entry and set item positions (set may be past its list).
struct HybridSelect {
    int table = 0, entry = 0, set = 0;
};
HybridSelect HybridSelectOf(int value);
// TI +15 / +16: the gain a spin box shows.
int GainOf(int value);
// TI +18 / +19: items of the adaption lists (-1 or past the list: none).
int AdaptionDifferentialIndexOf(int value);
int AdaptionResponseIndexOf(int value);
// DT +0: tone type item (-1 none, 0 "Cadence", 1 "Continuous"), whether the
// second pattern is a success time, and the tone items checked. Only bits
// 0..6 name items, and only items the list has.
struct ToneDisplay {
    int type = -1;
    bool successTime = false;
    QList<int> checked;
};
ToneDisplay ToneDisplayOf(int value, int itemCount);
// DT +1 / +2: the high and low halves of a pattern text.
QString PatternHigh(const QString& text);
QString PatternLow(const QString& text);
// Register value -> "1"/"0" for D7..D0.
std::array<QString, 8> RegisterBitsOf(int value);

// ---------------------------------------------------------------- handlers: controls -> EditedValue

// The edit text left-padded with "0" to four characters, then its first four.
QString PaddedToFour(const QString& text);
// A cadence half: left-padded with "0" to two, then its first two.
QString PaddedToTwo(const QString& text);
QString PatternValue(const QString& high, const QString& low);
// Parameter 2 from the DTMF position and the divert relay box.
int DtmfValue(int position, bool divertRelay);
// Parameter 4 from the cbCalibReg item.
int CalibrationValue(int index);
// Parameter 6: the jumper exclusion rule after box clicked (0..9) changed,
// then the sum of the checked boxes' tags.
int JumperClick(std::array<bool, 10>& checks, int clicked);
int MeterValue(int top, int bottom, int secondary);
int HybridSelectValue(int table, int entry, int set);
int GainValue(int gain);
int AdaptionDifferentialValue(int position);
int AdaptionResponseValue(int position);
int Page3Value(bool reversePolarity, bool lineHoldOverride, bool lowerNoiseGate);
// DT +0: at most two tone items stay checked (the lowest go first); the
// value carries them and the tone type (-1 none).
int ToneRule(QList<int>& checked, int type);
// Register value from the eight bit edits D7..D0 ("1" counts, anything else 0).
int RegisterValueOf(const std::array<QString, 8>& bitsD7toD0);
// A user set name as stored: leading and trailing blanks removed.
QString SetNameValue(const QString& text);

} // namespace Hvk31
