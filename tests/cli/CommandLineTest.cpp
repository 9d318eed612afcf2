// What brevand-cli's options mean, and what its summary says, without running a batch.
#include "cli/CommandLine.h"

#include <tuple>

#include <CLI/CLI.hpp>

#include <gtest/gtest.h>

#include "cli/Report.h"
#include "core/image/Resize.h"
#include "core/image/SizeReport.h"

namespace {

// Splits the text at its spaces and binds it as the program would, but runs nothing. Throws
// CLI::ParseError when the parser itself refuses a value; contradictions between options pass
// through here and are left to ProblemOf.
CommandLine Parsed(const std::string &arguments)
{
    CLI::App app;
    CommandLine line;
    BindOptions(app, line);
    // The false says that the text does not begin with a program name, so its first word is
    // already an argument.
    app.parse(arguments, false);
    return line;
}

} // namespace

// Compares the options a command line yields, field by field, with those written out by hand. The
// resize mode and neverEnlarge are not among the fields compared; the test of the ways of resizing
// covers them.
TEST(CommandLine, OptionsMeanWhatTheFiltersDialogWouldBeSetTo)
{
    struct Case {
        const char *arguments;
        ConversionOptions expected;
    };
    // Expected options start from the defaults with keepSmallerSource on, which is what the
    // command line gives unless --allow-larger is present. Each case then names only what its
    // arguments change.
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
             // The argument is written lanczos2sharp: case is ignored on input, but the option
             // carries the list's own spelling.
             o.filterName = "Lanczos2Sharp";
         })},
        {"--look VERY-CLOSE -o out a.png", options([](ConversionOptions &o) {
             o.chooseByLook = true;
             // Level names ignore case too. Here very-close gives 1, and close in the cases below
             // gives 2.
             o.lookLevel = 1;
         })},
        {"--look close --max-size 1 -o out a.png", options([](ConversionOptions &o) {
             o.chooseByLook = true;
             o.lookLevel = 2;
             // A look and a size limit may be combined, unlike a look and a quality; 1 KB is
             // accepted where 0 is refused further down.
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
             // No format is set here although the arguments name one: jpeg is expected to equal
             // the default format.
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format avif --look close -o out a.png", options([](ConversionOptions &o) {
             o.format = OutputFormat::Avif;
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format auto --look close -o out a.png", options([](ConversionOptions &o) {
             // The word auto stands for Smallest. Without --formats the set of allowed formats is
             // expected to stay at its default.
             o.format = OutputFormat::Smallest;
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
        {"--format Auto --formats png,WEBP --formats avif --look close -o out a.png",
         options([](ConversionOptions &o) {
             o.format = OutputFormat::Smallest;
             // A comma list and a repeated --formats add up: png and WEBP from the first, avif
             // from the second, give a set of three.
             o.allowedFormats =
                 SetOf(OutputFormat::Png) | SetOf(OutputFormat::Webp) | SetOf(OutputFormat::Avif);
             o.chooseByLook = true;
             o.lookLevel = 2;
         })},
    };
    for (const Case &c : cases) {
        const CommandLine line = Parsed(c.arguments);
        // An empty text means that the options can be used together.
        EXPECT_EQ(ProblemOf(line), "") << c.arguments;
        const ConversionOptions o = OptionsOf(line);
        const ConversionOptions &e = c.expected;
        // Ties of references compare all fields at once. A failure does not name the field, so the
        // arguments are printed to find the case.
        EXPECT_EQ(std::tie(o.changeQuality, o.quality, o.limitFileSize, o.fileSizeLimitKb,
                           o.resizeWidth, o.imageWidth, o.customFilter, o.filterName,
                           o.chooseByLook, o.lookLevel, o.keepDetails, o.keepFileDate,
                           o.keepSmallerSource, o.format, o.allowedFormats),
                  std::tie(e.changeQuality, e.quality, e.limitFileSize, e.fileSizeLimitKb,
                           e.resizeWidth, e.imageWidth, e.customFilter, e.filterName,
                           e.chooseByLook, e.lookLevel, e.keepDetails, e.keepFileDate,
                           e.keepSmallerSource, e.format, e.allowedFormats))
            << c.arguments;
    }
}

// Refusal comes in two ways. Options that are valid alone but contradict or lack each other parse,
// and ProblemOf returns a sentence; a value out of range or an unknown name makes the parser
// throw. A lone a.png, with no output named, belongs to the second kind.
TEST(CommandLine, OptionsThatCannotBeUsedAreTurnedDown)
{
    // The sentences are compared whole, so rewording a message means changing it here as well.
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

// Only --width enlarges unless told not to; the other ways enlarge only with --enlarge. Each row
// checks the mode, that flag and the geometry text built from both.
TEST(CommandLine, EachWayOfResizingMeansItsModeAndItsWordOnEnlarging)
{
    struct Case {
        const char *arguments;
        ResizeMode mode;
        bool neverEnlarge;
        const char *geometry;
    };
    // A never-enlarge row ends in > except for percentages, where the number alone decides: 50 can
    // only shrink and gives "50%", while 150 gives an empty geometry, so no resizing, until
    // --enlarge turns it into "150%". A height is written after an x, an edge length is given for
    // both sides, and the short edge adds ^. The box size takes a capital X as well.
    const Case cases[] = {
        {"--width 640", ResizeMode::Width, false, "640"},
        {"--width 640 --never-enlarge", ResizeMode::Width, true, "640>"},
        {"--height 480", ResizeMode::Height, true, "x480>"},
        {"--long-edge 2048", ResizeMode::LongEdge, true, "2048x2048>"},
        {"--long-edge 2048 --enlarge", ResizeMode::LongEdge, false, "2048x2048"},
        {"--short-edge 1080", ResizeMode::ShortEdge, true, "1080x1080^>"},
        {"--percent 50", ResizeMode::Percent, true, "50%"},
        {"--percent 150", ResizeMode::Percent, true, ""},
        {"--percent 150 --enlarge", ResizeMode::Percent, false, "150%"},
        {"--resize 1920x1080", ResizeMode::Box, true, "1920x1080>"},
        {"--resize 1920X1080 --enlarge", ResizeMode::Box, false, "1920x1080"},
    };
    for (const Case &c : cases) {
        // The rows hold only the resizing; the output and source that a usable command line needs
        // are added here.
        const CommandLine line = Parsed(std::string(c.arguments) + " -o out a.png");
        EXPECT_EQ(ProblemOf(line), "") << c.arguments;
        const ConversionOptions options = OptionsOf(line);
        // Expected for every mode, not just for widths: the flag says that there is resizing at
        // all, and resizeMode says which.
        EXPECT_TRUE(options.resizeWidth) << c.arguments;
        EXPECT_EQ(options.resizeMode, c.mode) << c.arguments;
        EXPECT_EQ(options.neverEnlarge, c.neverEnlarge) << c.arguments;
        EXPECT_EQ(ResizeGeometry(options), c.geometry) << c.arguments;
    }
    // With no size given the flag is off and the geometry is empty, the same text that a 150
    // percent row gives with its flag on.
    const ConversionOptions none = OptionsOf(Parsed("-o out a.png"));
    EXPECT_FALSE(none.resizeWidth);
    EXPECT_EQ(ResizeGeometry(none), "");
}

// Covers resizing options and output naming, again split between sentences from ProblemOf and
// refusals by the parser.
TEST(CommandLine, ResizingTwiceOrByWhatIsNoSizeIsTurnedDown)
{
    // The message lists the options that clash: two are joined by "or", three by a comma and "or".
    // Both enlarging words need a size to act on. In a name's pattern or suffix a slash is
    // refused, as is a field other than {name}, {date} and {n}.
    const std::pair<const char *, const char *> problems[] = {
        {"--width 640 --long-edge 2048 -o out a.png",
         "--width or --long-edge: one way of resizing at a time"},
        {"--height 10 --percent 5 --resize 3x4 -o out a.png",
         "--height, --percent or --resize: one way of resizing at a time"},
        {"--long-edge 9 --short-edge 9 -o out a.png",
         "--long-edge or --short-edge: one way of resizing at a time"},
        {"--long-edge 9 --enlarge --never-enlarge -o out a.png",
         "--enlarge and --never-enlarge cannot go together"},
        {"--enlarge -o out a.png",
         "--enlarge tells how a picture is resized; it needs a size (--width, --long-edge, ...)"},
        {"--never-enlarge -o out a.png", "--never-enlarge tells how a picture is resized; it "
                                         "needs a size (--width, --long-edge, ...)"},
        {"--beside-source -o out a.png", "--beside-source and --output cannot go together"},
        {"--name ../{name} -o out a.png",
         "the name's pattern holds a /: every name stays inside its folder"},
        {"--suffix /x -o out a.png",
         "the name's suffix holds a /: every name stays inside its folder"},
        {"--name {name}-{when} -o out a.png",
         "the name's pattern has {when}, which is no field: fields are {name}, {date} and {n}"},
    };
    for (const auto &[arguments, problem] : problems)
        EXPECT_EQ(ProblemOf(Parsed(arguments)), problem) << arguments;
    // These values fail on their own: zero, one past a limit (6001 for a height, 12001 for an
    // edge, 1001 percent), or a word for a number. A box needs exactly two sides, and each is
    // checked, so 10x6001 fails by its second. The last entry gives neither an output folder nor
    // --beside-source.
    for (const char *arguments :
         {"--height 0 -o out a.png", "--height 6001 -o out a.png", "--long-edge 0 -o out a.png",
          "--short-edge 12001 -o out a.png", "--percent 0 -o out a.png",
          "--percent 1001 -o out a.png", "--percent half -o out a.png",
          "--resize 1920 -o out a.png", "--resize 1920x -o out a.png",
          "--resize x1080 -o out a.png", "--resize 0x10 -o out a.png",
          "--resize 10x6001 -o out a.png", "--resize 1920x1080x3 -o out a.png",
          "--resize -5x4 -o out a.png", "--prefix x a.png"})
        EXPECT_THROW(Parsed(arguments), CLI::ParseError) << arguments;
    // Beside its source, an output needs no output folder.
    const CommandLine beside = Parsed("--beside-source --suffix -small a.png");
    EXPECT_EQ(ProblemOf(beside), "");
    EXPECT_TRUE(NamingOf(beside).besideSource);
    // The value begins with a dash and must still be read as the suffix, not as another option.
    EXPECT_EQ(NamingOf(beside).suffix, "-small");
}

// Builds the help without parsing anything, since binding the options is enough to produce it.
TEST(CommandLine, TheHelpTellsTheRulesOwnDefaultAndLevels)
{
    CLI::App app;
    CommandLine line;
    BindOptions(app, line);
    const std::string help = app.help();
    // The number is taken from the rule itself, so a default changed there but not in the help
    // fails here; an initial value of 85, say, would need "(85 unless given)".
    EXPECT_NE(help.find("(" + std::to_string(kQualityRule.initial) + " unless given)"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("indistinguishable, very-close or close"), std::string::npos) << help;
}

// Feeds three results and a plan into the summary and compares the complete text, so a count in
// the wrong place shows up.
TEST(BatchSummary, CountsWhatCameOfEachImage)
{
    BatchTally tally;
    // Sets the outcome twice, once for the batch's result and once for the conversion inside it,
    // so both say Done.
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
    // One result that raises several counts: it grew by 50000 bytes, its source is damaged, it is
    // over the limit, and its quality came from the size limit.
    BatchResult damaged = converted(100000, 150000, QualityBasis::SizeLimit);
    damaged.conversion.warnings.push_back(
        {ConversionWarning::Kind::DamagedPicture, "the source is damaged"});
    damaged.conversion.overLimit = true;
    tally.Add(damaged);
    // Carries no sizes, so it raises the skipped count and leaves the byte totals alone.
    BatchResult skipped;
    skipped.outcome = BatchResult::Outcome::Skipped;
    tally.Add(skipped);
    EXPECT_FALSE(tally.NothingFailed()); // a damaged source counts as a failure
    // What was left out comes from the plan, not from the tally. The counts 1, 2 and 3 differ so
    // that two of them swapped would be noticed.
    BatchPlan plan;
    plan.foldersNotEntered = 1;
    plan.otherFilesLeftOut = 2;
    plan.otherEntriesLeftOut = 3;
    // The totals are 400000 + 100000 = 500000 bytes before and 100000 + 150000 = 250000 after. The
    // damaged image is among the 2 converted, and "failed" stays 0 even though NothingFailed is
    // false. The size change is worded by DescribeSizeChange itself, so this test does not depend
    // on its phrasing.
    EXPECT_EQ(SummaryText(tally, plan),
              "converted 2 (1 from a damaged source), skipped 1, failed 0; 1 larger than the "
              "source; 1 over the size limit; quality chosen by look for 1, by the size limit "
              "for 1; " +
                  DescribeSizeChange(500000, 250000, std::nullopt) +
                  "; 1 sub-folder not entered: use --recursive; 2 files that are not an image "
                  "left out; 3 pipes, sockets, devices or broken links left out\n");
}
