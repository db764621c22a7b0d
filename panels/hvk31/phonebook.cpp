#include "panels/hvk31/phonebook.h"

#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kAlternative = QStringLiteral("Alternative");
const QString kPhoneBookKey = QStringLiteral("PhoneBook");

const QString kNumber = QStringLiteral("Number");
const QString kName = QStringLiteral("Name");

// The section names, made once: every read looks up all of them.
const QString& sectionOf(int i)
{
    static const std::array<QString, PhoneBook::kEntries> names = [] {
        std::array<QString, PhoneBook::kEntries> all;
        for (int n = 0; n < PhoneBook::kEntries; ++n) all[size_t(n)] = QStringLiteral("Entry") + QString::number(n);
        return all;
    }();
    return names.at(size_t(i));
}

// The entry a section name stands for, -1 for none: "Entry0" .. "Entry254"
// in any case, nothing before or after the number.
int entryNumber(const QString& name)
{
    const QStringView digits = QStringView(name).mid(5);
    if (digits.isEmpty() || digits.size() > 3) return -1;
    bool ok = false;
    const int i = digits.toInt(&ok);
    return ok && i >= 0 && i < PhoneBook::kEntries && name.compare(sectionOf(i), Qt::CaseInsensitive) == 0 ? i : -1;
}

// Each entry the file holds, in entry order: found from the file's own
// sections, so a book of a few entries is not looked up 255 times.
template <typename Visit>
void forEachEntry(const IniDocument& doc, Visit visit)
{
    std::array<bool, PhoneBook::kEntries> named{};
    for (const QString& section : doc.ReadSections())
        if (const int i = entryNumber(section); i >= 0) named[size_t(i)] = true;
    for (int i = 0; i < PhoneBook::kEntries; ++i) {
        const QString& s = sectionOf(i);
        // A section without keys counts as missing.
        if (named[size_t(i)] && doc.SectionExists(s))
            visit(i, PhoneBookEntry{doc.ReadString(s, kNumber, QString()), doc.ReadString(s, kName, QString())});
    }
}

QList<PhoneBookEntry> entriesOf(const IniDocument& doc)
{
    QList<PhoneBookEntry> out;
    forEachEntry(doc, [&out](int, const PhoneBookEntry& e) { out.append(e); });
    return out;
}

} // namespace

PhoneBook::PhoneBook(const QString& defaultFile) : m_default(defaultFile) {}

