#include "core/QualityChoice.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The encoder divides its tables by a scale that falls with the quality (libjpeg's
// rule); the size's logarithm is close to a straight line in the scale's logarithm, far
// more than in the quality itself, so the search runs on that.
double ScaleOf(double quality)
{
    return std::log(std::max(quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality, 1.0));
}

double QualityOf(double logScale)
{
    const double scale = std::exp(logScale);
    return scale >= 100 ? 5000.0 / scale : (200.0 - scale) / 2.0;
}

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
    const auto finish = [&](int quality, bool overLimit) {
        chosen.jpeg = std::move(tried[quality]);
        chosen.quality = quality;
        chosen.overLimit = overLimit;
        return std::move(chosen);
    };
    // How far a size is from the limit, on a logarithmic scale: sizes grow roughly
    // exponentially with the quality over most of its range.
    const double target = std::log(static_cast<double>(std::max<std::uintmax_t>(limitBytes, 1)));
    std::map<int, double> distance; // > 0: too large
    const auto tryQuality = [&](int quality) {
        ++chosen.encodes;
        EncodedJpeg &jpeg = tried[quality] = encode(quality);
        distance[quality] =
            std::log(static_cast<double>(std::max<std::size_t>(jpeg.bytes.size(), 1))) - target;
        return jpeg.ok;
    };

    if (!tryQuality(ceiling) || distance[ceiling] <= 0)
        return finish(ceiling, false);
    int low = 0, high = ceiling; // the largest that fits (0: none yet), the smallest that does not
    int sameSide = 0, lastSide = 0;
    while (high - low > 1) {
        // Where the size crosses the limit: on the secant through the bracket's ends, or
        // beyond the two lowest qualities tried while none fits yet.
        double root;
        if (low > 0) {
            const double dl = distance[low], dh = distance[high];
            const double xl = ScaleOf(low), xh = ScaleOf(high);
            root = QualityOf(xl + (xh - xl) * dl / (dl - dh));
            // An end that has moved twice in a row without the other: halve instead.
            if (sameSide >= 2)
                root = low + (high - low) / 2.0;
        } else {
            const auto first = distance.begin();
            const auto second = std::next(first);
            // Where only one quality is known: about 0.8 of the scale's logarithm.
            double slope = -0.8;
            if (second != distance.end() && second->second > first->second)
                slope = (second->second - first->second) /
                        (ScaleOf(second->first) - ScaleOf(first->first));
            root = QualityOf(ScaleOf(first->first) - first->second / slope);
        }
        const int guess =
            std::clamp(static_cast<int>(std::floor(root)), std::max(low + 1, 1), high - 1);
        if (!tryQuality(guess))
            return finish(guess, false);
        const int side = distance[guess] <= 0 ? -1 : 1;
        sameSide = side == lastSide ? sameSide + 1 : 1;
        lastSide = side;
        (side < 0 ? low : high) = guess;
    }
    return low > 0 ? finish(low, false) : finish(1, true);
}

ChosenJpeg EncodeForOptions(const ConvertedImage &image, const ConversionOptions &options,
                            const std::vector<std::string> &details)
{
    const auto encode = [&](int q) {
        return EncodeJpeg(image.pixels, {q, SamplingFor(image, q), false, details});
    };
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
