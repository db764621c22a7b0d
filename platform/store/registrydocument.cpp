/*
 * Parses a settings file into lines grouped into sections, one per header, and a tree of keys that
 * point at their sections, then writes it back. Changed lines get new bytes while every other line
 * keeps its exact bytes. Lines read from the file are slices of the parsed body; lines made or
 * changed here carry their own bytes and, through a shared LineText, their name and value, so
 * bytes() only joins the non-erased sections in order. Keys are found through one hash of parent
 * index and folded name, and values by scanning a key's sections in file order. Data is shared
 * between copies of RegistryDocument, and each mutator calls detach() before its first change.
 */
#include "platform/store/registrydocument.h"

#include "platform/store/textlines.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstring>

// Holds the whole document: the file's bytes, its lines grouped by section, and the key tree with
// its lookup table; detach() copies it whole, the Qt lists and byte arrays sharing storage until
// written.
struct RegistryDocument::Data {
    // Decided once in parse (or by setValue); only Value and Unknown lines take part in value
    // lookups, the other kinds are kept only to be written back.
    enum class Kind {
        Blank,
        Comment,
        Header,    // a key's header
        BadHeader, // looks like a header but names no key
        Value,     // a value this code understands
        Unknown,   // "name=..." with a type or data it does not understand
        Other,
    };

    // How a line ends; new lines take the first end the file uses.
    enum class Eol : quint8 { None, Lf, Cr, CrLf };

    // What a line needs beyond its bytes: the text and folded form of a name
    // that is not plain, and a value set here, kept as given (one read from
    // the file is decoded from its bytes when asked for). Shared between
    // copies of the document; a change makes a new one.
    struct LineText {
        QString name;
        QString folded;
        // Set only by textOf, so valueOf returns value without parsing the bytes again; lines
        // parsed from the file leave it false.
        bool hasValue = false;
        RegistryValue value;
    };

    struct Line {
        // A line read from the file is its bytes in body (start, length);
        // one made or changed here has its own raw bytes instead.
        qsizetype start = 0;
        // Used with start only while raw is null.
        qsizetype length = 0;
        QByteArray raw; // without its end; null for a line of body
        Eol eol = Eol::None;
        Kind kind = Kind::Other;
        // Value, Unknown: the escaped name is the first nameLength bytes.
        // A plain name (ASCII, no "%") is its own text, so it needs no
        // strings of its own; any other has them in text.
        qsizetype nameLength = 0;
        bool plainName = false;
        // Null for a plain name read from the file; const, so a change replaces the pointer and
        // other copies of the document keep theirs.
        std::shared_ptr<const LineText> text;
    };

    // A header and the lines up to the next one; the first section holds the
    // lines before the first header and belongs to no key.
    struct Section {
        QList<Line> lines;
        // Also -1 for the first section and for a BadHeader's section, whose lines no key reaches.
        int node = -1; // the key, -1 when none
        // Set by deleteKey instead of removing the section, so the indices held in Node::sections
        // stay valid; bytes() skips such sections.
        bool erased = false;
    };

    // A key. It exists while it has a section or a subkey that exists.
    struct Node {
        QString name; // as first spelt
        // -1 only for the root.
        int parent = -1;
        QList<int> children; // in the order they were made
        // Indices into sections; several when the same key has several headers, empty for a key
        // that exists only through its subkeys.
        QList<int> sections;          // in file order
    };

    // Starts with the section for lines before any header; no node lists it, so it is never
    // erased.
    QList<Section> sections{Section{}};
    // Nodes are only appended, never removed (unhook just makes one unreachable), so an index
    // stays valid for the document's life.
    QList<Node> nodes{Node{}}; // 0 is the root
    // Every key by its parent and its folded name (see keyOf): one table for
    // the document rather than one per key.
    QHash<QString, int> keys;
    // The lines read from the file slice this buffer; it is not changed after parse.
    QByteArray body;           // the parsed bytes, which the file's lines point into
    // The end of the first line that has one; None until such a line is seen.
    Eol newEol = Eol::None;
    // Set by each call that changes lines or keys; cleared only by setUnmodified.
    bool modified = false;

    // --- bytes and text --------------------------------------------------

