/*
 * Turns the desk's configuration into files and commands, and back. The kWords table gives each
 * three-letter word its file keys, how much of a reply is stored, its popup kind, how many replies
 * a full save needs and how long a stored value may be; keysOf, the file writer and reader, the
 * file check and the load steps all follow it. During a save, the batches from SaveBatchEntry go
 * out, and K2Config::Parse stores each reply under its key, counts newly filled keys in Counts and
 * flags batch ends in the shared BatchState; SaveCounts::complete decides when enough has arrived.
 * Parse also updates the open channel's Conf and the system Sys from the same replies. A loaded
 * file is checked by CheckConfigFile and then sent in the steps of LoadStepEntry, and the rest
 * builds setup-page commands, GPIO lines with the GPI ini file's options, and firmware and
 * serial-number lines.
 */
#include "panels/k2mixer/k2config.h"

#include <QFileInfo>

#include <array>

namespace k2 {

// ------------------------------------------------------------ values

QString BoolText(int value) { return QString::number(quint8(value)); }

QString HandleAliasReturn(const QString& alias)
{
    QString out = alias;
    // Only the first CR and the first LF are escaped, into the two-character forms that
    // UnescapeAlias turns back. The LF is searched for after the CR is replaced, because that
    // replacement lengthens the text by one.
    const int cr = out.indexOf(QLatin1Char('\r'));
    if (cr >= 0) out.replace(cr, 1, QStringLiteral("\\r"));
    const int lf = out.indexOf(QLatin1Char('\n'));
    if (lf >= 0) out.replace(lf, 1, QStringLiteral("\\n"));
    return out;
}

bool AliasLineBreaksOk(const QString& alias)
{
    QString t = alias;
    // A CR LF pair counts as one break and a lone CR as one break. Text with one CR LF passes;
    // text with an LF and a separate CR holds two breaks and fails.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.count(QLatin1Char('\n')) <= 1;
}

namespace {
// Row i is the five-character code of button intensity level i. DecodeIntensityLevel and
// ButtonIntensityCommand both index it.
const char* const kIntensityCodes[5] = {"35512", "57624", "7A936", "9CA38", "BFC4A"};

int hexDigit(QChar c)
{
    // Any character that is not an ASCII hex digit yields 0: toInt reports a failure as 0, and
    // non-ASCII characters are forced to 0.
    const int v = QString(c).toInt(nullptr, 16);
    return c.isLetterOrNumber() && c.unicode() < 128 ? v : 0;
}
} // namespace

int DecodeIntensityLevel(const QString& code)
{
    int d[5];
    // A code shorter than five characters is padded with 0 digits. It is compared digit by digit
    // with the rows of levels 4, 3, 1 and 0, so letter case does not matter. A code that matches
    // none of them, including the level 2 row itself, gives 2.
    for (int i = 0; i < 5; ++i) d[i] = i < code.size() ? hexDigit(code.at(i)) : 0;
    for (int level : {4, 3, 1, 0}) {
        const QString row = QLatin1String(kIntensityCodes[level]);
        bool same = true;
        for (int i = 0; i < 5; ++i) same = same && d[i] == hexDigit(row.at(i));
        if (same) return level;
    }
    return 2;
}

QString ButtonIntensityCommand(int level)
{
    // Levels outside 0..4 send nothing. Otherwise each character of the level's row becomes its
    // own field, so d1..d5 give "COL:d1,d2,d3,d4,d5"; Parse reads that layout back from columns 5
    // to 13.
    if (level < 0 || level > 4) return QString();
    const QString c = QLatin1String(kIntensityCodes[level]);
    QStringList parts;
    for (QChar ch : c) parts << QString(ch);
    return QStringLiteral("COL:") + parts.join(QLatin1Char(','));
}

// ------------------------------------------------------------ the table

namespace {
// Holds one rule per ConfWord. search is the text Parse looks for in a reply, and only CHS
// includes its colon there.
struct WordRule {
    const char* name;
    const char* search;
    int keep;          // characters written to the file, 0 the whole line
    TPopupKind popup;
    int needed;        // lines of a complete save
    int maxLength;     // longest value a configuration file may hold
    bool numbered;     // key = word + column 5
};

// Indexed by ConfWord, so the rows must stay in the enum's order. needed is 10 for the per-strip
// words, the number of keys for AUX, MON, ACP and GPI, and 1 for single-key words.
const WordRule kWords[cwCount] = {
    {"CHS", "CHS:", 0, pkSelect, 10, 9, true},
    {"PFL", "PFL", 0, pkPfl, 10, 13, true},
    {"CON", "CON", 17, pkOn, 10, 17, true},
    {"MCH", "MCH", 0, pkNone, 10, 9, true},
    {"RMA", "RMA", 15, pkNone, 10, 15, true},
    {"RMB", "RMB", 15, pkNone, 10, 15, true},
    {"TMR", "TMR", 0, pkNone, 10, 13, true},
    {"GTB", "GTB", 0, pkNone, 10, 9, true},
    {"FOL", "FOL", 0, pkNone, 10, 9, true},
    {"AUX", "AUX", 0, pkAux, 2, 11, true},
    {"MON", "MON", 15, pkMonitor, 5, 15, true},
    {"ACP", "ACP", 0, pkAutoPfl, 4, 9, true},
    {"MFM", "MFM", 0, pkMeter, 1, 7, false},
    {"TBK", "TBK", 0, pkTalkback, 1, 15, false},
    {"COL", "COL", 0, pkNone, 1, 13, false},
    {"MTR", "MTR", 0, pkNone, 1, 7, false},
    {"DIM", "DIM", 5, pkNone, 1, 5, false},
    {"OPM", "OPM", 5, pkNone, 1, 5, false},
    {"OPS", "OPS", 0, pkNone, 1, 5, false},
    {"EEP", "EEP", 7, pkNone, 1, 7, false},
    {"GPI", "GPI", 0, pkNone, 5, 90, true},
};

// The keys a complete file holds for a word, in their order.
QStringList makeKeysOf(ConfWord w)
{
    const QString name = QLatin1String(kWords[w].name);
    QStringList ids;
    // AUX, MON, ACP and GPI have fixed numbers, and ACP skips 4. Other numbered words get one key
    // per strip, and unnumbered words get a single key equal to the word. For example, cwAUX gives
    // AUX1 and AUX2, and cwMFM gives MFM.
    switch (w) {
    case cwAUX: ids = {QStringLiteral("1"), QStringLiteral("2")}; break;
    case cwMON: ids = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}; break;
    case cwACP: ids = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}; break;
    case cwGPI: ids = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}; break;
    default:
        if (kWords[w].numbered)
            for (int s = 1; s <= kStrips; ++s) ids << StripId(s);
        else
            return {name};
    }
    QStringList keys;
    for (const QString& id : ids) keys << name + id;
    return keys;
}

