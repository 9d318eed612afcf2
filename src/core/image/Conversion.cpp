#include "core/image/Conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "core/image/ConverterMessages.h"
#include "core/image/LosslessJpeg.h"
#include "core/image/Metadata.h"
#include "core/image/OptimizeRun.h"
#include "core/image/PictureHeader.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/image/TrialReport.h"
#include "core/image/formats/KeptSource.h"
#include "core/platform/files.h"
#include "core/platform/memory.h"

namespace {

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ConversionResult Failure(ConversionResult::Outcome outcome, std::string reason)
{
    ConversionResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
}

// The most pixels a source may have: the converter's area limit in Debian's policy. Up to
// about that its memory and disk hold the picture; beyond, it fails only after reading
// the file, and not always saying why.
constexpr std::uint64_t kLargestMegapixels = 128;

} // namespace

std::string DescribeStage(ConversionStage stage, int trial)
{
    switch (stage) {
    case ConversionStage::Reading:
        return "Reading the image";
    case ConversionStage::ChoosingByLook:
        return "Choosing the quality by look: trial " + std::to_string(trial);
    case ConversionStage::Writing:
        break;
    }
    return "Writing the file";
}

bool ConversionResult::FromDamagedPicture() const
{
    return std::any_of(warnings.begin(), warnings.end(), [](const ConversionWarning &warning) {
        return warning.kind == ConversionWarning::Kind::DamagedPicture;
    });
}

std::string ConversionResult::WarningText() const
{
    std::string text;
    for (const ConversionWarning &warning : warnings)
        text += (text.empty() ? "" : "; ") + warning.text;
    return text;
}

// "not enough memory for a 30000 × 20000 picture"
std::string NotEnoughMemory(const std::optional<PixelSize> &size)
{
    if (!size)
        return "not enough memory for the picture";
    return "not enough memory for a " + std::to_string(size->width) + " \u00d7 " +
           std::to_string(size->height) + " picture";
}

