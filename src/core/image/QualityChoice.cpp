#include "core/image/QualityChoice.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/image/LookDistance.h"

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

// How fast the distance's logarithm grows with the scale's, before two qualities are
// known: about its median over the calibration photos (0.4 to 0.65 from quality 50 to
// 88).
constexpr double kLookSlope = 0.5;

// The lowest quality at which jpegli was measured to win: below it, with too few bytes
// for either to look good, mozjpeg's trellis may still be the better.
constexpr int kJpegliFrom = 50;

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

// As measured on real photos by both of the field's tools: jpegli for colour at full
// chroma from quality 50 up (4 to 12 % fewer bytes by SSIMULACRA 2, 12 to 36 % by
// Butteraugli), mozjpeg at half chroma (where jpegli is even at best), for gray (where
// mozjpeg needs a tenth fewer) and below quality 50 (not measured).
JpegEncoderKind EncoderFor(const PixelImage &pixels, int quality, ChromaSampling sampling)
{
    return pixels.channels == 3 && sampling == ChromaSampling::Full && quality >= kJpegliFrom
               ? JpegEncoderKind::Jpegli
               : JpegEncoderKind::Mozjpeg;
}

} // namespace

JpegSettings SettingsFor(const ConvertedImage &image, int quality,
                         const std::vector<std::string> &details,
                         std::optional<ChromaSampling> sampling)
{
    JpegSettings settings;
    settings.quality = quality;
    settings.sampling = sampling ? *sampling : SamplingFor(image, quality);
    settings.details = details;
    settings.encoder = EncoderFor(image.pixels, quality, settings.sampling);
    return settings;
}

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

LookChoice SmallestQualityLooking(const LookLevel &level,
                                  const std::function<std::optional<double>(int quality)> &measure)
{
    LookChoice choice;
    std::map<int, double> distance;
    // The distance's logarithm over the threshold's: > 0 too far.
    const auto excess = [&](int quality) {
        return std::log(std::max(distance[quality], 1e-6) / level.threshold);
    };
    const auto tryQuality = [&](int quality) {
        const std::optional<double> measured = measure(quality);
        if (measured)
            distance[quality] = *measured;
        return measured.has_value();
    };
    // The largest quality known too far (floor - 1: none) and the smallest known close
    // enough (ceiling + 1: none).
    int far = level.floor - 1, near = level.ceiling + 1;
    int sameSide = 0, lastSide = 0;
    int quality = std::clamp(level.calibratedAt, level.floor, level.ceiling);
    for (;;) {
        if (!tryQuality(quality)) {
            choice.quality = level.calibratedAt;
            return choice;
        }
        const int side = excess(quality) <= 0 ? -1 : 1;
        sameSide = side == lastSide ? sameSide + 1 : 1;
        lastSide = side;
        (side < 0 ? near : far) = quality;
        if (near - far <= 1)
            break;
        // Where the distance crosses the threshold: on the secant through the bracket's
        // ends, else through the two qualities tried nearest to it.
        double root;
        if (far >= level.floor && near <= level.ceiling && sameSide < 2) {
            const double xf = ScaleOf(far), xn = ScaleOf(near);
            root = QualityOf(xf + (xn - xf) * excess(far) / (excess(far) - excess(near)));
        } else if (far >= level.floor && near <= level.ceiling) {
            // An end that has moved twice in a row without the other: halve instead.
            root = far + (near - far) / 2.0;
        } else {
            // Every quality tried is on one side, the last nearest the crossing: the
            // slope through it and the one before, where that runs the right way.
            double slope = kLookSlope;
            if (distance.size() >= 2) {
                const auto last = distance.find(quality);
                const int before = (side > 0 ? std::prev(last) : std::next(last))->first;
                const double fitted =
                    (excess(quality) - excess(before)) / (ScaleOf(quality) - ScaleOf(before));
                if (fitted > 0.1)
                    slope = fitted;
            }
            root = QualityOf(ScaleOf(quality) - excess(quality) / slope);
        }
        quality = std::clamp(static_cast<int>(std::ceil(root)), far + 1, near - 1);
    }
    choice.quality = near <= level.ceiling ? near : level.ceiling;
    choice.distance = distance[choice.quality];
    return choice;
}

namespace {

// How far above its level's quality a search may climb before the other chroma
// sampling is tried too: sharp colour edges (a red cup, a motorbike's paint) can need
// the full chroma, which the converter's rule keeps for quality 90 and up, and a source
// that had it may look as close with half.
constexpr int kClimbForChroma = 5;

// A level whose search starts this high tries both samplings, and so both encoders.
constexpr int kHighLevel = 90;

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
    LookChoice look = SmallestQualityLooking(level, measure);
    // Each sampling at every quality too, where the search climbed or the level is high:
    // the rule changes the sampling, and with it the encoder, at quality 90, and either
    // side of it may be the smaller file that looks close enough.
    const bool climbed = look.quality >= level.calibratedAt + kClimbForChroma;
    if (image.pixels.channels == 3 && look.distance &&
        (climbed || level.calibratedAt >= kHighLevel)) {
        std::optional<ChromaSampling> best; // the rule's while none is smaller
        std::size_t bestBytes = sampleBytes[{look.quality, sampling(look.quality)}];
        // Each starts where the rule's search ended, the nearest guess there is.
        const int ruled = look.quality;
        LookLevel from = level;
        from.calibratedAt = ruled;
        for (const ChromaSampling forced : {ChromaSampling::Full, ChromaSampling::Halved}) {
            // Where the rule's own search ended between two qualities of this sampling,
            // it found what this one would.
            if (SamplingFor(image, ruled) == forced && SamplingFor(image, ruled - 1) == forced)
                continue;
            chroma = forced;
            const LookChoice other = SmallestQualityLooking(from, measure);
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
