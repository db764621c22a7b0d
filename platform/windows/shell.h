#pragma once
// Hands a document, folder, web address or program to the desktop.
#include <QString>

// A URL with a scheme ("https://...", "file:///...") opens in the desktop's
// handler; an executable file is started as a program of its own (not waited
// for); any other file or folder opens in the desktop's handler for its type.
// False when nothing could be started.
bool ShellOpen(const QString& pathOrUrl);
