/*
 * Builds the text command lines the panel sends to the desk, and reads the desk's replies, without
 * any widget. Surface clicks and fader drags become lines such as "CON:<id>,...", and an empty
 * string means nothing is sent. A button press first yields a PopupRequest whose query goes out.
 * FillPopup then matches the reply against the pending kind and target, and turns its flag columns
 * into PopupRows; each row carries the set line that toggles the item and the query that refreshes
 * it. The rest unescapes aliases, checks the device-file serial, decides from the shared
 * BatchState load flags whether a head may go after a reply, and runs a tick-driven load watchdog.
 */
#include "panels/k2mixer/k2commands.h"

#include <QRegularExpression>

namespace k2 {

// ------------------------------------------------------------ surface commands

QString SendChannelOn(const CChannel& ch)
{
    // The toggled value goes into the field of the selected input, and the other input's field
    // carries 2. For Id "1", InputSelect 0 with OnState 0 gives "CON:1,1,2", and InputSelect 1
    // with OnState 1 gives "CON:1,2,0". An InputSelect of 3 or more sends nothing.
    const QString prefix = QStringLiteral("CON:") + ch.Id;
    if (ch.InputSelect >= 3) return QString();
    const bool first = ch.InputSelect == 0;
    const QString v = ch.OnState == 0 ? QStringLiteral("1") : QStringLiteral("0");
    return first ? prefix + QLatin1Char(',') + v + QStringLiteral(",2") : prefix + QStringLiteral(",2,") + v;
}

QString SendChannelPFL(const CChannel& ch)
{
    // Asks for the opposite of the present PFL state: PflOn 0 sends ",1", and any other value
    // sends ",0".
    return QStringLiteral("PFL:") + ch.Id + (ch.PflOn == 0 ? QStringLiteral(",1") : QStringLiteral(",0"));
}

// Sends the next input as the digit after "CHS:<id>,". Strips other than 3 and 4 flip between
// inputs 0 and 1. Strips 3 and 4 cycle 0, 1, 2, 0 when lineSelectState is 0; in states 1 and 2
// they alternate between 0 and the one other allowed input, which is 1 for state 1 and 2 for state
// 2. An unhandled InputSelect or state sends nothing.
QString SendChannelSelect(int strip, const CChannel& ch, int lineSelectState)
{
    const QString prefix = QStringLiteral("CHS:") + ch.Id + QLatin1Char(',');
    if (strip != 3 && strip != 4) {
        if (ch.InputSelect == 0) return prefix + QLatin1Char('1');
        if (ch.InputSelect == 1) return prefix + QLatin1Char('0');
        return QString();
    }
    switch (lineSelectState) {
    case 0:
        if (ch.InputSelect == 0) return prefix + QLatin1Char('1');
        if (ch.InputSelect == 1) return prefix + QLatin1Char('2');
        if (ch.InputSelect == 2) return prefix + QLatin1Char('0');
        return QString();
    case 1:
        return prefix + (ch.InputSelect == 0 ? QLatin1Char('1') : QLatin1Char('0'));
    case 2:
        return prefix + (ch.InputSelect == 0 ? QLatin1Char('2') : QLatin1Char('0'));
    default:
        return QString();
    }
}

// The word is chosen by b's position in GlobalButton, so words must keep the enum's order. An
// unlit button (0) sends the word plus "1", a lit one (1) sends the word plus "0", and any other
// lit value sends nothing; for example, the "TBK:" button lit gives "TBK:0". Switching either AUX
// source off is refused while any strip is locked.
QString GlobalClick(GlobalButton b, int lit, bool anyStripLocked)
{
    static const char* const words[gbCount] = {
        "AUX:1,", "AUX:2,", "MON:1,", "MON:2,", "MON:3,", "MON:4,", "MON:5,",
        "TBK:", "MFM:", "ACP:1,", "ACP:2,", "ACP:3,", "ACP:5,",
    };
    if (b < 0 || b >= gbCount) return QString();
    const QString word = QLatin1String(words[b]);
    if (lit == 0) return word + QLatin1Char('1');
    if (lit != 1) return QString();
    if ((b == gbAUX1Src || b == gbAUX2Src) && anyStripLocked) return QString();
    return word + QLatin1Char('0');
}

std::optional<int> FaderDragOver(int top, int y)
{
    // The grip offset is taken off so that the image's top follows the pointer: top 400 and y 30
    // give 408. A top outside kFaderUpTop..kFaderDownTop refuses the drop.
    const int newTop = top + y - kFaderGrip;
    if (newTop < kFaderUpTop || newTop > kFaderDownTop) return std::nullopt;
    return newTop;
}

// Snaps a released fader to one of its two rest tops. With a tag set, the fader goes down, clears
// its tag and sends the force line ending "0" only when its top is greater than 482 and faderState
// is 2; otherwise it goes back up and keeps its tag. With no tag, a top under 408 forces the fader
// up with tag 1 and a line ending "1". Any other release rests where faderState puts it, and
// nothing is sent.
FaderRelease FinishFaderDrag(const QString& id, int top, int tag, int faderState)
{
    const QString force = QStringLiteral("CON:") + id + QStringLiteral(",2,2,2,2,2,");
    if (tag != 0) {
        if (top > 482 && faderState == 2) return {kFaderDownTop, 0, force + QLatin1Char('0')};
        return {kFaderUpTop, tag, QString()};
    }
    if (top < 408) return {kFaderUpTop, 1, force + QLatin1Char('1')};
    return {faderState != 0 ? kFaderUpTop : kFaderDownTop, 0, QString()};
}

// ------------------------------------------------------------ popup

const char* PopupItemName(PopupItem item)
{
    static const char* const names[piCount] = {
        "MenuButtonOn", "MenuLockButton", "MenuCancelPFL", "MenuTalkbackEnable", "MenuPostLock", "MenuInterlock",
        "MenuChannelSelectA", "MenuChannelSelectB", "MenuChannelSelectC", "MenuMonLineSelect", "MenuStLineSelect",
        "MenuForceFader",
    };
    // An out-of-range item gives an empty name instead of indexing past the table, which follows
    // PopupItem's order.
    return item >= 0 && item < piCount ? names[item] : "";
}

QString PopupItemCaption(PopupItem item)
{
    // piCount has a case so that the switch covers the whole enum; it and any value outside the
    // enum fall through to an empty caption.
    switch (item) {
    case piButtonOn: return QStringLiteral("Button On");
    case piLockButton: return QStringLiteral("Lock Button");
    case piCancelPFL: return QStringLiteral("Cancel on Fader");
    case piTalkbackEnable: return QStringLiteral("Talkback Enabled");
    case piPostLock: return QStringLiteral("Post & Fader Lock");
    case piInterlock: return QStringLiteral("Interlocking");
    case piChannelSelectA: return QStringLiteral("Mic Input");
    case piChannelSelectB: return QStringLiteral("Stereo Cleanfeed Input");
    case piChannelSelectC: return QStringLiteral("Stereo Line Input");
    case piMonLineSelect: return QStringLiteral("Mono Line Disabled");
    case piStLineSelect: return QStringLiteral("Stereo Line Disabled");
    case piForceFader: return QStringLiteral("Force Fader Up");
    case piCount: break;
    }
    return QString();
}

PopupRequest StripPopupRequest(TPopupKind kind, int strip)
{
    // Each query is the strip's word with "?" in place of values, for example "PFL:<id>?", and has
    // no offset. Any other kind gives a request of kind pkNone.
    const QString id = StripId(strip);
    switch (kind) {
    case pkOn: return {pkOn, id, QStringLiteral("CON:") + id + QLatin1Char('?'), 0};
    case pkPfl: return {pkPfl, id, QStringLiteral("PFL:") + id + QLatin1Char('?'), 0};
    case pkSelect: return {pkSelect, id, QStringLiteral("CHS:") + id + QLatin1Char('?'), 0};
    default: return {};
    }
}

PopupRequest GlobalPopupRequest(GlobalButton b)
{
    // The target is the number that column 5 of the reply must match. It is empty for the meter
    // and talkback, whose replies FillPopup does not check. The ACP numbers skip 4.
    switch (b) {
    case gbAUX1Src: return {pkAux, QStringLiteral("1"), QStringLiteral("AUX:1?"), 0};
    case gbAUX2Src: return {pkAux, QStringLiteral("2"), QStringLiteral("AUX:2?"), 0};
    case gbMtrDisp: return {pkMeter, QString(), QStringLiteral("MFM:?"), -176};
    case gbMonPGM: return {pkMonitor, QStringLiteral("1"), QStringLiteral("MON:1?"), -144};
    case gbMonAUX1: return {pkMonitor, QStringLiteral("2"), QStringLiteral("MON:2?"), -144};
    case gbMonAUX2: return {pkMonitor, QStringLiteral("3"), QStringLiteral("MON:3?"), -144};
    case gbMonEXT1: return {pkMonitor, QStringLiteral("4"), QStringLiteral("MON:4?"), -144};
    case gbMonEXT2: return {pkMonitor, QStringLiteral("5"), QStringLiteral("MON:5?"), -144};
    case gbGuestTB: return {pkTalkback, QString(), QStringLiteral("TBK:?"), 0};
    case gbGuestAutoPFL: return {pkAutoPfl, QStringLiteral("1"), QStringLiteral("ACP:1?"), 0};
    case gbMonAutoPFL: return {pkAutoPfl, QStringLiteral("2"), QStringLiteral("ACP:2?"), 0};
    case gbPresAutoPFL: return {pkAutoPfl, QStringLiteral("3"), QStringLiteral("ACP:3?"), -144};
    case gbPresSplitPFL: return {pkAutoPfl, QStringLiteral("5"), QStringLiteral("ACP:5?"), -144};
    case gbCount: break;
    }
    return {};
}

namespace {
// An item whose tick is the flag at column; its set line asks for the
// opposite: prefix + "0" or "1" + suffix.
PopupRow flagRow(PopupItem item, const QString& line, int column, const QString& prefix, const QString& suffix,
                 const QString& query)
{
    const bool set = Flag(line, column);
    return {item, QString(), set, prefix + (set ? QLatin1Char('0') : QLatin1Char('1')) + suffix, query};
}

bool sameNumber(const QString& a, const QString& b)
{
    // Compares as integers, so "1" and "01" match. Text that does not parse never matches, not
    // even itself.
    bool okA = false, okB = false;
    const int x = a.toInt(&okA);
    const int y = b.toInt(&okB);
    return okA && okB && x == y;
}

std::pair<QString, QString> selectCaptions(const QString& id)
{
    // These are text comparisons, not numeric ones, so ids are ordered character by character; "3"
    // sorts before "5" and gets the mic and mono line pair.
    if (id < QLatin1String("5")) return {QStringLiteral("Mic Input"), QStringLiteral("Mono Line Input")};
    if (id == QLatin1String("5")) return {QStringLiteral("Mic Input"), QStringLiteral("Telco Input")};
    if (id == QLatin1String("6")) return {QStringLiteral("Stereo Line Input"), QStringLiteral("Stereo Cleanfeed Input")};
    if (id < QLatin1String("9")) return {QStringLiteral("Stereo Line Input 1"), QStringLiteral("Stereo Line Input 2")};
    return {QStringLiteral("Stereo Line Input 1"), QStringLiteral("Digital Stereo Input 2")};
}
} // namespace

std::optional<PopupFill> FillPopup(TPopupKind kind, const QString& target, const QString& line,
                                   const CChannel& record)
{
    // Indexed by kind, so the list follows TPopupKind from pkNone. Only the select word carries
    // its colon.
    static const char* const words[] = {"", "CON", "PFL", "CHS:", "AUX", "MFM", "MON", "TBK", "ACP"};
    if (kind <= pkNone || kind > pkAutoPfl) return std::nullopt;
    // An acknowledgement line is never taken as a popup reply, and the line must carry the pending
    // kind's word.
    if (line.contains(QLatin1String("ACK:")) || !line.contains(QLatin1String(words[kind]))) return std::nullopt;
    // Column 5 holds the number the reply is for. AUX compares it numerically, meter and talkback
    // replies are not checked, and the other kinds need the exact text of target.
    const QString col5 = line.mid(4, 1);
    if (kind == pkAux) {
        if (!sameNumber(col5, target)) return std::nullopt;
    } else if (kind != pkMeter && kind != pkTalkback) {
        if (col5 != target) return std::nullopt;
    }

    const QString& id = target;
    const QString& n = target;
    PopupFill fill;
    QList<PopupRow>& rows = fill.rows;
    switch (kind) {
    case pkOn: {
        const QString q = QStringLiteral("CON:") + id + QLatin1Char('?');
        const QString p = QStringLiteral("CON:") + id + QLatin1Char(',');
        // The On item reads the flag of the selected input, and its set line writes the opposite
        // value into that input's field. For target "1" with input 0 selected and the flag at
        // column 7 set, the row is ticked and sets "CON:1,0,2". With another input selected,
        // column 9 is read and the line is, for example, "CON:1,2,0".
        if (record.InputSelect == 0) rows << flagRow(piButtonOn, line, 7, p, QStringLiteral(",2"), q);
        else rows << flagRow(piButtonOn, line, 9, p + QStringLiteral("2,"), QString(), q);
        rows << flagRow(piLockButton, line, 15, p + QStringLiteral("2,2,2,2,"), QStringLiteral(",2"), q);
        break;
    }
    case pkPfl: {
        const QString q = QStringLiteral("PFL:") + id + QLatin1Char('?');
        const QString p = QStringLiteral("PFL:") + id + QLatin1Char(',');
        rows << flagRow(piButtonOn, line, 7, p, QString(), q);
        rows << flagRow(piLockButton, line, 13, p + QStringLiteral("2,2,2,"), QString(), q);
        rows << flagRow(piCancelPFL, line, 9, p + QStringLiteral("2,"), QStringLiteral(",2,2"), q);
        // Only targets "5" and "6" get the talkback item.
        if (id == QLatin1String("5") || id == QLatin1String("6"))
            rows << flagRow(piTalkbackEnable, line, 11, p + QStringLiteral("2,2,"), QStringLiteral(",2"), q);
        break;
    }
    case pkSelect: {
        const QString q = QStringLiteral("CHS:") + id + QLatin1Char('?');
        const QString p = QStringLiteral("CHS:") + id + QLatin1Char(',');
        // s is the selected input. The input rows act as radio choices: each is ticked when s
        // equals its index, and each sets that index.
        const int s = Digit(line, 7);
        const auto [captionA, captionB] = selectCaptions(id);
        rows << PopupRow{piChannelSelectA, captionA, s == 0, p + QLatin1Char('0'), q};
        rows << PopupRow{piChannelSelectB, captionB, s == 1, p + QLatin1Char('1'), q};
        const bool threeInputs = id == QLatin1String("3") || id == QLatin1String("4");
        if (threeInputs) {
            rows << PopupRow{piChannelSelectC, QString(), s == 2, p + QLatin1Char('2'), q};
            const int m = Digit(line, 9);
            // Column 9 holds the line-select mode. A 2 ticks the mono item and gives state 2, a 3
            // ticks the stereo item and gives state 1, and anything else gives state 0. Each
            // item's set line writes 3 and its mode to disable that line, or "3,0" when it is
            // already ticked; for example, unticked mono on strip 3 sets "CHS:3,3,2".
            fill.lineSelectState = m == 2 ? 2 : m == 3 ? 1 : 0;
            rows << PopupRow{piMonLineSelect, QString(), m == 2,
                             p + (m == 2 ? QStringLiteral("3,0") : QStringLiteral("3,2")), q};
            rows << PopupRow{piStLineSelect, QString(), m == 3,
                             p + (m == 3 ? QStringLiteral("3,0") : QStringLiteral("3,3")), q};
        }
        // The field before the lock value carries 3 on strips 3 and 4 and 2 on the others, the
        // same layout SaveButtonLockCommands writes.
        const bool locked = line.mid(8, 1) == QLatin1String("1");
        rows << PopupRow{piLockButton, QString(), locked,
                         p + (threeInputs ? QStringLiteral("3,") : QStringLiteral("2,"))
                             + (locked ? QLatin1Char('0') : QLatin1Char('1')),
                         q};
        break;
    }
    case pkAux: {
        const QString q = QStringLiteral("AUX:") + n + QLatin1Char('?');
        const QString p = QStringLiteral("AUX:") + n + QLatin1Char(',');
        rows << flagRow(piLockButton, line, 9, p + QStringLiteral("2,"), QStringLiteral(",2"), q);
        rows << flagRow(piButtonOn, line, 7, p, QString(), q);
        rows << flagRow(piPostLock, line, 11, p + QStringLiteral("2,2,"), QString(), q);
        break;
    }
    case pkMeter: {
        const QString q = QStringLiteral("MFM:?");
        rows << flagRow(piButtonOn, line, 5, QStringLiteral("MFM:"), QString(), q);
        PopupRow lock = flagRow(piLockButton, line, 7, QStringLiteral("MFM:2,"), QString(), q);
        // Only this row takes a caption from PopupItemCaption. The other flag rows leave their
        // caption empty and keep the item's own.
        lock.caption = PopupItemCaption(piLockButton);
        rows << lock;
        break;
    }
    case pkMonitor: {
        const QString q = QStringLiteral("MON:") + n + QLatin1Char('?');
        const QString p = QStringLiteral("MON:") + n + QLatin1Char(',');
        rows << flagRow(piButtonOn, line, 7, p, QString(), q);
        rows << flagRow(piLockButton, line, 9, p + QStringLiteral("2,"), QStringLiteral(",2"), q);
        rows << flagRow(piInterlock, line, 11, p + QStringLiteral("2,2,"), QString(), q);
        break;
    }
    case pkTalkback:
        rows << flagRow(piButtonOn, line, 5, QStringLiteral("TBK:"), QString(), QStringLiteral("TBK:?"));
        break;
    case pkAutoPfl: {
        const QString q = QStringLiteral("ACP:") + n + QLatin1Char('?');
        const QString p = QStringLiteral("ACP:") + n + QLatin1Char(',');
        rows << flagRow(piButtonOn, line, 7, p, QString(), q);
        rows << flagRow(piLockButton, line, 9, p + QStringLiteral("2,"), QString(), q);
        break;
    }
    default:
        return std::nullopt;
    }
    return fill;
}

QString ForceFaderCommand(const QString& id, bool ticked)
{
    // ticked means the force is already on, so the item asks for the opposite; id "2" unticked
    // gives "CON:2,2,2,2,2,2,1", the same line FinishFaderDrag sends when it forces a fader up.
    return QStringLiteral("CON:") + id + QStringLiteral(",2,2,2,2,2,") + (ticked ? QLatin1Char('0') : QLatin1Char('1'));
}

QString NormaliseChsReply(const QString& line)
{
    const QString col5 = line.mid(4, 1);
    // Strips 3 and 4 keep their "3". A line too short to have a character at index 8 is returned
    // as it is. For example, "CHS:1,0,3" becomes "CHS:1,0,0".
    if (col5 == QLatin1String("3") || col5 == QLatin1String("4") || line.mid(8, 1) != QLatin1String("3")) return line;
    QString out = line;
    out[8] = QLatin1Char('0');
    return out;
}

// ------------------------------------------------------------ device file

QString UnescapeAlias(const QString& v)
{
    // Only the first escaped CR and the first escaped LF are turned back, in whichever order they
    // appear. Both pairs start with a backslash, so they cannot overlap and b - a - 2 is never
    // negative. HandleAliasReturn writes the forms this reverses.
    const int a = v.indexOf(QLatin1String("\\r"));
    const int b = v.indexOf(QLatin1String("\\n"));
    if (a < 0 && b < 0) return v;
    if (b < 0) return v.left(a) + QLatin1Char('\r') + v.mid(a + 2);
    if (a < 0) return v.left(b) + QLatin1Char('\n') + v.mid(b + 2);
    if (a < b) return v.left(a) + QLatin1Char('\r') + v.mid(a + 2, b - a - 2) + QLatin1Char('\n') + v.mid(b + 2);
    return v.left(b) + QLatin1Char('\n') + v.mid(b + 2, a - b - 2) + QLatin1Char('\r') + v.mid(a + 2);
}

bool SerialNamesDeviceFile(const QString& serial)
{
    // The pattern is anchored at both ends, so an empty serial, one of eight characters, or one
    // with any punctuation fails.
    static const QRegularExpression ok(QStringLiteral("^[0-9A-Za-z]{1,7}$"));
    return ok.match(serial).hasMatch();
}

// ------------------------------------------------------------ link rules

QString SystemBatch()
{
    // The batch starts with "BSV:" and ends with "MFM:?". A reply to that last query sets
    // SystemBatchDone in K2Config::Parse, which CheckBatchComplete waits for.
    return QStringLiteral("BSV:\rAUX:1?\rAUX:2?\rMON:1?\rMON:2?\rMON:3?\rMON:4?\rMON:5?\rACP:1?\rACP:2?\rACP:3?\rACP:5?\rMFM:?");
}

bool CheckBatchComplete(BatchState& st, const QString& head)
{
    // The system batch is recognised only by its exact text.
    if (st.SystemPageLoading && head == SystemBatch()) return st.SystemBatchDone;
    // During a save, batches 1 to 6 go out one at a time. The head is held until Parse flags the
    // current batch done; then the index advances, and 6 wraps to 0.
    if (st.ConfigSaving && st.SaveBatchIndex >= 1 && st.SaveBatchIndex <= 6) {
        if (!st.SaveBatchDone[st.SaveBatchIndex]) return false;
        st.SaveBatchIndex = st.SaveBatchIndex == 6 ? 0 : st.SaveBatchIndex + 1;
        return true;
    }
    if (!st.ChannelPageLoading) return true;
    // A channel page's head is recognised by its opening "CHS:<id>?\rPFL:<id>?\r", which is how
    // ChannelQueryEntry begins. It is held until a GTB reply sets ChannelBatchDone. A head that
    // matches no rule may always go.
    for (int strip = 1; strip <= kStrips; ++strip) {
        const QString id = StripId(strip);
        if (head.contains(QStringLiteral("CHS:") + id + QStringLiteral("?\rPFL:") + id + QStringLiteral("?\r")))
            return st.ChannelBatchDone;
    }
    return true;
}

LoadWatchdog::Step LoadWatchdog::tick()
{
    // At 100 per tick, a round lasts 50 ticks. The first two timeouts, at retries 1 and 2, ask for
    // a requery.
    m_count += 100;
    if (m_count < 5000) return Waiting;
    m_count = 0;
    ++m_retries;
    // The third time round the load is given up, without another round of
    // queries that nobody would wait for.
    return m_retries >= 3 ? GiveUp : Requery;
}

} // namespace k2
