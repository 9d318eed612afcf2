#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/image/PictureHeader.h"

// The formats an output is written in. JPEG is the default everywhere; the others keep
// transparency. SameAsSource and Smallest are choices, not formats: the source's own where
// it is one of the four, else JPEG (FormatFor); and the smallest file among the formats
// allowed that looks close enough at the look's level, chosen per image.
enum class OutputFormat { Jpeg, Png, Webp, Avif, SameAsSource, Smallest };

struct OutputFormatRule {
    OutputFormat format;
    std::string_view name;      // as the command line takes it and the JSON gives it
    std::string_view extension; // of the output's name
    std::string_view library;   // what writes it, where one library does ("libpng")
    std::string_view caption;   // as the windows show it ("WebP")
};

inline constexpr std::array<OutputFormatRule, 4> kOutputFormats = {{
    {OutputFormat::Jpeg, "jpeg", ".jpg", "", "JPEG"},
    {OutputFormat::Png, "png", ".png", "libpng", "PNG"},
    {OutputFormat::Webp, "webp", ".webp", "libwebp", "WebP"},
    {OutputFormat::Avif, "avif", ".avif", "libavif", "AVIF"},
}};

// The command line's names for "the source's own format" and "the smallest that looks
// right".
inline constexpr std::string_view kSameFormatName = "same";
inline constexpr std::string_view kSmallestFormatName = "auto";

// A set of the four formats, one bit each: those "Smallest that looks right" may choose.
using FormatSet = unsigned;
constexpr FormatSet SetOf(OutputFormat format)
{
    return 1u << static_cast<unsigned>(format);
}
inline constexpr FormatSet kAllFormats = SetOf(OutputFormat::Jpeg) | SetOf(OutputFormat::Png) |
                                         SetOf(OutputFormat::Webp) | SetOf(OutputFormat::Avif);
constexpr bool Holds(FormatSet set, OutputFormat format)
{
    return (set & SetOf(format)) != 0;
}

// The choices of the Filters dialog, in its order. The settings store keeps a choice's
// place in this list, so a new one goes at the end.
struct FormatChoice {
    OutputFormat format;
    std::string_view caption;
};

inline constexpr std::array<FormatChoice, 6> kFormatChoices = {{
    {OutputFormat::Jpeg, "JPEG"},
    {OutputFormat::SameAsSource, "Same as the source"},
    {OutputFormat::Png, "PNG"},
    {OutputFormat::Webp, "WebP"},
    {OutputFormat::Avif, "AVIF"},
    {OutputFormat::Smallest, "Smallest that looks right"},
}};

// The rule of one of the four formats (JPEG's for the two choices, which are never
// written as such).
const OutputFormatRule &RuleOf(OutputFormat format);

// The format of a name as the command line takes it ("png", "same", "auto"), in any case.
std::optional<OutputFormat> FormatNamed(std::string_view name);

// Whether the format holds transparency, so that the converter hands it over rather than
// laying the picture on white; for Smallest, whether the formats it may choose can.
bool KeepsTransparency(OutputFormat format);

// The format a file holds, told by its content (its header), where it is one of the four.
std::optional<OutputFormat> FormatOfFile(const std::string &path);
std::optional<OutputFormat> FormatOf(const PictureHeader &header);

// The format an output of source is written in: the one chosen, or for SameAsSource the
// source's own where it is one of the four, else JPEG. Smallest stays itself: its format
// is told only once the image is encoded.
OutputFormat FormatFor(OutputFormat chosen, const std::string &source);
OutputFormat FormatFor(OutputFormat chosen, const PictureHeader &source);

// The path with the format's extension in place of one that a format of the program's
// own takes (".jpg", ".jpeg", ".png", ".webp", ".avif", in any case), or after any other.
std::string WithExtensionOf(OutputFormat format, const std::string &path);
