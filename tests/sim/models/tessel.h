#pragma once
// A simulated TESSEL reference monitor (PV-310, PV-3210 or PV-430) or its
// boot loader: the identification chain ("UID:", "VER:", "EBF:", "EBV:",
// "DDV:", "COM:", "SER:", the option queries, "DLY:", "G01:".."G05:"), the
// status and lock polls, and the selection, modifier and option writes.
//
// How a test scripts it (all members are public and may be changed at any
// time; the next reply reports the new state):
//
//   TesselUnit unit;  unit.attach(&pty);         // or SimModels::create("tessel", ...)
//   unit.model = TesselUnit::PV430;              // PV310, PV3210, PV430
//   unit.bootId = "PV4/";                        // the boot loader's identity: UID only
//   unit.firmware = "1.17";  unit.cardType = 2;  // 0 none ("ERR:" to "EBF:"), 1, 2, 4
//   unit.bankCounts = "AA8000";                  // sources per bank A, B, EX A..EX D (hex)
//   unit.bank = 3; unit.source = 2; unit.dolby = true; unit.inputCode = 0x04;
//   unit.lockText = "11";                        // what follows "LCK:"
//   unit.writeAnswer = TesselUnit::Answer::Err;  // to every write (Ack, Nak, Err, Silent)
//   unit.setSilent("LCK:", true);                // one word unanswered
//   unit.sendInit();                             // the reboot notice, now
//
// Identity reply: "UID:" + model ID + one character not read + six hex
// digits of source counts (a PV-3210's ID is one character longer, so its
// digits start one place later):  UID:PV-430-AA8000   UID:PV-3210-AA8000
//
// Status reply (positions from the "S"): 6 bank, 8 source, 10 right source,
// 12 and 13 modifier nibbles, 14 "D" on a Dolby input (else "N"), 15-16
// input code, 18 Dolby E programme, 19-20 and 21-22 the two profiles:
//   SRQ:0103050100D04,20000     statusOverride replaces all after "SRQ:"
//
// Writes taken: BSL:nn SS1:nn SS2:nn (selection), MOD:m,v (modifier bits),
// FPL:v, OPT:n,vv, WSN:nnnnnn; each answered by writeAnswer.
//
// Options (vok-sim --option): model=310|3210|430  boot=4|10  card=0|1|2|4
// ebv=4.1.0  counts=AA8000  writes=ack|nak|err|silent  (--ver sets the
// firmware, --ser the serial number, --uid the identity text)
#include "sim/simmodels.h"
#include "sim/simunit.h"

class TesselUnit : public SimUnit {
    Q_OBJECT
public:
    enum Model { PV310, PV3210, PV430 };
    enum class Answer { Ack, Nak, Err, Silent };

    explicit TesselUnit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    Model model = PV430;
    QByteArray bootId;              // non-empty: the boot loader runs and names itself so
    QByteArray uid;                 // non-empty: the identity text after "UID:" (--uid), the rest as the model
    QByteArray firmware = "3.20";
    int cardType = 0;
    QByteArray cardVersion = "4.1.0";
    QByteArray bankCounts = "AA8000";
    QByteArray serial = "004711";
    QByteArray decoderVersion = "1.2.0";
    int comFlag = 0;                // "COM:" character 5
    int options[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};   // option values by digit
    Answer writeAnswer = Answer::Ack;

    // ---- status
    int bank = 1;
    int source = 1;
    int rightSource = 1;
    int mod1 = 0;
    int mod2 = 0;
    bool dolby = false;
    int inputCode = 0;
    int programme = 0;
    int rfProfile = 0;
    int lineProfile = 0;
    QByteArray statusOverride;
    QByteArray lockText;            // empty: per model, every input locked
    bool frontPanelLocked = false;

    QByteArray modelId() const;
    QByteArray identityReply() const;
    QByteArray statusReply() const;
    QByteArray lockReply() const;
    void sendInit() { sendLine("INIT"); }

protected:
    void handleLine(const QByteArray& line) override;

private:
    void answerWrite(bool valid);
};
