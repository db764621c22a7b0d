#pragma once
// A simulated LX-170 digital silence detector: identification ("UID:",
// "VER:", "SER:", "BSV:" answered "BOOT:", no "FPL:"), the status poll
// "SRQ:" and the settings poll "FPS:" as fixed-column texts, the Unit Setup
// commands, front-panel lock, the factory serial-number write and the
// firmware line download.
//
// How a test scripts it (all members are public and may be changed at any
// time; the next poll reports the new state):
//
//   Lx170Unit unit;  unit.attach(&pty);          // or SimModels::create("lx170", ...)
//   unit.modeByte = 0x80;                         // status columns 28-29
//   unit.settingsLength = 50;                     // the short settings layout
//   unit.level = 0x016FAA;  unit.serialMode = 0;  // settings fields
//   unit.setSettingAnswer(Lx170Unit::Answer::Err);            // every setting
//   unit.setSettingAnswer("LEV:", Lx170Unit::Answer::Silent);  // one word
//   unit.bootstrap = true;                        // "VER:" -> "BOOT:...", polls unanswered
//   unit.download = Lx170Unit::Download::Silent;  // or Refuse ("NAK:BUSY")
//   unit.ackDuringDownload = 3;                   // "ACK:" after the 3rd firmware line
//   unit.sendInit();                              // the reboot notice, now
//   unit.serial = "000000";                       // "WSN:" then taken once
//
// Status reply (29 characters): "STA:" (statusWord) then, separated by ",",
// main lock, aux lock, return pending, sync lock, output (2 hex digits each),
// programme and alarm bits (2), alarm and remote bits (4), mode byte (2):
//   STA:00,01,00,00,01,0F,0000,00
// statusOverride replaces everything after the word (garbled replies).
//
// Settings reply, "FPS:" then, separated by ",": input 1 and input 2 source,
// sync mode, serial mode, sample rate, stereo, sync source (2 decimal digits
// each), mode flags (2 hex), switch time A and B (3 decimal), extra flags (2
// hex, only in the 53-character layout), level (6 hex), recovery main and aux
// (3 decimal):
//   FPS:00,01,00,01,02,00,00,00,002,000,00,016FA9,002,002   (53 characters)
//   FPS:00,01,00,01,02,00,00,00,002,000,016FA9,002,002      (50 characters)
// settingsOverride replaces everything after the word.
//
// Commands taken (answer by settingAnswer / setSettingAnswer; a value out of
// range or not a number is refused with "NAK:" when the answer is Ack):
//   SS1:0n SS2:0n  source of main / aux (0 AES, 1 SPDIF, 2 TOS)
//   MOD:0n FRQ:0n SYS:0n  sync mode, sample rate, sync source
//   MIS:0n (mode flag 0x08)  AOM:0n (0x10)  OCL:0n (0x40)  IOD:0n (0x80)
//   NOS:0n (0x02)  MOS:0n (stereo)  REM:1x (0x20)  REM:2x (0x01)
//   REM:01 (restore: return pending cleared, output back to main)
//   SPM:mx  special mode m (0 SDM, 1 FMM, 2 EPO, 3 DDM) on (x 1: mode byte
//           1, 2, 4, 8) or off (x 0: mode byte 0)
//   LEV:dd  trigger level dd dB below full scale (39..84)
//   DEL:n DFD:n  switch time A (2..252)   RT1:n RT2:n  recovery main / aux
//   LOC: UNL: MFQ:  "ACK:"
// Every line received is recorded (received(), receivedLines(),
// countReceived()); replies can be delayed, chunked or silenced and garbage
// or a dropped link produced with the SimUnit calls (setReplyDelay,
// setChunking, setSilent, sendRaw, disconnectLink).
//
// Download: "DWN:" is answered "ACK:" (or by download), then every line is
// firmware (firmwareLines()) until the end-of-file record ":00000001FF" or
// the first "UID:" after at least one firmware line (the panel identifying
// the restarted unit; that "UID:" is answered).
//
// Options (vok-sim --option): boot=1  dwn=nak|silent  serial-mode=0|1
// settings-length=50|53  settings=ack|nak|err|silent  status=<after "STA:">
// status-word=SRQ:  mode=80 (mode byte, hex)  ack-during-download=N
// reboot-after-upload=1
#include "sim/models/lxfamilyunit.h"

// The knobs of the family (answers, bootstrap, download, reboot notice,
// status word and overrides) are those of LxFamilyUnit.
class Lx170Unit : public LxFamilyUnit {
    Q_OBJECT
public:
    explicit Lx170Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // ---- status (answer to "SRQ:")
    int mainLock = 0;        // 0 = locked
    int auxLock = 0;
    int returnPending = 0;   // non-zero: a return to main is waiting
    int syncLock = 0;
    int outputMain = 1;      // non-zero: main is on air
    int programme = 0x0F;    // programme (bits 0-3) and level alarm (bits 4-7) lamps
    int alarms = 0;          // bit 0 main alarm, 1 aux alarm / remote stop, 3 remote start (1 = clear)
    int modeByte = 0;        // 0x80 switch mode, 0x10 sources locked, 1/2/4/8 special mode
    QByteArray statusReply() const override;

    // ---- settings (answer to "FPS:")
    int source1 = 0;         // source format of input 1
    int source2 = 1;
    int syncMode = 0;
    int serialMode = 1;
    int sampleRate = 2;
    int stereo = 0;
    int syncSource = 0;
    int modeFlags = 0;
    int switchTimeA = 2;
    int switchTimeB = 0;
    int extraFlags = 0;
    int level = 0x016FA9;    // -39 dBFS
    int recoveryMain = 2;
    int recoveryAux = 2;
    int settingsLength = 53; // 53 (with the extra flags) or 50
    QByteArray settingsReply() const override;
    // The level a "LEV:" of dB below full scale sets.
    static int levelFor(int dbBelowFullScale);

protected:
    bool isSettingWord(const QByteArray& word) const override;
    bool applySetting(const QByteArray& word, const QByteArray& value) override;
    bool isPlainAckWord(const QByteArray& word) const override;
};
