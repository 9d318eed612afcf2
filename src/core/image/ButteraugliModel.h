#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/image/PixelImage.h"

// Butteraugli, libjxl's model of the eye, holding one reference picture: the model's
// side of the reference is made once, for every candidate measured against it. Pictures
// are 8-bit sRGB, three channels, seen on a display whose white is nits bright. Not
// shared between threads.
//
// With threads above 1 a picture long enough is held in bands across its longer side, each
// with a margin of its neighbours as wide as the model looks around a pixel, and a
// candidate's bands are measured on the judges' threads: the map within each band's own
// rows is the whole picture's to the last bit, as the model computes each pixel from its
// surroundings alone.
class ButteraugliModel {
public:
    // Nothing when the picture is smaller than the model reads (8 × 8) or it fails. Made
    // alone, the bands are made one after another on the caller's thread.
    static std::unique_ptr<ButteraugliModel> Make(const PixelImage &reference, float nits,
                                                  int threads = 1, bool madeAlone = false);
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
