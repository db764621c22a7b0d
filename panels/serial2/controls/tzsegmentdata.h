#pragma once
// The segment display's drawing tables: the corners of each segment on the
// cell's grid, and the font of segment masks.
#include <QtGlobal>

namespace tzsegmentdata {

// One coordinate: grid line (index + indexD * d) times the size, plus
// offset + offsetD * d pixels. d is 1 from size 2 up, 0 at size 1.
struct Coord {
    qint8 index;
    qint8 indexD;
    qint8 offset;
    qint8 offsetD;
};

struct Corner {
    Coord x, y;
};

struct Segment {
    quint32 bit;
    int corners;   // used entries of corner
    Corner corner[6];
};

// Segments 1 to 16, in drawing order.
extern const Segment kSegments[16];

// The segment mask of every character code from kFirstChar to 255.
constexpr int kFirstChar = 32;
extern const quint32 kFont[256 - kFirstChar];

} // namespace tzsegmentdata
