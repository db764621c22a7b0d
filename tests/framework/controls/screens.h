#pragma once
// Saves a picture of a widget when VOK_SCREENS_DIR names a folder, so the
// look of the controls can be checked by eye; otherwise does nothing.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void saveScreen(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_SCREENS_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    QImage shot = w->grab().toImage();
    if (!w->mask().isEmpty()) {
        // as the screen shows a shaped window: nothing outside its outline
        QImage cut(shot.size(), QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        QPainter p(&cut);
        p.setClipRegion(w->mask());
        p.drawImage(0, 0, shot);
        p.end();
        shot = cut;
    }
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    // an enlarged copy to judge the pixel work by
    shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + QLatin1Char('/') + name + QStringLiteral("_x3.png"));
}
