/*
 * Reads and edits the LX-270 user sequence as one fixed byte image. Every accessor works out a
 * byte offset from the channel and slot, then reads or writes a little-endian field in place, so
 * the image is the object's only state. The editing helpers (clear, copy, normalise) are built
 * from the per-field setters, and the checks return the first Problem found before a save to the
 * unit. readImage validates a whole image before it replaces the block, and writeFile saves it
 * atomically. The transfer cursor fields inside the image carry progress between calls:
 * nextSaveEvent reads them to form the next command, and applyLoadRecord moves them on as load
 * records arrive one by one.
 */
#include "panels/serial1/lx270/userseq.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {
// Joins the two lines of every Problem message.
const QString kLf = QStringLiteral("\n");
}

void UserSequence::setBytes(const QByteArray& data)
{
    // Zeroing first means a short input leaves zeros after its end instead of the previous image's
    // bytes. An input longer than kSize is cut at kSize.
    clear();
    std::memcpy(m_data.data(), data.constData(), size_t(std::min<qsizetype>(data.size(), kSize)));
}

quint16 UserSequence::u16(int at) const
{
    // There is no bounds check here. Callers pass fixed header offsets, or offsets from
    // channelOffset/slotOffset after the indices have been range-checked.
    return qFromLittleEndian<quint16>(m_data.constData() + at);
}

void UserSequence::setU16(int at, quint16 v)
{
    qToLittleEndian<quint16>(v, m_data.data() + at);
}

int UserSequence::stepCount(int channel) const
{
    if (channel < 0 || channel >= kChannels) return 0;
    return u16(channelOffset(channel));
}

void UserSequence::setStepCount(int channel, int count)
{
    if (channel < 0 || channel >= kChannels) return;
    // The stored count is clamped to 0..50, so 70 is stored as 50 and -3 as 0.
    setU16(channelOffset(channel), quint16(std::clamp(count, 0, int(kSteps))));
}

SeqStep UserSequence::step(int channel, int slot) const
{
    SeqStep s;
    // Out-of-range indices give an all-zero SeqStep.
    if (!valid(channel, slot)) return s;
    const int at = slotOffset(channel, slot);
    // A slot starts with its 8-byte frequency, followed by the amplitude, position and duration
    // words at +8, +10 and +12.
    s.frequency = qFromLittleEndian<double>(m_data.constData() + at);
    s.amplitude = u16(at + 8);
    s.position = u16(at + 10);
    s.duration = u16(at + 12);
    return s;
}

void UserSequence::setStep(int channel, int slot, const SeqStep& s)
{
    if (!valid(channel, slot)) return;
    setFrequency(channel, slot, s.frequency);
    setAmplitude(channel, slot, s.amplitude);
    setPosition(channel, slot, s.position);
    setDuration(channel, slot, s.duration);
}

QList<SeqStep> UserSequence::steps(int channel) const
{
    QList<SeqStep> list;
    const int n = stepCount(channel);
    // Only the counted slots are read; leftover data in later slots is never returned.
    for (int i = 0; i < n; ++i) list.append(step(channel, i));
    return list;
}

void UserSequence::setFrequency(int channel, int slot, double hz)
{
    if (valid(channel, slot)) qToLittleEndian<double>(hz, m_data.data() + slotOffset(channel, slot));
}

void UserSequence::setAmplitude(int channel, int slot, quint16 code)
{
    if (valid(channel, slot)) setU16(slotOffset(channel, slot) + 8, code);
}

void UserSequence::setPosition(int channel, int slot, quint16 ms)
{
    if (valid(channel, slot)) setU16(slotOffset(channel, slot) + 10, ms);
}

void UserSequence::setDuration(int channel, int slot, quint16 ms)
{
    if (valid(channel, slot)) setU16(slotOffset(channel, slot) + 12, ms);
}

void UserSequence::clearChannel(int channel)
{
    if (channel < 0 || channel >= kChannels) return;
    setStepCount(channel, 0);
    // Zeroes all 50 slots, not just the counted ones, so stale data does not survive in the image
    // or in a saved file.
    for (int s = 0; s < kSteps; ++s) setStep(channel, s, SeqStep{});
}

void UserSequence::copyChannel(int from, int to)
{
    if (from == to || from < 0 || from >= kChannels || to < 0 || to >= kChannels) return;
    const int n = stepCount(from);
    setStepCount(to, n);
    // Only the first n slots are copied. Target slots past n keep their old bytes, but the new
    // count hides them.
    for (int s = 0; s < n; ++s) setStep(to, s, step(from, s));
}

