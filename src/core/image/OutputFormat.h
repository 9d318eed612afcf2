#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/image/PictureHeader.h"

// The formats an output is written in. JPEG is the default everywhere; the others keep
// transparency. SameAsSource is a choice, not a format: the source's own where it is one
// of the four, else JPEG (FormatFor).
enum class OutputFormat { Jpeg, Png, Webp, Avif, SameAsSource };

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

// The command line's name for "the source's own format".
inline constexpr std::string_view kSameFormatName = "same";

// The choices of the Filters dialog, in its order. The settings store keeps a choice's
// place in this list, so a new one goes at the end.
struct FormatChoice {
    OutputFormat format;
    std::string_view caption;
};

inline constexpr std::array<FormatChoice, 5> kFormatChoices = {{
    {OutputFormat::Jpeg, "JPEG"},
    {OutputFormat::SameAsSource, "Same as the source"},
    {OutputFormat::Png, "PNG"},
    {OutputFormat::Webp, "WebP"},
    {OutputFormat::Avif, "AVIF"},
}};

// The rule of one of the four formats (JPEG's for SameAsSource, which is never written).
const OutputFormatRule &RuleOf(OutputFormat format);

// The format of a name as the command line takes it ("png", "same"), in any case.
std::optional<OutputFormat> FormatNamed(std::string_view name);

// Whether the format holds transparency, so that the converter hands it over rather than
// laying the picture on white.
bool KeepsTransparency(OutputFormat format);

// The format a file holds, told by its content (its header), where it is one of the four.
std::optional<OutputFormat> FormatOfFile(const std::string &path);
std::optional<OutputFormat> FormatOf(const PictureHeader &header);

// The format an output of source is written in: the one chosen, or for SameAsSource the
// source's own where it is one of the four, else JPEG.
OutputFormat FormatFor(OutputFormat chosen, const std::string &source);
OutputFormat FormatFor(OutputFormat chosen, const PictureHeader &source);
