/*
 * Simulates a QN desk monitor on top of SerialUnit. The constructor sets the identity, reads the
 * model options (boot, prog, split, erase, err, pod) and fills every header and code slot before
 * defining slots 0 and 2. handleLine first offers each line to takeFirmwareLine, then dispatches
 * on the upper-cased command word. Identification and status words are answered at once; LRN: and
 * DWN: drive XOFF/XON flow control. Queries read state and fixed-length slots, and writes change
 * state. CTL:, MON: and OPT: writes are always taken, while other writes need programming on and
 * no forced error, with the answer chosen by acknowledge.
 */
#include "sim/models/hld.h"

// Named, not anonymous: the kit is built as one unit with the other models.
namespace hldsim {
// Upper-case hex, zero-padded to the given number of digits: hldHex(10, 2) gives "0A".
// rightJustified does not truncate, so a larger value comes out longer.
QByteArray hldHex(int v, int digits) { return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0'); }
// Low byte first: hldWord(0x0104) gives "0401", and hldWord(210) gives "D200".
QByteArray hldWord(int v) { return hldHex(v & 0xFF, 2) + hldHex((v >> 8) & 0xFF, 2); }
} // namespace hldsim

HldUnit::HldUnit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"QN-R7T5", "2.14", "0012345", "BOOT:1.02", "ERR"}, options, parent)
{
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) version = options.ver.toLatin1();
    serial = options.ser.isEmpty() ? QByteArray("0012345") : options.ser.toLatin1();
    // prog is switched on by any value but "0", the other switches need "1", "hold" or "hex"
    // exactly, and err takes a number. Keys not listed here are ignored.
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("prog")) programming = value != "0";
        else if (key == QLatin1String("split")) splitReplies = value == "1";
        else if (key == QLatin1String("erase")) holdErase = value == "hold";
        else if (key == QLatin1String("err")) settingsError = value.toInt();
        else if (key == QLatin1String("pod")) podWritesHex = value == "hex";
    });
    slotHeader.fill(emptyHeader());
    // An empty code block: "0400" followed by forty "8000" entries, 164 characters, the same
    // length as sampleCodes gives.
    slotCodes.fill("0400" + QByteArray("8000").repeated(40));
    slotHeader[0] = definedHeader("LIVINGROOM TV", "0012", 0x0104);
    slotCodes[0] = sampleCodes();
    slotHeader[2] = definedHeader("Sat Box", "0003", 0x0020);
    slotCodes[2] = sampleCodes();
}

// Builds a header as hex text. It holds "55AA", the description as 20 NUL-padded bytes (40
// digits), the version's first 4 characters (8 digits), 24 digits of words and flags, 4 digits of
// timing base, then 48 timing bytes (96 digits). With a 4-character version that is 176
// characters, the length of emptyHeader.
QByteArray HldUnit::definedHeader(const QByteArray& description, const QByteArray& version, int deviceId)
{
    using namespace hldsim;
    QByteArray text = description.left(20);
    text.append(QByteArray(20 - text.size(), '\0'));
    QByteArray out = "55AA" + text.toHex().toUpper() + version.left(4).toHex().toUpper();
    out += hldWord(deviceId) + hldWord(0) + "01" + "00" + hldWord(33) + hldWord(80) + hldWord(210);
    // 110 / 5 is 22, so this field is "16".
    out += hldHex(110 / 5, 2) + "00";
    const int timings[48] = {8, 255, 8, 255, 22, 66, 0, 0, 22, 22, 0, 0, 22, 100, 0, 0, 0, 0, 0, 0,
                             250, 0, 91, 176, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             250, 0, 91, 88, 22, 132, 0, 0, 0, 0, 0, 0};
    for (int v : timings) out += hldHex(v, 2);
    return out;
}

QByteArray HldUnit::emptyHeader() { return QByteArray(176, '0'); }

QByteArray HldUnit::sampleCodes()
{
    using namespace hldsim;
    QByteArray out = "0400";
    // Entries 1-36 carry the prefix "00" and entries 37-40 carry "80", each followed by code
    // 0x10+i. So i = 1 gives "0011" and i = 40 gives "8038".
    for (int i = 1; i <= 40; ++i) out += (i <= 36 ? QByteArray("00") : QByteArray("80")) + hldHex(0x10 + i, 2);
    return out;
}

