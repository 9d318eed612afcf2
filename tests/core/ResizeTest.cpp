// Each way of resizing, as the converter does it: the size that comes out, read back.
#include "core/image/Resize.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "support/TestSupport.h"

namespace {

// One row's request, filled as an aggregate: {M::Width, 100} leaves second at 0 and enlarge at
// false. The member order matters to the tables below, as a row that wants enlarge must also give
// second, as in {M::LongEdge, 600, 0, true}.
struct Ask {
    ResizeMode mode;
    long long first;      // the width, height, edge or percentage; a box's width
    long long second = 0; // a box's height
    bool enlarge = false; // --enlarge: a smaller picture is made the size asked
};

// Turns an Ask into the converter's options by filling only the size fields that its mode uses.
// The other size fields keep their defaults.
ConversionOptions OptionsFor(const Ask &ask)
{
    ConversionOptions options;
    options.resizeWidth = true;
    options.resizeMode = ask.mode;
    // The mode's own rule decides, and enlarge can only lift it. LongEdge 600 leaves a 300x200
    // picture alone, while the same ask with enlarge set gives 600x400. Where the rule already
    // lets a mode enlarge, the flag changes nothing.
    options.neverEnlarge = RuleOf(ask.mode).neverEnlarges && !ask.enlarge;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a mode is added. Without a case of its own, a new mode would run with default
    // sizes.
    switch (ask.mode) {
    case ResizeMode::Width:
        options.imageWidth = ask.first;
        break;
    case ResizeMode::Height:
        options.imageHeight = ask.first;
        break;
    // Both edges share one field; resizeMode alone says which side it measures.
    case ResizeMode::LongEdge:
    case ResizeMode::ShortEdge:
        options.edgeLength = ask.first;
        break;
    case ResizeMode::Percent:
        options.resizePercent = ask.first;
        break;
    // The only mode that uses second: a box needs both sides.
    case ResizeMode::Box:
        options.imageWidth = ask.first;
        options.imageHeight = ask.second;
        break;
    }
    return options;
}

// Gives outcomes as words, so that a failed comparison prints "resized" against "enlarged" and not
// two numbers. NotEnlarged leaves the switch for the last return, which gives every path a value.
const char *OutcomeName(ResizeOutcome outcome)
{
    switch (outcome) {
    case ResizeOutcome::NotAsked:
        return "not asked";
    case ResizeOutcome::Resized:
        return "resized";
    case ResizeOutcome::Enlarged:
        return "enlarged";
    case ResizeOutcome::NotEnlarged:
        break;
    }
    return "not enlarged";
}

} // namespace

