#pragma once
// The launcher's pictures, drawn in code: the window background (with the
// fuchsia key colour outside its outline), the row background and the two
// row arrows, the splash picture.
#include <QPixmap>

namespace LauncherArt {

constexpr QRgb kKeyColour = 0xFFFF00FF;   // fuchsia: transparent in a skinned window

QPixmap FormImage();        // 171 x 360
QPixmap DeviceImage();      // 150 x 39
QPixmap LeftArrowImage();   // 9 x 9
QPixmap DownArrowImage();   // 9 x 9
QPixmap SplashLogo();       // for the splash window

} // namespace LauncherArt
