/*
 * Simulates the LX-220 encoder and embedder on top of AesDolbyUnit. The constructor picks the
 * firmware version and seeds programs, embedder routing, gains and eight stored memories.
 * handleLine upper-cases the command word, drops the never-answered word and passes the line to
 * the base class. The base calls answerUnit for the unit's own words. answerUnit returns replies
 * for the queries and the embedder words, and an empty list for the plain setting writes, which
 * the caller acknowledges. Version fields are read as hex, both for the major and for the SD
 * 24-bit check.
 */
#include "sim/models/lx220.h"

namespace {
QByteArray hex(int n) { return QByteArray::number(n, 16).toUpper(); }
QByteArray hex2(int n) { return hex(n & 0xFF).rightJustified(2, '0'); }
} // namespace

Lx220Unit::Lx220Unit(const SimModelOptions& options, QObject* parent) : AesDolbyUnit("LX-220", options, parent)
{
    // The default "1.2.3" applies only without --ver. A later "fw=" option overrides either,
    // because it is applied afterwards.
    if (options.ver.isEmpty()) version = "1.2.3";
    for (const QString& o : options.extra)
        if (o.startsWith(QLatin1String("fw="))) version = o.mid(3).toLatin1();
    // dialnorm, acmod, lfeon, bsmod, dynrng, compr, cmixlev, surmixlev,
    // dsurmod, audprodie, mixlevel, roomtyp, xbsie, dmixmod .. dsurexmod,
    // hpfon, bwlpfon, lfelpfon, sur90on, suratton
    for (auto& p : program) p = {0x1B, 2, 0, 0, 1, 1, 0, 0, 0, 1, 5, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
    // The program names start at 1, so program index 0 is "Program 1".
    for (int i = 0; i < 8; ++i) programText[i] = "Program " + QByteArray::number(i + 1);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 16; ++i) embed[g].source[i] = i;
    gain.fill(48);
    // Each memory gets a distinct pgmCfg (0..7) and a copy of the programs and texts as they are
    // at construction. Later changes to program do not reach the memories.
    for (int m = 0; m < 8; ++m) {
        memory[m].name = "Memory " + QByteArray::number(m + 1);
        memory[m].pgmCfg = m;
        memory[m].program = program;
        memory[m].text = programText;
    }
}

// The major is read as hex, so "2.1.8" gives 2 and "A.0" gives 10.
int Lx220Unit::major() const { return version.split('.').value(0).toInt(nullptr, 16); }

void Lx220Unit::handleLine(const QByteArray& line)
{
    // Firmware lines are passed through unchanged so their case is kept.
    if (downloading()) return AesDolbyUnit::handleLine(line);
    // The unit reads its words in either case.
    const int colon = line.indexOf(':');
    // Only the part before the colon is upper-cased, so "srq:1" becomes "SRQ:1" and text values
    // keep their case.
    const QByteArray upper = colon < 0 ? line : line.left(colon).toUpper() + line.mid(colon);
    // The prefix is matched on the upper-cased line, so the default "WVD:" also silences
    // "wvd:0,1". An empty neverAnswers disables this.
    if (!neverAnswers.isEmpty() && upper.startsWith(neverAnswers)) return;
    AesDolbyUnit::handleLine(upper);
}

QByteArray Lx220Unit::programLine(const QByteArray& word, int p) const
{
    // For example "AMS:0,Program 1,1B,2,0,..." is followed by the 24 hex fields of that program.
    QByteArray out = word + QByteArray::number(p) + "," + programText[p];
    for (int v : program[p]) out += "," + hex(v);
    return out;
}

// The live configuration is copied without a name; the "SMM:" path restores the memory's own name.
Lx220Unit::Memory Lx220Unit::active() const
{
    Memory m;
    m.pgmCfg = pgmCfg;
    m.frameRate = frameRate;
    m.bitDepth = bitDepth;
    m.program = program;
    m.text = programText;
    return m;
}

