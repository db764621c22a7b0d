#include "launcher/splashfrm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

#include "framework/controls/basic/tzgauge.h"
#include "launcher/launcherart.h"
#include "platform/windows/fileversion.h"

TSplashFrm::TSplashFrm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashFrm"));
    setFixedSize(288, 197);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 288, 197);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    auto* logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(LauncherArt::SplashLogo());
    logo->setGeometry(84, 40, 120, 60);

    auto* subtitle = new QLabel(QStringLiteral("Device Control Suite"), panel);
    subtitle->setObjectName(QStringLiteral("Image2"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setGeometry(4, 104, 280, 18);
    QFont sf(QStringLiteral("Tahoma"), 9);
    subtitle->setFont(sf);

    QFont small(QStringLiteral("Tahoma"), 8);
    StatusLabel = new QLabel(panel);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(6, 166, 221, 14);
    StatusLabel->setFont(small);

    VersionLabel = new QLabel(panel);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VersionLabel->setGeometry(200, 166, 82, 14);
    VersionLabel->setFont(small);
    VersionLabel->setText(QStringLiteral("V") + GetFileVersionText(QCoreApplication::applicationFilePath()));

    ProgressBar1 = new TzGauge(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(4, 184, 279, 9);
    ProgressBar1->SetBarColor(QColor(0x00, 0x00, 0x80));
    ProgressBar1->SetColor(Qt::white);
    ProgressBar1->SetBevelOuter(TzGauge::bvLowered);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(1);
    ProgressBar1->SetValue(0);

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
    repaint();
    // Let the window system map and draw the window; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashFrm::ScanStarted(int moduleCount)
{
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
    ProgressBar1->AddValue(1);
    PaintNow();
}
