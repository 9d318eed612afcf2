// What brevand-cli's options mean, and what its summary says, without running a batch.
#include "cli/CommandLine.h"

#include <tuple>

#include <CLI/CLI.hpp>

#include <gtest/gtest.h>

#include "cli/Report.h"
#include "core/image/SizeReport.h"

namespace {

CommandLine Parsed(const std::string &arguments)
{
    CLI::App app;
    CommandLine line;
    BindOptions(app, line);
    app.parse(arguments, false);
    return line;
}

} // namespace

TEST(CommandLine, OptionsMeanWhatTheFiltersDialogWouldBeSetTo)
{
    struct Case {
        const char *arguments;
        ConversionOptions expected;
    };
    const auto options = [](auto change) {
        ConversionOptions o;
        o.keepSmallerSource = true;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"-o out a.png", options([](ConversionOptions &) {})},
        {"--quality 80 --max-size 120 --width 640 --filter lanczos2sharp -o out a.png",
         options([](ConversionOptions &o) {
             o.quality = 80;
             o.limitFileSize = true;
             o.fileSizeLimitKb = 120;
             o.resizeWidth = true;
             o.imageWidth = 640;
             o.customFilter = true;
             o.filterName = "Lanczos2Sharp";
         })},
        {"--look VERY-CLOSE -o out a.png", options([](ConversionOptions &o) {
             o.chooseByLook = true;
             o.lookLevel = 1;
         })},
        {"--look close --max-size 1 -o out a.png", options([](ConversionOptions &o) {
             o.chooseByLook = true;
             o.lookLevel = 2;
             o.limitFileSize = true;
             o.fileSizeLimitKb = 1;
         })},
        {"--keep-details --keep-file-date --allow-larger -o out a.png",
         options([](ConversionOptions &o) {
             o.keepDetails = true;
             o.keepFileDate = true;
             o.keepSmallerSource = false;
         })},
        {"--format WebP -o out a.png",
         options([](ConversionOptions &o) { o.format = OutputFormat::Webp; })},
        {"--format same -o out a.png",
         options([](ConversionOptions &o) { o.format = OutputFormat::SameAsSource; })},
        {"--format jpeg --look close -o out a.png", options([](ConversionOptions &o) {
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format avif --look close -o out a.png", options([](ConversionOptions &o) {
             o.format = OutputFormat::Avif;
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format auto --look close -o out a.png", options([](ConversionOptions &o) {
             o.format = OutputFormat::Smallest;
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format Auto --formats png,WEBP --formats avif --look close -o out a.png",
         options([](ConversionOptions &o) {
             o.format = OutputFormat::Smallest;
             o.allowedFormats = SetOf(OutputFormat::Png) | SetOf(OutputFormat::Webp) |
                                SetOf(OutputFormat::Avif);
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
    };
    for (const Case &c : cases) {
        const CommandLine line = Parsed(c.arguments);
        EXPECT_EQ(ProblemOf(line), "") << c.arguments;
        const ConversionOptions o = OptionsOf(line);
        const ConversionOptions &e = c.expected;
        EXPECT_EQ(
            std::tie(o.changeQuality, o.quality, o.limitFileSize, o.fileSizeLimitKb, o.resizeWidth,
                     o.imageWidth, o.customFilter, o.filterName, o.chooseByLook, o.lookLevel,
                     o.keepDetails, o.keepFileDate, o.keepSmallerSource, o.format, o.allowedFormats),
            std::tie(e.changeQuality, e.quality, e.limitFileSize, e.fileSizeLimitKb, e.resizeWidth,
                     e.imageWidth, e.customFilter, e.filterName, e.chooseByLook, e.lookLevel,
                     e.keepDetails, e.keepFileDate, e.keepSmallerSource, e.format, e.allowedFormats))
            << c.arguments;
    }
}

TEST(CommandLine, OptionsThatCannotBeUsedAreTurnedDown)
{
    const std::pair<const char *, const char *> problems[] = {
        {"-o out", "SOURCE is required (or --files-from)"},
        {"-q -v -o out a.png", "--quiet and --verbose cannot go together"},
        {"--look close --quality 70 -o out a.png", "--look and --quality cannot go together"},
        {"--format auto -o out a.png",
         "--format auto chooses each image's format by how it looks: it needs --look"},
        {"--formats png --look close -o out a.png",
         "--formats names the formats that --format auto may choose; it needs --format auto"},
    };
    for (const auto &[arguments, problem] : problems)
        EXPECT_EQ(ProblemOf(Parsed(arguments)), problem) << arguments;
    // Out of the rules' ranges, or not a name on their lists.
    for (const char *arguments :
         {"--quality 0 -o out a.png", "--quality 101 -o out a.png", "--max-size 0 -o out a.png",
          "--width 6001 -o out a.png", "--filter Nearest -o out a.png", "--look near -o out a.png",
          "--format gif -o out a.png", "--format auto --look close --formats gif -o out a.png",
          "-j 0 -o out a.png", "a.png"})
        EXPECT_THROW(Parsed(arguments), CLI::ParseError) << arguments;
}

TEST(CommandLine, TheHelpTellsTheRulesOwnDefaultAndLevels)
{
    CLI::App app;
    CommandLine line;
    BindOptions(app, line);
    const std::string help = app.help();
    EXPECT_NE(help.find("(" + std::to_string(kQualityRule.initial) + " unless given)"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("indistinguishable, very-close or close"), std::string::npos) << help;
}

TEST(BatchSummary, CountsWhatCameOfEachImage)
{
    BatchTally tally;
    const auto converted = [](std::uintmax_t before, std::uintmax_t after, QualityBasis basis) {
        BatchResult result;
        result.outcome = BatchResult::Outcome::Done;
        result.conversion.outcome = ConversionResult::Outcome::Done;
        result.conversion.sourceBytes = before;
        result.conversion.outputBytes = after;
        result.conversion.basis = basis;
        return result;
    };
    tally.Add(converted(400000, 100000, QualityBasis::Look));
    BatchResult damaged = converted(100000, 150000, QualityBasis::SizeLimit);
    damaged.conversion.warnings.push_back(
        {ConversionWarning::Kind::DamagedPicture, "the source is damaged"});
    damaged.conversion.overLimit = true;
    tally.Add(damaged);
    BatchResult skipped;
    skipped.outcome = BatchResult::Outcome::Skipped;
    tally.Add(skipped);
    EXPECT_FALSE(tally.NothingFailed()); // a damaged source counts as a failure
    BatchPlan plan;
    plan.foldersNotEntered = 1;
    plan.otherFilesLeftOut = 2;
    plan.otherEntriesLeftOut = 3;
    EXPECT_EQ(SummaryText(tally, plan),
              "converted 2 (1 from a damaged source), skipped 1, failed 0; 1 larger than the "
              "source; 1 over the size limit; quality chosen by look for 1, by the size limit "
              "for 1; " +
                  DescribeSizeChange(500000, 250000, std::nullopt) +
                  "; 1 sub-folder not entered: use --recursive; 2 files that are not an image "
                  "left out; 3 pipes, sockets, devices or broken links left out\n");
}