QList<QByteArray> Lx220Unit::answerUnit(const QByteArray& word, const QByteArray& value)
{
    const QList<int> v = hexList(value);
    // A missing field reads as -1, so the range checks below reject it.
    auto at = [&v](int i) { return i < v.size() ? v[i] : -1; };
    const QList<QByteArray> versionParts = version.split('.');
    // Each part must reach its threshold on its own: "2.1.9" qualifies, "2.1.7" does not.
    const bool sd24 = versionParts.size() == 3 && versionParts[0].toInt(nullptr, 16) >= 2
                      && versionParts[1].toInt(nullptr, 16) >= 1 && versionParts[2].toInt(nullptr, 16) >= 8;
    if (word == "SRQ:") {
        switch (at(0)) {
        case 0: {
            QList<QByteArray> f = page0.split(',');
            // Field 6 (the lock) is replaced by frontLock. A page0 with seven fields or fewer
            // after the page number keeps its text otherwise.
            if (f.size() > 6) f[6] = hex(frontLock);
            return {"SRQ:0," + f.join(',')};
        }
        case 1: {
            QByteArray out = "SRQ:1";
            for (const Embed& e : embed) {
                out += "," + hex(e.enable & 0xF) + pairs(e.source.data(), 16) + "," + hex(e.groupDelete);
                if (sd24) out += "," + hex(e.sd24);
            }
            return {out};
        }
        case 2: {
            QByteArray out = "SRQ:2";
            for (int c : control) out += "," + hex(c);
            out += "," + pairs(encIn.data(), 8);
            // The delay adjust goes out as one byte, so -1 is sent as "FF".
            if (major() >= 2) out += "," + hex(delayMode) + "," + hex2(delayAdjust);
            return {out};
        }
        case 3: return {"SRQ:3," + hex(inputs) + "," + hex(termination)};
        case 4: return {"SRQ:4," + pairs(gain.data(), 26)};
        case 5: return {"SRQ:5," + pairs(remote.data(), 8)};
        default: return {"ERR:2"};
        }
    }
    // The reply echoes whichever word was asked, "CMS:" or "CMD:".
    if (word == "CMS:" || word == "CMD:") return {word + hex(pgmCfg) + "," + hex(frameRate) + "," + hex(bitDepth)};
    if (word == "AMS:" || word == "AMD:") {
        // The program number is read as decimal; a value that is not a number gives 0 and so
        // program 0.
        const int p = value.toInt();
        if (p < 0 || p > 7) return {"ERR:2"};
        return {programLine(word, p)};
    }
    const bool stored = major() >= 2;
    if (word == "RMN:") {
        if (!stored) return {"ERR:2"};
        QByteArrayList names;
        for (const Memory& m : memory) names << m.name;
        return {"RMN:" + names.join(',')};
    }
    if (word == "RMM:") {
        const int n = at(0);
        if (!stored || n < 0 || n > 7) return {"ERR:2"};
        const Memory& m = memory[n];
        // Sub-page 0 is the header of memory n; sub-page 1 with a program index is that program's
        // line; anything else gets "ERR:2".
        if (at(1) == 0) return {"RMM:" + hex(n) + ",0," + hex(m.pgmCfg) + "," + hex(m.frameRate) + "," + hex(m.bitDepth)};
        const int p = at(2);
        if (at(1) != 1 || p < 0 || p > 7) return {"ERR:2"};
        QByteArray out = "RMM:" + hex(n) + ",1," + hex(p) + "," + m.text[p];
        for (int x : m.program[p]) out += "," + hex(x);
        return {out};
    }
    if (word == "SMM:" || word == "LMM:") {
        const int n = at(0);
        if (!stored || n < 0 || n > 7) return {"ERR:2"};
        if (!loggedIn()) return {"NAK:"};
        if (word == "SMM:") {
            // The memory's name survives "SMM:"; "LMM:" loads everything but the name into the
            // live settings.
            const QByteArray name = memory[n].name;
            memory[n] = active();
            memory[n].name = name;
        } else {
            pgmCfg = memory[n].pgmCfg;
            frameRate = memory[n].frameRate;
            bitDepth = memory[n].bitDepth;
            program = memory[n].program;
            programText = memory[n].text;
        }
        return {"ACK:"};
    }
    // The embedder's words; the W words are acknowledged by the caller.
    if (word == "EMS:" || word == "EME:" || word == "DEL:" || word == "SDB:") {
        if (!loggedIn()) return {"NAK:"};
        const int o = at(0);
        // An output outside 0..1 is refused. A bad sub-field is ignored but still acknowledged.
        if (o < 0 || o > 1) return {"ERR:2"};
        Embed& e = embed[o];
        if (word == "EMS:" && at(1) >= 0 && at(1) < 4 && at(2) >= 0 && at(2) < 4) e.source[at(1) * 4 + at(2)] = at(3);
        else if (word == "EME:" && at(1) >= 0 && at(1) < 4) e.enable = at(2) ? e.enable | (1 << at(1)) : e.enable & ~(1 << at(1));
        else if (word == "DEL:" && at(1) >= 0 && at(1) < 4) e.groupDelete = at(2) ? e.groupDelete | (1 << at(1)) : e.groupDelete & ~(1 << at(1));
        else if (word == "SDB:") e.sd24 = at(1);
        return {"ACK:"};
    }
    // Writes, already acknowledged by the caller.
    if (word == "WFL:") frontLock = at(0);
    else if (word == "WDT:" && at(0) >= 0 && at(0) < 5) termination = at(1) ? termination | (1 << at(0)) : termination & ~(1 << at(0));
    else if (word == "WSC:" && at(0) >= 0 && at(0) < 3) control[at(0)] = at(1);
    else if (word == "WMS:") control[3] = at(0);
    else if (word == "WRM:") control[4] = at(0);
    else if (word == "WCM:") {
        // Selector 0, 1 or 2 picks the field; any other selector changes nothing.
        if (at(0) == 0) pgmCfg = at(1);
        else if (at(0) == 1) frameRate = at(1);
        else if (at(0) == 2) bitDepth = at(1);
    } else if (word == "WAM:" && at(0) >= 0 && at(0) < 8 && at(1) >= 0 && at(1) < 24) program[at(0)][at(1)] = at(2);
    else if (word == "WPT:" && at(0) >= 0 && at(0) < 8) programText[at(0)] = value.mid(value.indexOf(',') + 1);
    else if (word == "WCG:" && at(0) >= 0 && at(0) < 26) gain[at(0)] = at(1);
    else if (word == "WVD:") {
        if (at(0) == 0) delayMode = at(1);
        else if (at(0) == 1) delayAdjust = at(1);
    } else if (word == "WMN:" && at(0) >= 0 && at(0) < 8) memory[at(0)].name = value.mid(value.indexOf(',') + 1);
    else if (word == "WMM:" && at(0) >= 0 && at(0) < 8) {
        Memory& m = memory[at(0)];
        if (at(1) == 0) {
            m.pgmCfg = at(2);
            m.frameRate = at(3);
            m.bitDepth = at(4);
        } else if (at(1) == 1 && at(2) >= 0 && at(2) < 8) {
            // The text comes from the raw fourth field and the 24 values from fields 4..27;
            // missing values become -1.
            const QList<QByteArray> parts = value.split(',');
            m.text[at(2)] = parts.value(3);
            for (int k = 0; k < 24; ++k) m.program[at(2)][k] = at(4 + k);
        }
    } else {
        // Words not handled above go to applyRemoteWrite along with the remote array.
        applyRemoteWrite(word, v, remote);
    }
    return {};
}

// Registers the model under "lx220".
static const SimModelRegistrar lx220Registrar("lx220", "LX-220 SDI Dolby E encoder and embedder (TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx220Unit(o, parent);
                                              });
