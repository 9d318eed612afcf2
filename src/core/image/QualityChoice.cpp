#include "core/image/QualityChoice.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/image/LookDistance.h"
#include "core/image/QualitySearch.h"

namespace {

// How fast the distance's logarithm grows with the scale's, before two qualities are
// known. It is 0.4 to 1.2 on the calibration photos from quality 50 to 92, about 0.75
// above 60 where the tables flatten; a guess that steep took fewer trials but, on one
// photo, kept a quality two above the smallest that looked close enough.
constexpr double kLookSlope = 0.5;

// A file encoded once, not one of a search's trials: mozjpeg searches its scans, for
// 1.5 % fewer bytes (0.5 to 6 %) in about 1.6 times the encoding time.
JpegSettings Searched(JpegSettings settings)
{
    settings.searchScans = true;
    return settings;
}

int Clamp(long long value, const NumberRule &rule)
{
    return static_cast<int>(std::clamp(value, rule.minimum, rule.maximum));
}

std::uintmax_t LimitBytes(const ConversionOptions &options)
{
    return static_cast<std::uintmax_t>(Clamp(options.fileSizeLimitKb, kFileSizeLimitRule)) *
           kBytesPerKb;
}

} // namespace

ChosenJpeg LargestQualityWithin(int ceiling, std::uintmax_t limitBytes,
                                const std::function<EncodedJpeg(int quality)> &encode)
{
    std::map<int, EncodedJpeg> tried;
    ChosenJpeg chosen;
    // How far a size is from the limit, on a logarithmic scale: sizes grow roughly
    // exponentially with the quality over most of its range.
    const double target = std::log(static_cast<double>(std::max<std::uintmax_t>(limitBytes, 1)));
    QualitySearch search;
    search.highest = ceiling;
    search.start = ceiling;
    search.slope = -0.8; // about the size's, where only one quality is known
    const QualityCrossing crossing = FindQualityCrossing(search, [&](int quality) {
        ++chosen.encodes;
        EncodedJpeg &jpeg = tried[quality] = encode(quality);
        return jpeg.ok ? std::optional(std::log(static_cast<double>(
                                           std::max<std::size_t>(jpeg.bytes.size(), 1))) -
                                       target)
                       : std::nullopt;
    });
    chosen.quality = crossing.failedAt ? *crossing.failedAt : std::max(crossing.atOrBelow, 1);
    chosen.overLimit = !crossing.failedAt && crossing.atOrBelow < 1;
    chosen.jpeg = std::move(tried[chosen.quality]);
    return chosen;
}

LookChoice SmallestQualityLooking(const LookLevel &level,
                                  const std::function<std::optional<double>(int quality)> &measure)
{
    LookChoice choice;
    std::map<int, double> distance;
    QualitySearch search;
    search.lowest = level.floor;
    search.highest = level.ceiling;
    search.start = level.calibratedAt;
    search.slope = -kLookSlope;
    search.leastSlope = 0.1;
    search.roundUp = true;
    // The threshold over the distance, as a logarithm: > 0 close enough.
    const QualityCrossing crossing = FindQualityCrossing(search, [&](int quality) {
        const std::optional<double> measured = measure(quality);
        if (!measured)
            return std::optional<double>();
        distance[quality] = *measured;
        return std::optional(-std::log(std::max(*measured, 1e-6) / level.threshold));
    });
    if (crossing.failedAt) {
        choice.quality = level.calibratedAt;
        return choice;
    }
    choice.quality = std::min(crossing.above, level.ceiling);
    choice.distance = distance[choice.quality];
    return choice;
}