// Runs real conversions from a table and checks each result twice: the size read back from the
// file written, and the size, outcome and mode that the result reports.
TEST(Resize, EachWayGivesTheSizeAskedForLandscapePortraitAndSquare)
{
    TempFolder folder;
    // Sides of 3:2, 2:3 and 1:1, so that a mix-up of width and height shows in the first two.
    // Landscape at width 100 also tests rounding: 200 * 100 / 300 is 66.67, expected as 67.
    const std::pair<const char *, const char *> sources[] = {
        {"landscape.png", "300x200"}, {"portrait.png", "200x300"}, {"square.png", "250x250"}};
    for (const auto &[name, size] : sources)
        MakeImage(folder / name, {"-size", size, "gradient:red-blue"});
    using M = ResizeMode;
    using O = ResizeOutcome;
    struct Case {
        const char *source;
        Ask ask;
        const char *expected; // the output's size as read back
        ResizeOutcome outcome;
    };
    // For a box the smaller of the two scales wins. Landscape in 120x90 could scale by 120/300 =
    // 0.4 or 90/200 = 0.45, and 0.4 gives 120x80. In 400x150 the height decides: 150/200 = 0.75
    // gives 225x150.
    const Case cases[] = {
        // Larger than asked: made smaller, each way by its own measure.
        {"landscape.png", {M::Width, 100}, "100x67", O::Resized},
        {"portrait.png", {M::Width, 100}, "100x150", O::Resized},
        {"square.png", {M::Width, 100}, "100x100", O::Resized},
        {"landscape.png", {M::Height, 100}, "150x100", O::Resized},
        {"portrait.png", {M::Height, 100}, "67x100", O::Resized},
        {"square.png", {M::Height, 100}, "100x100", O::Resized},
        {"landscape.png", {M::LongEdge, 100}, "100x67", O::Resized},
        {"portrait.png", {M::LongEdge, 100}, "67x100", O::Resized},
        {"square.png", {M::LongEdge, 100}, "100x100", O::Resized},
        {"landscape.png", {M::ShortEdge, 100}, "150x100", O::Resized},
        {"portrait.png", {M::ShortEdge, 100}, "100x150", O::Resized},
        {"square.png", {M::ShortEdge, 100}, "100x100", O::Resized},
        {"landscape.png", {M::Percent, 50}, "150x100", O::Resized},
        {"portrait.png", {M::Percent, 50}, "100x150", O::Resized},
        {"square.png", {M::Percent, 50}, "125x125", O::Resized},
        {"landscape.png", {M::Box, 120, 90}, "120x80", O::Resized},
        {"portrait.png", {M::Box, 120, 90}, "60x90", O::Resized},
        {"square.png", {M::Box, 120, 90}, "90x90", O::Resized},
        // Wider than the box alone, not taller: it still fits within it.
        {"landscape.png", {M::Box, 400, 150}, "225x150", O::Resized},
        // Smaller than asked: the width enlarges, as it always has; the others leave it.
        {"landscape.png", {M::Width, 600}, "600x400", O::Enlarged},
        {"portrait.png", {M::Width, 600}, "600x900", O::Enlarged},
        {"square.png", {M::Width, 600}, "600x600", O::Enlarged},
        {"landscape.png", {M::Height, 600}, "300x200", O::NotEnlarged},
        {"portrait.png", {M::Height, 600}, "200x300", O::NotEnlarged},
        {"square.png", {M::Height, 600}, "250x250", O::NotEnlarged},
        {"landscape.png", {M::LongEdge, 600}, "300x200", O::NotEnlarged},
        {"portrait.png", {M::LongEdge, 600}, "200x300", O::NotEnlarged},
        {"square.png", {M::LongEdge, 600}, "250x250", O::NotEnlarged},
        {"landscape.png", {M::ShortEdge, 600}, "300x200", O::NotEnlarged},
        {"portrait.png", {M::ShortEdge, 600}, "200x300", O::NotEnlarged},
        {"square.png", {M::ShortEdge, 600}, "250x250", O::NotEnlarged},
        {"landscape.png", {M::Percent, 200}, "300x200", O::NotEnlarged},
        {"portrait.png", {M::Percent, 200}, "200x300", O::NotEnlarged},
        {"square.png", {M::Percent, 200}, "250x250", O::NotEnlarged},
        {"landscape.png", {M::Box, 600, 500}, "300x200", O::NotEnlarged},
        {"portrait.png", {M::Box, 600, 500}, "200x300", O::NotEnlarged},
        {"square.png", {M::Box, 600, 500}, "250x250", O::NotEnlarged},
        // Told to enlarge, they do.
        {"landscape.png", {M::LongEdge, 600, 0, true}, "600x400", O::Enlarged},
        {"portrait.png", {M::ShortEdge, 400, 0, true}, "400x600", O::Enlarged},
        {"portrait.png", {M::Percent, 200, 0, true}, "400x600", O::Enlarged},
        {"landscape.png", {M::Box, 600, 500, true}, "600x400", O::Enlarged},
        {"square.png", {M::Height, 300, 0, true}, "300x300", O::Enlarged},
    };
    // Numbers the outputs, so that each case reads back its own file and not one left by an
    // earlier case.
    int i = 0;
    for (const Case &c : cases) {
        const std::string output = folder / ("out" + std::to_string(i++) + ".jpg");
        // Labels a failure with the picture, the mode's option and the first number. A box's
        // height is not in it.
        const std::string name = std::string(c.source) + " by " +
                                 std::string(RuleOf(c.ask.mode).option) + " " +
                                 std::to_string(c.ask.first);
        const ConversionOptions options = OptionsFor(c.ask);
        const ConversionResult result =
            ConvertImage(folder / c.source, output, options, RealConverterFolder());
        // Without a written file there is nothing to read back, so a failed conversion ends the
        // whole test here, with its reason.
        ASSERT_TRUE(result.Optimized()) << name << ": " << result.reason;
        EXPECT_EQ(Identify(output, "%wx%h"), c.expected) << name;
        // Compares the characters; EXPECT_EQ on two const char pointers would compare addresses.
        EXPECT_STREQ(OutcomeName(result.resize.outcome), OutcomeName(c.outcome)) << name;
        // The reported size is held to the same text as the file's, so the report and the picture
        // cannot drift apart.
        EXPECT_EQ(std::to_string(result.resize.picture.width) + "x" +
                      std::to_string(result.resize.picture.height),
                  c.expected)
            << name;
        EXPECT_EQ(result.resize.mode, c.ask.mode) << name;
    }
}

