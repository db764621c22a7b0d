// A window region's stored form, read from memory as from a skin file: the
// byte count, the block, its rectangles, its bounding box and the QRegion
// made of them. What was read must be written back byte for byte.
#include "framework/controls/skin/zcrgn.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray stored = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&stored);
    in.open(QIODevice::ReadOnly);
    TzcRgn rgn;
    int changes = 0;
    rgn.OnChange = [&changes](TzcRgn*) { ++changes; };
    if (!rgn.LoadFromStream(in)) {
        if (changes != 0 || rgn.HasRegion()) __builtin_trap();   // a failed read changes nothing
        return 0;
    }
    if (changes != 1) __builtin_trap();

    const QVector<QRect> rects = rgn.Rects();
    for (const QRect& r : rects)
        if (r.isEmpty()) __builtin_trap();
    const QRect box = rgn.BoundingBox();
    if (!box.isNull() && box.isEmpty()) __builtin_trap();
    (void)rgn.CreateRegion();

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!rgn.SaveToStream(out) || out.data() != stored.left(in.pos())) __builtin_trap();
    return 0;
}
