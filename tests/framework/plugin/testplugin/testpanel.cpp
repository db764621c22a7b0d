/*
 * Exports the test panel through the plug-in macro with two unit IDs and one product name, and
 * implements the panel. It locates the launcher window once at construction. The two setters only
 * store their text for the Q_PROPERTY readers. QueueCommand records every command and turns the
 * known ones into launcher messages.
 */
#include "testpanel.h"

#include <QCloseEvent>

#include "framework/tdevice/vokmessages.h"
#include "framework/tdevice/vokplugin.h"

namespace {
const VokUnit kUnits[] = {
    {"VOK-TEST-1", "First Test Unit"},
    {"VOK-TEST-2", "Second Test Unit"},
};
const char* const kProducts[] = {"VOK-TEST"};
} // namespace

VOK_PLUGIN(TTestPanelFrm, kUnits, kProducts)

TTestPanelFrm::TTestPanelFrm(QWidget* owner, bool factory)
    : TDevice(owner), factory_(factory)
{
    // Found once here; the hasLauncher property reports whether one was found.
    LauncherWnd = FindLauncherWindow();
    setObjectName(QStringLiteral("TestPanel"));
    // Closing therefore frees the panel, which the lifecycle tests detect through a QPointer
    // turning null.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TTestPanelFrm::SetDeviceName(const QString& name)
{
    deviceName_ = name;
}

void TTestPanelFrm::SetAddressAndConnect(const QString& address)
{
    address_ = address;
}

void TTestPanelFrm::QueueCommand(const QString& command)
{
    // Unknown commands such as "UID:" are only recorded and send nothing.
    commands_ << command;
    if (command == QLatin1String("STATE:0")) {
        hide();
        SendPanelState(LauncherWnd, this, false);
    } else if (command == QLatin1String("CLOSE")) {
        close();
    } else if (command.startsWith(QLatin1String("SER:"))) {
        // mid(4) drops the "SER:" prefix, so "SER:1234" reports "1234".
        SendSerialNumber(LauncherWnd, this, command.mid(4));
    } else if (command.startsWith(QLatin1String("PORT:"))) {
        SendPortSettings(LauncherWnd, this, command.mid(5));
    } else if (command == QLatin1String("REDISCOVER")) {
        SendRediscover(LauncherWnd);
    }
}

void TTestPanelFrm::closeEvent(QCloseEvent* event)
{
    // Frees itself once the event is done: tell the launcher first, so it
    // forgets the panel, and bring the launcher back.
    SendPanelState(LauncherWnd, this, true);
    ShowWindowNormal(LauncherWnd);
    // The deletion follows only after this accept, so the launcher saw the panel alive when the
    // state message arrived.
    event->accept();
}
