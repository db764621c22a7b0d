/*
 * Each call loads the file afresh into an IniDocument and asks it. Every change goes through
 * modifyFile, which loads, applies the change and saves only when a line changed; the write calls
 * keep the outcome in m_lastWriteOk. Booleans ride on the integer calls, and floats on the string
 * calls.
 */
#include "platform/store/inifile.h"

#include "platform/store/inidocument.h"

#include <QLocale>

namespace {

// Reads the file and runs change on it; writes only when a line changed.
// change returns false to refuse the write.
template <typename Change>
bool modifyFile(const QString& fileName, Change change)
{
    IniDocument doc;
    // A file that exists but cannot be read fails here, so nothing is written over it. A missing
    // file loads as empty, and the write then creates it.
    if (!doc.load(fileName))
        return false;
    if (!change(doc))
        return false;
    // A change that leaves every line as it was skips the save and still counts as success.
    // Writing the value already stored is one such change.
    return !doc.isModified() || doc.save(fileName);
}

IniDocument loaded(const QString& fileName)
{
    IniDocument doc;
    // The result of load is ignored: an unreadable file gives an empty document, so every read
    // returns its default.
    doc.load(fileName);
    return doc;
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

IniDocument TIniFile::Document() const
{
    return loaded(m_fileName);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return loaded(m_fileName).ReadString(section, key, defaultValue);
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) { return doc.WriteString(section, key, value); });
    return m_lastWriteOk;
}

bool TIniFile::WriteStringThenBlankLine(const QString& section, const QString& key, const QString& value)
{
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) {
        return doc.WriteStringThenBlankLine(section, key, value);
    });
    return m_lastWriteOk;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    return loaded(m_fileName).ReadInteger(section, key, defaultValue);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default goes in as 1 or 0, so a missing key returns defaultValue; a stored "2" reads as
    // true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    bool ok = false;
    const double v = ReadString(section, key, QString()).trimmed().toDouble(&ok);
    return ok ? v : defaultValue;
}

bool TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // The shortest form that reads back as the same double, so 0.1 is written as "0.1".
    return WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return loaded(m_fileName).SectionExists(section);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return loaded(m_fileName).ValueExists(section, key);
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    return loaded(m_fileName).ReadSection(section);
}

QStringList TIniFile::ReadSections() const
{
    return loaded(m_fileName).ReadSections();
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    return loaded(m_fileName).ReadSectionValues(section);
}

bool TIniFile::EraseSection(const QString& section)
{
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) {
        doc.EraseSection(section);
        // Returning true never refuses the erase; modifyFile writes only when a section was
        // actually removed.
        return true;
    });
    return m_lastWriteOk;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    m_lastWriteOk = modifyFile(m_fileName, [&](IniDocument& doc) {
        doc.DeleteKey(section, key);
        return true;
    });
    return m_lastWriteOk;
}
