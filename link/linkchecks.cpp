/*
 * Holds checks shared by several panels, all stateless free functions: a key filter and a range
 * check for numbers typed under a locale, the verdict on a reply to a serial-number write, and the
 * cleaning of a reported serial number. The range check writes the bounds in its refusal text in
 * the same locale it reads the text with.
 */
#include "link/linkchecks.h"

bool IsNumericKey(QChar key, const QLocale& locale)
{
    if (key.unicode() >= u'0' && key.unicode() <= u'9') return true;
    if (key == u'-' || key == u'\b') return true;
    const QString point = locale.decimalPoint();
    // A locale whose decimal separator is longer than one character lets no separator key through.
    return point.size() == 1 && key == point.at(0);
}

RangeCheck CheckRange(const QString& text, double lower, double upper, const QLocale& locale)
{
    QLocale numbers(locale);
    // RejectGroupSeparator makes the conversion refuse "1,000" in an English locale, and
    // OmitGroupSeparator keeps separators out of the bounds shown in the message.
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    const auto refuse = [&] {
        RangeCheck check;
        check.category = QStringLiteral("Invalid range");
        check.message = QStringLiteral("The value should be in the range ") + numbers.toString(lower, 'f', 1)
                        + QStringLiteral(" to ") + numbers.toString(upper, 'f', 1);
        check.flags = 20;
        return check;
    };

    const qsizetype minus = text.indexOf(u'-');
    // minus > 0 means a "-" after the first character; "5-3" has it at index 1 and is refused.
    if (text.count(u'-') > 1 || minus > 0) return refuse();
    if (text.count(numbers.decimalPoint()) > 1) return refuse();
    bool ok = false;
    const double value = numbers.toDouble(text, &ok);
    // The negated test also refuses NaN, because every comparison with NaN is false.
    if (!ok || !(lower <= value && value <= upper)) return refuse();
    RangeCheck check;
    check.valid = true;
    return check;
}

SerialWriteReply ParseWSN(const QString& line)
{
    if (line.contains(QLatin1String("ACK:"))) return {Verdict::Accept, QStringLiteral("SER:")};
    if (line.contains(QLatin1String("ERR:"), Qt::CaseInsensitive)) return {Verdict::Accept, QString()};
    return {};
}

QString SanitiseSerialNumber(const QString& text)
{
    QString out;
    out.reserve(qMin(text.size(), qsizetype(kMaxSerialNumberLength) * 2));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters like these are dropped, not replaced, so "A[1]" becomes "A1".
        if (u < 0x20 || u > 0x7e || u == u'[' || u == u']' || u == u'=' || u == u';') continue;
        out.append(c);
    }
    // Trimmed again after the cut, which may end on a blank.
    return out.trimmed().left(kMaxSerialNumberLength).trimmed();
}