ConversionResult Convert(const std::string &inputText, const std::string &outputText,
                         const ConversionOptions &options, const std::string &converterFolder,
                         const ConversionControl &control, std::optional<PixelSize> &size)
{
    using Outcome = ConversionResult::Outcome;
    const std::function<bool()> stopped = [&] { return control.stop && control.stop->Stopped(); };
    const auto tell = [&](ConversionStage stage, int trial = 0) {
        if (control.progress)
            control.progress(stage, trial);
    };
    if (!control.swept)
        RemoveAbandonedRuns(outputText);
    OptimizeRun run(inputText, outputText, options, converterFolder,
                    control.replaceOutput ? OptimizeRun::ExistingOutput::Replace
                                          : OptimizeRun::ExistingOutput::Keep);
    if (!run.Ready())
        return Failure(Outcome::Failed, run.Problem());
    ConversionOptions told = options;
    told.format = run.Format();
    if (!told.chooseByLook && told.format == OutputFormat::Smallest)
        return Failure(Outcome::Failed,
                       "the smallest format that looks right is chosen by look only");
    if (const std::optional<PixelSize> &header = run.SourceSize();
        header && header->Pixels() > kLargestMegapixels * 1000000)
        return Failure(Outcome::Failed,
                       std::to_string(header->width) + " \u00d7 " + std::to_string(header->height) +
                           " pixels is more than the " + std::to_string(kLargestMegapixels) +
                           " megapixels this program converts");

    tell(ConversionStage::Reading);
    ConverterRun converted = RunConverter(run.Request(), control.stop);
    if (stopped())
        return Failure(Outcome::Interrupted, "interrupted");
    switch (converted.outcome) {
    case ConverterOutcome::Succeeded:
        break;
    case ConverterOutcome::NotStarted:
        if (ConverterIsMissing(converted.startError))
            return Failure(Outcome::ConverterMissing,
                           "the converter is missing (install the imagemagick package)");
        return Failure(Outcome::Failed, ConverterStartFailure(converted.startError));
    case ConverterOutcome::Crashed:
        return Failure(Outcome::Failed, ConverterCrashReason(run.Source(), run.Request()));
    case ConverterOutcome::OutOfMemory:
        return Failure(Outcome::Failed, NotEnoughMemory(PnmPictureSize(converted.output)));
    case ConverterOutcome::Failed:
        return Failure(Outcome::Failed, ConverterFailureReason(converted.messages, run.Source(),
                                                               &run.Request(), control.stop));
    }
    using Kind = ConversionWarning::Kind;
    std::vector<ConversionWarning> warnings;
    const ConverterWarnings said = ReadConverterWarnings(converted.messages);
    if (!said.picture.empty())
        warnings.push_back({Kind::DamagedPicture, "the source is damaged: " + said.picture});
    size = PnmPictureSize(converted.output);
    auto image = ReadConvertedImage(std::move(converted.output));
    if (!image)
        return Failure(Outcome::Failed, "the converter's pixels could not be read");

    // The source's metadata, read when first needed and only once, from the file the
    // converter read.
    std::optional<SourceDetails> read;
    const auto sourceDetails = [&]() -> const SourceDetails & {
        if (!read)
            read = ReadSourceDetails(run.PlainSource());
        return *read;
    };
    // Trouble in the metadata is no damage to the picture: it matters only where the
    // details are to be kept, and then none are.
    std::vector<std::string> details;
    if (options.keepDetails) {
        const SourceDetails *kept = said.details.empty() ? &sourceDetails() : nullptr;
        if (kept && !kept->damaged) {
            for (const std::string *segment : {&kept->exif, &kept->xmp})
                if (!segment->empty())
                    details.push_back(*segment);
            if (kept->textLeftOut)
                warnings.push_back(
                    {Kind::DetailsLeftOut, "the source's details larger than 1 MB were left out"});
        } else {
            const std::string &trouble = kept ? kept->problem : said.details;
            warnings.push_back({Kind::DetailsLeftOut,
                                "the source's details are damaged and were left out" +
                                    (trouble.empty() ? std::string() : " (" + trouble + ")")});
        }
    }
    // Chosen by look, most of the time goes to the trials; else to the one file's encode.
    if (!told.chooseByLook)
        tell(ConversionStage::Writing);
    ChosenJpeg chosen;
    {
        const TrialReport trials([&](int trial) { tell(ConversionStage::ChoosingByLook, trial); });
        chosen = EncodeForOptions(*image, told, details, stopped);
    }
    if (told.chooseByLook)
        tell(ConversionStage::Writing);
    if (stopped())
        return Failure(Outcome::Interrupted, "interrupted");
    // libjpeg's words for an allocation that failed.
    if (!chosen.jpeg.ok && chosen.jpeg.error.starts_with("Insufficient memory"))
        return Failure(Outcome::Failed, NotEnoughMemory(size));
    if (!chosen.jpeg.ok)
        return Failure(Outcome::Failed, "the encoder failed: " + chosen.jpeg.error);
    if (chosen.unmeasured)
        warnings.push_back({Kind::LookNotMeasured, "the look could not be measured: quality " +
                                                       std::to_string(chosen.quality) +
                                                       " is the level's own"});
    // A source that the result would outgrow keeps its own picture, in its own format,
    // where the output is written in that format or the smallest may be; never where the
    // picture was resized, nor under another format's name. A JPEG's blocks are copied
    // where that needs no turn they cannot make and no colours of another space; a PNG's
    // or WebP's picture data as it stands.
    bool keptSource = false;
    const std::optional<OutputFormat> own = run.SourceFormat();
    const bool smallest = run.Format() == OutputFormat::Smallest;
    const FormatSet allowed =
        options.allowedFormats & kAllFormats ? options.allowedFormats : kAllFormats;
    if (options.keepSmallerSource && !options.resizeWidth && own &&
        (*own == chosen.format || (smallest && Holds(allowed, *own))) &&
        chosen.jpeg.bytes.size() > run.SourceBytes()) {
        const SourceDetails &layout = sourceDetails();
        std::optional<std::string> kept;
        std::string problem;
        const JpegSourceColours colours = image->sourceColours;
        if (*own == OutputFormat::Jpeg && image->sourceSampling &&
            (colours == JpegSourceColours::Gray || colours == JpegSourceColours::Rgb) &&
            !layout.colourProfile) {
            LosslessCopy copy =
                CopyLosslessly(run.PlainSource(), layout.orientation, details, control.stop);
            if (copy.made)
                kept = std::move(copy.jpeg);
            problem = std::move(copy.problem);
        } else if (*own == OutputFormat::Png || *own == OutputFormat::Webp) {
            const std::string source = ReadWholeFile(run.PlainSource());
            const FormatSettings settings{kQualityRule.maximum, details, stopped};
            EncodedFile copy = *own == OutputFormat::Png
                                   ? KeepPngPicture(source, layout.orientation, settings)
                                   : KeepWebpPicture(source, layout.orientation, settings);
            if (copy.ok && copy.bytes.size() < chosen.jpeg.bytes.size())
                kept = std::move(copy.bytes);
            else if (!copy.ok)
                problem = std::move(copy.error);
        }
        if (stopped())
            return Failure(Outcome::Interrupted, "interrupted");
        if (kept) {
            chosen.jpeg.bytes = std::move(*kept);
            chosen.format = *own;
            keptSource = true;
        } else if (!problem.empty()) {
            warnings.push_back(
                {Kind::SourceNotKept, "the result is larger, and the source's own picture could "
                                      "not be kept: " +
                                          problem});
        }
    }
    told.format = chosen.format;
    run.WriteAs(chosen.format);
    if (std::string error = run.Complete(chosen.jpeg.bytes, control.secondOutput); !error.empty()) {
        if (run.OutputTaken())
            return Failure(Outcome::OutputExists, "another file took the output's name");
        return Failure(Outcome::Failed, "the output could not be written: " + error);
    }
    if (run.WroteSecondName())
        warnings.push_back({Kind::OutputRenamed,
                            "another file took the output's name: written as " + run.Output()});

    ConversionResult result;
    result.outcome = Outcome::Optimized;
    result.output = run.Output();
    result.sourceBytes = run.SourceBytes();
    result.outputBytes = run.OutputBytes();
    result.quality = chosen.quality;
    result.colours = keptSource ? 0 : chosen.colours;
    result.encodes = chosen.encodes;
    result.basis = chosen.basis;
    result.distance = chosen.distance;
    result.score = chosen.score;
    result.overLimit = chosen.overLimit;
    result.warnings = std::move(warnings);
    result.keptSource = keptSource;
    result.firstPictureOnly = run.SeveralPictures();
    result.format = told.format;
    if (!keptSource && told.format == OutputFormat::Jpeg)
        result.encoder = chosen.jpeg.encoder;
    if (control.keepPixels)
        result.pixels = std::make_shared<const PixelImage>(std::move(image->pixels));
    return result;
}