namespace {

// How far above its level's quality a search may climb before the other chroma
// sampling is tried too: sharp colour edges (a red cup, a motorbike's paint) can need
// the full chroma, which the converter's rule keeps for quality 90 and up, and a source
// that had it may look as close with half.
constexpr int kClimbForChroma = 5;

// A level whose search starts this high, within a climb of the quality where the rule
// changes the sampling, tries both samplings, and so both encoders.
constexpr int kHighLevel = kFullChromaFrom - kClimbForChroma;

// The smallest quality that looks close enough, encoded whole; then, when that is over
// the size limit, the largest within it.
ChosenJpeg EncodeForLook(const ConvertedImage &image, const ConversionOptions &options,
                         const std::vector<std::string> &details,
                         const std::function<bool()> &stopped)
{
    const LookLevel &level = kLookLevels[static_cast<std::size_t>(
        std::clamp<int>(options.lookLevel, 0, static_cast<int>(kLookLevels.size()) - 1))];
    const LookSample sample = SampleForLook(image.pixels);
    const LookMeter meter;
    std::optional<ChromaSampling> chroma; // else the converter's rule
    const auto sampling = [&](int quality) {
        return chroma ? *chroma : SamplingFor(image, quality);
    };
    const auto settings = [&](int quality, const std::vector<std::string> &with) {
        JpegSettings chosen = SettingsFor(image, quality, with, sampling(quality));
        chosen.stopped = stopped;
        return chosen;
    };
    const auto encode = [&](int quality) {
        return EncodeJpeg(image.pixels, settings(quality, details));
    };
    // Each quality is encoded once at each sampling, whichever search asks: a picture
    // measured whole keeps its encodes, so the one chosen is not made again, and a
    // sample's sizes stand for the whole picture's when the two ways are weighed.
    using Try = std::pair<int, ChromaSampling>;
    std::map<Try, EncodedJpeg> whole;
    std::map<Try, std::size_t> sampleBytes;
    std::map<Try, std::optional<double>> measured;
    int encodes = 0;
    const auto distanceOf = [&](const EncodedJpeg &jpeg) -> std::optional<double> {
        const auto decoded = jpeg.ok ? DecodeJpeg(jpeg.bytes) : std::nullopt;
        return decoded ? SampleDistance(meter, sample, *decoded) : std::nullopt;
    };
    const auto measure = [&](int quality) -> std::optional<double> {
        const Try key{quality, sampling(quality)};
        if (const auto known = measured.find(key); known != measured.end())
            return known->second;
        if (stopped && stopped())
            return std::nullopt;
        ++encodes;
        EncodedJpeg jpeg =
            sample.whole ? encode(quality) : EncodeJpeg(sample.pixels, settings(quality, {}));
        sampleBytes[key] = jpeg.bytes.size();
        measured[key] = distanceOf(jpeg);
        if (sample.whole)
            whole[key] = std::move(jpeg);
        return measured[key];
    };
    // A high level tries each sampling at every quality, full chroma first: most photos
    // come out smallest at it. A search that climbed tries the other too. The rule
    // changes the sampling, and with it the encoder, at quality 90, and either side of
    // it may be the smaller file that looks close enough.
    const bool colour = image.pixels.channels == 3;
    const bool high = level.calibratedAt >= kHighLevel;
    if (colour && high)
        chroma = ChromaSampling::Full;
    LookChoice look = SmallestQualityLooking(level, measure);
    const bool climbed = look.quality >= level.calibratedAt + kClimbForChroma;
    if (colour && look.distance && (climbed || high)) {
        const std::optional<ChromaSampling> searched = chroma; // else the rule's
        std::optional<ChromaSampling> best = searched;         // while none is smaller
        std::size_t bestBytes = sampleBytes[{look.quality, sampling(look.quality)}];
        // Each starts where the first search ended, the nearest guess there is.
        const int first = look.quality;
        LookLevel from = level;
        from.calibratedAt = first;
        for (const ChromaSampling forced : {ChromaSampling::Full, ChromaSampling::Halved}) {
            // Where the rule's own search ended between two qualities of this sampling,
            // it found what this one would.
            if (searched ? *searched == forced
                         : SamplingFor(image, first) == forced &&
                               SamplingFor(image, first - 1) == forced)
                continue;
            chroma = forced;
            // Bytes grow with the quality: once a quality that is not close enough
            // already takes more than the best, no quality this sampling could still
            // use is smaller, and the search is given up.
            const LookChoice other = SmallestQualityLooking(from, [&](int quality) {
                const std::optional<double> distance = measure(quality);
                if (distance && *distance > level.threshold &&
                    sampleBytes[{quality, forced}] >= bestBytes)
                    return std::optional<double>();
                return distance;
            });
            const bool meets = other.distance && *other.distance <= level.threshold;
            if (meets && sampleBytes[{other.quality, forced}] < bestBytes) {
                bestBytes = sampleBytes[{other.quality, forced}];
                best = forced;
                look = other;
            }
        }
        chroma = best;
    }

    ChosenJpeg chosen;
    chosen.quality = look.quality;
    chosen.distance = look.distance;
    // Unmeasured, the quality is the level's own, not the look's choice.
    chosen.unmeasured = !look.distance;
    chosen.basis = look.distance ? QualityBasis::Look : QualityBasis::Set;
    if (const auto kept = whole.find({look.quality, sampling(look.quality)}); kept != whole.end()) {
        chosen.jpeg = std::move(kept->second);
    } else {
        chosen.jpeg = EncodeJpeg(image.pixels, Searched(settings(look.quality, details)));
        ++encodes;
    }
    chosen.encodes = encodes;
    if (!options.limitFileSize || !chosen.jpeg.ok)
        return chosen;
    const std::uintmax_t limit = LimitBytes(options);
    if (chosen.jpeg.bytes.size() <= limit)
        return chosen;
    // The size limit wins: the look's file is its search's first try, already made.
    ChosenJpeg capped = LargestQualityWithin(look.quality, limit, [&](int quality) {
        return quality == look.quality ? std::move(chosen.jpeg) : encode(quality);
    });
    encodes += capped.encodes - 1;
    capped.basis = QualityBasis::SizeLimit;
    capped.unmeasured = chosen.unmeasured;
    // A picture measured whole is measured on the file itself.
    capped.distance = sample.whole ? distanceOf(capped.jpeg) : measure(capped.quality);
    capped.encodes = encodes;
    return capped;
}

} // namespace

