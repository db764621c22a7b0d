#pragma once
// A simulated TESSEL-VQ reference meter: identification ("UID:" with the
// model ID, "VER:", "SER:"), the status poll "SRQ:" as one-character columns,
// the alarm options record read by "OPR:" and written by "OPW:", the alarm
// clear, input select and front-panel lock commands, the factory serial
// number and calibration offsets, the baud words and the firmware download.
//
// How a test scripts it (all members are public and may be changed at any
// time; the next poll reports the new state):
//
//   TesselVqUnit unit;  unit.attach(&pty);        // or SimModels::create("tesselvq", ...)
//   unit.inputCount = 1;                          // one input: column 5
//   unit.meter1 = 7;                              // German PPM (hex column 9)
//   unit.alarmWord = 0x0080;                      // AES lock of input 1
//   unit.settingsColumn = false;                  // no column 16
//   unit.statusOverride = "2101531008";           // everything after "SRQ:"
//   unit.record = "0C0C...";                      // the 48 hex digits "OPR:" reports
//   unit.opwAnswer = TesselVqUnit::Answer::Nak;   // or Err, Silent (also mcwAnswer, baudAnswer)
//   unit.bootstrap = true;                        // "VER:" -> "BOOT:1.00", "SRQ:" -> "SRQ:BOOT"
//   unit.refuseDownload = true;                   // "DWN:" -> "NAK:BUSY"; silentDownload: no answer
//   unit.serial = "000000";                       // "WSN:" then taken once, else "ERR:"
//   unit.sendInit();                              // the reboot notice, now
//
// Status reply: "SRQ:", input count, input select, panel lock, gain 1 (one
// decimal digit each), meter 1 (one hex digit), gain 2, meter 2, the alarm
// word (four hex digits) and, unless settingsColumn is false, the settings
// code (one decimal digit):
//   SRQ:2101531008 0   (without the blank: SRQ:21015310080)
//
// Commands taken ("ACK:" unless scripted otherwise; a value that is not
// valid is answered "NAK:"):
//   OPW:<48 hex digits>  the record, reported by the next "OPR:" (upper case)
//   ALC:0 ALC:1          clears the alarm bits of input 1 / 2
//   IPS:n (0..2)  FPL:n  input select, front-panel lock
//   MCR: -> "MCR:" and the two offsets ("-3+2")   MCW:<sign><digit><sign><digit>
//   B96: B19: B38: B57: B11:  baud words (the rate is recorded in baudWord)
//
// Download: "DWN:" is answered "ACK:", then every line is firmware
// (firmwareLines()) until the end-of-file record ":00000001FF" or the next
// "UID:" (the panel identifying the restarted unit; that "UID:" is answered).
//
// The model ID comes from vok-sim --uid (PV-VQ when none). Options
// (vok-sim --option): inputs=1 boot=1 dwn=nak|silent
// opw=nak|err|silent mcw=nak|err|silent status=<after "SRQ:"> no-settings=1
#include "sim/models/serialunit.h"

class TesselVqUnit : public SerialUnit {
    Q_OBJECT
public:
    enum class Answer { Ack, Nak, Err, Silent };

    explicit TesselVqUnit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // ---- status (answer to "SRQ:")
    int inputCount = 2;
    int inputSelect = 0;
    int panelLock = 0;
    int gain1 = 1;
    int meter1 = 0;
    int gain2 = 0;
    int meter2 = 0;
    int alarmWord = 0x0080;
    int settingsCode = 0;
    bool settingsColumn = true;
    QByteArray statusOverride;
    QByteArray statusReply() const;

    // ---- options record, calibration
    QByteArray record = "0C0C0C0C0064001900640002" "0C0C0C0C0064001900640002";
    int offset1 = 0;
    int offset2 = 0;
    Answer opwAnswer = Answer::Ack;
    Answer mcwAnswer = Answer::Ack;
    Answer baudAnswer = Answer::Ack;

    // ---- modes
    bool bootstrap = false;
    bool silentDownload = false;
    QByteArray baudWord;   // the last baud word acknowledged

    void sendInit() { sendLine("INIT"); }

protected:
    void handleLine(const QByteArray& line) override;
    bool inBootstrap() const override { return bootstrap; }

private:
    void answer(Answer a);
};
