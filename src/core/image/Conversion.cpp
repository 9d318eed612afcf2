/*
 * Converts one picture file into another: a separate converter program turns the source into
 * pixels, an encoder turns these into bytes, and the bytes take the output's name. A Conversion
 * holds the state of one such run, and Convert calls its steps in a fixed order, from CheckRun to
 * Written, ending at the first that gives a fault. Steps leave things for later ones, such as the
 * converter's complaints, the resize result and the warnings gathered so far. ConvertImage turns
 * exceptions into a failed result. The pixel functions near the end encode nothing: they hand back
 * the converter's pixels whole, joined from parallel bands, or reduced, and null where they
 * cannot.
 */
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

// A file that cannot be opened reads as an empty string, with no error told, so the caller has to
// cope with empty bytes.
std::string ReadWholeFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Carries over the outcome and reason alone: warnings gathered before the fault do not reach the
// result.
ConversionResult Failure(const Fault &fault)
{
    ConversionResult result;
    result.outcome = fault.outcome;
    result.reason = fault.reason;
    return result;
}

// The most pixels a source may have: the converter's area limit in Debian's policy. Up to
// about that its memory and disk hold the picture; beyond, it fails only after reading
// the file, and not always saying why.
constexpr std::uint64_t kLargestMegapixels = 128;

} // namespace

// The trial number is used for ChoosingByLook only, as in "Choosing the quality by look: trial 3".
// Writing leaves the switch and shares the final return, so the function ends in a return whatever
// the stage.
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

// Joins the texts in the order they were added, with "; " between them: "a" and "b" give "a; b",
// and no warnings give an empty string.
std::string ConversionResult::WarningText() const
{
    std::string text;
    for (const ConversionWarning &warning : warnings)
        text += (text.empty() ? "" : "; ") + warning.text;
    return text;
}

namespace {

// "not enough memory for a 30000 × 20000 picture"
std::string NotEnoughMemory(const std::optional<PixelSize> &size)
{
    if (!size)
        return "not enough memory for the picture";
    return "not enough memory for a " + std::to_string(size->width) + " \u00d7 " +
           std::to_string(size->height) + " picture";
}

// One conversion's steps, each on what the one before made.
class Conversion {
public:
    // Keeps references to options and control, so both must outlive the Conversion. Setting up the
    // run reports no trouble here: CheckRun asks for it and has to come first.
    Conversion(const std::string &inputText, const std::string &outputText,
               const ConversionOptions &options, const std::string &converterFolder,
               const ConversionControl &control)
        : options_(options), control_(control),
          run_(inputText, outputText, options, converterFolder,
               control.replaceOutput ? OptimizeRun::ExistingOutput::Replace
                                     : OptimizeRun::ExistingOutput::Keep),
          told_(options)
    {
    }

    Result<> CheckRun();
    Result<ConvertedImage> ReadPixels(std::optional<PixelSize> &size);
    std::vector<std::string> DetailsToKeep();
    Result<ChosenJpeg> Encode(const ConvertedImage &image, const std::vector<std::string> &details,
                              const std::optional<PixelSize> &size);
    Result<> KeepSmallerSource(const ConvertedImage &image, const std::vector<std::string> &details,
                               ChosenJpeg &chosen);
    Result<> Write(const ChosenJpeg &chosen);
    ConversionResult Written(const ChosenJpeg &chosen, ConvertedImage &image);

private:
    // Steps ask this straight after their long work and before they look at its outcome, so that
    // work cut short is told as an interruption and not as a failure.
    bool Stopped() const { return control_.stop && control_.stop->Stopped(); }
    void Tell(ConversionStage stage, int trial = 0) const
    {
        if (control_.progress)
            control_.progress(stage, trial);
    }
    // The source's metadata, read when first needed and only once, from the file the
    // converter read.
    const SourceDetails &Details()
    {
        // Both DetailsToKeep and KeepSmallerSource come here. The second needs the orientation and
        // colour profile even where no details are to be kept, so either may be the first to cause
        // the read.
        if (!details_)
            details_ = ReadSourceDetails(run_.PlainSource());
        return *details_;
    }
    void Warn(ConversionWarning::Kind kind, std::string text)
    {
        warnings_.push_back({kind, std::move(text)});
    }

