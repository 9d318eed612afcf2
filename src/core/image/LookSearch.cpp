#include "core/image/LookSearch.h"

#include <algorithm>
#include <cmath>

#include "core/image/QualitySearch.h"
#include "core/image/TrialReport.h"
#include "core/image/formats/FormatDecoders.h"

namespace {

// How far above its level's quality a search may climb before the other chroma
// sampling is tried too: sharp colour edges (a red cup, a motorbike's paint) can need
// the full chroma, which the rule keeps from kFullChromaFrom up, and a source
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

} // namespace

const LookLevel &LookLevelOf(const ConversionOptions &options)
{
    return kLookLevels[static_cast<std::size_t>(
        std::clamp<int>(options.lookLevel, 0, static_cast<int>(kLookLevels.size()) - 1))];
}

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

namespace {

std::shared_future<std::unique_ptr<const LookReference>> DistanceSide(const PixelImage &seen)
{
    const int threads = LookJudgeThreads();
    if (threads > 1)
        return std::async(std::launch::async,
                          [&seen, threads] {
                              return std::make_unique<const LookReference>(seen, threads, true);
                          })
            .share();
    std::promise<std::unique_ptr<const LookReference>> made;
    made.set_value(std::make_unique<const LookReference>(seen, threads));
    return made.get_future().share();
}

} // namespace

LookJudges::Backdrop::Backdrop(const PixelImage &sample, unsigned char background)
    : background(background), seen(LaidOn(sample, background)), distance_(DistanceSide(seen)),
      score(seen, LookJudgeThreads())
{
}

LookJudges::LookJudges(const PixelImage &picture) : LookJudges(SampleForLook(picture)) {}

LookJudges::LookJudges(LookSample made)
    : sample(std::move(made)), onWhite(sample.pixels, 255),
      onBlack(sample.pixels.channels == 2 || sample.pixels.channels == 4
                  ? std::make_unique<const Backdrop>(sample.pixels, 0)
                  : nullptr)
{
}

bool LookJudges::Knows(const Look &look, Judges judges)
{
    switch (judges) {
    case Judges::Score:
        return look.score.has_value();
    case Judges::Distance:
        return look.distance.has_value();
    case Judges::Both:
        break;
    }
    return look.score && look.distance;
}

bool LookJudges::Read(const PixelImage &decoded, Judges judges, Look &look) const
{
    if (Knows(look, judges))
        return true;
    Look seen = look;
    for (const Backdrop *backdrop : {&onWhite, onBlack.get()}) {
        if (!backdrop)
            continue;
        // What a format decodes to as RGB of a gray sample is judged as the sample is.
        PixelImage judged = LaidOn(decoded, backdrop->background);
        if (judged.channels == 3 && backdrop->seen.channels == 1)
            judged = AsGray(judged);
        if (judges != Judges::Distance && !look.score) {
            const auto score = backdrop->score.Score(judged);
            if (!score)
                return false;
            seen.score = std::min(seen.score.value_or(100), *score);
        }
        if (judges != Judges::Score && !look.distance) {
            const auto distance = SampleDistance(backdrop->Distance(), judged);
            if (!distance)
                return false;
            seen.distance = std::max(seen.distance.value_or(0), *distance);
        }
    }
    look = seen;
    return true;
}

LookSearch::LookSearch(const ConvertedImage &image, const ConversionOptions &options,
                       const std::vector<std::string> &details,
                       const std::function<bool()> &stopped, const LookJudges *judges)
    : image_(image), options_(options), details_(details), stopped_(stopped),
      level_(LookLevelOf(options)), judges_(judges)
{
    if (!judges_) {
        LookSample sample = SampleForLook(image.pixels);
        // With no cores to spare, the trial waits for the judges instead.
        if (LookJudgeThreads() > 1) {
            EncodeFirstTrial(sample);
            foresees_ = sample.whole;
        }
        own_ = std::make_unique<const LookJudges>(std::move(sample));
        judges_ = own_.get();
    }
    sample_ = &judges_->sample;
}

bool LookSearch::StartsAtFullChroma() const
{
    return image_.pixels.channels == 3 && level_.calibratedAt >= kHighLevel;
}

void LookSearch::EncodeFirstTrial(const LookSample &sample)
{
    const int quality = level_.calibratedAt;
    const ChromaSampling sampling =
        StartsAtFullChroma() ? ChromaSampling::Full : SamplingFor(image_, quality);
    JpegSettings settings =
        Settings(quality, sampling, sample.whole ? details_ : std::vector<std::string>());
    // A picture measured whole is its own sample, there for the whole search.
    std::optional<PixelImage> pixels;
    if (!sample.whole)
        pixels = sample.pixels;
    early_ = EarlyTrial{{quality, sampling},
                        std::async(std::launch::async, [this, settings = std::move(settings),
                                                        pixels = std::move(pixels)] {
                            return EncodeJpeg(pixels ? *pixels : image_.pixels, settings);
                        })};
}