// The lists are made once: a file's check and load go through them for
// every key.
const QStringList& keysOf(ConfWord w)
{
    // Built once, on first use, by the lambda. A function-local static is initialised only once,
    // even with concurrent first callers.
    static const std::array<QStringList, cwCount> keys = [] {
        std::array<QStringList, cwCount> all;
        for (int w = 0; w < cwCount; ++w) all[size_t(w)] = makeKeysOf(ConfWord(w));
        return all;
    }();
    return keys[size_t(w)];
}

// The order of sections in a written file.
const ConfWord kFileOrder[] = {cwCHS, cwPFL, cwCON, cwRMA, cwRMB, cwMCH, cwTMR, cwGTB, cwFOL, cwAUX, cwMON,
                               cwACP, cwGPI, cwMFM, cwTBK, cwCOL, cwMTR, cwDIM, cwOPM, cwOPS, cwEEP};

bool isHexOrComma(QChar c)
{
    // Hex letters are accepted in both cases.
    return c == QLatin1Char(',') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}
} // namespace

QString WordName(ConfWord w) { return w >= 0 && w < cwCount ? QLatin1String(kWords[w].name) : QString(); }

std::optional<ConfWord> WordOf(const QString& name)
{
    // The match is exact and case-sensitive, unlike the key match in fromDocument.
    for (int i = 0; i < cwCount; ++i)
        if (name == QLatin1String(kWords[i].name)) return ConfWord(i);
    return std::nullopt;
}

bool CChannelConf::complete() const
{
    // A channel's configuration is complete only when every word has marked Received.
    for (bool r : Received)
        if (!r) return false;
    return true;
}

const char* SysLockCheckName(SysLock lock)
{
    static const char* const names[slCount] = {
        "AUX1LockCheck", "AUX2LockCheck", "MFMLockCheck", "MonPGMLockCheck", "MonAUX1LockCheck", "MonAUX2LockCheck",
        "MonEXT1LockCheck", "MonEXT2LockCheck", "GuestPFLLockCheck", "MonPFLLockCheck", "PresPFLLockCheck",
        "SplitPFLLockCheck",
    };
    return lock >= 0 && lock < slCount ? names[lock] : "";
}

QByteArray K2ConfigData::bytes() const
{
    IniDocument doc;
    // Sections are written in kFileOrder and keys in keysOf order, whatever order they were set
    // in. Keys outside the table and missing sections are left out.
    for (ConfWord w : kFileOrder) {
        const QString section = WordName(w);
        const auto it = m_values.constFind(section);
        if (it == m_values.constEnd()) continue;
        for (const QString& key : keysOf(w))
            if (it->contains(key)) doc.WriteString(section, key, it->value(key));
    }
    return doc.bytes();
}

K2ConfigData K2ConfigData::fromDocument(const IniDocument& doc)
{
    // One pass over each word's section: the first line of a key counts, as
    // a lookup of that key would find it, and keys outside the table are
    // left out.
    K2ConfigData d;
    for (ConfWord w : kFileOrder) {
        const QString section = WordName(w);
        const QStringList& keys = keysOf(w);
        for (const QString& line : doc.ReadSectionValues(section)) {
            // The value is everything after the first '=', so it may itself contain '='.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QStringView name = QStringView(line).left(eq);
            for (const QString& key : keys)
                if (name.compare(key, Qt::CaseInsensitive) == 0) {
                    d.set(section, key, line.mid(eq + 1));
                    break;
                }
        }
    }
    return d;
}

bool SaveCounts::complete(bool faderInterlock) const
{
    for (int w = 0; w < cwCount; ++w) {
        // FOL is skipped unless fader interlock is on, since SaveBatchEntry queries FOL only then.
        if (w == cwFOL && !faderInterlock) continue;
        if (Count[w] < kWords[w].needed) return false;
    }
    return true;
}

std::optional<QString> FileValue(ConfWord word, const QString& line)
{
    if (word == cwEEP) {
        // Only a reply longer than its seven characters is kept; the CR the
        // desk expects after it is added back when the file is loaded.
        if (line.size() <= 7) return std::nullopt;
        return line.left(7);
    }
    // keep cuts a reply to its stored length: a CON reply keeps 17 characters and a DIM reply 5,
    // while 0 stores the whole line.
    const int keep = kWords[word].keep;
    return keep > 0 ? line.left(keep) : line;
}

