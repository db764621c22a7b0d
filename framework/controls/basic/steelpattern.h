#pragma once
// The brushed-steel background shared by the slide bar and the LED lamps: an
// 8 x 8 tile of silver with a white pixel wherever column and row are both odd,
// repeated over the control.
#include <QBrush>

QBrush SteelBrush();
