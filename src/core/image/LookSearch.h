#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"

// The smallest JPEG that looks close enough at the options' level, encoded whole; then,
// when that is over the size limit, the largest within it. A large picture is measured
// on its sample. Every trial asks stopped first; a search given up leaves the level's
// own quality.
class LookSearch {
public:
    LookSearch(const ConvertedImage &image, const ConversionOptions &options,
               const std::vector<std::string> &details, const std::function<bool()> &stopped);
    LookSearch(const LookSearch &) = delete;
    LookSearch &operator=(const LookSearch &) = delete;

    ChosenJpeg Run();

private:
    using Try = std::pair<int, ChromaSampling>;

    // The first search: from the level's start, at full chroma for a high level, else at
    // the converter's rule.
    LookChoice Start();
    // The sampling the first search did not try, where it may be the smaller file.
    void TryOtherSampling(LookChoice &look);
    // The file of the quality chosen, whole, as it is written.
    ChosenJpeg Finish(const LookChoice &look);
    // The largest quality within the size limit, below the look's.
    ChosenJpeg CapBySizeLimit(ChosenJpeg chosen, const LookChoice &look);

    // One trial: a quality encoded and measured once at each sampling, whichever search
    // asks.
    std::optional<double> Measure(int quality);
    std::optional<double> DistanceOf(const EncodedJpeg &jpeg) const;
    ChromaSampling SamplingAt(int quality) const;
    JpegSettings Settings(int quality, const std::vector<std::string> &details) const;
    EncodedJpeg EncodeWhole(int quality) const;

    const ConvertedImage &image_;
    const ConversionOptions &options_;
    const std::vector<std::string> &details_;
    const std::function<bool()> &stopped_;
    const LookLevel &level_;
    const LookSample sample_;
    const LookMeter meter_;
    std::optional<ChromaSampling> chroma_; // else the converter's rule
    // A picture measured whole keeps its encodes, so the one chosen is not made again;
    // a sample's sizes stand for the whole picture's when the two samplings are weighed.
    std::map<Try, EncodedJpeg> whole_;
    std::map<Try, std::size_t> sampleBytes_;
    std::map<Try, std::optional<double>> measured_;
    int encodes_ = 0;
};