    // UTF-8 to text, each byte of an invalid sequence as U+DC80 + (byte - 0x80).
    static QString decodeFaithful(QByteArrayView bytes)
    {
        QString out;
        out.reserve(bytes.size());
        const auto* p = reinterpret_cast<const uchar*>(bytes.data());
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        while (i < n) {
            const uchar c = p[i];
            // ASCII bytes map to themselves.
            if (c < 0x80) {
                out.append(QChar(c));
                ++i;
                continue;
            }
            int length = 0;
            char32_t cp = 0;
            char32_t min = 0;
            // Lead bytes C0, C1 and F5 to FF leave length at 0 and count as invalid.
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
                cp = c & 0x1F;
                min = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                cp = c & 0x0F;
                min = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                cp = c & 0x07;
                min = 0x10000;
            }
            // A sequence cut off by the end of the bytes or lacking a continuation byte is
            // invalid; only its lead byte is replaced, and decoding goes on at the next byte.
            bool ok = length > 0 && i + length <= n;
            for (int k = 1; ok && k < length; ++k) {
                if ((p[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            // Rejects overlong forms, values above U+10FFFF and encoded surrogates; e.g. E0 80 80
            // gives 0, below 0x800, so E0 becomes U+DCE0 and each 80 then becomes U+DC80.
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (!ok) {
                // 0xDC00 + c is the same as U+DC80 + (c - 0x80), since c is at least 0x80 here.
                out.append(QChar(char16_t(0xDC00 + c)));
                ++i;
                continue;
            }
            // Code points beyond U+FFFF need a surrogate pair, e.g. U+1F600 gives D83D DE00.
            if (cp >= 0x10000) {
                out.append(QChar::highSurrogate(cp));
                out.append(QChar::lowSurrogate(cp));
            } else {
                out.append(QChar(char16_t(cp)));
            }
            i += length;
        }
        return out;
    }

    // The way back: U+DC80 to U+DCFF become their bytes again; any other
    // lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
    static QByteArray encodeFaithful(const QString& text)
    {
        QByteArray out;
        out.reserve(text.size());
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t cp = text[i].unicode();
            // A high surrogate followed by a low one is one code point; i then skips the low half.
            if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(char16_t(cp), text[i + 1].unicode());
                ++i;
            } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
                out.append(char(cp - 0xDC00));
                continue;
            } else if (QChar::isSurrogate(cp)) {
                cp = 0xFFFD;
            }
            // UTF-8 by size: U+00E9 gives C3 A9, U+20AC gives E2 82 AC.
            if (cp < 0x80) {
                out.append(char(cp));
            } else if (cp < 0x800) {
                out.append(char(0xC0 | (cp >> 6)));
                out.append(char(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                out.append(char(0xE0 | (cp >> 12)));
                out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                out.append(char(0x80 | (cp & 0x3F)));
            } else {
                out.append(char(0xF0 | (cp >> 18)));
                out.append(char(0x80 | ((cp >> 12) & 0x3F)));
                out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                out.append(char(0x80 | (cp & 0x3F)));
            }
        }
        return out;
    }

    // Percent-encodes the UTF-8 bytes of text: control bytes, DEL, "%" and any ASCII byte in
    // special become "%" and two upper-case hex digits; bytes from 0x80 up stay as they are. With
    // nameSpecial, "a=b%" gives "a%3Db%25".
    static QByteArray escaped(const QString& text, const char* special)
    {
        static const char hex[] = "0123456789ABCDEF";
        QByteArray out;
        for (char ch : encodeFaithful(text)) {
            const uchar c = uchar(ch);
            // NUL is caught by c < 0x20 before strchr, which would otherwise match the terminator
            // of special.
            if (c < 0x20 || c == 0x7F || c == '%' || (c < 0x80 && std::strchr(special, c))) {
                out.append('%');
                out.append(hex[c >> 4]);
                out.append(hex[c & 0x0F]);
            } else {
                out.append(ch);
            }
        }
        return out;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // "%" and two hexadecimal digits give that byte; any other "%" stays.
    static QString unescaped(QByteArrayView text)
    {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Needs two hex digits after the "%", of either case: "%3d" gives "=", while "%4" at
            // the end or "%G1" is kept as written.
            if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
                bytes.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
                i += 2;
            } else {
                bytes.append(text[i]);
            }
        }
        return decodeFaithful(bytes);
    }

    // Case folding is the one form used for all name comparisons: keys in the table, value lookups
    // and line matches.
    static QString folded(const QString& name) { return name.toCaseFolded(); }

    // Escaped in key names: "]" would end the header and "\" would split the level, e.g. the
    // single level "A\B" is written "A%5CB".
    static constexpr const char* keySpecial = "]\\";
    // Escaped in value names: "=" ends the name, and "[" or ";" would make the line a header or a
    // comment.
    static constexpr const char* nameSpecial = "=[;";

    // --- lines -------------------------------------------------------------

    static QByteArrayView trimmedBlanks(QByteArrayView v)
    {
        while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
            v = v.sliced(1);
        while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
            v.chop(1);
        return v;
    }

    // Whether data is of a type this code understands; v, when given, gets
    // the value.
    static bool parseData(QByteArrayView data, RegistryValue* v)
    {
        // The data is taken as it stands, without trimming, so "name= sz:x" does not match and its
        // line is Unknown.
        if (data.startsWith("sz:")) {
            if (v) {
                v->type = rdString;
                v->text = unescaped(data.sliced(3));
            }
            return true;
        }
        if (data.startsWith("expand:")) {
            if (v) {
                v->type = rdExpandString;
                v->text = unescaped(data.sliced(7));
            }
            return true;
        }
        // Decimal with an optional "-"; at most 10 digits, so n cannot overflow qint64 before the
        // range check.
        if (data.startsWith("dword:")) {
            QByteArrayView digits = data.sliced(6);
            const bool negative = digits.startsWith('-');
            if (negative)
                digits = digits.sliced(1);
            if (digits.isEmpty() || digits.size() > 10)
                return false;
            qint64 n = 0;
            for (char c : digits) {
                if (c < '0' || c > '9')
                    return false;
                n = n * 10 + (c - '0');
            }
            // Accepts -2147483648 to 4294967295; numbers above 0x7FFFFFFF keep their 32 bits, so
            // "dword:4294967295" reads as -1.
            if (negative ? n > 0x80000000LL : n > 0xFFFFFFFFLL)
                return false;
            if (v) {
                v->type = rdInteger;
                v->number = negative ? qint32(-n) : qint32(quint32(n));
            }
            return true;
        }
        // An even count of hex digits of either case; "hex:" alone is an empty binary value.
        if (data.startsWith("hex:")) {
            const QByteArrayView hex = data.sliced(4);
            if (hex.size() % 2 != 0)
                return false;
            for (char c : hex)
                if (hexDigit(c) < 0)
                    return false;
            if (v) {
                QByteArray binary(hex.size() / 2, Qt::Uninitialized);
                for (qsizetype i = 0; i < binary.size(); ++i)
                    binary[i] = char(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
                v->type = rdBinary;
                v->binary = binary;
            }
            return true;
        }
        return false;
    }

    // Builds a value line without its end; integers are written signed, e.g. -1 as "dword:-1", and
    // binary data in lower-case hex.
    static QByteArray valueLine(const QString& name, const RegistryValue& v)
    {
        QByteArray out = escaped(name, nameSpecial) + '=';
        switch (v.type) {
        case rdInteger:
            out += "dword:" + QByteArray::number(v.number);
            break;
        case rdBinary:
            out += "hex:" + v.binary.toHex();
            break;
        case rdExpandString:
            out += "expand:" + escaped(v.text, "");
            break;
        // rdString and any other type, rdUnknown included, are written as "sz:".
        default:
            out += "sz:" + escaped(v.text, "");
            break;
        }
        return out;
    }

    // --- lines of the document --------------------------------------------

    QByteArrayView rawOf(const Line& l) const
    {
        // A line made here has non-null raw even when empty; a default Line (the blank from
        // appendSection) has null raw with start 0 and length 0, so it reads as an empty slice.
        return l.raw.isNull() ? QByteArrayView(body).sliced(l.start, l.length) : QByteArrayView(l.raw);
    }
    static QByteArrayView eolBytes(Eol eol)
    {
        switch (eol) {
        case Eol::Lf:
            return "\n";
        case Eol::Cr:
            return "\r";
        case Eol::CrLf:
            return "\r\n";
        default:
            return {};
        }
    }
    // An end of one byte is told apart by the byte right after the line's text.
    static Eol eolOf(const char* data, const TextLineSpan& span)
    {
        if (span.eolLength == 2)
            return Eol::CrLf;
        if (span.eolLength == 0)
            return Eol::None;
        return data[span.start + span.length] == '\n' ? Eol::Lf : Eol::Cr;
    }
    // A document with no line end yet gets LF.
    Eol eolForNewLine() const { return newEol == Eol::None ? Eol::Lf : newEol; }

    // Bytes that are their own text, unescaped and decoded: ASCII without "%".
    static bool isPlain(QByteArrayView bytes)
    {
        // For such bytes unescaped gives the same characters, so the name needs no strings of its
        // own.
        for (char c : bytes)
            if (uchar(c) >= 0x80 || c == '%')
                return false;
        return true;
    }
    // Agrees with folded() on ASCII, so plain lines and QString names compare alike.
    static char16_t foldedAscii(char c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : char16_t(c); }

    QString nameOf(const Line& l) const
    {
        return l.plainName ? QString::fromLatin1(rawOf(l).first(l.nameLength)) : l.text->name;
    }
    // Whether the line's value name, case-folded, is f.
    bool nameMatches(const Line& l, QStringView f) const
    {
        // A plain name is compared byte by byte after ASCII folding, without building a string.
        if (!l.plainName)
            return l.text->folded == f;
        if (l.nameLength != f.size())
            return false;
        const char* p = rawOf(l).data();
        for (qsizetype i = 0; i < f.size(); ++i)
            if (foldedAscii(p[i]) != f[i].unicode())
                return false;
        return true;
    }
    // name case-folded: short ASCII names into buffer (kShortFoldedName
    // units), any other into heap.
    static QStringView foldedView(const QString& name, char16_t* buffer, QString& heap)
    {
        // The view points into buffer or heap, so both must outlive its use; callers keep them on
        // the stack for one lookup.
        if (foldShortAscii(name, buffer))
            return QStringView(buffer, name.size());
        heap = folded(name);
        return heap;
    }
    // The line's value name case-folded, the same way.
    QStringView foldedView(const Line& l, char16_t* buffer, QString& heap) const
    {
        if (!l.plainName)
            return l.text->folded;
        const char* p = rawOf(l).data();
        // Short plain names fold into buffer; longer ones go through a QString in heap.
        if (l.nameLength <= kShortFoldedName) {
            for (qsizetype i = 0; i < l.nameLength; ++i)
                buffer[i] = foldedAscii(p[i]);
            return QStringView(buffer, l.nameLength);
        }
        heap = folded(nameOf(l));
        return heap;
    }
    // Makes the shared text for a line written by setValue, so valueOf needs no parse of the new
    // bytes.
    static std::shared_ptr<const LineText> textOf(const QString& name, const QString& f, const RegistryValue& v)
    {
        auto text = std::make_shared<LineText>();
        text->name = name;
        text->folded = f;
        text->hasValue = true;
        text->value = v;
        // The stored value carries the spelling given here, not value.name.
        text->value.name = name;
        return text;
    }
    RegistryValue valueOf(const Line& l) const
    {
        // Lines parsed from the file decode their data on every call; nothing is cached, as
        // LineText is const.
        if (l.text && l.text->hasValue)
            return l.text->value;
        RegistryValue v;
        // The data starts after the "=" that ends the escaped name; for an Unknown line parseData
        // fails and v stays default.
        parseData(rawOf(l).sliced(l.nameLength + 1), &v);
        v.name = nameOf(l);
        return v;
    }

    // --- keys --------------------------------------------------------------

    // A key's entry in keys: its parent's index in two units, then its name
    // case-folded. Lookups of short ASCII names build it in a buffer of
    // kKeyBuffer units.
    static constexpr qsizetype kKeyBuffer = 2 + kShortFoldedName;
    // Splits the index into its low and high 16 bits: 70000 (0x11170) gives 0x1170, then 0x0001.
    static void putParent(int node, char16_t* buffer)
    {
        buffer[0] = char16_t(quint32(node) & 0xFFFF);
        buffer[1] = char16_t(quint32(node) >> 16);
    }
    // Example: parent 1 and "software" give the units 1, 0, then "software".
    static QString keyOf(int parent, QStringView f)
    {
        char16_t head[2];
        putParent(parent, head);
        QString key;
        key.reserve(2 + f.size());
        key.append(QStringView(head, 2));
        key.append(f);
        return key;
    }
    int findKey(const char16_t* buffer, qsizetype size) const
    {
        // fromRawData wraps the caller's buffer without copying; the string lives only for this
        // lookup.
        return keys.value(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), size), -1);
    }

