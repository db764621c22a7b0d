/*
 * Reads and writes the panel's saved serial settings and last firmware path through TRegistry,
 * under a current-user key built from the model key. Saving opens the key with create, reading
 * opens it read-only, and a key that does not open ends the call quietly.
 */
#include "link/panelsettings.h"

#include "platform/store/registry.h"

PanelSettings::PanelSettings(const QString& modelKey)
    : m_base(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\") + modelKey + QLatin1Char('\\'))
{
}

void PanelSettings::SaveCommSettings(const SerialSettings& line) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(m_base + QStringLiteral("com"), true)) return;
    reg.WriteInteger(QStringLiteral("port"), line.port);
    reg.WriteInteger(QStringLiteral("baudrate"), int(line.baud));
    reg.WriteInteger(QStringLiteral("databits"), int(line.dataBits));
    reg.WriteInteger(QStringLiteral("parity"), int(line.parity));
    reg.WriteInteger(QStringLiteral("stopbits"), int(line.stopBits));
    reg.CloseKey();
}

bool PanelSettings::LoadCommSettings(SerialSettings& line) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(m_base + QStringLiteral("com"))) return false;
    bool ok = false;
    // The port number has no range test, so any stored integer is taken as it is.
    int v = reg.ReadInteger(QStringLiteral("port"), 0, &ok);
    if (ok) line.port = v;
    v = reg.ReadInteger(QStringLiteral("baudrate"), 0, &ok);
    // An out-of-range stored number, such as a baudrate of 0, is ignored rather than cast into the
    // enum, so line keeps the value it came in with.
    if (ok && v >= br110 && v <= br256000) line.baud = TBaudRate(v);
    v = reg.ReadInteger(QStringLiteral("databits"), 0, &ok);
    if (ok && v >= db5BITS && v <= db8BITS) line.dataBits = TDataBits(v);
    v = reg.ReadInteger(QStringLiteral("parity"), 0, &ok);
    if (ok && v >= ptNONE && v <= ptSPACE) line.parity = TParity(v);
    v = reg.ReadInteger(QStringLiteral("stopbits"), 0, &ok);
    if (ok && v >= sb1BITS && v <= sb2BITS) line.stopBits = TStopBits(v);
    // True once the key opens, even if none of the five values was present.
    return true;
}

void PanelSettings::SaveLastFirmwarePath(const QString& path) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(m_base + QStringLiteral("firmware"), true)) return;
    reg.WriteString(QStringLiteral("last"), path);
}

QString PanelSettings::LoadLastFirmwarePath() const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(m_base + QStringLiteral("firmware"))) return {};
    return reg.ReadString(QStringLiteral("last"));
}
