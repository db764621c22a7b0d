#include "platform/store/inidocument.h"

#include "platform/store/atomicfile.h"
#include "platform/store/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>

struct IniDocument::Data {
    enum class LineKind { Blank, Comment, Section, Key, Other };

    struct IniLine {
        QByteArray raw;      // the line's bytes without its end (UTF-8 in a UTF-16 document)
        QByteArray eol;      // "\r\n", "\n", "\r", or empty for a last line without end
        bool latin1 = false; // the bytes were not valid UTF-8
        QString text;        // decoded
        LineKind kind = LineKind::Other;
        QString name;        // section or key name, trimmed
        QString value;       // key value, trimmed (quotes kept)
        int valueStart = 0;  // where the value starts in text (after "=" and blanks)
    };

    // A header and the lines up to the next one. The first section of a
    // document holds the lines before the first header and has no header.
    struct IniSection {
        QList<IniLine> lines;
        bool erased = false;
    };

    enum class Encoding { Bytes, Utf16LE, Utf16BE };

    // Each key of a section once, at its first line (a key repeated further
    // down is read at its first place, as a lookup finds it).
    template <typename Visit>
    static void forFirstKeys(const QList<IniLine>& lines, Visit visit);

    static void classify(IniLine& line)
    {
        const QString s = line.text.trimmed();
        line.kind = LineKind::Other;
        if (s.isEmpty()) {
            line.kind = LineKind::Blank;
        } else if (s.startsWith(u';')) {
            line.kind = LineKind::Comment;
        } else if (s.startsWith(u'[')) {
            const qsizetype close = s.indexOf(u']');
            if (close > 0) {
                line.kind = LineKind::Section;
                line.name = s.mid(1, close - 1).trimmed();
            }
        } else {
            const qsizetype eq = line.text.indexOf(u'=');
            if (eq >= 0) {
                const QString name = line.text.left(eq).trimmed();
                if (!name.isEmpty()) {
                    line.kind = LineKind::Key;
                    line.name = name;
                    qsizetype start = eq + 1;
                    while (start < line.text.size() && line.text.at(start).isSpace())
                        ++start;
                    line.valueStart = int(start);
                    line.value = line.text.mid(start).trimmed();
                }
            }
        }
    }

    static bool sameName(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    static QString folded(const QString& name)
    {
        return name.toCaseFolded();
    }

    static QString unquoted(const QString& v)
    {
        if (v.size() >= 2) {
            const QChar first = v.front();
            if ((first == u'"' || first == u'\'') && v.back() == first)
                return v.mid(1, v.size() - 2);
        }
        return v;
    }

    static bool hasLineBreak(const QString& s)
    {
        return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
    }

    static bool validSection(const QString& s)
    {
        return !s.isEmpty() && !hasLineBreak(s) && !s.contains(u']');
    }

    static bool validKey(const QString& k)
    {
        return !k.isEmpty() && !hasLineBreak(k) && !k.contains(u'=') && !k.startsWith(u'[')
            && !k.startsWith(u';');
    }

    Encoding encoding = Encoding::Bytes;
    QByteArray bom;
    QByteArray newEol;
    bool legacy = false; // some line is not UTF-8: new lines stay Latin-1 where they can
    bool modified = false;
    QString refusal;
    QList<IniSection> sections{IniSection{}};
    // Case-folded name -> the sections of that name that are not erased, in file order.
    QHash<QString, QList<int>> byName;

    void parse(const QByteArray& data);
    IniLine makeLine(const QString& text, bool latin1) const;
    const IniLine* header(int section) const
    {
        return section > 0 ? &sections[section].lines.front() : nullptr;
    }
    int findSection(const QString& name) const
    {
        const auto it = byName.constFind(folded(name));
        return it == byName.cend() || it->isEmpty() ? -1 : it->front();
    }
    // Index into the section's lines of the first key of that name, or -1.
    int findKey(int section, const QString& key) const
    {
        if (section < 0)
            return -1;
        const QList<IniLine>& lines = sections[section].lines;
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key))
                return i;
        return -1;
    }
    // The last line of the document, or null when it has none.
    IniLine* lastLine()
    {
        for (qsizetype s = sections.size() - 1; s >= 0; --s)
            if (!sections[s].erased && !sections[s].lines.isEmpty())
                return &sections[s].lines.last();
        return nullptr;
    }
    QByteArray eolForNewLine() const { return newEol.isEmpty() ? QByteArray("\r\n") : newEol; }
    void endLastLine()
    {
        if (IniLine* last = lastLine(); last && last->eol.isEmpty())
            last->eol = eolForNewLine();
    }
};

