#pragma once

#include <string_view>

#include "core/image/PixelImage.h"

// Whether an ICC profile describes sRGB's colours, so that converting from it to sRGB
// would move no 8-bit level by more than sRGB's own profiles disagree, whichever way the
// picture asks to be rendered: many cameras and editors tag their sRGB pictures with a
// profile of their own. Such a profile can be dropped rather than converted from, which
// costs the converter most of its time on a large picture. False for anything else, a
// profile that cannot be read included.
bool DescribesSrgb(std::string_view iccProfile);

// Whether an ICC profile is an RGB profile that ConvertToSrgb can convert from.
bool ConvertibleToSrgb(std::string_view iccProfile);

// The pixels' colours taken from an RGB ICC profile to sRGB's, in place, as the converter
// takes them (the perceptual intent, to the same sRGB profile), at a small fraction of
// its time: gray stays gray, opacity as it is. False, the pixels untouched, where the
// profile cannot be read or is not RGB's.
bool ConvertToSrgb(PixelImage &pixels, std::string_view iccProfile);
