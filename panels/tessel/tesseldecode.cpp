/*
 * Turns the unit's text replies and stored names into plain values for the panel. Small readers
 * pick characters and hexadecimal digits out of a reply by 1-based position, reading missing ones
 * as zero, and ParseStatus builds on them. ShowDolbyPrograms splits an input code into format and
 * configuration and fills a reused DolbyProgramInfo from two tables. LayoutSources turns that
 * record and the bank records into the source row. Names come from defaults or a names document,
 * whose path NamesFilePath gives only when the file stays in the data folder.
 */
#include "panels/tessel/tesseldecode.h"

#include "link/datafolder.h"
#include "platform/store/inidocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tessel {

// Each digit shifts the sum one place, so "1F" gives 1*16+15 = 31, while "1f" gives 16 because
// lower-case letters count 0.
int HexToInt(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        int digit = 0;
        if (c >= u'0' && c <= u'9') digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F') digit = c.unicode() - u'A' + 10;
        value = value * 16 + digit;
    }
    return value;
}

QChar CharAt(const QString& text, int pos)
{
    // Positions 0, negatives and positions past the end all give the null character, which HexAt
    // and FirmwareNumber test for.
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

int HexAt(const QString& text, int pos, int count)
{
    QString digits;
    for (int i = 0; i < count; ++i) {
        const QChar c = CharAt(text, pos + i);
        // A missing character becomes "0" instead of being dropped, so present digits keep their
        // weight: HexAt("AB", 2, 2) reads "B0" and gives 176.
        digits += c.isNull() ? QChar(u'0') : c;
    }
    return HexToInt(digits);
}

int FirmwareNumber(const QString& version)
{
    const auto digit = [&](int pos) {
        const QChar c = CharAt(version, pos);
        return c.isDigit() ? c.digitValue() : 0;
    };
    // The third and fourth characters are the minor number's two digits
    // (one when the text ends after the third).
    const int minor = CharAt(version, 4).isNull() ? digit(3) : digit(3) * 10 + digit(4);
    // For "2.1" position 4 is missing, so the minor number is the single digit 1 and the result is
    // 201, not 210.
    return digit(1) * 100 + minor;
}

// ---------------------------------------------------------------- Dolby configurations

namespace {

// Indexed by the data type, the low three bits of an input code; the last entry is the one pcm
// uses.
const char* const kFormats[8] = {
    "Dolby Digital 32Bit",  "Dolby Digital 16Bit Channel 1", "Dolby Digital 16Bit Channel 2",
    "Dolby Digital 16Bit Channel 1&&2", "Dolby E 24Bit", "Dolby E 20Bit", "Dolby E 16Bit", "PCM Data"};

struct DigitalConfig {
    const char* name;
    int mask;
};
// Indexed by Dolby Digital configurations 0..12. Bit k-1 of a mask enables source label k in the
// channels view, so 0x13 ("2/1") lights Left, Right and S Left of the six channel names.
const DigitalConfig kDigital[13] = {{"1+1", 0x03},  {"1/0", 0x04},  {"2/0", 0x03},  {"3/0", 0x07}, {"3/0L", 0x0F},
                                    {"2/1", 0x13},  {"2/1L", 0x1B}, {"3/1", 0x17},  {"3/1L", 0x1F}, {"2/2", 0x33},
                                    {"2/2L", 0x3B}, {"3/2", 0x37},  {"3/2L", 0x3F}};

struct EConfig {
    const char* name;
    int mask;
    int programmes;
    const char* channels[8];
    const char* names[8];
};
// Indexed by Dolby E configurations 0..23. Each row fills all eight channel names, but only its
// first programmes entries of names are set; ShowDolbyPrograms copies exactly that many.
const EConfig kDolbyE[24] = {
    {"5.1 + Stereo", 0xFF, 2, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "Left 2", "Right 2"},
     {"Prog1 5.1", "Prog2 Stereo"}},
    {"5.1 + 2 Mono", 0xFF, 3, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "Mono 2", "Mono 3"},
     {"Prog1 5.1", "Prog2 Mono", "Prog3 Mono"}},
    {"4 + 4", 0xFF, 2, {"Left", "Right", "Centre", "Sub", "Centre 2", "Sub 2", "Left 2", "Right 2"},
     {"Prog1 4.0", "Prog2 4.0"}},
    {"4 + 2 Stereo", 0xFF, 3, {"Left", "Right", "Centre", "Sub", "Left 3", "Right 3", "Left 2", "Right 2"},
     {"Prog1 4.0", "Prog2 Stereo", "Prog3 Stereo"}},
    {"4 + Stereo + 2 Mono", 0xFF, 4, {"Left", "Right", "Centre", "Sub", "Mono 3", "Mono 4", "Left 2", "Right 2"},
     {"Prog1 4.0", "Prog2 Stereo", "Prog3 Mono", "Prog4 Mono"}},
    {"4 + 4 Mono", 0xFF, 5, {"Left", "Right", "Centre", "Sub", "Mono 4", "Mono 5", "Mono 2", "Mono 3"},
     {"Prog1 4.0", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono"}},
    {"4 Stereo", 0xFF, 4, {"Left", "Right", "Left 3", "Right 3", "Left 4", "Right 4", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo", "Prog3 Stereo", "Prog4 Stereo"}},
    {"3 Stereo + 2 Mono", 0xFF, 5, {"Left", "Right", "Left 3", "Right 3", "Mono 4", "Mono 5", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo", "Prog3 Stereo", "Prog4 Mono", "Prog5 Mono"}},
    {"2 Stereo + 4 Mono", 0xFF, 6, {"Left", "Right", "Mono 3", "Mono 4", "Mono 5", "Mono 6", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono", "Prog6 Mono"}},
    {"Stereo + 6 Mono", 0xFF, 7, {"Left", "Right", "Mono 4", "Mono 5", "Mono 6", "Mono 7", "Mono 2", "Mono 3"},
     {"Prog1 Stereo", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono", "Prog6 Mono", "Prog7 Mono"}},
    {"8 Mono", 0xFF, 8, {"Mono 1", "Mono 2", "Mono 3", "Mono 4", "Mono 5", "Mono 6", "Mono 7", "Mono 8"},
     {"Prog1 Mono", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono", "Prog6 Mono", "Prog7 Mono", "Prog8 Mono"}},
    {"5.1", 0x3F, 1, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "n/a", "n/a"}, {"Prog1 5.1"}},
    {"4 + Stereo", 0xCF, 2, {"Left", "Right", "Centre", "Sub", "n/a", "n/a", "Left 2", "Right 2"},
     {"Prog1 4.0", "Prog2 Stereo"}},
    {"4 + 2 Mono", 0xCF, 3, {"Left", "Right", "Centre", "Sub", "n/a", "n/a", "Mono 2", "Mono 3"},
     {"Prog1 4.0", "Prog2 Mono", "Prog3 Mono"}},
    {"3 Stereo", 0xCF, 3, {"Left", "Right", "Left 3", "Right 3", "n/a", "n/a", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo", "Prog3 Stereo"}},
    {"2 Stereo + 2 Mono", 0xCF, 4, {"Left", "Right", "Mono 3", "Mono 4", "n/a", "n/a", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo", "Prog3 Mono", "Prog4 Mono"}},
    {"Stereo + 4 Mono", 0xCF, 5, {"Left", "Right", "Mono 4", "Mono 5", "n/a", "n/a", "Mono 2", "Mono 3"},
     {"Prog1 Stereo", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono"}},
    {"6 Mono", 0x3F, 6, {"Mono 1", "Mono 2", "Mono 3", "Mono 4", "Mono 5", "Mono 6", "n/a", "n/a"},
     {"Prog1 Mono", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono", "Prog5 Mono", "Prog6 Mono"}},
    {"4.0", 0x0F, 1, {"Left", "Right", "Centre", "Sub", "n/a", "n/a", "n/a", "n/a"}, {"Prog1 4.0"}},
    {"2 Stereo", 0xC3, 2, {"Left", "Right", "n/a", "n/a", "n/a", "n/a", "Left 2", "Right 2"},
     {"Prog1 Stereo", "Prog2 Stereo"}},
    {"Stereo + 2 Mono", 0xC3, 3, {"Left", "Right", "n/a", "n/a", "n/a", "n/a", "Mono 2", "Mono 3"},
     {"Prog1 Stereo", "Prog2 Mono", "Prog3 Mono"}},
    {"4 Mono", 0x0F, 4, {"Mono 1", "Mono 2", "Mono 3", "Mono 4", "n/a", "n/a", "n/a", "n/a"},
     {"Prog1 Mono", "Prog2 Mono", "Prog3 Mono", "Prog4 Mono"}},
    {"7.1", 0xFF, 1, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "R Left", "R Right"}, {"Prog1 7.1"}},
    {"7.1 Screen", 0xFF, 1, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "E Left", "E Right"},
     {"Prog1 7.1 Scn"}},
};

// Writes from the first channel on; the list must hold at most eight names, the size of
// ChannelNames.
void setChannels(DolbyProgramInfo& info, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* n : names) info.ChannelNames[i++] = QString::fromLatin1(n);
}

// Reads the code as PCM stereo. ChannelNames, ProgramNames, DataType and ConfigCode keep what they
// held, so channel names set before the call stay.
void pcm(DolbyProgramInfo& info)
{
    info.FormatName = QString::fromLatin1(kFormats[7]);
    info.ConfigName = QStringLiteral("Stereo");
    info.ChannelCount = 2;
    info.ChannelMask = 0x03;
    info.ProgramCount = 0;
}

} // namespace

void ShowDolbyPrograms(int code, DolbyProgramInfo& info)
{
    // Only the low byte counts. The low three bits pick the format and the upper five the
    // configuration, 0..31: code 44 gives type 4, Dolby E 24Bit, and configuration 5, "4 + 4 Mono"
    // with five programmes.
    code &= 0xFF;
    info.DataType = code % 8;
    info.ConfigCode = code / 8;
    // ProgramNames is not cleared here, so older programme names stay behind a count of 0.
    if (info.DataType <= 3) {
        info.FormatName = QString::fromLatin1(kFormats[info.DataType]);
        info.ProgramCount = 0;
        info.ChannelCount = 6;
        setChannels(info, {"Left", "Right", "Centre", "Sub", "S Left", "S Right", "n/a", "n/a"});
        // Configurations 13..31 have no row and read as PCM, keeping the six names just set.
        if (info.ConfigCode > 12) return pcm(info);
        info.ConfigName = QString::fromLatin1(kDigital[info.ConfigCode].name);
        info.ChannelMask = kDigital[info.ConfigCode].mask;
        return;
    }
    if (info.DataType <= 6) {
        info.FormatName = QString::fromLatin1(kFormats[info.DataType]);
        // These defaults only remain when a configuration past row 23 falls to pcm; a table row
        // overwrites all eight names.
        const bool surround = info.ConfigCode <= 11;
        setChannels(info, {"Left", "Right", "Centre", "Sub", surround ? "S Left" : "n/a", surround ? "S Right" : "n/a",
                           "Left 2", "Right 2"});
        info.ChannelCount = 8;
        if (info.ConfigCode > 23) return pcm(info);
        const EConfig& c = kDolbyE[info.ConfigCode];
        info.ConfigName = QString::fromLatin1(c.name);
        info.ChannelMask = c.mask;
        info.ProgramCount = c.programmes;
        for (int i = 0; i < 8; ++i) info.ChannelNames[i] = QString::fromLatin1(c.channels[i]);
        for (int i = 0; i < c.programmes; ++i) info.ProgramNames[i] = QString::fromLatin1(c.names[i]);
        return;
    }
    pcm(info);
}

// ---------------------------------------------------------------- status

StatusFields ParseStatus(const QString& reply, bool profiles)
{
    // A reply too short for a field reads it as 0 instead of failing: an 8-character reply leaves
    // rightSource and both mod fields 0.
    StatusFields f;
    f.bank = HexAt(reply, 6);
    f.source = HexAt(reply, 8);
    f.rightSource = HexAt(reply, 10);
    f.mod1 = HexAt(reply, 12);
    f.mod2 = HexAt(reply, 13);
    f.dolby = CharAt(reply, 14) == u'D';
    if (f.dolby) {
        // Two digits at 15 and 16; position 17 is skipped before the programme digit.
        f.inputCode = HexAt(reply, 15, 2);
        f.programme = HexAt(reply, 18);
        if (profiles) {
            // Set from the caller's flag, not the reply's length, so a short reply reports
            // profiles of 0.
            f.hasProfiles = true;
            f.rfProfile = HexAt(reply, 19, 2);
            f.lineProfile = HexAt(reply, 21, 2);
        }
    }
    return f;
}

// ---------------------------------------------------------------- names

namespace {
const char* const kBankDefaults[6] = {"A", "B", "ExA", "ExB", "ExC", "ExD"};
const QString kBanks = QStringLiteral("Banks");
const QString kSources = QStringLiteral("Sources");
// Keys count banks and sources from 1 while the arrays count from 0: bank index 2, source index 0
// is "B3-S1", its right source "B3-SR1".
QString bankKey(int j) { return QStringLiteral("B%1").arg(j); }
QString sourceKey(int j, int k) { return QStringLiteral("B%1-S%2").arg(j).arg(k); }
QString rightKey(int j, int k) { return QStringLiteral("B%1-SR%2").arg(j).arg(k); }
} // namespace

// The same values ReadNames falls back to, so a missing file and an empty document show the same
// names.
void DefaultNames(BankRecords& banks)
{
    for (int p = 0; p < 6; ++p) {
        banks[p].name = QString::fromLatin1(kBankDefaults[p]);
        for (int k = 0; k < 10; ++k) {
            banks[p].sources[k] = QString::number(k + 1);
            banks[p].rightSources[k] = QString::number(k + 1);
        }
    }
}

// All 126 names are replaced; the active flags are left as they were, and WriteNames does not
// store them either.
void ReadNames(const IniDocument& doc, BankRecords& banks)
{
    for (int p = 0; p < 6; ++p) {
        const int j = p + 1;
        banks[p].name = doc.ReadString(kBanks, bankKey(j), QString::fromLatin1(kBankDefaults[p]));
        for (int k = 1; k <= 10; ++k) {
            banks[p].sources[k - 1] = doc.ReadString(kSources, sourceKey(j, k), QString::number(k));
            banks[p].rightSources[k - 1] = doc.ReadString(kSources, rightKey(j, k), QString::number(k));
        }
    }
}

void WriteNames(IniDocument& doc, const BankRecords& banks)
{
    for (int p = 0; p < 6; ++p) {
        const int j = p + 1;
        doc.WriteString(kBanks, bankKey(j), banks[p].name);
        for (int k = 1; k <= 10; ++k) doc.WriteString(kSources, sourceKey(j, k), banks[p].sources[k - 1]);
        for (int k = 1; k <= 10; ++k) doc.WriteString(kSources, rightKey(j, k), banks[p].rightSources[k - 1]);
    }
}

QString NamesFilePath(const QString& serial)
{
    // Letters and digits only keep path separators and dots out of the file name; any other serial
    // gives an empty path.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]{1,16}$"));
    if (!plain.match(serial).hasMatch()) return QString();
    const QString path = DataFilePath(QStringLiteral("Tessel") + serial + QStringLiteral(".ini"));
    if (path.isEmpty()) return QString();
    // The folder (or the file) may be a link elsewhere: only a file that
    // really sits in the data folder is written.
    const QString folder = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                     + QStringLiteral("/vok/ini"))
                               .canonicalFilePath();
    const QFileInfo file(path);
    // An existing file has its own links resolved first, so a file that links elsewhere yields its
    // target's folder; a new file is judged by its folder alone.
    const QString parent = file.exists() ? QFileInfo(file.canonicalFilePath()).absolutePath()
                                         : QFileInfo(file.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist, which also yields no path.
    if (folder.isEmpty() || parent != folder) return QString();
    return path;
}

// ---------------------------------------------------------------- layout

int CurrentBank(const BankRecords& banks)
{
    // No active bank and bank 0 active both give 0; with several active, the highest index wins.
    int current = 0;
    for (int p = 0; p < 6; ++p)
        if (banks[p].active) current = p;
    return current;
}

SourceRow LayoutSources(const LayoutInput& in)
{
    SourceRow row;
    // The count follows the highlighted bank, but the names below come from the current, active
    // one; a highlight outside 1..6 gives no labels.
    int count = in.highlightedBank >= 1 && in.highlightedBank <= 6 ? in.counts[in.highlightedBank - 1] : 0;
    const DolbyProgramInfo* d = in.dolby;
    // On bank 3 the channels view wins when both views are set: ProgramCount 5 in the programmes
    // view gives five labels.
    if (in.highlightedBank == 3 && in.dolbyInput && d) {
        if (in.channelsView) count = d->ChannelCount;
        else if (in.programsView) count = d->ProgramCount;
    }
    row.count = std::min(count, 10);
    const BankRecord* bank = in.banks ? &(*in.banks)[CurrentBank(*in.banks)] : nullptr;
    if (in.dolbyInput && in.channelsView && d) {
        row.kind = SourceRow::Channels;
        row.caption = in.model430 ? QStringLiteral("SOURCE - LEFT") : QStringLiteral("SOURCE");
        row.rightRow = in.model430;
        // The channels view takes the Dolby channel count on any bank.
        row.count = std::min(d->ChannelCount, 10);
        for (int k = 1; k <= 10; ++k) {
            const bool shown = d->ChannelCount >= k;
            // Only eight names exist, so labels 9 and 10 keep empty texts; every mask here stays
            // within 0xFF, leaving those two disabled.
            if (shown && k <= 8) row.texts[k - 1] = d->ChannelNames[k - 1];
            row.enabled[k - 1] = (d->ChannelMask >> (k - 1)) & 1;
            row.rightVisible[k - 1] = shown && in.model430;
        }
        return row;
    }
    if (in.dolbyInput && in.programsView && d) {
        row.kind = SourceRow::Programmes;
        row.caption = QStringLiteral("DOLBY PROGRAMS");
        // Further left and wider than the defaults 212 and 133; this view shows no right row.
        row.captionLeft = 190;
        row.captionWidth = 155;
        for (int k = 1; k <= 10; ++k) {
            // With five programmes, labels 6..10 read "n/a" and are greyed.
            if (d->ProgramCount < k || k > 8) {
                row.texts[k - 1] = QStringLiteral("n/a");
                row.enabled[k - 1] = false;
            } else {
                row.texts[k - 1] = d->ProgramNames[k - 1];
                row.enabled[k - 1] = true;
            }
        }
        return row;
    }
    row.caption = in.model430 ? QStringLiteral("SOURCE - LEFT") : QStringLiteral("SOURCE");
    row.rightRow = in.model430;
    for (int k = 1; k <= 10; ++k) {
        // Without bank records the labels read 1..10. All ten are enabled; only the right row
        // follows count.
        row.texts[k - 1] = bank ? bank->sources[k - 1] : QString::number(k);
        row.enabled[k - 1] = true;
        row.rightVisible[k - 1] = row.count >= k && in.model430;
    }
    return row;
}

} // namespace tessel
