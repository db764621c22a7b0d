#pragma once
// The settings store the panels keep their values in, addressed the way the
// desktop registry is: a root key, key paths separated by "\" and typed,
// named values under each key.
//
// Roots:
// - HKEY_CURRENT_USER (default): kept in $XDG_CONFIG_HOME/vok/registry.ini
//   (~/.config/vok/registry.ini), laid out as registrydocument.h describes.
//   The file is read again whenever it changed on disk, and every write
//   works on the file as it is then, under a lock file, changes only its own
//   lines and replaces the file in one piece, so the launcher, every plug-in
//   (each with its own copy of this code) and other processes can share it
//   without losing a write or a line. A file that cannot be read (or is
//   larger than RegistryDocument::kMaxFileSize) reads as empty and takes no
//   writes.
// - HKEY_LOCAL_MACHINE: read only. Only the key "\HARDWARE\DEVICEMAP\SERIALCOMM"
//   (and its parents) exists: one string value per serial port of this PC,
//   named after its device node, with the data "COM<n>". Writes fail.
//
// Paths: a leading "\" starts at the root, anything else is relative to the
// open key (or the root when none is open); a trailing "\" and doubled "\"
// are ignored. Key and value names compare without regard to case and keep
// the spelling they were first written with.
//
// Reading: a value that is missing or of another type never throws. Each
// Read... takes the default it returns then and an optional ok flag; use
// ValueExists / GetDataType to tell the cases apart beforehand.
// Writing: every Write..., CreateKey, DeleteKey and DeleteValue returns
// whether it reached the store.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

using HKEY = quintptr;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(HKEY root);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return m_root; }
    // Closes the open key.
    void SetRootKey(HKEY root);

    // Opens the key for reading and writing; with canCreate a missing key is
    // created (with its parents). False when it does not exist (or cannot be
    // created); the key open before stays open then.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading; writes through it fail.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool HasOpenKey() const { return m_open; }
    // The open key's path from the root, without the leading "\" (as first
    // spelt); empty when none is open.
    QString CurrentPath() const;

    bool CreateKey(const QString& key);
    bool KeyExists(const QString& key) const;
    // Removes the key with all its subkeys and values.
    bool DeleteKey(const QString& key);
    bool HasSubKeys() const;
    // Subkey names of the open key sorted by name, as the desktop lists them;
    // value names in the order they were first written.
    void GetKeyNames(QStringList& names) const;
    void GetValueNames(QStringList& names) const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    // Values of the open key.
    bool ValueExists(const QString& name) const;
    // rdUnknown when the value does not exist.
    TRegDataType GetDataType(const QString& name) const;
    bool DeleteValue(const QString& name);

    QString ReadString(const QString& name, const QString& defaultValue = QString(), bool* ok = nullptr) const;
    bool WriteString(const QString& name, const QString& value);
    int ReadInteger(const QString& name, int defaultValue = 0, bool* ok = nullptr) const;
    bool WriteInteger(const QString& name, int value);
    // Kept as an integer 1 or 0; any integer but 0 reads as true.
    bool ReadBool(const QString& name, bool defaultValue = false, bool* ok = nullptr) const;
    bool WriteBool(const QString& name, bool value);
    // Kept as 8 bytes of binary data, as the desktop class library keeps it.
    double ReadFloat(const QString& name, double defaultValue = 0.0, bool* ok = nullptr) const;
    bool WriteFloat(const QString& name, double value);
    QByteArray ReadBinaryData(const QString& name, bool* ok = nullptr) const;
    bool WriteBinaryData(const QString& name, const QByteArray& data);

    // The file that holds the current user's root.
    static QString UserStoreFile();

private:
    QStringList resolve(const QString& key) const;

    HKEY m_root = HKEY_CURRENT_USER;
    bool m_open = false;
    bool m_readOnly = false;
    QStringList m_current; // path of the open key, one entry per level
};
