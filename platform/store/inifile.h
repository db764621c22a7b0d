#pragma once
// INI files the way the desktop profile functions handle them, so that files
// written on a Windows PC (device lists, settings and configuration files)
// read and update the same here.
//
// - Every call reads the file from disk; nothing is cached. Each plug-in
//   carries its own copy of this code and the launcher and the panels may
//   work on one file, so a cache would go stale behind their backs.
// - Section and key names compare without regard to case; the first section
//   of a name and the first key of a name in it win. Names and values are
//   trimmed; one pair of surrounding double (or single) quotes is taken off a
//   value on reading. Lines starting with ";" are comments.
// - A missing file, section or key gives the default.
// - A write changes only the line(s) it must: every other line keeps its bytes
//   (comments, blank lines, odd lines, order, CRLF or LF ends, encoding). A new
//   key goes at the end of its section (before its trailing blank lines), a
//   new section at the end of the file. New files get CRLF line ends.
// - Text is UTF-8 where a line is valid UTF-8, else Latin-1.
// - Writes are atomic (a temporary file beside the file, flushed to disk and
//   renamed over it); the folder is created when missing. A failed write
//   returns false and leaves the old file as it was.
// - Names that would break the file's structure are refused (the write
//   returns false): a section or key name that is empty or holds CR, LF or
//   NUL, a section name holding "]", a key name holding "=" or starting with
//   "[" or ";". Values holding CR, LF or NUL are refused likewise.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool WriteString(const QString& section, const QString& key, const QString& value);

    // Decimal with an optional sign, or "0x" hexadecimal; the leading digits
    // count ("12abc" is 12); anything else, or a number beyond int, gives the
    // default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool WriteInteger(const QString& section, const QString& key, int value);

    // Read as an integer (any value but 0 is true); written as "1" or "0".
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    bool WriteBool(const QString& section, const QString& key, bool value);

    // Always with "." as the decimal point, whatever the user's locale.
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
    bool WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Key names of a section in file order (first spelling of each).
    QStringList ReadSection(const QString& section) const;
    void ReadSection(const QString& section, QStringList& keys) const { keys = ReadSection(section); }
    // Section names in file order (first spelling of each).
    QStringList ReadSections() const;
    void ReadSections(QStringList& sections) const { sections = ReadSections(); }
    // "key=value" per key of a section, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString& section) const;
    void ReadSectionValues(const QString& section, QStringList& lines) const { lines = ReadSectionValues(section); }

    // Removes every section of that name with all its lines. True also when
    // there was nothing to remove.
    bool EraseSection(const QString& section);
    // Removes the key (every line of that name in the first such section).
    bool DeleteKey(const QString& section, const QString& key);

    // Every write goes to disk at once; kept for callers that flush.
    void UpdateFile() {}

    // Whether the last write (or erase/delete) succeeded.
    bool LastWriteOk() const { return m_lastWriteOk; }

private:
    QString m_fileName;
    bool m_lastWriteOk = true;
};
