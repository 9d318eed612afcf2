#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/image/Ssimulacra2.h"

// How a trial looks, by each judge; a judge's figure is missing where the other had
// already found the file short of the level.
struct Look {
    std::optional<double> score;    // SSIMULACRA 2's: the higher, the closer
    std::optional<double> distance; // Butteraugli's: the lower, the closer
};

// The level the options ask for, a number out of range taken as the nearest level.
const LookLevel &LookLevelOf(const ConversionOptions &options);

// How far a look is from a level, by the judge that finds it farther: its distance over
// the threshold, or what its score lacks of 100 over what the level's least score does.
// At most 1 meets the level.
double ShortfallOf(const Look &look, const LookLevel &level);

// The smallest quality in [level.floor, level.ceiling] whose look meets the level,
// starting at level.calibratedAt and going by the secant on the logarithm of the
// shortfall; the ceiling when none is. Each quality is measured at most once; a look
// that cannot be measured ends the search at level.calibratedAt.
struct LookChoice {
    int quality = 0;
    std::optional<Look> look; // at quality
};
LookChoice SmallestQualityLooking(const LookLevel &level,
                                  const std::function<std::optional<Look>(int quality)> &measure);

// Which judges a trial is read by.
enum class Judges { Score, Distance, Both };

// The sample a look is measured on, as each judge holds it: made once for every trial,
// of every format tried. A picture with opacity is judged laid on white, as it shows on
// a page, and on black, where the edges of what shows would give a lossy opacity away;
// the worse of the two counts. The sample keeps its opacity for the formats that write
// it.
struct LookJudges {
    explicit LookJudges(const PixelImage &picture);
    explicit LookJudges(LookSample made);
    LookJudges(const LookJudges &) = delete;
    LookJudges &operator=(const LookJudges &) = delete;

    // Adds to look what the judges asked have not read of a file of the sample, decoded;
    // false where one cannot read it.
    bool Read(const PixelImage &decoded, Judges judges, Look &look) const;
    static bool Knows(const Look &look, Judges judges);

    // The sample laid on one background, as both judges hold it.
    struct Backdrop {
        Backdrop(const PixelImage &sample, unsigned char background);
        const unsigned char background;
        const PixelImage seen;

    private:
        // Butteraugli's side, made on a thread of its own where there are cores to spare:
        // a search reads SSIMULACRA 2 first, on the first trials, while it is made.
        std::shared_future<std::unique_ptr<const LookReference>> distance_;

    public:
        const Ssimulacra2Reference score;
        // Waits for Butteraugli's side where it is still being made.
        const LookReference &Distance() const { return *distance_.get(); }
    };

    const LookSample sample;
    const Backdrop onWhite;
    const std::unique_ptr<const Backdrop> onBlack; // only where the sample has opacity
};

// The smallest JPEG that looks close enough at the options' level, encoded whole; then,
// when that is over the size limit, the largest within it. A large picture is measured
// on its sample. Every trial asks stopped first; a search given up leaves the level's
// own quality.
class LookSearch {
public:
    // The judges are the search's own, or those that every format's search shares.
    LookSearch(const ConvertedImage &image, const ConversionOptions &options,
               const std::vector<std::string> &details, const std::function<bool()> &stopped,
               const LookJudges *judges = nullptr);
    LookSearch(const LookSearch &) = delete;
    LookSearch &operator=(const LookSearch &) = delete;

    ChosenJpeg Run() { return Complete(Choose()); }

    // The quality that looks close enough, at the sampling that takes the fewest bytes;
    // no look where none is or, given toBeat, none smaller than toBeat bytes of the sample
    // is.
    LookChoice Choose(std::optional<std::size_t> toBeat = std::nullopt);
    // The sample's bytes at the quality chosen.
    std::size_t SampleBytes(const LookChoice &look) const { return BytesAt(look.quality); }
    // The file of the quality chosen, whole, capped by the size limit.
    ChosenJpeg Complete(const LookChoice &look);
    // The trials encoded so far.
    int Encodes() const { return encodes_; }

private:
    using Try = std::pair<int, ChromaSampling>;

