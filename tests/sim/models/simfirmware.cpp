/*
 * Runs the firmware intake. answer() checks the announced size and arms a byte countdown, take()
 * subtracts each line plus its CR LF, and poll() walks the programming states, two polls each.
 */
#include "sim/models/simfirmware.h"

QByteArray SimFirmwareIntake::answer(const QByteArray& value, bool allowed)
{
    if (value.isEmpty()) return poll();
    bool ok = false;
    const int size = value.toInt(&ok, 16);
    if (value.size() != 8 || !ok || size <= 0) return "ERR:1";
    if (!allowed) return "NAK:";
    m_size = size;
    m_left = size;
    m_lines.clear();
    m_polls = -1;
    return "ACK:";
}

bool SimFirmwareIntake::take(const QByteArray& line)
{
    m_lines << line;
    m_left -= line.size() + 2;
    if (line == ":00000001FF") m_left = 0;
    if (m_left > 0) return false;
    m_left = 0;
    return true;
}

QByteArray SimFirmwareIntake::poll()
{
    // With three states, polls 0 to 5 report them at positions 0 and 8, and the seventh poll
    // answers DWN:0,0,0 and stops.
    if (m_polls < 0 || m_polls >= 2 * m_states.size()) {
        m_polls = -1;
        return "DWN:0,0,0";
    }
    const int state = m_states[m_polls / 2];
    const int position = (m_polls % 2) * 8;
    ++m_polls;
    return QByteArray("DWN:") + QByteArray::number(state) + "," + QByteArray::number(position, 16).toUpper() + ",10";
}
