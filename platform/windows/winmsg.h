#pragma once
// Window messages between panels and the launcher. Windows are found by the
// Qt class name of the top-level widget (its metaObject()->className()), and a
// message is delivered synchronously by calling the receiver's invokable
//   Q_INVOKABLE qlonglong WndMessage(uint msg, qulonglong wParam, qlonglong lParam);
// by name, so it works across plug-in boundaries without shared headers.
// Text pointers passed in wParam are valid only during the call.
#include <QPoint>
#include <QRect>
#include <QtGlobal>

class QWidget;

constexpr unsigned WM_APP = 0x8000;

// The first top-level widget whose class name is className, or nullptr.
QWidget* FindWindowByClass(const char* className);
// Delivers the message at once; returns the receiver's result, 0 when wnd is
// null or has no WndMessage.
qlonglong SendMessage(QWidget* wnd, unsigned msg, qulonglong wParam, qlonglong lParam);
// Shows the window in its normal state and brings it to the front.
void ShowWindowNormal(QWidget* wnd);
// The desktop's work area (primary screen's available geometry).
QRect WorkArea();
// The mouse cursor's position on the screen.
QPoint CursorPos();
