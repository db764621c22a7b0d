#pragma once
// Replacing a settings file without ever leaving it half written: the new
// content goes to a temporary file beside it, is flushed to disk and renamed
// over the old one. A crash or a full disk leaves the old file whole.
#include <QByteArray>
#include <QString>

// Creates the folder when missing. False when anything failed; the old file
// is then untouched.
bool writeFileAtomically(const QString& fileName, const QByteArray& content);
