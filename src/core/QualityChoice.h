#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ConversionOptions.h"
#include "core/JpegEncoder.h"
#include "core/PixelImage.h"

// The JPEG the options ask for, and the quality it was written at.
struct ChosenJpeg {
    EncodedJpeg jpeg;
    int quality = 0;
    int encodes = 0;        // trial encodes it took
    bool overLimit = false; // even quality 1 was larger than the size limit
};

// The quality set (or the converter's own when that switch is off). With a size limit,
// the largest quality whose file is at most the limit, not above the quality set when
// that switch is on; where none is, the smallest file, at quality 1.
// The details (APP1 payloads) go into every file, and count towards the limit.
ChosenJpeg EncodeForOptions(const ConvertedImage &image, const ConversionOptions &options,
                            const std::vector<std::string> &details = {});

// The search behind the size limit, over any encoder: the largest quality in
// [1, ceiling] whose size is at most limitBytes, found by a secant search on the
// logarithm of the size, each quality encoded at most once.
ChosenJpeg LargestQualityWithin(int ceiling, std::uintmax_t limitBytes,
                                const std::function<EncodedJpeg(int quality)> &encode);
