#pragma once
// The hybrid panel's phone book: up to 255 entries (number and description)
// in an INI file, sections "Entry0" .. "Entry254" with the keys "Name" and
// "Number". The user's copy of "hvk31_phonebook.ini" is the default file; its
// optional section "Alternative" (key "PhoneBook") names a file that holds
// the book instead, one shared by several panels or PCs.
//
// Several panels may write one book. The file's age tells a panel that
// someone else changed it; a save re-reads the file under a lock and keeps
// the entries others added since this panel last read it, then replaces the
// file in one piece.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

class IniDocument;

struct PhoneBookEntry {
    QString Number;   // empty: the entry is free
    QString Name;
    bool operator==(const PhoneBookEntry&) const = default;
};

class PhoneBook {
public:
    static constexpr int kEntries = 255;
    static constexpr qint64 kMissingFile = -1;

    explicit PhoneBook(const QString& defaultFile);

    const QString& defaultFile() const { return m_default; }
    // The file the book lives in: an acceptable alternative, else the
    // default file. refused: an alternative that was named but not accepted.
    QString bookFile(QString* refused = nullptr) const;
    // The alternative in use; empty when the book is the default file.
    QString alternativeInUse() const;

    // An alternative book must be an absolute path to an ".ini" file that
    // either does not exist yet or holds nothing but "Entry" sections: a
    // hand-edited or planted path must not make the panel rewrite some other
    // file (the launcher's list, a settings file, a file in the folder of
    // the program). why: the reason when it is refused.
    static bool AcceptableAlternative(const QString& path, QString* why = nullptr);
    // Writes the alternative into the default file (false: refused or not written).
    bool SetAlternative(const QString& path, QString* why = nullptr);
    // Removes the default file's "Alternative" section.
    bool ClearAlternative();

    // The file's age as one number; kMissingFile when it does not exist.
    static qint64 FileAge(const QString& path);
    qint64 age() const { return m_age; }

    // Reads the book again when its file's age differs from the one seen
    // last; true when it did. A file that is no text, cannot be read or is
    // far too large is not read: the entries stay and refusal() says why.
    bool Load();
    // Why the book file was not read when its age last changed, naming it;
    // empty when it was read.
    const QString& refusal() const { return m_refusal; }
    // Takes the entries of a book file's content, parsed already, as Load
    // does once it has read the file (the file's age seen stays as it is).
    void Read(const IniDocument& doc);
    // Writes the entries without gaps, in memory order, merged with what
    // others added to the file since it was last read. keepAge: the new
    // file age is recorded, so the next Load keeps the entries in memory
    // (the merged entries are in memory already); otherwise the next Load
    // reads the file again. False when the file could not be written (the
    // entries stay as they are), or holds what the book cannot read (it is
    // left as it is).
    bool Save(bool keepAge);

    // Orders the entries by description, by character code; a free entry
    // between two groups stops the ordering across it.
    void Sort();
    void Swap(int a, int b);

    // Entries found by the last reload.
    int count() const { return m_count; }
    const PhoneBookEntry& entry(int i) const { return m_entries.at(i); }
    void setEntry(int i, const PhoneBookEntry& e) { m_entries.at(i) = e; }
    void freeEntry(int i) { m_entries.at(i) = {}; }
    // The first free entry, -1 when all 255 are taken.
    int firstFree() const;

private:
    QString m_default;
    std::array<PhoneBookEntry, kEntries> m_entries;
    // The entries as the file held them when this panel last read or wrote it.
    QList<PhoneBookEntry> m_seen;
    int m_count = 0;
    qint64 m_age = 0;
    QString m_refusal;
};
