/*
 * Simulates the LX-190 directly on SerialUnit, without the LX family class. handleLine first
 * offers each line to takeFirmwareLine, then to answerCommon, then to its own words. Anything left
 * over goes to SimUnit::handleLine. Front-panel lock, limit, the status text and the settings
 * fields are public state, read by the poll replies and written by the setup words.
 * firmwareComplete sends "INIT" only when reboot-after-upload is set.
 */
#include "sim/models/lx190.h"

namespace {
// out is written only on success. An empty or non-hex value fails, so the caller answers "NAK:".
bool hexValue(const QByteArray& text, int& out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    if (ok) out = v;
    return ok;
}
} // namespace

Lx190Unit::Lx190Unit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"LX-190", "V1.02", "001234", "BOOT:B1.00", "ERR:"}, options, parent)
{
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("status")) status = value;
        else if (key == QLatin1String("lock")) lock = value.toInt();
        else if (key == QLatin1String("limit")) limit = value.toInt();
        else if (key == QLatin1String("reboot-after-upload")) rebootAfterUpload = value == "1";
    });
}

QByteArray Lx190Unit::settingsReply() const
{
    // The mode is two uppercase hex digits and the other fields two decimal digits, with a fixed
    // "00" third field. For example, mode 0x1F with frequency 2 begins "FPS:1F,02,00,".
    auto dec = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    return "FPS:" + QByteArray::number(mode, 16).toUpper().rightJustified(2, '0') + ',' + dec(frequency)
           + ",00," + dec(consumer) + ',' + dec(input1) + ',' + dec(input2);
}

void Lx190Unit::handleLine(const QByteArray& line)
{
    if (takeFirmwareLine(line)) return;
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (answerCommon(word, value)) return;
    if (word == "FPL:") reply({"FPL:" + QByteArray::number(lock) + ',' + QByteArray::number(limit)});
    else if (word == "SRQ:") reply({"STA:" + status});
    else if (word == "FPS:") reply({settingsReply()});
    else if (word == "LOC:" || word == "UNL:") {
        lock = word == "LOC:" ? 1 : 0;
        reply({"ACK:"});
    } else if (word == "MFQ:") {
        bool ok = false;
        const int v = value.toInt(&ok);
        // An empty value is acknowledged without changing limit. A value must be 0..2, and
        // anything else is refused.
        if (!value.isEmpty() && (!ok || v < 0 || v > 2)) {
            reply({"NAK:"});
            return;
        }
        if (ok) limit = v;
        reply({"ACK:"});
    } else if (word == "CSD:" || word == "FRQ:" || word == "SS1:" || word == "SS2:" || word == "MOD:") {
        // Values are read as hex with no range check, so "FRQ:10" stores 16.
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
    } else {
        SimUnit::handleLine(line);
    }
}

void Lx190Unit::firmwareComplete()
{
    // Without this option the upload ends with no reboot notice.
    if (rebootAfterUpload) sendLine("INIT");
}

static const SimModelRegistrar lx190Registrar("lx190", "LX-190 sample rate converter",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx190Unit(o, parent);
                                         });
