/*
 * Simulates the LX-290 family directly on SimUnit, with its own rate switching and its own
 * byte-counted firmware download. A table maps each unit ID to its embed and de-embed bank counts,
 * which shape the default routing replies. handleLine drops lines sent at the wrong port rate,
 * then collects firmware, then splits the word from its value, and answer builds the reply from
 * the public members. progress walks the download states for "DWN:" polls through m_polls, which
 * handleLine arms once a download of a major-1 firmware ends.
 */
#include "sim/models/lx290.h"

#include "sim/ptyport.h"

namespace {
// One model of the family: its unit ID and its embed and de-embed bank counts.
struct Lx290SimModel {
    const char* id;
    int embed, deembed;
};
const Lx290SimModel kLx290SimModels[] = {
    {"LX-264", 1, 1}, {"LX-268", 2, 2}, {"LX-262", 3, 3}, {"LX-260", 4, 4}, {"LX-250", 1, 1},
    {"LX-244", 0, 1}, {"LX-240", 0, 2}, {"LX-234", 1, 0}, {"LX-230", 2, 0}, {"LX-290", 0, 0},
};

// Linear lookup by exact ID; an unknown ID gives null, and the bank accessors then report 0 banks.
const Lx290SimModel* lx290SimModel(const QByteArray& uid)
{
    for (const auto& m : kLx290SimModels)
        if (uid == m.id) return &m;
    return nullptr;
}
} // namespace

Lx290Unit::Lx290Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    // Command-line identity values replace the defaults only when they are given.
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    // Each extra option is split at the first '=', untrimmed; "nak" may be given several times,
    // and each adds one word.
    for (const QString& o : options.extra) {
        const QString key = o.section(QLatin1Char('='), 0, 0);
        const QByteArray value = o.section(QLatin1Char('='), 1).toLatin1();
        if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("nak")) naks << value;
        else if (key == QLatin1String("final")) finalState = value.toInt();
        else if (key == QLatin1String("refuse")) refuseDownload = value == "1";
        else if (key == QLatin1String("drop")) dropAfterNetSave = value == "1";
    }
    // Every gain starts at 48, which the IPG and OPG queries report until something changes it.
    for (int& g : gains) g = 48;
}

int Lx290Unit::embedBanks() const
{
    const Lx290SimModel* m = lx290SimModel(uid);
    return m ? m->embed : 0;
}

int Lx290Unit::deembedBanks() const
{
    const Lx290SimModel* m = lx290SimModel(uid);
    return m ? m->deembed : 0;
}

int Lx290Unit::portBaud() const
{
    // Only a pty carries a line rate; on any other port the result is 0, which turns off the rate
    // check in handleLine.
    const auto* pty = qobject_cast<const PtyPort*>(port());
    return pty ? pty->lineSettings().baud : 0;
}

QByteArray Lx290Unit::progress()
{
    // Verify, erase, program, then the end.
    static const int kStates[] = {1, 2, 3};
    // Traced after a download that armed m_polls at 0: the polls answer "DWN:1,20", "DWN:2,40",
    // "DWN:3,60", then "DWN:<finalState>,100", after which m_polls is -1 again and every later
    // poll gets "DWN:0,0".
    if (m_polls < 0) return "DWN:0,0";
    if (m_polls >= 3) {
        m_polls = -1;
        return "DWN:" + QByteArray::number(finalState) + ",100";
    }
    const int state = kStates[m_polls++];
    return "DWN:" + QByteArray::number(state) + "," + QByteArray::number(state * 20);
}

