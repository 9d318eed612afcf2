#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"

// The smallest file among the formats the options allow whose look meets their level,
// by the same two judges on the same sample as a JPEG's look: each lossy format at the
// smallest quality that meets it, a drawing's lossless PNG and WebP too. The likely
// winner is searched first, and a format's search stops once a quality that looks short
// already takes more bytes than the best so far. JPEG is left out of a picture with
// opacity unless it is the only format allowed: it would lay the picture on white.
// The size limit caps the winner as it caps a JPEG chosen by look.
ChosenJpeg SmallestThatLooksRight(const ConvertedImage &image, const ConversionOptions &options,
                                  const std::vector<std::string> &details,
                                  const std::function<bool()> &stopped);

// The share of a picture's pixels that repeat their left neighbour exactly: high in a
// drawing, a screenshot or a chart, near nothing in a photo, whose noise leaves no two
// alike.
double RepeatedShare(const PixelImage &image);
