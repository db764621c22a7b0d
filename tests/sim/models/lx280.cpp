#include "sim/models/lx280.h"

Lx280Unit::Lx280Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    m_uid = options.uid.isEmpty() ? QByteArray("LX-280") : options.uid.toLatin1();
    m_ver = options.ver.isEmpty() ? QByteArray("V1.023") : options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    for (const QString& kv : options.extra) {
        const QString key = kv.section(QLatin1Char('='), 0, 0).trimmed();
        const QByteArray value = kv.section(QLatin1Char('='), 1).trimmed().toLatin1();
        if (key == QLatin1String("boot")) boot = value == "1";
        else if (key == QLatin1String("play-files")) playFiles = value.toInt();
        else if (key == QLatin1String("dwn")) refuseDownload = value == "nak";
    }
    fileReplies[""] = "A.WAV,B.WAV";
    folderReplies[""] = "FOLDER1";
    fileReplies["FOLDER1"] = "C.WAV";
    folderReplies["FOLDER1"] = "";
}

QByteArray Lx280Unit::statusReply() const
{
    auto n = [](int v) { return QByteArray::number(v); };
    auto h = [](int v) { return QByteArray::number(v, 16).toUpper(); };
    const QList<QByteArray> fields = {stateWord, h(currentMs), h(setMs), n(startMode), startFile, h(safeMs),
                                      n(dumpMode), h(bufferMs), dumpFile, n(source), n(sample), n(width),
                                      "0", "0", "0", n(peak), n(gain), n(anaMute), n(digMute), n(bypass), n(lock),
                                      n(playFiles)};
    return "STA:" + fields.join('_');
}

void Lx280Unit::handleLine(const QByteArray& line)
{
    if (m_downloading) {
        m_firmware.append(line);
        if (line.trimmed().toUpper() == ":00000001FF") {
            m_downloading = false;
            emit downloadFinished(m_firmware.size());
        }
        return;
    }
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size());
    if (isSilentFor(word)) return;

    auto setInt = [&](int& target, int low, int high) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || v < low || v > high) {
            reply({"NAK:"});
            return;
        }
        target = v;
        reply({"ACK:"});
    };
    auto ack = [&](const QByteArray& newState = QByteArray()) {
        if (!newState.isEmpty()) stateWord = newState;
        reply({"ACK:"});
    };

    if (word == "UID:") reply({"UID:" + m_uid});
    else if (word == "VER:") reply({boot ? QByteArray("BOOT:B3.00") : "VER:" + m_ver});
    else if (word == "SER:") reply({"SER:" + serial});
    else if (word == "BSV:") reply({"BOOT:B3.00"});
    else if (word == "SRQ:") reply({boot ? QByteArray("SRQ:") : statusReply()});
    else if (word == "SSC:") setInt(source, 0, 2);
    else if (word == "SIP:") setInt(peak, 0, 2);
    else if (word == "SSR:") setInt(sample, 0, 2);
    else if (word == "SSW:") setInt(width, 0, 1);
    else if (word == "SMS:") setInt(startMode, 0, 1);
    else if (word == "SMD:") setInt(dumpMode, 0, 1);
    else if (word == "SAM:") setInt(anaMute, 0, 1);
    else if (word == "SDM:") setInt(digMute, 0, 1);
    else if (word == "SOG:") setInt(gain, 0, 30);
    else if (word == "DLY:" && refusedDelays.contains(value)) reply({"NAK:"});
    else if (word == "DLY:") setInt(setMs, 2000, maxDelayMs);
    else if (word == "SSP:") setInt(safeMs, 1000, 10000);
    else if (word == "SDB:") setInt(bufferMs, 1000, 10000);
    else if (word == "DLB:") ack("00000002");
    else if (word == "DLE:") ack("00000100");
    else if (word == "CST:") ack("00002000");
    else if (word == "CSP:" || word == "DRS:") ack("00000020");
    else if (word == "DRO:") ack("00009000");
    else if (word == "DST:") ack("00000800");
    else if (word == "BPE:" || word == "BPD:") {
        bypass = word == "BPE:";
        ack();
    } else if (word == "LOC:" || word == "UNL:") {
        lock = word == "LOC:";
        ack();
    } else if (word == "RES:") {
        ack();
    } else if (word == "GFL:") {
        // "GFL:2_\" + folder
        const QByteArray folder = value.startsWith("2_\\") ? value.mid(3) : QByteArray("?");
        if (!fileReplies.contains(folder)) reply({"NAK:"});
        else reply({"GFL:" + fileReplies.value(folder)});
    } else if (word == "GDL:") {
        const QByteArray folder = value.startsWith("\\") ? value.mid(1) : QByteArray("?");
        if (!folderReplies.contains(folder)) reply({"NAK:"});
        else reply({"GDL:" + folderReplies.value(folder)});
    } else if (word == "SSF:" || word == "SDF:") {
        (word == "SSF:" ? chosenStart : chosenDump).append(value);
        (word == "SSF:" ? startFile : dumpFile) = value;
        ack();
    } else if (word == "WSN:") {
        if (serial != "000000") {
            reply({"NAK:"});
            return;
        }
        serial = value;
        ack();
    } else if (word == "DWN:") {
        if (refuseDownload) {
            reply({"NAK:BUSY"});
            return;
        }
        m_firmware.clear();
        m_downloading = true;
        ack();
    } else {
        SimUnit::handleLine(line);
    }
}

static const SimModelRegistrar registrar("lx280", "LX-280 profanity delay",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx280Unit(o, parent);
                                         });
