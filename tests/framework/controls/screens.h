#pragma once
// Saves a picture of a widget when VOK_SCREENS_DIR names a folder, so the
// look of the controls can be checked by eye; otherwise does nothing.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void saveScreen(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_SCREENS_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    const QImage shot = w->grab().toImage();
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    // an enlarged copy to judge the pixel work by
    shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + QLatin1Char('/') + name + QStringLiteral("_x3.png"));
}
