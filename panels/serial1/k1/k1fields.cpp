/*
 * Builds the K1 mixer's field table once and serves it, with each drop-down's item texts, to the
 * panel and to the configuration reader. buildFields appends fields channel by channel in
 * settings-string order. fileOrder derives from that table the order keys take in a file, and
 * readConfig walks that order to check each key's value and collect it into a list indexed like
 * all(). The table, the file order and the item lists are function-local statics, built on first
 * use and shared by every caller.
 */
#include "panels/serial1/k1/k1fields.h"

#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

#include <algorithm>

namespace {

// The five entries shared by the remote lists: a first entry given by the caller, then four fixed
// ones. A Remote field therefore takes indexes -1 to 4 in a file, and the telephone list appends a
// sixth entry.
QStringList remoteItems(const QString& first)
{
    return {first,
            QStringLiteral("Start/Stop pulse when fader opens/closes, repeat Start enabled"),
            QStringLiteral("Start/Stop pulse when fader opens/closes, repeat Start disabled"),
            QStringLiteral("Disabled"),
            QStringLiteral("Operated remotely by Serial USB")};
}

// Appends 74 fields, matching the header's Count: 7 for each of channels 1 to 4, 8 for each of
// channels 5 to 8, 9 for channel 9 and 5 for the monitor (28 + 32 + 9 + 5). Each channel's fields
// stay contiguous, and fileOrder relies on that to find a channel's group.
QList<K1Field> buildFields()
{
    QList<K1Field> f;
    // Adds a list field whose secondName is empty. Channel 0 means the monitor, whose name is the
    // bare suffix. For example, ch 0 with MonitorAutoPfl gives the name MonitorAutoPfl in "Monitor
    // Configuration", while ch 3 with Pgm gives Cfg3Pgm in "Channel 3 Configuration".
    const auto list = [&f](K1List kind, int ch, const QString& suffix, const QString& caption, bool remote,
                           const QString& key) {
        const QString section = ch ? QStringLiteral("Channel %1 Configuration").arg(ch)
                                   : QStringLiteral("Monitor Configuration");
        const QString name = ch ? QStringLiteral("Cfg%1%2").arg(ch).arg(suffix) : suffix;
        f.append({kind, name, QString(), caption, remote, ch, section, key, K1FileValue::Index});
    };
    // The CUE/PFL remote radio pair, stored in the file as a truth value under RemoteActive and
    // shown in the remote group. Its two buttons are Cfg<ch>PflRemEn and Cfg<ch>PflRemDis.
    const auto remoteActive = [&f](int ch) {
        f.append({K1List::Radio, QStringLiteral("Cfg%1PflRemEn").arg(ch), QStringLiteral("Cfg%1PflRemDis").arg(ch),
                  QStringLiteral("Remotes Active when CUE/PFL Activated/Deactivated:"), true, ch,
                  QStringLiteral("Channel %1 Configuration").arg(ch), QStringLiteral("Remote Active on CUE/PFL"),
                  K1FileValue::RemoteActive});
    };
    // The PGM, REC and auto-cancel fields that every channel has, in that order, right after its
    // input mode.
    const auto common = [&list](int ch) {
        list(K1List::Button, ch, QStringLiteral("Pgm"), QStringLiteral("PGM Button Mode:"), false,
             QStringLiteral("PGM Button Mode"));
        list(K1List::Button, ch, QStringLiteral("Rec"), QStringLiteral("REC Button Mode:"), false,
             QStringLiteral("REC Button Mode"));
        list(K1List::AutoCancel, ch, QStringLiteral("PflCancel"), QStringLiteral("CUE/PFL Auto Cancel Mode:"), false,
             QStringLiteral("CUE/PFL Auto Cancel Mode"));
    };
    // These three key names recur in each channel's section, so a key is unique only together with
    // its section.
    const QString in1 = QStringLiteral("Input 1 Remote Mode");
    const QString in2 = QStringLiteral("Input 2 Remote Mode");
    const QString in3 = QStringLiteral("Input 3 Remote Mode");

    for (int ch = 1; ch <= 4; ++ch) {
        list(K1List::MicLineInput, ch, QStringLiteral("Input"), QStringLiteral("Input Modes:"), false,
             QStringLiteral("Input Mode"));
        common(ch);
        remoteActive(ch);
        list(K1List::Remote, ch, QStringLiteral("MicRem"), QStringLiteral("Mic/MicLine Input:"), true, in1);
        list(K1List::Remote, ch, QStringLiteral("LineRem"), QStringLiteral("Line Input:"), true, in2);
    }
    for (int ch = 5; ch <= 8; ++ch) {
        list(K1List::LineUsbInput, ch, QStringLiteral("Input"), QStringLiteral("Input Modes:"), false,
             QStringLiteral("Input Mode"));
        common(ch);
        remoteActive(ch);
        list(K1List::Remote, ch, QStringLiteral("Inp1Rem"), QStringLiteral("Line Input 1:"), true, in1);
        list(K1List::Remote, ch, QStringLiteral("Inp2Rem"), QStringLiteral("Line Input 2:"), true, in2);
        list(K1List::Remote, ch, QStringLiteral("UsbRem"), QStringLiteral("USB Audio Input:"), true, in3);
    }
    // On channel 9 the clean-feed field comes before the radio pair, unlike the other channels;
    // fileOrder still moves the pair to the end of the section.
    list(K1List::TelAuxInput, 9, QStringLiteral("Input"), QStringLiteral("Input Modes:"), false,
         QStringLiteral("Input Mode"));
    common(9);
    list(K1List::CleanFeed, 9, QStringLiteral("CleanFeed"), QStringLiteral("Talkback Clean Feed Mode:"), false,
         QStringLiteral("Talkback Clean Feed Mode"));
    remoteActive(9);
    // The telephone input uses the six-entry TelRemote list, while the aux inputs use the
    // five-entry Remote list.
    list(K1List::TelRemote, 9, QStringLiteral("TelRem"), QStringLiteral("Telephone Input:"), true, in1);
    list(K1List::Remote, 9, QStringLiteral("AuxRearRem"), QStringLiteral("Aux Rear Input:"), true, in2);
    list(K1List::Remote, 9, QStringLiteral("AuxFrontRem"), QStringLiteral("Aux Front Input:"), true, in3);

    list(K1List::Button, 0, QStringLiteral("MonitorAutoPfl"),
         QStringLiteral("Monitor Loudspeaker AUTO CUE/PFL Button Mode:"), false,
         QStringLiteral("Monitor AUTO CUE/PFL Button Mode"));
    list(K1List::Button, 0, QStringLiteral("PresenterAutoPfl"),
         QStringLiteral("Presenter Headphoner AUTO CUE/PFL Button Mode:"), false,
         QStringLiteral("Presenter AUTO CUE/PFL Button Mode"));
    list(K1List::Button, 0, QStringLiteral("GuestAutoPfl"),
         QStringLiteral("Guest Headphone AUTO CUE/PFL Button Mode:"), false,
         QStringLiteral("Guest AUTO CUE/PFL Button Mode"));
    list(K1List::UsbPfl, 0, QStringLiteral("UsbInputPfl"), QStringLiteral("USB Audio Input CUE/PFL Mode:"), false,
         QStringLiteral("USB Audio Input CUE/PFL Mode"));
    // The monitor's meter pair is the last field; as channel 0 it keeps its place in the file
    // order.
    f.append({K1List::Radio, QStringLiteral("MeterPPM"), QStringLiteral("MeterVU"),
              QStringLiteral("Meter Display Type:"), false, 0, QStringLiteral("Monitor Configuration"),
              QStringLiteral("Meter Display Mode"), K1FileValue::Meter});
    return f;
}

} // namespace

