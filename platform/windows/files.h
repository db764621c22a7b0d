#pragma once
// File-system services of the process: file search, the current folder, and
// deleting and renaming files.
#include <QString>
#include <QStringList>

// Names (without folder) of the files in folder matching the wildcard pattern
// ("*.vok", "lx?90.*"), letters compared without regard to case. Sorted by
// name without regard to case, the order the desktop's file system lists a
// folder in; folders are never listed. Empty when the folder cannot be read.
QStringList FindFiles(const QString& folder, const QString& pattern);

// The process's current folder (absolute, no trailing separator); shared by
// every window of the process.
QString GetCurrentFolder();
// Makes folder the current folder; false (nothing changed) when it cannot be entered.
bool SetCurrentFolder(const QString& folder);

// Deletes a file; false when it did not exist or could not be deleted.
bool DeleteFile(const QString& path);
// Renames a file; never replaces an existing file at to (false then).
bool MoveFile(const QString& from, const QString& to);