    int child(int node, const QString& name) const
    {
        char16_t buffer[kKeyBuffer];
        // Short ASCII names are looked up from a stack buffer, other names through a built key
        // string.
        if (foldShortAscii(name, buffer + 2)) {
            putParent(node, buffer);
            return findKey(buffer, 2 + name.size());
        }
        return keys.value(keyOf(node, folded(name)), -1);
    }
    int nodeOf(const QStringList& path) const
    {
        // An empty path gives 0, the root; any missing part gives -1.
        int node = 0;
        for (const QString& part : path) {
            node = child(node, part);
            if (node < 0)
                return -1;
        }
        return node;
    }
    // Finds or makes the subkey; a made node keeps this spelling and gets no section, so it exists
    // only once it has a section or a subkey.
    int ensureChild(int node, const QString& name)
    {
        const QString key = keyOf(node, folded(name));
        const int found = keys.value(key, -1);
        if (found >= 0)
            return found;
        Node n;
        n.name = name;
        n.parent = node;
        nodes.append(n);
        const int added = int(nodes.size() - 1);
        nodes[node].children.append(added);
        keys.insert(key, added);
        return added;
    }
    // The same for a name as a header has it, escaped: a known plain name
    // is found without a string of its own.
    int ensureChildEscaped(int node, QByteArrayView escapedName)
    {
        // An escaped name with "%" or non-ASCII bytes is unescaped first, so "A%5CB" is the one
        // name "A\B".
        if (!isPlain(escapedName))
            return ensureChild(node, unescaped(escapedName));
        // A known plain name is found with no allocation; only a miss or a long name builds a
        // QString.
        if (escapedName.size() <= kShortFoldedName) {
            char16_t buffer[kKeyBuffer];
            putParent(node, buffer);
            for (qsizetype i = 0; i < escapedName.size(); ++i)
                buffer[2 + i] = foldedAscii(escapedName[i]);
            const int found = findKey(buffer, 2 + escapedName.size());
            if (found >= 0)
                return found;
        }
        return ensureChild(node, QString::fromLatin1(escapedName));
    }
    // Takes the key out of its parent.
    void unhook(int node)
    {
        // The node keeps its place in nodes but can no longer be found by name.
        const int parent = nodes[node].parent;
        keys.remove(keyOf(parent, folded(nodes[node].name)));
        nodes[parent].children.removeOne(node);
    }
    // Walks up to the root, so the result runs from the top level down; the root gives an empty
    // list.
    QStringList spellingOf(int node) const
    {
        QStringList path;
        for (; node > 0; node = nodes[node].parent)
            path.prepend(nodes[node].name);
        return path;
    }

