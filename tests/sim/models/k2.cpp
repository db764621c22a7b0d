/*
 * Simulates a K2 mixer's serial dialogue. handleLine sends lines to a firmware board while one is
 * being programmed, and runs the erase and board start on a timer. All other lines go to answer,
 * which turns one line into its list of replies. answer reads and writes the public Strip and
 * Function tables, the system strings and the GPIO tables, and status1 is built from that same
 * state, so a set changes what later queries and status polls report. Fields are taken by position
 * after the four-character word, and "2" or a word's own keep value leaves a setting unchanged.
 */
#include "sim/models/k2.h"

#include <QTimer>

namespace {
// The lambda builds a K2Unit from the given options and parent for the registrar, under the key
// "k2".
const SimModelRegistrar registrar("k2", "K2 mixer (surface status, button settings, batches)",
                                  [](const SimModelOptions& o, QObject* parent) { return new K2Unit(o, parent); });

// Maps a strip id character to an index into strips: '1'..'9' give 0..8 and 'A' gives 9. Anything
// else, including a lower-case 'a', gives -1, which callers answer with "ERR:".
int stripOf(char id)
{
    if (id >= '1' && id <= '9') return id - '1';
    if (id == 'A') return 9;
    return -1;
}

// Clamps the number to 0..9 so that it always fills exactly one column. For example, 12 becomes
// '9' and -1 becomes '0'.
char digit(int v) { return char('0' + qBound(0, v, 9)); }

// Field n (0 = the one after the word) of a setting line "WRD:a,b,c".
QList<QByteArray> fields(const QByteArray& line) { return line.mid(4).split(','); }

// Applies a setting field: "2" (or a missing field) leaves the value.
void setFlag(bool& flag, const QList<QByteArray>& f, int i)
{
    // Only the exact texts "0" and "1" change the flag; any other text is ignored in the same way
    // as "2".
    if (i < f.size() && (f.at(i) == "0" || f.at(i) == "1")) flag = f.at(i) == "1";
}
void setNumber(int& value, const QList<QByteArray>& f, int i, int keep)
{
    // The field replaces the value unless it is missing, empty or equal to keep written in
    // decimal. Non-numeric text converts to 0, so "x" sets 0. For example, with keep 2, "2" leaves
    // the value and "1" sets 1.
    if (i < f.size() && !f.at(i).isEmpty() && f.at(i) != QByteArray::number(keep)) value = f.at(i).toInt();
}
} // namespace

K2Unit::K2Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    if (!options.uid.isEmpty()) uid = options.uid.toLatin1();
    if (!options.ver.isEmpty()) firmware = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    // Extra options are "key=value" texts, and unknown keys are ignored. They are applied after
    // the main uid, ver and ser, so an extra ver, ser or uid overrides them.
    for (const QString& kv : options.extra) {
        const QString key = kv.section(QLatin1Char('='), 0, 0).trimmed();
        const QByteArray value = kv.section(QLatin1Char('='), 1).trimmed().toLatin1();
        if (key == QLatin1String("ver")) firmware = value;
        else if (key == QLatin1String("ser")) serial = value;
        else if (key == QLatin1String("uid")) uid = value;
        else if (key == QLatin1String("boot")) bootLoader = value == "1";
        else if (key == QLatin1String("slow")) setReplyDelay(value.toInt());
        else if (key == QLatin1String("silent")) setSilent(value == "1");
        else if (key == QLatin1String("init")) m_initAfterMs = value.toInt();
        else if (key == QLatin1String("erase")) eraseMs = value.toInt();
        else if (key == QLatin1String("end")) sendEnd = value != "0";
        else if (key == QLatin1String("refuse")) refused << value.toUpper();
        else if (key == QLatin1String("wait")) gpiWait = value == "1";
    }
    // Each pin table is 82 characters long, the length a "GPI:" set must supply ("GPI:n," plus 82
    // makes 88). Pin 2 (index 1) starts with different text.
    for (int p = 0; p < 5; ++p) gpi[p] = "00" + QByteArray(80, '0');
    gpi[1] = "24" "00A10102" + QByteArray(72, '0');
    // A desk in use: a few strips on, faders up, one forced, one locked.
    strips[0].onA = strips[0].faderUp = true;
    strips[1].pfl = true;
    strips[2].select = 1;
    strips[2].onB = strips[2].faderUp = true;
    strips[4].select = 1;
    strips[4].onB = true;
    strips[6].faderUp = strips[6].forced = true;
    strips[6].onA = true;
    strips[7].locked = true;
    monitors[0].on = true;
    autoPfl[1].on = true;
}