ParseEffect K2Config::Parse(ConfWord word, const QString& input, BatchState& batch)
{
    ParseEffect fx;
    const WordRule& rule = kWords[word];
    // An acknowledgement is accepted and flagged, but changes no state.
    if (input.contains(QLatin1String("ACK:"))) {
        fx.accepted = fx.ack = true;
        return fx;
    }
    // A GPI progress line is not accepted.
    if (word == cwGPI && input.contains(QLatin1String("Please Wait..."))) return fx;
    if (!input.contains(QLatin1String(rule.search))) return fx;
    fx.accepted = true;
    fx.popup = rule.popup;
    // CHS replies are normalised before anything reads them, so the file and Conf see the same
    // text.
    const QString line = word == cwCHS ? NormaliseChsReply(input) : input;
    fx.line = line;
    const QString col5 = line.mid(4, 1);
    // mine means the reply's column 5 names the channel whose configuration is open. Only such
    // replies update Conf.
    const bool mine = col5 == ConfigChannel && !ConfigChannel.isEmpty();

    // The configuration file: every reply of a save, under its word and key.
    if (ConfigSaving) {
        const QString section = WordName(word);
        // For numbered words the key is the word plus column 5, so a "MON:3,..." reply goes under
        // MON3 in section MON. A key outside the table is not stored.
        const QString key = rule.numbered ? section + col5 : section;
        const bool known = keysOf(word).contains(key);
        // A word's count rises only when its key goes from empty to filled, so a repeated reply is
        // counted once. EEP is counted on its first reply, even one too short to be stored.
        const bool fresh = known && File.value(section, key).isEmpty();
        if (const std::optional<QString> v = FileValue(word, line); v && known) File.set(section, key, *v);
        if (word == cwEEP) {
            if (Counts.Count[cwEEP] == 0) Counts.Count[cwEEP] = 1;
        } else if (fresh && !File.value(section, key).isEmpty()) {
            ++Counts.Count[word];
        }
        // An OPM reply whose column 5 is not "1" counts OPS as received, so the save's
        // completeness does not wait for an OPS reply.
        if (word == cwOPM && col5 != QLatin1String("1") && Counts.Count[cwOPS] == 0) Counts.Count[cwOPS] = 1;
        // GPI replies only feed the file.
        if (word == cwGPI) return fx;
    }

    // n is the number in column 5, which the system words use.
    const int n = Digit(line, 5);
    switch (word) {
    case cwCHS:
        if (mine) {
            const bool three = ConfigChannel == QLatin1String("3") || ConfigChannel == QLatin1String("4");
            // Strips 3 and 4 keep the lock digit as read, and other strips reduce it to 1 or 0.
            Conf.ChannelSelectLock = three ? Digit(line, 9) : (Digit(line, 9) == 1 ? 1 : 0);
            Conf.Received[cmCHS] = true;
        }
        break;
    case cwPFL:
        if (mine) {
            Conf.PflCancelOnFader = quint8(Flag(line, 9));
            Conf.PflTalkback = quint8(Flag(line, 11));
            Conf.PflButtonLock = quint8(Flag(line, 13));
            Conf.Received[cmPFL] = true;
        }
        // A PFL reply with "A" in column 5 marks save batch 1 done. RMA, MCH and GTB do the same
        // for batches 2, 3 and 4, and FOL for batch 6, each being the word its batch ends with.
        if (col5 == QLatin1String("A")) batch.SaveBatchDone[1] = true;
        break;
    case cwCON:
        if (mine) {
            Conf.Input[0].OnButtonMode = quint8(Flag(line, 11));
            Conf.Input[1].OnButtonMode = quint8(Flag(line, 13));
            Conf.OnButtonLock = quint8(Flag(line, 15));
            Conf.Received[cmCON] = true;
        }
        break;
    case cwMCH:
        if (mine) {
            Conf.MonitorMute[0] = quint8(Flag(line, 7));
            Conf.MonitorMute[1] = quint8(Flag(line, 9));
            Conf.Received[cmMCH] = true;
        }
        if (col5 == QLatin1String("A")) batch.SaveBatchDone[3] = true;
        break;
    case cwRMA:
    case cwRMB: {
        if (mine) {
            RemoteInput& r = Conf.Input[word == cwRMA ? 0 : 1];
            r.StartFunction = quint8(Flag(line, 7));
            r.StopFunction = quint8(Flag(line, 9));
            r.RemoteMode = Digit(line, 11);
            r.TelcoTally = quint8(Flag(line, 13));
            r.AutoTally = quint8(Flag(line, 15));
            Conf.Received[word == cwRMA ? cmRMA : cmRMB] = true;
        }
        if (word == cwRMA && col5 == QLatin1String("A")) batch.SaveBatchDone[2] = true;
        break;
    }
    case cwTMR:
        if (mine) {
            Conf.Input[0].Timer1 = quint8(Flag(line, 7));
            Conf.Input[1].Timer1 = quint8(Flag(line, 9));
            Conf.Input[0].Timer2 = quint8(Flag(line, 11));
            Conf.Input[1].Timer2 = quint8(Flag(line, 13));
            Conf.Received[cmTMR] = true;
        }
        break;
    case cwGTB:
        if (mine) {
            Conf.GlobalTalkback[0] = quint8(Flag(line, 7));
            Conf.GlobalTalkback[1] = quint8(Flag(line, 9));
            Conf.Received[cmGTB] = true;
        }
        // Any GTB reply ends a channel page load, because GTB is the last query of
        // ChannelQueryEntry.
        batch.ChannelBatchDone = true;
        if (col5 == QLatin1String("A")) batch.SaveBatchDone[4] = true;
        break;
    case cwFOL:
        if (mine) {
            Conf.FaderInterlock[0] = quint8(Flag(line, 7));
            Conf.FaderInterlock[1] = quint8(Flag(line, 9));
            Conf.Received[cmFOL] = true;
        }
        if (col5 == QLatin1String("A")) batch.SaveBatchDone[6] = true;
        break;
    case cwAUX:
        if (n == 1 || n == 2) {
            fx.number = n;
            // AUX n sets lock slAUX1 or slAUX2 from column 9, and mark 1 + n, which is 2 or 3.
            fx.lock = n == 1 ? slAUX1 : slAUX2;
            fx.lockChanged = true;
            Sys.Locks[fx.lock] = Flag(line, 9);
            Sys.Marks[1 + n] = true;
        }
        break;
    case cwMON:
        if (n >= 1 && n <= 5) {
            fx.number = n;
            // MON 1..5 map onto the locks from slMonPGM on and onto marks 4 to 8; for example,
            // MON:3 gives lock slMonPGM + 2 and mark 6.
            fx.lock = SysLock(slMonPGM + n - 1);
            fx.lockChanged = true;
            Sys.Locks[fx.lock] = Flag(line, 9);
            Sys.Marks[3 + n] = true;
        }
        break;
    case cwACP: {
        // ACP numbers 1, 2, 3 and 5 map to indexes 0..3, to the locks from slGuestPFL on, and to
        // marks 9 to 12. Any other number updates nothing.
        const int index = n == 1 ? 0 : n == 2 ? 1 : n == 3 ? 2 : n == 5 ? 3 : -1;
        if (index >= 0) {
            fx.number = n;
            fx.lock = SysLock(slGuestPFL + index);
            fx.lockChanged = true;
            Sys.Locks[fx.lock] = Flag(line, 9);
            Sys.Marks[9 + index] = true;
        }
        // Without fader interlock, batch 6 has no FOL queries and ends with ACP:5, so that reply
        // ends the batch.
        if (n == 5 && !FaderInterlock) batch.SaveBatchDone[6] = true;
        break;
    }
    case cwMFM:
        fx.lock = slMFM;
        fx.lockChanged = true;
        Sys.Locks[slMFM] = Flag(line, 7);
        Sys.Marks[13] = true;
        // "MFM:?" is the last query of SystemBatch, so its reply ends the system page load.
        batch.SystemBatchDone = true;
        break;
    case cwCOL: {
        QString code;
        // Takes every other character from column 5, the digits of "COL:d,d,d,d,d", and pads a
        // missing one with '0'.
        for (int c : {5, 7, 9, 11, 13}) code += line.mid(c - 1, 1).leftJustified(1, QLatin1Char('0'));
        Sys.ButtonIntensity = DecodeIntensityLevel(code);
        fx.intensityRead = true;
        break;
    }
    case cwMTR:
        Sys.MeterPPM = Flag(line, 5);
        Sys.MeterIntensity = Digit(line, 7);
        fx.meterRead = true;
        break;
    case cwDIM:
        Sys.MonitorDim = Flag(line, 5);
        fx.dimRead = true;
        break;
    case cwEEP:
        // EEP is the last query of save batch 5.
        batch.SaveBatchDone[5] = true;
        break;
    case cwTBK:
    case cwOPM:
    case cwOPS:
    case cwGPI:
    case cwCount:
        break;
    }
    return fx;
}

