/*
 * Implements ReplyFields over one working copy, m_text. The Take reads cut it from the front,
 * Field and Column only index into it, and the static conversions read any text. TakeHexField and
 * TakeIntField pass TakeField's piece through Hex and Decimal and turn a missing number into -1.
 * PlacedHex and LeadingHex never fail; they wrap at 32 bits instead.
 */
#include "link/replyfields.h"

#include <limits>

namespace {

// Gives the value 0 to 15 of one character, or -1. Lower-case letters count only under
// Letters::Any, so PlacedHex, which asks for Upper, sees "f" as -1 and then clamps it to 0.
int hexDigit(QChar c, ReplyFields::Letters letters)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (letters == ReplyFields::Letters::Any && u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

} // namespace

QString ReplyFields::TakePrefix()
{
    const qsizetype colon = m_text.indexOf(u':');
    if (colon < 0) return QString();
    const QString prefix = m_text.left(colon);
    // colon + 1 removes the ":" with the prefix: "ABC:12_34" gives "ABC" and leaves "12_34".
    m_text.remove(0, colon + 1);
    return prefix;
}

QString ReplyFields::TakeField(QChar delimiter)
{
    const qsizetype at = m_text.indexOf(delimiter);
    if (at < 0) {
        QString field;
        // Swapping with the empty local hands over the whole rest and leaves m_text empty in one
        // step.
        field.swap(m_text);
        return field;
    }
    const QString field = m_text.left(at);
    m_text.remove(0, at + 1);
    return field;
}

int ReplyFields::TakeHexField(QChar delimiter)
{
    return Hex(TakeField(delimiter)).value_or(-1);
}

int ReplyFields::TakeIntField(QChar delimiter)
{
    return Decimal(TakeField(delimiter), Sign::Any).value_or(-1);
}

QString ReplyFields::Field(int n, QChar separator) const
{
    if (n < 1) return QString();
    qsizetype from = 0;
    // Skips n-1 separators. For "A_B_C" and n = 2, the first "_" is at 1, so the field starts at
    // 2, ends at 3 and reads "B". For n = 3 no end is found and mid(4, -1) gives "C". For n = 4 a
    // search fails and the result is empty, the same as an empty field between two adjacent
    // separators.
    for (int i = 1; i < n; ++i) {
        const qsizetype at = m_text.indexOf(separator, from);
        if (at < 0) return QString();
        from = at + 1;
    }
    const qsizetype end = m_text.indexOf(separator, from);
    return m_text.mid(from, end < 0 ? -1 : end - from);
}

QString ReplyFields::Column(int first, int width) const
{
    if (first < 1 || width < 0) return QString();
    return m_text.mid(first - 1, width);
}

std::optional<int> ReplyFields::Decimal(QStringView text, Sign sign)
{
    qsizetype i = 0;
    bool negative = false;
    // Under Sign::Plus only "+" is taken, so a "-" stays and fails as a non-digit in the loop
    // below.
    if (i < text.size() && sign != Sign::None && (text[i] == u'+' || (sign == Sign::Any && text[i] == u'-'))) {
        negative = text[i] == u'-';
        ++i;
    }
    // A lone sign or empty text has no digits.
    if (i >= text.size()) return std::nullopt;
    // Gathered as a negative number, whose range reaches one further.
    constexpr qint64 kLowest = std::numeric_limits<int>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        // Digits pile up downwards. "-2147483648" ends exactly at INT_MIN and passes. "2147483648"
        // reaches the same value, and the check after the loop rejects it because it is below
        // -INT_MAX.
        value = value * 10 - (u - u'0');
        // Checked after every digit, so value never gets far past the int range and cannot
        // overflow qint64.
        if (value < kLowest) return std::nullopt;
    }
    if (!negative) {
        if (value < -qint64(std::numeric_limits<int>::max())) return std::nullopt;
        value = -value;
    }
    return int(value);
}

std::optional<int> ReplyFields::Hex(QStringView text, Letters letters)
{
    if (text.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c, letters);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
        // "7FFFFFFF" passes, while "80000000" stops here.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(value);
}

qint32 ReplyFields::PlacedHex(QStringView text)
{
    quint32 value = 0;
    // Unsigned arithmetic wraps modulo 2^32, so "FFFFFFFF" comes back as -1 after the cast.
    for (const QChar c : text) value = value * 16 + quint32(qMax(hexDigit(c, Letters::Upper), 0));
    return qint32(value);
}

qint32 ReplyFields::LeadingHex(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i], Letters::Any);
        if (digit < 0) break;
        value = value * 16 + quint32(digit);
    }
    // The negation is done unsigned, so "-80000000" gives INT_MIN without signed overflow. " -10x"
    // reads 16 and gives -16.
    return negative ? qint32(0u - value) : qint32(value);
}