QByteArray HldUnit::statusReply() const
{
    using namespace hldsim;
    // For example, muted with programming on gives flags 0x82. With monitorMask 0x1A and
    // controlSelect 3, the reply is "STA:1A_03_82".
    const int flags = (muted ? 0x80 : 0) | (muteLocked ? 0x40 : 0) | (mappingChanged ? 0x20 : 0)
                      | (interlock ? 0x08 : 0) | (programming ? 0x02 : 0);
    return "STA:" + hldHex(monitorMask, 2) + "_" + hldHex(controlSelect, 2) + "_" + hldHex(flags, 2);
}

void HldUnit::answer(const QByteArray& line)
{
    // Replies shorter than 4 bytes are never split. "UID:QN-R7T5" (11 bytes, half 5) is sent as
    // "UID:Q" plus XOFF (0x13), then "N-R7T5" plus XON (0x11) and the terminator; only the second
    // half carries the terminator.
    if (!splitReplies || line.size() < 4) {
        reply({line});
        return;
    }
    // Busy in the middle of its reply: the halves around the marks.
    const qsizetype half = line.size() / 2;
    sendRaw(line.left(half) + "\x13");
    sendRaw(line.mid(half) + "\x11" + replyTerminator());
}

void HldUnit::acknowledge(bool bare)
{
    // A forced error number wins over everything. Next, "ERR" or "ERR:5" is sent when programming
    // is off. Otherwise the reply is an acknowledgement, where bare selects the forms without a
    // colon, as WSN: uses.
    if (settingsError) reply({"ERR:" + QByteArray::number(settingsError)});
    else if (!programming) reply({bare ? QByteArray("ERR") : QByteArray("ERR:5")});
    else reply({bare ? QByteArray("ACK") : QByteArray("ACK:")});
}

void HldUnit::finishErase()
{
    // The XON ends the busy period opened by DWN:, and only then does the DWN: answer follow.
    sendXon();
    answerCommon("DWN:", {});
}

void HldUnit::finishSampling() { sendXon(); }

void HldUnit::learn(const QByteArray& arg)
{
    using namespace hldsim;
    // "?" is a poll. Its answer depends on the mode set by an earlier LRN: write, with T2 and T3
    // being the handset-sampling modes.
    if (arg.startsWith("?")) {
        if (learnMode == "T1") {
            QByteArray samples;
            for (int i = 0; i < 10; ++i) samples += "0050 00D2 ";
            // T1 answers with ten fixed "0050 00D2 " sample pairs followed by "0190 0384 ".
            return answer("LRN:00 " + samples + "0190 0384 ");
        }
        // Out of learn mode the status says the sampling is over.
        if (learnMode == "T0") return answer("LRN:80,");
        if (learnMode != "T2" && learnMode != "T3") return answer("LRN:00");
        // learnTimeout is one-shot: the first poll after it is set answers "LRN:80" and clears it.
        if (learnTimeout) {
            learnTimeout = false;
            return answer("LRN:80");
        }
        // Each poll answered here uses up one of learnEmptyReplies, so the frame appears only
        // after that many "LRN:00" answers.
        if (learnEmptyReplies > 0) {
            --learnEmptyReplies;
            return answer("LRN:00");
        }
        IrFrame frame = learnFrame;
        if (learnOtherButtons > 0) {
            --learnOtherButtons;
            // Flipping the low bit of both codes reports a different button for as many polls as
            // learnOtherButtons counts.
            frame.code ^= 0x01;
            frame.code2 ^= 0x01;
        }
        return answer("LRN:00 " + SynthesiseLearnText(frame).toLatin1());
    }
    if (arg.startsWith("M")) {
        measuredModulation = arg.mid(1);
        return reply({"ACK:"});
    }
    // Any other argument sets the mode from its first two characters, for example "T2".
    learnMode = arg.left(2);
    reply({"ACK:"});
    // Sampling the handset: busy until the button has been caught.
    if (learnMode == "T2" || learnMode == "T3") {
        sendXoff();
        // With holdSampling set, the unit stays in XOFF; finishSampling is what sends the XON.
        if (!holdSampling) finishSampling();
    }
}

