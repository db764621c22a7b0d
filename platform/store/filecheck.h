#pragma once
// Telling a settings or configuration file a panel can use from one it
// cannot, before any value of it is taken: a reader refuses the file whole,
// with a message that names the file and what is wrong, rather than filling
// what it could not read with defaults and sending them to a unit.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Whether the bytes are text a settings reader can take: UTF-16 behind its
// byte-order mark, or bytes without NUL and without control characters
// other than tab, LF, CR, form feed and the old end-of-file mark (0x1A).
// An empty file is text (the reader then finds nothing in it).
bool LooksLikeText(QByteArrayView bytes);

// LooksLikeText; false, with *why set, when the bytes are no text.
bool BytesAreText(QByteArrayView bytes, QString* why);

// A file's bytes, read whole, for a reader that checks and parses them in
// memory. False, with *why set, when the file cannot be read or is larger
// than maxBytes; a missing file gives false too.
bool ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* why);

// Whether a file's bytes (at most maxBytes of them are read) are text:
// ReadFileBytes, then BytesAreText.
bool FileLooksLikeText(const QString& path, qint64 maxBytes, QString* why);

// "<name> cannot be loaded: <why>" where name is the file's name without
// its folder, in quotes.
QString FileRefusalText(const QString& path, const QString& why);

class IniDocument;
// Loads an INI file into doc unless it is no text, cannot be read or is
// larger than IniDocument::kMaxFileSize: then the FileRefusalText saying
// why, and doc is left empty. Empty when it was loaded.
QString LoadTextIni(const QString& path, IniDocument& doc);

// A whole decimal integer, an optional sign in front, blanks around it
// allowed; nothing else ("12abc", "1e3", "0x10", "" are no integers).
std::optional<qint64> StrictInteger(QStringView text);
// A finite decimal number ("1", "-0.5", ".5"; no exponent, no NaN or
// infinity, no group separators), blanks around it allowed.
std::optional<double> StrictNumber(QStringView text);