    // The options as the caller gave them. KeepSmallerSource reads the allowed formats and the
    // resize from here, while the encode goes by told_.
    const ConversionOptions &options_;
    const ConversionControl &control_;
    OptimizeRun run_;
    ConversionOptions told_; // the options, with the format the run tells
    // Filled by ReadPixels and read by DetailsToKeep, which therefore must run after it.
    ConverterWarnings said_;
    std::optional<SourceDetails> details_;
    std::vector<ConversionWarning> warnings_;
    ResizeResult resized_;
    // Set once KeepSmallerSource has put the source's own picture in place of the encoded one;
    // Written then leaves out the colour count and the encoder, which describe the encoded file.
    bool keptSource_ = false;
};

const Fault kInterrupted{Outcome::Interrupted, "interrupted"};

// The run can begin: it has somewhere to write, and the source is one it converts.
Result<> Conversion::CheckRun()
{
    // The run's own fault is handed on as it is. The format and source size below are asked for
    // only once the run is ready.
    if (!run_.Ready())
        return run_.Ready();
    told_.format = run_.Format();
    if (!told_.chooseByLook && told_.format == OutputFormat::Smallest)
        return Failed("the smallest format that looks right is chosen by look only");
    // Exactly 128,000,000 pixels, such as 16000 × 8000, still pass, as the test is for more. A
    // source whose size the header did not tell goes on, and is left to the converter.
    if (const std::optional<PixelSize> &header = run_.SourceSize();
        header && header->Pixels() > kLargestMegapixels * 1000000)
        return Failed(std::to_string(header->width) + " \u00d7 " + std::to_string(header->height) +
                      " pixels is more than the " + std::to_string(kLargestMegapixels) +
                      " megapixels this program converts");
    return {};
}

// The converter's pixels of the source, and what it said of the source's damage.
Result<ConvertedImage> Conversion::ReadPixels(std::optional<PixelSize> &size)
{
    Tell(ConversionStage::Reading);
    ConverterRun converted = RunConverter(run_.Request(), control_.stop);
    // Asked before the outcome is looked at, as a converter that was stopped may also count as
    // failed or crashed.
    if (Stopped())
        return kInterrupted;
    switch (converted.outcome) {
    case ConverterOutcome::Succeeded:
        break;
    case ConverterOutcome::NotStarted:
        return ConverterStartFailure(converted.startError);
    case ConverterOutcome::Crashed:
        return Failed(ConverterCrashReason(run_.Source(), run_.Request()));
    case ConverterOutcome::OutOfMemory:
        // The size comes from whatever output the converter gave before it ran out; where none can
        // be read from it, the message names no size.
        return Failed(NotEnoughMemory(PnmPictureSize(converted.output)));
    case ConverterOutcome::Failed:
        return Failed(ConverterFailureReason(converted.messages, run_.Source(), &run_.Request(),
                                             control_.stop));
    }
    // A converter that succeeded may still have complained. What it said of the picture becomes a
    // warning here, while what it said of the details waits for DetailsToKeep.
    said_ = ReadConverterWarnings(converted.messages);
    if (!said_.picture.empty())
        Warn(ConversionWarning::Kind::DamagedPicture, "the source is damaged: " + said_.picture);
    // Must come before the next statement, which moves the output away. It also fills
    // ConvertImage's variable early, so that running out of memory from here on can be told with
    // the picture's size.
    size = PnmPictureSize(converted.output);
    std::optional<ConvertedImage> image = run_.PixelsFrom(std::move(converted.output));
    if (!image)
        return Failed("the converter's pixels could not be read");
    const PixelSize pictureSize{static_cast<std::uint32_t>(image->pixels.width),
                                static_cast<std::uint32_t>(image->pixels.height)};
    // Uses the size of the pixels that really came out, set against the source's, and not merely
    // the size the options asked for.
    resized_ = ResizeResultOf(options_, pictureSize, run_.SourceSize());
    return std::move(*image);
}

// The details the output keeps, where it is to keep them. Trouble in the metadata is no
// damage to the picture: it matters only here, and then none are kept.
std::vector<std::string> Conversion::DetailsToKeep()
{
    std::vector<std::string> details;
    if (!options_.keepDetails)
        return details;
    // Null where the converter already complained of the details: its complaint is then reason
    // enough to leave them out, and the metadata is not read here.
    const SourceDetails *kept = said_.details.empty() ? &Details() : nullptr;
    if (kept && !kept->damaged) {
        // EXIF goes in before XMP, and an empty one is skipped, so the list holds nought to two
        // segments.
        for (const std::string *segment : {&kept->exif, &kept->xmp})
            if (!segment->empty())
                details.push_back(*segment);
        if (kept->textLeftOut)
            Warn(ConversionWarning::Kind::DetailsLeftOut,
                 "the source's details larger than 1 MB were left out");
    } else {
        // Where kept is null, said_.details is not empty and serves as the explanation. The
        // metadata reader's problem may be empty, and then the warning goes without its brackets.
        const std::string &trouble = kept ? kept->problem : said_.details;
        Warn(ConversionWarning::Kind::DetailsLeftOut,
             "the source's details are damaged and were left out" +
                 (trouble.empty() ? std::string() : " (" + trouble + ")"));
    }
    return details;
}

// The file at the quality the options choose.
Result<ChosenJpeg> Conversion::Encode(const ConvertedImage &image,
                                      const std::vector<std::string> &details,
                                      const std::optional<PixelSize> &size)
{
    // Chosen by look, most of the time goes to the trials; else to the one file's encode.
    if (!told_.chooseByLook)
        Tell(ConversionStage::Writing);
    ChosenJpeg chosen;
    {
        // The report lives only as long as this block, so no trial is told after the Writing stage
        // below has begun.
        const TrialReport trials([&](int trial) { Tell(ConversionStage::ChoosingByLook, trial); });
        chosen = EncodeForOptions(image, told_, details, [this] { return Stopped(); });
    }
    if (told_.chooseByLook)
        Tell(ConversionStage::Writing);
    // Comes before the checks of the encoder's result, as an encode that was told to stop may come
    // back as failed.
    if (Stopped())
        return kInterrupted;
    // libjpeg's words for an allocation that failed.
    if (!chosen.jpeg.ok && chosen.jpeg.error.starts_with("Insufficient memory"))
        return Failed(NotEnoughMemory(size));
    if (!chosen.jpeg.ok)
        return Failed("the encoder failed: " + chosen.jpeg.error);
    // Not a failure: the file was encoded and is used, and the warning names the quality it got.
    if (chosen.unmeasured)
        Warn(ConversionWarning::Kind::LookNotMeasured, "the look could not be measured: quality " +
                                                           std::to_string(chosen.quality) +
                                                           " is the level's own");
    return chosen;
}

// A source that the result would outgrow keeps its own picture, in its own format,
// where the output is written in that format or the smallest may be; never where the
// picture was resized (one left at its size was not), nor under another format's name.
// A JPEG's blocks are copied where that needs no turn they cannot make and no colours
// of another space; a PNG's or WebP's picture data as it stands.
Result<> Conversion::KeepSmallerSource(const ConvertedImage &image,
                                       const std::vector<std::string> &details, ChosenJpeg &chosen)
{
    const std::optional<OutputFormat> own = run_.SourceFormat();
    const bool smallest = run_.Format() == OutputFormat::Smallest;
    // Where the options allow none of the known formats, all of them count as allowed.
    const FormatSet allowed =
        options_.allowedFormats & kAllFormats ? options_.allowedFormats : kAllFormats;
    // Any one of these leaves the result as it is. The size test lets a tie go to the result: a
    // source of 300,000 bytes is considered only from a result of 300,001 up. With a resize asked
    // for, only a picture left at its size because it would have been enlarged goes on.
    if (!options_.keepSmallerSource ||
        (options_.resizeWidth && resized_.outcome != ResizeOutcome::NotEnlarged) || !own ||
        !(*own == chosen.format || (smallest && Holds(allowed, *own))) ||
        chosen.jpeg.bytes.size() <= run_.SourceBytes())
        return {};
    const SourceDetails &layout = Details();
    std::optional<std::string> kept;
    std::string problem;
    const JpegSourceColours colours = image.sourceColours;
    // A JPEG that does not meet these conditions is left alone without a warning, as both kept and
    // problem stay empty.
    if (*own == OutputFormat::Jpeg && image.sourceSampling &&
        (colours == JpegSourceColours::Gray || colours == JpegSourceColours::Rgb) &&
        (!layout.colourProfile || run_.ProfileIsSrgb())) {
        Result<std::string> copy =
            CopyLosslessly(run_.PlainSource(), layout.orientation, details, control_.stop);
        if (copy)
            kept = std::move(*copy);
        problem = copy.Reason();
    } else if (*own == OutputFormat::Png || *own == OutputFormat::Webp) {
        // The whole source is held in memory while its picture data is rewrapped, beside the
        // encoded result.
        const std::string source = ReadWholeFile(run_.PlainSource());
        const FormatSettings settings{kQualityRule.maximum, details, [this] { return Stopped(); }};
        EncodedFile copy = *own == OutputFormat::Png
                               ? KeepPngPicture(source, layout.orientation, settings)
                               : KeepWebpPicture(source, layout.orientation, settings);
        // A copy that worked but is no smaller than the result is dropped silently: the result
        // stays, and there is no problem to warn of.
        if (copy.ok && copy.bytes.size() < chosen.jpeg.bytes.size())
            kept = std::move(copy.bytes);
        else if (!copy.ok)
            problem = std::move(copy.error);
    }
    // Comes before the warning below, so that a copy broken off by a stop is not told as a source
    // that could not be kept.
    if (Stopped())
        return kInterrupted;
    if (kept) {
        // Bytes and format have to change together, as Write takes the output's format from chosen
        // and writes these bytes under it.
        chosen.jpeg.bytes = std::move(*kept);
        chosen.format = *own;
        keptSource_ = true;
    } else if (!problem.empty()) {
        Warn(ConversionWarning::Kind::SourceNotKept,
             "the result is larger, and the source's own picture could not be kept: " + problem);
    }
    return {};
}

// The file takes the output's place, or the second name's.
Result<> Conversion::Write(const ChosenJpeg &chosen)
{
    // Until now this may have been Smallest. From here it is the format really written, which
    // Written reports.
    told_.format = chosen.format;
    // Has to come before Complete: the trials or a kept source may have settled on another format
    // than the one the run began with.
    run_.WriteAs(chosen.format);
    if (const Result<> written = run_.Complete(chosen.jpeg.bytes, control_.secondOutput);
        !written) {
        // Keeps its own outcome, so a caller can tell a taken name from other trouble in writing.
        if (written.Said() == Outcome::OutputExists)
            return Failed("another file took the output's name", Outcome::OutputExists);
        return Failed("the output could not be written: " + written.Reason());
    }
    if (run_.WroteSecondName())
        Warn(ConversionWarning::Kind::OutputRenamed,
             "another file took the output's name: written as " + run_.Output());
    return {};
}

// Call it last and once: it moves the warnings out of the Conversion and, where the caller wants
// them, the pixels out of image.
ConversionResult Conversion::Written(const ChosenJpeg &chosen, ConvertedImage &image)
{
    ConversionResult result;
    result.outcome = Outcome::Done;
    result.output = run_.Output();
    result.sourceBytes = run_.SourceBytes();
    result.outputBytes = run_.OutputBytes();
    result.quality = chosen.quality;
    result.colours = keptSource_ ? 0 : chosen.colours;
    result.encodes = chosen.encodes;
    result.basis = chosen.basis;
    result.distance = chosen.distance;
    result.score = chosen.score;
    result.overLimit = chosen.overLimit;
    result.warnings = std::move(warnings_);
    result.keptSource = keptSource_;
    result.firstPictureOnly = run_.SeveralPictures();
    result.resize = resized_;
    result.format = told_.format;
    if (!keptSource_ && told_.format == OutputFormat::Jpeg)
        result.encoder = chosen.jpeg.encoder;
    // The pixels are handed over without a copy; where they are not wanted they are freed with the
    // image when Convert returns.
    if (control_.keepPixels)
        result.pixels = std::make_shared<const PixelImage>(std::move(image.pixels));
    return result;
}

ConversionResult Convert(const std::string &inputText, const std::string &outputText,
                         const ConversionOptions &options, const std::string &converterFolder,
                         const ConversionControl &control, std::optional<PixelSize> &size)
{
    if (!control.swept)
        RemoveAbandonedRuns(outputText);
    Conversion conversion(inputText, outputText, options, converterFolder, control);
    if (const Result<> ready = conversion.CheckRun(); !ready)
        return Failure(ready.Why());
    Result<ConvertedImage> image = conversion.ReadPixels(size);
    if (!image)
        return Failure(image.Why());
    const std::vector<std::string> details = conversion.DetailsToKeep();
    Result<ChosenJpeg> chosen = conversion.Encode(*image, details, size);
    if (!chosen)
        return Failure(chosen.Why());
    // Changes chosen in place, so it has to stand between the encode and the write.
    if (const Result<> kept = conversion.KeepSmallerSource(*image, details, *chosen); !kept)
        return Failure(kept.Why());
    if (const Result<> written = conversion.Write(*chosen); !written)
        return Failure(written.Why());
    return conversion.Written(*chosen, *image);
}

// The pixels a converter run of a run's source gives, in sRGB; nothing where it fails or
// is stopped.
std::optional<PixelImage> PixelsOf(const OptimizeRun &run, const SpawnRequest &request,
                                   ConverterStop *stop)
{
    // The converter's messages are not looked at: callers learn only that there are no pixels, not
    // why.
    ConverterRun converted = RunConverter(request, stop);
    if (converted.outcome != ConverterOutcome::Succeeded)
        return std::nullopt;
    std::optional<ConvertedImage> image = run.PixelsFrom(std::move(converted.output));
    if (!image)
        return std::nullopt;
    return std::move(image->pixels);
}

} // namespace

