#pragma once
// The per-user folder of the data files that panels write: the user's own
// copy lives in "vok/ini" under the user's configuration folder, so writing
// it needs no right to the installed program's folder.
#include <QString>

// The path of the user's copy of a data file, e.g. "~/.config/vok/ini/X280.Ini".
// Creates the folder when it is missing; when the user has no copy yet, it
// starts as a copy of the installed one (in "ini" beside the program, or in
// the folder VOK_BIN_DIR names) when there is one. fileName must be a bare
// file name: one with a path separator or ".." gives an empty path.
QString DataFilePath(const QString& fileName);

// The installed copy of a data file ("ini" beside the program, or in the
// folder VOK_BIN_DIR names), for files the program only reads; empty when
// there is none or fileName is no bare file name.
QString InstalledDataFilePath(const QString& fileName);