bool PhoneBook::AcceptableAlternative(const QString& path, QString* why)
{
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return refuse(QStringLiteral("not an absolute path"));
    if (!path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        return refuse(QStringLiteral("not an .ini file"));
    const QFileInfo info(path);
    if (!info.exists()) return true;
    if (!info.isFile()) return refuse(QStringLiteral("not a regular file"));
    IniDocument doc;
    if (!doc.load(path)) return refuse(QStringLiteral("cannot be read"));
    for (const QString& s : doc.ReadSections())
        if (!s.startsWith(QLatin1String("Entry"), Qt::CaseInsensitive))
            return refuse(QStringLiteral("holds the section [") + s + QStringLiteral("]"));
    return true;
}

QString PhoneBook::bookFile(QString* refused) const
{
    IniDocument doc;
    if (!doc.load(m_default) || !doc.SectionExists(kAlternative)) return m_default;
    const QString alt = doc.ReadString(kAlternative, kPhoneBookKey, QString());
    if (AcceptableAlternative(alt)) return alt;
    if (refused) *refused = alt;
    return m_default;
}

QString PhoneBook::alternativeInUse() const
{
    const QString file = bookFile();
    return file == m_default ? QString() : file;
}

bool PhoneBook::SetAlternative(const QString& path, QString* why)
{
    if (!AcceptableAlternative(path, why)) return false;
    IniDocument doc;
    if (!doc.load(m_default)) return false;
    doc.WriteString(kAlternative, kPhoneBookKey, path);
    return doc.save(m_default);
}

bool PhoneBook::ClearAlternative()
{
    IniDocument doc;
    if (!doc.load(m_default)) return false;
    if (!doc.SectionExists(kAlternative)) return true;
    doc.EraseSection(kAlternative);
    return doc.save(m_default);
}

qint64 PhoneBook::FileAge(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return kMissingFile;
    // The time stamp alone misses a replacement within the file system's
    // time resolution; every save replaces the file, so its inode changes too.
    const qint64 stamp = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    const qint64 age = stamp ^ (qint64(st.st_ino) << 17) ^ qint64(st.st_size);
    return age == kMissingFile ? 0 : age;
}

bool PhoneBook::Load()
{
    const QString file = bookFile();
    const qint64 age = FileAge(file);
    if (age == m_age) return false;
    m_age = age;
    IniDocument doc;
    // A missing file is an empty book.
    m_refusal = age == kMissingFile ? QString() : LoadTextIni(file, doc);
    if (!m_refusal.isEmpty()) return false;
    Read(doc);
    return true;
}

void PhoneBook::Read(const IniDocument& doc)
{
    m_count = 0;
    m_entries.fill({});
    m_seen.clear();
    forEachEntry(doc, [this](int i, const PhoneBookEntry& e) {
        m_entries[size_t(i)] = e;
        m_seen.append(e);
        ++m_count;
    });
    Sort();
}

bool PhoneBook::Save(bool keepAge)
{
    const QString file = bookFile();
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(3000)) return false;

    IniDocument doc;
    if (QFileInfo::exists(file) ? !LoadTextIni(file, doc).isEmpty() : !doc.load(file)) return false;
    const QList<PhoneBookEntry> onFile = entriesOf(doc);

    // Ours: kept unless someone else removed it since we read the file (an
    // entry we added or changed is not in what we read, so it stays).
    // Theirs: an entry on file that we never saw and do not hold.
    QList<PhoneBookEntry> merged;
    QList<PhoneBookEntry> ours;
    for (const PhoneBookEntry& e : m_entries) {
        if (e.Number.isEmpty()) continue;
        ours.append(e);
        if (onFile.contains(e) || !m_seen.contains(e)) merged.append(e);
    }
    for (const PhoneBookEntry& e : onFile)
        if (!e.Number.isEmpty() && !m_seen.contains(e) && !ours.contains(e)) merged.append(e);
    while (merged.size() > kEntries) merged.removeLast();

    for (int i = 0; i < kEntries; ++i) doc.EraseSection(sectionOf(i));
    for (int k = 0; k < merged.size(); ++k) {
        doc.WriteString(sectionOf(k), kName, merged.at(k).Name);
        doc.WriteString(sectionOf(k), kNumber, merged.at(k).Number);
    }
    if (!doc.save(file)) return false;

    m_entries.fill({});
    for (int k = 0; k < merged.size(); ++k) m_entries[k] = merged.at(k);
    m_seen = merged;
    m_count = int(merged.size());
    if (keepAge) m_age = FileAge(file);
    return true;
}

void PhoneBook::Swap(int a, int b) { std::swap(m_entries.at(a), m_entries.at(b)); }

void PhoneBook::Sort()
{
    // Each group of entries between free ones is ordered on its own, equal
    // descriptions keeping their order (as swapping neighbours until none is
    // out of order leaves them, without its time on a long reversed group).
    // Plain character codes: upper-case letters before lower-case, no locale.
    const auto byName = [](const PhoneBookEntry& a, const PhoneBookEntry& b) {
        return QString::compare(a.Name, b.Name, Qt::CaseSensitive) < 0;
    };
    auto from = m_entries.begin();
    while (from != m_entries.end()) {
        from = std::find_if(from, m_entries.end(), [](const PhoneBookEntry& e) { return !e.Number.isEmpty(); });
        const auto to = std::find_if(from, m_entries.end(), [](const PhoneBookEntry& e) { return e.Number.isEmpty(); });
        std::stable_sort(from, to, byName);
        from = to;
    }
}

int PhoneBook::firstFree() const
{
    for (int i = 0; i < kEntries; ++i)
        if (m_entries[i].Number.isEmpty()) return i;
    return -1;
}