    // --- building ----------------------------------------------------------

    void parse(const QByteArray& bytes);
    Line& lastLine();
    bool hasLines() const;
    int appendSection(int node);
    const Line* findLine(int node, QStringView f, bool understoodOnly) const;
};

namespace {
// A header is a line that starts with "[" once blanks are trimmed.
bool isHeaderLine(const char* data, const TextLineSpan& span)
{
    // Trims only spaces and tabs, as parse does, so both agree on where sections start.
    const char* at = data + span.start;
    const char* const end = at + span.length;
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    return at < end && *at == '[';
}
} // namespace

// Expects a fresh Data whose only section is the first; each line goes into the section of the
// last header above it.
void RegistryDocument::Data::parse(const QByteArray& bytes)
{
    // body must keep these bytes for as long as lines slice it, so data stays valid.
    body = bytes;
    const char* const data = body.constData();
    const QList<TextLineSpan> spans = splitTextLines(body);
    const qsizetype count = spans.size();

    // Each section's lines go into a list made at its size: a header's
    // section runs to the next line that is one.
    const auto nextHeader = [&](qsizetype from) {
        while (from < count && !isHeaderLine(data, spans[from]))
            ++from;
        return from;
    };
    // Headers are counted up front so sections, nodes and keys are reserved once.
    qsizetype headers = 0;
    for (const TextLineSpan& span : spans)
        headers += isHeaderLine(data, span) ? 1 : 0;
    sections.reserve(headers + 1);
    nodes.reserve(headers + 1); // at least a key per header, most often
    keys.reserve(headers);
    // nextHeader(0) is the number of lines before the first header.
    sections[0].lines.reserve(nextHeader(0));

    int current = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const TextLineSpan& span = spans[i];
        Line line;
        line.start = span.start;
        line.length = span.length;
        line.eol = eolOf(data, span);
        // The first line that has an end sets the end that new lines use.
        if (newEol == Eol::None)
            newEol = line.eol;
        const QByteArrayView raw(data + span.start, span.length);
        // The kind is decided on the trimmed text, but the line keeps its full bytes.
        const QByteArrayView t = trimmedBlanks(raw);
        if (t.isEmpty()) {
            line.kind = Kind::Blank;
        } else if (t.front() == ';') {
            line.kind = Kind::Comment;
        } else if (t.front() == '[') {
            int node = -1;
            // The text between the brackets is split at "\" and each part unescaped on its own.
            // Empty parts are skipped, so "[\A\\B\]" names A\B, while "[]", "[\]" or a missing "]"
            // name no key.
            if (t.size() >= 2 && t.back() == ']') {
                int walk = 0;
                const QByteArrayView inner = t.sliced(1, t.size() - 2);
                qsizetype from = 0;
                // Using <= lets the part after the last "\" be taken as well.
                while (from <= inner.size()) {
                    qsizetype to = inner.indexOf('\\', from);
                    if (to < 0)
                        to = inner.size();
                    // Each level is found or made, so "[A\B]" also makes A, which exists through
                    // its subkey without a header.
                    if (to > from)
                        walk = ensureChildEscaped(walk, inner.sliced(from, to - from));
                    from = to + 1;
                }
                if (walk > 0)
                    node = walk;
            }
            // A BadHeader still opens a section, with node -1, so its lines are kept but belong to
            // no key.
            line.kind = node > 0 ? Kind::Header : Kind::BadHeader;
            Section s;
            s.node = node;
            s.lines.reserve(nextHeader(i + 1) - i);
            s.lines.append(std::move(line));
            // Appending in file order keeps each node's sections in file order, which lookups rely
            // on.
            if (node > 0)
                nodes[node].sections.append(int(sections.size()));
            sections.append(std::move(s));
            current = int(sections.size() - 1);
            continue;
        } else if (const qsizetype eq = raw.indexOf('='); eq >= 0) {
            const QByteArrayView name = raw.first(eq);
            line.nameLength = eq;
            line.plainName = isPlain(name);
            // Only a name with "%" or non-ASCII bytes gets its text and folded form now.
            if (!line.plainName) {
                auto text = std::make_shared<LineText>();
                text->name = unescaped(name);
                text->folded = folded(text->name);
                line.text = std::move(text);
            }
            // The data is only checked here; its value is parsed when read.
            line.kind = parseData(raw.sliced(eq + 1), nullptr) ? Kind::Value : Kind::Unknown;
        }
        sections[current].lines.append(std::move(line));
    }
}

