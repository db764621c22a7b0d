/*
 * Reads and writes the monitor's INI files through IniDocument. Each slot is a triple of sections
 * chosen by CodeSetFileSections or SetupSlotSections. WriteCodeSet writes a slot key by key.
 * ReadCodeSet checks every value into a local copy and assigns the target only at the end. A file
 * reader goes path → readFile (size-capped bytes) → textDocument (text check, parse) → ReadCodeSet
 * for each slot, and refuseFile puts the file name on the reason. Writers load the existing file
 * first so unwritten keys survive, and save only when every write succeeded.
 */
#include "panels/hld/hldfiles.h"

#include "panels/hld/protocollibrary.h"
#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

namespace {

// Section name shared by WriteSetupFile and ReadSetupBytes for the unit-wide settings.
const QString kGlobals = QStringLiteral("Globals");

QString notAnInteger(QStringView text)
{
    // Quotes the text exactly as found, with any surrounding spaces, so the message shows what the
    // file holds.
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Comma-separated decimals with no spaces, e.g. {38, 0} gives "38,0"; readValues reads this form
// back.
QString joinValues(const quint16* values, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << QString::number(values[i]);
    return parts.join(QLatin1Char(','));
}

QString outOfRange(const QString& key, QStringView text, int high)
{
    // The low bound is always 0 here; only the key, the offending text and the upper bound vary.
    return QStringLiteral("%1 holds %2; it must lie between 0 and %3").arg(key, text).arg(high);
}

// Takes `count` numbers off a list key's text; missing ones at the end are
// 0, surplus ones are ignored. False when an item is no number or no 16-bit
// one.
bool readValues(const QString& text, const QString& key, quint16* out, int count, QString* error)
{
    // The item is cut out before TakeListNumber takes it from the list, so an error quotes the
    // field as it was written.
    QStringView list = text;
    for (int i = 0; i < count; ++i) {
        const qsizetype comma = list.indexOf(u',');
        const QStringView item = comma < 0 ? list : list.left(comma);
        const std::optional<int> v = TakeListNumber(list);
        if (!v) {
            if (error) *error = notAnInteger(item);
            return false;
        }
        // A negative number such as "-1" is refused rather than wrapped to 65535.
        if (*v < 0 || *v > 0xFFFF) {
            if (error) *error = outOfRange(key, item.trimmed(), 0xFFFF);
            return false;
        }
        out[i] = quint16(*v);
    }
    return true;
}

// A 16-bit integer key: its default when missing, else a whole number in range.
bool readWord(const std::optional<QString>& value, const QString& key, int defaultValue, quint16& out,
              QString* error)
{
    // A missing key is no error: the caller's default is used as is.
    if (!value) {
        out = quint16(defaultValue);
        return true;
    }
    const QString& text = *value;
    // The value is 64-bit, so text such as "70000" reaches the range check and is refused instead
    // of wrapping.
    const std::optional<qint64> v = StrictInteger(text);
    if (!v) {
        if (error) *error = notAnInteger(text);
        return false;
    }
    if (*v < 0 || *v > 0xFFFF) {
        if (error) *error = outOfRange(key, text.trimmed(), 0xFFFF);
        return false;
    }
    out = quint16(*v);
    return true;
}

// The keys a slot's device section is read for, in one pass (its protocol
// section is read for ProtocolRecordKeys()).
enum DeviceKey { dkDescription, dkVersion, dkDeviceId, dkManufacturerId };
// The order must match the DeviceKey enumerators, because ReadCodeSet indexes the ReadValues
// result by them.
const QStringList& deviceKeys()
{
    static const QStringList keys = {QStringLiteral("Description"), QStringLiteral("Version"), QStringLiteral("DeviceID"),
                                     QStringLiteral("ManufacturerID")};
    return keys;
}

// Refuses control characters (below 0x20 and DEL) and U+FFFD, the mark of undecodable bytes. Empty
// text passes.
bool plainText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter) return false;
    return true;
}


// Values are read as views of the file's text: a setup file holds four
// hundred of them.
bool takeButtonFlag(QStringView& text)
{
    // Takes the field up to the first comma, e.g. "True,..." gives true.
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) return false;
    // Only ASCII letters are "TRUE" in upper case.
    const bool flag = text.left(comma).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    // Moves past the comma so that the next call sees the next field.
    text = text.sliced(comma + 1);
    return flag;
}

// The text of a button value's code: after its three flags, trimmed.
QStringView buttonCodeText(QStringView text)
{
    // Skips the three flags with the same helper ParseCodeValue uses, so ReadCodeSet range-checks
    // the field ParseCodeValue will parse, e.g. "true,false,false, 0x1F " gives "0x1F".
    for (int flag = 0; flag < 3; ++flag) takeButtonFlag(text);
    return text.trimmed();
}

