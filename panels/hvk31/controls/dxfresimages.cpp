/*
 * Keeps a list of equally sized images that announces each change, and builds the shared two-image
 * list of font marks. Both marks are drawn in code on a key-coloured ground and masked as they are
 * added.
 */
#include "panels/hvk31/controls/dxfresimages.h"

#include <QPainter>

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), m_width(width), m_height(height)
{
}

int TImageList::Add(const QImage& image, const QColor& maskColour)
{
    // The conversion to ARGB32 lets masked pixels become fully transparent; masking runs on the
    // original pixels, before any scaling, and compares RGB only.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (maskColour.isValid()) {
        const QRgb key = maskColour.rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    if (img.size() != QSize(m_width, m_height))
        img = img.scaled(m_width, m_height);
    m_images.append(img);
    emit changed();
    // The new image is always last, so its index is the size less one.
    return int(m_images.size()) - 1;
}

void TImageList::Clear()
{
    m_images.clear();
    emit changed();
}

void TImageList::Draw(QPainter& p, int x, int y, int index) const
{
    // An index out of range draws nothing rather than failing in at().
    if (index < 0 || index >= Count())
        return;
    p.drawImage(x, y, m_images.at(index));
}

namespace {

// The TrueType mark: two overlapping serif "T"s, grey behind, dark blue in
// front, on a key-coloured ground.
QImage trueTypeMark(const QColor& key)
{
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(key);
    QPainter p(&img);
    // Draws one 7-pixel-wide T with its top-left corner at (x, y).
    auto tee = [&](int x, int y, const QColor& c) {
        p.fillRect(QRect(x, y, 7, 2), c);       // the bar
        p.fillRect(QRect(x, y + 2, 1, 1), c);    // its serifs
        p.fillRect(QRect(x + 6, y + 2, 1, 1), c);
        p.fillRect(QRect(x + 3, y + 2, 2, 6), c); // the stem
        p.fillRect(QRect(x + 2, y + 8, 4, 1), c); // its foot
    };
    tee(1, 1, QColor(0x80, 0x80, 0x80));
    tee(7, 3, QColor(0x10, 0x28, 0x90));
    return img;
}

// The raster/device mark: a small printer, paper in front of a grey body.
QImage deviceMark(const QColor& key)
{
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(key);
    QPainter p(&img);
    p.fillRect(QRect(4, 0, 8, 5), Qt::white);                  // sheet behind
    p.fillRect(QRect(4, 0, 8, 1), QColor(0x60, 0x60, 0x60));
    p.fillRect(QRect(1, 4, 14, 6), QColor(0x90, 0x90, 0x98));  // body
    p.fillRect(QRect(1, 4, 14, 1), QColor(0xD8, 0xD8, 0xE0));
    p.fillRect(QRect(1, 9, 14, 1), QColor(0x40, 0x40, 0x48));
    p.fillRect(QRect(12, 6, 2, 1), QColor(0x20, 0xC0, 0x20)); // lamp
    p.fillRect(QRect(4, 8, 8, 4), Qt::white);                  // sheet out
    p.fillRect(QRect(5, 9, 6, 1), QColor(0x70, 0x70, 0x70));
    return img;
}

} // namespace

namespace dxfres {

TImageList& ImageList()
{
    // Built on the first call and never deleted; it has no parent. The list takes the first mark's
    // 16 by 12 size, and each mark is masked with the colour it was filled with, so only the drawn
    // shape remains.
    static TImageList* list = [] {
        const QColor ttKey(0xFF, 0x00, 0xFF), devKey(0x00, 0x80, 0x80);
        const QImage tt = trueTypeMark(ttKey);
        auto* l = new TImageList(tt.width(), tt.height());
        l->Add(tt, ttKey);
        l->Add(deviceMark(devKey), devKey);
        return l;
    }();
    return *list;
}

} // namespace dxfres
