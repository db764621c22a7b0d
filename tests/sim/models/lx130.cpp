/*
 * Provides the shared base for the TCP Dolby units and the LX-130 encoder built on it. handleLine
 * splits a line into word and value, and hands every line to the firmware downloader while a
 * download runs. answer handles identification, login, the network words and the writes common to
 * all models, recording each accepted write. It then calls the virtual answerUnit, whose reply is
 * ignored for writes (the unit always answers "ACK:") and used for reads, with "ERR:2" when it
 * gives nothing. hexList, pairs and applyRemoteWrite are helpers the models share.
 */
#include "sim/models/lx130.h"

AesDolbyUnit::AesDolbyUnit(const QByteArray& model, const SimModelOptions& options, QObject* parent)
    : SimUnit(parent), uid(model)
{
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    // Option texts are used without trimming, so spaces around the '=' stay part of the key or
    // value.
    for (const QString& o : options.extra) {
        const QString key = o.section(QLatin1Char('='), 0, 0);
        const QByteArray value = o.section(QLatin1Char('='), 1).toLatin1();
        if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("user")) user = value;
        else if (key == QLatin1String("password")) password = value;
    }
}

// Writes count values as two upper-case hex digits each, taking only the low byte: 48 gives "30",
// 300 gives "2C" and -1 gives "FF".
QByteArray AesDolbyUnit::pairs(const int* values, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) out += QByteArray::number(values[i] & 0xFF, 16).toUpper().rightJustified(2, '0');
    return out;
}

// Splits on commas and parses each part as hex. A part that does not parse becomes -1, so
// positions stay aligned: "3,,A" gives 3, -1, 10.
QList<int> AesDolbyUnit::hexList(const QByteArray& value)
{
    QList<int> out;
    for (const QByteArray& part : value.split(',')) {
        bool ok = false;
        const int v = part.toInt(&ok, 16);
        out << (ok ? v : -1);
    }
    return out;
}

// Field 0 picks one of eight outputs, field 2 is the value and field 1 is not read. WRP sets bit
// 0, WRA sets bit 1, and WRE replaces every bit from 2 up. Starting from 0, "WRA:3,0,1" gives 2,
// then "WRE:3,0,5" gives 2 | 20 = 22. For other words, or outputs outside 0..7, it returns false
// and changes nothing.
bool AesDolbyUnit::applyRemoteWrite(const QByteArray& word, const QList<int>& fields, std::array<int, 8>& remote)
{
    const int output = fields.value(0, -1);
    if ((word != "WRP:" && word != "WRA:" && word != "WRE:") || output < 0 || output >= 8) return false;
    const int value = fields.value(2, -1);
    int& r = remote[output];
    if (word == "WRP:") r = (r & ~1) | (value & 1);
    else if (word == "WRA:") r = (r & ~2) | ((value & 1) << 1);
    else r = (r & 3) | (value << 2);
    return true;
}

void AesDolbyUnit::handleLine(const QByteArray& line)
{
    // During a download, lines go to the downloader instead of being answered, even when the unit
    // is silent. Once take() returns true, programming starts.
    if (m_firmware.downloading()) {
        if (m_firmware.take(line)) m_firmware.startProgramming();
        return;
    }
    if (isSilent()) return;
    const int colon = line.indexOf(':');
    // The word keeps its colon. A line without one is taken whole as the word with an empty value,
    // so "UID" does not match "UID:".
    const QByteArray word = colon < 0 ? line : line.left(colon + 1);
    if (isSilentFor(word)) return;
    const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    const QList<QByteArray> lines = answer(word, value, line);
    if (!lines.isEmpty()) reply(lines);
}

QList<QByteArray> AesDolbyUnit::answer(const QByteArray& word, const QByteArray& value, const QByteArray& line)
{
    if (word == "UID:") return {"UID:" + uid};
    if (word == "VER:") return {bootstrap ? "VER:BOOT," + bootVersion + ",B2" : "VER:" + version + ",1.4,3.2"};
    // The downloader decides the reply, and is told whether the unit is logged in or in the boot
    // loader.
    if (word == "DWN:") return {m_firmware.answer(value, m_loggedIn || bootstrap)};
    if (word == "SER:") return {"SER:" + serial};
    if (word == "MAC:") return {"MAC:" + mac};
    // These reads are answered without a login and in the boot loader. Other values of NET and NOP
    // fall through to the write branch below.
    if (word == "NOP:" && value == "0") return {"NOP:0,1"};
    if (word == "NET:" && value == "0") return {"NET:0," + staticNet};
    if (word == "NET:" && value == "1") return {"NET:1," + currentNet};
    // In the boot loader nothing else is answered.
    if (bootstrap) return {};
    if (word == "RWC:") {
        const QList<QByteArray> parts = value.split(',');
        // A failed login also ends any earlier login.
        m_loggedIn = parts.size() == 2 && parts[0] == user && parts[1] == password;
        return {m_loggedIn ? "ACK:" : "NAK:"};
    }
    if (word == "WSN:") {
        // The serial number can be written without logging in.
        serial = value;
        return {"ACK:"};
    }
    // Any word starting with 'W', and the four named words, needs a login. Each accepted line is
    // recorded in m_writes before its fields are checked, so even a malformed "WAL:" is kept.
    if (word.startsWith('W') || word == "TST:" || word == "PFR:" || word == "NET:" || word == "NOP:") {
        if (!m_loggedIn) return {"NAK:"};
        m_writes << line;
        if (word == "WAL:") {
            const QList<QByteArray> parts = value.split(',');
            if (parts.size() != 2) return {"ERR:3"};
            // New credentials apply to the next "RWC:"; the current login stays in place.
            user = parts[0];
            password = parts[1];
        } else if (word == "NET:") {
            staticNet = value;
        }
        // The model applies the write; its reply is ignored and the write is always acknowledged.
        answerUnit(word, value);
        return {"ACK:"};
    }
    const QList<QByteArray> own = answerUnit(word, value);
    return own.isEmpty() ? QList<QByteArray>{"ERR:2"} : own;
}

