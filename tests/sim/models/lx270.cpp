/*
 * Simulates the LX-270 tone generator on a serial line. Each received line is logged with the
 * port's current rate and ignored unless that rate matches unitBaud. The baud words acknowledge at
 * the old rate and then switch. The status reply is built from the public fields unless an
 * override is set. The "USQ:" user sequence words stage a new sequence ("4", then "A", "7" or "8"
 * records, then "2" to commit and emit sequenceStored), read back the stored one ("1"), or clear
 * it ("3").
 */
#include "sim/models/lx270.h"

#include "sim/ptyport.h"

Lx270Unit::Lx270Unit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"LX-270", "V1.10", "004711", "BOOT:B1.00", "ERR:"}, options, parent)
{
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        // The "status" option replaces the whole reply with "STA:" plus the given text.
        if (key == QLatin1String("status")) statusOverride = "STA:" + value;
    });
}

QByteArray Lx270Unit::statusReply() const
{
    if (!statusOverride.isEmpty()) return statusOverride;
    auto n = [](int v) { return QByteArray::number(v); };
    // All fields are decimal except sequence (hex) and outputs (two hex digits); lineUp is padded
    // to two digits. Sequence 10 gives "A" and outputs 3 gives "03".
    return "STA:" + n(channels) + ',' + n(mode) + ',' + QByteArray::number(sequence, 16).toUpper() + ',' + n(loop)
           + ',' + n(rate) + ',' + n(width) + ',' + n(lineUp).rightJustified(2, '0') + ',' + n(syncMode) + ','
           + n(syncBoard) + ',' + QByteArray::number(outputs, 16).toUpper().rightJustified(2, '0') + ','
           + n(extSync);
}

int Lx270Unit::portBaud() const
{
    auto* pty = qobject_cast<PtyPort*>(port());
    // On a pty the rate set by the peer counts. Any other port is taken to run at unitBaud, so its
    // lines are never treated as garbled.
    return pty ? pty->lineSettings().baud : unitBaud;
}

void Lx270Unit::handleLine(const QByteArray& line)
{
    // Firmware lines are consumed before the rate check and are not logged.
    if (takeFirmwareLine(line)) return;
    const int baud = portBaud();
    // Lines at the wrong rate are logged too, so tests can see what arrived at which rate.
    lineRates.append({line, baud});
    if (baud != unitBaud) return;   // garbled at the wrong rate

    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (answerCommon(word, value)) return;
    if (word == "SRQ:") reply({statusReply()});
    else if (word == "SCH:" || word == "SSM:" || word == "SSL:") {
        bool ok = false;
        const int v = value.toInt(&ok);
        // "SCH:" takes 0..3, "SSM:" and "SSL:" take 0..1; anything else, including a value that is
        // not a number, gets "ERR:".
        const int max = word == "SCH:" ? 3 : 1;
        if (!ok || v < 0 || v > max) {
            reply({"ERR:"});
            return;
        }
        (word == "SCH:" ? channels : word == "SSM:" ? mode : loop) = v;
        reply({"ACK:"});
    } else if (word == "SSQ:") {
        // The unit steps through its sequences itself; "B" includes IDENT.
        if (value == "A") sequence = (sequence + 1) % 7;
        else if (value == "B") sequence = (sequence + 1) % 11;
        else {
            reply({"ERR:"});
            return;
        }
        reply({"ACK:"});
    } else if (word == "SRS:") {
        reply({"ACK:"});
    } else if (word == "B96:" || word == "B19:" || word == "B38:" || word == "B57:" || word == "B11:") {
        static const QMap<QByteArray, int> rates = {
            {"B96:", 9600}, {"B19:", 19200}, {"B38:", 38400}, {"B57:", 57600}, {"B11:", 115200}};
        // The reply is queued before the rate changes, so the next line must arrive at the new
        // rate.
        reply({"ACK:"});   // still at the old rate
        unitBaud = rates.value(word);
    } else if (word == "USQ:") {
        handleSequence(value);
    } else {
        SimUnit::handleLine(line);
    }
}

void Lx270Unit::handleSequence(const QByteArray& value)
{
    // The error is one-shot: only the first "USQ:" whose value starts with seqErrorFor fails, then
    // the trigger clears.
    if (!seqErrorFor.isEmpty() && value.startsWith(seqErrorFor)) {
        seqErrorFor.clear();
        reply({"ERR:"});
        return;
    }
    const QList<QByteArray> args = value.split(',');
    const QByteArray op = args.value(0);
    if (op == "0") {
        reply({"ACK:"});
    } else if (op == "1") {
        // The stored sequence as change records at fixed columns, then "ACK:".
        QList<QByteArray> lines;
        // The header pads the total to five digits, each channel line pads its record count to
        // three, and the channels come out in ascending order. Channel 1, record 0, position 120,
        // tone, amplitude 5, frequency "1000" gives "USS:1,00,00120,1,05,1000;".
        lines << "USD:" + QByteArray::number(seqTotal).rightJustified(5, '0');
        for (auto it = seqChannels.cbegin(); it != seqChannels.cend(); ++it) {
            lines << "USC:" + QByteArray::number(it.key()) + ',' + QByteArray::number(it->size()).rightJustified(3, '0');
            for (int i = 0; i < it->size(); ++i) {
                const Record& r = it->at(i);
                lines << "USS:" + QByteArray::number(it.key()) + ',' + QByteArray::number(i).rightJustified(2, '0') + ','
                             + QByteArray::number(r.position).rightJustified(5, '0') + ',' + (r.tone ? "1" : "0") + ','
                             + QByteArray::number(r.amplitude).rightJustified(2, '0') + ','
                             + (r.frequency.isEmpty() ? QByteArray("0") : r.frequency) + ';';
            }
        }
        lines << "ACK:";
        reply(lines);
    } else if (op == "4") {
        m_saving = true;
        // Starting a save discards any staged records. Records go to the channel named in each
        // record, not to m_saveChannel.
        m_saveTotal = args.value(1).toInt();
        m_saveChannel = -1;
        m_saveChannels.clear();
        reply({"ACK:"});
    } else if (op == "A" && m_saving) {
        m_saveChannel = args.value(1).toInt();
        reply({"ACK:"});
    } else if (op == "7" && m_saving && args.size() == 5) {
        // A tone record needs exactly channel, position, amplitude and frequency; a silence record
        // needs only channel and position.
        m_saveChannels[args.value(1).toInt()].append({args.value(2).toInt(), true, args.value(3).toInt(), args.value(4)});
        reply({"ACK:"});
    } else if (op == "8" && m_saving && args.size() == 3) {
        m_saveChannels[args.value(1).toInt()].append({args.value(2).toInt(), false, 0, "0"});
        reply({"ACK:"});
    } else if (op == "2" && m_saving) {
        // The commit replaces the stored sequence whole, and the signal is emitted after the
        // "ACK:" is queued.
        m_saving = false;
        seqTotal = m_saveTotal;
        seqChannels = m_saveChannels;
        reply({"ACK:"});
        emit sequenceStored();
    } else if (op == "3") {
        seqTotal = 0;
        seqChannels.clear();
        reply({"ACK:"});
    } else {
        // Unknown ops, and "A", "7", "8" or "2" outside a save, get "ERR:".
        reply({"ERR:"});
    }
}

static const SimModelRegistrar lx270Registrar("lx270", "LX-270 tone generator",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx270Unit(o, parent);
                                         });
