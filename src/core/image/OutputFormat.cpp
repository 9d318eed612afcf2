#include "core/image/OutputFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/uFunctions.h"

const OutputFormatRule &RuleOf(OutputFormat format)
{
    for (const OutputFormatRule &rule : kOutputFormats)
        if (rule.format == format)
            return rule;
    return kOutputFormats.front();
}

std::optional<OutputFormat> FormatNamed(std::string_view name)
{
    const std::string lower = LowerText(name);
    if (lower == kSameFormatName)
        return OutputFormat::SameAsSource;
    for (const OutputFormatRule &rule : kOutputFormats)
        if (lower == rule.name)
            return rule.format;
    return std::nullopt;
}

bool KeepsTransparency(OutputFormat format)
{
    return format == OutputFormat::Png || format == OutputFormat::Webp ||
           format == OutputFormat::Avif;
}

std::optional<OutputFormat> FormatOfFile(const std::string &path)
{
    // Opening a pipe in a file's place would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::string head(64, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    const std::string_view text = head;
    if (text.starts_with("\x89PNG\r\n\x1a\n"))
        return OutputFormat::Png;
    if (text.starts_with("\xFF\xD8\xFF"))
        return OutputFormat::Jpeg;
    if (text.size() >= 12 && text.starts_with("RIFF") && text.substr(8, 4) == "WEBP")
        return OutputFormat::Webp;
    // A HEIF file whose file-type box names AVIF's brands: its major brand, or one of
    // those it is compatible with.
    if (text.size() >= 16 && text.substr(4, 4) == "ftyp") {
        std::size_t boxBytes = 0;
        for (int i = 0; i < 4; ++i)
            boxBytes = boxBytes << 8 | static_cast<unsigned char>(text[i]);
        const std::size_t end = std::min(text.size(), boxBytes);
        for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4)
            if (text.substr(at, 4) == "avif" || text.substr(at, 4) == "avis")
                return OutputFormat::Avif;
    }
    return std::nullopt;
}

OutputFormat FormatFor(OutputFormat chosen, const std::string &source)
{
    if (chosen != OutputFormat::SameAsSource)
        return chosen;
    return FormatOfFile(source).value_or(OutputFormat::Jpeg);
}
