#pragma once
// A simulated QN desk monitor (QN-R4T2, QN-R4T2M, QN-R7T5) and its boot
// loader: queries are the word, ":" and "?", settings the word, ":", "=" and
// the value; while it works the unit marks itself busy with XOFF ... XON.
//
// How a test scripts it (all members public; the next query reports them):
//
//   HldUnit unit;  unit.attach(&pty);         // or SimModels::create("hld", ...)
//   unit.uid = "QN-R7T5";                      // or vok-sim --uid QN-R4T2M
//   unit.bootstrap = true;                     // "UID:?" -> "UID:QN-BOOT", "VER:?" -> "BOOT:1.02"
//   unit.programming = false;                  // STA flag bit 1 clear; settings answered "ERR:5"
//   unit.slotHeader[3] = HldUnit::definedHeader("KITCHEN TV", "0007", 0x0104);
//   unit.slotHeader[4] = "55AA";               // a short reply
//   unit.splitReplies = true;                  // every reply cut by XOFF in its middle, XON after
//   unit.holdErase = true;                     // "DWN:" -> XOFF only; finishErase() -> XON, "ACK:"
//   unit.settingsError = 4;                    // settings answered "ERR:4"
//   unit.podWritesHex = true;                  // "POD:=12" read as 0x12 (else decimal 12)
//   unit.setSilent(true);                      // says nothing at all
//
// Learn mode ("LRN:T1" carrier, "LRN:T2" button, "LRN:T3" repeat capture,
// "LRN:T0" end, "LRN:M..." the measured carrier; each answered "ACK:"):
//   unit.learnFrame = {...};                   // what the handset sends (IrFrame, hldframes.h)
//   unit.learnOtherButtons = 1;                // the next captures are of another button
//   unit.learnEmptyReplies = 2;                // the next polls hold no sample
//   unit.learnTimeout = true;                  // the next capture reply has the status bit 7
//   unit.holdSampling = true;                  // XOFF after the capture "ACK:"; finishSampling() -> XON
// "LRN:?" is answered with the carrier samples ("LRN:00 " + ten (80, 210)
// and one (400, 900)) or the capture's sample words, after "LRN:T0" with
// "LRN:80," (the status byte's bit 7: not sampling); "SND:hh" with "ACK:".
//
// Replies: "UID:<uid>", "VER:2.14", "BOOT:1.02" (to "BSV:?"), "SER:<7 digits>",
// "DES:<description>", "POD:<2 hex>", "MAP:a_b_c_d_e", "IRP:n:<176 hex>",
// "IRS:n:<164 hex>", "STA:mm_cc_ff", "OPT:bb_m"; settings "ACK:" (the
// serial-number write the bare "ACK" or "ERR"). "DWN:" is answered "ACK:"
// after the erase, then every line is firmware until ":00000001FF".
//
// vok-sim --option: boot=1 prog=0 split=1 erase=hold err=<n> pod=hex
#include "sim/models/hldframes.h"
#include "sim/models/serialunit.h"

#include <array>

class HldUnit : public SerialUnit {
    Q_OBJECT
public:
    explicit HldUnit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QByteArray uid = "QN-R7T5";
    QByteArray version = "2.14";
    QByteArray description = "Edit Suite 4";
    int powerOnDelay = 3;
    std::array<int, 5> mapping{{0, 1, 2, 3, 4}};
    int monitorMask = 0x01;
    int controlSelect = 0x01;
    bool muted = false;
    bool muteLocked = true;
    bool interlock = false;
    bool mappingChanged = false;   // STA flag bit 5, once
    int options = 0xDA;
    bool programming = true;
    bool bootstrap = false;
    bool splitReplies = false;
    bool holdErase = false;
    bool podWritesHex = false;
    int settingsError = 0;
    std::array<QByteArray, 10> slotHeader;   // hex after "IRP:n:"
    std::array<QByteArray, 10> slotCodes;    // hex after "IRS:n:"

    IrFrame learnFrame;                      // NEC, device 0, code 0 until set
    int learnOtherButtons = 0;
    int learnEmptyReplies = 0;
    bool learnTimeout = false;
    bool holdSampling = false;
    QByteArray learnMode;                    // "T1", "T2", "T3" or "T0" (the last start)
    QByteArray measuredModulation;           // what "LRN:M" told it
    QList<int> sentCodes;                    // "SND:" codes, in order

    // A defined slot's header (NEC timings) and a code list where button i
    // has code i + 0x10.
    static QByteArray definedHeader(const QByteArray& description, const QByteArray& version, int deviceId);
    static QByteArray emptyHeader();
    static QByteArray sampleCodes();
    void finishErase();
    void finishSampling();
    QByteArray statusReply() const;

protected:
    void handleLine(const QByteArray& line) override;
    bool inBootstrap() const override { return bootstrap; }

private:
    void answer(const QByteArray& line);
    void acknowledge(bool bare = false);
    void learn(const QByteArray& arg);
};
