#pragma once
// A simulated LX-150 four-channel digital mixer, the LX-140's twin:
// identification, the status poll "SRQ:" and the settings poll "FPS:" as
// fixed-column texts, the Unit Setup commands, the matrix "MMS:", the output
// gains "OGn:" and the input gains "IGn:", the factory serial-number write
// and the firmware line download. The family's knobs (answers to settings,
// bootstrap, download, reboot notice, overrides) are those of LxFamilyUnit.
//
// How a test scripts it (all members are public and may be changed at any
// time; the next poll reports the new state):
//
//   Lx150Unit unit;  unit.attach(&pty);          // or SimModels::create("lx150", ...)
//   unit.controlMode = 0;                         // 0 local (front panel), 1 serial
//   unit.inputGains = {0xFF, 0x00, 0x7F, 0xFF};   // input gain bytes (0 = muted, "INF")
//   unit.outputGains = 0xE4;                      // 2 bits per output, output 1 in bits 0-1
//   unit.matrix = {0x1, 0x2, 0x0, 0x0};           // input nibble of outputs 1-4
//   unit.options = 0x01;                          // bit 0 stereo features, bit 1 monitor -12 dB
//   unit.setSettingAnswer("MMS:", LxFamilyUnit::Answer::Silent);
//
// Status reply (35 characters): "STA:" (statusWord) then, separated by ",",
// lock of input pair 1/2, of pair 3/4, of the sync source (0 = locked), the
// gain bytes of inputs 1-4, the output gain byte, the input presence byte (2
// hex digits each) and four hex digits of the unit's own (extra):
//   STA:00,00,00,FF,FF,FF,FF,00,0F,0000
//
// Settings reply (33 characters): "FPS:" then, separated by ",": source of
// pair 1/2 and 3/4, sync mode, control mode, sample rate, monitor output,
// sync source (2 decimal digits each), option bits, matrix byte of outputs 1
// and 2 and of outputs 3 and 4 (2 hex; the first output in bits 0-3):
//   FPS:00,00,00,01,02,00,00,00,21,84
//
// Commands taken (answer by settingAnswer / setSettingAnswer; a value out of
// range or not a number is refused with "NAK:" when the answer is Ack):
//   SS1:0n SS2:0n MOD:0n FRQ:0n SYS:0n MON:0n MOS:0n MAT:0n  as the LX-140
//   MMS:xy  x one output bit (1, 2, 4, 8: output 1-4), y the inputs feeding it
//   OGn:0i  gain of output n (1-4) to item i (0-3: 0, 3, 6, 12 dB)
//   IGn:hh  gain byte of input n (1-4)
//   MFQ:  "ACK:"
//
// Options (vok-sim --option), besides the family's: serial-mode=0|1
#include "sim/models/lx14xunit.h"

#include <array>

// Locks, presence, sources, sync, sample rate, control mode, monitor and
// options, and their commands, are those of Lx14xUnit.
class Lx150Unit : public Lx14xUnit {
    Q_OBJECT
public:
    explicit Lx150Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // ---- status (answer to "SRQ:")
    std::array<int, 4> inputGains{0xFF, 0xFF, 0xFF, 0xFF};
    int outputGains = 0;     // bits 0-1 output 1 .. bits 6-7 output 4
    int extra = 0;           // the four digits after the presence byte
    QByteArray statusReply() const override;

    // ---- settings (answer to "FPS:")
    std::array<int, 4> matrix{0x1, 0x2, 0x4, 0x8};   // input nibble of outputs 1-4
    QByteArray settingsReply() const override;

protected:
    bool isSettingWord(const QByteArray& word) const override;
    bool applySetting(const QByteArray& word, const QByteArray& value) override;
};
