#pragma once
// The desk monitor's files on the PC: a code-set file (".irc") holds one
// slot in the sections "Device", "Protocol" and "Code"; a setup file
// (".cfg") holds all ten slots ("Device_n", "Protocol_n", "CodeSet_n") and
// the unit's global settings ("Globals"). Both are INI files updated in
// place: keys and sections that are not written stay as they were.
#include "panels/hld/hldrecords.h"
#include "panels/hld/hldsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class IniDocument;

struct CodeSetSections {
    QString device;
    QString protocol;
    QString code;
};
CodeSetSections CodeSetFileSections();      // "Device", "Protocol", "Code"
CodeSetSections SetupSlotSections(int slot); // "Device_n", "Protocol_n", "CodeSet_n"

// The 40 button keys, for Codes[1] .. Codes[40].
const QStringList& CodeSetButtonKeys();

// "true,true,false,23": Defined, AutoRepeat, RepeatCode, then the code in decimal.
QString FormatCodeValue(const ButtonCode& entry);
// Three flags (true when the field, upper-cased, is "TRUE"; a field without
// its comma is false and stays whole), then the code in decimal or "0x"
// hexadecimal, of which the low 8 bits are kept. False, with the entry
// untouched, when the code is no number.
bool ParseCodeValue(const QString& text, ButtonCode& entry);

// Writes one slot (every key but ProtocolName); an empty line follows the
// device and the protocol group.
bool WriteCodeSet(IniDocument& doc, const CodeSetSlot& slot, const CodeSetSections& sections);

// Reads one slot. The protocol number names its protocol from the library
// (the first record carrying that number); 0 or a number beyond the library
// makes the slot empty ("Unassigned", "----") with its other values read.
// A slot whose three sections are not all there, or whose code section
// lacks a button (a file cut short), is not made up from defaults; a number
// that is no number or does not fit its field (16 bits, 8 for a button
// code) and a description or version that is not plain text stop the
// reading too: false, *error says why, and the slot is left as it was.
bool ReadCodeSet(const IniDocument& doc, CodeSetSlot& slot, const CodeSetSections& sections,
                 const QList<IrProtocol>& library, QString* error);

// The values of "Globals" a setup file held; a missing key leaves its entry
// empty, and the panel keeps its own.
struct SetupGlobals {
    std::optional<int> powerOnDelay;              // 1..99
    std::array<std::optional<int>, 5> mapping;    // TV1..TV4, STB: slot 0..9
    std::optional<bool> muted;
    std::optional<bool> muteLocked;
};

// A whole setup: ProtocolName first for a code-set file, then the slot.
bool WriteCodeSetFile(const QString& path, const CodeSetSlot& slot);
bool ReadCodeSetFile(const QString& path, CodeSetSlot& slot, const QList<IrProtocol>& library, QString* error);
// Slots 0..9 (empty ones too), then "Globals"; the TV2..TV4 mappings only
// for a four-TV unit.
bool WriteSetupFile(const QString& path, const std::array<CodeSetSlot, 10>& table, const HldSettings& unit);
// The readers refuse a file that is no text or that holds a slot they cannot
// read (see ReadCodeSet), with *error naming the file and the fault; the
// slots are then left as they were. A "Globals" value out of its range
// refuses the file as well.
// Reads all ten slots into a copy and the globals; on success the copy
// replaces `table`. Slots 1..9 have their reserved protocol groups cleared.
// The TV2..TV4 mappings are read only for a four-TV unit.
bool ReadSetupFile(const QString& path, std::array<CodeSetSlot, 10>& table, SetupGlobals& globals,
                   bool oneTvModel, const QList<IrProtocol>& library, QString* error);
// The same readers for a file's bytes, read already (path names the file in
// *error): the two above read the file whole and pass its bytes on.
bool ReadCodeSetBytes(const QByteArray& bytes, const QString& path, CodeSetSlot& slot,
                      const QList<IrProtocol>& library, QString* error);
bool ReadSetupBytes(const QByteArray& bytes, const QString& path, std::array<CodeSetSlot, 10>& table,
                    SetupGlobals& globals, bool oneTvModel, const QList<IrProtocol>& library, QString* error);

// The file name of a slot's code-set file: description "_" version ".irc",
// every character but letters, digits, space, "_" and "-" turned into "_",
// no leading dot or space; "CodeSet" when nothing usable is left.
QString SafeCodeSetFileName(const QString& description, const QString& version);
