#pragma once
// A simulated LX-210 SDI Dolby decoder on loopback TCP (one client at a time).
// It answers the identification ("UID:", "SER:", "VER:"), the network words
// ("MAC:", "NOP:", "NET:"), the login ("RWC:user,password", "WAL:" to change
// it), the status pages "SRQ:0" .. "SRQ:5", the metadata queries "DMS:",
// "CMS:", "AMS:n", "PMR:...", "SDB:" and the setting writes, which it refuses
// "NAK:" until a login was acknowledged. Its boot loader answers "VER:" with
// "VER:BOOT,<version>,<text>", the identification and the network queries
// ("MAC:", "NOP:0", "NET:0", "NET:1") and takes firmware; nothing else.
//
// How a test scripts it (public members, may be changed at any time):
//
//   Lx210Unit unit;  unit.attach(&port);        // or SimModels::create("lx210", ...)
//   unit.version = "1.4.2";                     // "VER:1.4.2,<fpga>,<dsp>"; the major picks the upload
//   unit.bootstrap = true;                      // "VER:BOOT,1.05,B2"; no status, no writes
//   unit.user = "admin"; unit.password = "pw";  // the login it takes
//   unit.macError = true;                       // "MAC:" answered "ERR:"
//   unit.nopSelector = 1;                       // "NOP:0" answered "NOP:1,..." (not the asked page)
//   unit.dropAfter = "NOP:";                    // the link drops right after answering that word
//   unit.joinedTail = "SRQ:9";                  // every reply goes out with this line behind it, one write
//   unit.setSilent(true); unit.setReplyDelay(ms); unit.setChunking(n, gapMs); unit.setReading(false);
//
// Download: "DWN:%08X" (the file size) is answered "ACK:" once logged in or in
// the boot loader (else "NAK:"); then every line is firmware until the lines
// with their CR LF make up the size (files with CR LF line ends) or the
// end-of-file record ":00000001FF" arrives. A firmware of major 1 (or a boot
// loader of major 1) then erases, programs and verifies: each "DWN:" poll is
// answered "DWN:state,position,maximum" (hex) through states 2, 3, 4 (two
// polls each) and then "DWN:0,0,0". A bare "DWN:" at any other time is
// answered "DWN:0,0,0".
//
// Options (vok-sim --option): boot=1  user=NAME  password=TEXT  mac=err
// nop=N  drop=WORD  joined=LINE  (firmware: --ver 2.1.10, serial: --ser)
#include "sim/simmodels.h"
#include "sim/simunit.h"

class Lx210Unit : public SimUnit {
    Q_OBJECT
public:
    explicit Lx210Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QByteArray uid = "LX-210";
    QByteArray serial = "123456";
    QByteArray version = "2.1.10";
    QByteArray bootVersion = "1.05";
    bool bootstrap = false;
    QByteArray user = "admin";
    QByteArray password = "admin";
    bool macError = false;
    int nopSelector = 0;
    int dhcp = 1;
    QByteArray mac = "001122AABBCC";
    QByteArray staticNet = "192.168.1.20,255.255.255.0,192.168.1.1";
    QByteArray currentNet = "10.1.2.3,255.0.0.0,10.0.0.1";
    QByteArray dropAfter;
    QByteArray joinedTail;
    int bitstreamType = 4;

    bool loggedIn() const { return m_loggedIn; }
    bool downloading() const { return m_downloadLeft > 0; }
    int downloadSize() const { return m_downloadSize; }
    QList<QByteArray> firmwareLines() const { return m_firmware; }
    QList<QByteArray> writes() const { return m_writes; }

protected:
    void handleLine(const QByteArray& line) override;

private:
    QList<QByteArray> answer(const QByteArray& word, const QByteArray& value, const QByteArray& line);
    QByteArray progress();
    int major() const;

    bool m_loggedIn = false;
    qint64 m_downloadLeft = 0;
    int m_downloadSize = 0;
    int m_progressPolls = -1;   // polls answered since the download ended; -1: none running
    QList<QByteArray> m_firmware;
    QList<QByteArray> m_writes;
};
