#include "platform/store/textlines.h"

QList<TextLineSpan> splitTextLines(QByteArrayView data)
{
    QList<TextLineSpan> lines;
    const char* const begin = data.data();
    const qsizetype size = data.size();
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