QByteArray K2Unit::status1() const
{
    // The reply is a fixed row of 197 '0' characters. put takes 1-based columns: columns 1..6 hold
    // "SRQ:1,", each flag lands in its own column, and any column not set here stays '0'.
    QByteArray s(197, '0');
    s.replace(0, 6, "SRQ:1,");
    auto put = [&s](int column, char c) { s[column - 1] = c; };
    // For strip k, select is at 7+k, PFL at 18+2k, five flags start at 39+5k, and four telco flags
    // start at 117+4k. For k = 9 these end at 16, 36, 88 and 156, so the blocks never overlap.
    for (int k = 0; k < 10; ++k) {
        const Strip& st = strips[k];
        // Strips 3 and 4 (indexes 2 and 3) report their input number as a digit; the others report
        // only whether it is non-zero. In the constructor, strip 3 has select 1, which gives '1'
        // at column 9.
        put(7 + k, (k == 2 || k == 3) ? digit(st.select) : (st.select ? '1' : '0'));
        put(18 + 2 * k, st.pfl ? '1' : '0');
        // A forced strip reports its fader as up even when faderUp is false.
        put(39 + 5 * k, st.faderUp || st.forced ? '1' : '0');
        put(40 + 5 * k, st.locked ? '1' : '0');
        put(41 + 5 * k, st.onA ? '1' : '0');
        put(42 + 5 * k, st.onB ? '1' : '0');
        put(43 + 5 * k, st.forced ? '1' : '0');
        for (int input = 0; input < 2; ++input) {
            put(117 + 4 * k + input, st.telcoA[input] ? '1' : '0');
            put(119 + 4 * k + input, st.telcoB[input] ? '1' : '0');
        }
    }
    // Columns 27, 29, 113 and 115 are always '1', whatever the state.
    put(27, '1');
    put(29, '1');
    put(90, aux[0].on ? '1' : '0');
    put(91, aux[1].on ? '1' : '0');
    for (int m = 0; m < 5; ++m) put(93 + m, monitors[m].on ? '1' : '0');
    put(99, mute ? '1' : '0');
    put(101, talkback ? '1' : '0');
    put(103, digit(sync));
    put(105, meter.on ? '1' : '0');
    // Auto PFL number 4 (index 3) has no column: indexes 0, 1, 2 and 4 fill columns 107..110.
    put(107, autoPfl[0].on ? '1' : '0');
    put(108, autoPfl[1].on ? '1' : '0');
    put(109, autoPfl[2].on ? '1' : '0');
    put(110, autoPfl[4].on ? '1' : '0');
    put(113, '1');
    put(115, '1');
    return s;
}

// Only the firmware text varies, and it follows the last field with no comma.
QByteArray K2Unit::status2() const
{
    // Locks off, mix modes mix, master at 48kHz, level 2 buttons, VU at 5.
    return "SRQ:2,00,00000,0,2,7A936,0,000,05,00,00000" + firmware;
}

void K2Unit::sendInitialising() { sendLine("K2 Mixer Initialising..."); }

void K2Unit::handleLine(const QByteArray& line)
{
    // A silent unit ignores firmware lines as well.
    if (isSilent()) return;
    if (board != 0) {
        // A board being programmed takes every line as firmware.
        (board == 1 ? firmware1 : firmware2) << line;
        // The "S9" line has already been stored when board returns to 0, so only the lines after
        // it are answered again.
        if (line.startsWith("S9")) {
            board = 0;
            if (sendEnd) reply({"End of programming"});
        }
        return;
    }
    if (isSilentFor(commandWord(line).toUpper())) return;
    // Only these exact lines start a board; a line such as "DWN:1" goes on to answer.
    if (line == "DWN:" || line == "DST:") {
        // refused holds three-letter words without the colon, upper-cased by the option, so
        // "refuse=dwn" stops the output board.
        if (refused.contains(line.left(3))) {
            reply({"NAK:"});
            return;
        }
        const int which = line == "DWN:" ? 1 : 2;
        reply({"Erasing..."});
        // With a negative erase time no timer starts: m_erasing stays false and the board never
        // takes lines.
        if (eraseMs < 0) return;
        m_erasing = true;
        // board stays 0 until the timer fires, so lines arriving meanwhile are answered normally.
        // The captured which makes DWN fill firmware1 and DST fill firmware2.
        QTimer::singleShot(eraseMs, this, [this, which] {
            m_erasing = false;
            board = which;
            reply({"ACK:"});
        });
        return;
    }
    // An empty list sends nothing, as happens for most words in the boot loader.
    const QList<QByteArray> replies = answer(line);
    if (!replies.isEmpty()) reply(replies);
    // This runs after the reply, so the version goes out before the notice. m_initAfterMs is
    // cleared so that only the first "VER:" schedules the notice.
    if (line == "VER:" && m_initAfterMs >= 0) {
        const int after = m_initAfterMs;
        m_initAfterMs = -1;
        QTimer::singleShot(after, this, [this] { sendInitialising(); });
    }
}

