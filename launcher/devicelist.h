#pragma once
// The devices known to this PC: the in-memory record table and the device
// list file "ini/vok.ini" beside the launcher.
//
// File layout (a Windows INI file, written key by key):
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

class TDeviceListFile {
public:
    explicit TDeviceListFile(const QString& path);

    const QString& Path() const { return FPath; }

    // "Device" + index.
    static QString DeviceSectionOf(int index);
    // ID + "->SN:" + serial number, both cleaned.
    static QString DescriptionSectionOf(const QString& id, const QString& serialNo);

    // Refills the table's texts from the file and returns the number of
    // Device sections found. Panels stay with their record index. A missing
    // file reads as an empty list.
    quint16 Load(TDeviceTable& table) const;

    // The description stored for a device, empty when there is none.
    QString ReadDescription(const QString& id, const QString& serialNo) const;

    // Single-key writes of the main window. They return false when the file
    // could not be written.
    bool WritePort(int index, const QString& port) const;
    bool WriteSerialNo(int index, const QString& serialNo) const;
    // Replaces the description section of a device with one holding only
    // its Description.
    bool WriteDescription(const QString& id, const QString& serialNo, const QString& description) const;

    // Saves a whole list (the device dialog's Save): erases [Device0] to
    // [Device127], then writes the entries with a non-blank ID in order,
    // numbered from 0, each with its description section. Entries beyond
    // the 128th are dropped, since they could never be read back.
    // Returns the number of Device sections written.
    int Save(const QList<VOKDEVICE>& devices) const;

private:
    QString FPath;
};
