/*
 * Simulates the LX-210 decoder's line protocol. The constructor applies the command-line options,
 * and handleLine sends each received line either into the firmware intake or to answer, which
 * dispatches on the word up to and including the colon. Status pages and metadata replies are
 * built from State and bitstreamType. Setting writes are refused until an "RWC:" login matches
 * user and password; after that they are recorded in m_writes and applied by applyWrite. The
 * bootstrap flag changes the reported version and the major that decides the upload path, and
 * limits which words get answers.
 */
#include "sim/models/lx210.h"

#include <tuple>

Lx210Unit::Lx210Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    // Each extra option is split at its first '=' only, so a value keeps any later '='. Unknown
    // keys are ignored, and a bare key gets an empty value, so "boot" alone leaves bootstrap
    // false.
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

Lx210Unit::State::State()
{
    // By default each output routes source i to slot i, so page 1 shows 00 to 0F for both outputs.
    for (Output& o : out)
        for (int i = 0; i < 16; ++i) o.source[i] = i;
    for (int t = 7; t <= 10; ++t) decoder[t] = 10;
    // The ten output sources start at 16, giving 16..25 (hex 10..19 on page 3).
    for (int k = 0; k < 10; ++k) outputSource[k] = 16 + k;
    gain.fill(48);
    pcm = {{0x3, 2}, {0x2, 0}, {0x26, 1}, {0x23, 1}, {0x6, 0}, {0xB, 0}, {0xC, 0}, {0xD, 0}, {0x1C, 1}, {0x1D, 1}};
}

// The version fields are compared as a numeric tuple, so "2.1.10" gives (2,1,10), which is at
// least (2,1,8) and true, while "2.1.7" is false. A missing part counts as 0. This always uses
// version, never bootVersion.
bool Lx210Unit::withSd24() const
{
    const QList<QByteArray> parts = version.split('.');
    const int ma = parts.value(0).toInt(), mi = parts.value(1).toInt(), build = parts.value(2).toInt();
    return std::make_tuple(ma, mi, build) >= std::make_tuple(2, 1, 8);
}

