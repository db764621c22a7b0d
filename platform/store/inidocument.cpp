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
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// A fuzz build traces every compare of its own code. The helpers below walk
// bytes or names for an answer that the parse then acts on (and traces where
// it reads the lines): tracing their walks would only count bytes and make
// any longer input look new, so they stay out of that.
#if defined(__clang__)
#define VOK_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define VOK_UNTRACED
#endif

// Whether the bytes are all ASCII, looked at eight at a time.
VOK_UNTRACED bool allAscii(const char* bytes, qsizetype size)
{
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= uchar(bytes[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

// The lines that may be section headers: after blanks, or bytes that may be
// blanks, a "[".
VOK_UNTRACED QList<qsizetype> maybeHeaderLines(const QByteArray& body, const QList<TextLineSpan>& spans)
{
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const char* at = body.constData() + spans[i].start;
        const char* const end = at + spans[i].length;
        while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r') || uchar(*at) >= 0x80))
            ++at;
        if (at < end && *at == '[')
            lines.append(i);
    }
    return lines;
}

// A name case-folded as the index by name keys it: a short ASCII one on the
// stack, any other in a string of its own.
class FoldedName {
public:
    explicit FoldedName(QStringView name)
    {
        if (foldShortAscii(QString::fromRawData(name.data(), name.size()), buffer)) {
            folded = QStringView(buffer, name.size());
        } else {
            longName = name.toString().toCaseFolded();
            folded = longName;
        }
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

    QStringView view() const { return folded; }
    // For a look-up: valid while this lives.
    QString key() const { return QString::fromRawData(folded.data(), folded.size()); }

private:
    char16_t buffer[kShortFoldedName];
    QString longName;
    QStringView folded;
};

// Which section names may have come before: a 64-bit hash of each folded
// name in a small open table. A name whose hash is there already may be a
// repeat; so may one whose probe runs long (a file made to crowd the table
// costs no more than its index). Any other name is certainly new.
class SeenNames {
public:
    explicit SeenNames(qsizetype names)
    {
        while (slotCount < size_t(names) * 4)
            slotCount *= 2;
        table.resize(slotCount); // 0: empty
    }

    VOK_UNTRACED bool isNew(QStringView name)
    {
        const FoldedName foldedName(name);
        const QStringView units = foldedName.view();
        quint64 h = 14695981039346656037ULL; // FNV-1a
        for (qsizetype i = 0; i < units.size(); ++i)
            h = (h ^ units[i].unicode()) * 1099511628211ULL;
        h |= 1;
        constexpr int kLongestProbe = 8;
        for (int probe = 0; probe < kLongestProbe; ++probe) {
            quint64& slot = table[size_t(h + quint64(probe)) & (slotCount - 1)];
            if (slot == h)
                return false;
            if (slot == 0) {
                slot = h;
                return true;
            }
        }
        return false;
    }

private:
    size_t slotCount = 16;
    std::vector<quint64> table;
};
} // namespace

struct IniDocument::Data {
    enum class LineKind { Blank, Comment, Section, Key, Other };

    struct IniLine {
        QByteArray raw;      // the line's bytes without its end (UTF-8 in a UTF-16 document);
                             // null for an ASCII line read from the file: its text is its bytes
                             // (and a view into the document's asciiText)
        QByteArrayView eol;  // "\r\n", "\n", "\r", or empty for a last line without end
                             // (a view of a literal: lines share it without counting)
        bool latin1 = false; // the bytes were not valid UTF-8
        QString text;        // decoded
        LineKind kind = LineKind::Other;
        // Where in text the section or key name (trimmed) and the key's value
        // (trimmed, quotes kept) are: no string of their own per line.
        int nameStart = 0;
        int nameLength = 0;
        int valueStart = 0;  // after "=" and blanks
        int valueLength = 0;
        QStringView name() const { return QStringView(text).mid(nameStart, nameLength); }
        QStringView value() const { return QStringView(text).mid(valueStart, valueLength); }
    };

    // A section's lines. Most sections are a header, a key or two and
    // perhaps a blank line: those are held in the section itself, without
    // an allocation of their own.
    using Lines = QVarLengthArray<IniLine, 3>;

    // A header and the lines up to the next one. The first section of a
    // document holds the lines before the first header and has no header.
    struct IniSection {
        Lines lines;
        bool erased = false;
        // Certainly no section before it has its name. Until the index by
        // name is made this errs on the side of false (a name that may have
        // come before); with the index it is exact.
        mutable bool firstOfName = false;
    };

    enum class Encoding { Bytes, Utf16LE, Utf16BE };

    // Each key of a section once, at its first line (a key repeated further
    // down is read at its first place, as a lookup finds it).
    template <typename Visit>
    static void forFirstKeys(const Lines& lines, Visit visit);

    static void classify(IniLine& line)
    {
        const QStringView s = QStringView(line.text).trimmed();
        line.kind = LineKind::Other;
        if (s.isEmpty()) {
            line.kind = LineKind::Blank;
        } else if (s.startsWith(u';')) {
            line.kind = LineKind::Comment;
        } else if (s.startsWith(u'[')) {
            const qsizetype close = s.indexOf(u']');
            if (close > 0) {
                line.kind = LineKind::Section;
                setName(line, s.mid(1, close - 1).trimmed());
            }
        } else {
            const qsizetype eq = line.text.indexOf(u'=');
            if (eq >= 0) {
                const QStringView name = QStringView(line.text).left(eq).trimmed();
                if (!name.isEmpty()) {
                    line.kind = LineKind::Key;
                    setName(line, name);
                    qsizetype start = eq + 1;
                    while (start < line.text.size() && line.text.at(start).isSpace())
                        ++start;
                    line.valueStart = int(start);
                    // Blanks before it are skipped already: only trailing ones go.
                    line.valueLength = int(QStringView(line.text).mid(start).trimmed().size());
                }
            }
        }
    }

    // name lies within line.text.
    static void setName(IniLine& line, QStringView name)
    {
        line.nameLength = int(name.size());
        line.nameStart = name.isEmpty() ? 0 : int(name.data() - line.text.constData());
    }

    static bool sameName(QStringView a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    static QString folded(const QString& name)
    {
        return name.toCaseFolded();
    }

    static QString folded(QStringView name)
    {
        return name.toString().toCaseFolded();
    }

    // A header's name as byName keys it: a short ASCII one folded into
    // foldedNames and keyed by a view of it, any other a string of its own.
    QString foldedKey(QStringView name) const
    {
        char16_t* const to = foldedNames.data() + foldedUsed;
        if (foldedUsed + name.size() > qsizetype(foldedNames.size())
            || !foldShortAscii(QString::fromRawData(name.data(), name.size()), to))
            return folded(name);
        foldedUsed += name.size();
        return QString::fromRawData(reinterpret_cast<const QChar*>(to), name.size());
    }

    static QStringView unquotedView(QStringView v)
    {
        if (v.size() >= 2) {
            const QChar first = v.front();
            if ((first == u'"' || first == u'\'') && v.back() == first)
                return v.mid(1, v.size() - 2);
        }
        return v;
    }

    static QString unquoted(QStringView v) { return unquotedView(v).toString(); }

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
    QByteArrayView newEol; // a view of a literal, as a line's end is
    bool legacy = false; // some line is not UTF-8: new lines stay Latin-1 where they can
    bool modified = false;
    QString refusal;
    QList<IniSection> sections{IniSection{}};
    // The parsed bytes read as Latin-1, in one piece: the text of every ASCII
    // line read from the file is a view into it rather than a string of its
    // own. Only this document holds such views, and none is handed out: what
    // the reading functions return is copied.
    QString asciiText;
    // The index by name is made when a look-up first needs it: a reader
    // that asks for the sections in file order finds them all without it.
    mutable bool indexed = false;
    // The section names of the file's headers case-folded one after the
    // other, sized once with the index: byName's keys for them are views
    // into it, likewise without a string each.
    mutable std::vector<char16_t> foldedNames;
    mutable qsizetype foldedUsed = 0;
    // Case-folded name -> the sections of that name that are not erased, in
    // file order (nearly always one, kept without an allocation of its own).
    mutable QHash<QString, QVarLengthArray<int, 1>> byName;

    // Makes byName, and each section's firstOfName exact. Until then no
    // section is erased and none is added: both ask for the index first.
    void index() const
    {
        if (indexed)
            return;
        indexed = true;
        qsizetype bytes = 0;
        for (qsizetype s = 1; s < sections.size(); ++s)
            bytes += header(int(s))->nameLength;
        foldedNames.resize(size_t(bytes));
        byName.reserve(sections.size());
        for (qsizetype s = 1; s < sections.size(); ++s) {
            QVarLengthArray<int, 1>& named = byName[foldedKey(header(int(s))->name())];
            sections[s].firstOfName = named.isEmpty();
            named.append(int(s));
        }
    }

    void parse(const QByteArray& data);
    IniLine makeLine(const QString& text, bool latin1) const;
    const IniLine* header(int section) const
    {
        return section > 0 ? &sections[section].lines.front() : nullptr;
    }
    // The section found last: readers mostly ask for sections in the order
    // the file holds them.
    mutable int lastFound = 0;
    // How many look-ups may still walk the headers instead of making the
    // index.
    mutable int scansLeft = 4;
    int findSection(const QString& name) const
    {
        // The section found last and the one after it are tried first, by
        // name alone. Either must be the first of its name, as the look-up
        // by name would find.
        for (const int s : {lastFound, lastFound + 1})
            if (s > 0 && s < sections.size() && !sections[s].erased && sections[s].firstOfName
                && header(s)->name().compare(name, Qt::CaseInsensitive) == 0)
                return lastFound = s;
        // A name asked for out of order (or one the file lacks, often the
        // last look-up of a file refused) is looked for header by header
        // a few times before the index is made for it.
        if (!indexed && scansLeft > 0) {
            --scansLeft;
            const int s = scanHeaders(name);
            if (s > 0)
                lastFound = s;
            return s;
        }
        index();
        // Readers look up many names per load, nearly all of them short and
        // ASCII: those are folded on the stack instead of into a new string.
        const FoldedName wanted(name);
        const auto it = byName.constFind(wanted.key());
        if (it == byName.cend() || it->isEmpty())
            return -1;
        return lastFound = it->front();
    }
    // The first section of that name, or -1, by a walk over the headers:
    // only before the index is made, when no section is erased or added
    // yet. Names of another length cannot match, as in findKey. Stays out
    // of a fuzz build's coverage for the reason findKey does.
    VOK_UNTRACED
    int scanHeaders(const QString& name) const
    {
        for (qsizetype s = 1; s < sections.size(); ++s) {
            const IniLine& h = sections[s].lines.front();
            if (h.nameLength == name.size() && h.name().compare(name, Qt::CaseInsensitive) == 0)
                return int(s);
        }
        return -1;
    }
    // Index into the section's lines of the first key of that name, or -1.
    // Names of another length cannot match (case folding keeps the length),
    // so most lines are passed over without a compare. A fuzz build traces
    // every compare of its own code; this walk compares the caller's name
    // with names the parse found already, so it stays out of that.
    VOK_UNTRACED
    int findKey(int section, const QString& key) const
    {
        if (section < 0)
            return -1;
        const Lines& lines = sections[section].lines;
        const IniLine* const line = lines.constData();
        const qsizetype count = lines.size();
        const QStringView wanted(key);
        for (qsizetype i = 1; i < count; ++i) {
            const IniLine& l = line[i];
            if (l.nameLength != wanted.size() || l.kind != LineKind::Key)
                continue;
            const QStringView name(l.text.constData() + l.nameStart, l.nameLength);
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }
    // For each key, the index into the section's lines of its first line,
    // or -1: findKey for all of them in one walk over the lines. Stays out
    // of a fuzz build's coverage for the reason findKey does.
    VOK_UNTRACED
    QList<int> findKeys(int section, const QStringList& keys) const
    {
        QList<int> found(keys.size(), -1);
        if (section < 0)
            return found;
        const Lines& lines = sections[section].lines;
        const IniLine* const line = lines.constData();
        const QString* const key = keys.constData();
        int* const at = found.data();
        qsizetype missing = keys.size();
        for (qsizetype i = 1; i < lines.size() && missing > 0; ++i) {
            const IniLine& l = line[i];
            if (l.kind != LineKind::Key)
                continue;
            const QStringView name(l.text.constData() + l.nameStart, l.nameLength);
            for (qsizetype k = 0; k < keys.size(); ++k)
                if (at[k] < 0 && key[k].size() == name.size() && name.compare(key[k], Qt::CaseInsensitive) == 0) {
                    at[k] = int(i);
                    --missing;
                }
        }
        return found;
    }
    // The last line of the document, or null when it has none.
    IniLine* lastLine()
    {
        for (qsizetype s = sections.size() - 1; s >= 0; --s)
            if (!sections[s].erased && !sections[s].lines.isEmpty())
                return &sections[s].lines.last();
        return nullptr;
    }
    static qsizetype rawSize(const IniLine& l) { return l.raw.isNull() ? l.text.size() : l.raw.size(); }
    static void appendRaw(QByteArray& out, const IniLine& l)
    {
        if (!l.raw.isNull()) {
            out += l.raw;
            return;
        }
        const qsizetype at = out.size();
        out.resize(at + l.text.size());
        char* to = out.data() + at;
        for (QChar c : l.text)
            *to++ = char(c.unicode());
    }
    static QByteArray rawOf(const IniLine& l)
    {
        QByteArray out;
        appendRaw(out, l);
        return out;
    }
    QByteArrayView eolForNewLine() const { return newEol.isEmpty() ? QByteArrayView("\r\n") : newEol; }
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

    // Each section's lines go straight into a list made for them: a quick
    // look at the bytes finds every line that may be a header (after blanks,
    // or bytes that may be blanks, a "["), and a section is given room up to
    // the next of them. A line that looked like a header but is none only
    // makes its section grow as a list does.
    const QList<TextLineSpan> spans = splitTextLines(body);
    const QList<qsizetype> maybeHeaders = maybeHeaderLines(body, spans);
    qsizetype nextMaybe = 0; // the first of maybeHeaders past the line in hand
    const auto roomFrom = [&](qsizetype line) {
        while (nextMaybe < maybeHeaders.size() && maybeHeaders[nextMaybe] <= line)
            ++nextMaybe;
        return (nextMaybe < maybeHeaders.size() ? maybeHeaders[nextMaybe] : spans.size()) - line;
    };
    sections.reserve(maybeHeaders.size() + 1);
    // Which names may have come before, for firstOfName until the index is
    // made.
    SeenNames seen(maybeHeaders.size());
    asciiText = QString::fromLatin1(body);
    sections.last().lines.reserve(roomFrom(-1) - 1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype maybeAt = 0; // the first of maybeHeaders not yet read
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const TextLineSpan& span = spans[i];
        // A line that cannot be a header goes straight into its section's
        // list; a possible header is read first, as it may start a section.
        const bool maybeHeader = maybeAt < maybeHeaders.size() && maybeHeaders[maybeAt] == i;
        if (maybeHeader)
            ++maybeAt;
        IniLine header;
        IniLine& l = maybeHeader ? header : sections.last().lines.emplace_back();
        l.eol = lineEnd(body, span);
        const char* const from = body.constData() + span.start;
        if (allAscii(from, span.length)) {
            l.text = QString::fromRawData(asciiText.constData() + span.start, span.length);
        } else {
            l.raw = body.mid(span.start, span.length);
            l.text = utf8(l.raw);
            if (utf8.hasError()) {
                utf8.resetState();
                l.latin1 = true;
                l.text = QString::fromLatin1(l.raw);
                legacy = true;
            }
        }
        classify(l);
        if (newEol.isEmpty() && !l.eol.isEmpty())
            newEol = l.eol;
        if (!maybeHeader)
            continue;
        if (l.kind == LineKind::Section) {
            sections.append(IniSection{{}, false, seen.isNew(l.name())});
            sections.last().lines.reserve(roomFrom(i));
        }
        sections.last().lines.append(std::move(l));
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
                size += Data::rawSize(l) + l.eol.size();
    QByteArray out;
    out.reserve(size);
    out += d->bom;
    for (const Data::IniSection& s : d->sections) {
        if (s.erased)
            continue;
        for (const Data::IniLine& l : s.lines) {
            Data::appendRaw(out, l);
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
    return k < 0 ? defaultValue : Data::unquoted(d->sections[s].lines[k].value());
}

int IniDocument::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int s = d->findSection(section.trimmed());
    const int k = d->findKey(s, key.trimmed());
    return k < 0 ? defaultValue : IniIntegerOf(Data::unquotedView(d->sections[s].lines[k].value()), defaultValue);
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

QList<std::optional<QString>> IniDocument::ReadValues(const QString& section, const QStringList& keys) const
{
    QStringList trimmed;
    trimmed.reserve(keys.size());
    for (const QString& key : keys)
        trimmed << key.trimmed();
    const int s = d->findSection(section.trimmed());
    QList<std::optional<QString>> values;
    values.reserve(keys.size());
    for (const int k : d->findKeys(s, trimmed))
        values << (k < 0 ? std::nullopt : std::optional<QString>(Data::unquoted(d->sections[s].lines[k].value())));
    return values;
}

std::optional<QString> IniDocument::ReadValue(const QString& section, const QString& key) const
{
    const int s = d->findSection(section.trimmed());
    const int k = d->findKey(s, key.trimmed());
    if (k < 0)
        return std::nullopt;
    return Data::unquoted(d->sections[s].lines[k].value());
}

template <typename Visit>
void IniDocument::Data::forFirstKeys(const Lines& lines, Visit visit)
{
    // A small section is checked against its earlier lines, as a lookup
    // compares names; a larger one through a set of folded names.
    constexpr qsizetype kSmallSection = 32;
    if (lines.size() <= kSmallSection) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != LineKind::Key)
                continue;
            const QStringView name = lines[i].name();
            bool first = true;
            for (qsizetype j = 0; first && j < i; ++j)
                first = lines[j].kind != LineKind::Key || name.compare(lines[j].name(), Qt::CaseInsensitive) != 0;
            if (first)
                visit(lines[i]);
        }
        return;
    }
    QSet<QString> seen;
    for (const IniLine& l : lines) {
        if (l.kind != LineKind::Key)
            continue;
        const QString f = folded(l.name());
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
        Data::forFirstKeys(d->sections[s].lines, [&](const Data::IniLine& l) { names << l.name().toString(); });
    return names;
}

QStringList IniDocument::ReadSections() const
{
    d->index();
    QStringList names;
    for (int s = 1; s < d->sections.size(); ++s)
        if (!d->sections[s].erased && d->sections[s].firstOfName)
            names << d->header(s)->name().toString();
    return names;
}

QStringList IniDocument::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    const int s = d->findSection(section.trimmed());
    if (s >= 0)
        Data::forFirstKeys(d->sections[s].lines,
                     [&](const Data::IniLine& l) {
                         const QStringView name = l.name(), value = Data::unquotedView(l.value());
                         QString line;
                         line.reserve(name.size() + 1 + value.size());
                         line.append(name).append(u'=').append(value);
                         lines << line;
                     });
    return lines;
}

bool IniDocument::WriteStringThenBlankLine(const QString& sectionName, const QString& keyName, const QString& value)
{
    if (!WriteString(sectionName, keyName, value))
        return false;
    const int s = d->findSection(sectionName.trimmed());
    const int k = d->findKey(s, keyName.trimmed());
    if (k < 0)
        return false;
    Data::Lines& lines = d->sections[s].lines;
    if (k + 1 < lines.size() && lines[k + 1].kind == Data::LineKind::Blank)
        return true;
    if (lines[k].eol.isEmpty())
        lines[k].eol = d->eolForNewLine();
    lines.insert(k + 1, d->makeLine(QString(), false));
    d->modified = true;
    return true;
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
        added.firstOfName = true; // none of its name is left: findSection found none
        added.lines << d->makeLine(u'[' + section + u']', false) << d->makeLine(key + u'=' + value, false);
        d->index(); // unless the look-up that found none made it already
        d->byName[Data::folded(section)].append(int(d->sections.size()));
        d->sections.append(added);
        d->modified = true;
        return true;
    }
    Data::Lines& lines = d->sections[s].lines;
    const int k = d->findKey(s, key);
    if (k >= 0) {
        const Data::IniLine& old = lines[k];
        Data::IniLine repl = d->makeLine(old.text.left(old.valueStart) + value, old.latin1);
        repl.eol = old.eol;
        if (repl.raw != Data::rawOf(old)) {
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
    d->index();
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
        return l.kind == Data::LineKind::Key && Data::sameName(l.name(), k);
    });
    if (removed > 0)
        d->modified = true;
}

int IniIntegerOf(QStringView value, int defaultValue)
{
    const QStringView text = value.trimmed();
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
