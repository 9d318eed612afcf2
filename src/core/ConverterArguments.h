#pragma once

#include <string>
#include <vector>

#include "core/ConversionOptions.h"

// The sRGB profile that photos in other colour spaces are converted to before their
// profile is stripped (Debian's colord-data).
inline constexpr char kSrgbProfile[] = "/usr/share/color/icc/colord/sRGB.icc";

// The converter's argument list: the source, what makes it look in the JPEG as it
// looks in a viewer, the chosen options, then the fixed "-strip -interlace Plane" and
// the output.
//
// A camera's orientation is applied (before a resize, so the width is the width the
// user sees); colours in another profile are converted to sRGB, since the profile is
// stripped and a viewer reads numbers without one as sRGB; transparency is laid on
// white, as JPEG has none. The filter comes before the resize, since the converter
// applies a filter only to a resize that follows it.
std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &output);
