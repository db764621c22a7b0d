#pragma once
// Replacing a settings file without ever leaving it half written: the new
// content goes to a temporary file beside it, is flushed to disk and renamed
// over the old one. A crash, a full disk or a file-size limit leaves the old
// file whole.
#include <QByteArray>
#include <QString>

// Creates the folder when missing. Every write, the flush to disk and the
// close are checked before the rename: false when anything failed (error,
// when given, then says what), and the old file is untouched. A file that is
// a symbolic link is replaced at the link's target; the old file's
// permissions are kept.
bool writeFileAtomically(const QString& fileName, const QByteArray& content, QString* error = nullptr);
