/*
 * Simulates the TESSEL monitor's side of the line protocol. handleLine() hands each line first to
 * a running upload, then to the Dolby file announcement, then to the identity, query and write
 * words, and passes unknown words to SimUnit. Queries are built from the public members. Writes
 * change state only when writeAnswer is Ack, and answerWrite() sends the reply. An acknowledged
 * announcement makes takeRaw(), fed by the port's received signal, count raw bytes while
 * handleLine() ignores lines. Firmware and FPGA starts set m_taking, so later lines are recorded
 * instead of parsed.
 */
#include "sim/models/tessel.h"

#include "sim/ptyport.h"

namespace {
// Keeps only the low four bits, so 0x1C gives "C" and wider values are cut, not widened.
QByteArray hexDigit(int v) { return QByteArray::number(v & 0xF, 16).toUpper(); }
// Gives the low eight bits as two upper-case digits: 4 gives "04", and 0x1AB gives "AB".
QByteArray hexByte(int v) { return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0'); }
} // namespace

TesselUnit::TesselUnit(const SimModelOptions& opts, QObject* parent) : SimUnit(parent)
{
    // Command-line values replace the member defaults only when given; an empty one keeps the
    // default.
    if (!opts.ver.isEmpty()) firmware = opts.ver.toLatin1();
    if (!opts.ser.isEmpty()) serial = opts.ser.toLatin1();
    if (!opts.uid.isEmpty()) uid = opts.uid.toLatin1();
    // Each extra option is split at its first '=': "g2=ABC" gives key g2 and value ABC, and an
    // option without '=' gets an empty value.
    for (const QString& option : opts.extra) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        const QByteArray value = option.section(QLatin1Char('='), 1).toLatin1();
        // Any model value other than 310 or 3210 selects PV430, and any boot value other than 4
        // gives the PV10/ loader.
        if (key == QLatin1String("model"))
            model = value == "310" ? PV310 : value == "3210" ? PV3210 : PV430;
        else if (key == QLatin1String("boot"))
            bootId = value == "4" ? QByteArray("PV4/") : QByteArray("PV10/");
        else if (key == QLatin1String("card"))
            cardType = value.toInt();
        else if (key == QLatin1String("ebv"))
            cardVersion = value;
        else if (key == QLatin1String("counts"))
            bankCounts = value;
        else if (key == QLatin1String("writes"))
            writeAnswer = value == "nak" ? Answer::Nak : value == "err" ? Answer::Err
                          : value == "silent" ? Answer::Silent : Answer::Ack;
        else if (key.size() == 4 && key.startsWith(QLatin1String("opt")) && key.at(3).isDigit())
            options[key.at(3).digitValue()] = value.toInt(nullptr, 16);
        else if (key == QLatin1String("delay"))
            delaySamples = value.toInt(nullptr, 16);
        else if (key.size() == 2 && key.at(0) == u'g' && key.at(1) >= u'1' && key.at(1) <= u'5')
            eqWords[key.at(1).unicode() - u'1'] = value.toUpper();
    }
}

QByteArray TesselUnit::modelId() const
{
    // A set bootId wins over the model, so modelId() and identityReply() both report the loader.
    if (!bootId.isEmpty()) return bootId;
    return model == PV310 ? "PV-310" : model == PV3210 ? "PV-3210" : "PV-430";
}

QByteArray TesselUnit::identityReply() const
{
    if (!bootId.isEmpty()) return "UID:" + bootId;
    if (!uid.isEmpty()) return "UID:" + uid;
    // With model PV430 and the default counts, this gives UID:PV-430-AA8000.
    return "UID:" + modelId() + "-" + bankCounts;
}

QByteArray TesselUnit::statusReply() const
{
    if (!statusOverride.isEmpty()) return "SRQ:" + statusOverride;
    // The defaults give SRQ:010101000N00,00000. Each field is masked to its width, so a bank of 17
    // is reported as 1.
    QByteArray s = "SRQ:0" + hexDigit(bank) + "0" + hexDigit(source) + "0" + hexDigit(rightSource) + "0"
                   + hexDigit(mod1) + hexDigit(mod2) + (dolby ? "D" : "N") + hexByte(inputCode) + ","
                   + hexDigit(programme) + hexByte(rfProfile) + hexByte(lineProfile);
    return s;
}

