#pragma once
// The one reader of reply fields. A reply is read either by consuming it from
// the front (the network panels: word, then fields one by one) or by looking
// at it in place (the serial panels: the n-th "_"-separated field, or a fixed
// run of columns). The conversions are checked: a field that is not wholly a
// number of the asked kind is no number, so a garbled line never passes as a
// value. Two lenient readings remain for the formats that the units' fixed
// columns have always been read with.
#include <QString>
#include <QStringView>

#include <optional>

class ReplyFields {
public:
    // Whether a decimal number may carry a sign.
    enum class Sign {
        None,   // digits only
        Plus,   // an optional "+"
        Any     // an optional "+" or "-"
    };
    // Which letters a hexadecimal number may use.
    enum class Letters {
        Any,    // "a" to "f" and "A" to "F"
        Upper   // "A" to "F" only
    };

    ReplyFields() = default;
    explicit ReplyFields(const QString& text) : m_text(text) {}

    // What is left of the working copy.
    const QString& rest() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Consuming reads, each from the front of the working copy.
    // The text before the first ":", which goes with its ":"; "" (and
    // nothing consumed) when there is no ":".
    QString TakePrefix();
    // The text before the first delimiter, which goes with it; without a
    // delimiter the whole rest, which leaves the copy empty.
    QString TakeField(QChar delimiter);
    // TakeField read as hexadecimal (Letters::Any); -1 when it is not one,
    // also when it is empty or beyond an int.
    int TakeHexField(QChar delimiter);
    // TakeField read as a decimal number with an optional sign; -1 when it is
    // not one, also when it is empty or beyond an int.
    int TakeIntField(QChar delimiter);

    // Reads in place; the working copy stays as it is.
    // The n-th field (from 1) between separators; empty for n below 1 or
    // beyond the last field.
    QString Field(int n, QChar separator) const;
    // width characters from column first (from 1); fewer when the text ends
    // earlier, empty for first below 1 or a negative width.
    QString Column(int first, int width) const;

    // Checked conversions: the whole text must be the number. No blanks, no
    // prefix, no trailing characters; empty text and values beyond an int
    // are no number.
    static std::optional<int> Decimal(QStringView text, Sign sign = Sign::None);
    static std::optional<int> Hex(QStringView text, Letters letters = Letters::Any);

    // Lenient readings of fixed columns. Both wrap at 32 bits rather than fail.
    // Every character is a place: "0" to "9" and "A" to "F" are their digits,
    // anything else (lower case included) is a 0 digit ("1f" is 16). Empty
    // text is 0.
    static qint32 PlacedHex(QStringView text);
    // Leading spaces and one sign skipped, then hexadecimal digits of either
    // case up to the first other character ("1F ms" is 31). No digits is 0.
    static qint32 LeadingHex(QStringView text);

private:
    QString m_text;
};