// ------------------------------------------------------------ page commands

QStringList SaveAuxCommands(bool aux1, bool aux2)
{
    // Each flag goes into the third value field; aux1 true gives "AUX:1,2,2,1".
    return {QStringLiteral("AUX:1,2,2,") + BoolText(aux1), QStringLiteral("AUX:2,2,2,") + BoolText(aux2)};
}

// The slider holds levels as negative positions, so position -3 sends "MTR:2,3".
QString SaveMeterIntensityCommand(int trackPosition) { return QStringLiteral("MTR:2,") + QString::number(-trackPosition); }

// Uses the same negation; a position outside -4..0 sends nothing.
QString SaveButtonIntensityCommand(int trackPosition) { return ButtonIntensityCommand(-trackPosition); }

QStringList SaveDigitalOutputCommands(int syncIndex, int rateIndex)
{
    // A negative sync index sends nothing. OPS follows only for sync index 0 and a rate index
    // 0..4, mapped through codes; rate index 3 gives "OPS:5".
    if (syncIndex < 0) return {};
    QStringList out{QStringLiteral("OPM:") + QString::number(syncIndex)};
    if (syncIndex == 0 && rateIndex >= 0 && rateIndex <= 4) {
        static const int codes[5] = {0, 1, 2, 5, 6};
        out << QStringLiteral("OPS:") + QString::number(codes[rateIndex]);
    }
    return out;
}

QString SaveTalkbackCommand(int guestIndex, int sourceIndex, int routeIndex)
{
    // Index 0 gives the first digit, 1 the second, and anything else 2. Guest 0, source 1 and
    // route 5 give "TBK:2,1,1,2".
    const auto code = [](int index, const char* first, const char* second) {
        return index == 0 ? QLatin1String(first) : index == 1 ? QLatin1String(second) : QLatin1String("2");
    };
    return QStringLiteral("TBK:2,") + code(guestIndex, "1", "0") + QLatin1Char(',') + code(sourceIndex, "0", "1")
           + QLatin1Char(',') + code(routeIndex, "0", "1");
}

