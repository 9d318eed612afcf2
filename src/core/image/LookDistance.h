#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/image/PixelImage.h"

class ButteraugliModel;

// The sums of a Butteraugli map's 3rd, 6th and 12th powers, and how many pixels they
// cover. Tiles of one picture add up to its own.
struct LookPowers {
    double cubes = 0;
    double sixths = 0;
    double twelfths = 0;
    double pixels = 0;
    void Add(const LookPowers &other);
};

// How different a picture looks from one reference, by Butteraugli (libjxl's model of
// the eye), as the field's own Butteraugli tool reads an sRGB picture: on sRGB's
// reference display of 80 nits, about 1 where a careful viewer starts to see a
// difference. The reference's side of the model is made once, for every candidate
// measured against it. Not shared between threads. With threads above 1 each measure
// runs on up to that many of the judges' shared threads (see JudgeThreads.h), to the
// same figures as on one. Made alone, the reference's side is made on the caller's thread
// only, for as many threads as asked to measure.
class LookReference {
public:
    explicit LookReference(const PixelImage &reference, int threads = 1, bool madeAlone = false);
    ~LookReference();
    LookReference(const LookReference &) = delete;
    LookReference &operator=(const LookReference &) = delete;

    // Nothing when the candidate differs in size or channels, the pictures are smaller
    // than the model's 8 × 8, or the model fails.
    std::optional<LookPowers> Measure(const PixelImage &candidate) const;
    // The model's distance at each pixel, row after row; nothing as for Measure.
    std::optional<std::vector<float>> Map(const PixelImage &candidate) const;

private:
    int channels_;
    std::unique_ptr<ButteraugliModel> model_; // null where the model could not be made
};

// The threads a search gives each of its judges: the cores this process may use, shared
// among the images converted at once, up to kMostJudgeThreads. They are the judges'
// shared helpers (see JudgeThreads.h), so that they never multiply with the images; and
// a batch that keeps the cores busy with images of its own measures each on one thread,
// as the bands of Butteraugli on several read more pixels in all (up to 1.9 times).
int LookJudgeThreads();

// While it lives, the program converts this many images at once (a batch's jobs): each
// search's judges share the cores with the others'.
class ImagesAtOnce {
public:
    explicit ImagesAtOnce(int images);
    ~ImagesAtOnce();
    ImagesAtOnce(const ImagesAtOnce &) = delete;
    ImagesAtOnce &operator=(const ImagesAtOnce &) = delete;

private:
    int others_; // besides the one any conversion counts as
};

// The same, for one pair of pictures at a time.
class LookMeter {
public:
    using Powers = LookPowers;
    std::optional<Powers> Measure(const PixelImage &reference, const PixelImage &candidate) const;
    std::optional<std::vector<float>> Map(const PixelImage &reference,
                                          const PixelImage &candidate) const;
};

// A picture's distance: the tool's "3-norm" of its map, the mean of its 3-, 6- and
// 12-norms, so that one bad spot counts for more than an even haze.
double DistanceOf(const LookPowers &powers);

// Where a picture's look is measured. A large one is measured on tiles spread evenly
// over it, each on whole blocks of the encoder, put side by side in a smaller picture
// that is encoded in its place: a JPEG's blocks do not depend on their neighbours, and
// the model's cost grows with the pixels. A small one is measured whole.
struct LookSample {
    PixelImage pixels; // the tiles side by side
    int tileWidth = 0;
    int tileHeight = 0;
    bool whole = false; // pixels are the picture itself, as one tile
};

LookSample SampleForLook(const PixelImage &picture);

// The distance of a decoded JPEG of a sample's pixels from them, measured whole;
// reference holds sample.pixels.
std::optional<double> SampleDistance(const LookReference &reference, const PixelImage &decoded);

// Where the eye would see a candidate differ from its reference, over the whole picture:
// the model's distance, the largest in each cell of cell × cell pixels, cells row after
// row. Measured tile by tile on up to threads threads, each tile with a margin of its
// surroundings; nothing when the pictures differ in size, are too small, the model fails
// or stopped says so.
struct DifferenceMap {
    int width = 0; // in cells
    int height = 0;
    int cell = 1;
    std::vector<float> values;
};
std::optional<DifferenceMap> MapDifferences(const PixelImage &reference,
                                            const PixelImage &candidate, int cell, int threads,
                                            const std::function<bool()> &stopped = {});
