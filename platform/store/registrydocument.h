#pragma once
// The per-user settings file behind TRegistry, in memory: one section per
// key, full path in brackets, one typed value per line.
//
//   ; Settings of the VOK panels for this user, kept like the desktop registry.
//
//   [SOFTWARE\QUARVEL\VOK\LX190\com]
//   port=dword:3
//   last=sz:/home/me/firmware/X190_1_02.dwn
//   blob=hex:0a1b2c
//
// Names and string data are kept on one line by %XX escapes of "%", control
// characters and whatever would end a name early ("]" and "\" in key names;
// "=", "[" and ";" in value names). Every key a program creates, parents
// included, gets its own section, so an empty key still exists.
//
// The file is shared: the launcher, every plug-in (each with its own copy of
// this code, possibly of another version) and the user's editor may all have
// put lines in it. So:
// - A change touches only the lines it must. Every other line keeps its bytes:
//   comments, blank lines, values of types this code does not know, numbers
//   out of range, lines it cannot make sense of, duplicate sections.
// - Bytes are read faithfully: text that is not valid UTF-8 comes back as
//   lone surrogates (U+DC80 to U+DCFF, one per byte) and is written back as
//   the same bytes.
// - A header is a line that starts with "[" once blanks are trimmed; one that
//   does not end with "]" (or names no key) starts a section nobody reads, so
//   the lines under it never land in the key above it.
// - A key may be spread over several sections (a merged or hand-edited file):
//   the first value of a name wins, in file order. dword data is a decimal
//   from -2147483648 to 4294967295 (the upper half read as the same 32 bits);
//   hex data an even number of hexadecimal digits.
// - Parsing is linear in the file; key lookups follow the path through a
//   tree, value lookups read the key's own lines.
#include "platform/store/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct RegistryValue {
    QString name;
    TRegDataType type = rdUnknown; // rdUnknown: no such value
    QString text;                  // rdString, rdExpandString
    qint32 number = 0;             // rdInteger
    QByteArray binary;             // rdBinary
};

class RegistryDocument {
public:
    // TRegistry refuses larger files (reads find nothing, writes fail).
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    RegistryDocument();
    ~RegistryDocument();
    RegistryDocument(const RegistryDocument&);
    RegistryDocument& operator=(const RegistryDocument&);

    // Parses a file's bytes without touching the disk; never fails.
    static RegistryDocument fromBytes(const QByteArray& bytes);
    // The document as file bytes: the parsed bytes as they were, with the
    // changes made since.
    QByteArray bytes() const;
    bool isModified() const;
    // The document now stands for what is on disk.
    void setUnmodified();

    // Paths are lists of key names from the root; names compare without
    // regard to case. The root (an empty path) always exists and holds no
    // values.
    bool keyExists(const QStringList& path) const;
    // The path as first spelt in the file; empty when the key does not exist.
    QStringList spelling(const QStringList& path) const;
    // Subkey names sorted without regard to case, as the desktop lists them.
    QStringList subKeyNames(const QStringList& path) const;
    // Value names in file order.
    QStringList valueNames(const QStringList& path) const;
    // A value of type rdUnknown when the key or the value does not exist.
    RegistryValue value(const QStringList& path, const QString& name) const;

    // Creates the key with every missing level; returns its spelling (empty
    // for the root, which cannot be created).
    QStringList createKey(const QStringList& path);
    // Removes the key with all its subkeys and values; false when there was
    // no such key (or it is the root).
    bool deleteKey(const QStringList& path);
    // Replaces the first line holding a value of that name (keeping the
    // name's spelling), whatever its type was, or adds the value at the end
    // of the key. False when the key does not exist or is the root.
    bool setValue(const QStringList& path, const RegistryValue& value);
    // Removes every line holding a value of that name in the key; false when
    // there was none.
    bool deleteValue(const QStringList& path, const QString& name);

private:
    struct Data;
    std::shared_ptr<Data> d;
    void detach();
};
