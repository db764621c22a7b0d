#pragma once
// Saves a picture of a widget when VOK_SCREENS_DIR names a folder, so the
// look of the controls can be checked by eye; otherwise does nothing.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void saveScreen(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_SCREENS_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
