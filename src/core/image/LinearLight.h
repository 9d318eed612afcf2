#pragma once

#include <array>

// sRGB's transfer function undone, for each 8-bit level: linear light, 1.0 the display's
// white, as both of the look's judges read a picture.
const std::array<float, 256> &LinearLevels();
