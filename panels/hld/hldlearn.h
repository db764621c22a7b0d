#pragma once
// Learning from a handset held against the unit, as a conversation of
// "LRN:" commands: the panel asks for a carrier capture ("LRN:T1"), tells
// the unit the carrier it measured ("LRN:M..."), asks for button captures
// ("LRN:T2") and a repeat capture ("LRN:T3"), and ends with "LRN:T0". Each
// "ACK" moves to the state the last command prepared; "LRN:" replies carry
// a status byte and the samples. Code learning decodes a button in the
// code set's protocol; protocol learning recognises the layout.
//
// The machine owns no widget: what the page shows goes through the hooks.
#include "panels/hld/hldrecords.h"
#include "panels/hld/ircapture.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// States of the learning.
enum LearnStates {
    lsIdle = 0,
    lsCodeRequested = 1,
    lsCodeModulation = 2,
    lsNextCode = 3,        // add-and-next: straight to the key code
    lsKeyCode = 4,
    lsProtocolRequested = 5,
    lsProtocolModulation = 6,
    lsProtocol = 8,
    lsProtocolAgain = 9,
    lsRepeatCode = 11,
    lsProtocolFound = 12,
    lsTimedOut = 13,
};

// Device errors the learning raises (texts in DeviceErrorText).
constexpr int kErrCannotCaptureCode = 129;
constexpr int kErrCannotCaptureProtocol = 130;
constexpr int kErrLearnCancelled = 131;
constexpr int kErrLearnTimeout = 132;

struct ModulationSample {
    int first = 0;
    int second = 0;
};
// Up to 128 samples of two values (four hex digits each, high byte first,
// each followed by one separator); a bad group ends the reading.
QList<ModulationSample> ReadModulationSamples(QStringView text);
// The mean of each value after dropping values above 1.2 times the mean
// (integer arithmetic), and the largest second value that stayed.
struct ModulationMeans {
    int first = 0;
    int second = 0;
    int largestSecond = 0;
};
ModulationMeans AverageModulation(const QList<ModulationSample>& samples);

// The next code for Step: one up (modulo 256), skipping every code a defined
// button among 1..40 of the slot has already.
int NextFreeCode(const CodeSetSlot& slot, int code);

// What decoding a key capture in protocol item `item` (0-based position in
// the library) gave; nullopt when the capture is not accepted.
struct LearnedKey {
    std::optional<int> code;           // none for items beyond the ten layouts
    int device = 0;
    std::optional<int> manufacturer;   // the 48-bit layout
};
std::optional<LearnedKey> DecodeLearnedKey(const CaptureTable& table, int item, const IrInvertMasks& masks);

class HldLearnMachine {
public:
    struct Hooks {
        std::function<void(const QString&)> queue;     // send a command
        std::function<void(int)> error;                // show a device error
        std::function<void(const QString&)> replyError; // the unit's "ERR:" text
        std::function<void(const QString&)> text;      // the learn label
        std::function<void()> connected;               // status back to "CONNECTED"
        std::function<void()> complete;                // "Learn Complete": accept may follow
        std::function<void()> aborted;                 // timeout or error: the learn box closes
        std::function<void(const LearnedKey&)> keyLearned;
        std::function<void(int)> protocolFound;        // 1-based position in the library
        std::function<void()> repeatCaptured;
    };
    explicit HldLearnMachine(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // What key-code learning decodes with: the selected protocol item and the
    // working slot's invert masks; protocol learning needs the library size
    // and the 24-bit layout's masks.
    int protocolItem = 0;
    IrInvertMasks slotMasks;
    IrInvertMasks protocol2Masks;
    int libraryCount = 1;

    int state() const { return m_state; }
    int nextState() const { return m_next; }
    int progress() const { return m_bar; }           // the Select Codesets bar
    int protocolProgress() const { return m_peBar; } // the Define Protocols bar
    int detectedProtocol() const { return m_detected; }
    const IrDecoded& decoded() const { return m_decoded; }
    const CaptureTable& captures() const { return m_table; }
    int protocolRetries() const { return m_retries; }

    // Starts code learning (from the carrier), the next code (no carrier),
    // or protocol learning.
    void StartCodeLearning();
    void StartNextCode();
    void StartProtocolLearning();
    // The user ends it: with a state other than idle the unit is told to stop.
    void Cancel();
    void Accept();
    void CancelProtocol();
    void AcceptProtocol() { m_state = lsIdle; }
    // The link is gone: the unit forgets its learn mode with it.
    void Abandon()
    {
        m_state = m_next = lsIdle;
        m_endingByUser = false;
    }

    // A reply to a learn command (the line, upper-cased). True when handled.
    bool ParseLRN(const QString& line);

    void SendLearnStep();
    void RequestLearnData();

private:
    void ParseLearnModulation(QStringView data);
    void ParseLearnKeyCode(QStringView data);
    void ParseLearnProtocol(QStringView data);
    void ParseLearnRepeatCode(QStringView data);
    // The capture merged; false (with the data asked for again) when the
    // reply held no sample.
    bool timingsAgreed(QStringView data);

    // "LRN:T0" is on its way after the user ended the learning: samples
    // still arriving belong to nothing and must not start a capture again.
    void endByUser();

    Hooks m_hooks;
    bool m_endingByUser = false;
    int m_state = lsIdle;
    int m_next = lsIdle;
    int m_bar = 0;
    int m_peBar = 0;
    int m_average[2] = {0, 0};
    int m_retries = 0;
    int m_detected = 0;
    IrDecoded m_decoded;
    CaptureTable m_table{};
};