ChosenJpeg EncodeForOptions(const ConvertedImage &image, const ConversionOptions &options,
                            const std::vector<std::string> &details,
                            const std::function<bool()> &stopped)
{
    const auto settings = [&](int quality) {
        JpegSettings chosen = SettingsFor(image, quality, details);
        chosen.stopped = stopped;
        return chosen;
    };
    const auto encode = [&](int q) { return EncodeJpeg(image.pixels, settings(q)); };
    if (options.chooseByLook)
        return EncodeForLook(image, options, details, stopped);
    if (!options.limitFileSize) {
        ChosenJpeg chosen;
        chosen.quality =
            options.changeQuality ? Clamp(options.quality, kQualityRule) : image.converterQuality;
        chosen.jpeg = EncodeJpeg(image.pixels, Searched(settings(chosen.quality)));
        chosen.encodes = 1;
        return chosen;
    }
    const int ceiling =
        options.changeQuality ? Clamp(options.quality, kQualityRule) : kQualityRule.maximum;
    const std::uintmax_t limit = LimitBytes(options);
    ChosenJpeg chosen = LargestQualityWithin(ceiling, limit, encode);
    if (chosen.quality < ceiling || chosen.overLimit)
        chosen.basis = QualityBasis::SizeLimit;
    return chosen;
}

std::string DescribeQualityChoice(int quality, QualityBasis basis)
{
    std::string text = "quality " + std::to_string(quality);
    switch (basis) {
    case QualityBasis::Set:
        break;
    case QualityBasis::SizeLimit:
        text += ", chosen by the size limit";
        break;
    case QualityBasis::Look:
        text += ", chosen by look";
        break;
    }
    return text;
}
