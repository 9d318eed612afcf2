#include "core/image/LookSearch.h"

#include <algorithm>

namespace {

// How far above its level's quality a search may climb before the other chroma
// sampling is tried too: sharp colour edges (a red cup, a motorbike's paint) can need
// the full chroma, which the converter's rule keeps for quality 90 and up, and a source
// that had it may look as close with half.
constexpr int kClimbForChroma = 5;

// A level whose search starts this high, within a climb of the quality where the rule
// changes the sampling, tries both samplings, and so both encoders.
constexpr int kHighLevel = kFullChromaFrom - kClimbForChroma;

const LookLevel &LevelOf(const ConversionOptions &options)
{
    return kLookLevels[static_cast<std::size_t>(
        std::clamp<int>(options.lookLevel, 0, static_cast<int>(kLookLevels.size()) - 1))];
}

} // namespace

LookSearch::LookSearch(const ConvertedImage &image, const ConversionOptions &options,
                       const std::vector<std::string> &details,
                       const std::function<bool()> &stopped)
    : image_(image), options_(options), details_(details), stopped_(stopped),
      level_(LevelOf(options)), sample_(SampleForLook(image.pixels))
{
}

ChosenJpeg LookSearch::Run()
{
    LookChoice look = Start();
    TryOtherSampling(look);
    ChosenJpeg chosen = Finish(look);
    if (!options_.limitFileSize || !chosen.jpeg.ok ||
        chosen.jpeg.bytes.size() <= LimitBytes(options_))
        return chosen;
    return CapBySizeLimit(std::move(chosen), look);
}

ChromaSampling LookSearch::SamplingAt(int quality) const
{
    return chroma_ ? *chroma_ : SamplingFor(image_, quality);
}

JpegSettings LookSearch::Settings(int quality, const std::vector<std::string> &details) const
{
    JpegSettings settings = SettingsFor(image_, quality, details, SamplingAt(quality));
    settings.stopped = stopped_;
    return settings;
}

EncodedJpeg LookSearch::EncodeWhole(int quality) const
{
    return EncodeJpeg(image_.pixels, Settings(quality, details_));
}

std::optional<double> LookSearch::DistanceOf(const EncodedJpeg &jpeg) const
{
    const auto decoded = jpeg.ok ? DecodeJpeg(jpeg.bytes) : std::nullopt;
    return decoded ? SampleDistance(meter_, sample_, *decoded) : std::nullopt;
}

std::optional<double> LookSearch::Measure(int quality)
{
    const Try key{quality, SamplingAt(quality)};
    if (const auto known = measured_.find(key); known != measured_.end())
        return known->second;
    if (stopped_ && stopped_())
        return std::nullopt;
    ++encodes_;
    EncodedJpeg jpeg =
        sample_.whole ? EncodeWhole(quality) : EncodeJpeg(sample_.pixels, Settings(quality, {}));
    sampleBytes_[key] = jpeg.bytes.size();
    measured_[key] = DistanceOf(jpeg);
    if (sample_.whole)
        whole_[key] = std::move(jpeg);
    return measured_[key];
}

// A high level tries each sampling at every quality, full chroma first: most photos
// come out smallest at it.
LookChoice LookSearch::Start()
{
    if (image_.pixels.channels == 3 && level_.calibratedAt >= kHighLevel)
        chroma_ = ChromaSampling::Full;
    return SmallestQualityLooking(level_, [&](int quality) { return Measure(quality); });
}

// A search that climbed, or a high level, tries the other sampling too. The rule changes
// the sampling, and with it the encoder, at quality 90, and either side of it may be the
// smaller file that looks close enough.
void LookSearch::TryOtherSampling(LookChoice &look)
{
    const bool climbed = look.quality >= level_.calibratedAt + kClimbForChroma;
    const bool high = level_.calibratedAt >= kHighLevel;
    if (image_.pixels.channels != 3 || !look.distance || !(climbed || high))
        return;
    const std::optional<ChromaSampling> searched = chroma_; // else the rule's
    std::optional<ChromaSampling> best = searched;          // while none is smaller
    std::size_t bestBytes = sampleBytes_[{look.quality, SamplingAt(look.quality)}];
    // Each starts where the first search ended, the nearest guess there is.
    const int first = look.quality;
    LookLevel from = level_;
    from.calibratedAt = first;
    for (const ChromaSampling forced : {ChromaSampling::Full, ChromaSampling::Halved}) {
        // Where the rule's own search ended between two qualities of this sampling, it
        // found what this one would.
        if (searched
                ? *searched == forced
                : SamplingFor(image_, first) == forced && SamplingFor(image_, first - 1) == forced)
            continue;
        chroma_ = forced;
        // Bytes grow with the quality: once a quality that is not close enough already
        // takes more than the best, no quality this sampling could still use is smaller,
        // and the search is given up.
        const LookChoice other = SmallestQualityLooking(from, [&](int quality) {
            const std::optional<double> distance = Measure(quality);
            if (distance && *distance > level_.threshold &&
                sampleBytes_[{quality, forced}] >= bestBytes)
                return std::optional<double>();
            return distance;
        });
        const bool meets = other.distance && *other.distance <= level_.threshold;
        if (meets && sampleBytes_[{other.quality, forced}] < bestBytes) {
            bestBytes = sampleBytes_[{other.quality, forced}];
            best = forced;
            look = other;
        }
    }
    chroma_ = best;
}

ChosenJpeg LookSearch::Finish(const LookChoice &look)
{
    ChosenJpeg chosen;
    chosen.quality = look.quality;
    chosen.distance = look.distance;
    // Unmeasured, the quality is the level's own, not the look's choice.
    chosen.unmeasured = !look.distance;
    chosen.basis = look.distance ? QualityBasis::Look : QualityBasis::Set;
    if (const auto kept = whole_.find({look.quality, SamplingAt(look.quality)});
        kept != whole_.end()) {
        chosen.jpeg = std::move(kept->second);
    } else {
        chosen.jpeg = EncodeJpeg(image_.pixels, AsFinalFile(Settings(look.quality, details_)));
        ++encodes_;
    }
    chosen.encodes = encodes_;
    return chosen;
}

ChosenJpeg LookSearch::CapBySizeLimit(ChosenJpeg chosen, const LookChoice &look)
{
    // The look's file is the search's first try, already made.
    ChosenJpeg capped = LargestQualityWithin(look.quality, LimitBytes(options_), [&](int quality) {
        return quality == look.quality ? std::move(chosen.jpeg) : EncodeWhole(quality);
    });
    encodes_ += capped.encodes - 1;
    capped.basis = QualityBasis::SizeLimit;
    capped.unmeasured = chosen.unmeasured;
    // A picture measured whole is measured on the file itself.
    capped.distance = sample_.whole ? DistanceOf(capped.jpeg) : Measure(capped.quality);
    capped.encodes = encodes_;
    return capped;
}
