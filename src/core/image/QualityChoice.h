#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/image/OutputFormat.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityScale.h"
#include "core/image/formats/FormatEncoders.h"
#include "core/image/jpeg/JpegEncoder.h"

// What decided a JPEG's quality.
enum class QualityBasis {
    Set,       // the quality switch, or the converter's own quality
    SizeLimit, // the largest within the size limit
    Look,      // the smallest that looks close enough
};

// The file the options ask for, and the quality it was written at. Of another format
// than JPEG, jpeg holds that file, and its encoder says nothing.
struct ChosenJpeg {
    EncodedJpeg jpeg;
    int quality = 0;        // none (0) for a PNG
    int colours = 0;        // a PNG's, where the look brought them down to a palette
    int encodes = 0;        // trial encodes it took, of the whole picture or of its sample
    bool overLimit = false; // even quality 1 was larger than the size limit
    QualityBasis basis = QualityBasis::Set;
    // When the look was asked for: its Butteraugli distance and SSIMULACRA 2 score at
    // that quality, as measured (on the sample of a large picture).
    std::optional<double> distance;
    std::optional<double> score;
    bool unmeasured = false; // the look was asked for and could not be measured
    // The format of the file: the one asked for, or the one the look chose among several.
    OutputFormat format = OutputFormat::Jpeg;
};

// A file encoded once, not one of a search's trials: mozjpeg searches its scans, whose
// time is spent once here rather than on every trial.
JpegSettings AsFinalFile(JpegSettings settings);

// The size limit the options set, in bytes.
std::uintmax_t LimitBytes(const ConversionOptions &options);

// The quality and what chose it, as a result line names them: "quality 71, chosen by
// look"; a PNG's "lossless", or "256 colours, chosen by look" where the look brought its
// colours down.
std::string DescribeQualityChoice(int quality, QualityBasis basis, int colours = 0);

// The quality set (or the converter's own when that switch is off). With a size limit,
// the largest quality whose file is at most the limit, not above the quality set when
// that switch is on; where none is, the smallest file, at quality 1.
// Chosen by look, the smallest quality the level allows, capped by the size limit.
// The details (APP1 payloads) go into every file, and count towards the limit.
// Every encode and measure asks stopped first, and gives up when it says so: the
// result's JPEG then has the error "stopped".
// In another format than JPEG (options.format, told already), a fixed quality and the
// size limit work alike; a PNG is lossless, has no quality and can only be over the
// limit. Chosen by look, another format's smallest file that meets the level is written,
// as SmallestThatLooksRight finds it with that format alone allowed; for Smallest, among
// the formats allowed.
ChosenJpeg EncodeForOptions(const ConvertedImage &image, const ConversionOptions &options,
                            const std::vector<std::string> &details = {},
                            const std::function<bool()> &stopped = {});

// One file of a format at a quality, as a conversion writes it: the JPEG as its
// encoders write a file encoded once, the other formats by their own libraries.
EncodedFile EncodeFile(OutputFormat format, const ConvertedImage &image,
                       const FormatSettings &settings);

// Pixels as they are in PNG, WebP or AVIF, by the format's own library.
EncodedFile EncodePixels(OutputFormat format, const PixelImage &pixels,
                         const FormatSettings &settings);

// A file of another format as the choices carry it.
EncodedJpeg AsEncodedJpeg(EncodedFile file);

// A file of a format decoded by its own library, as the look's judges read it.
std::optional<PixelImage> DecodeFile(OutputFormat format, const std::string &bytes);

// The search behind the size limit, over any encoder: the largest quality in
// [1, ceiling] whose size is at most limitBytes, found by a secant search on the
// logarithm of the size, each quality encoded at most once.
ChosenJpeg LargestQualityWithin(int ceiling, std::uintmax_t limitBytes,
                                const std::function<EncodedJpeg(int quality)> &encode);
