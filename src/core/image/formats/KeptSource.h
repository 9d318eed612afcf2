#pragma once

#include <string_view>

#include "core/image/formats/FormatEncoders.h"

// A PNG or WebP source's own picture, written again in its own format without being
// encoded a second time: for an output of the source's format that would be larger than
// the source. The picture's data is copied as it stands, with what defines its colours
// (PNG: its palette, transparency, iCCP, sRGB, gAMA, cHRM and cICP; WebP: its ICC
// profile); every other chunk of the source is left out and the kept details of the
// settings are written as the format's encoder writes them. Only the stop of the settings
// is asked; their quality is not used.
//
// Refused (ok false, error saying why) where the copy would not be the program's output:
// the source is animated (only its first picture is converted), its EXIF orientation
// (1-8, as the caller read it from the source's details) is not upright, so the picture
// would need turning, or it is damaged or cut short anywhere, image data or not.
EncodedFile KeepPngPicture(std::string_view source, int orientation,
                           const FormatSettings &settings);
EncodedFile KeepWebpPicture(std::string_view source, int orientation,
                            const FormatSettings &settings);
