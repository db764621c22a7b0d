#pragma once
// The HVK-31's configuration files: an INI file holding the unit's identity,
// its 255 parameter values ("Param1" .. "Param255", key "Value") and its six
// user set names ("Set1" .. "Set6"). Saving writes what the unit holds;
// opening reads values to be edited and uploaded, and refuses the whole file
// when any value is not one the unit may be sent.
#include "panels/hvk31/hvk31params.h"

#include <QByteArray>

namespace Hvk31 {

struct ConfigIdentity {
    QString product, serial, basecode, firmware;
};

// Writes the "Device" keys, then the DeviceValue of parameters 1..255, then
// the device set names 1..6; other sections and keys of the file stay.
bool SaveConfiguration(const QString& path, const ConfigIdentity& identity, const ParamTable& table,
                       const std::array<QString, 7>& deviceSetNames);

// What an opened file holds, or why it is refused.
struct ConfigFile {
    enum class Verdict { Loaded, UnknownType, OtherDevice, BadValue };
    Verdict verdict = Verdict::UnknownType;
    std::array<QString, kLastParam + 1> values{};   // 1..255
    std::array<QString, 7> setNames{};              // 1..6; empty where the file has none
    int missingSetNames = 0;                        // set names the file lacks
    QString problem;                                // for BadValue: which key and why
};

// Reads a file for the unit whose product text is product. A file that is
// no text or has no "Device" section is of unknown type; one whose "UID"
// differs (exactly) is another device's; one that lacks a parameter, or
// with any value that is not four hex digits, or any set name that is not
// at most 15 printable characters, is refused whole. A set name the file
// lacks is left empty (the panel keeps its own).
ConfigFile ReadConfiguration(const QString& path, const QString& product);
// The same for a file's bytes, read already.
ConfigFile ReadConfigurationBytes(const QByteArray& bytes, const QString& product);

} // namespace Hvk31