// ---- LX-130

Lx130Unit::Lx130Unit(const SimModelOptions& options, QObject* parent) : AesDolbyUnit("LX-130", options, parent)
{
    // dialnorm, acmod, lfeon, bsmod, dynrng, compr, cmixlev, surmixlev,
    // dsurmod, audprodie, mixlevel, roomtyp, xbsie, dmixmod .. dsurexmod,
    // hpfon, bwlpfon, lfelpfon, sur90on, suratton
    for (auto& p : program) p = {0x1B, 2, 0, 0, 1, 1, 0, 0, 0, 1, 5, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
    // Program texts count from one, so index 0 holds "Program 1".
    for (int i = 0; i < 8; ++i) programText[i] = "Program " + QByteArray::number(i + 1);
}

QByteArray Lx130Unit::programLine(const QByteArray& word, int p) const
{
    // Example: "AMS:" with p 0 gives "AMS:0,Program 1,1B,2,0,..." followed by the rest of the 24
    // program values in upper-case hex.
    QByteArray out = word + QByteArray::number(p) + "," + programText[p];
    for (int v : program[p]) out += "," + QByteArray::number(v, 16).toUpper();
    return out;
}

QList<QByteArray> Lx130Unit::answerUnit(const QByteArray& word, const QByteArray& value)
{
    const QList<int> v = hexList(value);
    auto at = [&v](int i) { return i < v.size() ? v[i] : -1; };
    auto hex = [](int n) { return QByteArray::number(n, 16).toUpper(); };
    if (word == "SRQ:") {
        switch (at(0)) {
        case 0: {
            // Page 0 is the stored text with its third field replaced by frontLock; a text with
            // fewer than three fields goes out unchanged. Page 1 is not handled here and gets
            // "ERR:2".
            QList<QByteArray> f = page0.split(',');
            if (f.size() > 2) f[2] = hex(frontLock);
            return {"SRQ:0," + f.join(',')};
        }
        case 2: {
            QByteArray out = "SRQ:2";
            for (int c : control) out += "," + hex(c);
            return {out};
        }
        case 3: return {"SRQ:3," + hex(termination)};
        case 4: return {"SRQ:4," + pairs(gain.data(), 8)};
        case 5: return {"SRQ:5," + pairs(remote.data(), 8)};
        default: return {"ERR:2"};
        }
    }
    if (word == "CMS:" || word == "CMD:")
        return {word + hex(pgmCfg) + "," + hex(frameRate) + "," + hex(bitDepth)};
    if (word == "AMS:" || word == "AMD:") {
        // The program number is read as decimal. Text that is not a number reads as 0, and
        // anything outside 0..7 gets "ERR:2".
        const int p = value.toInt();
        if (p < 0 || p > 7) return {"ERR:2"};
        return {programLine(word, p)};
    }
    // Writes, already acknowledged by the caller.
    if (word == "WFL:") frontLock = at(0);
    else if (word == "WDT:" && at(0) >= 0 && at(0) < 6) {
        // Sets or clears bit at(0), in the range 0..5, by whether at(1) is non-zero: starting from
        // 0, "WDT:3,1" gives 8 and "WDT:3,0" then gives 0 again.
        termination = at(1) ? termination | (1 << at(0)) : termination & ~(1 << at(0));
    } else if (word == "WSC:" && at(0) >= 0 && at(0) < 3) control[at(0)] = at(1);
    else if (word == "WCS:") control[3] = at(0);
    else if (word == "WMS:") control[4] = at(0);
    else if (word == "WRM:") control[5] = at(0);
    else if (word == "WCM:") {
        // Field 0 picks which of the three settings field 1 goes to; any other selector changes
        // nothing.
        if (at(0) == 0) pgmCfg = at(1);
        else if (at(0) == 1) frameRate = at(1);
        else if (at(0) == 2) bitDepth = at(1);
    } else if (word == "WAM:" && at(0) >= 0 && at(0) < 8 && at(1) >= 0 && at(1) < 24) program[at(0)][at(1)] = at(2);
    else if (word == "WPT:" && at(0) >= 0 && at(0) < 8) programText[at(0)] = value.mid(value.indexOf(',') + 1);
    else if (word == "WCG:" && at(0) >= 0 && at(0) < 8) gain[at(0)] = at(1);
    else applyRemoteWrite(word, v, remote);
    return {};
}

static const SimModelRegistrar lx130Registrar("lx130", "LX-130 Dolby E encoder (TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx130Unit(o, parent);
                                              });
