/*
 * Turns received chunks into lines in two steps. feed cuts a chunk at its first NUL or strips its
 * NULs, splits the text around XON/XOFF, reports each mark to onBusy, and hands each piece to
 * take. take keeps m_partial and m_dropping between calls, so a line split across chunks or busy
 * marks is joined again, and it queues whole lines for next to hand out oldest first.
 */
#include "link/lineframer.h"

#include <cstring>

namespace {
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

qsizetype findCr(const char* text, qsizetype from, qsizetype size)
{
    const void* cr = std::memchr(text + from, '\r', size_t(size - from));
    return cr ? static_cast<const char*>(cr) - text : -1;
}
} // namespace

void LineFramer::feed(const QByteArray& chunk, const std::function<void(bool)>& onBusy)
{
    // Either the text ends at the first NUL, or the NULs alone go.
    QByteArray kept;
    const QByteArray* data = &chunk;
    // The copy is made only when the NULs must go; indexOf then finds none and the whole copy is
    // used.
    if (!m_rules.nulEndsChunk && chunk.contains('\0')) {
        kept = chunk;
        kept.removeIf([](char c) { return c == '\0'; });
        data = &kept;
    }
    const qsizetype nul = data->indexOf('\0');
    const qsizetype size = nul < 0 ? data->size() : nul;
    const char* text = data->constData();
    if (!m_rules.flowMarks) {
        take(text, size);
        return;
    }
    qsizetype cut = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != kXon && c != kXoff) continue;
        // "AB", XOFF, "CD" gives take("AB"), onBusy(true), take("CD"), and the partial line
        // becomes "ABCD".
        take(text + cut, i - cut);
        cut = i + 1;
        if (onBusy) onBusy(c == kXoff);
    }
    take(text + cut, size - cut);
}

void LineFramer::take(const char* text, qsizetype size)
{
    if (size <= 0) return;
    m_sawText = true;
    const qsizetype limit = m_rules.maxLineLength > 0 ? m_rules.maxLineLength : -1;
    qsizetype i = 0;
    while (i < size) {
        if (m_dropping) {
            const qsizetype cr = findCr(text, i, size);
            if (cr < 0) return;
            m_dropping = false;
            i = cr + 1;
            continue;
        }
        // Non-letters are skipped only before a line begins; once it has begun, every byte up to
        // CR is kept.
        if (m_partial.isEmpty()) {
            while (i < size && !isLetter(text[i])) ++i;
            if (i == size) return;
        }
        const qsizetype cr = findCr(text, i, size);
        const qsizetype end = cr < 0 ? size : cr;
        // With a limit of 8192, 8000 buffered characters plus 300 new ones overflow and are
        // counted once; if this piece holds no CR, m_dropping makes later chunks discard
        // everything up to the next CR.
        if (limit >= 0 && m_partial.size() + (end - i) > limit) {
            ++m_overflow;
            m_partial.clear();
            m_dropping = cr < 0;
            i = cr < 0 ? size : cr + 1;
            continue;
        }
        if (cr < 0) {
            m_partial.append(QLatin1String(text + i, end - i));
            return;
        }
        // Most lines arrive whole in one chunk: they are made in one piece.
        QString line = m_partial.isEmpty() ? QString::fromLatin1(text + i, end - i)
                                           : m_partial + QLatin1String(text + i, end - i);
        m_partial.clear();
        // Once kMaxWaitingText characters are waiting, a finished line is counted and thrown away
        // instead of being queued.
        if (m_waiting + line.size() <= kMaxWaitingText) {
            m_waiting += line.size();
            m_lines.push_back(std::move(line));
        } else {
            ++m_backlogDrops;
        }
        i = cr + 1;
    }
}

std::optional<QString> LineFramer::next(bool* sawText)
{
    // sawText also reports bytes that were dropped, then the flag is cleared.
    if (sawText && (m_sawText || !isEmpty())) *sawText = true;
    m_sawText = false;
    if (m_lines.empty()) return std::nullopt;
    QString line = std::move(m_lines.front());
    m_lines.pop_front();
    m_waiting -= line.size();
    return line;
}

QString LineFramer::buffer() const
{
    QString text;
    for (const QString& line : m_lines) text += line + QLatin1Char('\r');
    return text + m_partial;
}

void LineFramer::clear()
{
    m_lines.clear();
    m_waiting = 0;
    m_partial.clear();
    m_dropping = false;
    m_sawText = false;
    m_overflow = 0;
    m_backlogDrops = 0;
}