ConversionResult ConvertImage(const std::string &inputText, const std::string &outputText,
                              const ConversionOptions &options, const std::string &converterFolder,
                              const ConversionControl &control)
{
    // A picture too large for the memory left is this image's failure alone.
    std::optional<PixelSize> size;
    // size is declared outside the try block, so it is still there for the message after the
    // conversion's own objects are gone.
    try {
        return Convert(inputText, outputText, options, converterFolder, control, size);
    } catch (const std::bad_alloc &) {
        // By now unwinding has destroyed the Conversion and its pixels, so their memory is free to
        // be given back before the next image.
        ReturnFreedMemory();
        return Failure(Failed(NotEnoughMemory(size)));
    } catch (...) {
        // Whatever else goes wrong is still this image's failure, said as it was.
        return Failure(Failed("the conversion failed: " + ExceptionReason()));
    }
}

// Runs the converter with the same request a conversion with these options would use, then stops
// before any encoding. Null stands for a run that is not ready, a converter that failed and a stop
// alike.
std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder,
                                                    ConverterStop *stop)
{
    // Nothing is written: the run's folder for an output is the runtime folder's.
    OptimizeRun run(inputText, RuntimeFolder() + "/pixels.jpg", options, converterFolder);
    if (!run.Ready())
        return nullptr;
    auto pixels = PixelsOf(run, run.Request(), stop);
    return pixels ? std::make_shared<const PixelImage>(std::move(*pixels)) : nullptr;
}

