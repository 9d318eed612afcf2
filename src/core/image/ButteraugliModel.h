#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/image/PixelImage.h"

// Butteraugli, libjxl's model of the eye, holding one reference picture: the model's
// side of the reference is made once, for every candidate measured against it. Pictures
// are 8-bit sRGB, three channels, seen on a display whose white is nits bright. Not
// shared between threads.
class ButteraugliModel {
public:
    // Nothing when the picture is smaller than the model reads (8 × 8) or it fails.
    static std::unique_ptr<ButteraugliModel> Make(const PixelImage &reference, float nits);
    ~ButteraugliModel();
    ButteraugliModel(const ButteraugliModel &) = delete;
    ButteraugliModel &operator=(const ButteraugliModel &) = delete;

    // The model's distance at each pixel, row after row; nothing when the candidate is not
    // of the reference's size and channels, or the model fails.
    std::optional<std::vector<float>> Map(const PixelImage &candidate) const;

private:
    struct Held;
    explicit ButteraugliModel(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};