// Returns a reference to a static list, so callers can keep it; an item index from the file or the
// settings string indexes into it. Radio gives the empty list, so a radio field has no item range
// here. The final return covers a value outside the enumerators.
const QStringList& K1Fields::items(K1List list)
{
    static const QStringList micLine = {
        QStringLiteral("Mic & Line available, Phantom Power Off"),
        QStringLiteral("Mic & Line available, Phantom Power On"),
        QStringLiteral("Mic only, button disabled, Phantom Power Off"),
        QStringLiteral("Mic only, button disabled, Phantom Power On"),
        QStringLiteral("Line only, button disabled, Phantom Power Off"),
        QStringLiteral("Mic, Line & MicLine available, Phantom Power Off"),
        QStringLiteral("Mic, Line & MicLine available, Phantom Power On"),
        QStringLiteral("Mic & MicLine available, Phantom Power Off"),
        QStringLiteral("Mic & MicLine available, Phantom Power On"),
        QStringLiteral("Line & MicLine available, Phantom Power Off"),
        QStringLiteral("MicLine only, button disabled, Phantom Power Off")};
    static const QStringList lineUsb = {
        QStringLiteral("Line1 & Line2 available"), QStringLiteral("Line1 only, button disabled"),
        QStringLiteral("Line2 only, button disabled"), QStringLiteral("Line1 & USB Audio available"),
        QStringLiteral("Line2 & USB Audio available"), QStringLiteral("USB Audio only, button disabled"),
        QStringLiteral("Line1, Line2 & USB Audio available")};
    static const QStringList telAux = {
        QStringLiteral("Tel, Aux Rear & Aux Front available"), QStringLiteral("Tel & Aux Rear available"),
        QStringLiteral("Tel & Aux Front available"), QStringLiteral("Tel only, button disabled"),
        QStringLiteral("Aux Rear & Aux Front available"), QStringLiteral("Aux Rear only, button disabled"),
        QStringLiteral("Aux Front only, button disabled")};
    static const QStringList button = {QStringLiteral("Enabled"), QStringLiteral("Always On, button disabled"),
                                       QStringLiteral("Always Off, button disabled")};
    static const QStringList autoCancel = {QStringLiteral("Enabled, CUE/PFL cancelled on Fader Open"),
                                           QStringLiteral("Disabled")};
    static const QStringList remote =
        remoteItems(QStringLiteral("Start enabled when fader open, Stop enabled when fader closed"));
    // Built by a lambda so the sixth, telephone-only entry follows the shared five.
    static const QStringList telRemote = [] {
        QStringList l = remoteItems(QStringLiteral("Start enabled when Line Hold active, Stop when inactive"));
        l.append(QStringLiteral("Start when Line Hold active, ringing indicated on Stop"));
        return l;
    }();
    static const QStringList cleanFeed = {QStringLiteral("Mute Clean feed when CUE/PFL & TB is active"),
                                          QStringLiteral("Dim Clean feed when CUE/PFL & TB is active")};
    static const QStringList usbPfl = {QStringLiteral("Enabled, USB Audio input routed to CUE/PFL"),
                                       QStringLiteral("Disabled, USB Audio input not routed to CUE/PFL")};
    static const QStringList none;
    switch (list) {
    case K1List::MicLineInput: return micLine;
    case K1List::LineUsbInput: return lineUsb;
    case K1List::TelAuxInput: return telAux;
    case K1List::Button: return button;
    case K1List::AutoCancel: return autoCancel;
    case K1List::Remote: return remote;
    case K1List::TelRemote: return telRemote;
    case K1List::CleanFeed: return cleanFeed;
    case K1List::UsbPfl: return usbPfl;
    case K1List::Radio: return none;
    }
    return none;
}

