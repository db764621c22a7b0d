#pragma once
// The pictures shared by every bitmap check box of a module: the strip of
// check-box frames and a scratch bitmap to compose in.
//
// The strip is one row of square frames whose side is the strip's height H;
// four consecutive frames make one style: unchecked, checked, unchecked
// disabled, checked disabled. Its lower-left pixel is the transparent colour.
#include <QImage>

namespace dxfres {
// The check-box strip (1008 x 18: fourteen styles of 18 x 18 frames).
const QImage& CBBmp();
// Number of styles in the strip (0 for an empty strip).
int StyleCount();
// Replaces the strip (tests; an empty image stands for a missing strip).
void SetCBBmp(const QImage& strip);
// The shared scratch bitmap, grown to at least w x h.
QImage& DrawBmp(int w, int h);
}
