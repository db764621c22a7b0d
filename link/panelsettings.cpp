#include "link/panelsettings.h"

#include "platform/serial/commport.h"
#include "platform/store/registry.h"

PanelSettings::PanelSettings(const QString& modelKey)
    : m_base(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\") + modelKey + QLatin1Char('\\'))
{
}

void PanelSettings::SaveCommSettings(const TCommPortDriver& port) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(m_base + QStringLiteral("com"), true)) return;
    reg.WriteInteger(QStringLiteral("port"), port.Port());
    reg.WriteInteger(QStringLiteral("baudrate"), int(port.BaudRate()));
    reg.WriteInteger(QStringLiteral("databits"), int(port.DataBits()));
    reg.WriteInteger(QStringLiteral("parity"), int(port.Parity()));
    reg.WriteInteger(QStringLiteral("stopbits"), int(port.StopBits()));
    reg.CloseKey();
}

bool PanelSettings::LoadCommSettings(TCommPortDriver& port) const
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(m_base + QStringLiteral("com"))) return false;
    bool ok = false;
    int v = reg.ReadInteger(QStringLiteral("port"), 0, &ok);
    if (ok) port.SetPort(v);
    v = reg.ReadInteger(QStringLiteral("baudrate"), 0, &ok);
    if (ok && v >= br110 && v <= br256000) port.SetBaudRate(TBaudRate(v));
    v = reg.ReadInteger(QStringLiteral("databits"), 0, &ok);
    if (ok && v >= db5BITS && v <= db8BITS) port.SetDataBits(TDataBits(v));
    v = reg.ReadInteger(QStringLiteral("parity"), 0, &ok);
    if (ok && v >= ptNONE && v <= ptSPACE) port.SetParity(TParity(v));
    v = reg.ReadInteger(QStringLiteral("stopbits"), 0, &ok);
    if (ok && v >= sb1BITS && v <= sb2BITS) port.SetStopBits(TStopBits(v));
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
