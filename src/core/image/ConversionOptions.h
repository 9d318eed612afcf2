#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/image/OutputFormat.h"

// The rules of the conversion options, read by the Filters dialog, the command line and
// the tests alike.

// A KB, as the converter counted the size limit: an output at the limit reads as the
// limit.
inline constexpr std::uintmax_t kBytesPerKb = 1000;

// A number the user sets: its range and the value a fresh start shows.
struct NumberRule {
    long long minimum;
    long long maximum;
    long long initial;
};

inline constexpr NumberRule kQualityRule{1, 100, 65};
inline constexpr NumberRule kFileSizeLimitRule{1, 1000000, 250}; // KB of kBytesPerKb
inline constexpr NumberRule kImageWidthRule{1, 6000, 800};       // pixels
inline constexpr NumberRule kImageHeightRule{1, 6000, 600};      // pixels
inline constexpr NumberRule kEdgeLengthRule{1, 12000, 2048};     // pixels
inline constexpr NumberRule kResizePercentRule{1, 1000, 50};     // % of the picture

// How a picture is resized; each keeps its proportions. The edges are those of the
// picture as it is seen, turned upright.
enum class ResizeMode { Width, Height, LongEdge, ShortEdge, Percent, Box };

struct ResizeModeRule {
    ResizeMode mode;
    std::string_view caption; // as the Filters dialog lists it
    std::string_view option;  // brevand-cli's option, and its name in --json
    // Whether a picture smaller than asked is left at its size unless told otherwise:
    // a width alone enlarges, as it always has.
    bool neverEnlarges;
};

inline constexpr std::array<ResizeModeRule, 6> kResizeModes = {{
    {ResizeMode::Width, "Width", "width", false},
    {ResizeMode::Height, "Height", "height", true},
    {ResizeMode::LongEdge, "Long edge", "long-edge", true},
    {ResizeMode::ShortEdge, "Short edge", "short-edge", true},
    {ResizeMode::Percent, "Percentage", "percent", true},
    {ResizeMode::Box, "Fit within a box", "resize", true},
}};

inline constexpr const ResizeModeRule &RuleOf(ResizeMode mode)
{
    return kResizeModes[static_cast<std::size_t>(mode)];
}

// Resampling filters the converter knows, in the order the options dialog lists them.
inline constexpr std::array<std::string_view, 21> kFilterNames = {
    "Bessel",  "Box",          "Cubic",    "Gaussian",      "Hamming",       "Hermite",
    "Lanczos", "LanczosSharp", "Lanczos2", "Lanczos2Sharp", "LanczosRadius", "Mitchell",
    "Point",   "Quadratic",    "Robidoux", "RobidouxSharp", "Sinc",          "SincFast",
    "Spline",  "Triangle",     "Welch"};

inline constexpr int kDefaultFilterIndex = 8;

// SSIMULACRA 2's own marks for a compressed picture, as its authors fixed them on
// people's ratings: 100 is the same pixels.
inline constexpr double kVisuallyLossless = 90;
inline constexpr double kVeryHighQuality = 80;
inline constexpr double kHighQuality = 70;

// How close a quality chosen by look must come to the converter's pixels, by two
// judges: LookMeter's Butteraugli distance, on its own scale where 1.0 is the model's
// "just noticeable" point, and SSIMULACRA 2's score. A file meets a level only when it
// meets both: levelling one model's distance alone spreads the other's. The thresholds
// are fixed on the judges' scales, so that a better encoder only makes the files
// smaller. The search starts at calibratedAt, the median quality that meets both on
// Debian's libjxl-testdata photos (scripts/bench-look.sh --calibrate); the floor, at
// least thirteen qualities below the lowest that any of them needed, and the ceiling
// keep a blind spot of the models from giving a blocky file or a needless quality 100.
struct LookLevel {
    std::string_view caption; // as the Filters dialog lists it
    std::string_view name;    // as the command line takes it
    double threshold;         // the most Butteraugli distance
    double leastScore;        // the least SSIMULACRA 2 score
    int calibratedAt;
    int floor;
    int ceiling;
};

inline constexpr std::array<LookLevel, 3> kLookLevels = {{
    // Below the point where a careful viewer, looking side by side, sees any difference.
    {"Indistinguishable", "indistinguishable", 0.65, kVisuallyLossless, 92, 68, 98},
    // Just past it: a difference to be found by looking for it, not one that shows.
    {"Very close", "very-close", 1.05, kVeryHighQuality, 76, 55, 95},
    // A difference seen side by side, in the fine detail only.
    {"Close", "close", 1.35, kHighQuality, 68, 45, 92},
}};

inline constexpr int kDefaultLookLevel = 1;

// The conversion choices of one run. Numbers are taken as the options dialog reads
// them; nothing here clamps them.
struct ConversionOptions {
    bool changeQuality = true;
    long long quality = kQualityRule.initial;
    bool limitFileSize = false;
    long long fileSizeLimitKb = kFileSizeLimitRule.initial;
    // Resize, by the mode: a width (also a box's), a height (also a box's), an edge's
    // length, a percentage.
    bool resizeWidth = false;
    long long imageWidth = kImageWidthRule.initial;
    ResizeMode resizeMode = ResizeMode::Width;
    long long imageHeight = kImageHeightRule.initial;
    long long edgeLength = kEdgeLengthRule.initial;
    long long resizePercent = kResizePercentRule.initial;
    // A picture smaller than asked is left at its size (the width's default: off).
    bool neverEnlarge = RuleOf(ResizeMode::Width).neverEnlarges;
    bool customFilter = false;
    std::string filterName = std::string(kFilterNames[kDefaultFilterIndex]);
    // The quality is the smallest whose look is within the level's distance; the
    // quality set is then not used, and a size limit still caps the file.
    bool chooseByLook = false;
    int lookLevel = kDefaultLookLevel; // index into kLookLevels
    // The date taken, camera and copyright (what ReadSourceDetails keeps); off, so that
    // the output is as bare as the converter's "-strip" made it.
    bool keepDetails = false;
    // The output's modification time is the source's (the command line's choice).
    bool keepFileDate = false;
    // Where a JPEG source's result would be larger, its own picture is kept instead,
    // losslessly (the command line's default; the window shows the growth).
    bool keepSmallerSource = false;
    // What the output is written in. Smallest needs chooseByLook: each format allowed is
    // searched by the look, and the smallest file that meets the level is written, its
    // name's extension following it.
    OutputFormat format = OutputFormat::Jpeg;
    FormatSet allowedFormats = kAllFormats; // for Smallest; empty means all
};
