#pragma once
// A simulated LX-180 eight-channel silence detector, on a pseudo-terminal or
// on loopback TCP (one client at a time; TcpUnitPort turns a second away).
// It answers the identification ("UID:", "VER:", "SER:"), the two polls
// "CHS:" (four channel-pair groups) and "SRQ:" (unit state and settings, in
// the layout its firmware version chooses), the setup writes, the network
// words "MAC:", "NOP:" and "NET:", the baud words, the factory serial-number
// write and the sized firmware download "DWN:%08X".
//
// How a test scripts it (all members are public and may be changed at any
// time; the next reply reports the new state):
//
//   Lx180Unit unit;  unit.attach(&port);           // or SimModels::create("lx180", ...)
//   unit.firmware = "V1.300";                      // "VER:" answer; chooses the "SRQ:" layout
//   unit.bootstrap = true;                         // "VER:" -> "BOOT:B1.00", nothing else answered
//   unit.linkByte = 0x8C;  unit.remote = 0;  unit.pairs[2].presence = 0x5A;   // status fields
//   unit.setSettingAnswer(Lx180Unit::Answer::Nak);             // every write refused
//   unit.setSettingAnswer("DTL:", Lx180Unit::Answer::Silent);  // one word unanswered
//   unit.echoOutputFormat = true;                  // "OPF:n" answered "OPF:n", not "ACK:"
//   unit.macError = true;                          // "MAC:" answered "ERR:"
//   unit.networkFlags = 2;                         // "NOP:0" reports it
//   unit.acquireQueries = 3;                       // after a "NOP:0,n" write: 3 "NET:1" with no address
//   unit.dropAfterNopAck = true;                   // the link drops shortly after a "NOP:" ACK
//   unit.download = Lx180Unit::Download::Refuse;   // "DWN:" -> "NAK:BUSY" (or Silent)
//   unit.serial = "000000";                        // "WSN:" then taken once ("ERR:" after)
//
// Status reply, "SRQ:" then one-character separators (columns are 1-based):
//   5 switch mode, 7 input selector, 9-10 link byte (hex: high nibble link
//   setting 0/1/2/4/8, low nibble pairs of the selected group), 12-14
//   detection time, 16-17 detection level, 19 sample rate, 21 sync mode, 23
//   sync from, 25 full scale, 27 external sync lamp code, 29 remote, 31
//   supply alarms, 33 multichannel, 35 remote start latched, 37 loss of lock
//   critical, 39 remote start pair, 41-43 default time, 45-47 override time;
//   then by firmware:
//     2.x and 1.500+:  49-51 return time, 53-55 bit depths, 57-59 channel modes, ";" at 60
//     1.143 .. 1.499:  49-51 bit depths, 53-55 channel modes, ";" at 56
//     older:           ";" at 48
//   SRQ:0,0,13,005,39,2,0,0,0,0,1,0,0,0,0,0,010,020,030,000,000;
// statusOverride replaces everything after "SRQ:".
//
// Channel reply, "CHS:" then four 15-character groups "p,PP,A,S,M,D,O;":
// pair, presence (2 hex), AES bits (1 hex), selection (2 backup), mode,
// detection-disable bits (from "DIS:"), output format (from "OPF:").
// channelOverride replaces everything after "CHS:".
//
// Writes (answered by settingAnswer / setSettingAnswer; a value out of range
// or malformed is refused "NAK:" when the answer is Ack):
//   SMD:0-2 ISL:0-1 SAR:0-6 SYM:0-2 SYF:0-1 FSC:0-2 RSC:0-3 STE: RES: LLK:0-1
//   LNK:0-4 (link setting)  LKS:1|2|4|8 (selects the pair's group)
//   DTL:nn (within the full scale's range: 39-84, 33-78, 27-72)
//   DTT: ORT: RET:nnn (2-252, three digits)  DFT:nnn (0-252 from 1.114, else 2-252)
//   DIS:XX (two hex digits, bit n-1 channel n)  OPF:X (one hex digit, bit p-1 pair p)
//   CSB: CSC:0-255  DEF: ("ACK:", nothing changed)
//   NOP:0,n (address options; 2.x: bit 1 DHCP, bit 0 AutoIP; else bit 0 DHCP)
//   NET:a.b.c.d,m.m.m.m,g.g.g.g (stored static address)
// Network queries: "MAC:" -> "MAC:" + 12 hex digits; "NOP:0" -> "NOP:0,n";
// "NET:1" -> "NET:1,addr,mask,gw" in use ("0.0.0.0" while acquiring; the
// DHCP or AutoIP address once acquired; the static one with both off);
// "NET:0" -> "NET:0,..." the stored static address.
//
// Baud words B96: B19: B38: B57: B11: are answered "ACK:" at the old rate;
// from then on the unit listens only at the new one (on a pty, lines that
// reach it at another rate are lost; lineRates records each line's rate).
//
// Download: "DWN:" + eight hex digits (the file size, downloadSize) is
// answered "ACK:" (or by download); then every line is firmware until the
// end-of-file record or the next "UID:". A size of 0 expects no lines.
//
// Options (vok-sim --option): boot=1  dwn=nak|silent  settings=ack|nak|err|silent
// opf=echo  mac=err  nop=N  acquire=N  drop-after-nop=1  remote=0|1
// status=<after "SRQ:">  (the firmware is --ver, e.g. --ver V1.300)
#include "sim/models/lxfamilyunit.h"