const QList<K1Field>& K1Fields::all()
{
    // Built on the first call; a field's index everywhere else is its position in this list.
    static const QList<K1Field> fields = buildFields();
    return fields;
}

const QList<int>& K1Fields::fileOrder()
{
    // A channel's radio pair is the last key of its section; otherwise the
    // file follows the settings string.
    static const QList<int> order = [] {
        // Walks runs of equal channel, appending each field of a run except a channel's radio
        // pair, which is held back until the run ends. Channel 1 (fields 0 to 6, pair at 4) gives
        // 0, 1, 2, 3, 5, 6, 4. Channel 9 (fields 60 to 68, pair at 65) gives 60 to 64, 66, 67, 68,
        // 65.
        QList<int> o;
        const QList<K1Field>& f = all();
        int i = 0;
        while (i < f.size()) {
            const int ch = f.at(i).channel;
            int radio = -1;
            for (; i < f.size() && f.at(i).channel == ch; ++i) {
                // Channel 0 is excluded, so the monitor's meter pair stays where the table has it.
                // A run must hold at most one radio pair, because radio keeps only the last one
                // seen.
                if (ch != 0 && f.at(i).list == K1List::Radio) radio = i;
                else o.append(i);
            }
            if (radio >= 0) o.append(radio);
        }
        return o;
    }();
    return order;
}

