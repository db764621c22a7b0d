/*
 * Reads and writes the device list INI file through IniDocument, cleaning any text that becomes
 * part of a section name or a value. Loads go through ReadTable, which refills the fixed table
 * slot by slot from the Device sections and their description sections, keyed by ID and serial
 * number. The single-key writes share ChangeDeviceList, which loads the file, applies one change
 * and saves only when the document reports a modification. Save rebuilds every Device section at
 * once, but first declines when the caller read no devices while the file holds some.
 */
#include "launcher/devicelist.h"

#include "platform/store/inidocument.h"

#include <QStringList>

namespace {

const QString kPort = QStringLiteral("Port");
const QString kID = QStringLiteral("ID");
const QString kSerialNo = QStringLiteral("SerialNo");
const QString kDescription = QStringLiteral("Description");

bool IsControl(QChar c)
{
    // Codes below 0x20 and 0x7F catch the ASCII controls; the category test also catches other
    // control characters such as 0x80 to 0x9F.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
}

} // namespace

QString CleanDeviceText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Brackets and "=" would break the file's lines; "<" and ">" would
        // make a serial number markup wherever it is shown.
        if (IsControl(c) || c == u'[' || c == u']' || c == u'=' || c == u'<' || c == u'>')
            continue;
        out.append(c);
    }
    // Trimming comes after removal, so " AB[1] " becomes "AB1".
    return out.trimmed();
}

QString CleanValueText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!IsControl(c))
            out.append(c);
    }
    return out;
}

TDeviceListFile::TDeviceListFile(const QString& path)
    : FPath(path)
{
}

QString TDeviceListFile::DeviceSectionOf(int index)
{
    // Every load asks for all of them: made once.
    static const QStringList names = [] {
        QStringList all;
        for (int i = 0; i < VOK_MAX_DEVICES; ++i)
            all << QStringLiteral("Device") + QString::number(i);
        return all;
    }();
    if (index >= 0 && index < VOK_MAX_DEVICES)
        return names.at(index);
    // Outside 0..127 the name is built on each call, so 200 gives "Device200".
    return QStringLiteral("Device") + QString::number(index);
}

QString TDeviceListFile::DescriptionSectionOf(const QString& id, const QString& serialNo)
{
    // Reads and writes clean the parts the same way, so they meet in one section: ID "VX" with
    // serial " 42[ " gives "VX->SN:42".
    return CleanDeviceText(id) + QStringLiteral("->SN:") + CleanDeviceText(serialNo);
}

quint16 TDeviceListFile::ReadTable(const IniDocument& ini, TDeviceTable& table)
{
    quint16 count = 0;
    for (int i = 0; i < VOK_MAX_DEVICES; ++i) {
        VOKDEVICE& d = table[i];
        const QString section = DeviceSectionOf(i);
        if (ini.SectionExists(section)) {
            d.Port = ini.ReadString(section, kPort, QString());
            d.ID = ini.ReadString(section, kID, QString());
            d.SerialNo = ini.ReadString(section, kSerialNo, QString());
            // Cleared first so a description from an earlier load cannot stay when this device has
            // no description section.
            d.Description.clear();
            const QString descSection = DescriptionSectionOf(d.ID, d.SerialNo);
            if (ini.SectionExists(descSection))
                d.Description = ini.ReadString(descSection, kDescription, QString());
            // Counts every Device section found, even past a gap in the numbering.
            ++count;
        } else {
            // Slots without a section lose their texts but keep their Panel.
            d.Port.clear();
            d.ID.clear();
            d.SerialNo.clear();
            d.Description.clear();
        }
    }
    return count;
}

quint16 TDeviceListFile::Load(TDeviceTable& table, QString* error) const
{
    IniDocument ini;
    // The load result is not checked: an unread file leaves the document empty, so every slot is
    // cleared and 0 is returned.
    ini.load(FPath, error);
    return ReadTable(ini, table);
}

