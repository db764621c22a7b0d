#pragma once
// A simulated K2 mixer. Replies keep their letter case, as the desk sends
// them; a line holding several queries joined by CR arrives as several lines
// here and each is answered alone. Identification ("UID:", "VER:", "SER:",
// "BSV:"), the two status replies "SRQ:1" (surface) and "SRQ:2" (system),
// every configuration word and its query (CON, PFL, CHS, MCH, RMA, RMB,
// TMR, GTB, FOL, AUX, MON, ACP, MFM, TBK, COL, MTR, DIM, OPM, OPS, EEP and
// the five GPIO pins' tables "GPI:<pin>?"), each set answered "ACK:";
// "SFD:" and "RST:" acknowledged; the two firmware boards: "DWN:" (output)
// or "DST:" (stereo) answered "Erasing..." and, after the erase, "ACK:";
// the lines that follow are kept and a line beginning "S9" (the end record)
// is answered "End".
//
// Options (vok-sim --option): ver=1.35|1.36|2.00 (firmware, default 1.36)
// boot=1 (the boot loader answers "VER:")  ser=0000000  uid=<text>
// slow=<ms> (every reply that late)  silent=1 (answers nothing)
// init=<ms> (sends "Initialising" that long after the first "VER:")
// erase=<ms> (the erase takes that long, default 50; -1 never ends)  end=0 (no "End")
// refuse=<WORD> (sets of that word, or the firmware start, answered "NAK:")
// wait=1 (a GPIO query is first answered "Please Wait...")
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QByteArrayList>

class K2Unit : public SimUnit {
    Q_OBJECT
public:
    explicit K2Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    struct Strip {
        int select = 0;        // 0..2
        int selectMode = 0;    // CHS second field
        bool onA = false, onB = false;
        int onModeA = 0, onModeB = 0;
        bool onLock = false;
        bool forced = false;
        bool faderUp = false;
        bool pfl = false, pflCancel = false, pflTalk = false, pflLock = false;
        bool locked = false;   // strip lock (status column)
        // Telco flags of the first and second input (an On lit with telco A
        // alone blinks on the panel).
        bool telcoA[2] = {}, telcoB[2] = {};
        // Configuration words: the values of their replies after the id.
        QByteArray mch = "0,0", rma = "0,0,0,0,0", rmb = "0,0,0,0,0", tmr = "0,0,0,0", gtb = "0,0", fol = "0,0";
    };
    struct Function {
        bool on = false, lock = false, third = false;   // third: post lock / interlock
    };

    // Desk state, readable and settable by tests.
    Strip strips[10];
    Function aux[2];
    Function monitors[5];
    Function autoPfl[5];   // numbers 1..5 (4 unused)
    Function meter;
    bool talkback = false;
    bool mute = false;
    int sync = 1;          // 1 on, 2 off, other blinking
    QByteArray uid = "K2-MIXER";
    QByteArray firmware = "1.36";
    QByteArray serial = "0012345";
    QByteArray boot = "1.02";
    bool bootLoader = false;
    // System words: the values of their replies.
    QByteArray col = "7,A,9,3,6", mtr = "0,5", dim = "0", opm = "1", ops = "2", eep = "1,0";
    // GPIO pins 1..5: flags (two hex digits) and ten rows of eight.
    QByteArray gpi[5];
    // Firmware: the lines each board received (1 output, 2 stereo).
    QList<QByteArray> firmware1, firmware2;
    int board = 0;            // 0 none; 1, 2 while that board takes lines
    int eraseMs = 50;
    bool sendEnd = true;
    bool gpiWait = false;
    // A board is being erased: its "ACK:" is still to come.
    bool erasing() const { return m_erasing; }
    QByteArrayList refused;   // words whose sets are answered "NAK:"

    // The two status replies as the desk would send them now.
    QByteArray status1() const;
    QByteArray status2() const;
    // The reboot notice, now.
    void sendInitialising();

protected:
    void handleLine(const QByteArray& line) override;

private:
    QList<QByteArray> answer(const QByteArray& line);
    int m_initAfterMs = -1;
    bool m_erasing = false;
};
