#include "core/QualityChoice.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr std::uintmax_t kBytesPerKb = 1000;

int Clamp(long long value, const NumberRule &rule)
{
    return static_cast<int>(std::clamp(value, rule.minimum, rule.maximum));
}

} // namespace

ChosenJpeg LargestQualityWithin(int ceiling, std::uintmax_t limitBytes,
                                const std::function<EncodedJpeg(int quality)> &encode)
{
    std::map<int, EncodedJpeg> tried;
    ChosenJpeg chosen;
    const auto at = [&](int quality) -> const EncodedJpeg & {
        auto found = tried.find(quality);
        if (found == tried.end()) {
            ++chosen.encodes;
            found = tried.emplace(quality, encode(quality)).first;
        }
        return found->second;
    };
    const auto finish = [&](int quality, bool overLimit) {
        chosen.jpeg = std::move(tried[quality]);
        chosen.quality = quality;
        chosen.overLimit = overLimit;
        return std::move(chosen);
    };
    // How far a size is from the limit, on a logarithmic scale: sizes grow roughly
    // exponentially with the quality over most of its range.
    const double target = std::log(static_cast<double>(std::max<std::uintmax_t>(limitBytes, 1)));
    const auto distance = [&](const EncodedJpeg &jpeg) {
        return std::log(static_cast<double>(std::max<std::size_t>(jpeg.bytes.size(), 1))) - target;
    };

    int high = ceiling; // too large, once tried
    const EncodedJpeg &top = at(high);
    if (!top.ok || top.bytes.size() <= limitBytes)
        return finish(high, false);
    if (high == 1)
        return finish(1, true);
    // The first guess scales the quality by how far the size is over; then the secant
    // through the bracket's ends, never onto an end, bisecting when one end has moved
    // twice in a row without the other.
    int low = 0; // fits, once tried; 0 stands for "not found yet"
    double highDistance = distance(top);
    double lowDistance = 0;
    int guess =
        std::clamp(static_cast<int>(std::lround(high * std::exp(-highDistance))), 1, high - 1);
    int lastMoved = 0, sameSideRun = 0;
    while (high - low > 1) {
        if (guess <= low || guess >= high)
            guess = low + (high - low) / 2;
        if (low == 0 && guess < 1)
            guess = 1;
        const EncodedJpeg &trial = at(guess);
        if (!trial.ok)
            return finish(guess, false);
        const bool fits = trial.bytes.size() <= limitBytes;
        const int side = fits ? -1 : 1;
        sameSideRun = side == lastMoved ? sameSideRun + 1 : 1;
        lastMoved = side;
        if (fits) {
            low = guess;
            lowDistance = distance(trial);
        } else {
            high = guess;
            highDistance = distance(trial);
            if (guess == 1)
                return finish(1, true);
        }
        if (low == 0) {
            guess = std::clamp(static_cast<int>(std::lround(high * std::exp(-highDistance))), 1,
                               high - 1);
        } else if (sameSideRun >= 2) {
            guess = low + (high - low) / 2;
        } else {
            const double share = lowDistance / (lowDistance - highDistance);
            guess = low + static_cast<int>(std::lround(share * (high - low)));
            guess = std::clamp(guess, low + 1, high - 1);
        }
    }
    return finish(low, false);
}

ChosenJpeg EncodeForOptions(const ConvertedImage &image, const ConversionOptions &options)
{
    const auto encode = [&](int q) { return EncodeJpeg(image.pixels, {q, SamplingFor(image, q)}); };
    if (!options.limitFileSize) {
        ChosenJpeg chosen;
        chosen.quality =
            options.changeQuality ? Clamp(options.quality, kQualityRule) : image.converterQuality;
        chosen.jpeg = encode(chosen.quality);
        chosen.encodes = 1;
        return chosen;
    }
    const int ceiling =
        options.changeQuality ? Clamp(options.quality, kQualityRule) : kQualityRule.maximum;
    const auto limit =
        static_cast<std::uintmax_t>(Clamp(options.fileSizeLimitKb, kFileSizeLimitRule)) *
        kBytesPerKb;
    return LargestQualityWithin(ceiling, limit, encode);
}