QByteArray TesselUnit::lockReply() const
{
    // A scripted lockText is sent as it is. Otherwise every input reads locked, with one, twelve
    // or two digits for PV310, PV3210 and PV430.
    if (!lockText.isEmpty()) return "LCK:" + lockText;
    switch (model) {
    case PV310: return "LCK:1";
    case PV3210: return "LCK:11" + QByteArray(10, '1');
    case PV430: return "LCK:11";
    }
    // This is the fallback for a model value outside the three enumerators.
    return "LCK:1";
}

void TesselUnit::answerWrite(bool valid)
{
    // Validity matters only under Ack. Nak and Err refuse even a good write, and Silent sends
    // nothing.
    switch (writeAnswer) {
    case Answer::Ack: reply({valid ? QByteArray("ACK:") : QByteArray("NAK:")}); break;
    case Answer::Nak: reply({"NAK:"}); break;
    case Answer::Err: reply({"ERR:"}); break;
    case Answer::Silent: break;
    }
}

void TesselUnit::answerUpload(const QByteArray& word)
{
    switch (uploadAnswer) {
    case Answer::Ack:
        reply({"ACK:"});
        // Only an acknowledged start switches line handling to an upload; a refused start leaves
        // the unit taking commands.
        if (word == "DWN:") m_taking = Taking::Firmware;
        if (word == "UPX:") m_taking = Taking::Fpga;
        break;
    case Answer::Nak: reply({"NAK:"}); break;
    case Answer::Err: reply({"ERR:"}); break;
    case Answer::Silent: break;
    }
}

bool TesselUnit::takeUploadLine(const QByteArray& raw, const QByteArray& word)
{
    if (m_taking == Taking::Firmware) {
        // The panel's polls after the stream end the download.
        if (word == "SRQ:" || word == "LCK:" || word == "UID:") {
            // Returning false after the switch lets the same poll be answered as a command by
            // handleLine().
            m_taking = Taking::Commands;
            return false;
        }
        firmwareLines << raw;
        return true;
    }
    if (m_taking == Taking::Fpga) {
        fpgaLines << raw;
        // Only a pseudo-terminal port exposes its line settings; on any other port the rate check
        // is skipped and every line is answered.
        auto* pty = qobject_cast<PtyPort*>(port());
        if (pty && pty->lineSettings().baud != 57600) {
            // A wrong-rate line stays in fpgaLines, so it still counts toward the attempt numbers
            // below.
            ++fpgaWrongRate;
            return true;
        }
        // Attempts count every recorded line from 1, wrong-rate lines and resends included, so the
        // third line heard is attempt 3.
        const int attempt = int(fpgaLines.size());
        // With fpgaSilentFrom 3, attempts 1 and 2 are answered and every later one gets nothing.
        if (fpgaSilentFrom > 0 && attempt >= fpgaSilentFrom) return true;
        sendRaw(fpgaNoise + (fpgaErrorsAt.contains(attempt) ? "E" : "A"));
        return true;
    }
    return false;
}

void TesselUnit::takeRaw(const QByteArray& bytes)
{
    // The piece that held the announcement was read as a line already; the
    // file's bytes come only after the ready.
    if (m_rawArming) {
        m_rawArming = false;
        return;
    }
    if (m_rawLeft <= 0) return;
    // Takes at most the bytes still owed: with 10 left of a 64-byte piece, it keeps the first 10.
    const QByteArray taken = bytes.left(int(std::min<qint64>(m_rawLeft, bytes.size())));
    dolbyBytes += taken;
    m_rawLeft -= taken.size();
    if (m_rawLeft > 0) return;
    // The next line may begin with leftover file bytes, so handleLine() trims it once.
    m_afterRaw = true;
    QList<QByteArray> answer;
    if (dolbyDoubleReady) answer << "UPD:RDY";
    // Verdicts are indexed by file number minus one. A number with no entry, including 0 from a
    // missing field, counts as Ok.
    const Verdict v = dolbyVerdicts.value(m_dolbyFileNo - 1, Verdict::Ok);
    if (v == Verdict::Ok) answer << "UPD:OK";
    else if (v == Verdict::Err) answer << "UPD:ERR";
    // With verdict None and no double ready, the unit sends nothing after the bytes.
    if (!answer.isEmpty()) reply(answer);
}

