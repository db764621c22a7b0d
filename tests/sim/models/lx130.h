#pragma once
// Simulated LX-130 Dolby E encoder and the network part it shares with the
// simulated LX-120 decoder (AesDolbyUnit), on loopback TCP, one client at a
// time. Both answer the identification ("UID:", "VER:", "SER:"), the network
// words ("MAC:", "NOP:", "NET:"), the login ("RWC:user,password"; "WAL:" to
// change it), their status pages and metadata queries, and apply and
// acknowledge the setting writes ("NAK:" until a login was acknowledged).
// Their boot loader answers "VER:" with "VER:BOOT,<version>,<text>", the
// identification and the network queries and takes firmware; nothing else.
//
// How a test scripts it (public members, may be changed at any time):
//
//   Lx130Unit unit;  unit.attach(&port);        // or SimModels::create("lx130", ...)
//   unit.bootstrap = true;                      // "VER:BOOT,1.05,B2"
//   unit.user = "admin"; unit.password = "pw";  // the login it takes
//   unit.pgmCfg = 6;                            // "CMS:"/"CMD:" program configuration (4x2)
//   unit.gain[3] = 60; unit.remote[0] = 0x0D;   // page 4 and 5 values
//   unit.page0 = "12,0,1,0,0,5";                // the fields of "SRQ:0" after the page
//   unit.setSilent("SRQ:", true);               // SimUnit's scripting works as well
//
// Download: "DWN:%08X" (the file size) is answered "ACK:" once logged in or
// in the boot loader (else "NAK:"); every following line is firmware until
// the lines with their CR LF make up the size or the end record
// ":00000001FF" arrives. Each "DWN:" poll then walks the programming states
// 1, 2, 3, 4 ("DWN:state,position,maximum", hex, two polls each) and ends
// with "DWN:0,0,0".
//
// Options (vok-sim --option): boot=1  user=NAME  password=TEXT
#include "sim/models/simfirmware.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <array>

class AesDolbyUnit : public SimUnit {
    Q_OBJECT
public:
    explicit AesDolbyUnit(const QByteArray& model, const SimModelOptions& options, QObject* parent = nullptr);

    QByteArray uid;
    QByteArray serial = "123456";
    QByteArray version = "1.2.3";
    QByteArray bootVersion = "1.05";
    bool bootstrap = false;
    QByteArray user = "admin";
    QByteArray password = "admin";
    QByteArray mac = "001122AABBCC";
    QByteArray staticNet = "192.168.1.30,255.255.255.0,192.168.1.1";
    QByteArray currentNet = "10.1.2.4,255.0.0.0,10.0.0.1";

    bool loggedIn() const { return m_loggedIn; }
    bool downloading() const { return m_firmware.downloading(); }
    int downloadSize() const { return m_firmware.size(); }
    QList<QByteArray> firmwareLines() const { return m_firmware.lines(); }
    // The setting writes it took, in order.
    QList<QByteArray> writes() const { return m_writes; }

protected:
    void handleLine(const QByteArray& line) override;
    // The model's own words: status, metadata and the writes it applies.
    // Empty: not the model's word (a write it does not know is still taken).
    virtual QList<QByteArray> answerUnit(const QByteArray& word, const QByteArray& value) = 0;
    // Two hex digits per value.
    static QByteArray pairs(const int* values, int count);
    static QList<int> hexList(const QByteArray& value);
    // Applies a remote-output write ("WRP:", "WRA:", "WRE:" output,1,value)
    // to remote: polarity bit 0, action bit 1, event from bit 2. false: not
    // one, or an output outside 0..7.
    static bool applyRemoteWrite(const QByteArray& word, const QList<int>& fields, std::array<int, 8>& remote);

private:
    QList<QByteArray> answer(const QByteArray& word, const QByteArray& value, const QByteArray& line);
    bool m_loggedIn = false;
    SimFirmwareIntake m_firmware{{1, 2, 3, 4}};
    QList<QByteArray> m_writes;
};

class Lx130Unit : public AesDolbyUnit {
    Q_OBJECT
public:
    explicit Lx130Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // Page 0 after the page number: metadata, encoder, lock, reference, rate, inputs.
    QByteArray page0 = "12,0,0,1,9C4,5";
    int frontLock = 0;                        // replaces the lock field once written
    std::array<int, 6> control{};             // page 2: mode, latency, SRC, clock, metadata source, reversion
    int termination = 0;                      // page 3 bits
    std::array<int, 8> gain{48, 48, 48, 48, 48, 48, 48, 48};
    std::array<int, 8> remote{};
    int pgmCfg = 0, frameRate = 3, bitDepth = 0;
    // "AMD:"/"AMS:" fields 2..25 of each program (tag order of "WAM:").
    std::array<std::array<int, 24>, 8> program{};
    std::array<QByteArray, 8> programText;

protected:
    QList<QByteArray> answerUnit(const QByteArray& word, const QByteArray& value) override;

private:
    QByteArray programLine(const QByteArray& word, int p) const;
};
