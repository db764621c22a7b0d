#pragma once
// Where a window lies on the test screen, for the placement tests.
#include <QGuiApplication>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace vok_test {

inline QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What the user sees of a window: its frame, or its outline when it is shaped.
inline QRect Seen(const QWidget* w)
{
    if (w->mask().isEmpty())
        return w->frameGeometry();
    return w->mask().boundingRect().translated(w->geometry().topLeft());
}

inline bool CentredOn(const QRect& r, const QRect& on)
{
    const QPoint d = r.center() - on.center();
    return qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1;
}

} // namespace vok_test