UserSequence::Problem UserSequence::checkTotal() const
{
    Problem p;
    // Both bounds are inclusive: 500 and 60000 pass, 499 fails.
    if (total() < kMinTotal || total() > kMaxTotal) {
        p.field = Field::Total;
        p.text = QStringLiteral("The Total Duration value is not valid.") + kLf
                 + QStringLiteral("Please enter a value between %1ms and %2ms.").arg(kMinTotal).arg(kMaxTotal);
    }
    return p;
}

UserSequence::Problem UserSequence::checkAnySteps() const
{
    Problem p;
    // The first channel with at least one step ends the check with an ok Problem.
    for (int c = 0; c < kChannels; ++c)
        if (stepCount(c) > 0) return p;
    p.field = Field::NoSteps;
    p.text = QStringLiteral("No channels have any steps defined.") + kLf + QStringLiteral("The sequence will not be saved.");
    return p;
}

UserSequence::Problem UserSequence::checkChannel(int channel) const
{
    Problem p;
    const int n = stepCount(channel);
    for (int i = 0; i < n; ++i) {
        const SeqStep s = step(channel, i);
        // Channel and slot are set before each test so a failing Problem points at the step. A
        // clean run returns a fresh Problem instead, so these values do not leak out.
        p.channel = channel;
        p.slot = i;
        if (s.position > kMaxPosition) {
            p.field = Field::Position;
            p.text = QStringLiteral("The Position value for step %1 on channel %2 is not valid.").arg(i + 1).arg(channel + 1)
                     + kLf + QStringLiteral("Please enter a value no greater than %1ms.").arg(kMaxPosition);
            return p;
        }
        // The sum is taken in int so it cannot wrap in 16 bits. With total 1000, position 900 and
        // duration 200, the end is 1100 > 1000, so the step fails and the message offers 1..100
        // ms.
        if (s.duration == 0 || int(s.position) + int(s.duration) > int(total())) {
            p.field = Field::Duration;
            p.text = QStringLiteral("The Duration value for step %1 on channel %2 is not valid.").arg(i + 1).arg(channel + 1)
                     + kLf
                     + QStringLiteral("Please enter a value between %1ms and %2ms.").arg(1).arg(int(total()) - int(s.position));
            return p;
        }
        // Written as a negated range test so a NaN frequency also fails.
        if (!(s.frequency >= kMinFrequency && s.frequency <= kMaxFrequency)) {
            p.field = Field::Frequency;
            p.text = QStringLiteral("The Frequency value for step %1 channel %2 is not valid.").arg(i + 1).arg(channel + 1)
                     + kLf + QStringLiteral("Please enter a value between %1hz and %2hz.").arg(kMinFrequency).arg(kMaxFrequency);
            return p;
        }
    }
    return Problem{};
}

bool UserSequence::normaliseChannel(int channel)
{
    if (channel < 0 || channel >= kChannels) return false;
    const QList<SeqStep> before = steps(channel);
    QList<SeqStep> work = before;
    QList<SeqStep> taken;
    int p = 0;
    // Each pass takes the earliest remaining start at or after p and handles the steps that start
    // inside its span. It then moves p to T's last millisecond, so any step left before that
    // point, including one sharing T's start, is never taken again and drops out.
    for (;;) {
        // The earliest step at or after p; of equal starts the lowest slot.
        int t = -1;
        for (int i = 0; i < work.size(); ++i) {
            const int pos = work.at(i).position;
            // Positions of 60000 or more are never taken, so they also fall out of the channel.
            if (pos >= p && pos < 60000 && (t < 0 || pos < work.at(t).position)) t = i;
        }
        if (t < 0) break;
        const int a = work.at(t).position;
        const int e = a + int(work.at(t).duration) - 1;
        for (int i = 0; i < work.size();) {
            if (i == t) {
                ++i;
                continue;
            }
            const int b = work.at(i).position;
            const int f = b + int(work.at(i).duration) - 1;
            bool remove = false;
            if (b > a && f <= e) {
                remove = true;   // lies inside T
            } else if (b > a && b <= e && f > e) {
                // With T at 0..99 and S at 50..149, T's duration grows from 100 to 150.
                work[t].duration = quint16(work.at(t).duration + (f - e));   // T ends where S ended
                remove = true;
            }
            if (!remove) {
                ++i;
                continue;
            }
            work.removeAt(i);
            // Keeps t on the same step when an element in front of it is removed.
            if (i < t) --t;
        }
        const SeqStep& T = work.at(t);
        taken.append(T);
        // A step of 0 or 1 ms would be found again at its own start.
        p = T.duration <= 1 ? T.position + 1 : T.position + T.duration - 1;
    }
    // Rewrites the taken steps into slots 0..n-1 in time order. Slots past the new count keep
    // their old bytes.
    for (int i = 0; i < taken.size(); ++i) setStep(channel, i, taken.at(i));
    setStepCount(channel, taken.size());
    // Compares against the original list, so a reorder alone counts as a change.
    return taken != before;
}

