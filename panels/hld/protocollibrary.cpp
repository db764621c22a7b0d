/*
 * Reads and writes the infrared protocol library through an IniDocument. Each section becomes an
 * IrProtocol whose three single numbers and nine lists are fetched in one pass with
 * ProtocolRecordKeys; that list's order must match the ProtocolRecordKey enum and
 * ProtocolListValues. A value that is missing or is not a number falls back to a per-key default,
 * and the list defaults are parsed once in ProtocolListKeys. An empty library is replaced by one
 * built-in record. Saving loads the existing file first, so other sections and keys survive, and
 * writes nothing unless every key of every record was accepted.
 */
#include "panels/hld/protocollibrary.h"

#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

#include <QFileInfo>

namespace {
// A list key's text (its defaults when the record lacks it) as values.
void readList(const QString& text, const ProtocolListKey& spec, quint16* out)
{
    // Walks the text item by item. A list shorter than spec.count runs dry, and TakeListNumber
    // then gives 0, not the default, for the remaining places. Example: "80" for Modulation yields
    // 80,0.
    QStringView list = text;
    for (int i = 0; i < spec.count; ++i) {
        // An item that is no number takes the default of its place, so a
        // slip in a hand-edited file cannot put an undefined value on the wire.
        const std::optional<int> v = TakeListNumber(list);
        // Values are cut to 16 bits, so -1 is stored as 65535 and 70000 as 4464.
        out[i] = v ? quint16(*v) : spec.defaultValues[size_t(i)];
    }
}

QString joinList(const quint16* values, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << QString::number(values[i]);
    // Plain decimals with no blanks, the form TakeListNumber reads back.
    return parts.join(QLatin1Char(','));
}

IrProtocol builtIn()
{
    IrProtocol p = zeroProtocol();
    p.setName(QStringLiteral("NEC Protocol"));
    FillDefaultProtocol(p);
    return p;
}
} // namespace

const std::array<ProtocolListKey, 9>& ProtocolListKeys()
{
    // Made once, defaults parsed: a library file holds a dozen protocols of
    // nine lists each.
    static const std::array<ProtocolListKey, 9> keys = [] {
        std::array<ProtocolListKey, 9> all = {{
            {QStringLiteral("Modulation"), QStringLiteral("80,210"), 2},
            {QStringLiteral("RepeatSpace"), QStringLiteral("110,0"), 2},
            {QStringLiteral("DeviceData"), QStringLiteral("8,255"), 2},
            {QStringLiteral("CharData"), QStringLiteral("8,255"), 2},
            {QStringLiteral("OnesCount"), QStringLiteral("22,66,0,0"), 4},
            {QStringLiteral("ZeroesCount"), QStringLiteral("22,22,0,0"), 4},
            {QStringLiteral("EndCount"), QStringLiteral("22,100,0,0"), 4},
            {QStringLiteral("SyncSequence"), QStringLiteral("250,0,81,176,0,0,0,0,0,0,0,0"), 12},
            {QStringLiteral("RepeatSequence"), QStringLiteral("250,0,91,88,22,132,0,0,0,0,0,0"), 12},
        }};
        for (ProtocolListKey& list : all) {
            QStringView defaults = list.defaults;
            // Defaults go through the same reader as file lists; an item there that is no number
            // would become 0.
            for (int i = 0; i < list.count; ++i)
                list.defaultValues[size_t(i)] = quint16(TakeListNumber(defaults).value_or(0));
        }
        return all;
    }();
    return keys;
}

const QStringList& ProtocolRecordKeys()
{
    static const QStringList keys = [] {
        // The positions must match ProtocolRecordKey (0 ProtocolID, 1 ToggleBits, 2 Flags, 3
        // onwards the lists), because ReadProtocols picks values by these indices.
        QStringList k = {QStringLiteral("ProtocolID"), QStringLiteral("ToggleBits"), QStringLiteral("Flags")};
        for (const ProtocolListKey& list : ProtocolListKeys()) k << list.key;
        return k;
    }();
    return keys;
}

quint16* ProtocolListValues(IrProtocol& p, int i)
{
    // Any index outside 0..7, not only 8, yields RepeatSequence, so callers must keep i within the
    // nine lists.
    switch (i) {
    case 0: return p.Modulation;
    case 1: return p.RepeatSpace;
    case 2: return p.DeviceData;
    case 3: return p.CharData;
    case 4: return p.OnesCount;
    case 5: return p.ZeroesCount;
    case 6: return p.EndCount;
    case 7: return p.SyncSequence;
    default: return p.RepeatSequence;
    }
}

