/*
 * Takes one source picture to a finished JPEG: the converter delivers pixels, EncodeForOptions
 * turns them into a JPEG, and OptimizeRun puts the bytes on the output path. A step that fails
 * returns at once with an outcome and a reason, so the output is written only after all that can
 * fail before it has passed. A stop is looked at after the converter and after the encoding, but
 * no longer once writing is near.
 */
#include "core/Conversion.h"

#include <optional>

#include "core/ConverterMessages.h"
#include "core/LosslessJpeg.h"
#include "core/Metadata.h"
#include "core/OptimizeRun.h"
#include "core/PixelImage.h"
#include "core/QualityChoice.h"

namespace {

ConversionResult Failure(ConversionResult::Outcome outcome, std::string reason)
{
    ConversionResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
}

} // namespace

ConversionResult ConvertImage(const std::string &inputText, const std::string &outputText,
                              const ConversionOptions &options, const std::string &converterFolder,
                              const ConversionControl &control)
{
    using Outcome = ConversionResult::Outcome;
    // Without a stop object the run cannot be interrupted.
    const auto stopped = [&] { return control.stop && control.stop->Stopped(); };
    if (!control.swept)
        RemoveAbandonedRuns(outputText);
    OptimizeRun run(inputText, outputText, options, converterFolder);
    if (!run.Ready())
        return Failure(Outcome::Failed, run.Problem());

    ConverterRun converted = RunConverter(run.Request(), control.stop);
    // Asked before the outcome, because a stop kills the converter and would otherwise be reported
    // as a crash.
    if (stopped())
        return Failure(Outcome::Interrupted, "interrupted");
    switch (converted.outcome) {
    case ConverterOutcome::Succeeded:
        break;
    case ConverterOutcome::NotStarted:
        return Failure(Outcome::ConverterMissing,
                       "the converter is missing (install the imagemagick package)");
    case ConverterOutcome::Crashed:
        return Failure(Outcome::Failed, "the converter crashed");
    case ConverterOutcome::Failed:
        return Failure(Outcome::Failed, ConverterFailureReason(converted.messages, run.Source()));
    }
    const std::string warning = ConverterWarning(converted.messages);
    const auto image = ReadConvertedImage(std::move(converted.output));
    if (!image)
        return Failure(Outcome::Failed, "the converter's pixels could not be read");

    // The source's metadata, read when first needed and only once.
    std::optional<SourceDetails> read;
    // The reference points into read, so it holds until the function returns.
    const auto sourceDetails = [&]() -> const SourceDetails & {
        if (!read)
            read = ReadSourceDetails(run.Source());
        return *read;
    };
    std::vector<std::string> details;
    std::string detailsNote;
    if (options.keepDetails) {
        const SourceDetails &kept = sourceDetails();
        if (kept.damaged)
            detailsNote = "the source's details are damaged and were left out";
        // Damaged details arrive with both segments empty, so nothing is added for them.
        for (const std::string *segment : {&kept.exif, &kept.xmp})
            if (!segment->empty())
                details.push_back(*segment);
    }
    ChosenJpeg chosen = EncodeForOptions(*image, options, details);
    if (!chosen.jpeg.ok)
        return Failure(Outcome::Failed, "the encoder failed: " + chosen.jpeg.error);
    if (stopped())
        return Failure(Outcome::Interrupted, "interrupted");
    // A JPEG source that would grow keeps its own picture, when that needs no turn the
    // blocks cannot make and no colours of another space.
    bool keptSource = false;
    const int colorspace = image->sourceJpegColorspace;
    // Only a strictly larger result counts: for a source of 200000 bytes, 210000 leads on to the
    // copy, while 200000 keeps the new encode.
    if (options.keepSmallerSource && image->sourceSampling &&
        chosen.jpeg.bytes.size() > run.SourceBytes() && (colorspace == 1 || colorspace == 2)) {
        const SourceDetails &layout = sourceDetails();
        // With a profile the source's numbers are not sRGB's, so its own picture cannot stand in
        // for the converted pixels.
        if (!layout.colourProfile) {
            // When no copy can be made, the encoded JPEG stays, though it is larger.
            if (auto copy = LosslessCopy(run.PlainSource(), layout.orientation, details)) {
                chosen.jpeg.bytes = std::move(*copy);
                keptSource = true;
            }
        }
    }
    // Has to come before OutputBytes is read, which is known only after a completed run.
    if (std::string error = run.Complete(chosen.jpeg.bytes); !error.empty())
        return Failure(Outcome::Failed, "the output could not be written: " + error);

    ConversionResult result;
    result.outcome = Outcome::Optimized;
    result.sourceBytes = run.SourceBytes();
    result.outputBytes = run.OutputBytes();
    // These four describe the encode made here even when the source's picture was written instead;
    // keptSource tells the cases apart.
    result.quality = chosen.quality;
    result.encodes = chosen.encodes;
    result.basis = chosen.basis;
    result.distance = chosen.distance;
    result.overLimit = chosen.overLimit;
    // One warning is reported, and the converter's goes before the note on details.
    result.warning = !warning.empty() ? warning : detailsNote;
    result.keptSource = keptSource;
    if (!keptSource)
        result.encoder = chosen.jpeg.encoder;
    return result;
}
