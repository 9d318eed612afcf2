#include "core/image/LookSearch.h"

#include <algorithm>
#include <cmath>

#include "core/image/QualitySearch.h"

namespace {

// How far above its level's quality a search may climb before the other chroma
// sampling is tried too: sharp colour edges (a red cup, a motorbike's paint) can need
// the full chroma, which the converter's rule keeps for quality 90 and up, and a source
// that had it may look as close with half.
constexpr int kClimbForChroma = 5;

// A level whose search starts this high, within a climb of the quality where the rule
// changes the sampling, tries both samplings, and so both encoders.
constexpr int kHighLevel = kFullChromaFrom - kClimbForChroma;

// How fast the shortfall's logarithm falls with the scale's, before two qualities are
// known. Butteraugli's is 0.4 to 1.2 on the calibration photos from quality 50 to 92,
// about 0.75 above 60 where the tables flatten; a guess that steep took fewer trials
// but, on one photo, kept a quality two above the smallest that looked close enough.
constexpr double kLookSlope = 0.5;

const LookLevel &LevelOf(const ConversionOptions &options)
{
    return kLookLevels[static_cast<std::size_t>(
        std::clamp<int>(options.lookLevel, 0, static_cast<int>(kLookLevels.size()) - 1))];
}

} // namespace

double ShortfallOf(const Look &look, const LookLevel &level)
{
    double shortfall = 0;
    if (look.distance)
        shortfall = *look.distance / level.threshold;
    if (look.score)
        shortfall = std::max(shortfall, (100 - *look.score) / (100 - level.leastScore));
    return shortfall;
}

LookChoice SmallestQualityLooking(const LookLevel &level,
                                  const std::function<std::optional<Look>(int quality)> &measure)
{
    LookChoice choice;
    std::map<int, Look> looks;
    QualitySearch search;
    search.lowest = level.floor;
    search.highest = level.ceiling;
    search.start = level.calibratedAt;
    search.slope = -kLookSlope;
    search.leastSlope = 0.1;
    search.roundUp = true;
    // The shortfall as a logarithm, turned about: > 0 close enough.
    const QualityCrossing crossing = FindQualityCrossing(search, [&](int quality) {
        const std::optional<Look> look = measure(quality);
        if (!look)
            return std::optional<double>();
        looks[quality] = *look;
        return std::optional(-std::log(std::max(ShortfallOf(*look, level), 1e-6)));
    });
    if (crossing.failedAt) {
        choice.quality = level.calibratedAt;
        return choice;
    }
    choice.quality = std::min(crossing.above, level.ceiling);
    choice.look = looks[choice.quality];
    return choice;
}

LookSearch::LookSearch(const ConvertedImage &image, const ConversionOptions &options,
                       const std::vector<std::string> &details,
                       const std::function<bool()> &stopped)
    : image_(image), options_(options), details_(details), stopped_(stopped),
      level_(LevelOf(options)), sample_(SampleForLook(image.pixels)),
      scoreReference_(sample_.pixels), reference_(sample_.pixels)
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

std::optional<Look> LookSearch::LookOf(const EncodedJpeg &jpeg, bool bothJudges) const
{
    const auto decoded = jpeg.ok ? DecodeJpeg(jpeg.bytes) : std::nullopt;
    if (!decoded)
        return std::nullopt;
    // SSIMULACRA 2 first: a file it finds short of the level needs no second judge.
    Look look;
    look.score = scoreReference_.Score(*decoded);
    if (!look.score)
        return std::nullopt;
    if (!bothJudges && *look.score < level_.leastScore)
        return look;
    look.distance = SampleDistance(reference_, *decoded);
    if (!look.distance)
        return std::nullopt;
    return look;
}

std::optional<Look> LookSearch::Measure(int quality)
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
    measured_[key] = LookOf(jpeg, false);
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
    if (image_.pixels.channels != 3 || !look.look || !(climbed || high))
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
        const LookChoice other = SmallestQualityLooking(from, [&](int quality) {
            const std::optional<Look> seen = Measure(quality);
            return seen && CannotWin(quality, *seen, bestBytes) ? std::nullopt : seen;
        });
        const bool meets = other.look && ShortfallOf(*other.look, level_) <= 1;
        if (meets && sampleBytes_[{other.quality, forced}] < bestBytes) {
            bestBytes = sampleBytes_[{other.quality, forced}];
            best = forced;
            look = other;
        }
    }
    chroma_ = best;
}

// Bytes grow with the quality: once a quality that is not close enough already takes
// more than the best, no quality this sampling could still use is smaller.
bool LookSearch::CannotWin(int quality, const Look &look, std::size_t bestBytes)
{
    return ShortfallOf(look, level_) > 1 &&
           sampleBytes_[{quality, SamplingAt(quality)}] >= bestBytes;
}

ChosenJpeg LookSearch::Finish(const LookChoice &look)
{
    ChosenJpeg chosen;
    chosen.quality = look.quality;
    if (look.look) {
        chosen.distance = look.look->distance;
        chosen.score = look.look->score;
    }
    // Unmeasured, the quality is the level's own, not the look's choice.
    chosen.unmeasured = !look.look;
    chosen.basis = look.look ? QualityBasis::Look : QualityBasis::Set;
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
    // A picture measured whole is measured on the file itself, a sampled one on its
    // trial at that quality where both judges read it already.
    std::optional<Look> seen;
    const auto known = measured_.find({capped.quality, SamplingAt(capped.quality)});
    if (sample_.whole) {
        seen = LookOf(capped.jpeg, true);
    } else if (known != measured_.end() && known->second && known->second->distance) {
        seen = known->second;
    } else {
        ++encodes_;
        seen = LookOf(EncodeJpeg(sample_.pixels, Settings(capped.quality, {})), true);
    }
    if (seen) {
        capped.distance = seen->distance;
        capped.score = seen->score;
    }
    capped.encodes = encodes_;
    return capped;
}
