#pragma once
// What the TESSEL panel reads out of its unit's replies, without any widget:
// the hexadecimal and firmware-number readings, the Dolby programme
// configurations behind an input code, the fields of the status reply, the
// source row's layout and the bank and source names with their file.
#include <QString>
#include <QStringList>

#include <array>

class IniDocument;

namespace tessel {

// Hexadecimal, most significant digit first; only "0".."9" and "A".."F"
// have values, any other character adds 0 but keeps its place; "" gives 0.
int HexToInt(const QString& text);
// The characters from position pos (counted from 1) on, count of them, read
// as HexToInt reads them; characters beyond the text read as 0.
int HexAt(const QString& text, int pos, int count = 1);
// A character at position pos (from 1), or a NUL when the text is shorter.
QChar CharAt(const QString& text, int pos);
// The firmware number of a version text: the first character times 100 plus
// the third and fourth as a decimal number ("2.15" gives 215, "N/A" 0); a
// character that is not a digit counts 0.
int FirmwareNumber(const QString& version);

// What a Dolby input code holds: its format, its channel or programme
// configuration, the channel and programme names and which channels carry
// audio. One record is reused from code to code: a field a code does not
// write keeps what it held.
struct DolbyProgramInfo {
    QString FormatName;
    QString ConfigName;
    std::array<QString, 8> ChannelNames;
    std::array<QString, 8> ProgramNames;
    int ChannelCount = 0;
    int ChannelMask = 0;
    int ProgramCount = 0;
    int DataType = 0;
    int ConfigCode = 0;
};

// Fills info from an input code 0..255.
void ShowDolbyPrograms(int code, DolbyProgramInfo& info);

// The fields of a status reply ("SRQ:"), as the unit reports them.
struct StatusFields {
    int bank = 0;          // 1..6, 0: none
    int source = 0;        // 1..10
    int rightSource = 0;   // 1..10
    int mod1 = 0;          // bit 0 dim, 1 left cut, 2 right cut, 3 programmes lit (Dolby)
    int mod2 = 0;          // bit 0 mono, 1 phase invert, 2 M+S, 3 channels lit (Dolby)
    bool dolby = false;    // character 14 is "D"
    int inputCode = 0;     // read only on a Dolby input
    int programme = 0;
    bool hasProfiles = false;   // the RF and line mode profiles were read
    int rfProfile = 0;
    int lineProfile = 0;
};
// profiles: the unit's firmware reports the two profiles (number 200 on).
StatusFields ParseStatus(const QString& reply, bool profiles);

// The selection and names of the six banks.
struct BankRecord {
    QString name;
    bool active = false;
    std::array<QString, 10> sources;
    std::array<QString, 10> rightSources;
};
using BankRecords = std::array<BankRecord, 6>;

// The default names: banks "A", "B", "ExA".."ExD", sources "1".."10".
void DefaultNames(BankRecords& banks);
// The names from a names document, each missing value by its default.
void ReadNames(const IniDocument& doc, BankRecords& banks);
// Writes the 126 names in their order: per bank its "Banks" key, then its
// ten source and ten right-source keys in "Sources".
void WriteNames(IniDocument& doc, const BankRecords& banks);
// The names file of a unit in the per-user data folder, or empty when the
// serial number is no plain one (1 to 16 letters and digits) or the file
// would not lie in that folder itself.
QString NamesFilePath(const QString& serial);

// The source row as the layout shows it.
struct SourceRow {
    enum Kind { Normal, Programmes, Channels };
    Kind kind = Normal;
    int count = 0;                     // visible source labels
    bool rightRow = false;             // the right-hand row and its caption shown
    QString caption;                   // the row's caption
    int captionLeft = 212;
    int captionWidth = 133;
    std::array<QString, 10> texts;     // captions of source labels 1..10
    std::array<bool, 10> enabled{};    // per label: enabled, black (else grey)
    std::array<bool, 10> rightVisible{};
};
struct LayoutInput {
    const BankRecords* banks = nullptr;
    std::array<int, 6> counts{};       // sources per bank, from the identity reply
    int highlightedBank = 0;           // 1..6, the first highlighted; 0 none
    bool model430 = false;
    bool dolbyInput = false;
    bool programsView = false;
    bool channelsView = false;
    const DolbyProgramInfo* dolby = nullptr;
};
SourceRow LayoutSources(const LayoutInput& in);
// The current bank: the last active record, 0 when none is.
int CurrentBank(const BankRecords& banks);

} // namespace tessel
