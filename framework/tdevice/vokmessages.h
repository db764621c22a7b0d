#pragma once
// The window messages a panel sends to the launcher's main window, and the
// helpers panels send them with. All four are delivered synchronously: the
// launcher has handled a message before the send returns. A text travels as
// a pointer to a NUL-terminated 8-bit copy in wParam, valid only during the
// call; the panel travels in lParam as an identity the launcher compares with
// the panels it opened (it never calls through it).
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "platform/windows/winmsg.h"

// wParam 1 = the panel is closing, 0 = it has hidden itself; lParam the panel.
constexpr unsigned WM_PANELSTATE = WM_APP + 600;
// wParam 0, lParam 0: the panel met a unit of another model; find devices again.
constexpr unsigned WM_REDISCOVER = WM_APP + 601;
// wParam the serial number text, lParam the panel.
constexpr unsigned WM_SERIALNUMBER = WM_APP + 602;
// wParam the new port text ("COM3:19200,8,E,1"), lParam the panel.
constexpr unsigned WM_PORTSETTINGS = WM_APP + 603;

// The class name the launcher's main window carries, and panels look for.
inline constexpr char kLauncherWindowClass[] = "TVokLauncherFrm";

// The launcher's main window, or nullptr when there is none (messages to
// nullptr go nowhere).
inline QWidget* FindLauncherWindow()
{
    return FindWindowByClass(kLauncherWindowClass);
}

inline qlonglong PanelParam(const QWidget* panel)
{
    return static_cast<qlonglong>(reinterpret_cast<quintptr>(panel));
}

inline void SendPanelState(QWidget* launcher, QWidget* panel, bool closing)
{
    SendMessage(launcher, WM_PANELSTATE, closing ? 1 : 0, PanelParam(panel));
}

inline void SendRediscover(QWidget* launcher)
{
    SendMessage(launcher, WM_REDISCOVER, 0, 0);
}

namespace vok_detail {
inline void SendText(QWidget* launcher, unsigned msg, QWidget* panel, const QString& text)
{
    // The copy lives until the call returns; the receiver copies it again.
    const QByteArray bytes = text.toLatin1();
    SendMessage(launcher, msg, static_cast<qulonglong>(reinterpret_cast<quintptr>(bytes.constData())),
                PanelParam(panel));
}
} // namespace vok_detail

inline void SendSerialNumber(QWidget* launcher, QWidget* panel, const QString& text)
{
    vok_detail::SendText(launcher, WM_SERIALNUMBER, panel, text);
}

inline void SendPortSettings(QWidget* launcher, QWidget* panel, const QString& portText)
{
    vok_detail::SendText(launcher, WM_PORTSETTINGS, panel, portText);
}

// Receiver side: the text a message carries in wParam (empty for a null pointer).
inline QString MessageText(qulonglong wParam)
{
    const char* p = reinterpret_cast<const char*>(static_cast<quintptr>(wParam));
    return p ? QString::fromLatin1(p) : QString();
}

// Receiver side: the panel a message names in lParam, for comparison only.
inline const void* MessagePanel(qlonglong lParam)
{
    return reinterpret_cast<const void*>(static_cast<quintptr>(lParam));
}