QString SaveSetupCommand(bool autoSave) { return QStringLiteral("EEP:1,") + BoolText(autoSave); }

QString SaveMeterModeCommand(int index)
{
    // A negative index sends nothing, and so does a negative index in SaveMonMuteCommand.
    return index < 0 ? QString() : QStringLiteral("MTR:") + QString::number(index) + QStringLiteral(",8");
}

QString SaveMonMuteCommand(int index) { return index < 0 ? QString() : QStringLiteral("DIM:") + QString::number(index); }

QString SaveMonitorSetupCommand(int source, bool interlock)
{
    // Sources 0..4 become MON numbers 1..5; source 2 with interlock gives "MON:3,2,2,1".
    if (source < 0 || source > 4) return QString();
    return QStringLiteral("MON:") + QString::number(source + 1) + QStringLiteral(",2,2,") + BoolText(interlock);
}

QString SysLockEntry(const bool l[slCount])
{
    // Builds twelve lines joined by CR, one per SysLock, each with the lock flag in its lock
    // field. Their order is fixed by this list, not by the enum.
    const QStringList c = {
        QStringLiteral("AUX:1,2,") + BoolText(l[slAUX1]) + QStringLiteral(",2"),
        QStringLiteral("AUX:2,2,") + BoolText(l[slAUX2]) + QStringLiteral(",2"),
        QStringLiteral("MFM:2,") + BoolText(l[slMFM]),
        QStringLiteral("MON:1,2,") + BoolText(l[slMonPGM]) + QStringLiteral(",2"),
        QStringLiteral("ACP:3,2,") + BoolText(l[slPresPFL]),
        QStringLiteral("ACP:5,2,") + BoolText(l[slSplitPFL]),
        QStringLiteral("ACP:1,2,") + BoolText(l[slGuestPFL]),
        QStringLiteral("ACP:2,2,") + BoolText(l[slMonPFL]),
        QStringLiteral("MON:4,2,") + BoolText(l[slMonEXT1]) + QStringLiteral(",2"),
        QStringLiteral("MON:5,2,") + BoolText(l[slMonEXT2]) + QStringLiteral(",2"),
        QStringLiteral("MON:2,2,") + BoolText(l[slMonAUX1]) + QStringLiteral(",2"),
        QStringLiteral("MON:3,2,") + BoolText(l[slMonAUX2]) + QStringLiteral(",2"),
    };
    return c.join(QLatin1Char('\r'));
}

QStringList SaveRemoteCommands(const QString& ch, int input, const RemoteInput& r)
{
    // Only inputs 0 and 1 exist. Input 0 takes the earlier field of each pair that Parse reads:
    // the third CON field rather than the fourth, and the first and third TMR fields rather than
    // the second and fourth. For channel "2", input 1 with OnButtonMode 1 gives
    // "CON:2,2,2,2,1,2,2".
    if (input != 0 && input != 1) return {};
    const QString b = BoolText(r.OnButtonMode);
    const QString con = input == 0 ? QStringLiteral("CON:") + ch + QStringLiteral(",2,2,") + b + QStringLiteral(",2,2,2")
                                   : QStringLiteral("CON:") + ch + QStringLiteral(",2,2,2,") + b + QStringLiteral(",2,2");
    const QString tmr = input == 0 ? QStringLiteral("TMR:%1,%2,2,%3,2").arg(ch, BoolText(r.Timer1), BoolText(r.Timer2))
                                   : QStringLiteral("TMR:%1,2,%2,2,%3").arg(ch, BoolText(r.Timer1), BoolText(r.Timer2));
    const QString rm = (input == 0 ? QStringLiteral("RMA:") : QStringLiteral("RMB:")) + ch + QLatin1Char(',')
                       + QStringList{BoolText(r.StartFunction), BoolText(r.StopFunction), QString::number(r.RemoteMode),
                                     BoolText(r.TelcoTally), BoolText(r.AutoTally)}
                             .join(QLatin1Char(','));
    return {con, tmr, rm};
}

QStringList SaveButtonLockCommands(const QString& ch, int selectLock, bool pflLock, bool onLock)
{
    // Strips 3 and 4 put 3 before the select lock and the others put 2, matching FillPopup's lock
    // row.
    const bool three = ch == QLatin1String("3") || ch == QLatin1String("4");
    return {QStringLiteral("CHS:") + ch + (three ? QStringLiteral(",3,") : QStringLiteral(",2,")) + QString::number(selectLock),
            QStringLiteral("PFL:") + ch + QStringLiteral(",2,2,2,") + BoolText(pflLock),
            QStringLiteral("CON:") + ch + QStringLiteral(",2,2,2,2,") + BoolText(onLock) + QStringLiteral(",2")};
}

QString SaveMonitorMuteCommand(const QString& ch, bool in1, bool in2)
{
    return QStringLiteral("MCH:%1,%2,%3").arg(ch, BoolText(in1), BoolText(in2));
}

QString SavePflCommand(const QString& ch, bool cancel, bool talkback)
{
    return QStringLiteral("PFL:%1,2,%2,%3,2").arg(ch, BoolText(cancel), BoolText(talkback));
}

QString SaveGtbCommand(const QString& ch, bool in1, bool in2)
{
    return QStringLiteral("GTB:%1,%2,%3").arg(ch, BoolText(in1), BoolText(in2));
}

QString SaveFolCommand(const QString& ch, bool in1, bool in2)
{
    return QStringLiteral("FOL:%1,%2,%3").arg(ch, BoolText(in1), BoolText(in2));
}