// A phone holds the camera sideways and writes the turn in its EXIF: the long edge is the
// one the eye sees as long, once the picture is upright.
TEST(Resize, AnEdgeIsThatOfThePictureAsItIsSeen)
{
    TempFolder folder;
    // 400 × 300 as stored, turned a quarter by its orientation: seen 300 × 400.
    MakeImage(folder / "plain.jpg", {"-size", "400x300", "gradient:red-blue", "-quality", "95"});
    // Adds orientation 6 to the JPEG's bytes; the pixels stay stored as 400x300.
    WriteFile(folder / "phone.jpg", WithOrientation(ReadFile(folder / "plain.jpg"), 6));
    // Confirms the premise first. Were the tag missing, LongEdge 200 would give 200x150, and the
    // failure would seem to lie in the resizing.
    ASSERT_EQ(Identify(folder / "phone.jpg", "%[orientation] %wx%h"), "RightTop 400x300");
    using M = ResizeMode;
    // Expected sizes are worked from the upright 300x400. Height 100 scales by 100/400 to 75x100;
    // measured on the stored sides it would give 133x100. The box of 200x100 is also bound by its
    // height, hence the same 75x100.
    const std::pair<Ask, const char *> cases[] = {
        {{M::LongEdge, 200}, "150x200"},
        {{M::ShortEdge, 150}, "150x200"},
        {{M::Height, 100}, "75x100"},
        {{M::Width, 150}, "150x200"},
        {{M::Box, 200, 100}, "75x100"},
        {{M::LongEdge, 1000}, "300x400"}, // never enlarged, yet upright
    };
    int i = 0;
    for (const auto &[ask, expected] : cases) {
        const std::string output = folder / ("out" + std::to_string(i++) + ".jpg");
        const ConversionResult result =
            ConvertImage(folder / "phone.jpg", output, OptionsFor(ask), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(Identify(output, "%wx%h"), expected) << RuleOf(ask.mode).option;
    }
}

// What a user who touches nothing gets, and what the width gives, stay as they were.
TEST(Resize, TheWidthAloneIsGivenAsBeforeAndNoResizeGivesNone)
{
    // Untouched options must give an empty geometry, which stands for no resize.
    ConversionOptions options;
    EXPECT_EQ(ResizeGeometry(options), "");
    // Switching the resize on and nothing else pins two defaults at once: the mode is the width,
    // and the width is 800.
    options.resizeWidth = true;
    EXPECT_EQ(ResizeGeometry(options), "800");
    const auto arguments = BuildConverterArguments("in", options);
    const auto resize = std::find(arguments.begin(), arguments.end(), "-resize");
    // Must hold before the next line reads the argument after "-resize".
    ASSERT_NE(resize, arguments.end());
    EXPECT_EQ(*(resize + 1), "800");
    // The filter still comes first, for every way.
    options.customFilter = true;
    // Walks the rule table itself, so a mode added there is covered without a change here. Sizes
    // stay at their defaults, since only the order of the arguments is checked.
    for (const ResizeModeRule &rule : kResizeModes) {
        options.resizeMode = rule.mode;
        options.neverEnlarge = rule.neverEnlarges;
        const auto each = BuildConverterArguments("in", options);
        const auto filter = std::find(each.begin(), each.end(), "-filter");
        const auto resized = std::find(each.begin(), each.end(), "-resize");
        ASSERT_NE(resized, each.end()) << rule.option;
        // The converter applies a setting such as -filter to the operations after it, so placed
        // behind -resize it would not affect the resize. A missing -filter fails here too: find
        // then returns the end, which is not before resized.
        EXPECT_LT(filter, resized) << rule.option;
    }
}
