#pragma once
// Pixel-exact line drawing for the controls' 3-D edges: a line covers its first
// point and every pixel up to, but not including, its last point, so
// polylines chain without doubling a corner pixel and the final point stays
// empty.
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <cstdlib>
#include <initializer_list>

inline void PixelLine(QPainter& p, QPoint a, QPoint b, const QColor& c)
{
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        p.fillRect(x, y, 1, 1, c);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

inline void PixelPolyline(QPainter& p, std::initializer_list<QPoint> pts, const QColor& c)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : pts) {
        if (prev)
            PixelLine(p, *prev, pt, c);
        prev = &pt;
    }
}
