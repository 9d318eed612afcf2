#pragma once

#include <optional>
#include <string_view>

#include "core/image/PixelImage.h"

// The files the program writes, read back by their own libraries: what the look judges
// measure and what the windows show where Qt's own readers have no plug-in.

// A PNG, WebP or AVIF file's pixels as PixelImage holds them: gray (one channel) where the
// file holds gray only, else RGB, each with its opacity where the file has any. Nothing
// where the file cannot be read.
std::optional<PixelImage> DecodePng(std::string_view bytes);
std::optional<PixelImage> DecodeWebp(std::string_view bytes);
std::optional<PixelImage> DecodeAvif(std::string_view bytes);

// The picture laid on a gray level (255 white, 0 black), without its opacity: the image
// itself where it has none. On white is how a JPEG of it is shown.
PixelImage LaidOn(const PixelImage &image, unsigned char background);
inline PixelImage LaidOnWhite(const PixelImage &image)
{
    return LaidOn(image, 255);
}

// An RGB picture's gray, the mean of its three: what a format that writes gray as RGB
// decodes to, compared with a gray picture.
PixelImage AsGray(const PixelImage &rgb);