// Written in lower case. Button flags are read back case-insensitively, but Globals flags only
// match the exact text "true".
QString trueFalseText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

CodeSetSections CodeSetFileSections()
{
    return {QStringLiteral("Device"), QStringLiteral("Protocol"), QStringLiteral("Code")};
}

CodeSetSections SetupSlotSections(int slot)
{
    // Slot number as a decimal suffix, e.g. slot 3 gives "Device_3", "Protocol_3" and "CodeSet_3".
    const QString n = QString::number(slot);
    return {QStringLiteral("Device_") + n, QStringLiteral("Protocol_") + n, QStringLiteral("CodeSet_") + n};
}

const QStringList& CodeSetButtonKeys()
{
    // Key i belongs to Codes[i + 1], so Codes[0] is never written or read by this file.
    static const QStringList keys = {
        "PowerOn", "PowerOff", "PowerOnOff", "Info", "UpArrow", "ChList", "LeftArrow", "Okay",
        "RightArrow", "Star", "DownArrow", "Exit", "ProgUp", "ProgDown", "Number0", "Number1",
        "Number2", "Number3", "Number4", "Number5", "Number6", "Number7", "Number8", "Number9",
        "Hash", "Red", "Green", "SubTitle", "Yellow", "Blue", "AltAudio", "Guide",
        "TV_Radio", "Text", "Shift0", "ShiftHash", "Spare1", "Spare2", "Spare3", "Spare4"};
    return keys;
}

QString FormatCodeValue(const ButtonCode& e)
{
    // E.g. Defined true, AutoRepeat false, RepeatCode false, Code 200 gives
    // "true,false,false,200".
    return trueFalseText(e.Defined) + QLatin1Char(',') + trueFalseText(e.AutoRepeat) + QLatin1Char(',')
           + trueFalseText(e.RepeatCode) + QLatin1Char(',') + QString::number(e.Code);
}

bool ParseCodeValue(const QString& text, ButtonCode& entry)
{
    QStringView rest = text;
    const bool defined = takeButtonFlag(rest);
    const bool autoRepeat = takeButtonFlag(rest);
    const bool repeatCode = takeButtonFlag(rest);
    const std::optional<int> code = DecimalOrHexNumber(rest);
    if (!code) return false;
    entry.Defined = defined;
    entry.AutoRepeat = autoRepeat;
    entry.RepeatCode = repeatCode;
    // E.g. 300 & 0xFF is 44. ReadCodeSet refuses codes above 0xFF before calling this, so there
    // the mask changes nothing.
    entry.Code = quint8(*code & 0xFF);
    return true;
}

bool WriteCodeSet(IniDocument& doc, const CodeSetSlot& slot, const CodeSetSections& s)
{
    const IrProtocol& p = slot.Protocol;
    // The && chain stops at the first failed write: later keys are not written and false is
    // returned. The counts given to joinValues (2, 4, 12) decide how many entries each list key
    // holds.
    bool ok = doc.WriteString(s.device, QStringLiteral("Description"), slot.description())
              && doc.WriteString(s.device, QStringLiteral("Version"), slot.version())
              && doc.WriteString(s.device, QStringLiteral("DeviceID"), QString::number(slot.DeviceID))
              && doc.WriteStringThenBlankLine(s.device, QStringLiteral("ManufacturerID"),
                                              QString::number(slot.ManufacturerID))
              && doc.WriteString(s.protocol, QStringLiteral("ProtocolID"), QString::number(p.ProtocolID))
              && doc.WriteString(s.protocol, QStringLiteral("ToggleBits"), QString::number(p.ToggleBits))
              && doc.WriteString(s.protocol, QStringLiteral("Flags"), QString::number(p.Flags))
              && doc.WriteString(s.protocol, QStringLiteral("Modulation"), joinValues(p.Modulation, 2))
              && doc.WriteString(s.protocol, QStringLiteral("RepeatSpace"), joinValues(p.RepeatSpace, 2))
              && doc.WriteString(s.protocol, QStringLiteral("DeviceData"), joinValues(p.DeviceData, 2))
              && doc.WriteString(s.protocol, QStringLiteral("CharData"), joinValues(p.CharData, 2))
              && doc.WriteString(s.protocol, QStringLiteral("OnesCount"), joinValues(p.OnesCount, 4))
              && doc.WriteString(s.protocol, QStringLiteral("ZeroesCount"), joinValues(p.ZeroesCount, 4))
              && doc.WriteString(s.protocol, QStringLiteral("EndCount"), joinValues(p.EndCount, 4))
              && doc.WriteString(s.protocol, QStringLiteral("SyncSequence"), joinValues(p.SyncSequence, 12))
              && doc.WriteStringThenBlankLine(s.protocol, QStringLiteral("RepeatSequence"),
                                              joinValues(p.RepeatSequence, 12));
    const QStringList& keys = CodeSetButtonKeys();
    // The ok test in the loop condition stops the buttons at the first failed write.
    for (int i = 0; ok && i < keys.size(); ++i)
        ok = doc.WriteString(s.code, keys.at(i), FormatCodeValue(slot.Codes[i + 1]));
    return ok;
}

