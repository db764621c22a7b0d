/*
 * Adds the LX-120 decoder's own words to the shared AesDolbyUnit dialogue. The base class handles
 * identification, login and the acknowledging of writes, and calls answerUnit. Here answerUnit
 * builds the status pages and metadata replies from the public fields and applies writes to them.
 */
#include "sim/models/lx120.h"

Lx120Unit::Lx120Unit(const SimModelOptions& options, QObject* parent) : AesDolbyUnit("LX-120", options, parent)
{
    // Only the type option is read here, after the base constructor has taken boot, user and
    // password. The number is decimal, so "type=7" gives 7.
    for (const QString& o : options.extra)
        if (o.startsWith(QLatin1String("type="))) bitstreamType = o.mid(5).toInt();
}

QList<QByteArray> Lx120Unit::answerUnit(const QByteArray& word, const QByteArray& value)
{
    const QList<int> v = hexList(value);
    auto at = [&v](int i) { return i < v.size() ? v[i] : -1; };
    auto hex = [](int n) { return QByteArray::number(n, 16).toUpper(); };
    if (word == "SRQ:") {
        switch (at(0)) {
        case 0:
            // Numbers go out as upper-case hex without padding; for example, a referenceRate of
            // 2500 is sent as "9C4".
            return {"SRQ:0," + hex(bitstreamType) + ",0,0," + hex(frontLock) + "," + hex(referenceLock) + ","
                    + hex(referenceRate) + "," + hex(activeOutputs)};
        case 1: return {"SRQ:1,0"};
        case 2: {
            QByteArray out = "SRQ:2";
            for (int c : control) out += "," + hex(c);
            return {out};
        }
        case 3: return {"SRQ:3," + pairs(source.data(), 10) + "," + hex(termination)};
        case 4: return {"SRQ:4," + pairs(gain.data(), 10)};
        case 5: return {"SRQ:5," + pairs(remote.data(), 8)};
        default: return {"ERR:2"};
        }
    }
    if (word == "CMS:") return {"CMS:" + hex(pgmCfg) + "," + hex(frameRate)};
    if (word == "DMS:")
        return {"DMS:2,1B," + hex(acmod) + "," + hex(lfeOn) + ",0,0,0,0,0,0,1,5,1,1,0,0,0,0,0,0,0,0"};
    if (word == "AMS:") return {"AMS:" + value + ",Program,1B,2,1,0,1,1,0,0,0,1,5,1,0,0,0,0,0,0,0,1,1,0,0,0"};
    if (word == "PMR:") return {"PMR:2,0,1,1,0,1,5,1,1,0"};
    // Writes, already acknowledged by the caller.
    if (word == "WDC:" && at(0) >= 0 && at(0) < 19) control[at(0)] = at(1);
    else if (word == "WOS:" && at(0) >= 0 && at(0) < 10) source[at(0)] = at(1);
    else if (word == "WDT:" && at(0) >= 0 && at(0) < 7)
        termination = at(1) ? termination | (1 << at(0)) : termination & ~(1 << at(0));
    else if (word == "WCG:" && at(0) >= 0 && at(0) < 10) gain[at(0)] = at(1);
    else if (word == "WFL:") frontLock = at(0);
    else applyRemoteWrite(word, v, remote);
    // Writes return an empty list because the caller has already answered "ACK:". For a read word
    // not matched above, the caller turns the empty list into "ERR:2".
    return {};
}

static const SimModelRegistrar lx120Registrar("lx120", "LX-120 Dolby decoder (TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx120Unit(o, parent);
                                              });
