#pragma once
// Cutting a settings file's bytes into lines the way the Windows profile
// functions do: a line ends at CR LF, at LF or at a lone CR (files saved by
// old Mac editors and some Windows tools), and the last line may have no end.
// Each line keeps its own end, so a file written back keeps its bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct TextLineSpan {
    qsizetype start = 0;     // first byte of the line
    qsizetype length = 0;    // bytes before the line end
    qsizetype eolLength = 0; // 2 for CR LF, 1 for LF or CR, 0 for a last line without end
};

QList<TextLineSpan> splitTextLines(QByteArrayView data);

// The line's end as bytes: a view of a literal, valid for the life of the
// program, so lines hold it without a copy or a count.
QByteArrayView lineEnd(QByteArrayView data, const TextLineSpan& line);

// Names are looked up case-folded, and the readers look up many per load,
// nearly all short and ASCII: those are folded into a caller's buffer (room
// for kShortFoldedName units) instead of a new string. False, with the buffer
// undefined, for a longer or non-ASCII name (fold that with toCaseFolded()).
constexpr qsizetype kShortFoldedName = 64;
bool foldShortAscii(const QString& name, char16_t* buffer);
