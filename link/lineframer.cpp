#include "link/lineframer.h"

namespace {
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
} // namespace

void LineFramer::feed(const QByteArray& chunk, const std::function<void(bool)>& onBusy)
{
    const int nul = chunk.indexOf('\0');
    const QByteArray text = nul < 0 ? chunk : chunk.left(nul);
    if (!m_rules.flowMarks) {
        m_buffer += QString::fromLatin1(text);
    } else {
        qsizetype cut = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text.at(i);
            if (c != kXon && c != kXoff) continue;
            m_buffer += QString::fromLatin1(text.constData() + cut, i - cut);
            cut = i + 1;
            if (onBusy) onBusy(c == kXoff);
        }
        m_buffer += QString::fromLatin1(text.constData() + cut, text.size() - cut);
    }
    if (m_rules.maxLineLength > 0 && m_buffer.size() > m_rules.maxLineLength
        && m_buffer.indexOf(QLatin1Char('\r')) < 0) {
        m_overflow += int(m_buffer.size());
        m_buffer.clear();
    }
}

std::optional<QString> LineFramer::next(bool* sawText)
{
    while (!m_buffer.isEmpty()) {
        if (sawText) *sawText = true;
        if (!isLetter(m_buffer.at(0))) {
            m_buffer.remove(0, 1);
            continue;
        }
        const qsizetype cr = m_buffer.indexOf(QLatin1Char('\r'));
        if (cr < 0) return std::nullopt;
        QString line = m_buffer.left(cr);
        m_buffer.remove(0, cr + 1);
        return line;
    }
    return std::nullopt;
}
