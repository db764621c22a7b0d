#include "platform/store/registrydocument.h"

#include "platform/store/textlines.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstring>

struct RegistryDocument::Data {
    enum class Kind {
        Blank,
        Comment,
        Header,    // a key's header
        BadHeader, // looks like a header but names no key
        Value,     // a value this code understands
        Unknown,   // "name=..." with a type or data it does not understand
        Other,
    };

    struct Line {
        QByteArray raw; // without its end
        QByteArray eol;
        Kind kind = Kind::Other;
        QString name;   // Value, Unknown: the value's name
        QString folded; // its case-folded form
        RegistryValue value;
    };

    // A header and the lines up to the next one; the first section holds the
    // lines before the first header and belongs to no key.
    struct Section {
        QList<Line> lines;
        int node = -1; // the key, -1 when none
        bool erased = false;
    };

    // A key. It exists while it has a section or a subkey that exists.
    struct Node {
        QString name; // as first spelt
        int parent = -1;
        QHash<QString, int> children; // folded name -> node
        QList<int> sections;          // in file order
    };

    QList<Section> sections{Section{}};
    QList<Node> nodes{Node{}}; // 0 is the root
    QByteArray newEol;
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
            if (c < 0x80) {
                out.append(QChar(c));
                ++i;
                continue;
            }
            int length = 0;
            char32_t cp = 0;
            char32_t min = 0;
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
            bool ok = length > 0 && i + length <= n;
            for (int k = 1; ok && k < length; ++k) {
                if ((p[i + k] & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (!ok) {
                out.append(QChar(char16_t(0xDC00 + c)));
                ++i;
                continue;
            }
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
            if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(char16_t(cp), text[i + 1].unicode());
                ++i;
            } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
                out.append(char(cp - 0xDC00));
                continue;
            } else if (QChar::isSurrogate(cp)) {
                cp = 0xFFFD;
            }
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

    static QByteArray escaped(const QString& text, const char* special)
    {
        static const char hex[] = "0123456789ABCDEF";
        QByteArray out;
        for (char ch : encodeFaithful(text)) {
            const uchar c = uchar(ch);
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
            if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
                bytes.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
                i += 2;
            } else {
                bytes.append(text[i]);
            }
        }
        return decodeFaithful(bytes);
    }

    static QString folded(const QString& name) { return name.toCaseFolded(); }

    static constexpr const char* keySpecial = "]\\";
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

    static bool parseData(QByteArrayView data, RegistryValue& v)
    {
        if (data.startsWith("sz:")) {
            v.type = rdString;
            v.text = unescaped(data.sliced(3));
            return true;
        }
        if (data.startsWith("expand:")) {
            v.type = rdExpandString;
            v.text = unescaped(data.sliced(7));
            return true;
        }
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
            if (negative ? n > 0x80000000LL : n > 0xFFFFFFFFLL)
                return false;
            v.type = rdInteger;
            v.number = negative ? qint32(-n) : qint32(quint32(n));
            return true;
        }
        if (data.startsWith("hex:")) {
            const QByteArrayView hex = data.sliced(4);
            if (hex.size() % 2 != 0)
                return false;
            QByteArray binary(hex.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < binary.size(); ++i) {
                const int hi = hexDigit(hex[2 * i]);
                const int lo = hexDigit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                binary[i] = char(hi * 16 + lo);
            }
            v.type = rdBinary;
            v.binary = binary;
            return true;
        }
        return false;
    }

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
        default:
            out += "sz:" + escaped(v.text, "");
            break;
        }
        return out;
    }

    // --- keys --------------------------------------------------------------

    int child(int node, const QString& name) const
    {
        return nodes[node].children.value(folded(name), -1);
    }
    int nodeOf(const QStringList& path) const
    {
        int node = 0;
        for (const QString& part : path) {
            node = child(node, part);
            if (node < 0)
                return -1;
        }
        return node;
    }
    int ensureChild(int node, const QString& name)
    {
        const QString f = folded(name);
        const int found = nodes[node].children.value(f, -1);
        if (found >= 0)
            return found;
        Node n;
        n.name = name;
        n.parent = node;
        nodes.append(n);
        const int added = int(nodes.size() - 1);
        nodes[node].children.insert(f, added);
        return added;
    }
    QStringList spellingOf(int node) const
    {
        QStringList path;
        for (; node > 0; node = nodes[node].parent)
            path.prepend(nodes[node].name);
        return path;
    }

    // --- building ----------------------------------------------------------

    void parse(const QByteArray& body);
    Line& lastLine();
    bool hasLines() const;
    QByteArray eolForNewLine() const { return newEol.isEmpty() ? QByteArray("\n") : newEol; }
    int appendSection(int node);
    const Line* findLine(int node, const QString& f, bool understoodOnly) const;
};

