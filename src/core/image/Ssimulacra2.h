#pragma once

#include <memory>
#include <optional>

#include "core/image/PixelImage.h"

// How close a candidate looks to its reference by SSIMULACRA 2 (libjxl's tool), a score
// tuned on people's ratings of compressed pictures: 100 for the same pixels, about 90
// visually lossless, 80 very high quality, 70 high, 50 medium; it can go below zero.
// Both are 8-bit sRGB pictures of the same size, gray or RGB; nothing when they differ
// in size or channels, are smaller than the model reads (8 × 8), or the model fails.
std::optional<double> Ssimulacra2Score(const PixelImage &reference, const PixelImage &candidate);

// The same against one reference, turned into the model's linear light once for every
// candidate. Not shared between threads. With threads above 1 each score runs on up to
// that many of the judges' shared threads (see JudgeThreads.h), to the same figures as on
// one.
class Ssimulacra2Reference {
public:
    explicit Ssimulacra2Reference(const PixelImage &reference, int threads = 1);
    ~Ssimulacra2Reference();
    Ssimulacra2Reference(const Ssimulacra2Reference &) = delete;
    Ssimulacra2Reference &operator=(const Ssimulacra2Reference &) = delete;

    std::optional<double> Score(const PixelImage &candidate) const;

private:
    struct Held;
    std::unique_ptr<Held> held_; // null where the reference cannot be read
};
