#include "platform/store/textlines.h"

#include <algorithm>

QList<TextLineSpan> splitTextLines(QByteArrayView data)
{
    QList<TextLineSpan> lines;
    const char* const begin = data.data();
    const qsizetype size = data.size();
    // At most one line per line-end byte, and one more: a single allocation.
    lines.reserve(std::count_if(begin, begin + size, [](char c) { return c == '\n' || c == '\r'; }) + 1);
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && begin[end] != '\n' && begin[end] != '\r')
            ++end;
        TextLineSpan line{pos, end - pos, 0};
        if (end < size) {
            line.eolLength = (begin[end] == '\r' && end + 1 < size && begin[end + 1] == '\n') ? 2 : 1;
        }
        lines.append(line);
        pos = end + line.eolLength;
    }
    return lines;
}

QByteArray lineEnd(QByteArrayView data, const TextLineSpan& line)
{
    static const QByteArray crlf("\r\n"), lf("\n"), cr("\r");
    if (line.eolLength == 2)
        return crlf;
    if (line.eolLength == 0)
        return QByteArray();
    return data[line.start + line.length] == '\n' ? lf : cr;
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