QString K1Fields::tooLarge(qint64 size)
{
    return QStringLiteral("The file holds %1 bytes; a configuration file is far smaller.").arg(size);
}

// Checks run cheapest first: size, then text, then each key in fileOrder, stopping at the first
// bad value, which is the one the error names. Values go into read by field index, so the result
// is in all() order whatever order the file is walked in. values is assigned only on success and
// left untouched on any refusal.
bool K1Fields::readConfig(const QByteArray& bytes, QList<int>& values, QString* error, qint64 fileSize)
{
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The limit is checked on the bytes given, but the message names fileSize when the caller
    // passes one. For example, a 2 MB file handed over as its first 300 KB is refused, and the
    // message names the full size.
    if (bytes.size() > MaxConfigFileSize) return refuse(tooLarge(fileSize >= 0 ? fileSize : bytes.size()));
    if (!LooksLikeText(bytes)) return refuse(QStringLiteral("The file is not a text file."));
    const IniDocument ini = IniDocument::fromBytes(bytes);
    const QList<K1Field>& fields = all();
    // Every field starts at Missing, so a key the file lacks stays Missing.
    QList<int> read(fields.size(), Missing);
    bool any = false;
    for (int i : fileOrder()) {
        const K1Field& f = fields.at(i);
        if (!ini.ValueExists(f.section, f.key)) continue;
        const QString text = ini.ReadString(f.section, f.key, QString());
        const std::optional<qint64> number = StrictInteger(text);
        // Index fields must lie between -1 and the list's last index. A Button field has three
        // items, so 3 is refused with "between -1 and 2". RemoteActive and Meter fields take any
        // whole number. Text that StrictInteger rejects is refused either way, with the message
        // chosen by the field's kind.
        if (!number || (f.fileValue == K1FileValue::Index && (*number < -1 || *number >= items(f.list).size())))
            return refuse(f.fileValue == K1FileValue::Index
                              ? QStringLiteral("\"%1\" in \"%2\" is %3; it must lie between -1 and %4.")
                                    .arg(f.key, f.section, text)
                                    .arg(items(f.list).size() - 1)
                              : QStringLiteral("\"%1\" in \"%2\" is %3; it must be a whole number.")
                                    .arg(f.key, f.section, text));
        // The lower bound INT_MIN + 1 keeps any read value from equalling Missing, and INT_MAX
        // keeps a large qint64 from wrapping in the int conversion; 5000000000 becomes INT_MAX.
        read[i] = int(std::clamp<qint64>(*number, INT_MIN + 1, INT_MAX));
        // One key present is enough: a file naming only Meter Display Mode is accepted, with the
        // other 73 values left Missing.
        any = true;
    }
    // Nothing of a configuration: the pages would go to the mixer as they are.
    if (!any) return refuse(QStringLiteral("The file holds none of the mixer's settings."));
    values = read;
    return true;
}
