#pragma once
// The launcher's command line: "/workbay" turns factory mode on,
// "/modpath=<folder>" sets the plug-in folder.
#include <QString>
#include <QStringList>

struct TLaunchOptions {
    bool FactoryMode = false;
    QString ModulesFolder;   // empty: keep the default folder
};

// args: the arguments after the program name, as the shell split them.
//
// Switches are matched case-sensitively and only have to be contained in a
// piece ("x/workbayz" counts). Pieces are taken from the end, so of two
// "/modpath" switches the leftmost wins. An argument holding "/modpath" is
// one piece from that word to its end, so a folder with "/" in it (every
// absolute path here) survives whole; the text after the first "=" trimmed
// of blanks is the folder. "/modpath" without "=" or with nothing after it
// leaves the default folder. In every other argument each "/" starts a new
// piece, as on the original one-string command line.
TLaunchOptions ParseCommandLine(const QStringList& args);
