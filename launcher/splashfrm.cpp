/*
 * Builds the launcher's fixed-size splash window on the skin's body image and shows plug-in load
 * progress on it. The constructor lays out a logo, a subtitle, a status line, the program's
 * version and a gauge. The plug-in loader reports through ScanStarted, ModuleLoading and
 * ModuleDone, and each of these repaints at once and drains pending non-input events, because no
 * messages are processed while the plug-ins load.
 */
#include "launcher/splashfrm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/ztitlebar.h"
#include "launcher/launcherart.h"
#include "platform/windows/fileversion.h"

TSplashFrm::TSplashFrm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashFrm"));
    // The layout coordinates below assume this size, which matches the skin picture made for it.
    setFixedSize(288, 197);

    // The skin's body, cut to its rounded outline; the splash is not moved.
    QLabel* image = SkinnedWindow::MakeFormImage(this, SkinArt::DialogPicture({288, 197}, {{4, 183, 280, 11}}));
    auto* skin = new SkinnedWindow(this, image, nullptr);
    skin->TitleBar()->SetAllowMoveWhitoutTitle(false);
    SkinArt::SetTextColor(this, SkinArt::LabelColor());

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 288, 197);
    panel->setFrameStyle(QFrame::NoFrame);

    auto* logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(LauncherArt::SplashLogo());
    logo->setGeometry(84, 40, 120, 60);

    auto* subtitle = new TzBigLabel(panel);
    subtitle->setObjectName(QStringLiteral("Image2"));
    subtitle->SetAutoSize(false);
    subtitle->SetTransparent(true);
    subtitle->setGeometry(4, 104, 280, 18);
    subtitle->SetAlignment(Qt::AlignHCenter);
    QFont sf(QStringLiteral("Tahoma"), 9);
    subtitle->setFont(sf);
    subtitle->SetCaption(QStringLiteral("Device Control Suite"));

    QFont small(QStringLiteral("Tahoma"), 8);
    auto* status = new TzBigLabel(panel);
    status->setObjectName(QStringLiteral("StatusLabel"));
    status->SetAutoSize(false);
    status->SetTransparent(true);
    // Ends before the version text; a longer line ends in "…".
    status->setGeometry(8, 164, 188, 14);
    status->setFont(small);
    StatusLabel = status;

    auto* version = new TzBigLabel(panel);
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->SetAutoSize(false);
    version->SetTransparent(true);
    version->setGeometry(200, 164, 80, 14);
    version->SetAlignment(Qt::AlignRight);
    version->setFont(small);
    // The caption is "V" followed by the file version read from the running executable.
    version->SetCaption(QStringLiteral("V") + GetFileVersionText(QCoreApplication::applicationFilePath()));
    VersionLabel = version;

    ProgressBar1 = new TzGauge(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(4, 184, 279, 9);
    ProgressBar1->SetBarColor(QColor(0x5E, 0x8E, 0xC8));
    ProgressBar1->SetColor(SkinArt::InsetColor());
    ProgressBar1->SetBevelOuter(TzGauge::bvLowered);
    ProgressBar1->SetMin(0);
    // A range of one until ScanStarted sets the real module count.
    ProgressBar1->SetMax(1);
    ProgressBar1->SetValue(0);

    // Centres the window on the primary screen; with no screen it stays where Qt puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashFrm::ShowNow()
{
    show();
    PaintNow();
}

void TSplashFrm::PaintNow()
{
    // repaint() draws at once instead of queueing an update for an event loop that is not being
    // run.
    repaint();
    // Let the window system map and draw the window; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashFrm::ScanStarted(int moduleCount)
{
    // The bar is reset before it takes the new range, so a second scan starts empty.
    ProgressBar1->SetValue(0);
    // An empty folder leaves an empty bar rather than a range of nothing.
    ProgressBar1->SetMax(qMax(moduleCount, 1));
    PaintNow();
}

void TSplashFrm::ModuleLoading(const QString& fileName)
{
    StatusLabel->setText(QStringLiteral("Loading modules... (") + fileName + QStringLiteral(")"));
    PaintNow();
}

void TSplashFrm::ModuleDone()
{
    // Each finished module adds one step; with 5 modules the bar reaches its maximum after the
    // fifth call.
    ProgressBar1->AddValue(1);
    PaintNow();
}
