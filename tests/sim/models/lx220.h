#pragma once
// Simulated LX-220 SDI Dolby E encoder and embedder on loopback TCP, one
// client at a time, on the network part of the AES Dolby units' simulation
// (identification, network words, login, firmware download; see lx130.h).
// It answers its six status pages, the Dolby E common metadata ("CMS:",
// "CMD:"), the AC-3 metadata of a program ("AMS:n", "AMD:n") and, from
// firmware 2, its eight stored configurations ("RMN:", "RMM:", "WMM:",
// "WMN:", "SMM:", "LMM:"); it applies the setting writes it knows and
// acknowledges every write once logged in ("NAK:" before). One word it
// never answers (neverAnswers, "WVD:" at first) shows the panel's drop.
//
// How a test scripts it (public members, may be changed at any time):
//
//   Lx220Unit unit;  unit.attach(&port);        // or SimModels::create("lx220", ...)
//   unit.version = "2.1.8";                     // the firmware knob: "1.2.3", "2.0.0", "2.1.8"
//   unit.page0 = "1,2,0A,F,12,0,0";             // "SRQ:0" fields after the page
//   unit.pgmCfg = 6;                            // "CMS:"/"CMD:" program configuration (4x2)
//   unit.memory[2].name = "Drama";              // a stored configuration
//   unit.neverAnswers = "SRQ:5";                // the word it keeps silent to
//
// The page 1 SD 24-bit field and the page 2 delay fields follow the version
// as the unit's firmware does (2.1.8 and 2.0.0 and up).
//
// Options (vok-sim --option): fw=VERSION  boot=1  user=NAME  password=TEXT
#include "sim/models/lx130.h"

#include <array>

class Lx220Unit : public AesDolbyUnit {
    Q_OBJECT
public:
    explicit Lx220Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // Page 0 after the page number: video, rate, standard, groups, metadata, encoder, lock.
    QByteArray page0 = "1,2,0A,F,12,0,0";
    int frontLock = 0;                         // replaces the lock field once written
    struct Embed {
        int enable = 0xF;
        std::array<int, 16> source{};
        int groupDelete = 0;
        int sd24 = 0;
    };
    std::array<Embed, 2> embed;                // page 1
    std::array<int, 6> control{};              // page 2: mode, latency, SRC, metadata source, reversion, ext bits
    std::array<int, 8> encIn{0, 1, 2, 3, 4, 5, 6, 7};
    int delayMode = 1, delayAdjust = 0;        // page 2 from firmware 2
    int inputs = 0, termination = 0;           // page 3
    std::array<int, 26> gain{};
    std::array<int, 8> remote{};
    int pgmCfg = 2, frameRate = 3, bitDepth = 0;
    std::array<std::array<int, 24>, 8> program{};
    std::array<QByteArray, 8> programText;
    struct Memory {
        QByteArray name;
        int pgmCfg = 0, frameRate = 3, bitDepth = 0;
        std::array<std::array<int, 24>, 8> program{};
        std::array<QByteArray, 8> text;
    };
    std::array<Memory, 8> memory;
    QByteArray neverAnswers = "WVD:";

    int major() const;

protected:
    void handleLine(const QByteArray& line) override;
    QList<QByteArray> answerUnit(const QByteArray& word, const QByteArray& value) override;

private:
    QByteArray programLine(const QByteArray& word, int p) const;
    Memory active() const;
};
