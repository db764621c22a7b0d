/*
 * Builds unit command lines from typed fields and checks the static address editor's parts. A
 * CommandBuilder collects fields in the order its calls come. The first refused text field is
 * stored as the error, and line() then gives nothing. StaticAddress::command runs problem() first
 * and builds the NET line only when no part is refused.
 */
#include "panels/network/commandbuilder.h"

#include "link/replyfields.h"

CommandBuilder& CommandBuilder::number(qint64 value)
{
    m_fields << QString::number(value);
    return *this;
}

CommandBuilder& CommandBuilder::hex(qint64 value, int width)
{
    // The value is zero-padded to width and upper-cased; 10 with width 4 gives "000A", and width 0
    // gives no padding.
    m_fields << QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    return *this;
}

QString CommandBuilder::textProblem(const QString& value, const QString& what)
{
    // The first character that breaks a rule decides the message, with control characters checked
    // before commas. An empty text has no problem.
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return what + QStringLiteral(" may not hold control characters.");
        if (c == QLatin1Char(','))
            return what + QStringLiteral(" may not hold a comma (\",\").");
        if (c.unicode() > 0x7e)
            return what + QStringLiteral(" may hold plain ASCII characters only.");
    }
    return {};
}

CommandBuilder& CommandBuilder::text(const QString& value, const QString& what)
{
    // Once a field is refused, later text fields are neither checked nor added, so error() keeps
    // the first reason.
    if (!ok()) return *this;
    m_error = textProblem(value, what);
    m_fields << value;
    return *this;
}

QString CommandBuilder::line() const
{
    if (!ok()) return {};
    return m_word + QLatin1Char(':') + m_fields.join(QLatin1Char(','));
}

QString StaticAddress::problem(const QStringList& parts)
{
    static const char* const kRows[] = {"IP address", "Subnet mask", "Gateway"};
    if (parts.size() != 12) return QStringLiteral("The static settings need twelve parts.");
    for (int i = 0; i < 12; ++i) {
        const auto v = ReplyFields::Decimal(parts.at(i));
        // The part's row name and place come from its index; index 6 gives "Subnet mask, part 3".
        if (!v || *v > 255)
            return QStringLiteral("%1, part %2: please specify a value between 0 and 255.")
                .arg(QLatin1String(kRows[i / 4]))
                .arg(i % 4 + 1);
    }
    return {};
}

QString StaticAddress::command(const QStringList& parts)
{
    // Checking problem() first is what makes the dereferences below valid. Each part is printed
    // again from its parsed number, not copied as typed.
    if (!problem(parts).isEmpty()) return {};
    QStringList rows;
    for (int r = 0; r < 3; ++r) {
        QStringList four;
        for (int p = 0; p < 4; ++p) four << QString::number(*ReplyFields::Decimal(parts.at(r * 4 + p)));
        rows << four.join(QLatin1Char('.'));
    }
    return QStringLiteral("NET:") + rows.join(QLatin1Char(','));
}
