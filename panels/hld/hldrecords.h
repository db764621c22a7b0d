#pragma once
// The desk monitor's infrared records as the unit and the files hold them:
// an IR protocol (carrier timing, data sizes, mark/space counts, flag word)
// and a code-set slot (header, a full protocol copy, 41 button entries),
// with the slot's hexadecimal wire form in both directions.
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct IrProtocol {
    char Name[32];
    quint16 ProtocolID;
    quint16 ToggleBits;
    quint16 Flags;
    quint16 Modulation[2];
    quint16 RepeatSpace[2];
    quint16 DeviceData[2];
    quint16 CharData[2];
    quint16 OnesCount[4];
    quint16 ZeroesCount[4];
    quint16 EndCount[4];
    quint16 Reserved1[4];
    quint16 SyncSequence[12];
    quint16 Reserved2[4];
    quint16 RepeatSequence[12];

    QString name() const;
    void setName(const QString& name);   // at most 31 characters, the rest zeros
    // The 48 values from DeviceData to the end of RepeatSequence, in record order.
    quint16* timings() { return DeviceData; }
    const quint16* timings() const { return DeviceData; }
};

struct ButtonCode {
    quint8 Defined;
    quint8 AutoRepeat;
    quint8 RepeatCode;
    quint8 Code;
};

struct CodeSetSlot {
    quint16 Marker;
    char Description[21];
    char Version[5];
    quint16 DeviceID;
    quint16 ManufacturerID;
    IrProtocol Protocol;
    ButtonCode Codes[41];

    static constexpr quint16 kDefined = 0x55AA;
    bool defined() const { return Marker == kDefined; }
    QString description() const;
    QString version() const;
    // Cut to the field (20 and 4 characters); the bytes behind the text are zeros.
    void setDescription(const QString& text);
    void setVersion(const QString& text);
};
#pragma pack(pop)

static_assert(sizeof(IrProtocol) == 142, "IrProtocol is copied byte for byte into a slot");
static_assert(sizeof(ButtonCode) == 4, "ButtonCode travels as four bytes");
static_assert(sizeof(CodeSetSlot) == 338, "CodeSetSlot layout is the unit's");

constexpr int kIrTimingCount = 48;
static_assert(offsetof(IrProtocol, RepeatSequence) + sizeof(IrProtocol::RepeatSequence)
                  - offsetof(IrProtocol, DeviceData) == kIrTimingCount * 2,
              "48 timing values from DeviceData on");

// Every value of the built-in "NEC Protocol" except the name.
void FillDefaultProtocol(IrProtocol& p);
IrProtocol zeroProtocol();
CodeSetSlot zeroSlot();

// The slot's texts after "IRP:n=" (176 hex digits) and "IRS:n=" (164).
QString EncodeSlotHeader(const CodeSetSlot& slot);
QString EncodeSlotCodes(const CodeSetSlot& slot);

// What a slot reply did.
struct SlotReadResult {
    bool stored = false;   // long enough: the slot was (partly) read
    int slot = -1;         // the slot digit, -1 when none was read
};

// Reads the text after "IRP:" / "IRS:" (slot digit, one separator, the hex
// data; either case) into table[digit]. A short text stores nothing; a bad
// hexadecimal pair ends the reading, what was read before stays and the rest
// keeps its old content. protocolNames names ProtocolID 1.. (else "Undefined").
SlotReadResult DecodeSlotHeader(const QString& rest, std::array<CodeSetSlot, 10>& table,
                                const QStringList& protocolNames);
SlotReadResult DecodeSlotCodes(const QString& rest, std::array<CodeSetSlot, 10>& table);

// Field helpers of the reply parsers.
int HexDigitValue(QChar c);                 // -1 when none
int HexPairToByte(QString& text);           // takes two characters; -1 when not hex
QString SplitReplyWord(QString& text);      // word before ":"; text keeps the rest
QString TakeField(QString& text, QChar separator);
int TakeHexField(QString& text, QChar separator);   // -1 when not hex
QString HexByte(int value);                 // two upper-case digits
