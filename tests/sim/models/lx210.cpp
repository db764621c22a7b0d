#include "sim/models/lx210.h"

namespace {
const QByteArray kEndRecord = ":00000001FF";
}

Lx210Unit::Lx210Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    for (const QString& o : options.extra) {
        const QString key = o.section(QLatin1Char('='), 0, 0);
        const QByteArray value = o.section(QLatin1Char('='), 1).toLatin1();
        if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("user")) user = value;
        else if (key == QLatin1String("password")) password = value;
        else if (key == QLatin1String("mac")) macError = value == "err";
        else if (key == QLatin1String("nop")) nopSelector = value.toInt();
        else if (key == QLatin1String("drop")) dropAfter = value;
        else if (key == QLatin1String("joined")) joinedTail = value;
    }
}

int Lx210Unit::major() const
{
    const QByteArray v = bootstrap ? bootVersion : version;
    return v.left(v.indexOf('.')).toInt();
}

QByteArray Lx210Unit::progress()
{
    // Two polls in each of erase, program and verify, then done.
    static const int kStates[] = {2, 2, 3, 3, 4, 4};
    if (m_progressPolls < 0 || m_progressPolls >= 6) {
        m_progressPolls = -1;
        return "DWN:0,0,0";
    }
    const int state = kStates[m_progressPolls];
    const int position = (m_progressPolls % 2) * 8;
    ++m_progressPolls;
    return QByteArray("DWN:") + QByteArray::number(state) + "," + QByteArray::number(position, 16).toUpper() + ",10";
}

void Lx210Unit::handleLine(const QByteArray& line)
{
    if (m_downloadLeft > 0) {
        m_firmware << line;
        m_downloadLeft -= line.size() + 2;
        if (line == kEndRecord) m_downloadLeft = 0;
        if (m_downloadLeft <= 0) {
            m_downloadLeft = 0;
            if (major() < 2) m_progressPolls = 0;
        }
        return;
    }
    if (isSilent()) return;
    const int colon = line.indexOf(':');
    const QByteArray word = colon < 0 ? line : line.left(colon + 1);
    if (isSilentFor(word)) return;
    const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    QList<QByteArray> lines = answer(word, value, line);
    if (lines.isEmpty()) return;
    if (!joinedTail.isEmpty()) lines.last() += "\r\n" + joinedTail;
    reply(lines);
    if (!dropAfter.isEmpty() && word == dropAfter) disconnectLink();
}

QList<QByteArray> Lx210Unit::answer(const QByteArray& word, const QByteArray& value, const QByteArray& line)
{
    if (word == "UID:") return {"UID:" + uid};
    if (word == "VER:") {
        if (bootstrap) return {"VER:BOOT," + bootVersion + ",B2"};
        return {"VER:" + version + ",1.4,3.2"};
    }
    if (word == "DWN:") {
        if (value.isEmpty()) return {progress()};
        bool ok = false;
        const int size = value.toInt(&ok, 16);
        if (value.size() != 8 || !ok || size <= 0) return {"ERR:1"};
        if (!m_loggedIn && !bootstrap) return {"NAK:"};
        m_downloadSize = size;
        m_downloadLeft = size;
        m_firmware.clear();
        m_progressPolls = -1;
        return {"ACK:"};
    }
    if (word == "SER:") return {"SER:" + serial};
    if (word == "MAC:") return {macError ? QByteArray("ERR:") : "MAC:" + mac};
    // The boot loader answers the network queries too, and nothing else.
    if (bootstrap && !((word == "NOP:" && value == "0") || (word == "NET:" && (value == "0" || value == "1"))))
        return {};
    if (word == "RWC:") {
        const QList<QByteArray> parts = value.split(',');
        m_loggedIn = parts.size() == 2 && parts[0] == user && parts[1] == password;
        return {m_loggedIn ? "ACK:" : "NAK:"};
    }
    if (word == "NOP:") {
        if (value == "0") return {"NOP:" + QByteArray::number(nopSelector) + "," + QByteArray::number(dhcp)};
        if (!m_loggedIn) return {"NAK:"};
        m_writes << line;
        return {"ACK:"};
    }
    if (word == "NET:") {
        if (value == "0") return {"NET:0," + staticNet};
        if (value == "1") return {"NET:1," + currentNet};
        if (!m_loggedIn) return {"NAK:"};
        m_writes << line;
        staticNet = value;
        return {"ACK:"};
    }
    if (word == "SRQ:") {
        const int page = value.toInt();
        switch (page) {
        case 0: return {"SRQ:0,1,2,13,F,0," + QByteArray::number(bitstreamType) + ",0,0,0"};
        case 1: return {"SRQ:1,0000000000000000,0,0,0,0"};
        case 2: return {"SRQ:2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};
        case 3: return {"SRQ:3,00000000000000000000,00"};
        case 4: return {"SRQ:4,000000000000000000000000000000000000000000000000000000"};
        case 5: return {"SRQ:5,000000000000000000000000"};
        default: return {"ERR:2"};
        }
    }
    if (word == "DMS:") return {"DMS:0,0,7,1,0,0,0,0,0,0,0,0"};
    if (word == "CMS:") return {"CMS:0,3,0,LX210 PGM"};
    if (word == "AMS:") return {"AMS:" + value + ",A,1F,7,1,0,1,1,0,0,0,0,0,0,0"};
    if (word == "PMR:") return {"PMR:2,0,1,1,0,0,0,0,0,0"};
    if (word == "SDB:") return {"ACK:"};
    if (word == "WSN:") {
        serial = value;
        return {"ACK:"};
    }
    if (word == "WAL:") {
        if (!m_loggedIn) return {"NAK:"};
        const QList<QByteArray> parts = value.split(',');
        if (parts.size() != 2) return {"ERR:3"};
        user = parts[0];
        password = parts[1];
        return {"ACK:"};
    }
    // Every other word is a setting write.
    if (!m_loggedIn) return {"NAK:"};
    m_writes << line;
    return {"ACK:"};
}

static const SimModelRegistrar lx210Registrar("lx210", "LX-210 SDI Dolby decoder (TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx210Unit(o, parent);
                                              });
