#pragma once
// What the simulated units of the LX-170 family (LX-170, LX-140, LX-150)
// share: the status poll "SRQ:" and the settings poll "FPS:" answered with
// the model's fixed-column texts, setting commands answered "ACK:" (or as
// scripted), the boot loader, the firmware download with its knobs and the
// reboot notice. A model gives its two replies, its setting words and how a
// setting is taken.
//
// Knobs every family model has (public, may be changed at any time):
//
//   unit.statusWord = "SRQ:";                     // the word the status reply begins with
//   unit.statusOverride = "0G,,";                 // everything after the word (garbled replies)
//   unit.settingsOverride = "...";                // everything after "FPS:"
//   unit.setSettingAnswer(LxFamilyUnit::Answer::Err);             // every setting
//   unit.setSettingAnswer("MON:", LxFamilyUnit::Answer::Silent);  // one word
//   unit.bootstrap = true;                        // "VER:" -> "BOOT:...", polls unanswered
//   unit.download = LxFamilyUnit::Download::Silent;  // or Refuse ("NAK:BUSY")
//   unit.ackDuringDownload = 3;                   // "ACK:" after the 3rd firmware line
//   unit.rebootAfterUpload = true;                // "INIT" once a download is complete
//   unit.sendInit();                              // the reboot notice, now
//   unit.serial = "000000";                       // "WSN:" then taken once
//
// A setting that is acknowledged but out of range or not a number is
// answered "NAK:" and changes nothing.
//
// Download: "DWN:" is answered "ACK:" (or by download), then every line is
// firmware (firmwareLines()) until the end-of-file record ":00000001FF" or
// the first "UID:" after at least one firmware line (the panel identifying
// the restarted unit; that "UID:" is answered).
//
// Options (vok-sim --option): boot=1  dwn=nak|silent  settings=ack|nak|err|silent
// status=<after the word>  status-word=SRQ:  ack-during-download=N
// reboot-after-upload=1
#include "sim/models/serialunit.h"

#include <QHash>

// Field texts of the family's replies and the number rule of its commands.
namespace lxfamilysim {
QByteArray dec(int v, int width);
QByteArray hex(int v, int width);
// A decimal value of the digits only, from low to high; false otherwise.
bool number(const QByteArray& text, int low, int high, int& out);
// An upper- or lower-case hexadecimal value of exactly `digits` digits,
// from low to high; false otherwise.
bool hexNumber(const QByteArray& text, int digits, int low, int high, int& out);
void setBit(int& flags, int bit, bool on);
} // namespace lxfamilysim

class LxFamilyUnit : public SerialUnit {
    Q_OBJECT
public:
    // ---- replies to the two polls
    QByteArray statusWord = "STA:";
    QByteArray statusOverride;
    QByteArray settingsOverride;
    virtual QByteArray statusReply() const = 0;
    virtual QByteArray settingsReply() const = 0;

    // ---- answers to setting commands
    enum class Answer { Ack, Nak, Err, Silent };
    Answer settingAnswer = Answer::Ack;
    // The answer to one command word ("LEV:"), over settingAnswer.
    void setSettingAnswer(Answer answer) { settingAnswer = answer; }
    void setSettingAnswer(const QByteArray& word, Answer answer) { m_answers.insert(word.toUpper(), answer); }
    void clearSettingAnswers() { m_answers.clear(); }

    // Boot loader: "VER:" and "BSV:" answered with the boot version, polls unanswered.
    bool bootstrap = false;

    enum class Download { Accept, Refuse, Silent };
    Download download = Download::Accept;
    // After this many firmware lines of a running download the unit sends
    // "ACK:" once more (0: never).
    int ackDuringDownload = 0;
    // The unit restarts ("INIT") once a download is complete.
    bool rebootAfterUpload = false;

    // The reboot notice, now.
    void sendInit() { sendLine("INIT"); }

protected:
    LxFamilyUnit(const Identity& identity, const SimModelOptions& options, QObject* parent);

    void handleLine(const QByteArray& line) override;
    bool inBootstrap() const override { return bootstrap; }
    void firmwareComplete() override;

    // The model's setting words, and how one is taken: false refuses it
    // ("NAK:") and leaves the unit as it was.
    virtual bool isSettingWord(const QByteArray& word) const = 0;
    virtual bool applySetting(const QByteArray& word, const QByteArray& value) = 0;
    // Words answered "ACK:" with nothing changed.
    virtual bool isPlainAckWord(const QByteArray& word) const { return word == "MFQ:"; }

private:
    QHash<QByteArray, Answer> m_answers;
};
