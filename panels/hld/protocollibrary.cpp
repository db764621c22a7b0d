#include "panels/hld/protocollibrary.h"

#include "platform/store/inidocument.h"

#include <QFileInfo>

namespace {
// Where a list key's values live in the record.
quint16* listField(IrProtocol& p, int index)
{
    switch (index) {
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

struct ListSpec {
    const char* key;
    const char* defaults;
    int count;
};
constexpr ListSpec kLists[] = {
    {"Modulation", "80,210", 2},
    {"RepeatSpace", "110,0", 2},
    {"DeviceData", "8,255", 2},
    {"CharData", "8,255", 2},
    {"OnesCount", "22,66,0,0", 4},
    {"ZeroesCount", "22,22,0,0", 4},
    {"EndCount", "22,100,0,0", 4},
    {"SyncSequence", "250,0,81,176,0,0,0,0,0,0,0,0", 12},
    {"RepeatSequence", "250,0,91,88,22,132,0,0,0,0,0,0", 12},
};

int strictInteger(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? v : defaultValue;
}

void readList(const IniDocument& doc, const QString& section, const ListSpec& spec, quint16* out)
{
    const QString defaultText = QString::fromLatin1(spec.defaults);
    const QString text = doc.ReadString(section, QString::fromLatin1(spec.key), defaultText);
    QStringView defaults = defaultText;
    QStringView list = text;
    for (int i = 0; i < spec.count; ++i) {
        // An item that is no number takes the default of its place, so a
        // slip in a hand-edited file cannot put an undefined value on the wire.
        const std::optional<int> fallback = TakeListNumber(defaults);
        const std::optional<int> v = TakeListNumber(list);
        out[i] = quint16(v.value_or(fallback.value_or(0)));
    }
}

QString joinList(const quint16* values, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << QString::number(values[i]);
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

std::optional<int> TakeListNumber(QStringView& list)
{
    const qsizetype comma = list.indexOf(u',');
    QStringView item;
    if (comma >= 0) {
        item = list.left(comma);
        list = list.sliced(comma + 1);
    } else {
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
    const bool found = !path.isEmpty() && QFileInfo(path).isFile();
    IniDocument doc;
    if (found) doc.load(path);
    ProtocolLibrary lib = ReadProtocols(doc);
    lib.fileFound = found;
    return lib;
}

ProtocolLibrary ReadProtocols(const IniDocument& doc)
{
    ProtocolLibrary lib;
    for (const QString& section : doc.ReadSections()) {
        IrProtocol p = zeroProtocol();
        p.setName(section);
        p.ProtocolID = quint16(strictInteger(doc.ReadString(section, QStringLiteral("ProtocolID"), {}), 1));
        p.ToggleBits = quint16(strictInteger(doc.ReadString(section, QStringLiteral("ToggleBits"), {}), 0));
        p.Flags = quint16(strictInteger(doc.ReadString(section, QStringLiteral("Flags"), {}), 33));
        for (int i = 0; i < int(std::size(kLists)); ++i) readList(doc, section, kLists[i], listField(p, i));
        lib.protocols.append(p);
        lib.names.append(section);
    }
    if (lib.protocols.isEmpty()) {
        lib.protocols.append(builtIn());
        lib.names = QStringList{QStringLiteral("NEC Protocol")};
    }
    return lib;
}

bool SaveProtocols(const QString& path, const QList<IrProtocol>& protocols, const QStringList& names)
{
    IniDocument doc;
    if (!doc.load(path)) return false;
    for (int i = 0; i < protocols.size() && i < names.size(); ++i) {
        IrProtocol p = protocols.at(i);
        const QString& s = names.at(i);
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
        if (!ok) return false;
    }
    return doc.save(path);
}
