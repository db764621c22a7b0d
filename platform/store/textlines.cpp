#include "platform/store/textlines.h"

#include <algorithm>
#include <cstring>

// A fuzz build traces every compare of its own code and counts every pass
// of a loop: here that would only count lines, and make any longer input
// look new, so the cut stays out of that (what the lines hold is traced
// where they are read).
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
QList<TextLineSpan> splitTextLines(QByteArrayView data)
{
    QList<TextLineSpan> lines;
    const qsizetype size = data.size();
    if (size == 0)
        return lines;
    const char* const begin = data.data();
    // Line ends are looked for with memchr, not byte by byte: the next CR
    // and the next LF are each found once, so the cut stays linear however
    // the file mixes them.
    const auto next = [begin, size](char c, qsizetype from) -> qsizetype {
        const void* at = std::memchr(begin + from, c, size_t(size - from));
        return at ? static_cast<const char*>(at) - begin : size;
    };
    // At most one line per line-end byte, and one more: a single allocation,
    // filled in place and cut to the lines found.
    qsizetype ends = 0;
    for (const char c : {'\n', '\r'})
        for (qsizetype at = next(c, 0); at < size; at = next(c, at + 1))
            ++ends;
    lines.resize(ends + 1);
    TextLineSpan* line = lines.data();
    qsizetype nextLf = -1;
    qsizetype nextCr = -1;
    qsizetype pos = 0;
    while (pos < size) {
        if (nextLf < pos)
            nextLf = next('\n', pos);
        if (nextCr < pos)
            nextCr = next('\r', pos);
        const qsizetype end = std::min(nextLf, nextCr);
        *line = TextLineSpan{pos, end - pos, 0};
        if (end < size)
            line->eolLength = (begin[end] == '\r' && end + 1 < size && begin[end + 1] == '\n') ? 2 : 1;
        pos = end + line->eolLength;
        ++line;
    }
    lines.resize(line - lines.constData());
    return lines;
}

QByteArrayView lineEnd(QByteArrayView data, const TextLineSpan& line)
{
    if (line.eolLength == 2)
        return "\r\n";
    if (line.eolLength == 0)
        return QByteArrayView();
    return data[line.start + line.length] == '\n' ? QByteArrayView("\n") : QByteArrayView("\r");
}

// A fuzz build traces every compare of its own code; folding a caller's name
// reads nothing of the file, so it stays out of that.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
bool foldShortAscii(const QString& name, char16_t* buffer)
{
    const qsizetype n = name.size();
    if (n > kShortFoldedName)
        return false;
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    char16_t all = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        all |= c;
        buffer[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    }
    return all < 0x80;
}
