/*
 * Defines the command's options, rejects combinations that contradict each other, and turns what
 * was given into the conversion options and output naming used for a run. BindOptions ties each
 * option to a field of one CommandLine, so parsing fills those fields and checks each value by
 * itself. ProblemOf then judges the values together, and OptionsOf and NamingOf translate them.
 * OptionsOf reports nothing and settles conflicts silently, so it belongs after ProblemOf has
 * returned an empty string. The option names offered, checked and looked up come from the same
 * tables, which keeps help, parsing and translation in step.
 */
#include "cli/CommandLine.h"

#include <optional>
#include <utility>

#include <CLI/CLI.hpp>

namespace {

// Both ends of the range are accepted, so a rule's minimum and maximum are themselves valid
// values.
CLI::Range RangeOf(const NumberRule &rule)
{
    return CLI::Range(rule.minimum, rule.maximum);
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string> &names)
{
    std::string text;
    // The first name is tested for before the last, so a single name gets no " or " in front.
    // Three names give "a, b or c", two give "a or b", and an empty list gives an empty text.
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

// Every name --format takes: the table's formats, then the two words that stand for a choice made
// per image rather than for one format.
std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (const OutputFormatRule &rule : kOutputFormats)
        names.emplace_back(rule.name);
    names.emplace_back(kSameFormatName);
    names.emplace_back(kSmallestFormatName);
    return names;
}

// Only the table's formats, for --formats: the two per-image words make no sense as members of the
// set that is chosen from.
std::vector<std::string> WrittenFormatNames()
{
    std::vector<std::string> names;
    for (const OutputFormatRule &rule : kOutputFormats)
        names.emplace_back(rule.name);
    return names;
}

// "1920x1080" as a box's width and height, each within its rule.
std::optional<std::pair<long long, long long>> BoxOf(const std::string &text)
{
    // The split is at the first x. For "1920x1080" that is index 4, leaving "1920" and "1080";
    // "10x20x30" leaves "20x30" as the height, which the digits test below refuses.
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string::npos || by == 0 || by + 1 == text.size())
        return std::nullopt;
    const auto number = [](const std::string &digits, const NumberRule &rule) {
        // Nine digits at most, leading zeros included, keep std::stoll from throwing on overflow.
        // Allowing digits alone also refuses signs and spaces, which std::stoll would otherwise
        // accept.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::optional<long long>();
        const long long value = std::stoll(digits);
        return value >= rule.minimum && value <= rule.maximum ? std::optional(value)
                                                              : std::optional<long long>();
    };
    const auto width = number(text.substr(0, by), kImageWidthRule);
    const auto height = number(text.substr(by + 1), kImageHeightRule);
    if (!width || !height)
        return std::nullopt;
    return std::pair(*width, *height);
}

// The resize options given, each by its mode.
std::vector<std::pair<ResizeMode, bool>> ResizesGiven(const CommandLine &line)
{
    // This order decides which mode ResizeModeOf picks and how ProblemOf lists the options in its
    // message. A new way of resizing has to be added here, or both will overlook it.
    return {{ResizeMode::Width, line.width.has_value()},
            {ResizeMode::Height, line.height.has_value()},
            {ResizeMode::LongEdge, line.longEdge.has_value()},
            {ResizeMode::ShortEdge, line.shortEdge.has_value()},
            {ResizeMode::Percent, line.percent.has_value()},
            {ResizeMode::Box, line.box.has_value()}};
}

// The first mode given, or nothing when no size was asked for. It is unambiguous only once
// ProblemOf has ruled out a second one.
std::optional<ResizeMode> ResizeModeOf(const CommandLine &line)
{
    for (const auto &[mode, given] : ResizesGiven(line))
        if (given)
            return mode;
    return std::nullopt;
}

} // namespace