void RegistryDocument::Data::parse(const QByteArray& body)
{
    int current = 0;
    for (const TextLineSpan& span : splitTextLines(body)) {
        Line line;
        line.raw = body.mid(span.start, span.length);
        line.eol = lineEnd(body, span);
        if (newEol.isEmpty() && !line.eol.isEmpty())
            newEol = line.eol;
        const QByteArrayView t = trimmedBlanks(line.raw);
        if (t.isEmpty()) {
            line.kind = Kind::Blank;
        } else if (t.front() == ';') {
            line.kind = Kind::Comment;
        } else if (t.front() == '[') {
            int node = -1;
            if (t.size() >= 2 && t.back() == ']') {
                int walk = 0;
                const QByteArrayView inner = t.sliced(1, t.size() - 2);
                qsizetype from = 0;
                while (from <= inner.size()) {
                    qsizetype to = inner.indexOf('\\', from);
                    if (to < 0)
                        to = inner.size();
                    if (to > from)
                        walk = ensureChild(walk, unescaped(inner.sliced(from, to - from)));
                    from = to + 1;
                }
                if (walk > 0)
                    node = walk;
            }
            line.kind = node > 0 ? Kind::Header : Kind::BadHeader;
            Section s;
            s.node = node;
            s.lines.append(line);
            if (node > 0)
                nodes[node].sections.append(int(sections.size()));
            sections.append(s);
            current = int(sections.size() - 1);
            continue;
        } else if (const qsizetype eq = line.raw.indexOf('='); eq >= 0) {
            line.name = unescaped(QByteArrayView(line.raw).first(eq));
            line.folded = folded(line.name);
            line.kind = parseData(QByteArrayView(line.raw).sliced(eq + 1), line.value) ? Kind::Value : Kind::Unknown;
            line.value.name = line.name;
        }
        sections[current].lines.append(line);
    }
}

bool RegistryDocument::Data::hasLines() const
{
    for (const Section& s : sections)
        if (!s.erased && !s.lines.isEmpty())
            return true;
    return false;
}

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
    const QByteArray eol = eolForNewLine();
    if (!hasLines()) {
        Line comment;
        comment.raw = "; Settings of the VOK panels for this user, kept like the desktop registry.";
        comment.eol = eol;
        comment.kind = Kind::Comment;
        sections[0].lines.append(comment);
    }
    Line& last = lastLine();
    if (last.eol.isEmpty())
        last.eol = eol;
    const bool blankBefore = last.kind != Kind::Blank;
    QByteArray header = "[";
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

