#pragma once
// A window region held as the bytes of a region-data block, so it can be
// stored with a form and read back byte for byte.
//
// Block layout (all integers 32-bit little-endian): a 32-byte header
//   header size (32), type (1 = rectangles), rectangle count,
//   byte size of the rectangles (16 x count),
//   bounding box left, top, right, bottom
// followed by the rectangles, 16 bytes each: left, top, right, bottom, right
// and bottom exclusive, in y-x bands (sorted by top, then left; rows with the
// same spans merged into one band).
//
// Stored form: a 32-bit little-endian byte count N, then the N bytes of the
// block. An empty region is stored as the four bytes 00 00 00 00.
#include "framework/controls/skin/colorref.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QVector>
#include <functional>

class QIODevice;
class QString;

class TzcRgn {
public:
    TzcRgn() = default;
    TzcRgn(const TzcRgn& other) : m_data(other.m_data) {}
    TzcRgn& operator=(const TzcRgn& other)
    {
        Assign(&other);
        return *this;
    }

    // Copies the source's bytes (nullptr or an empty source empties this
    // region), then Changed().
    void Assign(const TzcRgn* source);
    bool HasRegion() const { return !m_data.isEmpty(); }
    // Replaces the block with a copy of count bytes (none when block is null
    // or count <= 0). No change notification.
    void SetRegionData(const char* block, qint32 count);
    void SetRegionData(const QByteArray& block) { SetRegionData(block.constData(), qint32(block.size())); }
    const QByteArray& RegionData() const { return m_data; }
    qint32 ByteCount() const { return qint32(m_data.size()); }

    // The rectangles of the block; empty when the block is empty or malformed.
    // A rectangle that is empty or has a coordinate beyond +-2^24 (larger
    // than any window) is left out.
    QVector<QRect> Rects() const;
    // The bounding box from the header (QRect form); null when none or when
    // it is empty or out of range as above.
    QRect BoundingBox() const;
    // A region built from the block; an empty QRegion when the block is empty
    // or malformed.
    QRegion CreateRegion() const;

    // Stored form. Reading fails (returns false, region unchanged) on a short
    // stream or a negative count; a count of 0 empties the region.
    bool LoadFromStream(QIODevice& stream);
    bool SaveToStream(QIODevice& stream) const;
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;

    // The region of every pixel that differs from keyColour (0x00BBGGRR).
    // A picture of no size, or one entirely in the key colour, gives an empty
    // region.
    void CreateFromBitmap(const QImage& bitmap, TColorRef keyColour);

    // The block for a list of rectangles already in y-x band order; the empty
    // block for an empty list.
    static QByteArray DataFromBands(const QVector<QRect>& rects);

    // Fired with the region after Assign, LoadFromStream and CreateFromBitmap.
    std::function<void(TzcRgn*)> OnChange;

private:
    void Changed();
    QByteArray m_data;
};
