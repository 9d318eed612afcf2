/*
 * Ties the output formats to their names, their extensions and what a picture's header tells. The
 * lookups walk kOutputFormats, which has rows only for the four real formats, so SameAsSource and
 * Smallest are handled apart from it. FormatFor settles SameAsSource through FormatOf, and
 * WithExtensionOf takes its extension from RuleOf.
 */
#include "core/image/OutputFormat.h"

#include <algorithm>
#include <filesystem>

#include "core/uFunctions.h"

const OutputFormatRule &RuleOf(OutputFormat format)
{
    for (const OutputFormatRule &rule : kOutputFormats)
        if (rule.format == format)
            return rule;
    // Reached by the two choices without a row; the fallback is JPEG only while JPEG stays first
    // in the table.
    return kOutputFormats.front();
}

std::optional<OutputFormat> FormatNamed(std::string_view name)
{
    // Only the given name is lowered, so the table's names must be lower case to match.
    const std::string lower = LowerText(name);
    if (lower == kSameFormatName)
        return OutputFormat::SameAsSource;
    if (lower == kSmallestFormatName)
        return OutputFormat::Smallest;
    for (const OutputFormatRule &rule : kOutputFormats)
        if (lower == rule.name)
            return rule.format;
    return std::nullopt;
}

bool KeepsTransparency(OutputFormat format)
{
    // SameAsSource gives false here, so it has to be settled by FormatFor first.
    return format == OutputFormat::Png || format == OutputFormat::Webp ||
           format == OutputFormat::Avif || format == OutputFormat::Smallest;
}

std::optional<OutputFormat> FormatOfFile(const std::string &path)
{
    return FormatOf(ReadPictureHeader(path));
}

std::optional<OutputFormat> FormatOf(const PictureHeader &header)
{
    using Format = PictureHeader::Format;
    if (!header.format)
        return std::nullopt;
    switch (*header.format) {
    case Format::Png:
        return OutputFormat::Png;
    case Format::Jpeg:
        return OutputFormat::Jpeg;
    case Format::Webp:
        return OutputFormat::Webp;
    case Format::Avif:
        return OutputFormat::Avif;
    case Format::Gif:
    case Format::Bmp:
    case Format::Tiff:
    // A HEIF source under SameAsSource therefore comes out of FormatFor as JPEG, while an AVIF
    // stays AVIF.
    case Format::Heif:
        break;
    }
    return std::nullopt;
}

OutputFormat FormatFor(OutputFormat chosen, const std::string &source)
{
    if (chosen != OutputFormat::SameAsSource)
        return chosen;
    return FormatOfFile(source).value_or(OutputFormat::Jpeg);
}

OutputFormat FormatFor(OutputFormat chosen, const PictureHeader &source)
{
    if (chosen != OutputFormat::SameAsSource)
        return chosen;
    return FormatOf(source).value_or(OutputFormat::Jpeg);
}

std::string WithExtensionOf(OutputFormat format, const std::string &path)
{
    std::filesystem::path named(path);
    const std::string extension = LowerText(named.extension().string());
    const bool own = extension == ".jpeg" || extension == ".jpe" ||
                     std::any_of(kOutputFormats.begin(), kOutputFormats.end(),
                                 [&](const OutputFormatRule &rule) {
                                     return extension == rule.extension;
                                 });
    const std::string_view wanted = RuleOf(format).extension;
    // "shot.v2" as PNG becomes "shot.v2.png", as ".v2" is part of the name.
    if (!own)
        return path + std::string(wanted);
    // "a.JPEG" becomes "a.jpg" even for JPEG itself.
    named.replace_extension(std::string(wanted));
    return named.string();
}
