/*
 * Starts the Qt application and passes the launcher its command-line arguments without the program
 * name.
 */
#include <QApplication>

#include "launcher/launcherapp.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return RunLauncher(app, args);
}
