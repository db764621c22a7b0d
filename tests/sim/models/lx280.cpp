/*
 * Simulates the LX-280 delay on top of SerialUnit: the constructor reads its options and seeds a
 * small folder tree, statusReply builds the poll answer from the public members, and handleLine
 * routes each received line. A line goes first to the firmware download, then to the shared
 * identification and download words in answerCommon, then to this model's words, and last to
 * SimUnit's handler. Setting words share one range check that answers "NAK:" and leaves the member
 * unchanged on a bad value.
 */
#include "sim/models/lx280.h"

Lx280Unit::Lx280Unit(const SimModelOptions& options, QObject* parent)
    : SerialUnit({"LX-280", "V1.023", "002800", "BOOT:B3.00", "NAK:"}, options, parent)
{
    // "boot=1" turns on bootstrap mode, and any other boot value turns it off; "play-files" sets
    // the last status field.
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("boot")) boot = value == "1";
        else if (key == QLatin1String("play-files")) playFiles = value.toInt();
    });
    // The folder tree is keyed by path, with "" as the root: the root holds two files and FOLDER1,
    // and FOLDER1 holds one file and no folders, so "GFL:2_\" answers "GFL:A.WAV,B.WAV".
    fileReplies[""] = "A.WAV,B.WAV";
    folderReplies[""] = "FOLDER1";
    fileReplies["FOLDER1"] = "C.WAV";
    folderReplies["FOLDER1"] = "";
}

QByteArray Lx280Unit::statusReply() const
{
    // n gives decimal text and h gives unpadded upper-case hexadecimal, so setMs 5000 becomes
    // "1388" and safeMs 2000 becomes "7D0".
    auto n = [](int v) { return QByteArray::number(v); };
    auto h = [](int v) { return QByteArray::number(v, 16).toUpper(); };
    // The list order fixes the column of each field: 22 fields, with three constant "0" fields
    // between width and peak; an empty file name leaves an empty field between two "_".
    const QList<QByteArray> fields = {stateWord, h(currentMs), h(setMs), n(startMode), startFile, h(safeMs),
                                      n(dumpMode), h(bufferMs), dumpFile, n(source), n(sample), n(width),
                                      "0", "0", "0", n(peak), n(gain), n(anaMute), n(digMute), n(bypass), n(lock),
                                      n(playFiles)};
    return "STA:" + fields.join('_');
}

void Lx280Unit::handleLine(const QByteArray& line)
{
    // Firmware is checked before any parsing, so no line of a running download is read as a
    // command.
    if (takeFirmwareLine(line)) return;
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size());
    if (isSilentFor(word)) return;

    // The whole value must parse as a decimal inside [low, high]: "SOG:12" sets gain to 12 and
    // answers "ACK:", while "SOG:31" or "SOG:x" answers "NAK:" and keeps the old gain.
    auto setInt = [&](int& target, int low, int high) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || v < low || v > high) {
            reply({"NAK:"});
            return;
        }
        target = v;
        reply({"ACK:"});
    };
    // With an argument, ack also replaces the state word, which is the first status field.
    auto ack = [&](const QByteArray& newState = QByteArray()) {
        if (!newState.isEmpty()) stateWord = newState;
        reply({"ACK:"});
    };

    // The shared words (UID, VER, SER, BSV, WSN, DWN) are answered before the model's own words.
    if (answerCommon(word, value)) return;
    // In boot mode the poll is echoed back as "SRQ:" instead of the status.
    if (word == "SRQ:") reply({boot ? QByteArray("SRQ:") : statusReply()});
    else if (word == "SSC:") setInt(source, 0, 2);
    else if (word == "SIP:") setInt(peak, 0, 2);
    else if (word == "SSR:") setInt(sample, 0, 2);
    else if (word == "SSW:") setInt(width, 0, 1);
    else if (word == "SMS:") setInt(startMode, 0, 1);
    else if (word == "SMD:") setInt(dumpMode, 0, 1);
    else if (word == "SAM:") setInt(anaMute, 0, 1);
    else if (word == "SDM:") setInt(digMute, 0, 1);
    else if (word == "SOG:") setInt(gain, 0, 30);
    else if (word == "DLY:" && refusedDelays.contains(value)) reply({"NAK:"});
    else if (word == "DLY:") setInt(setMs, 2000, maxDelayMs);
    else if (word == "SSP:") setInt(safeMs, 1000, 10000);
    else if (word == "SDB:") setInt(bufferMs, 1000, 10000);
    else if (word == "DLB:") ack("00000002");
    else if (word == "DLE:") ack("00000100");
    else if (word == "CST:") ack("00002000");
    else if (word == "CSP:" || word == "DRS:") ack("00000020");
    else if (word == "DRO:") ack("00009000");
    else if (word == "DST:") ack("00000800");
    else if (word == "BPE:" || word == "BPD:") {
        // BPE sets bypass to 1 and BPD sets it to 0; lock follows LOC and UNL in the same way.
        bypass = word == "BPE:";
        ack();
    } else if (word == "LOC:" || word == "UNL:") {
        lock = word == "LOC:";
        ack();
    } else if (word == "RES:") {
        // Reset is only acknowledged: no member changes.
        ack();
    } else if (word == "GFL:") {
        // "GFL:2_\" + folder
        const QByteArray folder = value.startsWith("2_\\") ? value.mid(3) : QByteArray("?");
        // The folder path follows the prefix "2_\"; without that prefix the lookup uses "?", which
        // is not a seeded key, so the answer is "NAK:". For example "GFL:2_\FOLDER1" answers
        // "GFL:C.WAV".
        if (!fileReplies.contains(folder)) reply({"NAK:"});
        else reply({"GFL:" + fileReplies.value(folder)});
    } else if (word == "GDL:") {
        // The path follows one backslash, so "GDL:\" looks up the root and answers "GDL:FOLDER1".
        const QByteArray folder = value.startsWith("\\") ? value.mid(1) : QByteArray("?");
        if (!folderReplies.contains(folder)) reply({"NAK:"});
        else reply({"GDL:" + folderReplies.value(folder)});
    } else if (word == "SSF:" || word == "SDF:") {
        (word == "SSF:" ? chosenStart : chosenDump).append(value);
        (word == "SSF:" ? startFile : dumpFile) = value;
        // The chosen path is recorded and shown in the status without being checked against the
        // folder tree.
        ack();
    } else {
        SimUnit::handleLine(line);
    }
}

// Registers the model under "lx280" so a unit can be created by that name.
static const SimModelRegistrar lx280Registrar("lx280", "LX-280 profanity delay",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx280Unit(o, parent);
                                         });