QString AliasKey(const QString& ch) { return QStringLiteral("C") + QString::number(ChannelRecordOf(ch)); }

QString ChannelQueryEntry(const QString& ch)
{
    QString entry;
    // Every query ends with CR. The entry opens with CHS then PFL, which is the pattern
    // CheckBatchComplete looks for, and GTB comes last so that its reply ends the load.
    for (const char* w : {"CHS", "PFL", "CON", "MCH", "RMA", "RMB", "TMR", "FOL", "GTB"})
        entry += QLatin1String(w) + QLatin1Char(':') + ch + QStringLiteral("?\r");
    return entry;
}

QString SaveBatchEntry(int batch, bool faderInterlock)
{
    QStringList q;
    const auto channels = [&q](const char* w) {
        for (int s = 1; s <= kStrips; ++s) q << QLatin1String(w) + QLatin1Char(':') + StripId(s) + QLatin1Char('?');
    };
    const auto numbers = [&q](const char* w, std::initializer_list<int> ns) {
        for (int n : ns) q << QLatin1String(w) + QLatin1Char(':') + QString::number(n) + QLatin1Char('?');
    };
    // Builds six save batches, each ending with the query whose reply Parse uses to flag it done.
    // Batch 6 adds FOL only with fader interlock, and any other batch number gives an empty entry.
    switch (batch) {
    case 1: channels("CHS"); channels("PFL"); break;
    case 2: channels("CON"); channels("RMA"); break;
    case 3: channels("RMB"); channels("MCH"); break;
    case 4: channels("TMR"); channels("GTB"); break;
    case 5:
        numbers("AUX", {1, 2});
        numbers("MON", {1, 2, 3, 4, 5});
        for (const char* w : {"MFM", "MTR", "DIM", "TBK", "OPS", "OPM", "COL", "EEP"})
            q << QLatin1String(w) + QStringLiteral(":?");
        break;
    case 6:
        numbers("GPI", {1, 2, 3, 4, 5});
        numbers("ACP", {1, 2, 3, 5});
        if (faderInterlock) channels("FOL");
        break;
    default: return QString();
    }
    return q.join(QLatin1Char('\r'));
}

// ------------------------------------------------------------ .k2c files

ConfigCoverage CoverageOf(const K2ConfigData& data)
{
    ConfigCoverage c;
    for (ConfWord w : kFileOrder) {
        const QMap<QString, QString> values = data.section(WordName(w));
        for (const QString& key : keysOf(w)) {
            const bool held = !values.value(key).isEmpty();
            // any counts every held key. needed and held leave out the words that depend on the
            // desk.
            c.any += held ? 1 : 0;
            // Fader interlock, the OPS word and the EEP word depend on the desk.
            if (w == cwFOL || w == cwOPS || w == cwEEP) continue;
            ++c.needed;
            c.held += held ? 1 : 0;
        }
    }
    return c;
}

QString CheckConfigFile(const K2ConfigData& data)
{
    // A file with no known key at all is refused first.
    if (CoverageOf(data).any == 0) return QStringLiteral("The file holds none of the desk's settings.");
    for (ConfWord w : kFileOrder) {
        const WordRule& rule = kWords[w];
        const QMap<QString, QString> values = data.section(WordName(w));
        for (const QString& key : keysOf(w)) {
            const QString v = values.value(key);
            if (v.isEmpty()) continue;
            // Each value must start with its word and number (key MON3 needs "MON:3"), or with the
            // word and a colon for unnumbered words. It must stay within maxLength and hold only
            // hex digits and commas after that, and GPI values also need at least ten characters.
            // The first bad key found is reported, and an empty result means the file passed.
            const QString head = rule.numbered ? WordName(w) + QLatin1Char(':') + key.mid(3) : WordName(w) + QLatin1Char(':');
            bool ok = v.startsWith(head) && v.size() <= rule.maxLength;
            for (int i = head.size(); ok && i < v.size(); ++i) ok = isHexOrComma(v.at(i));
            if (w == cwGPI && v.size() < 10) ok = false;
            if (!ok) return QStringLiteral("The value of ") + key + QStringLiteral(" is not a setting of the desk.");
        }
    }
    return QString();
}

LoadEntry LoadStepEntry(const K2ConfigData& data, int step)
{
    QList<std::pair<ConfWord, QString>> keys;   // word and key, in order
    const auto all = [&keys](ConfWord w) {
        for (const QString& k : keysOf(w)) keys.append({w, k});
    };
    // Steps 1 to 16 are sent in order. Steps 10 to 14 each send one GPI pin, and step 16 sends
    // only FOL; empty values are skipped.
    switch (step) {
    case 1: all(cwCHS); break;
    case 2: all(cwPFL); break;
    case 3: all(cwCON); break;
    case 4: all(cwRMA); break;
    case 5: all(cwRMB); break;
    case 6: all(cwMCH); break;
    case 7: all(cwTMR); break;
    case 8: all(cwGTB); break;
    case 9: all(cwMON); all(cwAUX); all(cwMFM); all(cwTBK); all(cwCOL); break;
    case 10: case 11: case 12: case 13: case 14:
        keys.append({cwGPI, QStringLiteral("GPI") + QString::number(step - 9)});
        break;
    case 15: all(cwEEP); all(cwOPM); all(cwOPS); all(cwMTR); all(cwDIM); all(cwACP); break;
    case 16: all(cwFOL); break;
    default: return {};
    }
    LoadEntry e;
    for (const auto& [w, key] : keys) {
        QString v = data.value(WordName(w), key);
        if (v.isEmpty()) continue;
        // A CON value's last character is sent as 0, whatever was saved.
        if (w == cwCON) v = v.chopped(1) + QLatin1Char('0');
        // A GPI value loses its seventh and eighth characters, the two after a six-character head
        // such as "GPI:1,".
        if (w == cwGPI) v = v.left(6) + v.mid(8);
        e.queries << v;
        // The desk takes the saving word with a CR of its own after it.
        if (w == cwEEP) e.queries << QString();
        ++e.lines;
    }
    // lines counts only stored values, not the extra empty entry after EEP. Step 10 never asks for
    // a trailing CR.
    e.trailingCr = step != 10 && e.lines > 0;
    return e;
}

