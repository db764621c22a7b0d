#pragma once
// Cuts the bytes a unit sends into reply lines: a line ends at CR; anything
// before a line that is not a letter (the LF of a CR LF pair, blanks, digits,
// stray bytes) is dropped; a chunk's text ends at its first NUL byte. Units
// that mark themselves busy with XOFF and ready with XON put those bytes in
// the middle of their text: with flow marks on they are taken out of the
// stream and reported, so a reply cut in two by a busy mark is joined again.
//
// Lines are cut as the bytes arrive, each byte looked at once, so the time
// taken grows with the bytes received however they are chunked. A line that
// grows past the longest allowed is dropped whole, up to and with its CR:
// its tail is never taken for a reply of its own.
//
// The panels' engine and the launcher's serial discovery cut their lines
// here; neither keeps a cutter of its own.
#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class LineFramer {
public:
    struct Rules {
        // XON (17) and XOFF (19) are busy marks, not text.
        bool flowMarks = false;
        // A line longer than this (without its CR) is garbage: it is thrown
        // away so a unit that never ends its line cannot grow the buffer
        // without bound. 0 or less: no limit.
        int maxLineLength = 8192;
        // A NUL byte ends the chunk's text (the rest of that chunk is
        // dropped); false: only the NUL bytes themselves are dropped.
        bool nulEndsChunk = true;
    };

    LineFramer() = default;
    explicit LineFramer(const Rules& rules) : m_rules(rules) {}

    void setRules(const Rules& rules) { m_rules = rules; }
    const Rules& rules() const { return m_rules; }

    // Appends a received chunk. onBusy is told of every busy mark, in order,
    // as it is met (true: XOFF, false: XON).
    void feed(const QByteArray& chunk, const std::function<void(bool busy)>& onBusy = {});

    // The next complete line, without its CR; nothing when no whole line is
    // buffered yet. sawText is set when text is buffered or text (anything
    // but busy marks, dropped bytes too) came since the last call (for the
    // traffic lamp).
    std::optional<QString> next(bool* sawText = nullptr);

    // Lines dropped for being too long since the last call; each is counted
    // once, when it passes the limit.
    int takeOverflow()
    {
        const int n = m_overflow;
        m_overflow = 0;
        return n;
    }
    // Whole lines dropped since the last call because kMaxWaitingText
    // characters of lines were already waiting to be taken (a unit flooding
    // while a reply handler runs a modal box, which holds the cutting loop).
    int takeBacklogDrops()
    {
        const int n = m_backlogDrops;
        m_backlogDrops = 0;
        return n;
    }
    static constexpr qsizetype kMaxWaitingText = 1 << 20;

    bool isEmpty() const { return m_lines.empty() && m_partial.isEmpty(); }
    // The text received and not yet handed out: the whole lines, each with
    // its CR, then the partial line.
    QString buffer() const;
    void clear();

private:
    void take(const char* text, qsizetype size);

    Rules m_rules;
    std::deque<QString> m_lines;   // whole lines, oldest first
    qsizetype m_waiting = 0;       // their characters
    QString m_partial;             // the line being received, begins with a letter
    bool m_dropping = false;       // inside an overlong line: everything up to its CR goes
    bool m_sawText = false;
    int m_overflow = 0;
    int m_backlogDrops = 0;
};