void IniDocument::Data::parse(const QByteArray& data)
{
    QByteArray body;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const bool little = data.startsWith("\xFF\xFE");
        encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        bom = data.left(2);
        const QByteArrayView units = QByteArrayView(data).sliced(2);
        QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::Stateless);
        const QString text = decode(units);
        // The decoder passes lone surrogates through; UTF-8 (and so the way
        // back) cannot carry them.
        bool valid = !decode.hasError() && units.size() % 2 == 0;
        for (qsizetype i = 0; valid && i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                valid = false;
        }
        if (!valid)
            refusal = QStringLiteral("The file is not valid UTF-16 text.");
        body = text.toUtf8();
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        bom = data.left(3);
        body = data.mid(3);
    } else {
        body = data;
    }

    const QList<TextLineSpan> spans = splitTextLines(body);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    for (const TextLineSpan& span : spans) {
        IniLine l;
        l.raw = body.mid(span.start, span.length);
        l.eol = lineEnd(body, span);
        const bool ascii = std::all_of(l.raw.cbegin(), l.raw.cend(), [](char c) { return uchar(c) < 0x80; });
        l.text = ascii ? QString::fromLatin1(l.raw) : utf8(l.raw);
        if (!ascii && utf8.hasError()) {
            utf8.resetState();
            l.latin1 = true;
            l.text = QString::fromLatin1(l.raw);
            legacy = true;
        }
        classify(l);
        if (newEol.isEmpty() && !l.eol.isEmpty())
            newEol = l.eol;
        if (l.kind == LineKind::Section) {
            byName[folded(l.name)].append(int(sections.size()));
            sections.append(IniSection{{l}, false});
        } else {
            sections.last().lines.append(l);
        }
    }
}

IniDocument::Data::IniLine IniDocument::Data::makeLine(const QString& text, bool latin1) const
{
    IniLine l;
    l.text = text;
    bool fitsLatin1 = true;
    for (QChar c : text)
        if (c.unicode() > 0xFF) {
            fitsLatin1 = false;
            break;
        }
    // A file kept in the Windows 8-bit code page stays in it where it can.
    l.latin1 = encoding == Encoding::Bytes && (latin1 || legacy) && fitsLatin1;
    l.raw = l.latin1 ? text.toLatin1() : text.toUtf8();
    l.eol = eolForNewLine();
    classify(l);
    return l;
}

IniDocument::IniDocument()
    : d(std::make_unique<Data>())
{
}

IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

IniDocument IniDocument::fromBytes(const QByteArray& bytes)
{
    IniDocument doc;
    doc.d->parse(bytes);
    return doc;
}

bool IniDocument::load(const QString& fileName, QString* error)
{
    d = std::make_unique<Data>();
    const QFileInfo info(fileName);
    if (!info.exists())
        return true;
    const QString shown = QDir::toNativeSeparators(fileName);
    QString problem;
    QFile f(fileName);
    if (!info.isFile())
        problem = QStringLiteral("%1 is not a file.").arg(shown);
    else if (info.size() > kMaxFileSize)
        problem = QStringLiteral("%1 is too large (%2 bytes).").arg(shown).arg(info.size());
    else if (!f.open(QIODevice::ReadOnly))
        problem = QStringLiteral("Cannot read %1: %2").arg(shown, f.errorString());
    if (problem.isEmpty()) {
        // A regular file of a checked size: it ends, though it may have grown.
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            problem = QStringLiteral("Cannot read %1: %2").arg(shown, f.errorString());
        else if (bytes.size() > kMaxFileSize)
            problem = QStringLiteral("%1 is too large.").arg(shown);
        else
            d->parse(bytes);
    }
    if (problem.isEmpty())
        return true;
    d = std::make_unique<Data>();
    d->refusal = problem;
    if (error)
        *error = problem;
    return false;
}

bool IniDocument::save(const QString& fileName, QString* error) const
{
    if (!isWritable()) {
        if (error)
            *error = QStringLiteral("%1 was not changed: %2").arg(QDir::toNativeSeparators(fileName), d->refusal);
        return false;
    }
    return writeFileAtomically(fileName, bytes(), error);
}

bool IniDocument::isWritable() const
{
    return d->refusal.isEmpty();
}

QString IniDocument::refusal() const
{
    return d->refusal;
}

bool IniDocument::isModified() const
{
    return d->modified;
}

QByteArray IniDocument::bytes() const
{
    qsizetype size = d->bom.size();
    for (const Data::IniSection& s : d->sections)
        if (!s.erased)
            for (const Data::IniLine& l : s.lines)
                size += l.raw.size() + l.eol.size();
    QByteArray out;
    out.reserve(size);
    out += d->bom;
    for (const Data::IniSection& s : d->sections) {
        if (s.erased)
            continue;
        for (const Data::IniLine& l : s.lines) {
            out += l.raw;
            out += l.eol;
        }
    }
    if (d->encoding == Data::Encoding::Bytes)
        return out;
    // A UTF-16 document holds its lines as UTF-8; every line came from valid
    // UTF-16 or from a QString, so the way back is exact.
    QStringEncoder encode(d->encoding == Data::Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
    const QByteArray bom = d->bom;
    return bom + QByteArray(encode(QString::fromUtf8(out.constData() + bom.size(), out.size() - bom.size())));
}

QString IniDocument::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = d->findSection(section.trimmed());
    const int k = d->findKey(s, key.trimmed());
    return k < 0 ? defaultValue : Data::unquoted(d->sections[s].lines[k].value);
}

