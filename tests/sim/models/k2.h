#pragma once
// A simulated K2 mixer. Replies keep their letter case, as the desk sends
// them; a line holding several queries joined by CR arrives as several lines
// here and each is answered alone. Identification ("UID:", "VER:", "SER:",
// "BSV:"), the two status replies "SRQ:1" (surface) and "SRQ:2" (system),
// the surface's setting words and their queries (CON, PFL, CHS, AUX, MON,
// ACP, MFM, TBK), each set answered "ACK:".
//
// Options (vok-sim --option): ver=1.35|1.36|2.00 (firmware, default 1.36)
// boot=1 (the boot loader answers "VER:")  ser=0000000  uid=<text>
// slow=<ms> (every reply that late)  silent=1 (answers nothing)
// init=<ms> (sends "Initialising" that long after the first "VER:")
#include "sim/simmodels.h"
#include "sim/simunit.h"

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
};
