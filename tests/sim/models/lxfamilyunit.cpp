/*
 * Holds the family's field formatting and strict number checks, and the command handling shared by
 * the LX-170 family models. The constructor reads the family options after SerialUnit has read the
 * shared ones. handleLine tests for the end of a download and collects firmware before any
 * parsing, then applies the download mode, answers identification, stops in boot mode, and hands
 * polls and setting words to the model's virtual methods, with a scripted answer per word taking
 * precedence over the default.
 */
#include "sim/models/lxfamilyunit.h"

namespace lxfamilysim {
// Zero-padded on the left, never cut: dec(7, 3) gives "007" and hex(255, 4) gives "00FF".
QByteArray dec(int v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }
QByteArray hex(int v, int width) { return QByteArray::number(v, 16).toUpper().rightJustified(width, '0'); }

bool number(const QByteArray& text, int low, int high, int& out)
{
    // Only one to six plain digits pass, so signs, spaces and values too large for int are
    // refused; "0042" reads as 42.
    if (text.isEmpty() || text.size() > 6) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int v = text.toInt();
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool hexNumber(const QByteArray& text, int digits, int low, int high, int& out)
{
    // The digit count must match exactly: with 2 digits "0a" reads as 10, while "a" is refused.
    if (text.size() != digits) return false;
    bool ok = false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    }
    const int v = text.toInt(&ok, 16);
    if (!ok || v < low || v > high) return false;
    out = v;
    return true;
}

// Sets or clears every bit of the mask in flags.
void setBit(int& flags, int bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
} // namespace lxfamilysim

LxFamilyUnit::LxFamilyUnit(const Identity& identity, const SimModelOptions& options, QObject* parent)
    : SerialUnit(identity, options, parent)
{
    // SerialUnit has already turned "dwn=nak" into refuseDownload, so that option becomes Refuse
    // here; a later "dwn=silent" overrides it.
    if (refuseDownload) download = Download::Refuse;
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("dwn") && value == "silent") download = Download::Silent;
        else if (key == QLatin1String("settings")) {
            // Any settings value other than nak, err or silent means Ack.
            if (value == "nak") settingAnswer = Answer::Nak;
            else if (value == "err") settingAnswer = Answer::Err;
            else if (value == "silent") settingAnswer = Answer::Silent;
            else settingAnswer = Answer::Ack;
        } else if (key == QLatin1String("status")) statusOverride = value;
        else if (key == QLatin1String("status-word")) statusWord = value.toUpper();
        else if (key == QLatin1String("ack-during-download")) ackDuringDownload = value.toInt();
        else if (key == QLatin1String("reboot-after-upload")) rebootAfterUpload = value == "1";
    });
}

void LxFamilyUnit::handleLine(const QByteArray& line)
{
    // The panel asks who is there once the restarted unit runs: the download
    // of a file without an end-of-file record is over.
    if (downloading() && firmwareLineCount() > 0 && line.trimmed().toUpper() == "UID:") endDownload();
    if (takeFirmwareLine(line)) {
        // The extra "ACK:" goes out once, when the stored line count reaches exactly the scripted
        // number.
        if (ackDuringDownload > 0 && firmwareLineCount() == ackDuringDownload) reply({"ACK:"});
        return;
    }
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (word == "DWN:") {
        if (download == Download::Silent) return;
        // refuseDownload is derived again from download at every "DWN:", so a change of download
        // takes effect on the next download; Silent sends nothing and starts no download.
        refuseDownload = download == Download::Refuse;
    }
    if (answerCommon(word, value)) return;
    // The boot loader knows nothing but identification and the download.
    if (bootstrap) return;

    if (word == "SRQ:") reply({statusReply()});
    else if (word == "FPS:") reply({settingsReply()});
    else if (isPlainAckWord(word)) reply({"ACK:"});
    else if (isSettingWord(word)) {
        // A scripted answer for this word takes precedence over settingAnswer; with Ack the
        // model's applySetting still decides, and a refused value gets "NAK:".
        switch (m_answers.value(word, settingAnswer)) {
        case Answer::Silent: return;
        case Answer::Nak: reply({"NAK:"}); return;
        case Answer::Err: reply({"ERR:"}); return;
        case Answer::Ack: reply({applySetting(word, value) ? QByteArray("ACK:") : QByteArray("NAK:")}); return;
        }
    } else {
        SimUnit::handleLine(line);
    }
}

void LxFamilyUnit::firmwareComplete()
{
    // Called from endDownload, so the reboot notice follows the end of each completed download.
    if (rebootAfterUpload) sendInit();
}
