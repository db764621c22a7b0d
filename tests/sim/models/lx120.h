#pragma once
// A simulated LX-120 Dolby decoder on loopback TCP: the network part of the
// AES Dolby units (see lx130.h: identification, login, network words,
// download with its programming states) with the decoder's own status pages
// ("SRQ:0" .. "SRQ:5"), the metadata queries "CMS:", "DMS:", "AMS:n" and
// "PMR:...", and the writes it applies ("WDC:", "WOS:", "WDT:", "WCG:",
// "WFL:", "WRP:", "WRA:", "WRE:"; "WPM:" and "TST:" are taken and
// acknowledged).
//
//   Lx120Unit unit;  unit.attach(&port);        // or SimModels::create("lx120", ...)
//   unit.bitstreamType = 1;                     // the bitstream knob: 0..3 Dolby Digital, 4..6 Dolby E, 7 PCM
//   unit.pgmCfg = 0; unit.acmod = 7; unit.lfeOn = 1;
//   unit.source[9] = 10; unit.gain[0] = 60;
//
// Options (vok-sim --option): boot=1  user=NAME  password=TEXT  type=N
#include "sim/models/lx130.h"

class Lx120Unit : public AesDolbyUnit {
    Q_OBJECT
public:
    explicit Lx120Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    int bitstreamType = 4;
    int frontLock = 0;
    int referenceLock = 1;
    int referenceRate = 2500;           // hundredths of a frame per second
    int activeOutputs = 0x03;
    std::array<int, 19> control{};      // "WDC:" settings 0..18
    std::array<int, 10> source{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int termination = 0;                // bits 0..6
    std::array<int, 10> gain{48, 48, 48, 48, 48, 48, 48, 48, 48, 48};
    std::array<int, 8> remote{};
    int pgmCfg = 0, frameRate = 3;
    int acmod = 7, lfeOn = 1;

protected:
    QList<QByteArray> answerUnit(const QByteArray& word, const QByteArray& value) override;
};
