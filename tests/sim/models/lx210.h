#pragma once
// A simulated LX-210 SDI Dolby decoder on loopback TCP (one client at a time).
// It answers the identification ("UID:", "SER:", "VER:"), the network words
// ("MAC:", "NOP:", "NET:"), the login ("RWC:user,password", "WAL:" to change
// it), the status pages "SRQ:0" .. "SRQ:5", the metadata queries "DMS:",
// "CMS:", "AMS:n", "PMR:...", "SDB:" (answered "ACK:" alone) and the setting
// writes, which it refuses "NAK:" until a login was acknowledged. The writes
// change the state the status pages report and are answered "ACK:". Its boot loader answers "VER:" with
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
//   unit.setBitstream(Lx210Unit::Bitstream::DolbyDigital);   // or DolbyE (default), Pcm: page 0's
//                                               // type and the metadata replies' contents
//   unit.version = "2.1.7";                     // firmware knob: 2.1.8 and later (2.2.x, 3.0.9) add the
//                                               // SD 24-bit field to each output of "SRQ:1"
//   unit.state.gain[3] = 60;                    // the settings the status pages report (State below)
//   unit.unanswered = {"SRQ:3"};                // whole lines it hears and leaves unanswered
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
#include "sim/models/simfirmware.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QMap>

#include <array>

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
    QList<QByteArray> unanswered;
    int bitstreamType = 4;

    enum class Bitstream { DolbyDigital, DolbyE, Pcm };
    void setBitstream(Bitstream b) { bitstreamType = b == Bitstream::DolbyDigital ? 1 : b == Bitstream::DolbyE ? 4 : 7; }

    // The settings, at the unit's defaults.
    struct Output {
        int enable = 0xF;                     // bit g - 1: group g embedded
        std::array<int, 16> source{};         // group-major; source index 0..26
        int metaEmbed = 0;
        int metaChannel = 1;                  // 1..9
        int groupDelete = 0;
        int sd24 = 0;
    };
    struct State {
        State();
        std::array<Output, 2> out;
        int decoderSource = 0;
        std::array<int, 19> decoder{};        // by "WDC:" tag; tags 7..10 in tenths
        int videoDelayMode = 1;               // 1 auto, 0 minimum
        int videoDelayAdjust = 0;             // -10..10
        int frontLock = 0;
        std::array<int, 10> outputSource{};
        int termination = 0;                  // bit k: output k at 110 ohm
        std::array<int, 26> gain{};
        std::array<int, 8> polarity{}, action{}, event{}, force{};
        QMap<int, int> pcm;                   // PCM metadata by id
    } state;

    bool loggedIn() const { return m_loggedIn; }
    bool downloading() const { return m_firmware.downloading(); }
    int downloadSize() const { return m_firmware.size(); }
    QList<QByteArray> firmwareLines() const { return m_firmware.lines(); }
    QList<QByteArray> writes() const { return m_writes; }

protected:
    void handleLine(const QByteArray& line) override;

private:
    QList<QByteArray> answer(const QByteArray& word, const QByteArray& value, const QByteArray& line);
    int major() const;
    bool withSd24() const;
    QByteArray statusPage(int page) const;
    QList<QByteArray> metadata(const QByteArray& word, const QByteArray& value) const;
    bool applyWrite(const QByteArray& word, const QList<int>& f);

    bool m_loggedIn = false;
    SimFirmwareIntake m_firmware{{2, 3, 4}};   // erase, program, verify
    QList<QByteArray> m_writes;
};
