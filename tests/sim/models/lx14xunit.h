#pragma once
// What the simulated LX-140 and LX-150 share: the locks and input presence
// of the status reply, the source, sync, sample-rate, control-mode, monitor
// and option fields of the settings reply, and the Unit Setup commands that
// set them:
//   SS1:0n SS2:0n  source of pair 1/2, 3/4 (0 AES, 1 SPDIF, 2 TOS)
//   MOD:0n (0-3) FRQ:0n (0-6) SYS:0n (0-4) MON:0n (0-3)
//   MOS:0n  stereo features (option bit 0)   MAT:0n  monitor -12 dB (bit 1)
// Option (vok-sim --option): serial-mode=0|1 (the control mode).
#include "sim/models/lxfamilyunit.h"

class Lx14xUnit : public LxFamilyUnit {
    Q_OBJECT
public:
    // ---- status
    int mainLock = 0;        // 0 = locked
    int auxLock = 0;
    int syncLock = 0;
    int presence = 0x0F;     // bits 0-3 inputs 1-4 present, bits 4-7 their second state

    // ---- settings
    int source1 = 0;         // source of input pair 1/2
    int source2 = 0;         // source of input pair 3/4
    int syncMode = 0;
    int controlMode = 1;     // 0 local (front panel), 1 serial
    int sampleRate = 2;      // 48 kHz
    int monitor = 0;
    int syncSource = 0;
    int options = 0;         // bit 0 stereo features, bit 1 monitor attenuated by 12 dB

protected:
    Lx14xUnit(const Identity& identity, const SimModelOptions& options, QObject* parent);

    // "STA:" + the three locks, "," after each.
    QByteArray statusLocks() const;
    // "FPS:" + the seven decimal fields and the option bits, "," after each.
    QByteArray settingsHead() const;

    bool isSettingWord(const QByteArray& word) const override;
    bool applySetting(const QByteArray& word, const QByteArray& value) override;
};
