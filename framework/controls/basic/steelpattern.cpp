/*
 * Returns a copy of a single brush built on the first call from a generated 8 x 8 tile; static
 * initialisation makes it run only once.
 */
#include "framework/controls/basic/steelpattern.h"

#include <QImage>
#include <QPixmap>

QBrush SteelBrush()
{
    // Built once; every control paints from the same tile.
    static const QBrush brush = [] {
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(QColor(0xC0, 0xC0, 0xC0));
        // Sixteen of the 64 pixels turn white: those whose column and row are both 1, 3, 5 or 7.
        for (int y = 1; y < 8; y += 2)
            for (int x = 1; x < 8; x += 2)
                tile.setPixel(x, y, qRgb(0xFF, 0xFF, 0xFF));
        return QBrush(QPixmap::fromImage(tile));
    }();
    return brush;
}
