/*
 * Converts infrared protocol and code-set slot records between their packed byte layout and the
 * hexadecimal text the unit exchanges, and splits reply texts into words, fields and numbers.
 * Fixed text fields are read up to their first zero and written zero-filled. EncodeSlotHeader and
 * EncodeSlotCodes build the two outgoing texts; DecodeSlotHeader and DecodeSlotCodes parse them
 * back into a ten-slot table through PairReader, which stops at the first bad pair. Words travel
 * low byte first, except the slot marker. DecodeSlotCodes takes the auto-repeat permission from
 * the slot's stored protocol flags, so a slot's header should be decoded before its codes.
 */
#include "panels/hld/hldrecords.h"

#include <cstring>

namespace {
QString fixedText(const char* field, int size)
{
    // Stops at the first zero or at size, so a field filled to its end without a terminator still
    // reads correctly.
    int n = 0;
    while (n < size && field[n] != 0) ++n;
    return QString::fromLatin1(field, n);
}

void setFixedText(char* field, int size, const QString& text)
{
    // The whole field is cleared first: bytes behind the text reach the wire
    // and the files, and must not carry what an earlier, longer text left.
    std::memset(field, 0, size_t(size));
    // Taking at most size - 1 characters keeps at least one zero byte at the end of the field.
    const QByteArray bytes = text.left(size - 1).toLatin1();
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Reads hexadecimal pairs off a text; the first bad or missing pair stops it.
class PairReader {
public:
    explicit PairReader(QStringView data) : m_data(data) {}
    bool ok() const { return m_ok; }
    int byte()
    {
        // Once a pair has failed, every later call returns -1 without moving, so callers can read
        // several values and check ok() once.
        if (!m_ok) return -1;
        if (m_at + 2 > m_data.size()) return fail();
        const int hi = HexDigitValue(m_data[m_at]);
        const int lo = HexDigitValue(m_data[m_at + 1]);
        if (hi < 0 || lo < 0) return fail();
        m_at += 2;
        return hi * 16 + lo;
    }
    // Low byte first.
    bool word(quint16& out)
    {
        const int lo = byte();
        const int hi = byte();
        // If the low byte failed, the high read returns -1 at once too, and out is left untouched.
        if (lo < 0 || hi < 0) return false;
        out = quint16(lo | (hi << 8));
        return true;
    }

private:
    int fail()
    {
        m_ok = false;
        return -1;
    }
    QStringView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The slot digit, then one separator; -1 when the digit is none.
int takeSlotDigit(const QString& rest)
{
    const QChar c = rest.isEmpty() ? QChar() : rest.at(0);
    // Only the first character is checked; callers skip the separator with mid(2) whatever it is,
    // and a digit 0 to 9 always indexes within the ten-entry table.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}
} // namespace

QString IrProtocol::name() const { return fixedText(Name, int(sizeof Name)); }
void IrProtocol::setName(const QString& name) { setFixedText(Name, int(sizeof Name), name); }

QString CodeSetSlot::description() const { return fixedText(Description, int(sizeof Description)); }
QString CodeSetSlot::version() const { return fixedText(Version, int(sizeof Version)); }
void CodeSetSlot::setDescription(const QString& text) { setFixedText(Description, int(sizeof Description), text); }
void CodeSetSlot::setVersion(const QString& text) { setFixedText(Version, int(sizeof Version), text); }

IrProtocol zeroProtocol()
{
    IrProtocol p;
    std::memset(&p, 0, sizeof p);
    return p;
}

CodeSetSlot zeroSlot()
{
    CodeSetSlot s;
    std::memset(&s, 0, sizeof s);
    return s;
}

void FillDefaultProtocol(IrProtocol& p)
{
    // The name is saved before the reset, so it survives while every other field is rewritten.
    const QString name = p.name();
    p = zeroProtocol();
    p.setName(name);
    p.ProtocolID = 1;
    p.ToggleBits = 0;
    p.Flags = 33;
    p.Modulation[0] = 80;
    p.Modulation[1] = 210;
    p.RepeatSpace[0] = 110;
    p.DeviceData[0] = 8;
    p.DeviceData[1] = 255;
    p.CharData[0] = 8;
    p.CharData[1] = 255;
    p.OnesCount[0] = 22;
    p.OnesCount[1] = 66;
    p.ZeroesCount[0] = 22;
    p.ZeroesCount[1] = 22;
    p.EndCount[0] = 22;
    p.EndCount[1] = 100;
    // Only four of the twelve sync values and six of the twelve repeat values are set; the rest,
    // like RepeatSpace[1] and the upper count entries, stay zero from the reset.
    const quint16 sync[] = {250, 0, 91, 176};
    std::memcpy(p.SyncSequence, sync, sizeof sync);
    const quint16 repeat[] = {250, 0, 91, 88, 22, 132};
    std::memcpy(p.RepeatSequence, repeat, sizeof repeat);
}

// Only the low eight bits are shown: 0x1A3 gives "A3" and -1 gives "FF".
QString HexByte(int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

namespace {
// Low byte first, matching PairReader::word: 0x1234 gives "3412".
QString hexWord(quint16 v) { return HexByte(v & 0xFF) + HexByte(v >> 8); }
} // namespace

QString EncodeSlotHeader(const CodeSetSlot& s)
{
    QString out;
    out.reserve(176);
    // The marker alone goes out high byte first, so 0x55AA gives "55AA", as DecodeSlotHeader reads
    // it.
    out += HexByte(s.Marker >> 8) + HexByte(s.Marker & 0xFF);
    // The description goes out as its 20 bytes; behind its end they are zeros.
    bool ended = false;
    for (int i = 0; i < 20; ++i) {
        ended = ended || s.Description[i] == 0;
        out += HexByte(ended ? 0 : quint8(s.Description[i]));
    }
    for (int i = 0; i < 4; ++i) out += HexByte(quint8(s.Version[i]));
    out += hexWord(s.DeviceID) + hexWord(s.ManufacturerID);
    const IrProtocol& p = s.Protocol;
    // ProtocolID and ToggleBits are 16-bit fields, but only their low byte is sent.
    out += HexByte(p.ProtocolID) + HexByte(p.ToggleBits) + hexWord(p.Flags);
    out += hexWord(p.Modulation[0]) + hexWord(p.Modulation[1]);
    // Steps of five, truncated: 110 goes out as 22 ("16"), and 112 also goes out as 22 and comes
    // back as 110.
    out += HexByte(p.RepeatSpace[0] / 5) + HexByte(p.RepeatSpace[1] / 5);
    // One byte per timing value, so values above 255 lose their high bits. Total: 4 marker, 40
    // description, 8 version, 8 IDs, 20 protocol header and 96 timing digits make 176.
    for (int i = 0; i < kIrTimingCount; ++i) out += HexByte(p.timings()[i]);
    return out;
}

QString EncodeSlotCodes(const CodeSetSlot& s)
{
    // A fixed "0400" leads, and Codes[0] itself is never sent; entries 1 to 40 follow at four
    // digits each, 164 digits in all.
    QString out = QStringLiteral("0400");
    for (int i = 1; i <= 40; ++i) {
        const ButtonCode& b = s.Codes[i];
        // An undefined entry still sends its code byte; a defined auto-repeat entry with code 0x1C
        // becomes "011C".
        const int flags = (b.Defined ? 0 : 0x80) | (b.AutoRepeat ? 0x01 : 0) | (b.RepeatCode ? 0x02 : 0);
        out += HexByte(flags) + HexByte(b.Code);
    }
    return out;
}

SlotReadResult DecodeSlotHeader(const QString& rest, std::array<CodeSetSlot, 10>& table,
                                const QStringList& protocolNames)
{
    SlotReadResult r;
    // 130 characters are enough to store, though a full header needs 178; a shorter one runs out
    // partway and the later fields keep their old values.
    if (rest.size() < 130) return r;
    r.slot = takeSlotDigit(rest);
    if (r.slot < 0) return r;
    r.stored = true;
    CodeSetSlot& s = table[size_t(r.slot)];
    PairReader in(QStringView(rest).mid(2));

    const int hi = in.byte();
    const int lo = in.byte();
    if (!in.ok()) return r;
    s.Marker = quint16(hi * 256 + lo);
    char text[20];
    // The text is read into a scratch buffer, so a bad pair inside it leaves the stored
    // description unchanged.
    for (char& c : text) c = char(in.byte());
    if (!in.ok()) return r;
    std::memcpy(s.Description, text, 20);
    s.Description[20] = 0;
    for (int i = 0; i < 4; ++i) text[i] = char(in.byte());
    if (!in.ok()) return r;
    std::memcpy(s.Version, text, 4);
    s.Version[4] = 0;
    // Each word is stored as soon as it is read, so a failure in ManufacturerID leaves the new
    // DeviceID in place.
    if (!in.word(s.DeviceID) || !in.word(s.ManufacturerID)) return r;

    IrProtocol& p = s.Protocol;
    const int id = in.byte();
    if (!in.ok()) return r;
    p.ProtocolID = quint16(id);
    // The wire carries no name: ProtocolID 1 takes protocolNames[0], and 0 or any id past the list
    // gives "Undefined".
    p.setName(id >= 1 && id <= protocolNames.size() ? protocolNames.at(id - 1) : QStringLiteral("Undefined"));
    const int toggle = in.byte();
    if (!in.ok()) return r;
    p.ToggleBits = quint16(toggle);
    if (!in.word(p.Flags) || !in.word(p.Modulation[0]) || !in.word(p.Modulation[1])) return r;
    for (quint16& v : p.RepeatSpace) {
        const int b = in.byte();
        if (!in.ok()) return r;
        v = quint16(b * 5);
    }
    for (int i = 0; i < kIrTimingCount; ++i) {
        const int b = in.byte();
        if (!in.ok()) return r;
        p.timings()[i] = quint16(b);
    }
    return r;
}

SlotReadResult DecodeSlotCodes(const QString& rest, std::array<CodeSetSlot, 10>& table)
{
    SlotReadResult r;
    if (rest.size() < 166) return r;
    r.slot = takeSlotDigit(rest);
    if (r.slot < 0) return r;
    r.stored = true;
    CodeSetSlot& s = table[size_t(r.slot)];
    // Taken from the protocol already in the slot; with 0x20 clear, every auto-repeat bit read
    // below is dropped.
    const bool autoRepeatAllowed = s.Protocol.Flags & 0x20;
    PairReader in(QStringView(rest).mid(2));
    // All 41 entries are filled, Codes[0] included, so a leading "0400" lands there: flags 0x04
    // lacks 0x80, making it defined with code 0.
    for (ButtonCode& b : s.Codes) {
        const int flags = in.byte();
        if (!in.ok()) break;
        if (flags & 0x80) {
            b.Defined = b.AutoRepeat = b.RepeatCode = 0;
        } else {
            b.Defined = 1;
            b.AutoRepeat = (flags & 0x01) && autoRepeatAllowed ? 1 : 0;
            b.RepeatCode = (flags & 0x02) ? 1 : 0;
        }
        const int code = in.byte();
        // An entry whose flags were read but whose code failed keeps its new flags and its old
        // code.
        if (!in.ok()) break;
        b.Code = quint8(code);
    }
    return r;
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

int HexPairToByte(QString& text)
{
    const QString pair = text.left(2);
    text.remove(0, 2);
    // The two characters are removed even when too few or not hex, so a bad pair is consumed, not
    // retried.
    if (pair.size() < 2) return -1;
    const int hi = HexDigitValue(pair.at(0));
    const int lo = HexDigitValue(pair.at(1));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

QString SplitReplyWord(QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the text stays whole and the word is empty; "ERR: 2" gives "ERR" and leaves
    // " 2".
    if (colon < 0) return {};
    const QString word = text.left(colon);
    text.remove(0, colon + 1);
    return word;
}

QString TakeField(QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    // With no separator, the rest is the last field and text ends empty; a leading separator gives
    // an empty field.
    if (at < 0) {
        const QString all = text;
        text.clear();
        return all;
    }
    const QString field = text.left(at);
    text.remove(0, at + 1);
    return field;
}

int TakeHexField(QString& text, QChar separator)
{
    const QString field = TakeField(text, separator);
    // At most seven digits keeps the value below 2^28, inside an int; the field is consumed even
    // when -1 comes back. "1A" gives 26.
    if (field.isEmpty() || field.size() > 7) return -1;
    int v = 0;
    for (QChar c : field) {
        const int d = HexDigitValue(c);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}
