#pragma once
// A simulated LX-160 delay synchroniser: identification (UID, VER, SER, BSV
// answered "BOOT:"), the status poll with its "_"-separated fields, the
// setting writes (SSC, SDU, SCH, SIP, SFM, SSR, SSW, SAM, SDM, BPE/BPD, SOG),
// the delay write "DLY:<channel>,<value>" (refused above maxDelay), lock,
// factory reset, the serial-number write and the firmware line download.
//
// Options (vok-sim --option): state=80 (bootstrap)  dwn=nak  max-delay=50000
#include "sim/models/serialunit.h"

class Lx160Unit : public SerialUnit {
    Q_OBJECT
public:
    explicit Lx160Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    int state = 0;
    QByteArray left = "1200";
    QByteArray right = "1300";
    int lock = 0;
    int anaMute = 0;
    int channels = 1;     // Dual Mono
    int digMute = 0;
    int units = 0;        // Samples
    int format = 0;
    int peak = 1;
    int gain = 12;
    int source = 2;
    int sample = 2;
    int width = 1;
    int bypass = 0;
    int maxDelay = 50000;
    // Delay commands refused whatever their value (text after "DLY:").
    QList<QByteArray> refusedDelays;

    QByteArray statusReply() const;

protected:
    void handleLine(const QByteArray& line) override;
    bool inBootstrap() const override { return state == 80; }
};
