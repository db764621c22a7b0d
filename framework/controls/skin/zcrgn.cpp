#include "framework/controls/skin/zcrgn.h"

#include "framework/controls/skin/zfastbmp.h"

#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr int kHeaderSize = 32;
constexpr int kRectSize = 16;
constexpr quint32 kTypeRectangles = 1;

qint32 ReadInt(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

// No window reaches this far (Qt's widgets end at 2^24 - 1); beyond it a
// coordinate in a block is garbage. Within it, sizes and the arithmetic of
// QRect and QRegion stay far from the ends of an int.
constexpr qint32 kMaxCoordinate = 1 << 24;

bool InRange(qint32 v)
{
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}

// The rectangle with right and bottom exclusive, or a null one when it is
// empty or a coordinate is out of range (a block may hold any numbers).
QRect RectFromEdges(qint32 l, qint32 t, qint32 r, qint32 b)
{
    if (!InRange(l) || !InRange(t) || !InRange(r) || !InRange(b) || r <= l || b <= t)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void PutInt(QByteArray& out, qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    out.append(b, 4);
}

// Shows the hourglass for the lifetime of the object, and restores the
// cursor however the scan ends.
class WaitCursor {
public:
    WaitCursor()
        : m_set(qGuiApp != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set;
};

// True when the rectangles keep the band rules QRegion::setRects relies on.
bool IsBanded(const QVector<QRect>& rects)
{
    for (int i = 1; i < rects.size(); ++i) {
        const QRect& a = rects[i - 1];
        const QRect& b = rects[i];
        if (b.top() == a.top()) {
            if (b.height() != a.height() || b.left() <= a.right() + 1)
                return false;
        } else if (b.top() < a.bottom() + 1) {
            return false;
        }
    }
    return true;
}

} // namespace

void TzcRgn::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TzcRgn::Assign(const TzcRgn* source)
{
    if (source == this)
        return Changed();
    m_data.clear();
    if (source && source->HasRegion())
        m_data = QByteArray(source->m_data.constData(), source->m_data.size());
    Changed();
}

void TzcRgn::SetRegionData(const char* block, qint32 count)
{
    m_data.clear();
    if (block && count > 0)
        m_data = QByteArray(block, count);
}

QVector<QRect> TzcRgn::Rects() const
{
    QVector<QRect> out;
    if (m_data.size() < kHeaderSize)
        return out;
    const char* p = m_data.constData();
    const qint32 headerSize = ReadInt(p);
    const qint32 type = ReadInt(p + 4);
    const qint32 count = ReadInt(p + 8);
    if (headerSize != kHeaderSize || quint32(type) != kTypeRectangles || count < 0
        || qint64(count) * kRectSize > qint64(m_data.size()) - kHeaderSize)
        return out;
    out.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        const char* r = p + kHeaderSize + i * kRectSize;
        const QRect rect = RectFromEdges(ReadInt(r), ReadInt(r + 4), ReadInt(r + 8), ReadInt(r + 12));
        if (!rect.isEmpty())
            out.append(rect);
    }
    return out;
}

QRect TzcRgn::BoundingBox() const
{
    if (m_data.size() < kHeaderSize)
        return QRect();
    const char* p = m_data.constData() + 16;
    return RectFromEdges(ReadInt(p), ReadInt(p + 4), ReadInt(p + 8), ReadInt(p + 12));
}

QRegion TzcRgn::CreateRegion() const
{
    const QVector<QRect> rects = Rects();
    QRegion region;
    if (rects.isEmpty())
        return region;
    if (IsBanded(rects)) {
        region.setRects(rects.constData(), int(rects.size()));
    } else {
        // A block written elsewhere may not keep the band order; a plain
        // union is slower but takes any list.
        for (const QRect& r : rects)
            region += r;
    }
    return region;
}

bool TzcRgn::SaveToStream(QIODevice& stream) const
{
    QByteArray out;
    PutInt(out, qint32(m_data.size()));
    out.append(m_data);
    return stream.write(out) == out.size();
}

bool TzcRgn::LoadFromStream(QIODevice& stream)
{
    char countBytes[4];
    if (stream.read(countBytes, 4) != 4)
        return false;
    const qint32 count = ReadInt(countBytes);
    if (count < 0)
        return false;
    QByteArray block;
    if (count > 0) {
        // A damaged count must not make us allocate gigabytes up front: read
        // in pieces and stop at the end of the stream.
        if (!stream.isSequential() && qint64(count) > stream.size() - stream.pos())
            return false;
        while (block.size() < count) {
            const QByteArray piece = stream.read(qMin<qint64>(count - block.size(), 1 << 16));
            if (piece.isEmpty())
                return false;
            block.append(piece);
        }
    }
    // A stored empty region empties this one (an empty count must not leave
    // a previously loaded outline in place).
    m_data = block;
    Changed();
    return true;
}

bool TzcRgn::SaveToFile(const QString& fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return SaveToStream(f) && f.flush();
}

bool TzcRgn::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadFromStream(f);
}

QByteArray TzcRgn::DataFromBands(const QVector<QRect>& rects)
{
    QByteArray out;
    if (rects.isEmpty())
        return out;
    qint32 l = rects.first().left(), t = rects.first().top();
    qint32 r = rects.first().right() + 1, b = rects.first().bottom() + 1;
    for (const QRect& q : rects) {
        l = qMin(l, q.left());
        t = qMin(t, q.top());
        r = qMax(r, q.right() + 1);
        b = qMax(b, q.bottom() + 1);
    }
    out.reserve(kHeaderSize + rects.size() * kRectSize);
    PutInt(out, kHeaderSize);
    PutInt(out, qint32(kTypeRectangles));
    PutInt(out, qint32(rects.size()));
    PutInt(out, qint32(rects.size() * kRectSize));
    PutInt(out, l);
    PutInt(out, t);
    PutInt(out, r);
    PutInt(out, b);
    for (const QRect& q : rects) {
        PutInt(out, q.left());
        PutInt(out, q.top());
        PutInt(out, q.right() + 1);
        PutInt(out, q.bottom() + 1);
    }
    return out;
}

void TzcRgn::CreateFromBitmap(const QImage& bitmap, TColorRef keyColour)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) {
        Assign(nullptr);
        return;
    }
    WaitCursor wait;
    const TzFastBmp pixels(bitmap);
    const qint32 key = qint32(keyColour & 0xFFFFFF);

    // Each row gives its runs of non-key pixels; rows with identical runs
    // directly below one another merge into one band, as a region union of
    // the row rectangles does.
    QVector<QRect> rects;
    QVector<QPair<int, int>> bandRuns, rowRuns;
    int bandTop = 0;
    auto flush = [&](int bandBottom) {
        for (const auto& run : bandRuns)
            rects.append(QRect(run.first, bandTop, run.second - run.first, bandBottom - bandTop));
        bandRuns.clear();
    };
    const int w = pixels.Width();
    for (int y = 0; y < pixels.Height(); ++y) {
        rowRuns.clear();
        int x = 0;
        while (x < w) {
            while (x < w && pixels.PixelAt(x, y) == key)
                ++x;
            if (x >= w)
                break;
            const int x0 = x;
            while (x < w && pixels.PixelAt(x, y) != key)
                ++x;
            rowRuns.append({x0, x});
        }
        if (rowRuns != bandRuns || bandRuns.isEmpty()) {
            flush(y);
            bandRuns = rowRuns;
            bandTop = y;
        }
    }
    flush(pixels.Height());

    TzcRgn scanned;
    scanned.SetRegionData(DataFromBands(rects));
    Assign(&scanned);
}