class Lx180Unit : public LxFamilyUnit {
    Q_OBJECT
public:
    explicit Lx180Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // ---- identification
    QByteArray firmware = "V2.000";   // answer to "VER:" after the word
    int firmwareMajor() const;
    int firmwareMinor() const;

    // ---- unit state and settings ("SRQ:")
    int switchMode = 0;
    int inputSelector = 0;
    int linkByte = 0x01;       // "NONE", pair 1
    QByteArray detectionTime = "005";
    QByteArray detectionLevel = "39";
    int sampleRate = 2;
    int syncMode = 0;
    int syncFrom = 0;
    int fullScale = 0;
    int externalSync = 0;      // lamp code 0..3
    int remote = 1;            // 0: the panel's setup controls are locked
    int supplyAlarms = 0;      // bit 0 supply 1, bit 1 supply 2
    int multichannel = 0;
    int remoteStartLatched = 0;
    int lossOfLockCritical = 0;
    int remoteStartPair = 0;
    QByteArray defaultTime = "010";
    QByteArray overrideTime = "020";
    QByteArray returnTime = "030";
    int bitDepths = 0;         // pair p in bits 2p-2 and 2p-1
    int channelModes = 0;
    QByteArray statusReply() const override;
    // The LX-180 has no settings poll; "FPS:" goes unanswered.
    QByteArray settingsReply() const override { return {}; }

    // ---- channel pairs ("CHS:")
    struct Pair {
        int presence = 0x55;   // lamp codes: main/backup of channel 2p-1, main/backup of 2p
        int aes = 0x5;         // lamp codes: main, backup
        int selection = 1;     // 2: backup selected
        int mode = 1;
    };
    Pair pairs[4];
    int detectionDisable = 0;  // bit n-1: channel n
    int outputFormats = 0;     // bit p-1: pair p analogue
    QByteArray channelOverride;
    QByteArray channelReply() const;

    // ---- network
    bool macError = false;
    QByteArray mac = "0012AB34CD56";
    int networkFlags = 0;      // as "NOP:0" reports them
    int acquireQueries = 2;    // "NET:1" answered with no address this often after an option write
    bool dropAfterNopAck = false;
    int dropDelayMs = 100;     // after the "ACK:", so the reply gets out first
    QByteArray staticAddress = "192.168.1.50", staticMask = "255.255.255.0", staticGateway = "192.168.1.1";
    QByteArray dhcpAddress = "10.0.0.80", dhcpMask = "255.0.0.0", dhcpGateway = "10.0.0.1";
    QByteArray autoIpAddress = "169.254.12.34";
    bool dhcpOn() const;
    bool autoIpOn() const;
    int acquiringLeft() const { return m_acquiring; }

    // ---- output formats
    bool echoOutputFormat = false;

    // ---- baud rate
    int unitBaud = 19200;
    QList<QPair<QByteArray, int>> lineRates;
    int portBaud() const;

    // ---- download
    qint64 downloadSize = -1;  // from the last accepted "DWN:"

protected:
    void handleLine(const QByteArray& line) override;
    bool isSettingWord(const QByteArray& word) const override;
    bool applySetting(const QByteArray& word, const QByteArray& value) override;
    bool isPlainAckWord(const QByteArray& word) const override { return word == "DEF:"; }

private:
    QByteArray netReply(const QByteArray& first) const;
    int m_acquiring = 0;
};
