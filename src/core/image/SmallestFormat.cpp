#include "core/image/SmallestFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "core/image/LookSearch.h"
#include "core/image/TrialReport.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/image/formats/FormatEncoders.h"
#include "core/image/formats/Palette.h"

namespace {

// From this share of repeated pixels a picture is a drawing, whose lossless files are
// worth a try: on the photos of scripts/bench-formats.sh 0.01 to 0.42 (a gray photo, a
// rocket against a clipped sky), on screenshots, charts and icons 0.76 and more. A
// picture with opacity is tried as a drawing too: photos rarely have any.
constexpr double kDrawingShare = 0.5;

// The colours of a palette PNG tried for a level that asks less than lossless.
constexpr int kPaletteColours = 256;

// How far above where it started an AVIF search may climb at halved chroma before full
// chroma is tried too, as a JPEG's does.
constexpr int kClimbForChroma = 5;

// A lossless file's look, which every level accepts.
constexpr Look kExact{100.0, 0.0};

// One format's answer: the quality that meets the level there, and the sample's file.
struct Candidate {
    OutputFormat format = OutputFormat::Jpeg;
    int quality = 0; // none for a lossless PNG, 100 for a lossless WebP
    Look look;
    std::size_t bytes = 0; // of the sample's file
    std::string file;      // that file, the picture's own when it is measured whole
    LookChoice jpeg;       // a JPEG's choice: its own search keeps its file
    bool lossless = false;
    std::optional<bool> fullChroma; // an AVIF's, where the search chose it
    std::optional<bool> palette; // a PNG of the picture's colours brought down, dithered or not
};

// What one lossy format's search came to: the quality that meets the level, or whether
// it reached its ceiling short of the level, rather than being given up as unable to win.
struct LossyResult {
    std::optional<int> met;
    bool fellShort = false;
};

class FormatSearch {
public:
    FormatSearch(const ConvertedImage &image, const ConversionOptions &options,
                 const std::vector<std::string> &details, const std::function<bool()> &stopped)
        : image_(image), options_(options), details_(details), stopped_(stopped),
          level_(LookLevelOf(options)), judges_(image.pixels),
          jpeg_(image, options, details, stopped, &judges_)
    {
    }

    ChosenJpeg Run(FormatSet allowed);

private:
    bool Stopped() const { return stopped_ && stopped_(); }
    std::optional<std::size_t> ToBeat() const
    {
        return best_ ? std::optional(best_->bytes) : std::nullopt;
    }
    // The format's file of the sample at a quality: with the details where the sample is
    // the picture, so that the file can be the one written.
    EncodedFile EncodeSample(OutputFormat format, int quality,
                             std::optional<bool> fullChroma = std::nullopt)
    {
        ++encodes_;
        CountTrial();
        return EncodePixels(format, judges_.sample.pixels,
                        {quality, judges_.sample.whole ? details_ : std::vector<std::string>{},
                         stopped_, fullChroma});
    }
    void Offer(Candidate candidate)
    {
        if (!best_ || candidate.bytes < best_->bytes)
            best_ = std::move(candidate);
    }
    // From startAt, else where the first lossy format met the level.
    LossyResult TryLossy(OutputFormat format, std::optional<bool> fullChroma = std::nullopt,
                         std::optional<int> startAt = std::nullopt);
    void TryLossless(OutputFormat format);
    void TryPalette(bool dither);
    void TryJpeg();
    ChosenJpeg Finish();