bool ReadCodeSet(const IniDocument& doc, CodeSetSlot& target, const CodeSetSections& s,
                 const QList<IrProtocol>& library, QString* error)
{
    // Sets *error when one is given and yields false, so each check can return it directly.
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // A slot the file does not hold is not made up from defaults: sent to
    // the unit it would erase the code set stored there. A code section
    // without all its buttons is a file cut short.
    for (const QString& section : {s.device, s.protocol, s.code})
        if (!doc.SectionExists(section)) return refuse(QStringLiteral("it holds no section [%1]").arg(section));
    const QStringList& keys = CodeSetButtonKeys();
    // All 40 button values come back in key order. A missing one is an empty optional.
    const QList<std::optional<QString>> codes = doc.ReadValues(s.code, keys);
    for (int i = 0; i < keys.size(); ++i)
        if (!codes.at(i))
            return refuse(QStringLiteral("section [%1] has no key %2; the file is incomplete").arg(s.code, keys.at(i)));

    // Works on a copy that starts from target, so fields not read here (Codes[0], for one) keep
    // the target's values. Target is assigned only after every check has passed.
    CodeSetSlot slot = target;
    const QList<std::optional<QString>> device = doc.ReadValues(s.device, deviceKeys());
    const QList<std::optional<QString>> protocol = doc.ReadValues(s.protocol, ProtocolRecordKeys());
    // Defaults are used only when the key is missing; an empty value is kept as empty text.
    const QString description = device.at(dkDescription).value_or(QStringLiteral("New CodeSet"));
    const QString version = device.at(dkVersion).value_or(QStringLiteral("0001"));
    // The check runs before the cut to 20 and 4 characters, so a control character past that point
    // still refuses the slot.
    if (!plainText(description) || !plainText(version))
        return refuse(QStringLiteral("section [%1] holds a description or version that is not plain text").arg(s.device));
    slot.setDescription(description.left(20));
    slot.setVersion(version.left(4));
    IrProtocol& p = slot.Protocol;
    // Binds error so that readWord writes its message straight into *error; the refuse lambda is
    // not used for these keys.
    const auto word = [&](const QList<std::optional<QString>>& values, const QStringList& keys, int key, int defaultValue,
                          quint16& out) { return readWord(values.at(key), keys.at(key), defaultValue, out, error); };
    // Defaults: DeviceID 0, ManufacturerID 0, ProtocolID 1, ToggleBits 0, Flags 33. The first bad
    // key ends the reading.
    if (!word(device, deviceKeys(), dkDeviceId, 0, slot.DeviceID)
        || !word(device, deviceKeys(), dkManufacturerId, 0, slot.ManufacturerID)
        || !word(protocol, ProtocolRecordKeys(), kProtocolIdKey, 1, p.ProtocolID)
        || !word(protocol, ProtocolRecordKeys(), kToggleBitsKey, 0, p.ToggleBits)
        || !word(protocol, ProtocolRecordKeys(), kFlagsKey, 33, p.Flags))
        return false;
    // Protocol numbers are taken to run from 1 to the library size. E.g. with 12 records, 13
    // counts as unassigned. When no record carries the number, the name stays as copied from
    // target.
    if (p.ProtocolID != 0 && p.ProtocolID <= library.size()) {
        slot.Marker = CodeSetSlot::kDefined;
        for (const IrProtocol& known : library)
            if (known.ProtocolID == p.ProtocolID) {
                p.setName(known.name());
                break;
            }
    } else {
        // The description and version just read are overwritten here, but the numbers read above
        // are kept.
        slot.Marker = 0;
        slot.setDescription(QStringLiteral("Unassigned"));
        slot.setVersion(QStringLiteral("----"));
        p.setName(QStringLiteral("----"));
    }
    // Each list key sits at kFirstProtocolList + i in the protocol values. A missing key parses
    // its default text the same way, into the array ProtocolListValues(p, i) gives.
    for (int i = 0; i < int(ProtocolListKeys().size()); ++i) {
        const ProtocolListKey& list = ProtocolListKeys()[size_t(i)];
        if (!readValues(protocol.at(kFirstProtocolList + i).value_or(list.defaults), list.key, ProtocolListValues(p, i), list.count,
                        error))
            return false;
    }

    for (int i = 0; i < keys.size(); ++i) {
        // Present for every key, as checked before anything was read.
        const QString& text = *codes.at(i);
        const QStringView code = buttonCodeText(text);
        // A code beyond the byte the unit keeps would be cut to another one.
        const std::optional<int> raw = DecimalOrHexNumber(code);
        if (!raw) return refuse(notAnInteger(code));
        if (*raw < 0 || *raw > 0xFF) return refuse(outOfRange(keys.at(i), code, 0xFF));
        // Sets the flags and code of Codes[i + 1]. The code text was range-checked just above.
        ParseCodeValue(text, slot.Codes[i + 1]);
    }
    target = slot;
    return true;
}

