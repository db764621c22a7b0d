#pragma once
// A simulated LX-290 family unit (SDI embedder / de-embedder) on a pty or on
// loopback TCP. The unit ID picks the model and with it the embed and
// de-embed banks its routing replies carry. It answers the identification
// ("UID:", "SER:", "VER:", "MAC:"), the network words ("NOP:", "NET:"), the
// login ("RWC:user,password", "WAL:"), the status queries ("SRQ:", "DRQ:",
// "ERQ:", "FPL:", "FPB:", "CTM:", "GAC:", "WVD:", "SDB:n", "OPT:n",
// "IPG:n", "OPG:n", "BOP:bank,item") with its state, and every setting write
// with "ACK:" (recorded in writes()). An unknown word gets "ERR:".
//
// How a test scripts it (public members, may be changed at any time):
//
//   Lx290Unit unit;  unit.attach(&port);   // or SimModels::create("lx290", ...)
//   unit.uid = "LX-244";                   // the model ("UID:LX-244")
//   unit.version = "2.1.0";                // "VER:2.1.0,<fpga>"; parts hexadecimal
//   unit.bootstrap = true;                 // "VER:BOOT,1.05,B2"
//   unit.srq = "1,2,13,F,0,0,0";           // the SRQ reply's fields (the 7th is channelMode's)
//   unit.drq = "0,80,1";  unit.erq = ...;  // routing reply fields (defaults per model)
//   unit.naks << "CTM:";                   // these words are answered "NAK:"
//   unit.bopErrBanks << 1;                 // "BOP:1,..." queries answered "ERR:"
//   unit.rwcReply = "ERR:";                // the login answer whatever is typed (empty: check)
//   unit.refuseDownload = true;            // "DWN:%08X" answered "NAK:"
//   unit.finalState = 5;                   // the programming ends in state 5 (failed)
//   unit.dropAfterNetSave = true;          // hangs up after acknowledging "NET:a,b,c"
//
// Speed switch: a line "COM:<rate>,..." is not answered; right after its
// CR LF the unit listens at that rate (on a pty it checks the rate the
// panel's port is set to for every later line: a line sent at another rate
// is garbage, never answered, and counted in wrongRateLines()).
//
// Download: "DWN:%08X" (the file size) is answered "ACK:"; then every line is
// firmware until the lines with their CR LF make up the size. After that a
// firmware of major 1 answers each "DWN:" poll with its progress in decimal,
// "DWN:state,percent": states 1, 2, 3 (verify, erase, program) and then the
// final state (4 done, 5 failed).
//
// Options (vok-sim --option): boot=1  nak=WORD  final=5  refuse=1  drop=1
// (firmware: --ver 1.5.0, model: --uid LX-244, serial: --ser)
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QSet>

class Lx290Unit : public SimUnit {
    Q_OBJECT
public:
    explicit Lx290Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QByteArray uid = "LX-264";
    QByteArray serial = "123456";
    QByteArray version = "2.1.0";
    QByteArray fpga = "1.2";
    QByteArray bootVersion = "1.05";
    bool bootstrap = false;
    QByteArray user = "admin";
    QByteArray password = "admin";
    QByteArray rwcReply;
    QByteArray mac = "001122AABBCC";
    int dhcp = 0;
    QByteArray staticNet = "192.168.1.20,255.255.255.0,192.168.1.1";
    QByteArray currentNet = "10.1.2.3,255.0.0.0,10.0.0.1";
    QByteArray gac = "10.1.2.99";
    QByteArray srq = "1,2,13,F,0,0,0";
    QByteArray drq;    // empty: every bank enabled, from its own group, group routing
    QByteArray erq;    // empty: group 1 of each output embedded from bank 1
    QByteArray wvd = "0,2";
    int brightness = 7;
    QByteArray fpl = "0,0";
    int channelMode = 0;
    int sd24[2] = {0, 1};
    int insertOption = 0;
    int deembedSource = 0;
    int gains[32] = {};
    QSet<QByteArray> naks;
    QSet<int> bopErrBanks;
    bool refuseDownload = false;
    int finalState = 4;
    bool dropAfterNetSave = false;

    int embedBanks() const;
    int deembedBanks() const;
    int baud() const { return m_baud; }
    int wrongRateLines() const { return m_wrongRate; }
    bool downloading() const { return m_downloadLeft > 0; }
    int downloadSize() const { return m_downloadSize; }
    QList<QByteArray> firmwareLines() const { return m_firmware; }
    QList<QByteArray> writes() const { return m_writes; }

protected:
    void handleLine(const QByteArray& line) override;

private:
    QList<QByteArray> answer(const QByteArray& word, const QByteArray& value);
    QByteArray progress();
    int portBaud() const;

    int m_baud = 19200;
    int m_wrongRate = 0;
    qint64 m_downloadLeft = 0;
    int m_downloadSize = 0;
    int m_polls = -1;   // progress polls answered since the download; -1: none running
    QList<QByteArray> m_firmware;
    QList<QByteArray> m_writes;
};
