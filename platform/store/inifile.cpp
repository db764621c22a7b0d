#include "platform/store/inifile.h"

#include "platform/store/atomicfile.h"

#include <QFile>
#include <QLocale>
#include <QList>
#include <QStringDecoder>

#include <limits>

namespace {

enum class LineKind { Blank, Comment, Section, Key, Other };

struct IniLine {
    QByteArray raw;      // the line's bytes without its end
    QByteArray eol;      // "\r\n", "\n", or empty for a last line without end
    bool latin1 = false; // the bytes were not valid UTF-8
    QString text;        // decoded
    LineKind kind = LineKind::Other;
    QString name;        // section or key name, trimmed
    QString value;       // key value, trimmed (quotes kept)
    int valueStart = 0;  // where the value starts in text (after "=" and blanks)
};

bool isBlankChar(QChar c) { return c.isSpace(); }

void classify(IniLine& line)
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
                while (start < line.text.size() && isBlankChar(line.text.at(start)))
                    ++start;
                line.valueStart = int(start);
                line.value = line.text.mid(start).trimmed();
            }
        }
    }
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(const QString& v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

class IniDocument {
public:
    // False when the file exists but cannot be read: then nothing may be
    // written over it, or its content would be lost.
    bool load(const QString& fileName)
    {
        m_original.clear();
        QFile f(fileName);
        if (!f.exists())
            return true;
        if (!f.open(QIODevice::ReadOnly))
            return false;
        m_original = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
        parse(m_original);
        return true;
    }

    QByteArray bytes() const
    {
        QByteArray out = m_bom;
        for (const IniLine& l : m_lines) {
            out += l.raw;
            out += l.eol;
        }
        return out;
    }
    bool changed() const { return bytes() != m_original; }

    // Index of the header of the first section of that name, or -1.
    int findSection(const QString& name) const
    {
        for (int i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].name, name))
                return i;
        return -1;
    }
    int sectionEnd(int header) const
    {
        int i = header + 1;
        while (i < m_lines.size() && m_lines[i].kind != LineKind::Section)
            ++i;
        return i;
    }
    int findKey(int header, const QString& key) const
    {
        if (header < 0)
            return -1;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (m_lines[i].kind == LineKind::Key && sameName(m_lines[i].name, key))
                return i;
        return -1;
    }
    const IniLine& line(int i) const { return m_lines[i]; }

    void setValue(const QString& section, const QString& key, const QString& value)
    {
        const int header = findSection(section);
        if (header < 0) {
            append(makeLine(u'[' + section + u']', false));
            append(makeLine(key + u'=' + value, false));
            return;
        }
        const int k = findKey(header, key);
        if (k >= 0) {
            const IniLine& old = m_lines[k];
            IniLine repl = makeLine(old.text.left(old.valueStart) + value, old.latin1);
            repl.eol = old.eol;
            m_lines[k] = repl;
            return;
        }
        int pos = sectionEnd(header);
        while (pos - 1 > header && m_lines[pos - 1].kind == LineKind::Blank)
            --pos;
        insert(pos, makeLine(key + u'=' + value, false));
    }

    void eraseSection(const QString& section)
    {
        for (int h = findSection(section); h >= 0; h = findSection(section))
            m_lines.remove(h, sectionEnd(h) - h);
    }

    void deleteKey(const QString& section, const QString& key)
    {
        const int header = findSection(section);
        for (int k = findKey(header, key); k >= 0; k = findKey(header, key))
            m_lines.remove(k);
    }

    QStringList sectionNames() const
    {
        QStringList names;
        for (const IniLine& l : m_lines)
            if (l.kind == LineKind::Section && !containsName(names, l.name))
                names << l.name;
        return names;
    }
    QStringList keyNames(const QString& section) const
    {
        QStringList names;
        const int header = findSection(section);
        if (header < 0)
            return names;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (m_lines[i].kind == LineKind::Key && !containsName(names, m_lines[i].name))
                names << m_lines[i].name;
        return names;
    }