void HldUnit::handleLine(const QByteArray& raw)
{
    using namespace hldsim;
    // Checked before trimming, so firmware data is never parsed as commands.
    if (takeFirmwareLine(raw)) return;
    const QByteArray line = raw.trimmed();
    const QByteArray word = commandWord(line).toUpper();
    if (isSilentFor(word)) return;
    const QByteArray arg = line.mid(word.size());
    // A query has "?" right after the word or after one slot digit, as in "IRP:3?".
    const bool query = arg.startsWith('?') || (arg.size() >= 2 && arg.at(1) == '?');
    const QByteArray value = arg.startsWith('=') ? arg.mid(1) : arg.mid(2);   // "=v" or "n=v"

    // With boot=1 the unit identifies as its bootloader in both UID: and VER:.
    if (word == "UID:") return answer("UID:" + (bootstrap ? QByteArray("QN-BOOT") : uid));
    if (word == "VER:") return answer(bootstrap ? QByteArray("BOOT:1.02") : "VER:" + version);
    if (word == "BSV:") return answer("BOOT:1.02");
    if (word == "SER:") return answer("SER:" + serial);
    if (word == "SRQ:") return answer(statusReply());
    if (word == "LRN:") return learn(arg);
    if (word == "SND:") {
        // The code after SND: is read as hex and recorded in sentCodes before the "ACK:".
        sentCodes << arg.toInt(nullptr, 16);
        return reply({"ACK:"});
    }
    if (word == "DWN:") {
        sendXoff();   // erasing
        if (!holdErase) finishErase();
        return;
    }
    // A query for an unknown word, or a slot outside 0-9, gets no reply at all.
    if (query) {
        if (word == "DES:") return answer("DES:" + description);
        if (word == "POD:") return answer("POD:" + hldHex(powerOnDelay, 2));
        if (word == "MAP:") {
            QByteArrayList f;
            for (int m : mapping) f << QByteArray::number(m);
            return answer("MAP:" + f.join('_'));
        }
        if (word == "OPT:") return answer("OPT:" + hldHex(options, 2) + "_" + (muted ? "1" : "0"));
        const int slot = arg.isEmpty() ? -1 : arg.at(0) - '0';
        if (slot >= 0 && slot <= 9) {
            if (word == "IRP:") return answer("IRP:" + QByteArray::number(slot) + ":" + slotHeader[size_t(slot)]);
            if (word == "IRS:") return answer("IRS:" + QByteArray::number(slot) + ":" + slotCodes[size_t(slot)]);
        }
        return;
    }
    if (word == "WSN:") {
        // Only the last 7 characters of the value are kept, and only when programming is on and no
        // error is forced. acknowledge answers either way.
        if (programming && !settingsError) serial = value.right(7);
        return acknowledge(true);
    }
    if (word == "CTL:") {
        controlSelect = value.toInt(nullptr, 16);
        return reply({"ACK:"});
    }
    if (word == "MON:") {
        // For the value "1A3", monitorMask becomes 0x1A, and the last digit 3 sets both muteLocked
        // (bit 0) and muted (bit 1).
        monitorMask = (value.left(1).toInt() << 4) | value.mid(1, 1).toInt(nullptr, 16);
        const int lm = value.right(1).toInt();
        muteLocked = lm & 1;
        muted = lm & 2;
        return reply({"ACK:"});
    }
    if (word == "OPT:") {
        // The first two hex digits set options, and a final "1" sets muted.
        options = value.left(2).toInt(nullptr, 16);
        muted = value.right(1) == "1";
        return reply({"ACK:"});
    }
    // A write that is refused here still gets acknowledge's error answer.
    if (!programming || settingsError) return acknowledge();
    if (word == "DES:") description = value;
    else if (word == "POD:") powerOnDelay = value.toInt(nullptr, podWritesHex ? 16 : 10);
    else if (word == "MAP:") {
        const int source = arg.left(1).toInt();
        // A source outside 1-5 changes nothing but is still acknowledged.
        if (source >= 1 && source <= 5) mapping[size_t(source - 1)] = value.toInt();
    } else if (word == "IRP:" || word == "IRS:") {
        const int slot = arg.left(1).toInt();
        (word == "IRP:" ? slotHeader : slotCodes)[size_t(slot)] = value;
    }
    acknowledge();
}

// Registered under the model name "hld", which vok-sim takes with --model hld.
static const SimModelRegistrar hldRegistrar("hld", "QN desk monitor (HLD utility)",
    [](const SimModelOptions& o, QObject* parent) { return new HldUnit(o, parent); });