namespace {
QByteArray lx210Hex(int v) { return QByteArray::number(v, 16).toUpper(); }
// Masks to the low byte and pads to two digits, so 5 gives "05" and -1 gives "FF".
QByteArray lx210Pair(int v) { return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0'); }
} // namespace

QByteArray Lx210Unit::statusPage(int page) const
{
    const State& s = state;
    switch (page) {
    case 0:
        // Only the decoder source, the bitstream type (decimal) and the front lock vary; the other
        // fields are fixed.
        return "SRQ:0,1,2,13,F," + lx210Hex(s.decoderSource) + "," + QByteArray::number(bitstreamType) + ",0,0,"
               + lx210Hex(s.frontLock);
    case 1: {
        QByteArray line = "SRQ:1";
        for (const Output& o : s.out) {
            // Per output the fields are enable, the 16 source pairs, and meta embed and channel
            // run together with no comma. With the defaults that is
            // "F000102030405060708090A0B0C0D0E0F01".
            QByteArray a = lx210Hex(o.enable);
            for (int src : o.source) a += lx210Pair(src);
            a += lx210Hex(o.metaEmbed) + lx210Hex(o.metaChannel);
            line += "," + a + "," + lx210Hex(o.groupDelete);
            if (withSd24()) line += "," + lx210Hex(o.sd24);
        }
        return line;
    }
    case 2: {
        QByteArray line = "SRQ:2";
        for (int v : s.decoder) line += "," + lx210Hex(v);
        // The video delay fields appear only for a major of 2 and up; the adjust is a signed byte,
        // so -10 is sent as "F6".
        if (major() >= 2) line += "," + lx210Hex(s.videoDelayMode) + "," + lx210Pair(s.videoDelayAdjust);
        return line;
    }
    case 3: {
        QByteArray pairs;
        for (int v : s.outputSource) pairs += lx210Pair(v);
        return "SRQ:3," + pairs + "," + lx210Hex(s.termination);
    }
    case 4: {
        QByteArray pairs;
        for (int v : s.gain) pairs += lx210Pair(v);
        return "SRQ:4," + pairs;
    }
    case 5: {
        QByteArray pairs;
        // Packs three flags per output: polarity is bit 0, action bit 1, event bit 2. Polarity 1
        // with event 1 gives "05".
        for (int o = 0; o < 8; ++o) pairs += lx210Pair(s.polarity[o] | s.action[o] << 1 | s.event[o] << 2);
        return "SRQ:5," + pairs;
    }
    default: return "ERR:2";
    }
}

QList<QByteArray> Lx210Unit::metadata(const QByteArray& word, const QByteArray& value) const
{
    if (word == "DMS:") {
        // Dolby Digital 3/2 with LFE, production information, extended
        // information, both gain words present.
        if (bitstreamType < 4) return {"DMS:A,1F,7,1,0,20,F0,1,1,0,1,5,1,1,2,3,4,5,6,2,1,1"};
        return {"DMS:0,0,7,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};
    }
    if (word == "CMS:") return {"CMS:0,3,0,LX210 PGM"};
    // "AMS:" echoes the asked program number back in front of fixed fields.
    if (word == "AMS:") return {"AMS:" + value + ",Main Program,1F,7,1,0,1,2,1,1,2,1,5,1,1,2,3,4,5,6,2,1,0,1,1,0"};
    QByteArray line = "PMR:";
    const int ids[] = {0x3, 0x2, 0x26, 0x23, 0x6, 0xB, 0xC, 0xD, 0x1C, 0x1D};
    // Lists the PCM values in this fixed id order, with a comma only after the first value. An id
    // that is missing from the map is reported as 0.
    for (int id : ids) line += (line.size() > 4 ? "," : "") + lx210Hex(state.pcm.value(id));
    return {line};
}

bool Lx210Unit::applyWrite(const QByteArray& word, const QList<int>& f)
{
    State& s = state;
    // A missing field reads as 0. The bit lambda sets bit b when on is nonzero and clears it
    // otherwise.
    auto at = [&f](int i) { return f.value(i); };
    auto bit = [](int& bits, int b, int on) { bits = on ? bits | (1 << b) : bits & ~(1 << b); };
    // The output index is clamped to 0..1, so "EME:5,..." changes output 1.
    const int o = qBound(0, at(0), 1);
    // Any field count is accepted here, and no other check is made.
    if (word == "WDF:") s.decoderSource = at(0);
    else if (word == "WOS:" && f.size() == 2 && at(0) < 10) s.outputSource[at(0)] = at(1);
    else if (word == "WDC:" && f.size() == 2 && at(0) < 19) s.decoder[at(0)] = at(1);
    else if (word == "WPM:" && f.size() == 2) s.pcm[at(0)] = at(1);
    else if (word == "WDT:" && f.size() == 2) bit(s.termination, at(0), at(1));
    else if (word == "DEL:" && f.size() == 3) bit(s.out[o].groupDelete, at(1), at(2));
    else if (word == "SDB:" && f.size() == 2) s.out[o].sd24 = at(1);
    else if (word == "EME:" && f.size() == 3) bit(s.out[o].enable, at(1), at(2));
    else if (word == "EMS:" && f.size() == 4 && at(1) < 4 && at(2) < 4) s.out[o].source[at(1) * 4 + at(2)] = at(3);
    else if (word == "EMM:" && f.size() == 2) s.out[o].metaEmbed = at(1);
    else if (word == "EMC:" && f.size() == 2) s.out[o].metaChannel = at(1);
    else if (word == "WCG:" && f.size() == 2 && at(0) < 26) s.gain[at(0)] = at(1);
    else if (word == "WRP:" && f.size() == 3 && at(0) < 8) s.polarity[at(0)] = at(2);
    else if (word == "WRA:" && f.size() == 3 && at(0) < 8) s.action[at(0)] = at(2);
    else if (word == "WRE:" && f.size() == 3 && at(0) < 8) s.event[at(0)] = at(2);
    else if (word == "TST:" && f.size() == 3 && at(1) < 8) s.force[at(1)] = at(2);
    else if (word == "WVD:" && f.size() == 2 && at(0) == 0) s.videoDelayMode = at(1);
    else if (word == "WVD:" && f.size() == 2 && at(0) == 1) s.videoDelayAdjust = int(qint8(quint8(at(1))));
    else if (word == "WFL:") s.frontLock = at(0);
    else return false;
    // Unknown or misshapen writes return false; answer still acknowledges them.
    return true;
}

int Lx210Unit::major() const
{
    // The boot loader's own version decides the major while bootstrap is set. "1.05" gives 1 and
    // "2.1.10" gives 2; with no dot, left(-1) keeps the whole string.
    const QByteArray v = bootstrap ? bootVersion : version;
    return v.left(v.indexOf('.')).toInt();
}

void Lx210Unit::handleLine(const QByteArray& line)
{
    if (m_firmware.downloading()) {
        // Once the intake reports the file complete, only majors below 2 move on to the erase,
        // program and verify polls.
        if (m_firmware.take(line) && major() < 2) m_firmware.startProgramming();
        return;
    }
    // Silence and unanswered are checked before parsing; unanswered matches whole lines, value
    // included.
    if (isSilent() || unanswered.contains(line)) return;
    const int colon = line.indexOf(':');
    const QByteArray word = colon < 0 ? line : line.left(colon + 1);
    if (isSilentFor(word)) return;
    const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    QList<QByteArray> lines = answer(word, value, line);
    if (lines.isEmpty()) return;
    // The tail is joined to the last line with CR LF so both go out in a single write.
    if (!joinedTail.isEmpty()) lines.last() += "\r\n" + joinedTail;
    reply(lines);
    // The link is cut after reply so the answer is still sent first.
    if (!dropAfter.isEmpty() && word == dropAfter) disconnectLink();
}

QList<QByteArray> Lx210Unit::answer(const QByteArray& word, const QByteArray& value, const QByteArray& line)
{
    // The identification, download and MAC words are handled before the boot loader check, so they
    // are answered in both modes.
    if (word == "UID:") return {"UID:" + uid};
    if (word == "VER:") {
        if (bootstrap) return {"VER:BOOT," + bootVersion + ",B2"};
        return {"VER:" + version + ",1.4,3.2"};
    }
    if (word == "DWN:") return {m_firmware.answer(value, m_loggedIn || bootstrap)};
    if (word == "SER:") return {"SER:" + serial};
    if (word == "MAC:") return {macError ? QByteArray("ERR:") : "MAC:" + mac};
    // The boot loader answers the network queries too, and nothing else.
    if (bootstrap && !((word == "NOP:" && value == "0") || (word == "NET:" && (value == "0" || value == "1"))))
        return {};
    if (word == "RWC:") {
        const QList<QByteArray> parts = value.split(',');
        // Every attempt overwrites the login state, so a failed "RWC:" also ends an earlier login.
        m_loggedIn = parts.size() == 2 && parts[0] == user && parts[1] == password;
        return {m_loggedIn ? "ACK:" : "NAK:"};
    }
    if (word == "NOP:") {
        if (value == "0") return {"NOP:" + QByteArray::number(nopSelector) + "," + QByteArray::number(dhcp)};
        if (!m_loggedIn) return {"NAK:"};
        // Network writes are only recorded; "NOP:" changes nothing, and "NET:" replaces only the
        // static settings.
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
    if (word == "SRQ:") return {statusPage(value.toInt())};
    if (word == "DMS:" || word == "CMS:" || word == "AMS:" || word == "PMR:") return metadata(word, value);
    // A bare "SDB:" query is acknowledged even without a login.
    if (word == "SDB:" && value.isEmpty()) return {"ACK:"};
    // The serial number write needs no login.
    if (word == "WSN:") {
        serial = value;
        return {"ACK:"};
    }
    if (word == "WAL:") {
        if (!m_loggedIn) return {"NAK:"};
        const QList<QByteArray> parts = value.split(',');
        // The new login must be exactly "name,password", otherwise the reply is "ERR:3".
        if (parts.size() != 2) return {"ERR:3"};
        user = parts[0];
        password = parts[1];
        return {"ACK:"};
    }
    // Every other word is a setting write.
    if (!m_loggedIn) return {"NAK:"};
    m_writes << line;
    QList<int> fields;
    // Fields are hex except for "WDF:", which is decimal. "WCG:3,3C" gives [3, 60], which sets
    // gain[3] to 60. Unknown words are still logged and acknowledged.
    for (const QByteArray& part : value.split(',')) fields << part.toInt(nullptr, word == "WDF:" ? 10 : 16);
    applyWrite(word, fields);
    return {"ACK:"};
}

// Registers the model under "lx210" so the simulator can create it by name.
static const SimModelRegistrar lx210Registrar("lx210", "LX-210 SDI Dolby decoder (TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx210Unit(o, parent);
                                              });
