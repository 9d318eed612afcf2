#pragma once

#include <optional>
#include <string>

#include "core/image/ConversionOptions.h"
#include "core/image/PictureHeader.h"

// What a resize made of a picture.
enum class ResizeOutcome {
    NotAsked,    // resize was off
    Resized,     // made the size asked (or smaller, or as it was)
    Enlarged,    // made larger than the source
    NotEnlarged, // smaller than asked and left at its size, as never enlarge says
};

// What a resize asked for and made: the picture's size as the converter gave it
// (upright, resized).
struct ResizeResult {
    ResizeOutcome outcome = ResizeOutcome::NotAsked;
    ResizeMode mode = ResizeMode::Width;
    bool neverEnlarge = false;
    PixelSize picture;
};

// The converter's geometry for the options' resize, applied after the picture is turned
// upright: "800" (today's width), "x600", "2048x2048" (the long edge), "2048x2048^" (the
// short edge), "50%", "1920x1080", each with ">" where it may not enlarge. Empty where
// the picture stays as it is: resize off, or a percentage above 100 that may not
// enlarge (the converter's ">" would still grow it).
std::string ResizeGeometry(const ConversionOptions &options);

// What the resize did, told by the converter's picture (its size as it came out) and the
// source's header, where it gives a size: the proportions are kept, so its pixels tell
// growth whatever way the picture was turned.
ResizeResult ResizeResultOf(const ConversionOptions &options, const PixelSize &converted,
                            const std::optional<PixelSize> &source);

// "not enlarged: 640 × 480 is smaller than asked", for every front end's line.
std::string DescribeNotEnlarged(const PixelSize &size);
