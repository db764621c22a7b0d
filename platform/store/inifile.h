#pragma once
// INI files the way the desktop profile functions handle them, one call at a
// time; the reading and writing rules are IniDocument's (inidocument.h).
//
// - Every call reads the file from disk; nothing is cached. Each plug-in
//   carries its own copy of this code and the launcher and the panels may
//   work on one file, so a cache would go stale behind their backs.
// - Every write replaces the file in one piece (a temporary file beside it,
//   flushed to disk and renamed over it); the folder is created when missing.
//   A write that fails, one refused for its names, and any write to a file
//   that could not be read or cannot be written back faithfully return false
//   and leave the old file as it was.
// - Code that reads or changes many values at once uses IniDocument: one
//   parse, one write.
#include "platform/store/inidocument.h"

#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    // The file as it is now, read once: for a reader that takes many values
    // of it together. A file that cannot be read gives an empty document.
    IniDocument Document() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // The value followed by an empty line (IniDocument::WriteStringThenBlankLine).
    bool WriteStringThenBlankLine(const QString& section, const QString& key, const QString& value);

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