bool WriteCodeSetFile(const QString& path, const CodeSetSlot& slot)
{
    IniDocument doc;
    // Loads the existing file so keys this writer does not touch stay in it.
    if (!doc.load(path)) return false;
    const CodeSetSections s = CodeSetFileSections();
    // ProtocolName is written only for a code-set file, ahead of the slot's own keys.
    return doc.WriteString(s.protocol, QStringLiteral("ProtocolName"), slot.Protocol.name())
           && WriteCodeSet(doc, slot, s) && doc.save(path);
}

namespace {

// The file's bytes; false with the refusal (naming the file) when it cannot
// be read.
bool readFile(const QString& path, QByteArray& bytes, QString* error)
{
    QString why;
    // Reading is capped at IniDocument::kMaxFileSize.
    if (!ReadFileBytes(path, IniDocument::kMaxFileSize, &bytes, &why)) {
        if (error) *error = FileRefusalText(path, why);
        return false;
    }
    return true;
}

// The bytes as an INI document when they are text; false with the refusal
// (naming the file) otherwise.
bool textDocument(const QByteArray& bytes, const QString& path, IniDocument& doc, QString* error)
{
    QString why;
    // Text is checked on the raw bytes before any parsing.
    if (!BytesAreText(bytes, &why)) {
        if (error) *error = FileRefusalText(path, why);
        return false;
    }
    doc = IniDocument::fromBytes(bytes);
    return true;
}

// Expects *error to hold the bare reason already and replaces it with the file-named text. With a
// null error it only returns false.
bool refuseFile(const QString& path, QString* error)
{
    if (error) *error = FileRefusalText(path, *error);
    return false;
}

} // namespace

bool ReadCodeSetFile(const QString& path, CodeSetSlot& slot, const QList<IrProtocol>& library, QString* error)
{
    QByteArray bytes;
    return readFile(path, bytes, error) && ReadCodeSetBytes(bytes, path, slot, library, error);
}

bool ReadCodeSetBytes(const QByteArray& bytes, const QString& path, CodeSetSlot& slot,
                      const QList<IrProtocol>& library, QString* error)
{
    IniDocument doc;
    if (!textDocument(bytes, path, doc, error)) return false;
    // The reason is collected in why, copied into *error, then wrapped by refuseFile with the file
    // name.
    QString why;
    if (!ReadCodeSet(doc, slot, CodeSetFileSections(), library, &why)) {
        if (error) *error = why;
        return refuseFile(path, error);
    }
    return true;
}

bool WriteSetupFile(const QString& path, const std::array<CodeSetSlot, 10>& table, const HldSettings& unit)
{
    IniDocument doc;
    if (!doc.load(path)) return false;
    // The first slot that fails to write ends the call without saving.
    for (int n = 0; n < 10; ++n)
        if (!WriteCodeSet(doc, table[size_t(n)], SetupSlotSections(n))) return false;
    // Writes SlotMapping[i] under Globals as a decimal.
    const auto mapping = [&](const char* key, int i) {
        return doc.WriteString(kGlobals, QLatin1String(key), QString::number(unit.SlotMapping[size_t(i)]));
    };
    bool ok = doc.WriteString(kGlobals, QStringLiteral("PowerOnDelay"), QString::number(unit.PowerOnDelay))
              && mapping("TV1Mapping", 0);
    // A one-TV unit writes only TV1 and Radio, so any TV2..TV4 keys already in the file stay as
    // loaded.
    if (ok && !unit.OneTvModel) ok = mapping("TV2Mapping", 1) && mapping("TV3Mapping", 2) && mapping("TV4Mapping", 3);
    ok = ok && mapping("RadioMapping", 4) && doc.WriteString(kGlobals, QStringLiteral("AudioMuted"), trueFalseText(unit.Muted))
         && doc.WriteString(kGlobals, QStringLiteral("AudioMuteLocked"), trueFalseText(unit.MuteIsLocked));
    // Saves only when every slot and global was written.
    return ok && doc.save(path);
}

