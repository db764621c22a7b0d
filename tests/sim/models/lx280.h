#pragma once
// A simulated LX-280 profanity delay: identification (UID, VER, SER, BSV
// answered "BOOT:"), the status poll with its 22 "_"-separated fields, the
// setting writes, the delay commands (DLY, SSP, SDB, DLB, DLE, CST/CSP,
// DRO/DRS, DST, BPE/BPD), lock, reset, the serial-number write, the firmware
// line download and the file walk (GFL "files of a folder", GDL "its
// folders", SSF/SDF choose a play file).
//
// Options (vok-sim --option): boot=1 (answers VER: with BOOT: and polls with
// "SRQ:")  play-files=0  dwn=nak
#include "sim/models/serialunit.h"

#include <QHash>
#include <QList>

class Lx280Unit : public SerialUnit {
    Q_OBJECT
public:
    explicit Lx280Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QByteArray stateWord = "00000001";
    int currentMs = 0;
    int setMs = 5000;
    int startMode = 0;
    QByteArray startFile;
    int safeMs = 2000;
    int dumpMode = 0;
    int bufferMs = 3000;
    QByteArray dumpFile;
    int source = 0;
    int sample = 2;     // 48kHz
    int width = 1;      // 24bit
    int peak = 1;
    int gain = 6;
    int anaMute = 0;
    int digMute = 0;
    int bypass = 0;
    int lock = 0;
    int playFiles = 1;
    bool boot = false;
    // Largest delay the unit takes, in ms.
    int maxDelayMs = 55000;
    // Delay commands refused whatever their value ("DLY:" text after the colon).
    QList<QByteArray> refusedDelays;

    // The unit's folders: the text after "GFL:" / "GDL:" for each folder
    // path ("" is the root), exactly as the unit sends it.
    QHash<QByteArray, QByteArray> fileReplies;
    QHash<QByteArray, QByteArray> folderReplies;
    // Paths chosen with SSF: / SDF:, as received.
    QList<QByteArray> chosenStart, chosenDump;

    QByteArray statusReply() const;

protected:
    void handleLine(const QByteArray& line) override;
    bool inBootstrap() const override { return boot; }
};
