#pragma once
// A simulated LX-140 four-channel digital delay: identification ("UID:",
// "VER:", "SER:", "BSV:" answered "BOOT:"), the status poll "SRQ:" and the
// settings poll "FPS:" as fixed-column texts, the Unit Setup commands, the
// delay commands "CHN:" and "DLY:", the factory serial-number write and the
// firmware line download. The family's knobs (answers to settings,
// bootstrap, download, reboot notice, overrides) are those of LxFamilyUnit.
//
// How a test scripts it (all members are public and may be changed at any
// time; the next poll reports the new state):
//
//   Lx140Unit unit;  unit.attach(&pty);          // or SimModels::create("lx140", ...)
//   unit.controlMode = 0;                         // 0 local (front panel), 1 serial
//   unit.minimumA = 100;  unit.minimumB = 300;    // minimum delays, samples (status)
//   unit.delays[0] = 0x780;  unit.delayFlags[0] = 1;   // input 1; [4] is all inputs
//   unit.standardByte = 0x64;                     // "720/50p" (bits 0-4), Frames (bits 5-7)
//   unit.options = 0x01;                          // bit 0 stereo features, bit 1 monitor -12 dB
//   unit.presence = 0x1F;                         // inputs 1-4 present, input 1 second state
//   unit.setSettingAnswer("DLY:", LxFamilyUnit::Answer::Nak);
//   unit.bootstrap = true;  unit.download = LxFamilyUnit::Download::Refuse;
//   unit.sendInit();
//
// Status reply (25 characters): "STA:" (statusWord) then, separated by ",",
// lock of input pair 1/2, of pair 3/4, of the sync source (0 = locked) and
// the input presence byte (2 hex digits each), minimum delay of pair 1/2 and
// of pair 3/4 (4 hex digits, samples):
//   STA:00,00,00,0F,0000,0000
//
// Settings reply (68 characters): "FPS:" then, separated by ",": source of
// pair 1/2 and 3/4, sync mode, control mode, sample rate, monitor output,
// sync source (2 decimal digits each), option bits and standard byte (2 hex),
// selected input (2 decimal), then for inputs 1-4 and all inputs a delay
// flag (1 digit) directly followed by the delay (5 hex digits, samples):
//   FPS:00,00,00,01,02,00,00,00,00,00,000000,000000,000000,000000,000000
//
// Commands taken (answer by settingAnswer / setSettingAnswer; a value out of
// range or not a number is refused with "NAK:" when the answer is Ack):
//   SS1:0n SS2:0n  source of pair 1/2, 3/4 (0 AES, 1 SPDIF, 2 TOS)
//   MOD:0n (0-3) FRQ:0n (0-6) SYS:0n (0-4) MON:0n (0-3)
//   MOS:0n  stereo features (option bit 0)   MAT:0n  monitor -12 dB (bit 1)
//   CHN:0n  selected input (0-4)
//   DLY:c_u_tt_hhhhhh  delay of channel c (0-3, 4 all inputs) to h samples
//       (at most 256000; below the channel's minimum it is raised to it);
//       u (0-4) and tt (00-1B) also set the standard byte and the delay flag
//       of the channel (flag 1 in a video unit, 0 in samples or ms); u "F"
//       with tt "FF" (the raise to a new minimum) changes only the delay.
//       Channel 4 sets all inputs and each input.
//   MFQ:  "ACK:"
// Every line received is recorded (received(), receivedLines(),
// countReceived()).
//
// Options (vok-sim --option), besides the family's: serial-mode=0|1
// min-a=N min-b=N (samples, decimal)
#include "sim/models/lx14xunit.h"

#include <array>

// Locks, presence, sources, sync, sample rate, control mode, monitor and
// options, and their commands, are those of Lx14xUnit.
class Lx140Unit : public Lx14xUnit {
    Q_OBJECT
public:
    explicit Lx140Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    static constexpr int kMaxDelay = 256000;

    // ---- status (answer to "SRQ:")
    int minimumA = 0;        // minimum delay of inputs 1 and 2, samples
    int minimumB = 0;        // minimum delay of inputs 3 and 4, samples
    QByteArray statusReply() const override;

    // ---- settings (answer to "FPS:")
    int standardByte = 0;    // bits 0-4 standard, bits 5-7 delay units
    int selectedInput = 0;   // 0-3, 4 all inputs
    std::array<int, 5> delayFlags{};   // inputs 1-4, all inputs
    std::array<int, 5> delays{};       // samples
    QByteArray settingsReply() const override;

    // The lowest delay of a channel: A for 0 and 1, B for 2 and 3, the larger
    // for 4.
    int channelMinimum(int channel) const;

protected:
    bool isSettingWord(const QByteArray& word) const override;
    bool applySetting(const QByteArray& word, const QByteArray& value) override;

private:
    bool applyDelay(const QByteArray& value);
};