// ------------------------------------------------------------ GPIO

GpioReply ParseGpioReply(const QString& line)
{
    GpioReply r;
    // The pin comes from column 5 and the flags from two hex characters at index 8, then each row
    // takes eight characters from index 10: four of code, two of A and two of B, so row 1 starts
    // at index 18. Unreadable flags give 0, and a short line leaves the later fields empty.
    r.Pin = Digit(line, 5);
    bool ok = false;
    r.Flags = line.mid(8, 2).toInt(&ok, 16);
    if (!ok) r.Flags = 0;
    for (int k = 0; k < kGpioRows; ++k) {
        r.Rows[k].Code = line.mid(10 + 8 * k, 4);
        r.Rows[k].A = line.mid(14 + 8 * k, 2);
        r.Rows[k].B = line.mid(16 + 8 * k, 2);
    }
    return r;
}

QString GpioRowText(const CGPIOString& row)
{
    // A row without a four-character code is written as eight zeros, and an A or B that is not two
    // characters becomes "00".
    if (row.Code.size() != 4) return QStringLiteral("00000000");
    return row.Code + (row.A.size() == 2 ? row.A : QStringLiteral("00")) + (row.B.size() == 2 ? row.B : QStringLiteral("00"));
}

int GpioFlags(int selectIndex, int activeIndex, int modeIndex, int functionIndex)
{
    int f = 0;
    // Bits: active adds 4 and mode adds 8; select adds 32, and function adds 16 only when select
    // is 0. Select 0 with active, mode and function all 1 gives 28.
    if (activeIndex != 0) f += 4;
    if (modeIndex != 0) f += 8;
    if (selectIndex != 0) f += 32;
    else if (functionIndex != 0) f += 16;
    return f;
}

QString GpioWriteCommand(int pin, int flags, const CGPIOString rows[kGpioRows])
{
    QString s = QStringLiteral("GPI:") + QString::number(pin) + QLatin1Char(',')
                + QStringLiteral("%1").arg(flags & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    for (int k = 0; k < kGpioRows; ++k) s += GpioRowText(rows[k]);
    return s;
}

void CompactGpioRows(CGPIOString rows[kGpioRows], bool empty[kGpioRows])
{
    // Keeps the non-empty rows in their order at the front and clears the rest. With the second
    // and fourth of four rows in use, they move to places one and two, and places three and four
    // become empty.
    QList<CGPIOString> kept;
    for (int k = 0; k < kGpioRows; ++k)
        if (!empty[k]) kept << rows[k];
    for (int k = 0; k < kGpioRows; ++k) {
        rows[k] = k < kept.size() ? kept.at(k) : CGPIOString();
        empty[k] = k >= kept.size();
    }
}

QStringList CommaFields(const QString& text)
{
    QStringList out;
    int i = 0;
    const int n = text.size();
    // A blank is any character up to and including a space.
    const auto blank = [&](int at) { return at < n && text.at(at).unicode() <= ' '; };
    while (i < n && blank(i)) ++i;
    // Empty or blank-only text yields no fields.
    if (i >= n) return out;
    for (;;) {
        QString field;
        // In a quoted field, a doubled quote stands for one quote, and a single quote ends the
        // field.
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && !blank(i)) field += text.at(i++);
        }
        out << field;
        while (blank(i)) ++i;
        // Blanks also separate fields, so "a b" gives two fields. A comma at the very end adds an
        // empty last field. For example, a, "b,""c""" , gives the fields a, then b,"c", then an
        // empty one.
        if (i >= n) break;
        if (text.at(i) == QLatin1Char(',')) {
            ++i;
            if (i >= n) {
                out << QString();
                break;
            }
            while (blank(i)) ++i;
        }
    }
    return out;
}

GpioOption ParseGpioOption(const QString& value)
{
    const QStringList f = CommaFields(value);
    // Field 0 is the caption. Each of the three choices then takes a name and two hex bytes, at
    // fields 1 to 3, 4 to 6 and 7 to 9; missing fields give empty names and 0 bytes.
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    const auto hex = [&field](int i) {
        bool ok = false;
        const int v = field(i).toInt(&ok, 16);
        return ok ? v : 0;
    };
    GpioOption o;
    o.Caption = field(0);
    for (int c = 0; c < 3; ++c) {
        o.Choice[c] = field(1 + 3 * c);
        o.A[c] = hex(2 + 3 * c);
        o.B[c] = hex(3 + 3 * c);
    }
    return o;
}