LookChoice LookSearch::Choose(std::optional<std::size_t> toBeat)
{
    LookChoice look = Start(toBeat);
    TryOtherSampling(look);
    return look;
}

ChosenJpeg LookSearch::Complete(const LookChoice &look)
{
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

std::size_t LookSearch::BytesAt(int quality) const
{
    const auto trial = trials_.find({quality, SamplingAt(quality)});
    return trial == trials_.end() ? 0 : trial->second.jpeg.bytes.size();
}

JpegSettings LookSearch::Settings(int quality, const std::vector<std::string> &details) const
{
    return Settings(quality, SamplingAt(quality), details);
}

JpegSettings LookSearch::Settings(int quality, ChromaSampling sampling,
                                  const std::vector<std::string> &details) const
{
    JpegSettings settings = SettingsFor(image_, quality, details, sampling);
    settings.stopped = stopped_;
    return settings;
}

EncodedJpeg LookSearch::EncodeWhole(int quality) const
{
    return EncodeJpeg(image_.pixels, Settings(quality, details_));
}

bool LookSearch::Read(const EncodedJpeg &jpeg, Judges judges, Look &look) const
{
    if (LookJudges::Knows(look, judges))
        return true;
    const auto decoded = jpeg.ok ? DecodeJpeg(jpeg.bytes) : std::nullopt;
    return decoded && judges_->Read(*decoded, judges, look);
}

bool LookSearch::Read(Trial &trial, Judges judges) const
{
    if (LookJudges::Knows(trial.look, judges))
        return true;
    if (!trial.decoded && trial.jpeg.ok)
        trial.decoded = DecodeJpeg(trial.jpeg.bytes);
    if (!trial.decoded || !judges_->Read(*trial.decoded, judges, trial.look))
        return false;
    if (LookJudges::Knows(trial.look, Judges::Both))
        trial.decoded.reset();
    return true;
}

std::optional<Look> LookSearch::Measure(int quality, Judges judges)
{
    const Try key{quality, SamplingAt(quality)};
    auto trial = trials_.find(key);
    if (trial != trials_.end() &&
        (trial->second.unreadable || LookJudges::Knows(trial->second.look, judges)))
        return trial->second.unreadable ? std::nullopt : std::optional(trial->second.look);
    if (stopped_ && stopped_())
        return std::nullopt;
    if (trial == trials_.end()) {
        ++encodes_;
        CountTrial();
        Trial made;
        ForeseeNeighbours(quality);
        if (early_ && early_->key == key)
            made.jpeg = early_->jpeg.get();
        else if (std::optional<EncodedJpeg> foreseen = TakeForeseen(key))
            made.jpeg = std::move(*foreseen);
        else
            made.jpeg = sample_->whole ? EncodeWhole(quality)
                                       : EncodeJpeg(sample_->pixels, Settings(quality, {}));
        early_.reset();
        trial = trials_.emplace(key, std::move(made)).first;
    }
    Trial &known = trial->second;
    known.unreadable = !Read(known, judges);
    return known.unreadable ? std::nullopt : std::optional(known.look);
}

void LookSearch::ForeseeNeighbours(int quality)
{
    for (const int next : {quality - 1, quality + 1})
        if (next >= level_.floor && next <= level_.ceiling)
            Foresee({next, SamplingAt(next)});
}

void LookSearch::Foresee(const Try &key)
{
    const bool known = trials_.count(key) || (early_ && early_->key == key) ||
                       std::any_of(foreseen_.begin(), foreseen_.end(),
                                   [&](const ForeseenTrial &f) { return f.key == key; });
    if (!foresees_ || known)
        return;
    foreseen_.push_back(
        {key, std::async(std::launch::async,
                         [this, settings = Settings(key.first, key.second, details_)] {
                             return EncodeJpeg(image_.pixels, settings);
                         })});
}

std::optional<EncodedJpeg> LookSearch::TakeForeseen(const Try &key)
{
    const auto found = std::find_if(foreseen_.begin(), foreseen_.end(),
                                    [&](const ForeseenTrial &f) { return f.key == key; });
    if (found == foreseen_.end())
        return std::nullopt;
    EncodedJpeg jpeg = found->jpeg.get();
    foreseen_.erase(found);
    return jpeg;
}

// One judge leads the search, the other reads only the quality it finds, and where that
// judge finds it short the search climbs on by both: each judge's look only gets better
// as the quality climbs, so the smallest quality both find close enough is the larger of
// the two judges' own. SSIMULACRA 2 leads unless, at the start, Butteraugli is the
// farther from the level: one judge usually decides a level for a photo, and a quality
// on the way there needs only that judge's figure.
LookChoice LookSearch::Search(const LookLevel &from, std::optional<std::size_t> toBeat)
{
    const auto guarded = [&](Judges judges) {
        return [this, judges, toBeat](int quality) {
            const std::optional<Look> seen = Measure(quality, judges);
            return seen && toBeat && CannotWin(quality, *seen, *toBeat) ? std::nullopt : seen;
        };
    };
    Judges lead = Judges::Score;
    if (const auto start = Measure(from.calibratedAt, Judges::Score);
        start && ShortfallOf(*start, level_) <= 1) {
        const auto both = Measure(from.calibratedAt, Judges::Both);
        if (both && *both->distance / level_.threshold > ShortfallOf({both->score, {}}, level_))
            lead = Judges::Distance;
    }
    const LookChoice led = SmallestQualityLooking(from, guarded(lead));
    if (!led.look)
        return led;
    // A file the other sampling already beats needs no second judge, nor a higher quality.
    if (toBeat && BytesAt(led.quality) >= *toBeat)
        return {from.calibratedAt, std::nullopt};
    // A high level's search at full chroma mostly goes on at half from here.
    if (!toBeat && chroma_ == ChromaSampling::Full)
        Foresee({led.quality, ChromaSampling::Halved});
    const LookChoice both{led.quality, Measure(led.quality, Judges::Both)};
    if (!both.look)
        return {level_.calibratedAt, std::nullopt};
    if (ShortfallOf(*both.look, level_) <= 1 || both.quality >= from.ceiling)
        return both;
    // The other judge sees too much there: on up by both, from that quality known short.
    LookLevel above = from;
    above.floor = both.quality;
    above.calibratedAt = both.quality;
    const LookChoice byBoth = SmallestQualityLooking(above, guarded(Judges::Both));
    return byBoth.look ? byBoth : LookChoice{level_.calibratedAt, std::nullopt};
}

// A high level tries each sampling at every quality, full chroma first: most photos
// come out smallest at it.
LookChoice LookSearch::Start(std::optional<std::size_t> toBeat)
{
    if (StartsAtFullChroma())
        chroma_ = ChromaSampling::Full;
    return Search(level_, toBeat);
}

// A search that climbed, or a high level, tries the other sampling too. The rule changes
// the sampling, and with it the encoder, at kFullChromaFrom, and either side of it may be the
// smaller file that looks close enough.
void LookSearch::TryOtherSampling(LookChoice &look)
{
    const bool climbed = look.quality >= level_.calibratedAt + kClimbForChroma;
    const bool high = level_.calibratedAt >= kHighLevel;
    if (image_.pixels.channels != 3 || !look.look || !(climbed || high))
        return;
    const std::optional<ChromaSampling> searched = chroma_; // else the rule's
    std::optional<ChromaSampling> best = searched;          // while none is smaller
    std::size_t bestBytes = BytesAt(look.quality);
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
        if (KnownToLose(forced, bestBytes))
            continue;
        chroma_ = forced;
        const LookChoice other = Search(from, bestBytes);
        const bool meets = other.look && ShortfallOf(*other.look, level_) <= 1;
        if (meets && BytesAt(other.quality) < bestBytes) {
            bestBytes = BytesAt(other.quality);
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
    return ShortfallOf(look, level_) > 1 && BytesAt(quality) >= bestBytes;
}

// A quality of the sampling already tried, short of the level and no smaller than the
// best: each quality below it looks no closer, and each above takes more bytes.
bool LookSearch::KnownToLose(ChromaSampling sampling, std::size_t bestBytes) const
{
    return std::any_of(trials_.begin(), trials_.end(), [&](const auto &entry) {
        const auto &[key, trial] = entry;
        return key.second == sampling && !trial.unreadable && trial.jpeg.ok &&
               ShortfallOf(trial.look, level_) > 1 && trial.jpeg.bytes.size() >= bestBytes;
    });
}

ChosenJpeg LookSearch::Finish(const LookChoice &look)
{
    // Nothing foreseen is asked for once the search has chosen.
    foreseen_.clear();
    ChosenJpeg chosen;
    chosen.quality = look.quality;
    if (look.look) {
        chosen.distance = look.look->distance;
        chosen.score = look.look->score;
    }
    // Unmeasured, the quality is the level's own, not the look's choice.
    chosen.unmeasured = !look.look;
    chosen.basis = look.look ? QualityBasis::Look : QualityBasis::Set;
    if (const auto kept = trials_.find({look.quality, SamplingAt(look.quality)});
        sample_->whole && kept != trials_.end()) {
        chosen.jpeg = std::move(kept->second.jpeg);
        trials_.erase(kept);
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
    // trial at that quality, which a judge may have read already.
    Look seen;
    bool read = false;
    if (sample_->whole) {
        read = Read(capped.jpeg, Judges::Both, seen);
    } else if (const auto known = trials_.find({capped.quality, SamplingAt(capped.quality)});
               known != trials_.end()) {
        seen = known->second.look;
        read = !known->second.unreadable && Read(known->second.jpeg, Judges::Both, seen);
    } else {
        ++encodes_;
        read = Read(EncodeJpeg(sample_->pixels, Settings(capped.quality, {})), Judges::Both, seen);
    }
    if (read) {
        capped.distance = seen.distance;
        capped.score = seen.score;
    }
    capped.encodes = encodes_;
    return capped;
}
