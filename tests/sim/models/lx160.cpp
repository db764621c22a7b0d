/*
 * Builds the LX-160 on SerialUnit with its own line handler. A line goes first to the firmware
 * intake, then to the silence check and the common words, then to SRQ: and the setting writes.
 * Index settings accept an integer below each field's count and answer "ACK:", and anything else
 * gets "NAK:". DLY: stores the left or right delay as text, and words not matched here go to
 * SimUnit.
 */
#include "sim/models/lx160.h"

Lx160Unit::Lx160Unit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"LX-160", "V1.10", "001600", "BOOT:B2.00", "NAK:"}, options, parent)
{
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        // state=80 puts the unit in its boot loader; see inBootstrap.
        if (key == QLatin1String("state")) state = value.toInt();
        else if (key == QLatin1String("max-delay")) maxDelay = value.toInt();
    });
}

QByteArray Lx160Unit::statusReply() const
{
    auto n = [](int v) { return QByteArray::number(v); };
    // These 18 fields are in the reply's column order, with fixed "0" fields between the last few
    // settings.
    const QList<QByteArray> fields = {n(state), left, right, n(lock), n(anaMute), n(channels), n(digMute), n(units),
                                      n(format), n(peak), "0", n(gain), "0", n(source), "0", n(sample), "0", n(width)};
    QByteArray out = "STA:";
    // An "_" goes before every field except the first.
    for (int i = 0; i < fields.size(); ++i) out += (i ? "_" : "") + fields.at(i);
    return out;
}

void Lx160Unit::handleLine(const QByteArray& line)
{
    // Firmware intake comes first, so download data lines are never parsed as commands.
    if (takeFirmwareLine(line)) return;
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size());
    // The silence check comes before answerCommon, so a silenced word gets no reply even when it
    // is a common one.
    if (isSilentFor(word)) return;

    auto setIndex = [&](int& target, int count) {
        bool ok = false;
        const int v = value.toInt(&ok);
        // For example, SOG:31 is refused because 31 >= 31, while SOG:30 is taken.
        if (!ok || v < 0 || v >= count) {
            reply({"NAK:"});
            return;
        }
        target = v;
        reply({"ACK:"});
    };

    if (answerCommon(word, value)) return;
    // In the boot loader only "SRQ:80" is sent, not the status fields.
    if (word == "SRQ:") reply({state == 80 ? QByteArray("SRQ:80") : statusReply()});
    else if (word == "SSC:") setIndex(source, 3);
    else if (word == "SDU:") setIndex(units, 5);
    else if (word == "SCH:") setIndex(channels, 3);
    else if (word == "SIP:") setIndex(peak, 3);
    else if (word == "SFM:") setIndex(format, 4);
    else if (word == "SSR:") setIndex(sample, 6);
    else if (word == "SSW:") setIndex(width, 2);
    else if (word == "SAM:") setIndex(anaMute, 2);
    else if (word == "SDM:") setIndex(digMute, 2);
    else if (word == "SOG:") setIndex(gain, 31);
    else if (word == "BPE:" || word == "BPD:") {
        // bypass is stored but is not one of the status fields.
        bypass = word == "BPE:";
        reply({"ACK:"});
    } else if (word == "LOC:" || word == "UNL:") {
        lock = word == "LOC:";
        reply({"ACK:"});
    } else if (word == "RES:") {
        // RES: is acknowledged without changing any state.
        reply({"ACK:"});
    } else if (word == "DLY:") {
        const QList<QByteArray> parts = value.split(',');
        bool okc = false, okv = false;
        const int channel = parts.value(0).trimmed().toInt(&okc);
        const int v = parts.value(1).trimmed().toInt(&okv);
        // refusedDelays is matched against the raw text after "DLY:", before trimming, so "0,100"
        // and "0, 100" are different entries. Channel 0 is left and 1 is right, and with maxDelay
        // 50000 a value of 60000 is refused.
        if (refusedDelays.contains(value) || parts.size() != 2 || !okc || !okv || channel < 0 || channel > 1 || v < 0 || v > maxDelay) {
            reply({"NAK:"});
            return;
        }
        (channel == 0 ? left : right) = QByteArray::number(v);
        reply({"ACK:"});
    } else {
        SimUnit::handleLine(line);
    }
}

// Registers the factory under "lx160" so that SimModels can create the unit by name.
static const SimModelRegistrar lx160Registrar("lx160", "LX-160 delay synchroniser",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx160Unit(o, parent);
                                         });
