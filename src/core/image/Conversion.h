#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "core/image/ConversionOptions.h"
#include "core/image/ConverterRunner.h"
#include "core/image/PictureHeader.h"
#include "core/image/QualityChoice.h"
#include "core/image/Resize.h"

// Something a conversion that ended well wants its user to know.
struct ConversionWarning {
    enum class Kind {
        DamagedPicture,  // the source's picture is damaged; the converter filled it in
        DetailsLeftOut,  // the details asked for could not be kept
        LookNotMeasured, // the look could not be measured: the level's own quality
        SourceNotKept,   // larger than a JPEG source whose own picture could not be kept
        OutputRenamed,   // another file took the output's name: written to the second name
    };
    Kind kind;
    std::string text; // "the source is damaged: Premature end of JPEG file"
};

// What became of one conversion, and why.
struct ConversionResult {
    // Done: the output holds the new file. Failed: nothing was written, reason says why.
    // Missing: the converter could not be started at all. Interrupted: stopped from
    // outside, nothing was written. OutputExists: another file took the output's name,
    // and it was left as it is.
    using Outcome = ::Outcome;
    Outcome outcome = Outcome::Failed;
    std::string reason; // empty when optimized
    std::string output; // the file written, when optimized
    std::uintmax_t sourceBytes = 0;
    std::uintmax_t outputBytes = 0;
    int quality = 0; // the quality the file was written at; 0 for a PNG
    int colours = 0; // a PNG's colours, where the look brought them down to a palette
    int encodes = 0; // how many times it was encoded to find that quality
    QualityBasis basis = QualityBasis::Set;
    // The look at that quality, when asked for: Butteraugli's distance, SSIMULACRA 2's
    // score.
    std::optional<double> distance;
    std::optional<double> score;
    bool overLimit = false; // a size limit was set and even the smallest file is larger
    std::vector<ConversionWarning> warnings; // converted, with these to tell
    bool keptSource = false; // the output is the source's own picture: the result was larger
    // The source holds several pictures (a TIFF's pages, a HEIF's pictures, an animated
    // WebP's frames) and only the first, a HEIF's primary one, was converted: no fault,
    // but news.
    bool firstPictureOnly = false;
    // What the resize asked for made of the picture.
    ResizeResult resize;
    // The output's format, and for a JPEG the encoder that wrote it; nothing when it is
    // the source's own picture. The other formats have one library each.
    OutputFormat format = OutputFormat::Jpeg;
    std::optional<JpegEncoderKind> encoder;
    // The converter's pixels, what the encoder was given, when the control asked to keep
    // them.
    std::shared_ptr<const PixelImage> pixels;

    bool Optimized() const { return outcome == Outcome::Done; }
    // The output's picture is not all the source's: the converter filled in damage.
    bool FromDamagedPicture() const;
    // The warnings' texts, one after the other: "…; …".
    std::string WarningText() const;
};

// What every front end says of a result whose source held several pictures.
inline constexpr char kFirstPictureOnly[] =
    "the source holds several pictures: only the first was converted";

// What a conversion is doing, for a front end that shows it while it runs.
enum class ConversionStage {
    Reading,        // the converter reads the source
    ChoosingByLook, // the look's searches encode and measure a trial
    Writing,        // the file is encoded and written
};

// "Reading the image", "Choosing the quality by look: trial 3", "Writing the file".
std::string DescribeStage(ConversionStage stage, int trial);

// How a conversion is run around its options.
struct ConversionControl {
    ConverterStop *stop = nullptr;
    // What dead runs left beside the output has been removed already (a batch does it
    // once per folder).
    bool swept = false;
    // The result keeps the converter's pixels, for a view beside the output.
    bool keepPixels = false;
    // Whether a file at the output's name when the JPEG is ready is replaced; where it is
    // not, the JPEG goes to the second name if there is one and that is free.
    bool replaceOutput = true;
    std::string secondOutput = {};
    // Told of each stage as it starts, and of each trial of the look's searches (trial
    // counts them from 1 over the whole run, 0 outside the search). Called on the
    // conversion's own thread.
    std::function<void(ConversionStage stage, int trial)> progress = {};
};

// One image, as every front end converts it: the source's path (checked to name a file),
// the output's, the options. The converter does the image work up to
// the pixels; the JPEG is encoded here and takes the output's place only when whole.
// Runs on a worker thread.
ConversionResult ConvertImage(const std::string &inputText, const std::string &outputText,
                              const ConversionOptions &options, const std::string &converterFolder,
                              const ConversionControl &control = {});

// The converter's pixels of a source, as a conversion with these options hands them to
// the encoder: for a view beside an output written earlier. Nothing when the converter
// cannot give them, or when stopped.
std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder,
                                                    ConverterStop *stop = nullptr);

// The same pixels of a picture of size (as it is turned: the output's), converted in
// bands across it by that many converters at once: what the converter does to a pixel
// before a resize depends on no other. With a resize, or where the bands do not fit
// together, one converter converts the whole. The converters end early on stop.
std::shared_ptr<const PixelImage> ConverterPixelsOf(const std::string &inputText,
                                                    const ConversionOptions &options,
                                                    const std::string &converterFolder,
                                                    PixelSize size, int bands, ConverterStop *stop);

// Those pixels reduced by by, for a first look while the whole is converted: the mean of
// each by × by square, taken once the picture is turned and before its colours are made
// sRGB's, so that the converter's slowest work is done on few pixels; the squares that
// the right and bottom edges cut short are left out. Nothing with a resize.
std::shared_ptr<const PixelImage> ReducedConverterPixelsOf(const std::string &inputText,
                                                           const ConversionOptions &options,
                                                           const std::string &converterFolder,
                                                           PixelSize size, int by,
                                                           ConverterStop *stop);
