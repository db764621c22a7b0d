/*
 * Paints the launcher's artwork in code at fixed pixel sizes: the main window's background, the
 * backdrop of a device row, two small arrows and the splash logo. FormImage leaves the area
 * outside its rounded outline in kKeyColour, so the window's shape can be cut from that colour.
 * The device row's fill matches the well that FormImage paints, so a row placed there blends in.
 */
#include "launcher/launcherart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace LauncherArt {

QPixmap FormImage()
{
    QPixmap pm(171, 360);
    // Everything outside the 12 px corner rounding keeps this colour.
    pm.fill(QColor::fromRgb(kKeyColour));
    QPainter p(&pm);
    // No antialiasing on the outline: every pixel is either the key colour
    // or the window, so the window's shape has a clean edge.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 171, 360), 12, 12);
    QLinearGradient body(0, 0, 171, 0);
    body.setColorAt(0.0, QColor(0x2B, 0x33, 0x3D));
    body.setColorAt(1.0, QColor(0x1C, 0x22, 0x29));
    p.fillPath(outline, body);

    // Antialiasing is safe from here on, because every later shape lies inside the outline, so
    // blended pixels never meet the key colour.
    p.setRenderHint(QPainter::Antialiasing, true);
    // Title strip behind the caption and the three small buttons.
    QLinearGradient strip(0, 0, 0, 42);
    strip.setColorAt(0.0, QColor(0x3E, 0x6E, 0xA8));
    strip.setColorAt(1.0, QColor(0x22, 0x45, 0x73));
    QPainterPath top;
    top.addRoundedRect(QRectF(4, 3, 163, 40), 9, 9);
    p.fillPath(top, strip);
    p.setPen(QColor(0x5E, 0x8E, 0xC8));
    p.drawLine(QPointF(14, 43.5), QPointF(157, 43.5));

    // The well that holds the six device rows.
    p.setPen(QColor(0x11, 0x15, 0x1A));
    p.setBrush(QColor(0x15, 0x1A, 0x20));
    // The half-pixel coordinates centre the 1 px pen on whole pixels, so the edges are crisp.
    p.drawRoundedRect(QRectF(7.5, 50.5, 156, 273), 6, 6);

    // Rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4A, 0x55, 0x62), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 170, 359), 12, 12);
    return pm;
}

QPixmap DeviceImage()
{
    QPixmap pm(150, 39);
    // This is the same colour as the well's brush, so the corners outside the row's rounding blend
    // into the well.
    pm.fill(QColor(0x15, 0x1A, 0x20));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, 39);
    g.setColorAt(0.0, QColor(0xE9, 0xED, 0xF2));
    g.setColorAt(1.0, QColor(0xC3, 0xCB, 0xD5));
    p.setPen(QColor(0x7D, 0x8A, 0x99));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 1.5, 149, 36), 4, 4);
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 160));
    p.drawLine(QPointF(4, 2.5), QPointF(146, 2.5));
    return pm;
}

namespace {

// A 9x9 arrow on a transparent background: grey and pointing down when down is true, green and
// pointing left otherwise.
QPixmap Arrow(bool down)
{
    QPixmap pm(9, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(down ? QColor(0x8A, 0x93, 0x9E) : QColor(0x1F, 0x9D, 0x3A));
    QPolygonF tri;
    if (down)
        tri << QPointF(0.5, 1.5) << QPointF(8.5, 1.5) << QPointF(4.5, 7.5);
    else
        tri << QPointF(7.5, 0.5) << QPointF(7.5, 8.5) << QPointF(1.5, 4.5);
    p.drawPolygon(tri);
    return pm;
}

} // namespace

QPixmap LeftArrowImage() { return Arrow(false); }
QPixmap DownArrowImage() { return Arrow(true); }

QPixmap SplashLogo()
{
    QPixmap pm(120, 60);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Qt substitutes a close match when Tahoma is not installed.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x22, 0x45, 0x73));
    p.drawText(QRect(0, 0, 120, 50), Qt::AlignCenter, QStringLiteral("VOK"));
    p.setPen(QPen(QColor(0x3E, 0x6E, 0xA8), 3));
    p.drawLine(12, 54, 108, 54);
    return pm;
}

} // namespace LauncherArt
