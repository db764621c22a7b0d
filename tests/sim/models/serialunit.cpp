/*
 * Base of the line-based models: it holds the identity from the model's Identity, overridden by
 * the command line, parses the "key=value" options, and keeps the firmware download state. A
 * subclass is expected to hand each received line to takeFirmwareLine before parsing it, then to
 * answerCommon for the shared words, and endDownload runs the downloadFinished signal and the
 * firmwareComplete hook once per download.
 */
#include "sim/models/serialunit.h"

SerialUnit::SerialUnit(const Identity& identity, const SimModelOptions& options, QObject* parent)
    : SimUnit(parent), serial(identity.serial), m_bootVersion(identity.bootVersion),
      m_serialRefusal(identity.serialRefusal)
{
    // Command-line identity values take precedence over the model's own only when given.
    m_uid = options.uid.isEmpty() ? identity.uid : options.uid.toLatin1();
    m_ver = options.ver.isEmpty() ? identity.ver : options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        // "dwn=nak" refuses downloads and any other dwn value accepts them.
        if (key == QLatin1String("dwn")) refuseDownload = value == "nak";
    });
}

void SerialUnit::forEachOption(const SimModelOptions& options,
                               const std::function<void(const QString&, const QByteArray&)>& take)
{
    // Split at the first '=' and trimmed, so "a = b" gives key "a" and value "b"; an option
    // without '=' gets an empty value.
    for (const QString& kv : options.extra)
        take(kv.section(QLatin1Char('='), 0, 0).trimmed(), kv.section(QLatin1Char('='), 1).trimmed().toLatin1());
}

bool SerialUnit::takeFirmwareLine(const QByteArray& line)
{
    if (!m_downloading) return false;
    // Every line is firmware until the end-of-file record.
    m_firmware.append(line);
    // The end record matches regardless of case and surrounding blanks, and it is stored with the
    // firmware.
    if (line.trimmed().toUpper() == ":00000001FF") endDownload();
    return true;
}

void SerialUnit::endDownload()
{
    // The guard makes a second end, such as a "UID:" after the end record, emit nothing.
    if (!m_downloading) return;
    m_downloading = false;
    emit downloadFinished(int(m_firmware.size()));
    firmwareComplete();
}

bool SerialUnit::answerCommon(const QByteArray& word, const QByteArray& value)
{
    if (word == "UID:") reply({"UID:" + m_uid});
    else if (word == "VER:") reply({inBootstrap() ? m_bootVersion : "VER:" + m_ver});
    else if (word == "SER:") reply({"SER:" + serial});
    else if (word == "BSV:") reply({m_bootVersion});
    else if (word == "WSN:") {
        // The factory number can be written once.
        if (serial != "000000") {
            reply({m_serialRefusal});
            return true;
        }
        serial = value;
        reply({"ACK:"});
    } else if (word == "DWN:") {
        if (refuseDownload) {
            reply({"NAK:BUSY"});
            return true;
        }
        // A new download drops the lines of the previous one.
        m_firmware.clear();
        m_downloading = true;
        reply({"ACK:"});
    } else {
        // False tells the caller the word is not one of the shared ones.
        return false;
    }
    return true;
}
