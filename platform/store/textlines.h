#pragma once
// Cutting a settings file's bytes into lines the way the Windows profile
// functions do: a line ends at CR LF, at LF or at a lone CR (files saved by
// old Mac editors and some Windows tools), and the last line may have no end.
// Each line keeps its own end, so a file written back keeps its bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

struct TextLineSpan {
    qsizetype start = 0;     // first byte of the line
    qsizetype length = 0;    // bytes before the line end
    qsizetype eolLength = 0; // 2 for CR LF, 1 for LF or CR, 0 for a last line without end
};

QList<TextLineSpan> splitTextLines(QByteArrayView data);

// The line's end as bytes, shared between lines rather than copied.
QByteArray lineEnd(QByteArrayView data, const TextLineSpan& line);