void Lx290Unit::handleLine(const QByteArray& line)
{
    // A pty's rate is what the panel set on its port: a line sent at a rate
    // the unit is not listening at arrives as garbage. (The speed command
    // itself is the last line at the old rate; the panel may have switched
    // by the time it is read here.)
    const int rate = portBaud();
    // COM lines are let through because the panel may already have switched its port when the
    // speed command is read; every other line at a foreign rate, firmware included, is counted and
    // dropped.
    if (rate != 0 && rate != m_baud && !line.toUpper().startsWith("COM:")) {
        ++m_wrongRate;
        return;
    }
    if (m_downloadLeft > 0) {
        m_firmware << line;
        // The size counts each line plus 2 for its CR LF: a size of 16 ends after two 6-character
        // lines. Lines are stored as they come, even when they look like commands.
        m_downloadLeft -= line.size() + 2;
        if (m_downloadLeft <= 0) {
            m_downloadLeft = 0;
            const QByteArray v = version;
            // The major version is the decimal text before the first '.': "1.5.0" arms the
            // progress polls, while "2.1.0" leaves m_polls as it was.
            if (v.left(v.indexOf('.')).toInt() < 2) m_polls = 0;
        }
        return;
    }
    if (isSilent()) return;
    const int colon = line.indexOf(':');
    // The word keeps its colon and is upper-cased; a line without a colon is taken whole as the
    // word, with an empty value.
    const QByteArray word = colon < 0 ? line : line.left(colon + 1).toUpper();
    if (isSilentFor(word)) return;
    const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    if (word == "COM:") {
        // Silent: the new rate holds from the next line on.
        m_baud = value.split(',').value(0).toInt();
        return;
    }
    // Scripted NAK words are refused before answer runs, so they never change state or get
    // recorded.
    if (naks.contains(word)) {
        reply({"NAK:"});
        return;
    }
    const QList<QByteArray> lines = answer(word, value);
    if (lines.isEmpty()) return;
    reply(lines);
    // Hangs up only after the "ACK:" of a three-field NET write, and only when dropAfterNetSave is
    // set.
    if (word == "NET:" && value.count(',') == 2 && dropAfterNetSave) disconnectLink();
}

