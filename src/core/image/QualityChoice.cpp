/*
 * Turns the user's options into one encoded file and a record of how its quality was chosen.
 * EncodeForOptions is the way in: a choice by look goes to the searches in LookSearch and
 * SmallestFormat, a fixed quality is encoded once, and a size limit runs LargestQualityWithin over
 * an encode callback. JPEG is handled there directly, while PNG, WebP and AVIF pass through
 * EncodeFormatForOptions and have their results repacked as EncodedJpeg, so that callers get one
 * result type. The other functions encode, decode or describe a single file.
 */
#include "core/image/QualityChoice.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/image/LookSearch.h"
#include "core/image/QualitySearch.h"
#include "core/image/SmallestFormat.h"
#include "core/image/formats/FormatDecoders.h"

namespace {

// Brings a setting into its rule's range before it is narrowed to int, so an extreme value ends at
// the nearest bound.
int Clamp(long long value, const NumberRule &rule)
{
    return static_cast<int>(std::clamp(value, rule.minimum, rule.maximum));
}

ChosenJpeg EncodeFormatForOptions(const ConvertedImage &image, const ConversionOptions &options,
                                  const std::vector<std::string> &details,
                                  const std::function<bool()> &stopped)
{
    const auto encode = [&](int quality) {
        return AsEncodedJpeg(EncodeFile(options.format, image, {quality, details, stopped}));
    };
    ChosenJpeg chosen;
    const std::uintmax_t limit = LimitBytes(options);
    // A PNG has no quality to lower, so the limit is only compared and the file is returned even
    // when it is larger. The result's quality stays 0, which DescribeQualityChoice names as
    // lossless.
    if (options.format == OutputFormat::Png) {
        chosen.jpeg = encode(kQualityRule.maximum);
        chosen.encodes = 1;
        chosen.overLimit = options.limitFileSize && chosen.jpeg.bytes.size() > limit;
        return chosen;
    }
    if (!options.limitFileSize) {
        chosen.quality =
            options.changeQuality ? Clamp(options.quality, kQualityRule) : image.converterQuality;
        chosen.jpeg = encode(chosen.quality);
        chosen.encodes = 1;
        return chosen;
    }
    const int ceiling =
        options.changeQuality ? Clamp(options.quality, kQualityRule) : kQualityRule.maximum;
    chosen = LargestQualityWithin(ceiling, limit, encode);
    // The limit counts as the reason only where it changed the outcome: with a ceiling of 90 and a
    // file that fits at 90, the basis stays Set.
    if (chosen.quality < ceiling || chosen.overLimit)
        chosen.basis = QualityBasis::SizeLimit;
    return chosen;
}

} // namespace

EncodedJpeg AsEncodedJpeg(EncodedFile file)
{
    EncodedJpeg jpeg;
    jpeg.ok = file.ok;
    jpeg.bytes = std::move(file.bytes);
    jpeg.error = std::move(file.error);
    return jpeg;
}

// Formats not yet settled, SameAsSource and Smallest, are decoded as JPEG.
std::optional<PixelImage> DecodeFile(OutputFormat format, const std::string &bytes)
{
    switch (format) {
    case OutputFormat::Png:
        return DecodePng(bytes);
    case OutputFormat::Webp:
        return DecodeWebp(bytes);
    case OutputFormat::Avif:
        return DecodeAvif(bytes);
    case OutputFormat::Jpeg:
    case OutputFormat::SameAsSource:
    case OutputFormat::Smallest:
        break;
    }
    return DecodeJpeg(bytes);
}

// Meant for PNG, WebP and AVIF alone: any other format ends at the AVIF encoder, which is why
// EncodeFile keeps JPEG away from here.
EncodedFile EncodePixels(OutputFormat format, const PixelImage &pixels,
                         const FormatSettings &settings)
{
    switch (format) {
    case OutputFormat::Png:
        return EncodePng(pixels, settings);
    case OutputFormat::Webp:
        return EncodeWebp(pixels, settings);
    case OutputFormat::Avif:
    case OutputFormat::Jpeg:
    case OutputFormat::SameAsSource:
    case OutputFormat::Smallest:
        break;
    }
    return EncodeAvif(pixels, settings);
}

EncodedFile EncodeFile(OutputFormat format, const ConvertedImage &image,
                       const FormatSettings &settings)
{
    if (format == OutputFormat::Png || format == OutputFormat::Webp ||
        format == OutputFormat::Avif)
        return EncodePixels(format, image.pixels, settings);
    // SettingsFor is not given the stop callback, so it is added afterwards; without it a JPEG
    // encode could not be told to stop.
    JpegSettings jpeg = AsFinalFile(SettingsFor(image, settings.quality, settings.details));
    jpeg.stopped = settings.stopped;
    EncodedJpeg encoded = EncodeJpeg(image.pixels, jpeg);
    return {encoded.ok, std::move(encoded.bytes), std::move(encoded.error)};
}

JpegSettings AsFinalFile(JpegSettings settings)
{
    settings.searchScans = true;
    return settings;
}

