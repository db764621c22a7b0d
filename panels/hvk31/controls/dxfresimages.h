#pragma once
// The image list of the control set and the shared list of font marks:
// image 0 marks a TrueType (scalable) face, image 1 a raster or device face.
#include <QImage>
#include <QList>
#include <QObject>

class QPainter;

// A row of equally sized images, drawn by index. Listeners hear of changes
// through changed(); a list that goes away emits destroyed().
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    // Adds the image, scaled to the list's size when it differs; pixels of
    // maskColour (when valid) become transparent. Returns its index.
    int Add(const QImage& image, const QColor& maskColour = QColor());
    void Clear();
    const QImage& Image(int index) const { return m_images.at(index); }
    // Draws image index at (x, y); nothing for an index out of range.
    void Draw(QPainter& p, int x, int y, int index) const;

signals:
    void changed();

private:
    int m_width, m_height;
    QList<QImage> m_images;
};

namespace dxfres {
// The font marks: "TTFONT" (image 0) and "DEVICEFONT" (image 1), each with
// its own transparent colour; the list takes the size of the first.
TImageList& ImageList();
}