quint16 TDeviceListFile::LoadFromBytes(const QByteArray& bytes, TDeviceTable& table)
{
    return ReadTable(IniDocument::fromBytes(bytes), table);
}

QString TDeviceListFile::ReadDescription(const QString& id, const QString& serialNo) const
{
    IniDocument ini;
    // Failures are not reported here; they read as an empty description.
    ini.load(FPath);
    return ini.ReadString(DescriptionSectionOf(id, serialNo), kDescription, QString());
}

namespace {

// Loads the list, lets change work on it and saves it when a line changed.
template <typename Change>
bool ChangeDeviceList(const QString& path, QString* error, Change change)
{
    IniDocument ini;
    if (!ini.load(path, error))
        return false;
    if (!change(ini)) {
        if (error)
            *error = QStringLiteral("The device list refused the text.");
        return false;
    }
    // An unchanged document returns true without touching the disk.
    return !ini.isModified() || ini.save(path, error);
}

} // namespace

bool TDeviceListFile::WritePort(int index, const QString& port, QString* error) const
{
    // An out-of-range index returns false and leaves error unset.
    if (index < 0 || index >= VOK_MAX_DEVICES)
        return false;
    return ChangeDeviceList(FPath, error, [&](IniDocument& ini) {
        return ini.WriteString(DeviceSectionOf(index), kPort, CleanValueText(port));
    });
}

bool TDeviceListFile::WriteSerialNo(int index, const QString& serialNo, QString* error) const
{
    if (index < 0 || index >= VOK_MAX_DEVICES)
        return false;
    return ChangeDeviceList(FPath, error, [&](IniDocument& ini) {
        return ini.WriteString(DeviceSectionOf(index), kSerialNo, CleanDeviceText(serialNo));
    });
}

bool TDeviceListFile::WriteDescription(const QString& id, const QString& serialNo,
                                       const QString& description, QString* error) const
{
    return ChangeDeviceList(FPath, error, [&](IniDocument& ini) {
        const QString section = DescriptionSectionOf(id, serialNo);
        // Erasing first drops any other keys the section held.
        ini.EraseSection(section);
        return ini.WriteString(section, kDescription, CleanValueText(description));
    });
}

TDeviceListSave TDeviceListFile::Save(const QList<VOKDEVICE>& devices, int devicesRead) const
{
    TDeviceListSave result;
    IniDocument ini;
    if (!ini.load(FPath, &result.Error))
        return result;
    for (int i = 0; i < VOK_MAX_DEVICES; ++i)
        if (ini.SectionExists(DeviceSectionOf(i)))
            ++result.Stored;
    // With devicesRead at -1 this check never fires; when it does, Saved stays false and the file
    // is untouched.
    if (devicesRead == 0 && result.Stored > 0) {
        result.NeedsConsent = true;
        return result;
    }

    // Erasing all 128 first keeps the higher sections of a longer old list from surviving a
    // shorter one.
    for (int i = 0; i < VOK_MAX_DEVICES; ++i)
        ini.EraseSection(DeviceSectionOf(i));
    int k = 0;
    for (const VOKDEVICE& d : devices) {
        if (k >= VOK_MAX_DEVICES)
            break;
        if (d.ID.trimmed().isEmpty())
            continue;
        const QString section = DeviceSectionOf(k);
        ini.WriteString(section, kPort, CleanValueText(d.Port));
        ini.WriteString(section, kID, CleanValueText(d.ID));
        // Cleaned as in DescriptionSectionOf, so the stored serial matches its section name.
        ini.WriteString(section, kSerialNo, CleanDeviceText(d.SerialNo));
        const QString descSection = DescriptionSectionOf(d.ID, d.SerialNo);
        ini.EraseSection(descSection);
        ini.WriteString(descSection, kDescription, CleanValueText(d.Description));
        ++k;
    }
    if (ini.isModified() && !ini.save(FPath, &result.Error))
        return result;
    result.Saved = true;
    result.Written = k;
    return result;
}
