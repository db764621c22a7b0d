/*
 * Base device panel: registers itself with ModalGuard, tracks the primary screen's work area, owns
 * a debug window and message box, and marks itself closing on close; its three slots do nothing.
 */
#include "framework/tdevice/tdevice.h"

#include "platform/windows/modalguard.h"
#include "platform/windows/winmsg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TDevice::TDevice(QWidget* owner, const TDebugOptions& debugBuild, TMessageBuild messageBuild)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    ModalGuard::Guard(this);
    ReadWorkArea();
    // Only the primary screen is followed; without one, the work area is read once.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, &TDevice::ReadWorkArea);

    DebugForm = new TDebugFrm(this, debugBuild);
    MessageForm = new TMessageFrm(this, messageBuild);
}

TDevice::~TDevice() = default;

void TDevice::ReadWorkArea()
{
    WorkArea = ::WorkArea();
}

bool TDevice::Closing() const
{
    return ModalGuard::Closing(this);
}

void TDevice::closeEvent(QCloseEvent* event)
{
    // Marks the panel closing before the close is accepted, so Closing() is true from here on.
    ModalGuard::BeginClose(this);
    event->accept();
}

void TDevice::SetDeviceName(const QString&) {}

void TDevice::SetAddressAndConnect(const QString&) {}

void TDevice::QueueCommand(const QString&) {}