namespace {

// The converter's pixels with arguments of its own put in once the picture is turned,
// before anything else is done to it; nothing where it cannot give them.
std::optional<PixelImage> PixelsWith(const OptimizeRun &run, const std::vector<std::string> &added,
                                     ConverterStop *stop)
{
    // A copy, as the run is const and several threads may be adding arguments of their own at
    // once.
    SpawnRequest request = run.Request();
    const auto turned =
        std::find(request.arguments.begin(), request.arguments.end(), std::string("-auto-orient"));
    // Without this argument there is no known place after the turn, so nothing is given rather
    // than pixels cut before it.
    if (turned == request.arguments.end())
        return std::nullopt;
    request.arguments.insert(turned + 1, added.begin(), added.end());
    return PixelsOf(run, request, stop);
}

// The converter's form for a rectangle: 600, 200, 0 and 400 give "600x200+0+400", which is 600
// wide, 200 high and begins 400 rows down.
std::string Geometry(std::uint32_t width, std::uint32_t height, std::uint32_t left,
                     std::uint32_t top)
{
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
}

} // namespace

// Reads the picture as horizontal bands, one converter run and thread for each, and stacks them.
// size must be that of the turned picture, since the bands are cut after the turn. Whatever does
// not suit bands goes to the overload above, which reads the picture in one run.
std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder,
                                                    PixelSize size, int bands, ConverterStop *stop)
{
    // No more bands than rows, so each has at least one. A height of 0 counts as 1 here, which
    // keeps the upper bound from falling below the lower and leads to a single run.
    bands = std::clamp<int>(bands, 1, static_cast<int>(std::max<std::uint32_t>(size.height, 1)));
    // Bands are cut before the resize, which would then be applied to each band and not to the
    // whole picture.
    if (options.resizeWidth || bands == 1 || size.width == 0)
        return ConverterPixelsOf(inputText, options, converterFolder, stop);
    OptimizeRun run(inputText, RuntimeFolder() + "/pixels.jpg", options, converterFolder);
    if (!run.Ready())
        return nullptr;
    // Given its full length before any thread starts: each thread fills its own element, so they
    // need no lock, and the vector never moves under them.
    std::vector<std::optional<PixelImage>> pieces(static_cast<std::size_t>(bands));
    std::vector<std::thread> converters;
    for (int i = 0; i < bands; ++i) {
        // One band's bottom is the next one's top, so rows are neither lost nor doubled: a height
        // of 10 in 3 bands gives 0 to 3, 3 to 6 and 6 to 10. The product is taken in 64 bits, as
        // height times band number could outgrow 32.
        const auto top = static_cast<std::uint32_t>(std::uint64_t{size.height} * i / bands);
        const auto bottom =
            static_cast<std::uint32_t>(std::uint64_t{size.height} * (i + 1) / bands);
        // i, top and bottom are captured by value because they change with each turn of the loop;
        // the rest may be references, as the threads are joined before those variables go.
        converters.emplace_back([&, i, top, bottom] {
            pieces[static_cast<std::size_t>(i)] = PixelsWith(
                run, {"-crop", Geometry(size.width, bottom - top, 0, top), "+repage"}, stop);
        });
    }
    for (std::thread &converter : converters)
        converter.join();
    // Has to precede the check of the pieces: a stop leaves bands empty, which would look like a
    // misfit and send the whole picture to be read again.
    if (stop && stop->Stopped())
        return nullptr;
    // A band may read gray, or opaque, where the whole would not: then the whole is read.
    const bool fit = std::all_of(pieces.begin(), pieces.end(), [&](const auto &piece) {
        return piece && pieces.front() && piece->width == static_cast<int>(size.width) &&
               piece->channels == pieces.front()->channels;
    });
    if (!fit) {
        // Frees the bands already read before the whole picture is, so that both are not held at
        // once.
        pieces.clear();
        return ConverterPixelsOf(inputText, options, converterFolder, stop);
    }
    auto whole = std::make_shared<PixelImage>();
    whole->width = pieces.front()->width;
    whole->channels = pieces.front()->channels;
    std::size_t bytes = 0;
    for (const auto &piece : pieces)
        bytes += piece->samples.size();
    // Reserved in one go, so that appending does not reallocate and copy the rows already joined.
    whole->samples.reserve(bytes);
    for (auto &piece : pieces) {
        whole->height += piece->height;
        // The bands are of one width and channel count and come top to bottom, so putting their
        // samples end to end gives the whole picture's rows.
        whole->samples.append(piece->samples);
        // Each band is freed as soon as it is copied, which keeps the memory in use from staying
        // at twice the picture.
        piece.reset();
    }
    return whole;
}

// Makes each square of by × by pixels into one. Gives null where the options resize, where a side
// is shorter than by, or where the converter fails or answers with another size.
std::shared_ptr<const PixelImage> ReducedConverterPixelsOf(const std::string &inputText,
                                                           const ConversionOptions &options,
                                                           const std::string &converterFolder,
                                                           PixelSize size, int by,
                                                           ConverterStop *stop)
{
    const auto step = static_cast<std::uint32_t>(std::max(by, 1));
    // Rounded down, so only whole squares count: 1003 × 750 by 4 gives 250 × 187, made from the
    // top left 1000 × 748. The last 3 columns and 2 rows are cropped away, as scaling them in
    // would make the squares uneven.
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
    // Callers rely on one pixel for each square, so a picture of any other size is refused.
    if (!reduced || reduced->width != static_cast<int>(width) ||
        reduced->height != static_cast<int>(height))
        return nullptr;
    return std::make_shared<const PixelImage>(std::move(*reduced));
}