int IniDocument::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    return IniIntegerOf(ReadString(section, key, QString()), defaultValue);
}

bool IniDocument::SectionExists(const QString& section) const
{
    const int s = d->findSection(section.trimmed());
    if (s < 0)
        return false;
    for (const Data::IniLine& l : d->sections[s].lines)
        if (l.kind == Data::LineKind::Key)
            return true;
    return false;
}

bool IniDocument::ValueExists(const QString& section, const QString& key) const
{
    return d->findKey(d->findSection(section.trimmed()), key.trimmed()) >= 0;
}

template <typename Visit>
void IniDocument::Data::forFirstKeys(const QList<IniLine>& lines, Visit visit)
{
    QSet<QString> seen;
    for (const IniLine& l : lines) {
        if (l.kind != LineKind::Key)
            continue;
        const QString f = folded(l.name);
        if (!seen.contains(f)) {
            seen.insert(f);
            visit(l);
        }
    }
}

QStringList IniDocument::ReadSection(const QString& section) const
{
    QStringList names;
    const int s = d->findSection(section.trimmed());
    if (s >= 0)
        Data::forFirstKeys(d->sections[s].lines, [&](const Data::IniLine& l) { names << l.name; });
    return names;
}

QStringList IniDocument::ReadSections() const
{
    QStringList names;
    QSet<QString> seen;
    for (int s = 1; s < d->sections.size(); ++s) {
        if (d->sections[s].erased)
            continue;
        const QString& name = d->header(s)->name;
        const QString f = Data::folded(name);
        if (!seen.contains(f)) {
            seen.insert(f);
            names << name;
        }
    }
    return names;
}

QStringList IniDocument::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    const int s = d->findSection(section.trimmed());
    if (s >= 0)
        Data::forFirstKeys(d->sections[s].lines,
                     [&](const Data::IniLine& l) { lines << l.name + u'=' + Data::unquoted(l.value); });
    return lines;
}

bool IniDocument::WriteString(const QString& sectionName, const QString& keyName, const QString& value)
{
    const QString section = sectionName.trimmed();
    const QString key = keyName.trimmed();
    if (!Data::validSection(section) || !Data::validKey(key) || Data::hasLineBreak(value))
        return false;

    const int s = d->findSection(section);
    if (s < 0) {
        d->endLastLine();
        Data::IniSection added;
        added.lines << d->makeLine(u'[' + section + u']', false) << d->makeLine(key + u'=' + value, false);
        d->byName[Data::folded(section)].append(int(d->sections.size()));
        d->sections.append(added);
        d->modified = true;
        return true;
    }
    QList<Data::IniLine>& lines = d->sections[s].lines;
    const int k = d->findKey(s, key);
    if (k >= 0) {
        const Data::IniLine& old = lines[k];
        Data::IniLine repl = d->makeLine(old.text.left(old.valueStart) + value, old.latin1);
        repl.eol = old.eol;
        if (repl.raw != old.raw) {
            lines[k] = repl;
            d->modified = true;
        }
        return true;
    }
    int pos = int(lines.size());
    while (pos > 1 && lines[pos - 1].kind == Data::LineKind::Blank)
        --pos;
    // Only the file's last line can lack an end, and it is about to get a
    // line after it.
    if (lines[pos - 1].eol.isEmpty())
        lines[pos - 1].eol = d->eolForNewLine();
    lines.insert(pos, d->makeLine(key + u'=' + value, false));
    d->modified = true;
    return true;
}

bool IniDocument::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

void IniDocument::EraseSection(const QString& section)
{
    const auto it = d->byName.find(Data::folded(section.trimmed()));
    if (it == d->byName.end())
        return;
    for (int s : *it)
        d->sections[s].erased = true;
    d->byName.erase(it);
    d->modified = true;
}

void IniDocument::DeleteKey(const QString& section, const QString& key)
{
    const int s = d->findSection(section.trimmed());
    if (s < 0)
        return;
    const QString k = key.trimmed();
    const qsizetype removed = d->sections[s].lines.removeIf([&](const Data::IniLine& l) {
        return l.kind == Data::LineKind::Key && Data::sameName(l.name, k);
    });
    if (removed > 0)
        d->modified = true;
}

int IniIntegerOf(const QString& value, int defaultValue)
{
    const QString text = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    qint64 result = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0'
            : (c >= u'a' && c <= u'f')             ? c - u'a' + 10
            : (c >= u'A' && c <= u'F')             ? c - u'A' + 10
                                                   : -1;
        if (digit < 0 || digit >= base)
            break;
        result = result * base + digit;
        ++digits;
        if (result > qint64(1) << 32)
            return defaultValue;
    }
    if (digits == 0)
        return defaultValue;
    if (negative)
        result = -result;
    // Hexadecimal values up to 0xFFFFFFFF are bit patterns, as the profile
    // functions read them.
    if (base == 16 && !negative && result <= 0xFFFFFFFFLL)
        return int(quint32(result));
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return defaultValue;
    return int(result);
}
