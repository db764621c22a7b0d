#pragma once
// A panel for the plug-in contract tests: it records what the launcher calls
// on it and sends the launcher's window messages when told to through
// QueueCommand:
//   "STATE:0"     hides itself and reports it (WM_PANELSTATE 0)
//   "CLOSE"       closes and frees itself, reporting WM_PANELSTATE 1 first
//   "SER:<text>"  reports a serial number (WM_SERIALNUMBER)
//   "PORT:<text>" reports new port settings (WM_PORTSETTINGS)
//   "REDISCOVER"  asks for rediscovery (WM_REDISCOVER)
#include <QStringList>

#include "framework/tdevice/tdevice.h"

class TTestPanelFrm : public TDevice
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName MEMBER deviceName_)
    Q_PROPERTY(QString address MEMBER address_)
    Q_PROPERTY(QStringList commands MEMBER commands_)
    Q_PROPERTY(bool factory MEMBER factory_)
    Q_PROPERTY(bool hasLauncher READ HasLauncher)

public:
    TTestPanelFrm(QWidget* owner, bool factory);

    bool HasLauncher() const { return !LauncherWnd.isNull(); }

public slots:
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& address) override;
    void QueueCommand(const QString& command) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString deviceName_;
    QString address_;
    QStringList commands_;
    bool factory_ = false;
};
