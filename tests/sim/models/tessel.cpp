#include "sim/models/tessel.h"

namespace {
QByteArray hexDigit(int v) { return QByteArray::number(v & 0xF, 16).toUpper(); }
QByteArray hexByte(int v) { return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0'); }
} // namespace

TesselUnit::TesselUnit(const SimModelOptions& opts, QObject* parent) : SimUnit(parent)
{
    if (!opts.ver.isEmpty()) firmware = opts.ver.toLatin1();
    if (!opts.ser.isEmpty()) serial = opts.ser.toLatin1();
    if (!opts.uid.isEmpty()) uid = opts.uid.toLatin1();
    for (const QString& option : opts.extra) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        const QByteArray value = option.section(QLatin1Char('='), 1).toLatin1();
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
    }
}

QByteArray TesselUnit::modelId() const
{
    if (!bootId.isEmpty()) return bootId;
    return model == PV310 ? "PV-310" : model == PV3210 ? "PV-3210" : "PV-430";
}

QByteArray TesselUnit::identityReply() const
{
    if (!bootId.isEmpty()) return "UID:" + bootId;
    if (!uid.isEmpty()) return "UID:" + uid;
    return "UID:" + modelId() + "-" + bankCounts;
}

QByteArray TesselUnit::statusReply() const
{
    if (!statusOverride.isEmpty()) return "SRQ:" + statusOverride;
    QByteArray s = "SRQ:0" + hexDigit(bank) + "0" + hexDigit(source) + "0" + hexDigit(rightSource) + "0"
                   + hexDigit(mod1) + hexDigit(mod2) + (dolby ? "D" : "N") + hexByte(inputCode) + ","
                   + hexDigit(programme) + hexByte(rfProfile) + hexByte(lineProfile);
    return s;
}

QByteArray TesselUnit::lockReply() const
{
    if (!lockText.isEmpty()) return "LCK:" + lockText;
    switch (model) {
    case PV310: return "LCK:1";
    case PV3210: return "LCK:11" + QByteArray(10, '1');
    case PV430: return "LCK:11";
    }
    return "LCK:1";
}

void TesselUnit::answerWrite(bool valid)
{
    switch (writeAnswer) {
    case Answer::Ack: reply({valid ? QByteArray("ACK:") : QByteArray("NAK:")}); break;
    case Answer::Nak: reply({"NAK:"}); break;
    case Answer::Err: reply({"ERR:"}); break;
    case Answer::Silent: break;
    }
}

void TesselUnit::handleLine(const QByteArray& raw)
{
    const QByteArray line = raw.toUpper();
    const QByteArray word = commandWord(line);
    if (isSilentFor(word)) return;
    const QByteArray value = line.mid(word.size());
    if (word == "UID:") return reply({identityReply()});
    // The boot loader names itself and waits for firmware.
    if (!bootId.isEmpty()) return;
    if (word == "VER:") return reply({"VER:" + firmware});
    if (word == "SER:") return reply({"SER:" + serial});
    if (word == "EBF:") return reply({cardType ? "EBF:" + hexDigit(cardType) : QByteArray("ERR:")});
    if (word == "EBV:") return reply({cardType == 1 || cardType == 2 ? "EBV:" + cardVersion : QByteArray("ERR:")});
    if (word == "DDV:") return reply({cardType == 2 || cardType == 4 ? "DDV:" + decoderVersion : QByteArray("ERR:")});
    if (word == "COM:") return reply({"COM:" + QByteArray::number(comFlag)});
    if (word == "DLY:") return reply({"DLY:0000"});
    if (word.size() == 4 && word.startsWith("G0") && word.at(2) >= '1' && word.at(2) <= '5')
        return reply({word + QByteArray(30, '0')});
    if (word == "SRQ:") return reply({statusReply()});
    if (word == "LCK:") return reply({lockReply()});
    if (word == "DDM:" || word == "DM2:") return reply({word + "00"});
    if (word == "OPT:") {
        const int digit = value.isEmpty() ? -1 : value.at(0) - '0';
        if (digit < 0 || digit > 9) return reply({"ERR:"});
        if (value.size() == 1) return reply({"OPT:" + value + "," + hexByte(options[digit])});
        bool ok = false;
        const int v = value.mid(2).toInt(&ok, 16);
        if (ok && writeAnswer == Answer::Ack) options[digit] = v;
        return answerWrite(ok);
    }
    bool ok = false;
    const int n = value.toInt(&ok, 16);
    // A write the unit refuses changes nothing.
    const bool takes = writeAnswer == Answer::Ack;
    if (word == "BSL:") {
        if (takes && ok && n >= 1 && n <= 6) bank = n;
        return answerWrite(ok && n >= 1 && n <= 6);
    }
    if (word == "SS1:" || word == "SS2:") {
        const bool valid = ok && n >= 1 && n <= 10 && (word == "SS1:" || model == PV430);
        if (takes && valid) (word == "SS1:" ? source : rightSource) = n;
        return answerWrite(valid);
    }
    if (word == "MOD:") {
        const QList<QByteArray> parts = value.split(',');
        const int m = parts.value(0).toInt(&ok);
        const bool on = parts.value(1) == "1";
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
        const bool valid = serial == "000000" && value.size() == 6;
        if (takes && valid) serial = value;
        return answerWrite(valid);
    }
    SimUnit::handleLine(line);
}

static const SimModelRegistrar tesselRegistrar(
    "tessel", "TESSEL PV-310 / PV-3210 / PV-430 reference monitor: gated chain, SRQ/LCK, selection and modifiers",
    [](const SimModelOptions& o, QObject* parent) -> SimUnit* { return new TesselUnit(o, parent); });