ConversionResult ConvertImage(const std::string &inputText, const std::string &outputText,
                              const ConversionOptions &options, const std::string &converterFolder,
                              const ConversionControl &control)
{
    // A picture too large for the memory left is this image's failure alone.
    std::optional<PixelSize> size;
    try {
        return Convert(inputText, outputText, options, converterFolder, control, size);
    } catch (const std::bad_alloc &) {
        ReturnFreedMemory();
        return Failure(ConversionResult::Outcome::Failed, NotEnoughMemory(size));
    }
}

std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder)
{
    // Nothing is written: the run's folder for an output is the runtime folder's.
    OptimizeRun run(inputText, RuntimeFolder() + "/pixels.jpg", options, converterFolder);
    if (!run.Ready())
        return nullptr;
    ConverterRun converted = RunConverter(run.Request());
    if (converted.outcome != ConverterOutcome::Succeeded)
        return nullptr;
    auto image = ReadConvertedImage(std::move(converted.output));
    return image ? std::make_shared<const PixelImage>(std::move(image->pixels)) : nullptr;
}

namespace {

// The converter's pixels with arguments of its own put in once the picture is turned,
// before anything else is done to it; nothing where it cannot give them.
std::optional<PixelImage> PixelsWith(const OptimizeRun &run, const std::vector<std::string> &added,
                                     ConverterStop *stop)
{
    SpawnRequest request = run.Request();
    const auto turned =
        std::find(request.arguments.begin(), request.arguments.end(), std::string("-auto-orient"));
    if (turned == request.arguments.end())
        return std::nullopt;
    request.arguments.insert(turned + 1, added.begin(), added.end());
    ConverterRun converted = RunConverter(request, stop);
    if (converted.outcome != ConverterOutcome::Succeeded)
        return std::nullopt;
    auto image = ReadConvertedImage(std::move(converted.output));
    if (!image)
        return std::nullopt;
    return std::move(image->pixels);
}

std::string Geometry(std::uint32_t width, std::uint32_t height, std::uint32_t left,
                     std::uint32_t top)
{
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
}

} // namespace