// Whether bytes() would write any line.
bool RegistryDocument::Data::hasLines() const
{
    for (const Section& s : sections)
        if (!s.erased && !s.lines.isEmpty())
            return true;
    return false;
}

// When no later section has lines, the first section must have some; appendSection makes sure of
// that first.
RegistryDocument::Data::Line& RegistryDocument::Data::lastLine()
{
    for (qsizetype i = sections.size() - 1; i > 0; --i)
        if (!sections[i].erased && !sections[i].lines.isEmpty())
            return sections[i].lines.last();
    return sections[0].lines.last();
}

// A new section at the end of the file, after a blank line.
int RegistryDocument::Data::appendSection(int node)
{
    const Eol eol = eolForNewLine();
    // An empty store gets a comment line first, so lastLine has a line to return.
    if (!hasLines()) {
        Line comment;
        comment.raw = "; Settings of the VOK panels for this user, kept like the desktop registry.";
        comment.eol = eol;
        comment.kind = Kind::Comment;
        sections[0].lines.append(comment);
    }
    // The line before the new header gets an end if it lacked one, so the header starts a line of
    // its own.
    Line& last = lastLine();
    if (last.eol == Eol::None)
        last.eol = eol;
    // On an empty document, createKey(A\B) gives the comment, a blank, "[A]", a blank and "[A\B]",
    // each ending in LF.
    const bool blankBefore = last.kind != Kind::Blank;
    QByteArray header = "[";
    // The header spells the full path, each level escaped with keySpecial and joined with "\".
    const QStringList path = spellingOf(node);
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (i > 0)
            header += '\\';
        header += escaped(path[i], keySpecial);
    }
    header += ']';
    Line head;
    head.raw = header;
    head.eol = eol;
    head.kind = Kind::Header;
    if (blankBefore) {
        // The blank line belongs to the section before, as a parsed file has it.
        qsizetype previous = sections.size() - 1;
        // Section 0 is never erased, so the loop stops there at the latest.
        while (previous > 0 && sections[previous].erased)
            --previous;
        Line blank;
        blank.eol = eol;
        blank.kind = Kind::Blank;
        sections[previous].lines.append(blank);
    }
    Section s;
    s.node = node;
    s.lines << head;
    nodes[node].sections.append(int(sections.size()));
    sections.append(s);
    modified = true;
    return int(sections.size() - 1);
}

