/*
 * Simulates a plain unit. The constructor fills the base class's reply table with fixed answers
 * for UID:, VER:, SER:, BSV: and SRQ:, using defaults where the options are empty, and sets "ERR:"
 * as the default reply. handleLine takes any line whose command word ends in ':' and carries a
 * value other than "?", unless isSilentFor holds for that word. It records such a line in m_writes
 * and answers "ACK:". All other lines go to SimUnit::handleLine.
 */
#include "sim/models/generic.h"

GenericUnit::GenericUnit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    m_uid = options.uid.isEmpty() ? QStringLiteral("GENERIC") : options.uid;
    const QString ver = options.ver.isEmpty() ? QStringLiteral("1.00") : options.ver;
    const QString ser = options.ser.isEmpty() ? QStringLiteral("12345") : options.ser;
    setReply("UID:", "UID:" + m_uid.toLatin1());
    setReply("VER:", "VER:" + ver.toLatin1());
    setReply("SER:", "SER:" + ser.toLatin1());
    setReply("BSV:", "BOOT:1.00");
    setReply("SRQ:", "SRQ:00");
    setDefaultReply("ERR:");
}

void GenericUnit::handleLine(const QByteArray& line)
{
    const QByteArray word = commandWord(line);
    // A write carries a value after the colon; the status poll may carry a
    // "?" on some units and is still a query.
    const QByteArray value = line.mid(word.size()).trimmed();
    // If the command word is "FRQ:", then "FRQ:0A" leaves the value "0A" and is stored and
    // acknowledged, while "SRQ:?" and a bare "UID:" fall through to the base.
    if (!value.isEmpty() && value != "?" && word.endsWith(':') && !isSilentFor(word)) {
        m_writes.append(line);
        reply({"ACK:"});
        return;
    }
    SimUnit::handleLine(line);
}

static const SimModelRegistrar genericRegistrar("generic", "any unit: UID, VER, SER, BSV, SRQ; ACK: to writes",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new GenericUnit(o, parent);
                                         });
