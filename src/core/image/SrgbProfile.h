#pragma once

#include <string_view>

#include "core/image/PixelImage.h"

// What an ICC profile's colours are to sRGB's.
enum class ProfileColours {
    // None, not RGB's, or not readable.
    Unusable,
    // sRGB's own: converting from it to sRGB would move no 8-bit level by more than sRGB's
    // own profiles disagree, whichever way the picture asks to be rendered. Many cameras
    // and editors tag their sRGB pictures with a profile of their own; such a profile can
    // be dropped rather than converted from, which costs the converter most of its time on
    // a large picture.
    Srgb,
    // Another RGB profile, which ConvertToSrgb converts from.
    Other,
};
ProfileColours ColoursOfProfile(std::string_view iccProfile);

inline bool DescribesSrgb(std::string_view iccProfile)
{
    return ColoursOfProfile(iccProfile) == ProfileColours::Srgb;
}

// The pixels' colours taken from an RGB ICC profile to sRGB's, in place, as the converter
// takes them (the perceptual intent, to the same sRGB profile), at a small fraction of
// its time: gray stays gray, opacity as it is. False, the pixels untouched, where the
// profile cannot be read or is not RGB's.
bool ConvertToSrgb(PixelImage &pixels, std::string_view iccProfile);