    const ConvertedImage &image_;
    const ConversionOptions &options_;
    const std::vector<std::string> &details_;
    const std::function<bool()> &stopped_;
    const LookLevel &level_;
    const LookJudges judges_;
    LookSearch jpeg_;
    std::optional<int> foundQuality_; // of the first lossy format that met the level
    std::optional<Candidate> best_;
    int encodes_ = 0;
};

// The smallest quality that meets the level, from where the first lossy format found
// its own: the program's qualities look alike across the formats.
LossyResult FormatSearch::TryLossy(OutputFormat format, std::optional<bool> fullChroma,
                                   std::optional<int> startAt)
{
    LookLevel from = level_;
    from.calibratedAt = std::clamp(startAt.value_or(foundQuality_.value_or(level_.calibratedAt)),
                                   level_.floor, level_.ceiling);
    struct Trial {
        std::string file;
        std::optional<Look> look;
    };
    // By the library's own setting: several of the program's qualities may come to one
    // (AVIF has 64 quantizers), and that file is made once.
    const auto setting = [&](int quality) {
        return format == OutputFormat::Avif ? AvifQuantizerFor(quality, fullChroma)
                                            : WebpQualityFor(quality);
    };
    std::map<int, Trial> trials;
    const std::optional<std::size_t> toBeat = ToBeat();
    bool givenUp = false;
    const LookChoice found = SmallestQualityLooking(from, [&](int quality) -> std::optional<Look> {
        if (Stopped())
            return std::nullopt;
        Trial &trial = trials[setting(quality)];
        if (trial.file.empty()) {
            EncodedFile encoded = EncodeSample(format, quality, fullChroma);
            const auto decoded = encoded.ok ? DecodeFile(format, encoded.bytes) : std::nullopt;
            Look look;
            if (!decoded || !judges_.Read(*decoded, Judges::Both, look))
                return std::nullopt;
            trial = {std::move(encoded.bytes), look};
        }
        // Bytes grow with the quality: a quality that looks short and already takes
        // more than the best leaves this format nothing smaller that looks right. One that
        // looks right and takes a quarter more would need the qualities below it to save
        // that while they still look right, at 3 to 10 % a step near the level: it is
        // given up too.
        if (toBeat && trial.file.size() >= *toBeat &&
            (ShortfallOf(*trial.look, level_) > 1 ||
             trial.file.size() >= *toBeat + *toBeat / 4)) {
            givenUp = true;
            return std::nullopt;
        }
        return trial.look;
    });
    if (!found.look || ShortfallOf(*found.look, level_) > 1)
        return {std::nullopt, found.look && !givenUp};
    if (!foundQuality_)
        foundQuality_ = found.quality;
    Candidate candidate;
    candidate.format = format;
    candidate.fullChroma = fullChroma;
    candidate.quality = found.quality;
    candidate.look = *found.look;
    candidate.file = std::move(trials[setting(found.quality)].file);
    candidate.bytes = candidate.file.size();
    Offer(std::move(candidate));
    return {found.quality, false};
}

void FormatSearch::TryLossless(OutputFormat format)
{
    if (Stopped())
        return;
    EncodedFile encoded = EncodeSample(format, kQualityRule.maximum);
    if (!encoded.ok)
        return;
    Candidate candidate;
    candidate.format = format;
    candidate.quality = format == OutputFormat::Png ? 0 : kQualityRule.maximum;
    candidate.look = kExact;
    candidate.file = std::move(encoded.bytes);
    candidate.bytes = candidate.file.size();
    candidate.lossless = true;
    Offer(std::move(candidate));
}

// A PNG of at most 256 colours: a drawing's flat areas and text stay exact, its soft
// colours come near enough for a level that asks less than lossless.
void FormatSearch::TryPalette(bool dither)
{
    if (Stopped() || FewColours(judges_.sample.pixels, kPaletteColours))
        return; // its lossless PNG is one already
    const auto reduced =
        ReduceToPalette(judges_.sample.pixels, kPaletteColours, dither, stopped_);
    if (!reduced)
        return;
    ++encodes_;
    CountTrial();
    EncodedFile encoded = EncodePng(
        *reduced, {kQualityRule.maximum,
                   judges_.sample.whole ? details_ : std::vector<std::string>{}, stopped_});
    const auto decoded = encoded.ok ? DecodePng(encoded.bytes) : std::nullopt;
    Look look;
    if (!decoded || !judges_.Read(*decoded, Judges::Both, look) ||
        ShortfallOf(look, level_) > 1)
        return;
    Candidate candidate;
    candidate.format = OutputFormat::Png;
    candidate.look = look;
    candidate.file = std::move(encoded.bytes);
    candidate.bytes = candidate.file.size();
    candidate.palette = dither;
    Offer(std::move(candidate));
}

void FormatSearch::TryJpeg()
{
    const LookChoice found = jpeg_.Choose(ToBeat());
    if (!found.look || ShortfallOf(*found.look, level_) > 1)
        return;
    if (!foundQuality_)
        foundQuality_ = found.quality;
    Candidate candidate;
    candidate.format = OutputFormat::Jpeg;
    candidate.quality = found.quality;
    candidate.look = *found.look;
    candidate.bytes = jpeg_.SampleBytes(found);
    candidate.jpeg = found;
    Offer(std::move(candidate));
}

ChosenJpeg FormatSearch::Run(FormatSet allowed)
{
    const PixelImage &sample = judges_.sample.pixels;
    const bool drawing = RepeatedShare(sample) >= kDrawingShare || sample.channels == 2 ||
                         sample.channels == 4;
    const auto allows = [&](OutputFormat format) { return Holds(allowed, format); };
    if (drawing) {
        for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Webp})
            if (allows(format))
                TryLossless(format);
    }
    // A drawing's palette PNG, undithered: dithering costs its flat colours bytes for no
    // better look. Of a photo, only where PNG is the one format allowed, dithered, where
    // it pays (Palette.h).
    const bool onlyPng = allowed == SetOf(OutputFormat::Png);
    if (allows(OutputFormat::Png) && (drawing || onlyPng))
        TryPalette(!drawing);
    // A photo's likely winner first: AVIF, then the JPEG, then WebP's lossy file, which
    // wins least often.
    for (const OutputFormat format : {OutputFormat::Avif, OutputFormat::Jpeg, OutputFormat::Webp}) {
        if (!allows(format))
            continue;
        if (format == OutputFormat::Jpeg) {
            TryJpeg();
            continue;
        }
        const int start = foundQuality_.value_or(level_.calibratedAt);
        const LossyResult found = TryLossy(format);
        // Fine colour that AVIF's halved chroma cannot keep makes its search climb, or end
        // short at its ceiling: full chroma may then meet the level in fewer bytes. It
        // starts at the ceiling, where a picture that no quality brings to the level (a
        // drawing's edges that AVIF's colours never quite keep) ends it at once.
        if (format == OutputFormat::Avif && sample.channels >= 3 &&
            (found.fellShort || (found.met && *found.met >= start + kClimbForChroma)))
            TryLossy(format, true, found.fellShort ? level_.ceiling : start);
    }
    // A picture that met the level in no lossy format allowed is written losslessly, in
    // the first format allowed that has not been tried so: AVIF's lossless file is the
    // largest of the three.
    for (const OutputFormat format : {OutputFormat::Webp, OutputFormat::Png, OutputFormat::Avif})
        if (!best_ && allows(format) && (!drawing || format == OutputFormat::Avif))
            TryLossless(format);
    return Finish();
}

