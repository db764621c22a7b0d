#include "launcher/launcherapp.h"

#include <QApplication>

#include <exception>
#include <memory>

#include "framework/controls/skin/art/skinart.h"
#include "launcher/commandline.h"
#include "launcher/launcherfrm.h"
#include "launcher/splashfrm.h"
#include "platform/windows/msgdlg.h"
#include "platform/windows/singleinstance.h"

int RunLauncher(QApplication& app, const QStringList& args)
{
    if (!SingleInstance::acquire(QString::fromLatin1(kLauncherInstanceName))) {
        // The running copy is neither told nor brought forward.
        MessageDlg(QStringLiteral("Vok is already running."), mtInformation, mbOK);
        return 0;
    }
    SkinArt::UseSkinFonts();
    try {
        auto splash = std::make_unique<TSplashFrm>();
        splash->ShowNow();

        auto frm = std::make_unique<TVokLauncherFrm>();
        const TLaunchOptions options = ParseCommandLine(args);
        if (options.FactoryMode)
            frm->SetFactoryMode();
        if (!options.ModulesFolder.isEmpty())
            frm->ModulesFolder = options.ModulesFolder;

        frm->LoadModules(splash.get());
        splash->hide();
        splash.reset();

        // The main window's close ends the run even while panels are shown.
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(frm.get(), &TVokLauncherFrm::Closing, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        frm->show();
        const int rc = app.exec();
        // Panels go first (also when the application's quit did not already
        // take them), then the plug-ins with the main window.
        frm.reset();
        return rc;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
        return 1;
    }
}
