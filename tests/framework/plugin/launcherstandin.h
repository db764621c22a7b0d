#pragma once
// Stand-in for the launcher's main window in the plug-in tests: panels find it
// by its class name and it records every window message they send, with the
// message's text copied during the call as the launcher must.
#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

#include "framework/tdevice/vokmessages.h"

class TVokLauncherFrm : public QWidget
{
    Q_OBJECT
public:
    struct Received {
        uint msg;
        qulonglong wParam;
        QString text;
        const void* panel;
        bool panelAlive; // the sender still existed while the message was handled
    };
    QList<Received> received;

    Q_INVOKABLE qlonglong WndMessage(uint msg, qulonglong wParam, qlonglong lParam)
    {
        const bool hasText = msg == WM_SERIALNUMBER || msg == WM_PORTSETTINGS;
        const void* panel = MessagePanel(lParam);
        bool alive = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            alive = alive || w == panel;
        received.append({msg, hasText ? 0 : wParam, hasText ? MessageText(wParam) : QString(), panel, alive});
        return 1;
    }
};
