/*
 * Simulates the hybrid's line protocol. Each received line is trimmed, and its command word is
 * matched and answered, while the public fields (state, params, setNames, serial) hold what later
 * queries report. "RDP:" starts a parameter dump that pumpDump sends as time passes, driven either
 * by the timer or by a test calling it with its own clock. sendInit, "RET:" and "ESC:" stop the
 * dump. After "DWN:", lines are kept as firmware until one starts with three letters and a colon,
 * and that line is then handled as a command.
 */
#include "sim/models/hvk31.h"

#include "sim/ptyport.h"

#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace hvk31sim {
const SimModelRegistrar registrar("hvk31", "HVK-31 / HVK-41 telephone hybrid",
                                  [](const SimModelOptions& o, QObject* parent) { return new Hvk31Unit(o, parent); });
} // namespace hvk31sim

Hvk31Unit::Hvk31Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    setReplyTerminator("\r\n");
    // Options replace the defaults only when given; empty ones keep the field's initial value.
    if (!options.uid.isEmpty()) model = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    for (const QString& opt : options.extra) {
        // The key is the text before the first '=', and the value is everything after it, so a
        // value may itself contain '='.
        const QString key = opt.section(u'=', 0, 0);
        const QByteArray value = opt.section(u'=', 1).toLatin1();
        if (key == QLatin1String("model")) model = value;
        else if (key == QLatin1String("boot")) bootLoader = value == "1";
        else if (key == QLatin1String("state")) state = value.toInt();
        else if (key == QLatin1String("dump-baud")) dumpBaud = value.toInt();
        else if (key == QLatin1String("tel")) {
            // An unknown tel value leaves telAnswer unchanged.
            if (value == "nak") telAnswer = TelAnswer::Nak;
            else if (value == "noline") telAnswer = TelAnswer::NoLine;
            else if (value == "err03") telAnswer = TelAnswer::Err03;
            else if (value == "silent") telAnswer = TelAnswer::Silent;
        }
    }
    m_dumpTimer = new QTimer(this);
    connect(m_dumpTimer, &QTimer::timeout, this, &Hvk31Unit::pumpDump);
}

QByteArray Hvk31Unit::dumpLine(int index, int value)
{
    // The value is masked to 16 bits and padded, so dumpLine(7, 0x1F) gives "P007:001F" and a
    // value of -1 gives "FFFF".
    return "P" + QByteArray::number(index).rightJustified(3, '0') + ":"
           + QByteArray::number(value & 0xFFFF, 16).toUpper().rightJustified(4, '0');
}

double Hvk31Unit::dumpLineMs() const
{
    int baud = dumpBaud;
    // The rate comes from dumpBaud, then from the port if it is a PtyPort, and otherwise falls
    // back to 19200.
    if (baud <= 0) {
        auto* pty = qobject_cast<PtyPort*>(port());
        baud = pty ? pty->lineSettings().baud : 0;
    }
    if (baud <= 0) baud = 19200;
    const int chars = int(dumpLine(0, 0).size() + replyTerminator().size());
    // "P000:0000" plus CR LF is 11 characters, or 110 bits; at 19200 baud one line takes about
    // 5.73 ms.
    return chars * 10 * 1000.0 / baud;
}

void Hvk31Unit::stopDump()
{
    m_dumpNext = -1;
    m_dumpTimer->stop();
}

void Hvk31Unit::sendInit()
{
    stopDump();
    state = 2;
    sendLine("INIT");
}

void Hvk31Unit::pumpDump()
{
    if (m_dumpNext < 0) return;
    const double perLine = dumpLineMs();
    const qint64 due = qint64(std::floor((dumpNow() - m_dumpStart) / perLine));
    while (m_dumpNext >= 0 && m_dumpNext <= 255 && m_dumpNext < due) {
        sendLine(dumpLine(m_dumpNext, params.value(m_dumpNext)));
        ++m_dumpSent;
        // Sending P255 ends the dump, which also stops the timer.
        if (++m_dumpNext > 255) stopDump();
    }
}

