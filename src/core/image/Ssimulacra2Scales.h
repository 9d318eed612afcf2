#pragma once

#include <vector>

#include "lib/jxl/base/status.h"
#include "lib/jxl/image.h"
#include "lib/jxl/image_bundle.h"
#include "tools/ssimulacra2.h"

// SSIMULACRA 2 by the tool's own steps, with the reference's side of each scale made
// once: a search compares one reference with trial after trial, and the reference's
// colours, its blur and the blur of its square are half of every comparison's work.
// Both pictures come in the linear light the tool takes them to, without alpha, and are
// halved in place scale after scale; the figures are the tool's to the last bit. With
// threads above 1 a comparison blurs its planes and reads its maps on up to that many of
// the judges' threads, to the same figures; so does the reference's side.
class Ssimulacra2Scales {
public:
    static jxl::StatusOr<Ssimulacra2Scales> Make(jxl::ImageBundle &reference, int threads = 1);

    jxl::StatusOr<Msssim> Compare(jxl::ImageBundle &candidate, int threads = 1) const;

private:
    // One scale of the reference, each half the size of the one before.
    struct Scale {
        jxl::Image3F colours; // the tool's XYB, made positive
        jxl::Image3F blurred;
        jxl::Image3F squaresBlurred;
    };

    Ssimulacra2Scales() = default;

    std::vector<Scale> scales_;
};
