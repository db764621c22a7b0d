/*
 * Draws the small dialogs' background picture and button glyphs in code, and cuts a window to such
 * a picture. FormImage paints an anti-aliased body, caption band and optional panel on a
 * transparent canvas, then flattens it into an opaque RGB32 image whose outside pixels are
 * kKeyColour. ShapeWindow reads any image back the other way, turning each row's runs of non-key
 * pixels into the window's mask, so FormImage's output is a ready input for it. ButtonIcon draws
 * the tick and cross glyphs on a transparent square pixmap, scaled to the requested size.
 */
#include "framework/controls/basic/dialogart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace DialogArt {

QImage FormImage(const QSize& size, int captionHeight, const QRect& panel)
{
    // Drawn anti-aliased on a transparent canvas, then flattened onto the key
    // colour with a hard edge, so the cut outline has no pink fringe.
    QImage art(size, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline stroke on whole pixels inside the image
    // instead of straddling its edge.
    const QRectF outer(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QPainterPath body;
    body.addRoundedRect(outer, 10, 10);

    QLinearGradient bodyFill(0, 0, 0, size.height());
    bodyFill.setColorAt(0.0, QColor(0xE9, 0xEC, 0xF1));
    bodyFill.setColorAt(1.0, QColor(0xC9, 0xD0, 0xDA));
    p.fillPath(body, bodyFill);

    p.save();
    // Clipping to the rounded body keeps the square band inside the rounded top corners; save and
    // restore drop the clip before the panel and outline are drawn.
    p.setClipPath(body);
    QLinearGradient band(0, 0, 0, captionHeight);
    band.setColorAt(0.0, QColor(0x4A, 0x5F, 0x7E));
    band.setColorAt(1.0, QColor(0x2B, 0x3A, 0x52));
    p.fillRect(QRectF(0, 0, size.width(), captionHeight), band);
    // Two one-pixel rows close the band: a dark line at captionHeight and a translucent light one
    // at captionHeight + 1.
    p.fillRect(QRectF(0, captionHeight, size.width(), 1), QColor(0x1A, 0x24, 0x33));
    p.fillRect(QRectF(0, captionHeight + 1, size.width(), 1), QColor(0xFF, 0xFF, 0xFF, 0xB0));
    // a faint sheen on the upper half of the band
    p.fillRect(QRectF(0, 0, size.width(), captionHeight / 2.0), QColor(0xFF, 0xFF, 0xFF, 0x18));
    p.restore();

    if (!panel.isEmpty()) {
        const QRectF pr = QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF5, 0xF6, 0xF8));
        p.drawRoundedRect(pr, 4, 4);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x8A, 0x94, 0xA3), 1));
        p.drawRoundedRect(pr, 4, 4);
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1));
        // The light copy offset one pixel down and right forms the panel's highlight edge beside
        // its dark outline.
        p.drawRoundedRect(pr.adjusted(1, 1, 1, 1), 4, 4);
    }
    // The outline is stroked last so it lies over the band and the panel.
    p.setPen(QPen(QColor(0x1A, 0x24, 0x33), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.end();

    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = in[x];
            const int a = qAlpha(c);
            // Pixels under half covered become the key colour and the rest become opaque; since a
            // is at least 0x80 here, the division cannot be by zero. Example: premultiplied red
            // 0x60 at alpha 0xC0 gives 96 * 255 / 192 = 127.
            if (a < 0x80)
                o[x] = kKeyColour;
            else   // un-premultiply the edge pixels
                o[x] = qRgb(qRed(c) * 255 / a, qGreen(c) * 255 / a, qBlue(c) * 255 / a);
        }
    }
    return out;
}

bool ShapeWindow(QWidget* window, const QImage& image)
{
    if (!window || image.isNull())
        return false;
    // Runs of picture pixels, row by row.
    QRegion region;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            // OR-ing in 0xFF000000 makes the test ignore the alpha byte, so a key-coloured pixel
            // matches whatever alpha it carries. Example row key, key, picture, picture, key adds
            // QRect(2, y, 2, 1).
            while (x < rgb.width() && (line[x] | 0xFF000000) == kKeyColour)
                ++x;
            const int start = x;
            while (x < rgb.width() && (line[x] | 0xFF000000) != kKeyColour)
                ++x;
            // A row that ends in key pixels leaves an empty run, which is skipped.
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    window->setMask(region);
    return true;
}

QIcon ButtonIcon(Glyph g, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    switch (g) {
    // Points are fractions of size so the glyph scales; size 20 puts the tick at (3.6, 10.4),
    // (8.4, 15.2), (16.8, 5.2).
    case Glyph::Ok: {
        QPainterPath tick;
        tick.moveTo(s * 0.18, s * 0.52);
        tick.lineTo(s * 0.42, s * 0.76);
        tick.lineTo(s * 0.84, s * 0.26);
        p.setPen(QPen(QColor(0x1E, 0x8A, 0x3A), s * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        break;
    }
    case Glyph::Cancel:
    case Glyph::Close: {
        // the close cross sits on the dark caption band
        const QColor c = g == Glyph::Cancel ? QColor(0xC0, 0x28, 0x28) : QColor(0xE4, 0xE9, 0xF0);
        // Cancel and Close share the cross shape and differ only in colour and a slightly thicker
        // Cancel stroke.
        p.setPen(QPen(c, s * (g == Glyph::Cancel ? 0.15 : 0.13), Qt::SolidLine, Qt::RoundCap));
        const double a = s * 0.24, b = s * 0.76;
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
        break;
    }
    }
    p.end();
    return QIcon(pm);
}

} // namespace DialogArt