QList<QByteArray> Lx290Unit::answer(const QByteArray& word, const QByteArray& value)
{
    // An empty value gives no arguments at all, so a bare query is never taken as a write.
    const QList<QByteArray> args = value.isEmpty() ? QList<QByteArray>() : value.split(',');
    // Every accepted write is recorded as word plus value, readable through writes(), and answered
    // "ACK:".
    auto write = [&]() -> QList<QByteArray> {
        m_writes << word + value;
        return {"ACK:"};
    };
    if (word == "UID:") return {"UID:" + uid};
    if (word == "SER:") return {"SER:" + serial};
    if (word == "VER:") return {bootstrap ? "VER:BOOT," + bootVersion + ",B2" : "VER:" + version + "," + fpga};
    if (word == "WSN:") {
        serial = value;
        return write();
    }
    if (word == "MAC:") return {"MAC:" + mac};
    if (word == "NOP:") {
        // Two or more fields set dhcp from the second field; a bare query reports it as
        // "NOP:0,<dhcp>".
        if (args.size() >= 2) {
            dhcp = args[1].toInt();
            return write();
        }
        return {"NOP:0," + QByteArray::number(dhcp)};
    }
    if (word == "NET:") {
        // Exactly three fields store the static address; the query "NET:0" returns the stored one,
        // and any other query returns currentNet.
        if (args.size() == 3) {
            staticNet = value;
            return write();
        }
        return {value == "0" ? "NET:0," + staticNet : "NET:1," + currentNet};
    }
    if (word == "RWC:") {
        // A scripted reply answers every login; otherwise the first two fields must equal user and
        // password.
        if (!rwcReply.isEmpty()) return {rwcReply};
        return {args.value(0) == user && args.value(1) == password ? QByteArray("ACK:") : QByteArray("NAK:")};
    }
    if (word == "DWN:") {
        // A bare "DWN:" is a progress poll and never starts a download.
        if (value.isEmpty()) return {progress()};
        bool ok = false;
        const int size = value.toInt(&ok, 16);
        // The size must be exactly 8 hexadecimal digits and positive: "DWN:00001000" starts a
        // 4096-byte download. A malformed size gets "ERR:" even when downloads are refused.
        if (value.size() != 8 || !ok || size <= 0) return {"ERR:"};
        if (refuseDownload) return {"NAK:"};
        m_downloadSize = size;
        m_downloadLeft = size;
        m_firmware.clear();
        return {"ACK:"};
    }
    if (word == "SRQ:") {
        // The channel control field is the unit's mode.
        QList<QByteArray> f = srq.split(',');
        // The 7th field always reports channelMode; a reply with fewer than 7 fields goes out
        // unchanged.
        if (f.size() >= 7) f[6] = QByteArray::number(channelMode);
        return {"SRQ:" + f.join(',')};
    }
    if (word == "DRQ:") {
        if (!drq.isEmpty()) return {"DRQ:" + drq};
        QByteArray r = "DRQ:0";
        // With the default text, LX-268 (2 de-embed banks) answers "DRQ:0,80,0,80,1".
        for (int b = 0; b < deembedBanks(); ++b) r += ",80," + QByteArray::number(b);
        return {r};
    }
    if (word == "ERQ:") {
        if (!erq.isEmpty()) return {"ERQ:" + erq};
        QByteArray r = "ERQ:0";
        // Two outputs of four groups each, where only the first group of an output carries
        // ",80,0": "ERQ:0,80,0,0,0,0,0,0,0,80,0,0,0,0,0,0,0".
        for (int o = 0; o < 2; ++o)
            for (int g = 0; g < 4; ++g) r += g == 0 ? ",80,0" : ",0,0";
        return {r};
    }
    if (word == "GAC:") return {"GAC:" + gac};
    if (word == "FPB:") {
        if (!args.isEmpty()) {
            // Brightness is hexadecimal both ways: "FPB:A" stores 10 and the query answers
            // "FPB:A"; text that does not parse stores 0.
            brightness = args[0].toInt(nullptr, 16);
            return write();
        }
        return {"FPB:" + QByteArray::number(brightness, 16).toUpper()};
    }
    if (word == "FPL:") {
        if (!args.isEmpty()) {
            fpl = value;
            return write();
        }
        return {"FPL:" + fpl};
    }
    if (word == "CTM:") {
        if (!args.isEmpty()) {
            channelMode = args[0].toInt();
            return write();
        }
        return {"CTM:" + QByteArray::number(channelMode)};
    }
    if (word == "WVD:") {
        if (!args.isEmpty()) {
            wvd = value;
            return write();
        }
        return {"WVD:" + wvd};
    }
    if (word == "SDB:") {
        const int out = args.value(0).toInt();
        // A two-field SDB write is only recorded, so sd24 stays as it was; the query uses the low
        // bit of the output to pick the entry.
        if (args.size() >= 2) return write();
        return {"SDB:" + QByteArray::number(out) + "," + QByteArray::number(sd24[out & 1])};
    }
    if (word == "OPT:") {
        const int sel = args.value(0).toInt();
        if (args.size() >= 2) return write();
        // Selector 0 reports insertOption and any other selector reports deembedSource; writes are
        // only recorded.
        return {"OPT:" + QByteArray::number(sel) + "," + QByteArray::number(sel == 0 ? insertOption : deembedSource)};
    }
    if (word == "IPG:" || word == "OPG:") {
        if (args.size() >= 3) return write();
        const int bank = args.value(0).toInt();
        QByteArray r = word + QByteArray::number(bank);
        // Input gains are entries 0 to 15 and output gains 16 to 31, four per bank after masking
        // the bank with 3: "OPG:2" reads entries 24 to 27 and answers "OPG:2,48,48,48,48".
        for (int c = 0; c < 4; ++c) r += "," + QByteArray::number(gains[(word == "OPG:" ? 16 : 0) + (bank & 3) * 4 + c]);
        return {r};
    }
    if (word == "BOP:") {
        if (args.size() >= 3) return write();
        const int bank = args.value(0).toInt();
        // A bank listed in bopErrBanks answers "ERR:"; any other query echoes its bank and item
        // followed by ",0".
        if (bopErrBanks.contains(bank)) return {"ERR:"};
        return {"BOP:" + args.value(0) + "," + args.value(1) + ",0"};
    }
    // These words are acknowledged and recorded without changing any member.
    for (const char* w : {"EMG:", "EMR:", "EMC:", "DEL:", "DMB:", "DMR:", "DMC:", "FPT:", "CLR:", "WAL:"})
        if (word == w) return write();
    return {"ERR:"};
}

// Registers the model under "lx290" so a unit can be created by that name.
static const SimModelRegistrar lx290Registrar("lx290", "LX-290 family SDI embedder / de-embedder (pty or TCP)",
                                              [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                  return new Lx290Unit(o, parent);
                                              });