std::optional<int> DecimalOrHexNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    // Hex is read only after a 0x prefix, in either case; "1F" alone or a bare "0x" fails.
    // Example: " 0x21 " gives 33, and so does "33".
    const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> TakeListNumber(QStringView& list)
{
    const qsizetype comma = list.indexOf(u',');
    QStringView item;
    if (comma >= 0) {
        item = list.left(comma);
        // The view moves past the comma. An empty item, as in "8,,3", is no number and gives
        // nullopt.
        list = list.sliced(comma + 1);
    } else {
        // Only an exhausted list gets here, so reading past the end yields 0 rather than nullopt.
        if (list.isEmpty()) return 0;
        item = list;
        list = QStringView();
    }
    bool ok = false;
    const int v = item.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

ProtocolLibrary LoadProtocols(const QString& path)
{
    // Only a regular file counts. An empty path or a directory leaves the document empty, which
    // ReadProtocols turns into the built-in record.
    const bool found = !path.isEmpty() && QFileInfo(path).isFile();
    IniDocument doc;
    QString refusal;
    if (found) refusal = LoadTextIni(path, doc);
    ProtocolLibrary lib = ReadProtocols(doc);
    lib.fileFound = found;
    lib.refusal = refusal;
    return lib;
}

ProtocolLibrary ReadProtocols(const IniDocument& doc)
{
    ProtocolLibrary lib;
    for (const QString& section : doc.ReadSections()) {
        IrProtocol p = zeroProtocol();
        p.setName(section);
        const QList<std::optional<QString>> values = doc.ReadValues(section, ProtocolRecordKeys());
        const auto number = [&values](int key, int defaultValue) {
            // A missing key gives an empty string, which DecimalOrHexNumber rejects, so it takes
            // defaultValue just as a malformed number does.
            return quint16(DecimalOrHexNumber(values.at(key).value_or(QString())).value_or(defaultValue));
        };
        p.ProtocolID = number(kProtocolIdKey, 1);
        p.ToggleBits = number(kToggleBitsKey, 0);
        p.Flags = number(kFlagsKey, 33);
        for (int i = 0; i < int(ProtocolListKeys().size()); ++i) {
            const ProtocolListKey& list = ProtocolListKeys()[size_t(i)];
            // A missing list key falls back to the whole default text. An item that is present but
            // is no number falls back for its own place inside readList.
            readList(values.at(kFirstProtocolList + i).value_or(list.defaults), list, ProtocolListValues(p, i));
        }
        lib.protocols.append(p);
        lib.names.append(section);
    }
    // After this the result holds at least one protocol.
    if (lib.protocols.isEmpty()) {
        lib.protocols.append(builtIn());
        lib.names = QStringList{QStringLiteral("NEC Protocol")};
    }
    return lib;
}

bool SaveProtocols(const QString& path, const QList<IrProtocol>& protocols, const QStringList& names)
{
    IniDocument doc;
    // An existing file must load with no refusal, so a file this code cannot read is not
    // overwritten. Otherwise the fresh document must accept the path.
    if (QFileInfo::exists(path) ? !LoadTextIni(path, doc).isEmpty() : !doc.load(path)) return false;
    // Pairs beyond the shorter of the two lists are skipped.
    for (int i = 0; i < protocols.size() && i < names.size(); ++i) {
        IrProtocol p = protocols.at(i);
        const QString& s = names.at(i);
        // The keys are written in a different order from ProtocolRecordKeys; reading goes by key,
        // so that does not matter. The blank line after RepeatSequence separates the sections.
        bool ok = doc.WriteString(s, QStringLiteral("ProtocolID"), QString::number(p.ProtocolID))
                  && doc.WriteString(s, QStringLiteral("Flags"), QString::number(p.Flags))
                  && doc.WriteString(s, QStringLiteral("Modulation"), joinList(p.Modulation, 2))
                  && doc.WriteString(s, QStringLiteral("RepeatSpace"), joinList(p.RepeatSpace, 2))
                  && doc.WriteString(s, QStringLiteral("ToggleBits"), QString::number(p.ToggleBits))
                  && doc.WriteString(s, QStringLiteral("DeviceData"), joinList(p.DeviceData, 2))
                  && doc.WriteString(s, QStringLiteral("CharData"), joinList(p.CharData, 2))
                  && doc.WriteString(s, QStringLiteral("OnesCount"), joinList(p.OnesCount, 4))
                  && doc.WriteString(s, QStringLiteral("ZeroesCount"), joinList(p.ZeroesCount, 4))
                  && doc.WriteString(s, QStringLiteral("EndCount"), joinList(p.EndCount, 4))
                  && doc.WriteString(s, QStringLiteral("SyncSequence"), joinList(p.SyncSequence, 12))
                  && doc.WriteStringThenBlankLine(s, QStringLiteral("RepeatSequence"), joinList(p.RepeatSequence, 12));
        // A rejected write returns before save, leaving the file on disk unchanged.
        if (!ok) return false;
    }
    return doc.save(path);
}