const RegistryDocument::Data::Line* RegistryDocument::Data::findLine(int node, const QString& f,
                                                                     bool understoodOnly) const
{
    for (int s : nodes[node].sections) {
        for (const Line& line : sections[s].lines) {
            const bool candidate = line.kind == Kind::Value || (!understoodOnly && line.kind == Kind::Unknown);
            if (candidate && line.folded == f)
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

void RegistryDocument::detach()
{
    if (d.use_count() > 1)
        d = std::make_shared<Data>(*d);
}

RegistryDocument RegistryDocument::fromBytes(const QByteArray& bytes)
{
    RegistryDocument doc;
    doc.d->parse(bytes);
    return doc;
}

QByteArray RegistryDocument::bytes() const
{
    qsizetype size = 0;
    for (const Data::Section& s : d->sections)
        if (!s.erased)
            for (const Data::Line& l : s.lines)
                size += l.raw.size() + l.eol.size();
    QByteArray out;
    out.reserve(size);
    for (const Data::Section& s : d->sections) {
        if (s.erased)
            continue;
        for (const Data::Line& l : s.lines) {
            out += l.raw;
            out += l.eol;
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
    if (d->modified) {
        detach();
        d->modified = false;
    }
}

bool RegistryDocument::keyExists(const QStringList& path) const
{
    return d->nodeOf(path) >= 0;
}

QStringList RegistryDocument::spelling(const QStringList& path) const
{
    const int node = d->nodeOf(path);
    return node < 0 ? QStringList() : d->spellingOf(node);
}

QStringList RegistryDocument::subKeyNames(const QStringList& path) const
{
    QStringList names;
    const int node = d->nodeOf(path);
    if (node < 0)
        return names;
    for (int c : d->nodes[node].children)
        names << d->nodes[c].name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList RegistryDocument::valueNames(const QStringList& path) const
{
    QStringList names;
    const int node = d->nodeOf(path);
    if (node <= 0)
        return names;
    QSet<QString> seen;
    for (int s : d->nodes[node].sections) {
        for (const Data::Line& line : d->sections[s].lines) {
            if (line.kind == Data::Kind::Value && !seen.contains(line.folded)) {
                seen.insert(line.folded);
                names << line.name;
            }
        }
    }
    return names;
}

RegistryValue RegistryDocument::value(const QStringList& path, const QString& name) const
{
    const int node = d->nodeOf(path);
    if (node <= 0)
        return {};
    const Data::Line* line = d->findLine(node, Data::folded(name), true);
    return line ? line->value : RegistryValue{};
}

QStringList RegistryDocument::createKey(const QStringList& path)
{
    if (path.isEmpty())
        return {};
    detach();
    int node = 0;
    for (const QString& part : path) {
        node = d->ensureChild(node, part);
        if (d->nodes[node].sections.isEmpty())
            d->appendSection(node);
    }
    return d->spellingOf(node);
}

bool RegistryDocument::deleteKey(const QStringList& path)
{
    const int target = d->nodeOf(path);
    if (target <= 0)
        return false;
    detach();
    QList<int> stack{target};
    while (!stack.isEmpty()) {
        const int node = stack.takeLast();
        for (int s : d->nodes[node].sections)
            d->sections[s].erased = true;
        d->nodes[node].sections.clear();
        for (int c : d->nodes[node].children)
            stack.append(c);
        d->nodes[node].children.clear();
    }
    // Unhook the key, and the parents that existed only as its path.
    int node = target;
    while (node > 0) {
        const int parent = d->nodes[node].parent;
        d->nodes[parent].children.remove(Data::folded(d->nodes[node].name));
        if (parent == 0 || !d->nodes[parent].sections.isEmpty() || !d->nodes[parent].children.isEmpty())
            break;
        node = parent;
    }
    d->modified = true;
    return true;
}

bool RegistryDocument::setValue(const QStringList& path, const RegistryValue& value)
{
    const int node = d->nodeOf(path);
    if (node <= 0)
        return false;
    detach();
    if (d->nodes[node].sections.isEmpty())
        d->appendSection(node);
    const QString f = Data::folded(value.name);
    for (int s : d->nodes[node].sections) {
        for (Data::Line& line : d->sections[s].lines) {
            if ((line.kind != Data::Kind::Value && line.kind != Data::Kind::Unknown) || line.folded != f)
                continue;
            const QByteArray raw = Data::valueLine(line.name, value);
            if (raw != line.raw || line.kind != Data::Kind::Value) {
                line.raw = raw;
                line.kind = Data::Kind::Value;
                line.value = value;
                line.value.name = line.name;
                d->modified = true;
            }
            return true;
        }
    }
    Data::Line line;
    line.raw = Data::valueLine(value.name, value);
    line.eol = d->eolForNewLine();
    line.kind = Data::Kind::Value;
    line.name = value.name;
    line.folded = f;
    line.value = value;
    QList<Data::Line>& lines = d->sections[d->nodes[node].sections.front()].lines;
    qsizetype pos = lines.size();
    while (pos > 1 && lines[pos - 1].kind == Data::Kind::Blank)
        --pos;
    if (lines[pos - 1].eol.isEmpty())
        lines[pos - 1].eol = d->eolForNewLine();
    lines.insert(pos, line);
    d->modified = true;
    return true;
}

bool RegistryDocument::deleteValue(const QStringList& path, const QString& name)
{
    const int node = d->nodeOf(path);
    if (node <= 0)
        return false;
    const QString f = Data::folded(name);
    if (!d->findLine(node, f, false))
        return false;
    detach();
    for (int s : d->nodes[node].sections) {
        d->sections[s].lines.removeIf([&](const Data::Line& line) {
            return (line.kind == Data::Kind::Value || line.kind == Data::Kind::Unknown) && line.folded == f;
        });
    }
    d->modified = true;
    return true;
}