    // A quality encoded once at a sampling, and what each judge read of it.
    struct Trial {
        EncodedJpeg jpeg; // the sample's, or the picture's own when it is measured whole
        Look look;
        bool unreadable = false;
        // Kept until both judges have read it: the second reads the same pixels.
        std::optional<PixelImage> decoded;
    };
    // The search's first trial, encoded on a thread of its own while its own judges take
    // the sample in: the encoder works on one core, the judges' side of the sample on
    // the others.
    struct EarlyTrial {
        Try key;
        std::future<EncodedJpeg> jpeg;
    };
    void EncodeFirstTrial(const LookSample &sample);
    // Trials the search may ask for next, encoded on the cores the trial's own encoder
    // leaves while it works: the qualities either side of a trial, which a search closing
    // in asks for more often than not, and where a high level goes on at half chroma.
    // Those it never asks for are dropped unread.
    struct ForeseenTrial {
        Try key;
        std::future<EncodedJpeg> jpeg;
    };
    void ForeseeNeighbours(int quality);
    void Foresee(const Try &key);
    std::optional<EncodedJpeg> TakeForeseen(const Try &key);
    // A high level searches at full chroma first.
    bool StartsAtFullChroma() const;
    // The first search: from the level's start, at full chroma for a high level, else at
    // the converter's rule.
    LookChoice Start(std::optional<std::size_t> toBeat);
    // The sampling the first search did not try, where it may be the smaller file.
    void TryOtherSampling(LookChoice &look);
    // The smallest quality from the level's start that meets it by both judges, at the
    // sampling in force: by the judge that leads alone, then the other at the quality
    // found and, where it finds that short, on up by both. A search that only a file
    // smaller than toBeat bytes could win stops once it cannot.
    LookChoice Search(const LookLevel &from, std::optional<std::size_t> toBeat);
    // The stop of a search at another sampling: the look at quality misses the level
    // and its file is already no smaller than the best.
    bool CannotWin(int quality, const Look &look, std::size_t bestBytes);
    // The same of a sampling before its search, by a trial the first search made.
    bool KnownToLose(ChromaSampling sampling, std::size_t bestBytes) const;
    // The file of the quality chosen, whole, as it is written.
    ChosenJpeg Finish(const LookChoice &look);
    // The largest quality within the size limit, below the look's.
    ChosenJpeg CapBySizeLimit(ChosenJpeg chosen, const LookChoice &look);

    // One trial: a quality encoded once at each sampling, whichever search asks, each
    // judge reading it once when first asked.
    std::optional<Look> Measure(int quality, Judges judges);
    // Adds to look what the judges asked have not read of a JPEG of the sample yet;
    // false where one cannot read it.
    bool Read(const EncodedJpeg &jpeg, Judges judges, Look &look) const;
    // The same, of a trial, decoded once for both judges.
    bool Read(Trial &trial, Judges judges) const;
    std::size_t BytesAt(int quality) const;
    ChromaSampling SamplingAt(int quality) const;
    JpegSettings Settings(int quality, const std::vector<std::string> &details) const;
    JpegSettings Settings(int quality, ChromaSampling sampling,
                          const std::vector<std::string> &details) const;
    EncodedJpeg EncodeWhole(int quality) const;

    const ConvertedImage &image_;
    const ConversionOptions &options_;
    const std::vector<std::string> &details_;
    const std::function<bool()> &stopped_;
    const LookLevel &level_;
    std::unique_ptr<const LookJudges> own_;
    const LookJudges *judges_ = nullptr; // own_ or those shared
    const LookSample *sample_ = nullptr;
    std::optional<ChromaSampling> chroma_; // else the converter's rule
    // Each trial keeps its file: a judge asked later reads it again, a picture measured
    // whole keeps the one chosen from being made again, and a sample's sizes stand for
    // the whole picture's when the two samplings are weighed.
    std::map<Try, Trial> trials_;
    int encodes_ = 0;
    std::optional<EarlyTrial> early_; // until the search first asks for it
    // Only for a picture measured whole with cores to spare: a sampled one is large, and
    // its search keeps to its memory.
    bool foresees_ = false;
    // Last, so that those still being encoded are waited for before the rest goes.
    std::vector<ForeseenTrial> foreseen_;
};
