#include "platform/windows/winmsg.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>
#include <cstring>

namespace {
// The receiver's invokable, normalised as the meta-object system stores it.
constexpr char kWndMessageSignature[] = "WndMessage(uint,qulonglong,qlonglong)";
}

QWidget* FindWindowByClass(const char* className)
{
    if (!className || !qApp)
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // Hidden windows count too: the launcher may be hidden while a panel
        // is in front, and the panel must still reach it.
        if (std::strcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

qlonglong SendMessage(QWidget* wnd, unsigned msg, qulonglong wParam, qlonglong lParam)
{
    if (!wnd)
        return 0;
    // Checked first so that a window without a handler stays silent instead
    // of making Qt warn on every message.
    if (wnd->metaObject()->indexOfMethod(kWndMessageSignature) < 0)
        return 0;
    qlonglong result = 0;
    const bool ok = QMetaObject::invokeMethod(wnd, "WndMessage", Qt::DirectConnection,
                                              Q_RETURN_ARG(qlonglong, result),
                                              Q_ARG(uint, msg), Q_ARG(qulonglong, wParam),
                                              Q_ARG(qlonglong, lParam));
    return ok ? result : 0;
}

void ShowWindowNormal(QWidget* wnd)
{
    if (!wnd)
        return;
    wnd->showNormal();
    wnd->raise();
    wnd->activateWindow();
}

QRect WorkArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

QPoint CursorPos()
{
    return QCursor::pos();
}
