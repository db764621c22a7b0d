#include "sim/models/lx190.h"

namespace {
bool hexValue(const QByteArray& text, int& out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    if (ok) out = v;
    return ok;
}
} // namespace

Lx190Unit::Lx190Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    m_uid = options.uid.isEmpty() ? QByteArray("LX-190") : options.uid.toLatin1();
    m_ver = options.ver.isEmpty() ? QByteArray("V1.02") : options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    for (const QString& kv : options.extra) {
        const QString key = kv.section(QLatin1Char('='), 0, 0).trimmed();
        const QByteArray value = kv.section(QLatin1Char('='), 1).trimmed().toLatin1();
        if (key == QLatin1String("status")) status = value;
        else if (key == QLatin1String("lock")) lock = value.toInt();
        else if (key == QLatin1String("limit")) limit = value.toInt();
        else if (key == QLatin1String("dwn")) refuseDownload = value == "nak";
        else if (key == QLatin1String("reboot-after-upload")) rebootAfterUpload = value == "1";
    }
}

QByteArray Lx190Unit::settingsReply() const
{
    auto dec = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    return "FPS:" + QByteArray::number(mode, 16).toUpper().rightJustified(2, '0') + ',' + dec(frequency)
           + ",00," + dec(consumer) + ',' + dec(input1) + ',' + dec(input2);
}

void Lx190Unit::handleLine(const QByteArray& line)
{
    if (m_downloading) {
        // Every line is firmware until the end-of-file record.
        m_firmware.append(line);
        if (line.trimmed().toUpper() == ":00000001FF") {
            m_downloading = false;
            emit downloadFinished(m_firmware.size());
            if (rebootAfterUpload) sendLine("INIT");
        }
        return;
    }
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (word == "UID:") reply({"UID:" + m_uid});
    else if (word == "VER:") reply({"VER:" + m_ver});
    else if (word == "SER:") reply({"SER:" + serial});
    else if (word == "BSV:") reply({"BOOT:B1.00"});
    else if (word == "FPL:") reply({"FPL:" + QByteArray::number(lock) + ',' + QByteArray::number(limit)});
    else if (word == "SRQ:") reply({"STA:" + status});
    else if (word == "FPS:") reply({settingsReply()});
    else if (word == "LOC:" || word == "UNL:") {
        lock = word == "LOC:" ? 1 : 0;
        reply({"ACK:"});
    } else if (word == "MFQ:") {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!value.isEmpty() && (!ok || v < 0 || v > 2)) {
            reply({"NAK:"});
            return;
        }
        if (ok) limit = v;
        reply({"ACK:"});
    } else if (word == "CSD:" || word == "FRQ:" || word == "SS1:" || word == "SS2:" || word == "MOD:") {
        int v = 0;
        if (!hexValue(value, v)) {
            reply({"NAK:"});
            return;
        }
        if (word == "CSD:") consumer = v;
        else if (word == "FRQ:") frequency = v;
        else if (word == "SS1:") input1 = v;
        else if (word == "SS2:") input2 = v;
        else mode = v;
        reply({"ACK:"});
    } else if (word == "WSN:") {
        // The factory number can be written once.
        if (serial != "000000") {
            reply({"ERR:"});
            return;
        }
        serial = value;
        reply({"ACK:"});
    } else if (word == "DWN:") {
        if (refuseDownload) {
            reply({"NAK:BUSY"});
            return;
        }
        m_firmware.clear();
        m_downloading = true;
        reply({"ACK:"});
    } else {
        SimUnit::handleLine(line);
    }
}

static const SimModelRegistrar registrar("lx190", "LX-190 sample rate converter",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx190Unit(o, parent);
                                         });