bool ReadSetupFile(const QString& path, std::array<CodeSetSlot, 10>& table, SetupGlobals& globals,
                   bool oneTvModel, const QList<IrProtocol>& library, QString* error)
{
    QByteArray bytes;
    return readFile(path, bytes, error) && ReadSetupBytes(bytes, path, table, globals, oneTvModel, library, error);
}

bool ReadSetupBytes(const QByteArray& bytes, const QString& path, std::array<CodeSetSlot, 10>& target,
                    SetupGlobals& globals, bool oneTvModel, const QList<IrProtocol>& library, QString* error)
{
    IniDocument doc;
    if (!textDocument(bytes, path, doc, error)) return false;
    QString why;
    const auto refuse = [&](const QString& reason) {
        if (error) *error = reason;
        return refuseFile(path, error);
    };
    // All ten slots are read into this copy; target changes only at the end, after the globals
    // have passed too.
    std::array<CodeSetSlot, 10> table = target;
    for (int n = 0; n < 10; ++n) {
        CodeSetSlot& s = table[size_t(n)];
        // The same why is reused for every slot and global; refuse adds the file name.
        if (!ReadCodeSet(doc, s, SetupSlotSections(n), library, &why)) return refuse(why);
        if (n > 0) {
            std::fill(std::begin(s.Protocol.Reserved1), std::end(s.Protocol.Reserved1), 0);
            std::fill(std::begin(s.Protocol.Reserved2), std::end(s.Protocol.Reserved2), 0);
        }
    }
    // All entries start empty, so a key the file lacks stays empty.
    SetupGlobals g;
    // A missing key keeps the panel's value; one that holds what the unit
    // cannot take (a mapping beyond the ten slots would send a slot digit
    // the unit does not have) refuses the file.
    const auto integer = [&](const char* key, int low, int high, std::optional<int>& out) {
        // The range is inclusive, e.g. PowerOnDelay "0" or "100" refuses the file, and "1" or "99"
        // passes.
        const std::optional<QString> value = doc.ReadValue(kGlobals, QLatin1String(key));
        if (!value) return true;
        const QString& text = *value;
        const std::optional<qint64> v = StrictInteger(text);
        if (!v || *v < low || *v > high) {
            why = QStringLiteral("%1 holds %2; it must be a whole number from %3 to %4").arg(QLatin1String(key), text).arg(low).arg(high);
            return false;
        }
        out = int(*v);
        return true;
    };
    if (!integer("PowerOnDelay", 1, 99, g.powerOnDelay)) return refuse(why);
    // The index matches SetupGlobals::mapping: 0..3 for TV1..TV4, 4 for Radio.
    const char* const keys[] = {"TV1Mapping", "TV2Mapping", "TV3Mapping", "TV4Mapping", "RadioMapping"};
    for (int i = 0; i < 5; ++i)
        if ((!oneTvModel || i == 0 || i == 4) && !integer(keys[i], 0, 9, g.mapping[size_t(i)])) return refuse(why);
    // Any text but exactly "true", "TRUE" included, gives false rather than refusing the file.
    const auto flag = [&doc](const char* key) -> std::optional<bool> {
        const std::optional<QString> value = doc.ReadValue(kGlobals, QLatin1String(key));
        if (!value) return std::nullopt;
        return *value == QLatin1String("true");
    };
    g.muted = flag("AudioMuted");
    g.muteLocked = flag("AudioMuteLocked");
    target = table;
    globals = g;
    return true;
}

QString SafeCodeSetFileName(const QString& description, const QString& version)
{
    // E.g. "Sat/Box" and "01" give "Sat_Box_01.irc".
    QString name = description + QLatin1Char('_') + version;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        // ASCII only, so accented or other non-ASCII letters become "_" as well.
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '
                             || u == '_' || u == '-';
        if (!allowed) c = QLatin1Char('_');
    }
    // Trims spaces only; underscores at the ends stay.
    name = name.trimmed();
    // Nothing but separators left: the description and version said nothing.
    bool usable = false;
    // E.g. an empty description and version give "_", which has no letter or digit, so the name
    // becomes "CodeSet.irc".
    for (QChar c : name) usable = usable || c.isLetterOrNumber();
    if (!usable) name = QStringLiteral("CodeSet");
    return name + QStringLiteral(".irc");
}
