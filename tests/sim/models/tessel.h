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
// FPL:v, OPT:n,vv, WSN:nnnnnn, DLY:hhhh (delay), F0n: + 30 characters (EQ
// band n, read back by "G0n:"); each answered by writeAnswer. options[n] is
// the value "OPT:n" reports (for option 3 the two flags as its two digits).
//
// Dolby metadata: "DDV:" + decoderVersion (four hex digits, e.g. "1A04"),
// "DDM:" + ddmBytes, "DM2:" + dm2Bytes (hex pairs as sent).
//
// Uploads (each start answered by uploadAnswer):
//   "DWN:"  then every line is recorded in firmwareLines until a status or
//           lock query ends the download.
//   "UPX:"  then each line heard at 57600 baud (fpgaLines) is answered by one
//           byte, 'A', or 'E' when its attempt number (from 1, resends
//           counted) is in fpgaErrorsAt; from attempt fpgaSilentFrom on
//           (0: never) nothing; fpgaNoise goes before each answer. A line
//           heard at another rate is only recorded (fpgaWrongRate).
//   "UPD:n,c,ssssssss"  recorded in dolbyAnnouncements; answered "UPD:RDY"
//           from the dolbyReadyAfter-th announcement of a file on (0: never),
//           then the unit takes ssssssss raw bytes (dolbyBytes) and gives
//           dolbyVerdicts[file number - 1] (missing: Ok): Ok "UPD:OK", Err
//           "UPD:ERR", None nothing; with dolbyDoubleReady a second
//           "UPD:RDY" goes before the verdict.
//
// Options (vok-sim --option): model=310|3210|430  boot=4|10  card=0|1|2|4
// ebv=4.1.0  counts=AA8000  writes=ack|nak|err|silent  opt3=10 (option
// value, hex)  delay=0780 (samples, hex)  g2=<30 characters> (EQ band 2)
// (--ver sets the firmware, --ser the serial number, --uid the identity text)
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
    QByteArray ddmBytes = "00";
    QByteArray dm2Bytes = "00";
    // ---- uploads
    enum class Verdict { Ok, Err, None };
    Answer uploadAnswer = Answer::Ack;
    QByteArrayList firmwareLines;
    QByteArrayList fpgaLines;
    QList<int> fpgaErrorsAt;
    int fpgaSilentFrom = 0;
    QByteArray fpgaNoise;
    int fpgaWrongRate = 0;
    QStringList dolbyAnnouncements;
    int dolbyReadyAfter = 1;
    bool dolbyDoubleReady = false;
    QByteArray dolbyBytes;
    QList<Verdict> dolbyVerdicts;
    bool downloading() const { return m_rawLeft > 0; }
    int options[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};   // option values by digit
    Answer writeAnswer = Answer::Ack;
    int delaySamples = 0;           // "DLY:" reply, four hex digits; set by "DLY:hhhh"
    QByteArray eqWords[5] = {QByteArray(30, '0'), QByteArray(30, '0'), QByteArray(30, '0'), QByteArray(30, '0'),
                             QByteArray(30, '0')};   // "G0n:" replies; set by "F0n:" + 30 characters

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
    void answerUpload(const QByteArray& word);
    bool takeUploadLine(const QByteArray& line, const QByteArray& word);
    void takeRaw(const QByteArray& bytes);
    enum class Taking { Commands, Firmware, Fpga };
    Taking m_taking = Taking::Commands;
    QByteArray m_dolbyFile;        // the announcement being counted
    int m_dolbyAsked = 0;
    int m_dolbyFileNo = 0;
    qint64 m_rawLeft = 0;
    bool m_afterRaw = false;
    bool m_tapped = false;
    bool m_rawArming = false;
};