ChosenJpeg FormatSearch::Finish()
{
    ChosenJpeg chosen;
    if (Stopped() || !best_) {
        chosen.jpeg.error = Stopped() ? "stopped" : "no format allowed could write the picture";
        chosen.encodes = encodes_ + jpeg_.Encodes();
        return chosen;
    }
    const Candidate &best = *best_;
    if (best.format == OutputFormat::Jpeg) {
        chosen = jpeg_.Complete(best.jpeg);
        chosen.encodes += encodes_;
        chosen.format = OutputFormat::Jpeg;
        return chosen;
    }
    const auto encodeWhole = [&](int quality) {
        ++encodes_;
        return AsEncodedJpeg(
            EncodePixels(best.format, image_.pixels, {quality, details_, stopped_, best.fullChroma}));
    };
    chosen.format = best.format;
    chosen.quality = best.quality;
    chosen.basis = QualityBasis::Look;
    chosen.score = best.look.score;
    chosen.distance = best.look.distance;
    chosen.colours = best.palette ? kPaletteColours : 0;
    if (judges_.sample.whole) {
        chosen.jpeg.ok = true;
        chosen.jpeg.bytes = best.file;
    } else if (best.palette) {
        ++encodes_;
        const auto reduced = ReduceToPalette(image_.pixels, kPaletteColours, *best.palette, stopped_);
        chosen.jpeg = reduced ? AsEncodedJpeg(EncodePng(*reduced, {kQualityRule.maximum, details_, stopped_}))
                              : EncodedJpeg{false, {}, {}, "stopped"};
    } else {
        chosen.jpeg = encodeWhole(best.quality == 0 ? kQualityRule.maximum : best.quality);
    }
    const std::uintmax_t limit = LimitBytes(options_);
    if (options_.limitFileSize && chosen.jpeg.ok && chosen.jpeg.bytes.size() > limit) {
        if (best.lossless) {
            chosen.overLimit = true;
        } else {
            // The look's file is the search's first try, already made.
            ChosenJpeg capped = LargestQualityWithin(best.quality, limit, [&](int quality) {
                return quality == best.quality ? std::move(chosen.jpeg) : encodeWhole(quality);
            });
            capped.format = best.format;
            capped.basis = QualityBasis::SizeLimit;
            capped.score = capped.distance = std::nullopt;
            chosen = std::move(capped);
        }
    }
    chosen.encodes = encodes_ + jpeg_.Encodes();
    return chosen;
}

} // namespace

double RepeatedShare(const PixelImage &image)
{
    if (image.width < 2 || image.height < 1)
        return 0;
    const auto channels = static_cast<std::size_t>(image.channels);
    std::size_t repeated = 0;
    for (int y = 0; y < image.height; ++y) {
        const char *row = image.samples.data() + static_cast<std::size_t>(y) * image.width * channels;
        for (int x = 1; x < image.width; ++x)
            repeated += std::memcmp(row + x * channels, row + (x - 1) * channels, channels) == 0;
    }
    return static_cast<double>(repeated) / (static_cast<double>(image.width - 1) * image.height);
}

ChosenJpeg SmallestThatLooksRight(const ConvertedImage &image, const ConversionOptions &options,
                                  const std::vector<std::string> &details,
                                  const std::function<bool()> &stopped)
{
    FormatSet allowed = options.allowedFormats & kAllFormats;
    if (allowed == 0)
        allowed = kAllFormats;
    const bool opacity = image.pixels.channels == 2 || image.pixels.channels == 4;
    if (allowed == SetOf(OutputFormat::Jpeg)) {
        if (!opacity)
            return LookSearch(image, options, details, stopped).Run();
        ConvertedImage laid = image;
        laid.pixels = LaidOnWhite(image.pixels);
        return LookSearch(laid, options, details, stopped).Run();
    }
    if (opacity)
        allowed &= ~SetOf(OutputFormat::Jpeg);
    return FormatSearch(image, options, details, stopped).Run(allowed);
}
