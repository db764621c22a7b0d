#pragma once
// A read-only 24-bit snapshot of a picture with one pointer per row, for scans
// that read every pixel once (turning a background picture into a window
// region). Rows are top-down, bytes blue, green, red, each row padded to a
// multiple of four bytes.
#include <QImage>
#include <vector>

class TzFastBmp {
public:
    explicit TzFastBmp(const QImage& source);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Bytes per row: 3 x Width rounded up to a multiple of 4.
    int RowBytes() const { return m_copy.bytesPerLine(); }
    // Row y's first byte (blue of pixel 0).
    const uchar* Row(int y) const { return Rows[size_t(y)]; }

    // The pixel as 0x00BBGGRR, or -1 outside the picture (a real pixel never
    // has a high byte, so -1 cannot be mistaken for a colour).
    qint32 PixelAt(int x, int y) const;

    std::vector<const uchar*> Rows;

private:
    int m_width = 0;
    int m_height = 0;
    QImage m_copy;
};