std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder,
                                                    PixelSize size, int bands, ConverterStop *stop)
{
    bands = std::clamp<int>(bands, 1, static_cast<int>(std::max<std::uint32_t>(size.height, 1)));
    if (options.resizeWidth || bands == 1 || size.width == 0)
        return ConverterPixelsOf(inputText, options, converterFolder);
    OptimizeRun run(inputText, RuntimeFolder() + "/pixels.jpg", options, converterFolder);
    if (!run.Ready())
        return nullptr;
    std::vector<std::optional<PixelImage>> pieces(static_cast<std::size_t>(bands));
    std::vector<std::thread> converters;
    for (int i = 0; i < bands; ++i) {
        const auto top = static_cast<std::uint32_t>(std::uint64_t{size.height} * i / bands);
        const auto bottom =
            static_cast<std::uint32_t>(std::uint64_t{size.height} * (i + 1) / bands);
        converters.emplace_back([&, i, top, bottom] {
            pieces[static_cast<std::size_t>(i)] = PixelsWith(
                run, {"-crop", Geometry(size.width, bottom - top, 0, top), "+repage"}, stop);
        });
    }
    for (std::thread &converter : converters)
        converter.join();
    if (stop && stop->Stopped())
        return nullptr;
    // A band may read gray, or opaque, where the whole would not: then the whole is read.
    const bool fit = std::all_of(pieces.begin(), pieces.end(), [&](const auto &piece) {
        return piece && pieces.front() && piece->width == static_cast<int>(size.width) &&
               piece->channels == pieces.front()->channels;
    });
    if (!fit) {
        pieces.clear();
        return ConverterPixelsOf(inputText, options, converterFolder);
    }
    auto whole = std::make_shared<PixelImage>();
    whole->width = pieces.front()->width;
    whole->channels = pieces.front()->channels;
    std::size_t bytes = 0;
    for (const auto &piece : pieces)
        bytes += piece->samples.size();
    whole->samples.reserve(bytes);
    for (auto &piece : pieces) {
        whole->height += piece->height;
        whole->samples.append(piece->samples);
        piece.reset();
    }
    return whole;
}

std::shared_ptr<const PixelImage> ReducedConverterPixelsOf(const std::string &inputText,
                                                           const ConversionOptions &options,
                                                           const std::string &converterFolder,
                                                           PixelSize size, int by,
                                                           ConverterStop *stop)
{
    const auto step = static_cast<std::uint32_t>(std::max(by, 1));
    const std::uint32_t width = size.width / step, height = size.height / step;
    if (options.resizeWidth || width == 0 || height == 0)
        return nullptr;
    OptimizeRun run(inputText, RuntimeFolder() + "/pixels.jpg", options, converterFolder);
    if (!run.Ready())
        return nullptr;
    // The converter's scale of a whole number of pixels to one is the mean of each square.
    auto reduced =
        PixelsWith(run,
                   {"-crop", Geometry(width * step, height * step, 0, 0), "+repage", "-scale",
                    std::to_string(width) + "x" + std::to_string(height) + "!"},
                   stop);
    if (!reduced || reduced->width != static_cast<int>(width) ||
        reduced->height != static_cast<int>(height))
        return nullptr;
    return std::make_shared<const PixelImage>(std::move(*reduced));
}
