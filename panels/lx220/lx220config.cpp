// The LX-220 panel's settings file: its item table on the shared settings
// file core, the "Configuration" menu and the replies' hooks.
#include "panels/lx220/lx220.h"

#include "panels/network/settingsfile.h"

void TLX220Frm::buildConfig() {}

void TLX220Frm::configBusyChanged() {}

bool TLX220Frm::configCollecting() const { return m_config && m_config->collecting(); }

void TLX220Frm::configGroupReplied(int group)
{
    if (m_config) m_config->GroupReplied(group);
}

void TLX220Frm::configProgramReplied(int) {}

void TLX220Frm::Save1Click() {}

void TLX220Frm::Load1Click() {}
