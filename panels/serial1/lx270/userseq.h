#pragma once
// The LX-270's user sequence as the panel holds it: one fixed 6480-byte
// little-endian image, which is also exactly the content of a .seq file.
//
//   0     u16  total duration in ms
//   2     6    reserved
//   8     8 x 808 channel records:
//           0   u16  step count (0..50)
//           2   6    reserved
//           8   50 x 16 step slots:
//                 0   f64  frequency in Hz
//                 8   u16  amplitude code (0..48, dBFS = code - 48)
//                 10  u16  position in ms
//                 12  u16  duration in ms
//                 14  2    reserved
//   6472  u16  transfer cursor: channel
//   6474  u16  transfer cursor: step
//   6476  i16  transfer cursor: tone-start pending (1 or 0)
//   6478  2    reserved
//
// Slots beyond a channel's step count keep whatever was last written there;
// they are part of the image (and of a file) but never read as steps.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

struct SeqStep {
    double frequency = 0.0;
    quint16 amplitude = 0;   // code 0..48
    quint16 position = 0;    // ms
    quint16 duration = 0;    // ms
    bool operator==(const SeqStep& o) const
    {
        return frequency == o.frequency && amplitude == o.amplitude && position == o.position
               && duration == o.duration;
    }
};

class UserSequence {
public:
    static constexpr int kChannels = 8;
    static constexpr int kSteps = 50;
    static constexpr int kSize = 6480;
    static constexpr int kChannelSize = 808;

    // Limits a sequence must keep before it goes to the unit.
    static constexpr int kMinTotal = 500;
    static constexpr int kMaxTotal = 60000;
    static constexpr int kMaxPosition = 59950;
    static constexpr int kMinFrequency = 20;
    static constexpr int kMaxFrequency = 16000;

    UserSequence() : m_data(kSize, '\0') {}

    const QByteArray& bytes() const { return m_data; }
    // All 6480 bytes to zero.
    void clear() { m_data.fill('\0'); }
    // Zeros, then up to 6480 bytes from data (a short image leaves the rest zero).
    void setBytes(const QByteArray& data);

    quint16 total() const { return u16(0); }
    void setTotal(quint16 ms) { setU16(0, ms); }

    // Channels are 0..7, slots 0..49; out-of-range indices read as zero and
    // write nothing.
    int stepCount(int channel) const;
    void setStepCount(int channel, int count);
    SeqStep step(int channel, int slot) const;
    void setStep(int channel, int slot, const SeqStep& s);
    // The first stepCount() steps.
    QList<SeqStep> steps(int channel) const;

    void setFrequency(int channel, int slot, double hz);
    void setAmplitude(int channel, int slot, quint16 code);
    void setPosition(int channel, int slot, quint16 ms);
    void setDuration(int channel, int slot, quint16 ms);

    // Transfer cursor.
    quint16 channelCursor() const { return u16(6472); }
    void setChannelCursor(quint16 c) { setU16(6472, c); }
    quint16 stepCursor() const { return u16(6474); }
    void setStepCursor(quint16 s) { setU16(6474, s); }
    qint16 toneStartPending() const { return qint16(u16(6476)); }
    void setToneStartPending(qint16 p) { setU16(6476, quint16(p)); }

    // ---- editing
    // Step count 0 and every slot's position, duration, frequency and code 0.
    void clearChannel(int channel);
    // Target gets the source's count and, slot by slot, its steps; target
    // slots beyond the count stay. Onto itself: nothing.
    void copyChannel(int from, int to);

    // ---- checks before a save to the unit
    enum class Field { None, Total, NoSteps, Position, Duration, Frequency };
    struct Problem {
        Field field = Field::None;
        int channel = -1;   // 0-based, for step problems
        int slot = -1;      // 0-based
        QString text;       // the message, two lines joined by LF
        bool ok() const { return field == Field::None; }
    };
    Problem checkTotal() const;
    Problem checkAnySteps() const;
    // The first failing step of the channel (position, then duration, then
    // frequency of each step in slot order).
    Problem checkChannel(int channel) const;

    // Walks the channel in time order, merges overlaps into the earlier step
    // and drops steps that are swallowed or share a start with an earlier
    // one. True when the step list changed (in order or in number).
    bool normaliseChannel(int channel);

    // ---- drawing: the rectangle of one step on a channel's time line
    // (0.007 px per ms; at least 1 px wide; cut at the box's right edge).
    static QRect stepRect(const SeqStep& s, int boxWidth, int boxHeight);

    // ---- files
    // Takes a .seq image from memory: exactly 6480 bytes, every channel's
    // step count 0..50 and, for its steps, an amplitude code 0..48 and a
    // frequency the editor can hold (finite, at most 5 characters' worth).
    // Anything else is refused with the reason in error, the block unchanged;
    // fileSize, when given, is the size the reason names (data may be only
    // the start of a longer file).
    bool readImage(const QByteArray& data, QString* error = nullptr, qint64 fileSize = -1);
    // readImage on the file's bytes. False also when the file cannot be
    // opened; error then stays empty (that is not reported).
    bool readFile(const QString& path, QString* error = nullptr);
    // Writes the 6480 bytes through a temporary file that replaces the old
    // one only when everything was written; false (with the reason) otherwise.
    bool writeFile(const QString& path, QString* error = nullptr) const;

    // ---- transfer texts
    // The frequency as the unit and the editor write it: general format,
    // up to 15 significant digits, always "." ("1000", "997.5").
    static QString frequencyText(double hz);
    // Reads a decimal number with "." (or the desktop's own separator).
    static bool readFrequency(const QString& text, double& hz);
    // The integer at the start of the text (leading blanks and a sign
    // allowed, no digits: 0), kept in 16 bits.
    static quint16 leadingInteger(const QString& text);

    // ---- transfer with the unit
    // The next event of the channel at the channel cursor, for the step at
    // the step cursor: "USQ:7,c,position,code,frequency" while a tone start
    // is pending, else "USQ:8,c,end"; empty when the channel is done (no
    // step left, or its tone lasts to the end of the sequence).
    QString nextSaveEvent() const;

    // One change record of a load: channel c (0..7), record index i, position
    // b, tone flag t, amplitude code m, frequency h; records is the count the
    // unit announced for the channel. Rebuilds the steps at the step cursor.
    // False when the record has no room in the block (a channel outside 0..7
    // or a 51st step): nothing is written past the block.
    // A record before the start of the sounding tone is refused as well.
    bool applyLoadRecord(int c, int i, int b, int t, int m, double h, int records);
    // Why a change record of a load cannot be taken, empty when it can: an
    // index below 0, a position outside 0..60000 ms, and for a tone an
    // amplitude code outside 0..48 or a frequency outside 20..16000 Hz (NaN
    // and infinities included).
    static QString loadRecordProblem(int i, int b, int t, int m, double h);

private:
    static int channelOffset(int channel) { return 8 + kChannelSize * channel; }
    static int slotOffset(int channel, int slot) { return channelOffset(channel) + 8 + 16 * slot; }
    static bool valid(int channel, int slot) { return channel >= 0 && channel < kChannels && slot >= 0 && slot < kSteps; }
    quint16 u16(int at) const;
    void setU16(int at, quint16 v);

    QByteArray m_data;
};