private:
    static bool containsName(const QStringList& names, const QString& n)
    {
        return names.contains(n, Qt::CaseInsensitive);
    }

    void parse(const QByteArray& data)
    {
        QByteArray body = data;
        if (body.startsWith("\xEF\xBB\xBF")) {
            m_bom = body.left(3);
            body.remove(0, 3);
        }
        qsizetype pos = 0;
        while (pos < body.size()) {
            IniLine l;
            const qsizetype nl = body.indexOf('\n', pos);
            if (nl < 0) {
                l.raw = body.mid(pos);
                pos = body.size();
            } else {
                qsizetype end = nl;
                if (end > pos && body.at(end - 1) == '\r')
                    --end;
                l.raw = body.mid(pos, end - pos);
                l.eol = body.mid(end, nl + 1 - end);
                pos = nl + 1;
            }
            QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            l.text = utf8(l.raw);
            if (utf8.hasError()) {
                l.latin1 = true;
                l.text = QString::fromLatin1(l.raw);
                m_legacy = true;
            }
            classify(l);
            if (m_newEol.isEmpty() && !l.eol.isEmpty())
                m_newEol = l.eol;
            m_lines.append(l);
        }
    }

    IniLine makeLine(const QString& text, bool latin1) const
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
        l.latin1 = (latin1 || m_legacy) && fitsLatin1;
        l.raw = l.latin1 ? text.toLatin1() : text.toUtf8();
        l.eol = m_newEol.isEmpty() ? QByteArray("\r\n") : m_newEol;
        classify(l);
        return l;
    }

    void endLastLine()
    {
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = m_newEol.isEmpty() ? QByteArray("\r\n") : m_newEol;
    }
    void append(const IniLine& l) { insert(int(m_lines.size()), l); }
    void insert(int pos, const IniLine& l)
    {
        if (pos == m_lines.size())
            endLastLine();
        m_lines.insert(pos, l);
    }

    QByteArray m_original;
    QByteArray m_bom;
    QByteArray m_newEol;
    bool m_legacy = false;
    QList<IniLine> m_lines;
};

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

bool validSection(const QString& s)
{
    return !s.isEmpty() && !hasLineBreak(s) && !s.contains(u']');
}

bool validKey(const QString& k)
{
    return !k.isEmpty() && !hasLineBreak(k) && !k.contains(u'=') && !k.startsWith(u'[')
        && !k.startsWith(u';');
}

// Reads the file and runs change on it; writes only when a byte changed.
template <typename Change>
bool modifyFile(const QString& fileName, Change change)
{
    IniDocument doc;
    if (!doc.load(fileName))
        return false;
    change(doc);
    if (!doc.changed())
        return true;
    return writeFileAtomically(fileName, doc.bytes());
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    IniDocument doc;
    if (!doc.load(m_fileName))
        return defaultValue;
    const int k = doc.findKey(doc.findSection(section.trimmed()), key.trimmed());
    return k < 0 ? defaultValue : unquoted(doc.line(k).value);
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    m_lastWriteOk = validSection(s) && validKey(k) && !hasLineBreak(value)
        && modifyFile(m_fileName, [&](IniDocument& doc) { doc.setValue(s, k, value); });
    return m_lastWriteOk;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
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
        const int d = (c >= u'0' && c <= u'9') ? c - u'0'
            : (c >= u'a' && c <= u'f')         ? c - u'a' + 10
            : (c >= u'A' && c <= u'F')         ? c - u'A' + 10
                                               : -1;
        if (d < 0 || d >= base)
            break;
        result = result * base + d;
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

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    bool ok = false;
    const double v = ReadString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? v : defaultValue;
}

bool TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    return WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& section) const
{
    // A section without keys counts as missing, as with the class library
    // the panels were written against.
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    IniDocument doc;
    return doc.load(m_fileName) && doc.findKey(doc.findSection(section.trimmed()), key.trimmed()) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    IniDocument doc;
    return doc.load(m_fileName) ? doc.keyNames(section.trimmed()) : QStringList();
}

QStringList TIniFile::ReadSections() const
{
    IniDocument doc;
    return doc.load(m_fileName) ? doc.sectionNames() : QStringList();
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    IniDocument doc;
    QStringList lines;
    if (!doc.load(m_fileName))
        return lines;
    const int header = doc.findSection(section.trimmed());
    for (const QString& key : doc.keyNames(section.trimmed()))
        lines << key + u'=' + unquoted(doc.line(doc.findKey(header, key)).value);
    return lines;
}

bool TIniFile::EraseSection(const QString& section)
{
    const QString s = section.trimmed();
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) { doc.eraseSection(s); });
    return m_lastWriteOk;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) { doc.deleteKey(s, k); });
    return m_lastWriteOk;
}
