#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

namespace {

CLI::Range RangeOf(const NumberRule &rule)
{
    return CLI::Range(rule.minimum, rule.maximum);
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string> &names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

std::vector<std::string> LookNames()
{
    std::vector<std::string> names;
    for (const LookLevel &level : kLookLevels)
        names.emplace_back(level.name);
    return names;
}

std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (const OutputFormatRule &rule : kOutputFormats)
        names.emplace_back(rule.name);
    names.emplace_back(kSameFormatName);
    names.emplace_back(kSmallestFormatName);
    return names;
}

std::vector<std::string> WrittenFormatNames()
{
    std::vector<std::string> names;
    for (const OutputFormatRule &rule : kOutputFormats)
        names.emplace_back(rule.name);
    return names;
}

} // namespace

void BindOptions(CLI::App &app, CommandLine &line)
{
    const std::string initialQuality = std::to_string(kQualityRule.initial);
    app.add_option("SOURCE", line.sources, "An image file, or a folder of images");
    app.add_option("--files-from", line.filesFrom,
                   "Take the sources from this file, one a line (- for standard input)");
    app.add_flag("-0,--null", line.nulSeparated,
                 "The names of --files-from end with NUL, as find -print0 writes them");
    app.add_option("-o,--output", line.outputFolder, "The folder the output files go to")
        ->required();
    app.add_option("--format", line.format,
                   "What the outputs are written in: " + Alternatives(FormatNames()) +
                       " (same: the source's own where it is one of the four, else jpeg; "
                       "auto: each image's smallest file that looks right by --look); "
                       "jpeg unless given")
        ->transform(CLI::IsMember(FormatNames(), CLI::ignore_case));
    app.add_option("--formats", line.formats,
                   "The formats --format auto may choose among, separated by commas: " +
                       Alternatives(WrittenFormatNames()) + " (all unless given)")
        ->delimiter(',')
        ->transform(CLI::IsMember(WrittenFormatNames(), CLI::ignore_case));
    app.add_option("--quality", line.quality,
                   "The image quality (" + initialQuality + " unless given)")
        ->check(RangeOf(kQualityRule));
    app.add_option("--max-size", line.maxSizeKb, "Limit the image file size, in KB")
        ->check(RangeOf(kFileSizeLimitRule));
    app.add_option("--width", line.width, "Resize the image width, in pixels")
        ->check(RangeOf(kImageWidthRule));
    app.add_option("--filter", line.filter, "Use a custom conversion filter")
        ->transform(CLI::IsMember(
            std::vector<std::string>(kFilterNames.begin(), kFilterNames.end()), CLI::ignore_case));
    app.add_option("--look", line.look,
                   "Choose each image's quality by how it looks: " + Alternatives(LookNames()))
        ->transform(CLI::IsMember(LookNames(), CLI::ignore_case));
    app.add_option("-j,--jobs", line.jobs,
                   "Images converted at once (default: the cores this process may use)")
        ->check(CLI::Range(1, 1000000));
    app.add_flag("--keep-details", line.keepDetails,
                 "Keep the date taken, camera and copyright (never the location)");
    app.add_flag("--keep-file-date", line.keepFileDate,
                 "Give each output the modification time of its source");
    app.add_flag("--allow-larger", line.allowLarger,
                 "Write a JPEG source's result even where it is larger than the source");
    app.add_flag("-r,--recursive", line.recursive, "Take the sub-folders of a folder too");
    app.add_flag("--overwrite", line.overwrite, "Replace output files that exist");
    app.add_flag("--json", line.json,
                 "One JSON object per image on standard output, and a summary last");
    app.add_flag("-n,--dry-run", line.dryRun, "Show what would be converted, and write nothing");
    app.add_flag("-q,--quiet", line.quiet, "Tell only failures and warnings");
    app.add_flag("-v,--verbose", line.verbose, "Tell every image converted too");
    app.footer("The quality is " + initialQuality +
               " unless --quality says otherwise; every other option is off unless given, as "
               "in the Filters dialog.");
}

std::string ProblemOf(const CommandLine &line)
{
    if (line.sources.empty())
        return "SOURCE is required (or --files-from)";
    if (line.quiet && line.verbose)
        return "--quiet and --verbose cannot go together";
    if (line.look && line.quality)
        return "--look and --quality cannot go together";
    const std::optional<OutputFormat> format =
        line.format ? FormatNamed(*line.format) : std::nullopt;
    const bool smallest = format == OutputFormat::Smallest;
    if (smallest && !line.look)
        return "--format auto chooses each image's format by how it looks: it needs --look";
    if (!line.formats.empty() && !smallest)
        return "--formats names the formats that --format auto may choose; it needs --format "
               "auto";
    if (line.outputFolder.empty())
        return "--output: the folder's name is empty";
    return {};
}

ConversionOptions OptionsOf(const CommandLine &line)
{
    ConversionOptions options;
    options.changeQuality = true;
    options.quality = line.quality.value_or(kQualityRule.initial);
    options.limitFileSize = line.maxSizeKb.has_value();
    options.fileSizeLimitKb = line.maxSizeKb.value_or(kFileSizeLimitRule.initial);
    options.resizeWidth = line.width.has_value();
    options.imageWidth = line.width.value_or(kImageWidthRule.initial);
    options.customFilter = line.filter.has_value();
    if (line.filter)
        options.filterName = *line.filter;
    options.keepDetails = line.keepDetails;
    options.keepFileDate = line.keepFileDate;
    options.keepSmallerSource = !line.allowLarger;
    options.chooseByLook = line.look.has_value();
    if (line.format)
        options.format = FormatNamed(*line.format).value_or(OutputFormat::Jpeg);
    if (!line.formats.empty()) {
        options.allowedFormats = 0;
        for (const std::string &name : line.formats)
            if (const auto allowed = FormatNamed(name))
                options.allowedFormats |= SetOf(*allowed);
    }
    for (std::size_t level = 0; level < kLookLevels.size(); ++level)
        if (line.look && kLookLevels[level].name == *line.look)
            options.lookLevel = static_cast<int>(level);
    return options;
}
