#pragma once
// A simulated LX-190 sample rate converter: identification (UID, VER, SER,
// BSV answered "BOOT:", FPL), the status and settings polls, the setting
// writes (CSD, FRQ, SS1, SS2, MOD), front-panel lock and frequency limit,
// the factory serial-number write and the firmware line download.
//
// Options (vok-sim --option): status=20,00,3E  lock=1  limit=2  dwn=nak
// reboot-after-upload=1
#include "sim/models/serialunit.h"

class Lx190Unit : public SerialUnit {
    Q_OBJECT
public:
    explicit Lx190Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // Unit state, readable and settable by tests.
    QByteArray status = "20,00,3E";   // three hex bytes as the unit reports them
    int mode = 0x14;                   // MOD: sync mode + source (AUTO LOCK + VIDEO)
    int frequency = 2;                 // FRQ: 0..6 (48kHz)
    int consumer = 2;                  // CSD: output mode (PROFESSIONAL)
    int input1 = 0;                    // SS1:
    int input2 = 1;                    // SS2:
    int lock = 0;
    int limit = 0;
    bool rebootAfterUpload = false;

    // The settings reply as the unit would send it now.
    QByteArray settingsReply() const;

protected:
    void handleLine(const QByteArray& line) override;
    void firmwareComplete() override;
};
