/*
 * Simulates the TESSEL-VQ meter on top of SerialUnit. The constructor gives the shared identity
 * words their defaults and reads the extra options. handleLine() lets a running firmware download
 * take lines first, answers the status poll, then the common words, then the meter's own commands,
 * from the public members. The scripted Answer values decide whether OPW:, MCW: and the baud words
 * are acknowledged and whether they change state.
 */
#include "sim/models/tesselvq.h"

#include <QRegularExpression>

// Named, not anonymous: the kit is built as one unit with the other models.
namespace tesselvqsim {
QByteArray tvqDigit(int v) { return QByteArray::number(v); }
// tvqHexDigits(0x80, 4) gives "0080"; values wider than width are not cut.
QByteArray tvqHexDigits(int v, int width) { return QByteArray::number(v, 16).toUpper().rightJustified(width, '0'); }

TesselVqUnit::Answer tvqAnswerOf(const QByteArray& text)
{
    if (text == "nak") return TesselVqUnit::Answer::Nak;
    if (text == "err") return TesselVqUnit::Answer::Err;
    if (text == "silent") return TesselVqUnit::Answer::Silent;
    // Any text other than nak, err or silent, the empty text included, means Ack.
    return TesselVqUnit::Answer::Ack;
}
} // namespace tesselvqsim

// The identity fields are, in order: uid, version, serial, boot version, and the refusal to a
// second WSN:.
TesselVqUnit::TesselVqUnit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"PV-VQ", "1.07", "004711", "BOOT:1.00", "ERR:"}, options, parent)
{
    using namespace tesselvqsim;
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("inputs")) inputCount = value.toInt();
        else if (key == QLatin1String("boot")) bootstrap = value == "1";
        else if (key == QLatin1String("dwn")) silentDownload = value == "silent";
        else if (key == QLatin1String("opw")) opwAnswer = tvqAnswerOf(value);
        else if (key == QLatin1String("mcw")) mcwAnswer = tvqAnswerOf(value);
        else if (key == QLatin1String("status")) statusOverride = value;
        else if (key == QLatin1String("no-settings")) settingsColumn = value != "1";
    });
}

QByteArray TesselVqUnit::statusReply() const
{
    using namespace tesselvqsim;
    if (!statusOverride.isEmpty()) return "SRQ:" + statusOverride;
    // The defaults give SRQ:200100000800. Each column assumes a value of one digit.
    QByteArray out = "SRQ:" + tvqDigit(inputCount) + tvqDigit(inputSelect) + tvqDigit(panelLock) + tvqDigit(gain1)
                     + tvqHexDigits(meter1, 1) + tvqDigit(gain2) + tvqHexDigits(meter2, 1) + tvqHexDigits(alarmWord, 4);
    if (settingsColumn) out += tvqDigit(settingsCode);
    return out;
}

void TesselVqUnit::answer(Answer a)
{
    switch (a) {
    case Answer::Ack: reply({"ACK:"}); break;
    case Answer::Nak: reply({"NAK:"}); break;
    case Answer::Err: reply({"ERR:"}); break;
    case Answer::Silent: break;
    }
}

void TesselVqUnit::handleLine(const QByteArray& line)
{
    // The restarted unit is asked who it is: a download without an
    // end-of-file record is over.
    if (downloading() && line.trimmed().toUpper() == "UID:") endDownload();
    // A UID: that ended a download above is not stored as firmware here and is answered below.
    if (takeFirmwareLine(line)) return;
    const QByteArray word = commandWord(line).toUpper();
    // The value keeps its case; only the word is compared in upper case.
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    // With silentDownload set, the start gets no answer and no download begins.
    if (word == "DWN:" && silentDownload) return;
    if (word == "SRQ:") {
        // The status poll comes before the common words, so in bootstrap it gives SRQ:BOOT.
        reply({bootstrap ? QByteArray("SRQ:BOOT") : statusReply()});
        return;
    }
    if (answerCommon(word, value)) return;
    if (bootstrap) return;   // the boot loader knows nothing else
    if (word == "OPR:") {
        reply({"OPR:" + record});
    } else if (word == "OPW:") {
        static const QRegularExpression hex48(QStringLiteral("^[0-9A-Fa-f]{48}$"));
        // The 48-digit check applies only under Ack; a scripted Nak, Err or Silent answers the
        // same way for any value.
        if (opwAnswer == Answer::Ack && !hex48.match(QString::fromLatin1(value)).hasMatch()) {
            reply({"NAK:"});
            return;
        }
        if (opwAnswer == Answer::Ack) record = value.toUpper();
        answer(opwAnswer);
    } else if (word == "ALC:") {
        if (value != "0" && value != "1") {
            reply({"NAK:"});
            return;
        }
        // ALC:0 clears bits 0x0070 and ALC:1 clears bits 0x0700, so 0x0770 becomes 0x0700 after
        // ALC:0.
        alarmWord &= value == "0" ? ~0x0070 : ~0x0700;
        reply({"ACK:"});
    } else if (word == "IPS:" || word == "FPL:") {
        // IPS takes 0 to 2 and FPL 0 or 1, each as exactly one character.
        if (value.size() != 1 || value.at(0) < '0' || value.at(0) > (word == "IPS:" ? '2' : '1')) {
            reply({"NAK:"});
            return;
        }
        (word == "IPS:" ? inputSelect : panelLock) = value.at(0) - '0';
        reply({"ACK:"});
    } else if (word == "MCR:") {
        // Offsets -3 and 2 give MCR:-3+2.
        const auto part = [](int v) { return (v < 0 ? QByteArray("-") : QByteArray("+")) + QByteArray::number(qAbs(v)); };
        reply({"MCR:" + part(offset1) + part(offset2)});
    } else if (word == "MCW:") {
        // Each offset is a sign and one digit from 0 to 8, as in MCW:-3+2.
        static const QRegularExpression form(QStringLiteral("^([+-][0-8])([+-][0-8])$"));
        const QRegularExpressionMatch m = form.match(QString::fromLatin1(value));
        if (mcwAnswer == Answer::Ack && !m.hasMatch()) {
            reply({"NAK:"});
            return;
        }
        if (mcwAnswer == Answer::Ack) {
            // QString::toInt accepts the leading plus, so "+2" gives 2.
            offset1 = m.captured(1).toInt();
            offset2 = m.captured(2).toInt();
        }
        answer(mcwAnswer);
    } else if (word == "B96:" || word == "B19:" || word == "B38:" || word == "B57:" || word == "B11:") {
        // Only the word is stored here; the port's rate is left unchanged.
        if (baudAnswer == Answer::Ack) baudWord = word;
        answer(baudAnswer);
    } else {
        // Any other word goes to SimUnit with the original line.
        SimUnit::handleLine(line);
    }
}

// Registers the factory under "tesselvq" during static initialization, so the model can be created
// by name.
static const SimModelRegistrar tesselvqRegistrar("tesselvq", "TESSEL-VQ reference meter (PV-VQ, PV-340 ... PV-380)",
                                                 [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                                     return new TesselVqUnit(o, parent);
                                                 });
