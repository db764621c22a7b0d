#pragma once
// The launcher's start-up and run, apart from main() so that tests can run it.
#include <QStringList>

class QApplication;

// Refuses a second copy ("Vok is already running."), shows the splash
// window, creates the main window, applies the command line (args: the
// arguments after the program name), loads the plug-ins and runs the event
// loop until the main window closes. Returns the exit code.
int RunLauncher(QApplication& app, const QStringList& args);

// The guard's name: one launcher per user.
inline constexpr char kLauncherInstanceName[] = "vok";
