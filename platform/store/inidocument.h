#pragma once
// An INI file's content in memory, read and changed the way the desktop
// profile functions read and change it, so that files written on a Windows PC
// (device lists, settings and configuration files) read and update the same
// here. TIniFile reads and writes a file through it one call at a time; code
// that reads many values or changes several at once (a whole device list, a
// configuration file) loads one document, works on it and saves it once, so
// that the file is parsed once and replaced in one piece.
//
// Reading
// - Section and key names compare without regard to case; the first section
//   of a name and the first key of a name in it win. Names and values are
//   trimmed; one pair of surrounding double (or single) quotes is taken off a
//   value on reading. Lines starting with ";" are comments. A missing
//   section or key gives the default.
// - Lines end at CR LF, LF or a lone CR. Text is UTF-16 when the file starts
//   with a UTF-16 byte-order mark (either byte order); otherwise UTF-8 where
//   a line is valid UTF-8 and Latin-1 where it is not (a UTF-8 byte-order
//   mark is skipped).
// - Every lookup costs at most one pass over the section it names; listing
//   sections one pass over the document. Parsing is linear in the file.
//
// Writing
// - A change touches only the line(s) it must: every other line keeps its
//   bytes (comments, blank lines, odd lines, order, line ends, encoding). A
//   new key goes at the end of its section (before its trailing blank lines),
//   a new section at the end of the file. New lines take the line end of the
//   file's first line; a new file gets CR LF.
// - Names that would break the file's structure are refused (WriteString
//   returns false and nothing changes): a section or key name that is empty or
//   holds CR, LF or NUL, a section name holding "]", a key name holding "=" or
//   starting with "[" or ";". Values holding CR, LF or NUL are refused too.
// - A document that cannot be written back faithfully refuses to be saved:
//   a UTF-16 file with an odd number of bytes or broken surrogates, and a
//   file that could not be read at all.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IniDocument {
public:
    // load() refuses larger files: settings files are a few kilobytes, and a
    // huge one is not worth holding in memory several times over.
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    IniDocument();
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // Parses a file's bytes without touching the disk; never fails: what it
    // does not understand it keeps as it is.
    static IniDocument fromBytes(const QByteArray& bytes);

    // Reads a file. A missing file gives an empty document. False when the
    // file exists but is no regular file, cannot be read or is larger than
    // kMaxFileSize: the document is then empty and refuses to be saved, so
    // the file's content is never written over.
    bool load(const QString& fileName, QString* error = nullptr);
    // Replaces the file with bytes() in one piece (see writeFileAtomically).
    // False, with the file untouched, when it fails or the document refuses
    // to be written (isWritable()).
    bool save(const QString& fileName, QString* error = nullptr) const;

    bool isWritable() const;
    // Why the document refuses to be written; empty when it does not.
    QString refusal() const;
    // Whether a change altered any line since parsing.
    bool isModified() const;
    // The document as file bytes, in the encoding it was read in.
    QByteArray bytes() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal with an optional sign, or "0x" hexadecimal; the leading digits
    // count ("12abc" is 12); anything else, or a number beyond int, gives the
    // default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // A section without keys counts as missing, as with the class library the
    // panels were written against.
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // ValueExists and ReadString in one look-up: the value, or nothing when
    // the key is missing.
    std::optional<QString> ReadValue(const QString& section, const QString& key) const;
    // ReadValue for many keys of one section, in one pass over it: one entry
    // per key, in the order of keys.
    QList<std::optional<QString>> ReadValues(const QString& section, const QStringList& keys) const;
    // Key names of a section in file order (first spelling of each).
    QStringList ReadSection(const QString& section) const;
    // Section names in file order (first spelling of each).
    QStringList ReadSections() const;
    // "key=value" per key of a section, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString& section) const;

    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    // WriteString, then an empty line right after the key's line unless one
    // is there already: what a value written with a line end appended leaves
    // in a profile file, without the empty lines piling up on every rewrite.
    // The value itself may hold no line break, as with WriteString.
    bool WriteStringThenBlankLine(const QString& section, const QString& key, const QString& value);
    // Removes every section of that name with all its lines.
    void EraseSection(const QString& section);
    // Removes every line of that key in the first section of that name.
    void DeleteKey(const QString& section, const QString& key);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The number an INI value stands for, as ReadInteger reads it.
int IniIntegerOf(QStringView text, int defaultValue);