void TesselUnit::handleLine(const QByteArray& rawLine)
{
    // The raw bytes of a decoder file are no lines; the tail of the last
    // piece of them is no part of the next command.
    if (m_rawLeft > 0) return;
    QByteArray raw = rawLine;
    if (m_afterRaw) {
        m_afterRaw = false;
        // Keeps the line from three characters before its last colon, so "ZZSRQ:" becomes "SRQ:".
        // A line without a colon stays whole.
        raw = raw.mid(std::max(0, int(raw.lastIndexOf(':')) - 3));
    }
    // Words are matched in upper case, but uploads record the raw line, so firmware and
    // announcements keep their case.
    const QByteArray line = raw.toUpper();
    const QByteArray word = commandWord(line);
    // Uploads come before the silence check, so a silenced status or lock word still ends a
    // firmware download.
    if (takeUploadLine(raw, word)) return;
    if (isSilentFor(word)) return;
    const QByteArray value = line.mid(word.size());
    if (word == "DWN:" || word == "UPX:") return answerUpload(word);
    if (word == "UPD:") {
        dolbyAnnouncements << QString::fromLatin1(raw);
        // A different announcement restarts the count. With dolbyReadyAfter 2, the first copy is
        // ignored and the second is answered UPD:RDY; with 0, none is answered.
        if (raw != m_dolbyFile) {
            m_dolbyFile = raw;
            m_dolbyAsked = 0;
        }
        if (dolbyReadyAfter <= 0 || ++m_dolbyAsked < dolbyReadyAfter) return;
        // Connected while a piece is being delivered: this one does not reach it.
        const bool tapped = m_tapped;
        // The tap is connected only once per unit; tapped records whether it existed before this
        // announcement.
        if (!m_tapped && port()) {
            m_tapped = true;
            connect(port(), &UnitPort::received, this, &TesselUnit::takeRaw);
        }
        const QList<QByteArray> parts = value.split(',');
        m_dolbyFileNo = parts.value(0).toInt();
        // The third field is the byte count in hex, so UPD:1,0,00000100 owes 256 bytes for file 1.
        // A missing field gives 0, and then no bytes are taken.
        m_rawLeft = parts.value(2).toLongLong(nullptr, 16);
        // An existing tap will also receive the piece that carried this announcement, so that
        // piece is skipped. A new tap misses it anyway.
        m_rawArming = tapped && m_rawLeft > 0;
        // Clearing the file lets an identical next announcement start a fresh count.
        m_dolbyFile.clear();
        reply({"UPD:RDY"});
        return;
    }
    if (word == "UID:") return reply({identityReply()});
    // The boot loader names itself and waits for firmware.
    if (!bootId.isEmpty()) return;
    if (word == "VER:") return reply({"VER:" + firmware});
    if (word == "SER:") return reply({"SER:" + serial});
    // EBF answers for any nonzero card, EBV only for cards 1 and 2, and DDV only for cards 2 and
    // 4.
    if (word == "EBF:") return reply({cardType ? "EBF:" + hexDigit(cardType) : QByteArray("ERR:")});
    if (word == "EBV:") return reply({cardType == 1 || cardType == 2 ? "EBV:" + cardVersion : QByteArray("ERR:")});
    if (word == "DDV:") return reply({cardType == 2 || cardType == 4 ? "DDV:" + decoderVersion : QByteArray("ERR:")});
    if (word == "COM:") return reply({"COM:" + QByteArray::number(comFlag)});
    // A bare DLY: reads back four hex digits, so 0x780 samples give DLY:0780.
    if (word == "DLY:" && value.isEmpty())
        return reply({"DLY:" + QByteArray::number(delaySamples, 16).toUpper().rightJustified(4, '0')});
    if (word == "DLY:") {
        bool ok = false;
        const int n = value.toInt(&ok, 16);
        // The value must be exactly four hex digits up to 14300, so DLY:37DC is taken and DLY:37DD
        // is refused.
        const bool valid = ok && value.size() == 4 && n <= 14300;
        if (valid && writeAnswer == Answer::Ack) delaySamples = n;
        return answerWrite(valid);
    }
    // G01: to G05: read band n from index n-1.
    if (word.size() == 4 && word.startsWith("G0") && word.at(2) >= '1' && word.at(2) <= '5')
        return reply({word + eqWords[word.at(2) - '1']});
    if (word.size() == 4 && word.startsWith("F0") && word.at(2) >= '1' && word.at(2) <= '5') {
        // Only the length is checked, so any 30 characters, already upper-cased with the line, are
        // stored.
        const bool valid = value.size() == 30;
        if (valid && writeAnswer == Answer::Ack) eqWords[word.at(2) - '1'] = value;
        return answerWrite(valid);
    }
    if (word == "SRQ:") return reply({statusReply()});
    if (word == "LCK:") return reply({lockReply()});
    if (word == "DDM:") return reply({"DDM:" + ddmBytes});
    if (word == "DM2:") return reply({"DM2:" + dm2Bytes});
    if (word == "OPT:") {
        // "3" reads option 3 as OPT:3,01 or similar. "3,10" writes 0x10, and the second character
        // is skipped without a check.
        const int digit = value.isEmpty() ? -1 : value.at(0) - '0';
        if (digit < 0 || digit > 9) return reply({"ERR:"});
        if (value.size() == 1) return reply({"OPT:" + value + "," + hexByte(options[digit])});
        bool ok = false;
        const int v = value.mid(2).toInt(&ok, 16);
        // An empty or non-hex part after it, as in "3,", is refused.
        if (ok && writeAnswer == Answer::Ack) options[digit] = v;
        return answerWrite(ok);
    }
    // The remaining writes share one hex parse of the value.
    bool ok = false;
    const int n = value.toInt(&ok, 16);
    // A write the unit refuses changes nothing.
    const bool takes = writeAnswer == Answer::Ack;
    if (word == "BSL:") {
        // The value is hex, so BSL:03 selects bank 3 while BSL:0A (10) is out of range and
        // refused.
        if (takes && ok && n >= 1 && n <= 6) bank = n;
        return answerWrite(ok && n >= 1 && n <= 6);
    }
    if (word == "SS1:" || word == "SS2:") {
        // SS2: is valid only on a PV430; other models refuse it even in range.
        const bool valid = ok && n >= 1 && n <= 10 && (word == "SS1:" || model == PV430);
        if (takes && valid) (word == "SS1:" ? source : rightSource) = n;
        return answerWrite(valid);
    }
    if (word == "MOD:") {
        const QList<QByteArray> parts = value.split(',');
        const int m = parts.value(0).toInt(&ok);
        const bool on = parts.value(1) == "1";
        // Each modifier number maps to a field (1 for mod1, 2 for mod2, 0 for none) and a bit.
        // MOD:5,1 sets bit 0x1 of mod2, and MOD:3,1 is refused.
        static const int bits[10][2] = {{1, 0x1}, {1, 0x2}, {1, 0x4}, {0, 0}, {0, 0},
                                        {2, 0x1}, {2, 0x2}, {2, 0x4}, {1, 0x8}, {2, 0x8}};
        const bool valid = ok && m >= 0 && m <= 9 && bits[m][0] != 0 && parts.size() == 2;
        if (takes && valid) {
            int& field = bits[m][0] == 1 ? mod1 : mod2;
            field = on ? field | bits[m][1] : field & ~bits[m][1];
        }
        return answerWrite(valid);
    }
    if (word == "FPL:") {
        if (takes) frontPanelLocked = value == "1";
        return answerWrite(value == "0" || value == "1");
    }
    if (word == "WSN:") {
        // The serial is written only while it is still 000000, so once it is set, a second WSN: is
        // refused.
        const bool valid = serial == "000000" && value.size() == 6;
        if (takes && valid) serial = value;
        return answerWrite(valid);
    }
    // Words not handled here go to the base class with the upper-cased line.
    SimUnit::handleLine(line);
}

// Registers the factory under "tessel" during static initialization, so the model can be created
// by name.
static const SimModelRegistrar tesselRegistrar(
    "tessel", "TESSEL PV-310 / PV-3210 / PV-430 reference monitor: gated chain, SRQ/LCK, selection and modifiers",
    [](const SimModelOptions& o, QObject* parent) -> SimUnit* { return new TesselUnit(o, parent); });
