#include "framework/controls/skin/zfastbmp.h"

TzFastBmp::TzFastBmp(const QImage& source)
    : m_width(source.isNull() ? 0 : source.width())
    , m_height(source.isNull() ? 0 : source.height())
{
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_height = 0;
        return;
    }
    // Format_BGR888 keeps blue, green, red in memory order with rows aligned
    // to four bytes: exactly the layout the scan expects.
    const QImage& src = source;
    m_copy = src.convertToFormat(QImage::Format_BGR888);
    Rows.resize(size_t(m_height));
    for (int y = 0; y < m_height; ++y)
        Rows[size_t(y)] = m_copy.constScanLine(y);
}

qint32 TzFastBmp::PixelAt(int x, int y) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return -1;
    const uchar* p = Rows[size_t(y)] + 3 * x;
    return qint32(p[0]) << 16 | qint32(p[1]) << 8 | qint32(p[2]);
}