// Returns the first line in file order whose name folds to f; with understoodOnly, Unknown lines
// are passed over, so a later readable line of that name is found.
const RegistryDocument::Data::Line* RegistryDocument::Data::findLine(int node, QStringView f,
                                                                     bool understoodOnly) const
{
    for (int s : nodes[node].sections) {
        for (const Line& line : sections[s].lines) {
            const bool candidate = line.kind == Kind::Value || (!understoodOnly && line.kind == Kind::Unknown);
            if (candidate && nameMatches(line, f))
                return &line;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

RegistryDocument::RegistryDocument()
    : d(std::make_shared<Data>())
{
}

RegistryDocument::~RegistryDocument() = default;
RegistryDocument::RegistryDocument(const RegistryDocument&) = default;
RegistryDocument& RegistryDocument::operator=(const RegistryDocument&) = default;

// Clones Data only while another document shares it; the clone shares body and each line's
// LineText.
void RegistryDocument::detach()
{
    if (d.use_count() > 1)
        d = std::make_shared<Data>(*d);
}

// The document starts unmodified, each line keeping its slice and its end, so unchanged lines are
// written back as read.
RegistryDocument RegistryDocument::fromBytes(const QByteArray& bytes)
{
    RegistryDocument doc;
    doc.d->parse(bytes);
    return doc;
}

// Sums the sizes first so the output is allocated once.
QByteArray RegistryDocument::bytes() const
{
    qsizetype size = 0;
    for (const Data::Section& s : d->sections)
        if (!s.erased)
            for (const Data::Line& l : s.lines)
                size += d->rawOf(l).size() + Data::eolBytes(l.eol).size();
    QByteArray out;
    out.reserve(size);
    for (const Data::Section& s : d->sections) {
        if (s.erased)
            continue;
        for (const Data::Line& l : s.lines) {
            out += d->rawOf(l);
            out += Data::eolBytes(l.eol);
        }
    }
    return out;
}

bool RegistryDocument::isModified() const
{
    return d->modified;
}

void RegistryDocument::setUnmodified()
{
    // Detaches only when the flag changes, so a copy that shares the data keeps its own flag.
    if (d->modified) {
        detach();
        d->modified = false;
    }
}

// True for an empty path, the root.
bool RegistryDocument::keyExists(const QStringList& path) const
{
    return d->nodeOf(path) >= 0;
}

// The path as first spelt, e.g. ["software", "a"] can give ["Software", "A"]; empty for a missing
// key.
QStringList RegistryDocument::spelling(const QStringList& path) const
{
    const int node = d->nodeOf(path);
    return node < 0 ? QStringList() : d->spellingOf(node);
}

// Also works for the root, whose subkeys are the top-level keys.
QStringList RegistryDocument::subKeyNames(const QStringList& path) const
{
    QStringList names;
    const int node = d->nodeOf(path);
    if (node < 0)
        return names;
    names.reserve(d->nodes[node].children.size());
    for (int c : d->nodes[node].children)
        names << d->nodes[c].name;
    // Case-insensitive order, so "b" sorts between "A" and "C".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList RegistryDocument::valueNames(const QStringList& path) const
{
    QStringList names;
    const int node = d->nodeOf(path);
    // The root has no values, as no section belongs to it.
    if (node <= 0)
        return names;
    // Only understood values are listed; Unknown lines are left out.
    QList<const Data::Line*> lines;
    for (int s : d->nodes[node].sections)
        for (const Data::Line& line : d->sections[s].lines)
            if (line.kind == Data::Kind::Value)
                lines << &line;
    // Few values are checked against the earlier ones, as a lookup compares
    // names; more through a set of folded names.
    constexpr qsizetype kFewValues = 32;
    // Each name appears once, spelt as its first line in file order: lines "A", "b", "a" give A
    // and b.
    if (lines.size() <= kFewValues) {
        names.reserve(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            char16_t buffer[kShortFoldedName];
            QString heap;
            const QStringView f = d->foldedView(*lines[i], buffer, heap);
            bool first = true;
            for (qsizetype j = 0; first && j < i; ++j)
                first = !d->nameMatches(*lines[j], f);
            if (first)
                names << d->nameOf(*lines[i]);
        }
        return names;
    }
    // Past 32 lines, a set of folded names keeps the cost linear.
    QSet<QString> seen;
    for (const Data::Line* line : lines) {
        char16_t buffer[kShortFoldedName];
        QString heap;
        const QString f = d->foldedView(*line, buffer, heap).toString();
        if (!seen.contains(f)) {
            seen.insert(f);
            names << d->nameOf(*line);
        }
    }
    return names;
}

RegistryValue RegistryDocument::value(const QStringList& path, const QString& name) const
{
    const int node = d->nodeOf(path);
    // The root, a missing key and a missing value all give a default RegistryValue.
    if (node <= 0)
        return {};
    char16_t buffer[kShortFoldedName];
    QString heap;
    const Data::Line* line = d->findLine(node, Data::foldedView(name, buffer, heap), true);
    return line ? d->valueOf(*line) : RegistryValue{};
}

// Makes the key and any missing parents and returns the path as spelt in the document, keeping an
// existing key's first spelling; an empty path gives an empty list.
QStringList RegistryDocument::createKey(const QStringList& path)
{
    if (path.isEmpty())
        return {};
    // Detaches even when every level exists already.
    detach();
    int node = 0;
    for (const QString& part : path) {
        node = d->ensureChild(node, part);
        // A level that exists only through its subkeys also gets a header.
        if (d->nodes[node].sections.isEmpty())
            d->appendSection(node);
    }
    return d->spellingOf(node);
}

// Removes the key, its subkeys and all their lines; false for the root or a missing key.
bool RegistryDocument::deleteKey(const QStringList& path)
{
    const int target = d->nodeOf(path);
    if (target <= 0)
        return false;
    detach();
    // Walks the subtree with a stack; nodes below are dropped from the table but keep their
    // indices.
    QList<int> stack{target};
    while (!stack.isEmpty()) {
        const int node = stack.takeLast();
        for (int s : d->nodes[node].sections)
            d->sections[s].erased = true;
        d->nodes[node].sections.clear();
        for (int c : d->nodes[node].children) {
            // Each child is removed under its own parent's entry, so no name below the key is
            // found again.
            d->keys.remove(Data::keyOf(node, Data::folded(d->nodes[c].name)));
            stack.append(c);
        }
        d->nodes[node].children.clear();
    }
    // Unhook the key, and the parents that existed only as its path.
    int node = target;
    // Example: with only "[A\B\C]", deleteKey(A\B\C) unhooks C, then B and A, which had no header
    // or other subkey; a parent with either stays.
    while (node > 0) {
        const int parent = d->nodes[node].parent;
        d->unhook(node);
        if (parent == 0 || !d->nodes[parent].sections.isEmpty() || !d->nodes[parent].children.isEmpty())
            break;
        node = parent;
    }
    d->modified = true;
    return true;
}

// The key must exist and not be the root; true also when the line already held these bytes.
bool RegistryDocument::setValue(const QStringList& path, const RegistryValue& value)
{
    const int node = d->nodeOf(path);
    if (node <= 0)
        return false;
    detach();
    // A key that exists only through its subkeys first gets a header.
    if (d->nodes[node].sections.isEmpty())
        d->appendSection(node);
    const QString f = Data::folded(value.name);
    for (int s : d->nodes[node].sections) {
        for (Data::Line& line : d->sections[s].lines) {
            // Unknown lines count too, so a write takes over such a line instead of adding a
            // second one of the same name.
            if ((line.kind != Data::Kind::Value && line.kind != Data::Kind::Unknown) || !d->nameMatches(line, f))
                continue;
            // The line's spelling of the name is kept, not value.name.
            const QString name = d->nameOf(line);
            const QByteArray raw = Data::valueLine(name, value);
            // Same bytes on an understood line change nothing, and the document stays unmodified.
            if (raw != d->rawOf(line) || line.kind != Data::Kind::Value) {
                // The line has its own bytes now: its name is escaped anew.
                line.raw = raw;
                line.kind = Data::Kind::Value;
                // An escaped name never holds "=", so the first one ends it.
                line.nameLength = raw.indexOf('=');
                // The bytes are no longer in body, so name and folding come from text.
                line.plainName = false;
                line.text = Data::textOf(name, f, value);
                d->modified = true;
            }
            return true;
        }
    }
    // No line has the name, so a new one goes into the key's first section.
    Data::Line line;
    line.raw = Data::valueLine(value.name, value);
    line.eol = d->eolForNewLine();
    line.kind = Data::Kind::Value;
    line.nameLength = line.raw.indexOf('=');
    line.text = Data::textOf(value.name, f, value);
    QList<Data::Line>& lines = d->sections[d->nodes[node].sections.front()].lines;
    // Inserted after the last non-blank line, so the blanks before the next header stay last; pos
    // stops at 1, after the header. "[A]", "x=sz:1", "" gets the new line at index 2.
    qsizetype pos = lines.size();
    while (pos > 1 && lines[pos - 1].kind == Data::Kind::Blank)
        --pos;
    // The line it follows, such as the file's last, gets an end if it had none.
    if (lines[pos - 1].eol == Data::Eol::None)
        lines[pos - 1].eol = d->eolForNewLine();
    lines.insert(pos, line);
    d->modified = true;
    return true;
}

// Removes every line of that name in all the key's sections, understood or not; false for the
// root, a missing key or a missing name.
bool RegistryDocument::deleteValue(const QStringList& path, const QString& name)
{
    const int node = d->nodeOf(path);
    if (node <= 0)
        return false;
    const QString f = Data::folded(name);
    // Checked before detach, so a failing call leaves shared data shared.
    if (!d->findLine(node, f, false))
        return false;
    detach();
    for (int s : d->nodes[node].sections) {
        // Sections stay, even one left with only its header.
        d->sections[s].lines.removeIf([&](const Data::Line& line) {
            return (line.kind == Data::Kind::Value || line.kind == Data::Kind::Unknown) && d->nameMatches(line, f);
        });
    }
    d->modified = true;
    return true;
}
