#pragma once
// The infrared protocol library file: one section per protocol (the section
// name is the protocol's name), twelve keys, numbers in decimal, lists
// joined by commas; an empty line follows every section.
#include "panels/hld/hldrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class IniDocument;

struct ProtocolLibrary {
    QList<IrProtocol> protocols;   // in file order
    QStringList names;             // the section names, one per record
    bool fileFound = false;
    // Why the file found was not read (no text, unreadable, far too large),
    // naming it; empty when it was.
    QString refusal;
};

// Reads the library. A missing file, one without sections or one refused
// gives the built-in "NEC Protocol" alone (fileFound and refusal tell
// which). Missing keys, and numbers that are none, take the defaults; every
// value is kept in 16 bits.
ProtocolLibrary LoadProtocols(const QString& path);
// The same for the file's content, parsed already (fileFound stays false).
ProtocolLibrary ReadProtocols(const IniDocument& doc);
// Writes every record into its section (names[i]); sections and keys the
// list does not hold stay in the file. False when the file cannot be written
// or holds what the library cannot read (it is left as it is).
bool SaveProtocols(const QString& path, const QList<IrProtocol>& protocols, const QStringList& names);

// The nine list keys of a protocol record, in file order: the key, the
// values of a record that lacks it, and how many values it holds.
struct ProtocolListKey {
    QString key;
    QString defaults;
    int count;
    std::array<quint16, 12> defaultValues{}; // defaults as numbers
};
const std::array<ProtocolListKey, 9>& ProtocolListKeys();
// Where list i of ProtocolListKeys() lives in a record.
quint16* ProtocolListValues(IrProtocol& p, int i);
// All keys of a record, for reading it in one pass: "ProtocolID",
// "ToggleBits" and "Flags", then the lists from kFirstProtocolList on.
const QStringList& ProtocolRecordKeys();
enum ProtocolRecordKey { kProtocolIdKey, kToggleBitsKey, kFlagsKey, kFirstProtocolList };

// A decimal number, or a hexadecimal one after "0x"; blanks around it
// allowed. Nothing when the text is no such number.
std::optional<int> DecimalOrHexNumber(QStringView text);
// Takes the next decimal number off a comma-separated list. An empty text
// gives 0; an item that is no number gives nullopt (the caller's default).
std::optional<int> TakeListNumber(QStringView& list);
