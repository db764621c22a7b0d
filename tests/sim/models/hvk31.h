#pragma once
// A simulated HVK-31 / HVK-41 telephone hybrid. It takes lines ended by LF CR
// (any CR or LF ends a line) and answers with CR LF.
//
//   Hvk31Unit unit;  unit.attach(&pty);          // or SimModels::create("hvk31", ...)
//   unit.model = "HVK-41W";                       // "UID:" answer (six models, or any text)
//   unit.version = "V1.45";  unit.serial = "310042";  unit.boot = "1.02";
//   unit.bootLoader = true;                       // "VER:" -> "BOOT:...", state 80
//   unit.ring();  unit.answer();  unit.hangUp();  // call states 03, 04, 02 at will
//   unit.state = 5;                               // any code for the next "STA:"
//   unit.telAnswer = Hvk31Unit::TelAnswer::NoLine;// "TEL:" -> "ERR:08" (or Nak, Err03, Silent)
//   unit.setNames[3].clear();                     // "RUN:3" -> "ERR:"
//   unit.params[123] = 0x00FF;                    // a value in the dump
//   unit.dumpClock = [&] { return clock.now(); }; // pace the dump by a test's clock;
//   unit.pumpDump();                              //   then send what is due now
//   unit.sendInit();                              // the restart notice, now
//   unit.setSilent(true);                         // no answers at all
//
// Commands:
//   UID: SER: VER: BSV:   identity ("SER:" answered "ERR:" when serial is empty)
//   SRQ:                  "STA:" and the two-digit state
//   TEL:<number>          telAnswer: "ACK:" (a test connects the call with answer()), "NAK:",
//                         "ERR:08" (no line), "ERR:03" or nothing
//   ANS:                  "ACK:" and state 04 while ringing, else "NAK:"
//   CLR:                  "ACK:", state 02
//   SET:                  "ACK:", state 05 (settings mode)
//   RDP:                  the parameter dump "P000:xxxx" .. "P255:xxxx", one line
//                         after another at the pace the line's rate allows
//                         (10 bits a character, the port's rate or dumpBaud)
//   RUN:<n>               "UN<n>:<name>", or "ERR:" when set n has no name
//   RET: ESC:             the restart notice "INIT" (state 02, a dump stops)
//   WSN:<number>          "ACK:" the first time, "ERR:" once a number is set
//   WRP:nnn=hhhh          parameter nnn (1..255) := hhhh (four hex digits): "ACK:", else "NAK:"
//   WUN:n=name            set name n (1..6) := name (at most 15 characters): "ACK:", else "NAK:"
//   SAV:<n>               the current TI bank (25..49) copied into user set n's bank: "ACK:"
//                         (n 1..6), else "NAK:"
//   DWN:                  "ACK:"; the lines that follow are firmware lines (firmwareLines) until
//                         a line that looks like a command ("ABC:") comes
//   anything else         "NAK:"
//
// Options (vok-sim --option): model=HVK-41M  boot=1  state=03  tel=ack|nak|noline|err03|silent
// dump-baud=2400
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QMap>

#include <array>
#include <functional>

class QTimer;

class Hvk31Unit : public SimUnit {
    Q_OBJECT
public:
    enum class TelAnswer { Ack, Nak, NoLine, Err03, Silent };

    explicit Hvk31Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QByteArray model = "HVK-31";
    QByteArray version = "1.45";
    QByteArray serial = "310001";
    QByteArray boot = "1.02";
    bool bootLoader = false;
    bool serialWritten = false;
    int state = 2;
    TelAnswer telAnswer = TelAnswer::Ack;
    std::array<QByteArray, 7> setNames{{"", "Studio", "Phone-in", "Outside", "Newsdesk", "Late show", "Spare"}};
    QMap<int, int> params;   // values of the dump; a missing index reads 0
    QList<QByteArray> firmwareLines;   // received after "DWN:" was acknowledged
    bool downloading() const { return m_downloading; }
    int paramWrites = 0;               // accepted "WRP:" lines

    // ---- call states
    void ring() { state = 3; }
    void answer() { state = 4; }
    void hangUp() { state = 2; }
    void sendInit();

    // ---- the dump
    int dumpBaud = 0;                      // 0: the port's rate (19200 on a link without one)
    std::function<qint64()> dumpClock;     // null: real time, sent by a timer
    void pumpDump();                       // sends every dump line due by now
    bool dumping() const { return m_dumpNext >= 0; }
    int dumpLinesSent() const { return m_dumpSent; }
    // Milliseconds one dump line takes on the wire.
    double dumpLineMs() const;
    static QByteArray dumpLine(int index, int value);

protected:
    void handleLine(const QByteArray& line) override;

private:
    qint64 dumpNow() const { return dumpClock ? dumpClock() : elapsedMs(); }
    void stopDump();

    bool m_downloading = false;
    int m_dumpNext = -1;
    int m_dumpSent = 0;
    qint64 m_dumpStart = 0;
    QTimer* m_dumpTimer = nullptr;
};