std::uintmax_t LimitBytes(const ConversionOptions &options)
{
    // Widened before the multiplication, so that the product is not computed in int.
    return static_cast<std::uintmax_t>(Clamp(options.fileSizeLimitKb, kFileSizeLimitRule)) *
           kBytesPerKb;
}

ChosenJpeg LargestQualityWithin(int ceiling, std::uintmax_t limitBytes,
                                const std::function<EncodedJpeg(int quality)> &encode)
{
    // Holds every trial's file until the search ends, so the chosen quality need not be encoded
    // again.
    std::map<int, EncodedJpeg> tried;
    ChosenJpeg chosen;
    // How far a size is from the limit, on a logarithmic scale: sizes grow roughly
    // exponentially with the quality over most of its range.
    const double target = std::log(static_cast<double>(std::max<std::uintmax_t>(limitBytes, 1)));
    QualitySearch search;
    search.highest = ceiling;
    search.start = ceiling;
    search.slope = -0.8; // about the size's, where only one quality is known
    // The search looks for where the value crosses zero, and zero or less means the file fits.
    // With a limit of 100000 bytes, 50000 gives about -0.69 and 200000 about 0.69. The lower bound
    // of 1 keeps the logarithm finite for an empty file, and a failed encode gives no value.
    const QualityCrossing crossing = FindQualityCrossing(search, [&](int quality) {
        ++chosen.encodes;
        EncodedJpeg &jpeg = tried[quality] = encode(quality);
        return jpeg.ok ? std::optional(std::log(static_cast<double>(
                                           std::max<std::size_t>(jpeg.bytes.size(), 1))) -
                                       target)
                       : std::nullopt;
    });
    // A failed encode takes precedence, so that its error reaches the caller. Otherwise a crossing
    // below 1 means that no quality fits, and the file at quality 1 is returned and marked as over
    // the limit.
    chosen.quality = crossing.failedAt ? *crossing.failedAt : std::max(crossing.atOrBelow, 1);
    chosen.overLimit = !crossing.failedAt && crossing.atOrBelow < 1;
    // Relies on the search having tried this quality, since indexing the map would otherwise add
    // an empty entry.
    chosen.jpeg = std::move(tried[chosen.quality]);
    return chosen;
}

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
    if (options.format == OutputFormat::Smallest) {
        if (options.chooseByLook)
            return SmallestThatLooksRight(image, options, details, stopped);
        // Without a look there is no level to compare formats by, so nothing is encoded and only
        // the error is returned.
        ChosenJpeg refused;
        refused.jpeg.error = "the smallest format that looks right needs the look's level";
        return refused;
    }
    const bool jpeg =
        options.format == OutputFormat::Jpeg || options.format == OutputFormat::SameAsSource;
    // Another format's look is searched as the smallest of the one format allowed: its
    // lossy files by the same judges, a drawing's lossless file beside them.
    if (!jpeg && options.chooseByLook) {
        // Works on a copy, as the caller's options are const and only the set of allowed formats
        // has to differ.
        ConversionOptions one = options;
        one.allowedFormats = SetOf(options.format);
        ChosenJpeg chosen = SmallestThatLooksRight(image, one, details, stopped);
        chosen.format = options.format;
        return chosen;
    }
    if (!jpeg) {
        ChosenJpeg chosen = EncodeFormatForOptions(image, options, details, stopped);
        chosen.format = options.format;
        return chosen;
    }
    if (options.chooseByLook)
        return LookSearch(image, options, details, stopped).Run();
    if (!options.limitFileSize) {
        ChosenJpeg chosen;
        chosen.quality =
            options.changeQuality ? Clamp(options.quality, kQualityRule) : image.converterQuality;
        // The one encode here is also the final file, so it gets the scan search that the trials
        // below go without.
        chosen.jpeg = EncodeJpeg(image.pixels, AsFinalFile(settings(chosen.quality)));
        chosen.encodes = 1;
        return chosen;
    }
    const int ceiling =
        options.changeQuality ? Clamp(options.quality, kQualityRule) : kQualityRule.maximum;
    const std::uintmax_t limit = LimitBytes(options);
    // The winning trial is returned as it is, so the file's size is the very one compared with the
    // limit.
    ChosenJpeg chosen = LargestQualityWithin(ceiling, limit, encode);
    if (chosen.quality < ceiling || chosen.overLimit)
        chosen.basis = QualityBasis::SizeLimit;
    return chosen;
}

std::string DescribeQualityChoice(int quality, QualityBasis basis, int colours)
{
    // Quality and colours both 0 mean a PNG with its colours untouched; the basis is not mentioned
    // then.
    if (quality == 0 && colours == 0)
        return "lossless";
    // A palette takes precedence over the quality. Quality 40 under SizeLimit reads "quality 40,
    // chosen by the size limit".
    std::string text = colours > 0 ? std::to_string(colours) + " colours"
                                   : "quality " + std::to_string(quality);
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