QList<QByteArray> K2Unit::answer(const QByteArray& line)
{
    const QByteArray word = line.left(4);
    // A line ending in '?' is a query, so "CON:3?" reads strip 3 while "CON:3,1" sets it.
    const bool query = line.endsWith('?');
    if (line == "UID:") return {"UID:" + uid};
    if (line == "VER:") return {bootLoader ? QByteArray("BOOT:" + boot) : QByteArray("VER:" + firmware)};
    if (line == "SER:") return {"SER:" + serial};
    if (line == "BSV:") return {"BOOT:" + boot};
    if (line == "SRQ:1?") return {status1()};
    if (line == "SRQ:2?") return {status2()};
    // Factory settings, then the restart the panel asks for.
    if (line == "SFD:" || line == "RST:") return {"ACK:"};
    // In the boot loader only the lines above are answered; everything else gets no reply.
    if (bootLoader) return {};

    const QList<QByteArray> f = fields(line);
    auto bit = [](bool b) { return b ? '1' : '0'; };
    // Refusal matches the first three letters and is skipped for queries, so a refused word can
    // still be read.
    if (!query && refused.contains(line.left(3))) return {"NAK:"};
    // Channel words kept as text: the reply is the word, the id and the values.
    static const QByteArrayList textWords = {"MCH:", "RMA:", "RMB:", "TMR:", "GTB:", "FOL:"};
    if (textWords.contains(word)) {
        const int k = line.size() > 4 ? stripOf(line.at(4)) : -1;
        if (k < 0) return {"ERR:"};
        // The firmware check compares text byte by byte: "1.35" is refused, while "1.36" and
        // "2.00" pass.
        if (word == "FOL:" && firmware < "1.36") return {"NAK:"};
        Strip& st = strips[k];
        QByteArray& v = word == "MCH:" ? st.mch : word == "RMA:" ? st.rma : word == "RMB:" ? st.rmb
                      : word == "TMR:" ? st.tmr : word == "GTB:" ? st.gtb : st.fol;
        if (query) return {word + line.mid(4, 1) + ',' + v};
        // Field i+1 of the line goes to stored value i, and the loop stops at the shorter list, so
        // extra fields are dropped and missing ones are kept. Example: rma "0,0,0,0,0" with
        // "RMA:3,1,2,4,2" gives "1,0,4,0,0", because "2" keeps a flag but the mode at index 2
        // takes "4".
        QList<QByteArray> now = v.split(',');
        // RMA/RMB: start, stop, mode, telco, auto; "2" keeps a flag, the mode is always set.
        for (int i = 0; i < now.size() && i + 1 < f.size(); ++i) {
            const bool mode = (word == "RMA:" || word == "RMB:") && i == 2;
            if (mode || f.at(i + 1) == "0" || f.at(i + 1) == "1") now[i] = f.at(i + 1);
        }
        v = now.join(',');
        return {"ACK:"};
    }
    if (word == "GPI:") {
        // Pins are the digits '1'..'5'; any other character falls outside 0..4 and gets "ERR:".
        const int p = line.size() > 4 ? line.at(4) - '1' : -1;
        if (p < 0 || p > 4) return {"ERR:"};
        if (query) {
            QList<QByteArray> out;
            if (gpiWait) out << "Please Wait...";
            // The reply puts "00" in front of the stored table, which itself begins with its two
            // flag digits.
            out << "GPI:" + line.mid(4, 1) + ",00" + gpi[p];
            return out;
        }
        // The stored table is everything after "GPI:n,".
        if (line.size() != 88) return {"ERR:"};
        gpi[p] = line.mid(6);
        return {"ACK:"};
    }
    static const QByteArrayList systemWords = {"COL:", "MTR:", "DIM:", "OPM:", "OPS:", "EEP:"};
    if (systemWords.contains(word)) {
        QByteArray& v = word == "COL:" ? col : word == "MTR:" ? mtr : word == "DIM:" ? dim : word == "OPM:" ? opm
                      : word == "OPS:" ? ops : eep;
        // Only the EEP reply carries an extra ",0" after its stored value.
        if (query) return {word + v + (word == "EEP:" ? ",0" : "")};
        const QByteArray given = line.mid(4);
        if (word == "MTR:") {
            // MTR:<mode>,<intensity>: "2" keeps the mode, "8" the intensity.
            QList<QByteArray> now = v.split(','), in = given.split(',');
            if (in.size() > 0 && (in[0] == "0" || in[0] == "1")) now[0] = in[0];
            // Any intensity other than "8" replaces the stored one, even an empty text.
            if (in.size() > 1 && in[1] != "8") now[1] = in[1];
            v = now.join(',');
        } else if (word == "EEP:") {
            // Only "1,<c>" changes EEP, and only the single character after the comma is kept.
            // "0,..." or a shorter text is acknowledged but ignored.
            if (given.startsWith("1,") && given.size() >= 3) v = "1," + given.mid(2, 1);
        } else {
            // COL, DIM, OPM and OPS store the given text as it stands, without checks.
            v = given;
        }
        return {"ACK:"};
    }
    if (word == "CON:" || word == "PFL:" || word == "CHS:") {
        const int k = line.size() > 4 ? stripOf(line.at(4)) : -1;
        if (k < 0) return {"ERR:"};
        Strip& st = strips[k];
        const QByteArray head = word + line.mid(4, 1) + ',';
        if (word == "CON:") {
            if (query)
                return {head + bit(st.onA) + ',' + bit(st.onB) + ',' + digit(st.onModeA) + ',' + digit(st.onModeB)
                        + ',' + bit(st.onLock) + ',' + bit(st.forced)};
            // Field positions follow the query's order: 1 and 2 are On A and B, 3 and 4 the modes
            // (2 keeps), 5 the lock and 6 forced.
            setFlag(st.onA, f, 1);
            setFlag(st.onB, f, 2);
            setFlag(st.onLock, f, 5);
            setNumber(st.onModeA, f, 3, 2);
            setNumber(st.onModeB, f, 4, 2);
            bool forced = st.forced;
            setFlag(forced, f, 6);
            // Changing forced moves faderUp with it, so forcing on raises the fader and forcing
            // off lowers it. If forced is unchanged, the fader is left alone.
            if (forced != st.forced) {
                st.forced = forced;
                st.faderUp = forced;
            }
            return {"ACK:"};
        }
        if (word == "PFL:") {
            if (query)
                return {head + bit(st.pfl) + ',' + bit(st.pflCancel) + ',' + bit(st.pflTalk) + ',' + bit(st.pflLock)};
            setFlag(st.pfl, f, 1);
            setFlag(st.pflCancel, f, 2);
            setFlag(st.pflTalk, f, 3);
            setFlag(st.pflLock, f, 4);
            return {"ACK:"};
        }
        // CHS: the input (2 or 3 keeps it) and the button mode.
        const bool three = k == 2 || k == 3;
        if (query) return {head + digit(st.select) + ',' + digit(st.selectMode)};
        // Strips 3 and 4 keep their input on "3" and the rest keep it on "2". Their mode takes any
        // non-empty number, while the other strips accept only 0 or 1.
        setNumber(st.select, f, 1, three ? 3 : 2);
        if (three && f.size() > 2 && !f.at(2).isEmpty()) st.selectMode = f.at(2).toInt();
        if (!three && f.size() > 2 && (f.at(2) == "0" || f.at(2) == "1")) st.selectMode = f.at(2).toInt();
        return {"ACK:"};
    }
    if (word == "AUX:" || word == "MON:" || word == "ACP:") {
        // The number is a digit counted from '1'. AUX has two entries, while MON and ACP have five
        // each.
        const int n = line.size() > 4 ? line.at(4) - '1' : -1;
        Function* table = word == "AUX:" ? aux : word == "MON:" ? monitors : autoPfl;
        const int count = word == "AUX:" ? 2 : 5;
        if (n < 0 || n >= count) return {"ERR:"};
        Function& fn = table[n];
        const QByteArray head = word + line.mid(4, 1) + ',';
        if (query) {
            QByteArray r = head + bit(fn.on) + ',' + bit(fn.lock);
            // ACP's reply shows only two flags, yet a set still stores field 3 into third.
            if (word != "ACP:") r += QByteArray(",") + bit(fn.third);
            return {r};
        }
        setFlag(fn.on, f, 1);
        setFlag(fn.lock, f, 2);
        setFlag(fn.third, f, 3);
        return {"ACK:"};
    }
    if (word == "MFM:") {
        if (query) return {QByteArray("MFM:") + bit(meter.on) + ',' + bit(meter.lock)};
        // MFM and TBK carry no id, so an empty entry is put first to let setFlag read their first
        // value at index 1. For example, "MFM:1,0" becomes "", "1", "0".
        QList<QByteArray> all = {QByteArray("")};
        all += f;   // MFM has no number: its fields start at 0
        setFlag(meter.on, all, 1);
        setFlag(meter.lock, all, 2);
        return {"ACK:"};
    }
    if (word == "TBK:") {
        if (query) return {QByteArray("TBK:") + bit(talkback)};
        QList<QByteArray> all = {QByteArray("")};
        all += f;
        setFlag(talkback, all, 1);
        return {"ACK:"};
    }
    // Any other word gets "NAK:", including lower-case forms of known words, since the word is
    // matched exactly.
    return {"NAK:"};
}