void Hvk31Unit::handleLine(const QByteArray& raw)
{
    // A silent unit ignores everything, including firmware lines.
    if (isSilent()) return;
    const QByteArray line = raw.trimmed();
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray arg = line.mid(word.size());
    static const QRegularExpression commandLike(QStringLiteral("^[A-Za-z]{3}:"));
    if (m_downloading) {
        if (!commandLike.match(QString::fromLatin1(line)).hasMatch()) {
            firmwareLines.append(line);
            return;
        }
        // The line that ends a download is not stored and is answered as a command below.
        m_downloading = false;
    }
    if (isSilentFor(word)) return;

    if (word == "UID:") {
        reply({"UID:" + model});
    } else if (word == "SER:") {
        reply({serial.isEmpty() ? QByteArray("ERR:") : "SER:" + serial});
    } else if (word == "VER:") {
        reply({bootLoader ? "BOOT:" + boot : "VER:" + version});
    } else if (word == "BSV:") {
        reply({"BOOT:" + boot});
    } else if (word == "SRQ:") {
        // The boot loader always reports 80; other states are padded to two digits, so 2 becomes
        // "02".
        reply({"STA:" + QByteArray::number(bootLoader ? 80 : state).rightJustified(2, '0')});
    } else if (word == "TEL:") {
        switch (telAnswer) {
        case TelAnswer::Ack: reply({"ACK:"}); break;
        case TelAnswer::Nak: reply({"NAK:"}); break;
        case TelAnswer::NoLine: reply({"ERR:08"}); break;
        case TelAnswer::Err03: reply({"ERR:03"}); break;
        case TelAnswer::Silent: break;
        }
    } else if (word == "ANS:") {
        if (state == 3) {
            state = 4;
            reply({"ACK:"});
        } else {
            reply({"NAK:"});
        }
    } else if (word == "CLR:") {
        state = 2;
        reply({"ACK:"});
    } else if (word == "SET:") {
        state = 5;
        reply({"ACK:"});
    } else if (word == "RDP:") {
        m_dumpNext = 0;
        m_dumpStart = dumpNow();
        // With dumpClock set, no timer runs and the test must call pumpDump itself. The interval
        // is truncated to whole milliseconds and is at least 1.
        if (!dumpClock) m_dumpTimer->start(std::max(1, int(dumpLineMs())));
    } else if (word == "RUN:") {
        const int n = arg.toInt();
        // Index 0 is never valid, and a set with an empty name is answered as an error.
        if (n >= 1 && n <= 6 && !setNames[n].isEmpty()) reply({"UN" + QByteArray::number(n) + ":" + setNames[n]});
        else reply({"ERR:"});
    } else if (word == "RET:" || word == "ESC:") {
        sendInit();
    } else if (word == "WSN:") {
        if (serialWritten) {
            reply({"ERR:"});
        } else {
            serialWritten = true;
            serial = arg;
            reply({"ACK:"});
        }
    } else if (word == "WRP:") {
        // nnn=hhhh
        static const QRegularExpression form(QStringLiteral("^([0-9]{3})=([0-9A-Fa-f]{4})$"));
        const auto m = form.match(QString::fromLatin1(arg));
        // A malformed argument yields 0 and so "NAK:"; "000" is refused the same way.
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n >= 1 && n <= 255) {
            params[n] = m.captured(2).toInt(nullptr, 16);
            ++paramWrites;
            reply({"ACK:"});
        } else {
            reply({"NAK:"});
        }
    } else if (word == "WUN:") {
        // Only a one-digit set number followed by '=' is accepted.
        const int n = arg.size() >= 2 && arg.at(1) == '=' ? arg.left(1).toInt() : 0;
        const QByteArray name = arg.mid(2);
        if (n >= 1 && n <= 6 && name.size() <= 15) {
            setNames[n] = name;
            reply({"ACK:"});
        } else {
            reply({"NAK:"});
        }
    } else if (word == "SAV:") {
        const int n = arg.toInt();
        if (n >= 1 && n <= 6) {
            // Bank n starts at 25 + 25n, so set 1 receives parameters 50..74 and set 6 receives
            // 175..199; unset sources copy as 0.
            for (int k = 0; k < 25; ++k) params[25 + 25 * n + k] = params.value(25 + k);
            reply({"ACK:"});
        } else {
            reply({"NAK:"});
        }
    } else if (word == "DWN:") {
        m_downloading = true;
        reply({"ACK:"});
    } else {
        reply({"NAK:"});
    }
}
