#pragma once

#include <string>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/platform/childprocess.h"

// The sRGB profile that photos in other colour spaces are converted to before their
// profile is stripped (Debian's colord-data).
inline constexpr char kSrgbProfile[] = "/usr/share/color/icc/colord/sRGB.icc";

// What the converter prints after the pixels: the quality it would have written the
// JPEG with (the source's own for a JPEG, else its default) and, for a JPEG source, its
// colour space and chroma sampling, e.g.
// "85;jpeg:colorspace=2\njpeg:sampling-factor=1x1,1x1,1x1".
inline constexpr char kConverterFacts[] = "%Q;%[jpeg:*]\n";

// The converter's argument list: the source, what makes it look in the JPEG as it
// looks in a viewer, the resize options, then 8-bit pixels (PNM, gray kept gray) on its
// standard output, followed by the facts above. The program writes the JPEG itself.
//
// A camera's orientation is applied (before a resize, so the width is the width the
// user sees); colours in another profile are converted to sRGB, since the output has
// no profile and a viewer reads numbers without one as sRGB, and so are those of
// another space without a profile (CMYK, Lab, linear RGB; gray stays gray);
// transparency is laid on white, as JPEG has none, once the colours are sRGB's (laid
// on CMYK, the converter loses the black). For a format that keeps transparency the
// pixels come as a PAM with their alpha instead. The filter comes before the resize, since
// the converter applies a filter only to a resize that follows it.
//
// sourceProfile, where given, is a file holding the source's own colour profile, which
// the converter's reader left out (a HEIF's): the pixels, made RGB, are given that
// profile first, and so are converted from it. orientation, where not 0, is the EXIF
// orientation (2 to 8) that the reader left out (a WebP's, or a HEIF's without a turn of
// its own), applied as a JPEG's is. dropProfile drops the source's own profile rather
// than convert from it: it is sRGB's (see SrgbProfile.h), or the program converts the
// pixels from it itself.
std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &sourceProfile = {},
                                                 int orientation = 0, bool dropProfile = false);

// The converter of converterFolder run with those arguments on the source's first frame
// (a HEIF's primary picture), its pixels apart from its messages, under the policy
// beside it (the image formats it reads, no helpers).
SpawnRequest ConverterRequest(const std::string &converterFolder, const std::string &source,
                              const ConversionOptions &options,
                              const std::string &sourceProfile = {}, int orientation = 0,
                              bool dropProfile = false);