QRect UserSequence::stepRect(const SeqStep& s, int boxWidth, int boxHeight)
{
    // Integer arithmetic: 7 px per 1000 ms, position cut, width rounded half up.
    const int x = int(s.position) * 7 / 1000;
    // Position 1500 gives x = 10. Duration 200 gives w = (1400+500)/1000 = 1, while duration 50
    // gives 0 and is then widened to 1.
    const int w = (int(s.duration) * 7 + 500) / 1000;
    int width = w;
    if (w < 1) width = 1;
    else if (x + w > boxWidth) width = boxWidth - x;
    return QRect(x, 0, width, boxHeight);
}

bool UserSequence::readImage(const QByteArray& data, QString* error, qint64 fileSize)
{
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // readFile passes up to kSize+1 bytes, so a longer file fails here and the message names its
    // real size.
    if (data.size() != kSize)
        return refuse(QStringLiteral("The file holds %1 bytes; a user sequence file holds %2.")
                          .arg(fileSize >= 0 ? fileSize : data.size())
                          .arg(kSize));
    // The editor's frequency field holds at most five characters.
    constexpr double kWidestFrequency = 99999;
    const auto u16At = [&data](qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    for (int c = 0; c < kChannels; ++c) {
        // Only each channel's counted slots are checked; bytes in later slots are accepted as they
        // are.
        const int count = u16At(channelOffset(c));
        if (count > kSteps)
            return refuse(QStringLiteral("Channel %1 has %2 steps; a channel holds at most %3.")
                              .arg(c + 1)
                              .arg(count)
                              .arg(kSteps));
        for (int s = 0; s < count; ++s) {
            const qsizetype at = slotOffset(c, s);
            const double hz = qFromLittleEndian<double>(data.constData() + at);
            // The code is read unsigned, so the refusal shows code - 48; code 60 is reported as 12
            // dBFS.
            const int code = u16At(at + 8);
            if (code > 48)
                return refuse(QStringLiteral("Step %1 on channel %2 has an amplitude of %3 dBFS; it must lie between -48 and 0.")
                                  .arg(s + 1)
                                  .arg(c + 1)
                                  .arg(code - 48));
            // This bound is wider than the save limits: a frequency of 0 or 20000 loads here, and
            // checkChannel reports it later.
            if (!std::isfinite(hz) || std::fabs(hz) > kWidestFrequency)
                return refuse(QStringLiteral("Step %1 on channel %2 has no valid frequency.").arg(s + 1).arg(c + 1));
        }
    }
    // detach gives the block its own copy rather than one shared with the caller's buffer.
    m_data = data;
    m_data.detach();
    return true;
}

bool UserSequence::readFile(const QString& path, QString* error)
{
    QFile f(path);
    // A failed open leaves error untouched.
    if (!f.open(QIODevice::ReadOnly)) return false;
    // One byte more than an image tells a long file from a whole one
    // without reading all of it.
    return readImage(f.read(kSize + 1), error, f.size());
}

QString UserSequence::loadRecordProblem(int i, int b, int t, int m, double h)
{
    if (i < 0) return QStringLiteral("record index %1").arg(i);
    if (b < 0 || b > kMaxTotal) return QStringLiteral("position %1").arg(b);
    // An end-of-tone record (t == 0) needs no amplitude or frequency, so only its index and
    // position are checked.
    if (t == 0) return {};
    if (m < 0 || m > 48) return QStringLiteral("amplitude code %1").arg(m);
    // NaN fails both comparisons.
    if (!(h >= kMinFrequency && h <= kMaxFrequency)) return QStringLiteral("frequency %1").arg(h);
    return {};
}

bool UserSequence::writeFile(const QString& path, QString* error) const
{
    // The old file stays until the new one is complete on disk.
    QSaveFile f(path);
    // The flush is checked on its own: a disk that takes only part of the
    // bytes (full, over quota) fails there, while the commit alone would
    // still put the cut-short file in place of the old one.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_data) != kSize || !f.flush() || !f.commit()) {
        // cancelWriting discards the temporary file, so the old file stays in place.
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

QString UserSequence::nextSaveEvent() const
{
    const int c = channelCursor();
    const int k = stepCursor();
    // channelCursor is unsigned, so only the upper bound needs testing.
    if (c >= kChannels || k >= stepCount(c)) return {};
    const SeqStep s = step(c, k);
    if (toneStartPending() == 1)
        return QStringLiteral("USQ:7,%1,%2,%3,").arg(c).arg(s.position).arg(s.amplitude) + frequencyText(s.frequency);
    // With position 200, duration 300 and total 1000, the end is 500, giving "USQ:8,c,500".
    const quint16 end = quint16(s.position + s.duration);
    if (end >= total()) return {};
    return QStringLiteral("USQ:8,%1,%2").arg(c).arg(end);
}

bool UserSequence::applyLoadRecord(int c, int i, int b, int t, int m, double h, int records)
{
    if (c < 0 || c >= kChannels) return false;
    // k is the slot being rebuilt. toneStartPending 1 means slot k is waiting for its tone to
    // start; 0 means slot k is sounding and waiting for its end.
    int k = stepCursor();
    bool fits = true;
    const auto startTone = [&](int slot) {
        if (slot >= kSteps) {
            fits = false;   // a 51st step: no room for it
            return;
        }
        setPosition(c, slot, quint16(b));
        setAmplitude(c, slot, quint16(m));
        setFrequency(c, slot, h);
    };
    if (toneStartPending() == 1) {
        if (t != 0) {
            startTone(k);
            if (fits) setToneStartPending(0);
        }
    } else if (k < kSteps) {
        const SeqStep cur = step(c, k);
        // A record earlier than the sounding step's start would give it a negative duration.
        if (b < cur.position) {
            fits = false;   // before the tone it would end: no duration to give
        } else if (t != 0 && (cur.amplitude != m || cur.frequency != h)) {
            setDuration(c, k, quint16(b - cur.position));
            ++k;
            startTone(k);
            // When slot 50 has no room, the channel goes back to waiting for a start. That way the
            // count written below covers only the filled slots.
            if (!fits) setToneStartPending(1);
        } else if (t == 0) {
            setDuration(c, k, quint16(b - cur.position));
            setToneStartPending(1);
            ++k;
        }
    } else {
        fits = false;
    }
    // For example, starting pending at k = 0, a record (b 0, tone) fills slot 0. The last record
    // (b 300, silence) then gives slot 0 a duration of 300 and a count of 1. If the last record
    // leaves a tone sounding instead, that tone runs to total.
    if (i == records - 1) {
        if (toneStartPending() == 0 && k < kSteps) {
            setDuration(c, k, quint16(total() - step(c, k).position));
            ++k;
        }
        setStepCount(c, k);
    } else {
        // The steps rebuilt so far, so a load cut short never shows slots
        // that were not filled.
        setStepCount(c, k + (toneStartPending() == 0 ? 1 : 0));
    }
    setStepCursor(quint16(k));
    return fits;
}

QString UserSequence::frequencyText(double hz)
{
    // QString::number ignores the locale, so the decimal point is always "."; for example, 997.5
    // gives "997.5".
    return QString::number(hz, 'g', 15);
}

bool UserSequence::readFrequency(const QString& text, double& hz)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    // The C locale is tried first so "997.5" reads on any desktop; the system locale then accepts
    // forms such as "997,5" where the comma is the separator.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok) v = QLocale::system().toDouble(t, &ok);
    // "nan" and "inf" read as numbers, but are no frequency.
    if (!ok || !std::isfinite(v)) return false;
    hz = v;
    return true;
}

quint16 UserSequence::leadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    quint32 v = 0;
    // Only ASCII digits count, so digits from other scripts end the number.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        // The 24-bit mask keeps the accumulator from overflowing on long digit runs; only the low
        // 16 bits are kept at the end.
        v = (v * 10 + quint32(text.at(i).unicode() - '0')) & 0xFFFFFFu;
        ++i;
    }
    // A negative value wraps modulo 65536, so "-1" gives 65535; "70000" gives 4464.
    return quint16(negative ? quint32(0) - v : v);
}
