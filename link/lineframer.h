#pragma once
// Cuts the bytes a unit sends into reply lines: a line ends at CR; anything
// before a line that is not a letter (the LF of a CR LF pair, blanks, digits,
// stray bytes) is dropped; a chunk's text ends at its first NUL byte. Units
// that mark themselves busy with XOFF and ready with XON put those bytes in
// the middle of their text: with flow marks on they are taken out of the
// stream and reported, so a reply cut in two by a busy mark is joined again.
//
// The panels' engine and the launcher's serial discovery cut their lines
// here; neither keeps a cutter of its own.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class LineFramer {
public:
    struct Rules {
        // XON (17) and XOFF (19) are busy marks, not text.
        bool flowMarks = false;
        // A partial line longer than this without its CR is garbage: it is
        // thrown away so a unit that never ends its line cannot grow the
        // buffer without bound.
        int maxLineLength = 8192;
    };

    LineFramer() = default;
    explicit LineFramer(const Rules& rules) : m_rules(rules) {}

    void setRules(const Rules& rules) { m_rules = rules; }
    const Rules& rules() const { return m_rules; }

    // Appends a received chunk. onBusy is told of every busy mark, in order,
    // as it is met (true: XOFF, false: XON).
    void feed(const QByteArray& chunk, const std::function<void(bool busy)>& onBusy = {});

    // The next complete line, without its CR; nothing when no whole line is
    // buffered yet. Drops leading non-letters on the way. sawText is set when
    // anything at all was taken from the buffer (for the traffic lamp).
    std::optional<QString> next(bool* sawText = nullptr);

    // Bytes dropped since the last call because a line grew too long.
    int takeOverflow()
    {
        const int n = m_overflow;
        m_overflow = 0;
        return n;
    }

    bool isEmpty() const { return m_buffer.isEmpty(); }
    const QString& buffer() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    Rules m_rules;
    QString m_buffer;
    int m_overflow = 0;
};
