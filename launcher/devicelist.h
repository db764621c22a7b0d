#pragma once
// The devices known to this PC: the in-memory record table and the device
// list file "ini/vok.ini" beside the launcher.
//
// File layout (a Windows INI file, read as the Windows profile functions
// read it; every change replaces the file in one piece):
//   [Device<n>]  n = 0..127, in display order without gaps
//     Port=<port text>   ID=<unit ID>   SerialNo=<serial number>
//   [<unit ID>->SN:<serial number>]
//     Description=<the user's description of that device>
// The description sections are keyed by the device's identity, not by its
// place in the list, so a device that leaves the list and is found again gets
// its description back.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

// One device of the list. A record never owns its panel: panels belong to
// the application object and free themselves when they close.
struct VOKDEVICE {
    QString Port;
    QString ID;
    QString SerialNo;
    QString Description;
    QPointer<QWidget> Panel;
};

constexpr int VOK_MAX_DEVICES = 128;
using TDeviceTable = std::array<VOKDEVICE, VOK_MAX_DEVICES>;

// Text that came from a unit (unit IDs, serial numbers) ends up in section
// names. Control characters and "[", "]", "=" would break the file's
// structure (a "]" ends a section name early, a line break starts a new
// line), so they are removed; blanks at either end go too.
QString CleanDeviceText(const QString& text);
// For values (port texts and the like): only line breaks and other control
// characters are removed, since a value ends at the end of its line.
QString CleanValueText(const QString& text);

// How a whole-list save went.
struct TDeviceListSave {
    bool Saved = false;        // the file now holds the list
    bool NeedsConsent = false; // nothing written: see Save
    int Written = 0;           // Device sections written
    int Stored = 0;            // Device sections the file held before
    QString Error;             // why the file could not be read or written
};

class IniDocument;

class TDeviceListFile {
public:
    explicit TDeviceListFile(const QString& path);

    const QString& Path() const { return FPath; }

    // "Device" + index.
    static QString DeviceSectionOf(int index);
    // ID + "->SN:" + serial number, both cleaned.
    static QString DescriptionSectionOf(const QString& id, const QString& serialNo);

    // Refills the table's texts from the file and returns the number of
    // Device sections found. Panels stay with their record index. The file
    // is read and parsed once. A missing file reads as an empty list, and so
    // does one that cannot be read (error then says why).
    quint16 Load(TDeviceTable& table, QString* error = nullptr) const;
    // The same from the file's bytes, without the disk: UTF-8 (Latin-1 where
    // a line is not UTF-8) or UTF-16 with a byte-order mark, lines ended by
    // CR LF, LF or CR, as the Windows profile functions read the file.
    static quint16 LoadFromBytes(const QByteArray& bytes, TDeviceTable& table);

    // The description stored for a device, empty when there is none.
    QString ReadDescription(const QString& id, const QString& serialNo) const;

    // Single-key writes of the main window. They return false (error then
    // says why) when the file could not be read or written; the file is then
    // as it was.
    bool WritePort(int index, const QString& port, QString* error = nullptr) const;
    bool WriteSerialNo(int index, const QString& serialNo, QString* error = nullptr) const;
    // Replaces the description section of a device with one holding only
    // its Description.
    bool WriteDescription(const QString& id, const QString& serialNo, const QString& description,
                          QString* error = nullptr) const;

    // Saves a whole list (the device dialog's Save): erases [Device0] to
    // [Device127], then writes the entries with a non-blank ID in order,
    // numbered from 0, each with its description section. Entries beyond
    // the 128th are dropped, since they could never be read back. The file
    // is replaced in one piece, or not at all; lines outside the Device
    // sections and the saved devices' description sections stay as they were.
    // devicesRead is how many devices the caller read from this file for the
    // list it now saves (-1: it read nothing, or the user agreed). A list
    // that read as empty is not saved over a file that holds devices: they
    // were misread or came since, and the result only asks for consent.
    TDeviceListSave Save(const QList<VOKDEVICE>& devices, int devicesRead = -1) const;

private:
    static quint16 ReadTable(const IniDocument& ini, TDeviceTable& table);

    QString FPath;
};
