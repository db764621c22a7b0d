#pragma once
// The K1 mixer's configuration as the unit and the configuration file see it:
// 74 one-digit fields in the order of the settings string ("RSU:" replies,
// "WSU:" writes), each a drop-down list's item index or a radio pair, with
// the section and key each has in a ".k1c" file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

enum class K1List {
    MicLineInput, LineUsbInput, TelAuxInput, Button, AutoCancel,
    Remote, TelRemote, CleanFeed, UsbPfl, Radio
};

// How a field's value is stored in the configuration file.
enum class K1FileValue {
    Index,         // the list's item index (-1: no selection)
    RemoteActive,  // 1 when "Enabled" is checked, 0 when "Disabled" is
    Meter          // 0 when "PPM" is checked, 1 when "VU" is
};

struct K1Field {
    K1List list;
    QString name;          // the control (for a radio pair: its first button)
    QString secondName;    // a radio pair's second button, else empty
    QString caption;       // the label beside the control
    bool remoteGroup;      // shown in the channel's "Remote Modes" group
    int channel;           // 1..9; 0 for the monitor section
    QString section;
    QString key;
    K1FileValue fileValue;
};

namespace K1Fields {
constexpr int Count = 74;
// The entries of a list, by item index.
const QStringList& items(K1List list);
// Every field in the column order of the settings string (column 5 first).
const QList<K1Field>& all();
// Field indexes in the order they are written to and read from a file.
const QList<int>& fileOrder();

// A configuration file is a few kilobytes; one past this is refused unread.
constexpr qint64 MaxConfigFileSize = 256 * 1024;
// The value of a key the file lacks, or that is no number.
constexpr int Missing = INT_MIN;
// Reads a ".k1c" file's bytes: values gets one entry per field, in the order
// of all(): the number the file gives, or Missing for a key it lacks. False,
// with the reason in error, when the file is larger than MaxConfigFileSize
// (fileSize, when given, is the size the reason names: bytes may be only the
// start of the file), is no text, holds none of the keys, or a value is no
// whole number or an item index outside its list (-1, no selection, is
// allowed); the values are then not to be used. Truth values take any number.
bool readConfig(const QByteArray& bytes, QList<int>& values, QString* error = nullptr, qint64 fileSize = -1);
// "The file holds <size> bytes; ..."
QString tooLarge(qint64 size);
}