int GpioOptionChoice(const GpioOption& o, bool outputPin, int a, int b)
{
    int sel;
    if (outputPin) {
        // For an output pin, the default is choice 2 when there are three choices; otherwise it is
        // 1 if choice 0 has a B byte, else 0. An exact A match picks 0 or 1, and choice 1 wins if
        // both match.
        sel = o.threeChoices() ? 2 : (o.B[0] != 0 ? 1 : 0);
        if (a == o.A[0]) sel = 0;
        if (a == o.A[1]) sel = 1;
    } else {
        sel = o.threeChoices() ? 2 : 0;
        // For an input pin, A acts as a mask: choice 0 fits when a holds all of A[0]'s bits and b
        // under that mask equals B[0]. For example, A[0] 0x03, B[0] 0x01, a 0x07 and b 0x05 pick
        // 0.
        if ((a & o.A[0]) == o.A[0] && (b & o.A[0]) == o.B[0]) sel = 0;
        if ((a & o.A[1]) == o.A[1] && (b & o.A[1]) == o.B[1]) sel = 1;
    }
    return sel;
}

std::pair<QString, QString> GpioOptionBytes(const QList<GpioOption>& options, const QList<int>& chosen)
{
    int a = 0, b = 0;
    for (int i = 0; i < options.size() && i < chosen.size(); ++i) {
        const int c = chosen.at(i);
        // Choices outside 0..2 add nothing. The A and B bytes of the chosen options are summed and
        // written as upper-case hex of at least two digits, so A bytes 0x01 and 0x02 give "03".
        if (c < 0 || c > 2) continue;
        a += options.at(i).A[c];
        b += options.at(i).B[c];
    }
    const auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return {hex(a), hex(b)};
}

GpiData::GpiData(const QString& fileName)
{
    // An empty or missing file name leaves the document unloaded, which VersionLine then reports.
    m_exists = !fileName.isEmpty() && QFileInfo(fileName).isFile();
    if (m_exists) m_doc.load(fileName);
}

QString GpiData::VersionLine() const
{
    if (!m_exists) return QStringLiteral("GPI Ini File Missing");
    // The version reads "1.00" when the key is absent.
    return QStringLiteral("GPI Ini Version: ") + m_doc.ReadString(QStringLiteral("GPI VERSION"), QStringLiteral("Ver"), QStringLiteral("1.00"));
}

QStringList GpiData::Lines(const QString& section) const { return m_doc.ReadSectionValues(section); }

QStringList GpiData::Categories(bool input) const
{
    QStringList out;
    // Each category is the value part of a line in the options section, the text after its first
    // '='.
    for (const QString& l : Lines(input ? QStringLiteral("GPI_OPTIONS") : QStringLiteral("GPO_OPTIONS")))
        out << l.section(QLatin1Char('='), 1);
    return out;
}

QStringList GpiData::Functions(const QString& category) const
{
    QStringList out;
    for (const QString& l : Lines(category)) out << l.section(QLatin1Char('='), 0, 0);
    return out;
}

QString GpiData::FunctionCode(const QString& category, const QString& function) const
{
    // The file writes its codes in lower case; the desk's own are upper case.
    return m_doc.ReadString(category, function, QString()).left(4).toUpper();
}

QString GpiData::OptionsSection(const QString& category, const QString& function) const
{
    // The options section's name is the function's value after its first comma; the four-character
    // code comes before it.
    return m_doc.ReadString(category, function, QString()).section(QLatin1Char(','), 1);
}

QList<GpioOption> GpiData::Options(const QString& category, const QString& function) const
{
    QList<GpioOption> out;
    const QString section = OptionsSection(category, function);
    if (section.isEmpty()) return out;
    for (const QString& l : Lines(section)) {
        if (out.size() == 8) break;   // the dialog has eight places
        out << ParseGpioOption(l.section(QLatin1Char('='), 1));
    }
    return out;
}

std::optional<std::pair<QString, QString>> GpiData::Match(bool input, const QString& deviceCode) const
{
    std::optional<std::pair<QString, QString>> found;
    // The file's codes are lower case, so the device code is lowered before it is compared with
    // the first four characters of each value. The scan runs to the end, so the last match found
    // wins.
    const QString code = deviceCode.toLower();
    for (const QString& category : Categories(input))
        for (const QString& l : Lines(category))
            if (l.section(QLatin1Char('='), 1).left(4) == code) found = std::pair{category, l.section(QLatin1Char('='), 0, 0)};
    return found;
}

// ------------------------------------------------------------ firmware

bool LeaveOutFirmwareLine(const QString& line)
{
    // indexOf finds the first occurrence, so a line is left out only when its first 'f' is the
    // fourth character and its first '8' or first '9' is the fifth.
    const int f = line.indexOf(QLatin1Char('f'));
    if (f != 3) return false;
    return line.indexOf(QLatin1Char('8')) == 4 || line.indexOf(QLatin1Char('9')) == 4;
}

int FirmwareLinePause(bool usb, int board)
{
    // Serial links get 1. Over USB, board 2 gets 150 and any other board 50.
    if (!usb) return 1;
    return board == 2 ? 150 : 50;
}

UploadParams BoardFirmwareNames(int board)
{
    // Board 1 gets the output firmware name and any other board the stereo one. The shown prefix
    // is the same name lower-cased.
    UploadParams p{board == 1 ? QStringLiteral("K2_OUTPUT") : QStringLiteral("K2_STEREO")};
    p.PrefixShown = p.FirmwarePrefix.toLower();
    return p;
}

QString SerialNumberCommand(const QString& text)
{
    // Accepts up to seven characters, left-padded with zeros and digits only, so "4521" gives
    // "WSN:0004521". Empty text pads to all zeros and, like any all-zero number, sends nothing.
    if (text.size() > 7) return QString();
    const QString t = text.rightJustified(7, QLatin1Char('0'));
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
    if (t == QLatin1String("0000000")) return QString();
    return QStringLiteral("WSN:") + t;
}

} // namespace k2
