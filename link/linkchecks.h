#pragma once
// Checks that several panels share: the range check of a typed number, the
// verdict on the unit's answer to a serial-number write, and the cleaning of
// a serial number before it leaves the panel. Nothing here shows anything:
// a panel gets the verdict and the texts and shows its own box.
#include "link/dispatchrow.h"

#include <QLocale>
#include <QString>

// The verdict of CheckRange. When the text fails, the panel shows its
// message box with these three (category, message, flags).
struct RangeCheck {
    bool valid = false;
    QString category;
    QString message;
    qint32 flags = 0;
};

// Whether text is a number from lower to upper, both included, read by the
// rules of locale: at most one "-", and only in front; at most one decimal
// separator; the locale's conversion must take the text (thousands
// separators are refused).
RangeCheck CheckRange(const QString& text, double lower, double upper, const QLocale& locale = QLocale());

// The keys a number edit takes besides Enter: the digits, "-", backspace and
// the locale's decimal separator.
bool IsNumericKey(QChar key, const QLocale& locale = QLocale());

// The verdict on a reply to the head "WSN:", and the command to queue next
// (empty for none).
struct SerialWriteReply {
    Verdict verdict = Verdict::Reject;
    QString queue;
};

// "ACK:" anywhere in the line: accepted, and "SER:" is queued so that the new
// number is read back and reported. "ERR:" anywhere, in any letter case:
// accepted with nothing more. Anything else is not an answer.
SerialWriteReply ParseWSN(const QString& line);

// The longest serial number passed on.
inline constexpr int kMaxSerialNumberLength = 32;

// A serial number as the unit reported it, made fit to become part of a
// device-list section name and a row label: only printable ASCII, none of
// "[", "]", "=" and ";", no blanks at either end, at most
// kMaxSerialNumberLength characters.
QString SanitiseSerialNumber(const QString& text);
