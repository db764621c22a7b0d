/*
 * Drives the unit's learn mode. A Start method sets the state, and SendLearnStep queues that
 * state's "LRN:Tn" command and stores in m_next the state to enter once the unit answers "ACK".
 * ParseLRN routes "LRN" data lines to the parser for the current capture state, and aborts on
 * "ERR". Each parser either moves on through SendLearnStep or asks again through RequestLearnData,
 * which also advances the progress bars and restarts a capture that has taken too long.
 * m_endingByUser makes data lines be ignored while an ending "LRN:T0" awaits its ACK.
 */
#include "panels/hld/hldlearn.h"

#include <algorithm>

namespace {

int learnHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// Four hex digits at `at` as one value (high byte first); -1 when not hex.
int learnHexWord(QStringView text, qsizetype at)
{
    // Reads text[at] to text[at + 3]; the caller must make sure four characters exist, e.g. "01A4"
    // gives 420.
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = learnHexDigit(text[at + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Masked to 16 bits and zero-padded to four upper-case digits, e.g. 420 gives "01A4" and -1 gives
// "FFFF".
QString learnHex4(int v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QList<ModulationSample> ReadModulationSamples(QStringView text)
{
    QList<ModulationSample> samples;
    qsizetype at = 0;
    // Records are two four-digit words ten characters apart; the last needs only nine, with no
    // trailing separator. The characters at at + 4 and at + 9 are not checked. Reading stops at
    // the first non-hex word or at 128 samples, keeping what came before, e.g.
    // "0010,0020,0011,0021" gives {16,32} and {17,33}.
    while (text.size() - at >= 9 && samples.size() < 128) {
        const int a = learnHexWord(text, at);
        const int b = learnHexWord(text, at + 5);
        if (a < 0 || b < 0) break;
        samples.append({a, b});
        at += 10;
    }
    return samples;
}

ModulationMeans AverageModulation(const QList<ModulationSample>& samples)
{
    ModulationMeans m;
    if (samples.isEmpty()) return m;
    QList<int> firsts, seconds;
    for (const ModulationSample& s : samples) {
        firsts << s.first;
        seconds << s.second;
    }
    // Values above 1.2 times the mean are glitches of the capture.
    const auto mean = [](QList<int>& values) {
        qint64 sum = 0;
        for (int v : values) sum += v;
        // 1.2 times the mean in integer arithmetic, widened to 64 bits for the product. E.g. 10,
        // 10, 10, 30: sum 60, limit 60*6/20 = 18, so 30 is dropped and the mean is 10.
        const qint64 limit = sum * 6 / (qint64(values.size()) * 5);
        qint64 kept = 0;
        qint64 count = 0;
        for (int& v : values) {
            if (v > limit) {
                // Zeroed in place. The list is taken by reference, so the maximum below is taken
                // from the filtered seconds.
                v = 0;
                continue;
            }
            kept += v;
            ++count;
        }
        return count ? int(kept / count) : 0;
    };
    m.first = mean(firsts);
    m.second = mean(seconds);
    // The largest second value that was not dropped as a glitch.
    m.largestSecond = *std::max_element(seconds.begin(), seconds.end());
    return m;
}

int NextFreeCode(const CodeSetSlot& slot, int code)
{
    // At most 256 steps: with every code in use the search comes back round.
    for (int k = 0; k < 256; ++k) {
        // Starts one past the given code and wraps 255 to 0. Only Defined buttons count as using a
        // code.
        code = (code + 1) & 0xFF;
        bool used = false;
        for (int i = 1; i <= 40 && !used; ++i) used = slot.Codes[i].Defined && slot.Codes[i].Code == code;
        if (!used) return code;
    }
    return code;
}

std::optional<LearnedKey> DecodeLearnedKey(const CaptureTable& t, int item, const IrInvertMasks& masks)
{
    IrDecoded d;
    LearnedKey k;
    bool ok = true;
    bool wide = false;   // the device id takes both bytes
    switch (item) {
    case 0:
    case 1:
        if (item == 0) DecodeSpaceCoded32(t, d);
        else DecodeSpaceCoded24(t, d);
        // The second byte must equal the first XOR the slot's mask, for both the device and the
        // code.
        ok = (masks.device ^ d.D2) == d.D1 && (masks.code ^ d.C2) == d.C1;
        break;
    case 2: DecodeMarkCoded12(t, d); break;
    case 3: ok = DecodeBiphase14(t, d); break;
    case 4: ok = DecodeBiphaseLeader(t, d); break;
    case 5: ok = DecodeSpaceCoded15(t, d); break;
    case 6:
        DecodeSpaceCoded32(t, d);
        ok = (masks.code ^ d.C2) == d.C1;
        wide = true;
        break;
    case 7:
        DecodeSpaceCoded48(t, d);
        ok = (d.C1 ^ d.D1 ^ d.D2) == d.X;
        wide = true;
        // M2 is the high byte and M1 the low one.
        k.manufacturer = d.M2 * 256 + d.M1;
        break;
    case 8: ok = DecodeBiphaseNibbles(t, d); break;
    case 9:
        DecodeSpaceCoded32(t, d);
        wide = true;
        break;
    default:
        // Protocols beyond the built-in layouts decode nothing.
        return k;
    }
    if (!ok) return std::nullopt;
    k.code = d.C1 & 0xFF;
    // In wide layouts D2 is the high byte, e.g. D1 0x34 and D2 0x12 give device 0x1234.
    k.device = wide ? d.D2 * 256 + d.D1 : d.D1;
    return k;
}

// ---------------------------------------------------------------- the machine

void HldLearnMachine::StartCodeLearning()
{
    m_endingByUser = false;
    m_state = lsCodeRequested;
    SendLearnStep();
}

void HldLearnMachine::StartNextCode()
{
    m_endingByUser = false;
    m_state = lsNextCode;
    SendLearnStep();
}

void HldLearnMachine::StartProtocolLearning()
{
    m_endingByUser = false;
    // The protocol found by a previous run is forgotten.
    m_detected = 0;
    m_state = lsProtocolRequested;
    SendLearnStep();
}

void HldLearnMachine::endByUser()
{
    // The ACK of this "LRN:T0" takes the machine to idle and clears m_endingByUser.
    m_next = lsIdle;
    m_endingByUser = true;
    m_hooks.queue(QStringLiteral("LRN:T0"));
}

void HldLearnMachine::Cancel()
{
    if (m_state == lsIdle) return;
    m_hooks.error(kErrLearnCancelled);
    endByUser();
}

void HldLearnMachine::Accept()
{
    if (m_state == lsIdle) return;
    endByUser();
}

void HldLearnMachine::CancelProtocol()
{
    // In this state "LRN:T0" was already queued on entry, so the machine just goes idle with no
    // command and no error.
    if (m_state == lsProtocolFound) {
        m_state = lsIdle;
        return;
    }
    m_hooks.error(kErrLearnCancelled);
    endByUser();
}

void HldLearnMachine::SendLearnStep()
{
    // Each step starts a fresh capture: the averages, the capture table and both bars return to
    // their starting values.
    m_average[0] = m_average[1] = 0;
    m_table = {};
    m_bar = m_peBar = 8;
    QString command;
    // Each state gives a command and the state the ACK will bring, e.g. lsCodeRequested sends
    // "LRN:T1" and waits to enter lsCodeModulation.
    switch (m_state) {
    case lsCodeRequested:
        m_next = lsCodeModulation;
        command = QStringLiteral("LRN:T1");
        break;
    case lsCodeModulation:
    case lsNextCode:
        m_next = lsKeyCode;
        command = QStringLiteral("LRN:T2");
        break;
    case lsKeyCode:
        m_next = lsIdle;
        command = QStringLiteral("LRN:T0");
        m_bar = m_peBar = 100;
        break;
    case lsProtocolRequested:
        m_next = lsProtocolModulation;
        command = QStringLiteral("LRN:T1");
        break;
    case lsProtocolModulation:
        m_next = lsProtocol;
        command = QStringLiteral("LRN:T2");
        m_retries = 0;
        break;
    case lsProtocol:
    case lsProtocolAgain:
        m_next = lsRepeatCode;
        command = QStringLiteral("LRN:T3");
        break;
    case lsRepeatCode:
        m_next = lsIdle;
        command = QStringLiteral("LRN:T0");
        m_peBar = 100;
        break;
    case lsProtocolFound:
        // m_next stays lsProtocolFound, so the ACK reports completion but the machine waits for
        // Accept or CancelProtocol.
        m_next = lsProtocolFound;
        command = QStringLiteral("LRN:T0");
        m_peBar = 100;
        break;
    // Idle and timed-out states queue nothing.
    default: return;
    }
    m_hooks.queue(command);
}

void HldLearnMachine::RequestLearnData()
{
    switch (m_state) {
    case lsCodeModulation:
    case lsProtocolModulation: m_hooks.queue(QStringLiteral("LRN:T1")); break;
    case lsKeyCode:
    case lsProtocol:
        // Only the key-code and first protocol captures have this limit. From 8 the bar grows by
        // eight percent of what remains (8, 15, 21, ...) up to 80, then by one per request, so the
        // limit comes after many fruitless requests.
        if (m_bar > 85) {
            // Nothing usable for too long: start again from the carrier.
            const bool code = m_state == lsKeyCode;
            m_hooks.error(code ? kErrCannotCaptureCode : kErrCannotCaptureProtocol);
            // SendLearnStep resets the bars and queues "LRN:T1" again.
            m_state = code ? lsCodeRequested : lsProtocolRequested;
            SendLearnStep();
            return;
        }
        m_hooks.queue(QStringLiteral("LRN:T2"));
        break;
    case lsProtocolAgain: m_hooks.queue(QStringLiteral("LRN:T2")); break;
    case lsRepeatCode: m_hooks.queue(QStringLiteral("LRN:T3")); break;
    default: break;
    }
    // Also runs for states that send nothing, so the bar moves on each call that reaches here.
    m_bar += m_bar > 80 ? 1 : (100 - m_bar) * 8 / 100;
    m_peBar = m_bar;
}

bool HldLearnMachine::ParseLRN(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString word = colon < 0 ? line : line.left(colon);
    const QStringView rest = colon < 0 ? QStringView() : QStringView(line).mid(colon + 1);
    if (word == QLatin1String("LRN")) {
        // The status byte; bit 7: the unit gave up waiting for a button.
        const int hi = rest.size() >= 2 ? learnHexDigit(rest[0]) : -1;
        const int lo = rest.size() >= 2 ? learnHexDigit(rest[1]) : -1;
        const int status = hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
        // Data starts after the two status digits and one separator character, e.g.
        // "LRN:00,0010..." gives "0010...".
        const QStringView data = rest.size() > 3 ? rest.mid(3) : QStringView();
        // Data arriving while the user ends the run is taken and dropped.
        if (m_endingByUser) return true;
        // Only a capture step reads the reply; in any other state (a protocol
        // found and waiting for Accept among them) it is no news.
        void (HldLearnMachine::*step)(QStringView) = nullptr;
        switch (m_state) {
        case lsCodeModulation:
        case lsProtocolModulation: step = &HldLearnMachine::ParseLearnModulation; break;
        case lsKeyCode: step = &HldLearnMachine::ParseLearnKeyCode; break;
        case lsProtocol:
        case lsProtocolAgain: step = &HldLearnMachine::ParseLearnProtocol; break;
        case lsRepeatCode: step = &HldLearnMachine::ParseLearnRepeatCode; break;
        default: break;
        }
        if (!step) return true;
        // A timed-out reply skips the parser entirely.
        if (status & 0x80) m_state = lsTimedOut;
        else (this->*step)(data);
        if (m_state == lsTimedOut) {
            // Reports the timeout and drops to idle without queueing any further command.
            m_hooks.error(kErrLearnTimeout);
            m_state = lsIdle;
            m_hooks.text(QStringLiteral("Learn Error"));
            m_hooks.connected();
            m_hooks.aborted();
        }
        return true;
    }
    if (word == QLatin1String("ACK")) {
        m_state = m_next;
        // Reaching idle ends any user-started ending.
        if (m_state == lsIdle) m_endingByUser = false;
        switch (m_state) {
        case lsIdle:
        case lsProtocolFound:
            m_hooks.text(QStringLiteral("Learn Complete"));
            m_hooks.complete();
            m_hooks.connected();
            break;
        case lsCodeModulation:
        case lsProtocolModulation: m_hooks.text(QStringLiteral("Learn Modulation")); break;
        case lsKeyCode: m_hooks.text(QStringLiteral("Learn Key Code")); break;
        case lsProtocol: m_hooks.text(QStringLiteral("Learn Protocol")); break;
        case lsRepeatCode: m_hooks.text(QStringLiteral("Learn Repeat Code")); break;
        default: break;
        }
        return true;
    }
    if (word == QLatin1String("ERR")) {
        // Any state is aborted on an error reply; the reply's text is passed on as is.
        m_hooks.replyError(rest.toString());
        m_state = lsIdle;
        m_endingByUser = false;
        m_hooks.connected();
        m_hooks.aborted();
        return true;
    }
    // Not a learn reply; the caller handles the line elsewhere.
    return false;
}

void HldLearnMachine::ParseLearnModulation(QStringView data)
{
    const QList<ModulationSample> samples = ReadModulationSamples(data);
    if (samples.isEmpty()) {
        RequestLearnData();
        return;
    }
    const ModulationMeans m = AverageModulation(samples);
    // Accepted only when both means lie within 3 of the last capture. Since SendLearnStep zeroes
    // the averages, this normally needs two agreeing captures, e.g. 26 then 27 gives an average of
    // 26.
    if (std::abs(m.first - m_average[0]) <= 3 && std::abs(m.second - m_average[1]) <= 3) {
        m_average[0] = (m_average[0] + m.first) / 2;
        m_average[1] = (m_average[1] + m.second) / 2;
        // Sends the averaged second value and the largest second plus 18, then SendLearnStep moves
        // from modulation to "LRN:T2".
        m_hooks.queue(QStringLiteral("LRN:M") + learnHex4(m_average[1]) + QLatin1Char(',') + learnHex4(m.largestSecond + 18));
        SendLearnStep();
        return;
    }
    // The new means become the reference for the next capture.
    m_average[0] = m.first;
    m_average[1] = m.second;
    RequestLearnData();
}

bool HldLearnMachine::timingsAgreed(QStringView data)
{
    const LearnTimingsResult r = ParseLearnTimings(data, m_table);
    // No sample at all: asked for here, and again by the step (two requests).
    if (r.noSamples) RequestLearnData();
    // True once the captured timings agree; the table is filled in m_table.
    return r.agreed;
}

void HldLearnMachine::ParseLearnKeyCode(QStringView data)
{
    if (!timingsAgreed(data)) {
        RequestLearnData();
        return;
    }
    // Decodes with the layout protocolItem and the masks slotMasks. A failed check asks for
    // another capture.
    const std::optional<LearnedKey> key = DecodeLearnedKey(m_table, protocolItem, slotMasks);
    if (!key) {
        RequestLearnData();
        return;
    }
    m_hooks.keyLearned(*key);
    m_hooks.connected();
    // From lsKeyCode this queues "LRN:T0", and the ACK returns the machine to idle.
    SendLearnStep();
}

void HldLearnMachine::ParseLearnProtocol(QStringView data)
{
    if (!timingsAgreed(data)) {
        RequestLearnData();
        return;
    }
    int p = 0;
    // The detected number must lie from 1 to libraryCount to be accepted.
    if (DetectIrProtocol(m_table, protocol2Masks, p, m_decoded) && p >= 1 && p <= libraryCount) {
        m_detected = p;
        m_hooks.protocolFound(p);
        m_hooks.connected();
        m_state = lsProtocolFound;
        SendLearnStep();
        return;
    }
    // Cleared so the next attempt starts from an empty table.
    m_table = {};
    if (++m_retries >= 5) {
        // Not one of the known layouts: go on with the repeat capture.
        SendLearnStep();
        return;
    }
    // Further attempts skip the bar limit in RequestLearnData, which only lsKeyCode and lsProtocol
    // check.
    m_state = lsProtocolAgain;
    RequestLearnData();
}

void HldLearnMachine::ParseLearnRepeatCode(QStringView data)
{
    if (!timingsAgreed(data)) {
        RequestLearnData();
        return;
    }
    m_hooks.repeatCaptured();
    // From lsRepeatCode this queues "LRN:T0", which ends the run at idle.
    SendLearnStep();
}