// The options keep references to the fields of line, and the callback below refers to app as well,
// so both must outlive the parse.
void BindOptions(CLI::App &app, CommandLine &line)
{
    const std::string initialQuality = std::to_string(kQualityRule.initial);
    // Not marked as required, because --files-from may supply the names instead. ProblemOf looks
    // only at line.sources, so names read from that file must be added there before it is called.
    app.add_option("SOURCE", line.sources, "An image file, or a folder of images");
    app.add_option("--files-from", line.filesFrom,
                   "Take the sources from this file, one a line (- for standard input)");
    app.add_flag("-0,--null", line.nulSeparated,
                 "The names of --files-from end with NUL, as find -print0 writes them");
    app.add_option("-o,--output", line.outputFolder, "The folder the output files go to");
    app.add_flag("--beside-source", line.besideSource,
                 "Write each output in its source's own folder, instead of --output");
    app.add_option("--prefix", line.prefix, "Put this before each output's name");
    app.add_option("--suffix", line.suffix, "Put this after each output's name (\"-small\")");
    app.add_option("--name", line.namePattern,
                   "Name the outputs by a pattern: {name} the source's name, {date} the date "
                   "taken (else the file's date), {n} a counter; \"{name}-{date}-{n}\"");
    // Either names where the outputs go; one of them must.
    app.callback([&app, &line] {
        // Counts the option rather than testing the folder's name: --output "" passes here as
        // given, and ProblemOf answers it with a message of its own.
        if (!line.besideSource && app.count("--output") == 0)
            throw CLI::RequiredError("--output");
    });
    // The transform replaces what was typed with the list's own spelling, so the later lookups by
    // name need not care about case. The same holds for --formats, --filter and --look.
    app.add_option("--format", line.format,
                   "What the outputs are written in: " + Alternatives(FormatNames()) +
                       " (same: the source's own where it is one of the four, else jpeg; "
                       "auto: each image's smallest file that looks right by --look); "
                       "jpeg unless given")
        ->transform(CLI::IsMember(FormatNames(), CLI::ignore_case));
    // The text is split at the commas first, and each piece is then checked as a name of its own.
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
    app.add_option("--height", line.height, "Resize to this height, in pixels")
        ->check(RangeOf(kImageHeightRule));
    app.add_option("--long-edge", line.longEdge,
                   "Resize so that the longer edge, as the picture is seen, is this long")
        ->check(RangeOf(kEdgeLengthRule));
    app.add_option("--short-edge", line.shortEdge,
                   "Resize so that the shorter edge, as the picture is seen, is this long")
        ->check(RangeOf(kEdgeLengthRule));
    app.add_option("--percent", line.percent, "Resize to this percentage of the picture")
        ->check(RangeOf(kResizePercentRule));
    app.add_option("--resize", line.box, "Resize to fit within a box: WIDTHxHEIGHT (1920x1080)")
        ->check(
            [](const std::string &text) {
                // An empty string tells CLI11 that the value is valid; anything else is the error
                // shown. The option stays as text, and OptionsOf parses it again with the same
                // function.
                return BoxOf(text) ? std::string()
                                   : "not a box of WIDTHxHEIGHT, each 1 to " +
                                         std::to_string(kImageWidthRule.maximum) + ": " + text;
            },
            "WIDTHxHEIGHT");
    app.add_flag("--enlarge", line.enlarge,
                 "Enlarge a picture smaller than asked (--height, --long-edge, --short-edge, "
                 "--percent and --resize leave it at its size)");
    app.add_flag("--never-enlarge", line.neverEnlarge,
                 "Leave a picture smaller than --width asks at its size");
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

// Returns the first problem found, or an empty string when the options go together. The later
// checks build on the earlier ones.
std::string ProblemOf(const CommandLine &line)
{
    if (line.sources.empty())
        return "SOURCE is required (or --files-from)";
    if (line.quiet && line.verbose)
        return "--quiet and --verbose cannot go together";
    if (line.look && line.quality)
        return "--look and --quality cannot go together";
    // Without --format this stays empty, and an empty optional never equals Smallest, so the
    // checks below treat it as an ordinary format.
    const std::optional<OutputFormat> format =
        line.format ? FormatNamed(*line.format) : std::nullopt;
    const bool smallest = format == OutputFormat::Smallest;
    if (smallest && !line.look)
        return "--format auto chooses each image's format by how it looks: it needs --look";
    if (!line.formats.empty() && !smallest)
        return "--formats names the formats that --format auto may choose; it needs --format "
               "auto";
    std::vector<std::string> resizes;
    for (const auto &[mode, given] : ResizesGiven(line))
        if (given)
            resizes.push_back("--" + std::string(RuleOf(mode).option));
    // With --width and --percent both given, the message reads "--width or --percent: one way of
    // resizing at a time".
    if (resizes.size() > 1)
        return Alternatives(resizes) + ": one way of resizing at a time";
    if (line.enlarge && line.neverEnlarge)
        return "--enlarge and --never-enlarge cannot go together";
    if ((line.enlarge || line.neverEnlarge) && resizes.empty())
        return std::string(line.enlarge ? "--enlarge" : "--never-enlarge") +
               " tells how a picture is resized; it needs a size (--width, --long-edge, ...)";
    if (line.besideSource && !line.outputFolder.empty())
        return "--beside-source and --output cannot go together";
    if (!line.besideSource && line.outputFolder.empty())
        return "--output: the folder's name is empty";
    if (const std::string problem = NamingProblem(NamingOf(line)); !problem.empty())
        return problem;
    return {};
}

ConversionOptions OptionsOf(const CommandLine &line)
{
    ConversionOptions options;
    options.changeQuality = true;
    options.quality = line.quality.value_or(kQualityRule.initial);
    // A limit is a switch and a value. When the option is absent the switch is off and the value
    // is the rule's initial one, so the field still holds a number within its range.
    options.limitFileSize = line.maxSizeKb.has_value();
    options.fileSizeLimitKb = line.maxSizeKb.value_or(kFileSizeLimitRule.initial);
    const std::optional<ResizeMode> mode = ResizeModeOf(line);
    options.resizeWidth = mode.has_value();
    options.resizeMode = mode.value_or(ResizeMode::Width);
    options.imageWidth = line.width.value_or(kImageWidthRule.initial);
    options.imageHeight = line.height.value_or(kImageHeightRule.initial);
    // Both edge options share this one field; resizeMode tells which edge the length is meant for.
    options.edgeLength =
        line.longEdge ? *line.longEdge : line.shortEdge.value_or(kEdgeLengthRule.initial);
    options.resizePercent = line.percent.value_or(kResizePercentRule.initial);
    // A box reuses the width and height fields, replacing the initial values set just above.
    if (const auto box = line.box ? BoxOf(*line.box) : std::nullopt) {
        options.imageWidth = box->first;
        options.imageHeight = box->second;
    }
    // A mode's own rule applies unless a flag overrides it. Where the rule says never to enlarge,
    // --height 800 gives true and adding --enlarge gives false; where it does not, as the help
    // tells of --width, only --never-enlarge gives true.
    options.neverEnlarge =
        line.neverEnlarge || (RuleOf(options.resizeMode).neverEnlarges && !line.enlarge);
    options.customFilter = line.filter.has_value();
    if (line.filter)
        options.filterName = *line.filter;
    options.keepDetails = line.keepDetails;
    options.keepFileDate = line.keepFileDate;
    // The option is worded the other way round from the field: keeping the smaller source is the
    // default, and --allow-larger turns it off.
    options.keepSmallerSource = !line.allowLarger;
    options.chooseByLook = line.look.has_value();
    if (line.format)
        options.format = FormatNamed(*line.format).value_or(OutputFormat::Jpeg);
    if (!line.formats.empty()) {
        // Starts from an empty set so that the names given replace the default instead of adding
        // to it. A name given twice sets the same bits again and changes nothing.
        options.allowedFormats = 0;
        for (const std::string &name : line.formats)
            if (const auto allowed = FormatNamed(name))
                options.allowedFormats |= SetOf(*allowed);
    }
    // The level is stored as its position in kLookLevels, so the table's order matters. The
    // comparison is exact, which works because parsing has already put the name in the table's
    // spelling.
    for (std::size_t level = 0; level < kLookLevels.size(); ++level)
        if (line.look && kLookLevels[level].name == *line.look)
            options.lookLevel = static_cast<int>(level);
    return options;
}

// ProblemOf checks the naming through this same function, so what it accepted is what a run gets.
// The output folder is not part of it.
OutputNaming NamingOf(const CommandLine &line)
{
    OutputNaming naming;
    naming.prefix = line.prefix;
    naming.suffix = line.suffix;
    naming.pattern = line.namePattern;
    naming.besideSource = line.besideSource;
    return naming;
}
