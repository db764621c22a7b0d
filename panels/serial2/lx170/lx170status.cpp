#include "panels/serial2/lx170/lx170status.h"

#include "link/replyfields.h"

#include <algorithm>
#include <cmath>

namespace Lx170 {

namespace {

constexpr double kFullScale = 8388607.0;

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    return -1;
}

// A switch time of three digits from column first: its text without the
// leading zeros. Zero when all three are "0"; -1 when the line ends before a
// digit other than "0" turns up, or the time is no number.
int readSwitchTime(const QString& line, int first, QString& text)
{
    for (int col = first; col < first + 3; ++col) {
        if (col > line.size()) return -1;
        if (line.at(col - 1) != u'0') {
            text = line.mid(col - 1, first + 3 - col);
            return DecimalDigits(text) ? 1 : -1;
        }
    }
    return 0;
}

} // namespace

int Status::specialMode() const
{
    switch (modeByte) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

Status DecodeStatus(const QString& line)
{
    const ReplyFields r(line);
    const auto hex = [&r](int first, int width) { return int(ReplyFields::PlacedHex(r.Column(first, width))); };
    Status s;
    s.mainLock = hex(5, 2);
    s.auxLock = hex(8, 2);
    s.returnPending = hex(11, 2);
    s.syncLock = hex(14, 2);
    s.outputSource = hex(17, 2);
    s.programme = hex(20, 2);
    s.alarms = hex(23, 4);
    s.modeByte = hex(28, 2);
    return s;
}

int LeadingHex(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0) break;
        // Six digits at most in any field: no overflow.
        value = value * 16 + d;
        if (value > 0x0FFFFFFF) break;
    }
    return value;
}

std::optional<int> DecimalDigits(const QString& text)
{
    return ReplyFields::Decimal(text, ReplyFields::Sign::None);
}

int LevelDb(const QString& hexLevel)
{
    const double x = std::clamp(double(LeadingHex(hexLevel)), 1.0, kFullScale);
    return int(std::trunc(20.0 * std::log10(kFullScale) - 20.0 * std::log10(x)));
}

std::optional<int> ClampedEditValue(const QString& text, int lower, int upper)
{
    if (text.isEmpty()) return lower;
    // At most three digits reach the edits; a longer run is still a number.
    const std::optional<int> v = text.size() <= 9 ? DecimalDigits(text) : std::nullopt;
    if (!v) return std::nullopt;
    return std::clamp(*v, lower, upper);
}

std::optional<SettingsStore::ReadResult> SettingsStore::Read(const QString& line, bool inputsInOrder)
{
    const ReplyFields r(line);
    const auto col = [&r](int first, int width) { return r.Column(first, width); };

    // Every check first: a refused reply leaves the mirror as it was.
    for (const int first : {5, 8, 11, 14, 17, 20, 23})
        if (!DecimalDigits(col(first, 2))) return std::nullopt;
    QString timeA, timeB;
    const int a = readSwitchTime(line, 29, timeA);
    if (a < 0) return std::nullopt;
    const int b = readSwitchTime(line, 33, timeB);
    if (b < 0) return std::nullopt;
    const bool longLayout = line.size() >= 52;
    const QString extra = longLayout ? col(37, 2) : QStringLiteral("00");
    const QString level = longLayout ? col(40, 6) : col(37, 6);
    const QString recoveryMain = longLayout ? col(47, 3) : col(44, 3);
    const QString recoveryAux = longLayout ? col(51, 3) : col(48, 3);
    if (!DecimalDigits(recoveryMain) || !DecimalDigits(recoveryAux)) return std::nullopt;

    setCurrent(Field::MainSource, col(inputsInOrder ? 5 : 8, 2));
    setCurrent(Field::AuxSource, col(inputsInOrder ? 8 : 5, 2));
    setCurrent(Field::SyncMode, col(11, 2));
    setCurrent(Field::SerialMode, col(14, 2));
    setCurrent(Field::SampleRate, col(17, 2));
    setCurrent(Field::Stereo, col(20, 2));
    setCurrent(Field::SyncSource, col(23, 2));
    setCurrent(Field::ModeFlags, col(26, 2));
    // A switch time A of "000" leaves the one reported before.
    if (a > 0) setCurrent(Field::SwitchTimeA, timeA);
    setCurrent(Field::SwitchTime, b > 0 ? timeB : current(Field::SwitchTimeA));
    setCurrent(Field::ExtraFlags, extra);
    setCurrent(Field::Level, level);
    setCurrent(Field::RecoveryMain, recoveryMain);
    setCurrent(Field::RecoveryAux, recoveryAux);
    return ReadResult{b > 0};
}

} // namespace Lx170
