// "Smallest that looks right": the format each kind of picture gets, what it is allowed,
// its look and its name, through the real converter and each format's library.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/Batch.h"
#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/OutputFormat.h"
#include "core/image/SmallestFormat.h"
#include "core/image/formats/FormatDecoders.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kPhoto =
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";

ConversionOptions Smallest(int level = 1, FormatSet allowed = kAllFormats)
{
    ConversionOptions options;
    options.format = OutputFormat::Smallest;
    options.chooseByLook = true;
    options.lookLevel = level;
    options.allowedFormats = allowed;
    return options;
}

struct Picture {
    const char *name;
    std::vector<std::string> drawing;
    std::vector<OutputFormat> expected; // the formats it may come out in
    bool transparent;
};

// A photo, a chart as a screenshot shows it, an icon with soft edges of transparency, and
// a smooth gradient.
std::vector<Picture> Pictures()
{
    return {
        {"photo.png",
         {kPhoto, "-crop", "320x240+100+100", "+repage"},
         {OutputFormat::Avif, OutputFormat::Webp, OutputFormat::Jpeg},
         false},
        {"chart.png",
         {"-size", "320x200", "xc:white", "-fill", "#3366cc", "-draw", "rectangle 30,60 120,180",
          "-fill", "#cc3333", "-draw", "rectangle 160,100 250,180", "-fill", "black",
          "-pointsize", "18", "-annotate", "+30,30", "Sales by quarter"},
         {OutputFormat::Png, OutputFormat::Webp},
         false},
        {"icon.png",
         {"-size", "96x96", "xc:none", "-fill", "#2a7fff", "-draw", "circle 48,48 48,8", "-fill",
          "white", "-draw", "rectangle 36,30 60,66"},
         {OutputFormat::Png, OutputFormat::Webp, OutputFormat::Avif},
         true},
        {"gradient.png",
         {"-size", "300x200", "gradient:#204080-#e0c040"},
         {OutputFormat::Png, OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jpeg},
         false},
    };
}

// The converter's pixels with their opacity, as a conversion that keeps it gets them.
PixelImage ConverterPixelsFor(const std::string &source)
{
    ConversionOptions options;
    options.format = OutputFormat::Png;
    ConverterRun run = RunConverter(ConverterRequest(RealConverterFolder(), source, options));
    auto image = ReadConvertedImage(std::move(run.output));
    return image ? std::move(image->pixels) : PixelImage{};
}

} // namespace

TEST(SmallestFormat, EachPictureGetsAFormatThatSuitsItAndMeetsTheLevel)
{
    TempFolder folder;
    for (const Picture &picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const std::string source = folder / picture.name;
        MakeImage(source, picture.drawing);
        const std::string asked = folder / (std::string(picture.name) + ".jpg");
        const ConversionResult result =
            ConvertImage(source, asked, Smallest(), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_NE(std::find(picture.expected.begin(), picture.expected.end(), result.format),
                  picture.expected.end())
            << RuleOf(result.format).name;
        // The name follows the format, and nothing is left at the name asked for.
        EXPECT_EQ(result.output, WithExtensionOf(result.format, fs::absolute(asked).string()));
        EXPECT_EQ(FormatOfFile(result.output), result.format);
        EXPECT_TRUE(result.format == OutputFormat::Jpeg || !fs::exists(asked));
        EXPECT_EQ(result.basis, QualityBasis::Look);
        const LookLevel &level = kLookLevels[1];
        ASSERT_TRUE(result.distance && result.score);
        EXPECT_LE(*result.distance, level.threshold);
        EXPECT_GE(*result.score, level.leastScore);

        const auto decoded = DecodeFile(result.format, ReadFile(result.output));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->channels == 2 || decoded->channels == 4, picture.transparent);
        // Never larger than the JPEG the look alone would choose.
        if (!picture.transparent) {
            ConversionOptions jpeg = Smallest();
            jpeg.format = OutputFormat::Jpeg;
            const ConversionResult alone =
                ConvertImage(source, folder / "alone.jpg", jpeg, RealConverterFolder());
            ASSERT_TRUE(alone.Optimized()) << alone.reason;
            EXPECT_LE(result.outputBytes, alone.outputBytes);
        }
        // A lossless file holds the converter's pixels exactly.
        if (result.format == OutputFormat::Png)
            EXPECT_EQ(decoded->samples, ConverterPixels(source).pixels.samples);
    }
}

// The edges of what shows are judged on black as well as on white: a lossy opacity that
// looks right on a page may not on a dark one.
TEST(SmallestFormat, ATransparentPictureLooksRightOnBlackAsOnWhite)
{
    TempFolder folder;
    const std::string icon = folder / "icon.png";
    MakeImage(icon, {kPhoto, "-crop", "160x160+120+80", "+repage", "(", "-size", "160x160",
                     "radial-gradient:white-black", ")", "-alpha", "off", "-compose",
                     "copy_opacity", "-composite"});
    const ConversionResult result =
        ConvertImage(icon, folder / "icon.out", Smallest(0), RealConverterFolder());
    ASSERT_TRUE(result.Optimized()) << result.reason;
    const auto decoded = DecodeFile(result.format, ReadFile(result.output));
    ASSERT_TRUE(decoded);
    const PixelImage source = ConverterPixelsFor(icon);
    for (const unsigned char background : {255, 0}) {
        SCOPED_TRACE(static_cast<int>(background));
        const std::optional<double> score =
            Ssimulacra2Reference(LaidOn(source, background)).Score(LaidOn(*decoded, background));
        ASSERT_TRUE(score);
        EXPECT_GE(*score, kLookLevels[0].leastScore);
    }
}

TEST(SmallestFormat, OnlyTheFormatsAllowedAreWritten)
{
    TempFolder folder;
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto, "-crop", "200x150+100+100", "+repage"});
    const std::string icon = folder / "icon.png";
    MakeImage(icon, {"-size", "64x64", "xc:none", "-fill", "red", "-draw", "circle 32,32 32,4"});
    struct Case {
        std::string source;
        FormatSet allowed;
        OutputFormat written;
        int channels; // of the file, decoded
    };
    const Case cases[] = {
        // Laid on white, as a JPEG of it always was.
        {icon, SetOf(OutputFormat::Jpeg), OutputFormat::Jpeg, 3},
        // Where the JPEG would lose its transparency, another format keeps it.
        {icon, SetOf(OutputFormat::Jpeg) | SetOf(OutputFormat::Webp), OutputFormat::Webp, 4},
        {photo, SetOf(OutputFormat::Png), OutputFormat::Png, 3},
        {photo, SetOf(OutputFormat::Webp), OutputFormat::Webp, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(RuleOf(c.written).name) + " of " + c.source);
        const ConversionResult result = ConvertImage(c.source, c.source + ".out.jpg",
                                                     Smallest(2, c.allowed), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.format, c.written);
        const auto decoded = DecodeFile(result.format, ReadFile(result.output));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->channels, c.channels);
    }
}

// A drawing of many soft colours, where the look asks less than lossless: a palette PNG,
// said to be one, far smaller than the lossless file and still meeting the level.
TEST(SmallestFormat, APngMayBringADrawingsColoursDown)
{
    TempFolder folder;
    const std::string drawing = folder / "drawing.png";
    MakeImage(drawing, {"-size", "320x200", "xc:white", "(", "-size", "140x140",
                        "radial-gradient:#ff8040-#2040a0", ")", "-geometry", "+160+30",
                        "-composite", "-fill", "#204a87", "-draw",
                        "roundrectangle 20,20 120,80 10,10", "-fill", "black", "-pointsize", "18",
                        "-annotate", "+20,150", "Quarterly sales"});
    ASSERT_GT(RepeatedShare(ConverterPixels(drawing).pixels), 0.3);
    ConversionOptions lossless;
    lossless.format = OutputFormat::Png;
    const ConversionResult exact =
        ConvertImage(drawing, folder / "exact.png", lossless, RealConverterFolder());
    ASSERT_TRUE(exact.Optimized()) << exact.reason;
    const ConversionResult result = ConvertImage(
        drawing, folder / "small.png", Smallest(1, SetOf(OutputFormat::Png)), RealConverterFolder());
    ASSERT_TRUE(result.Optimized()) << result.reason;
    EXPECT_EQ(result.format, OutputFormat::Png);
    EXPECT_EQ(result.colours, 256);
    EXPECT_EQ(DescribeQualityChoice(result.quality, result.basis, result.colours),
              "256 colours, chosen by look");
    EXPECT_LT(result.outputBytes, exact.outputBytes * 3 / 4);
    ASSERT_TRUE(result.distance && result.score);
    EXPECT_LE(*result.distance, kLookLevels[1].threshold);
    EXPECT_GE(*result.score, kLookLevels[1].leastScore);
    const auto decoded = DecodePng(ReadFile(result.output));
    ASSERT_TRUE(decoded);
    std::set<std::string> colours;
    for (std::size_t i = 0; i < decoded->samples.size(); i += 3)
        colours.insert(decoded->samples.substr(i, 3));
    EXPECT_LE(colours.size(), 256u);
    EXPECT_EQ(DescribeQualityChoice(exact.quality, exact.basis, exact.colours), "lossless");
}

TEST(SmallestFormat, TheSizeLimitCapsTheWinnerAndTheLookIsNeeded)
{
    TempFolder folder;
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto, "-crop", "320x240+100+100", "+repage"});
    ConversionOptions options = Smallest(0);
    options.limitFileSize = true;
    options.fileSizeLimitKb = 8;
    const ConversionResult capped =
        ConvertImage(photo, folder / "capped.jpg", options, RealConverterFolder());
    ASSERT_TRUE(capped.Optimized()) << capped.reason;
    EXPECT_EQ(capped.basis, QualityBasis::SizeLimit);
    EXPECT_LE(capped.outputBytes, 8 * kBytesPerKb);
    EXPECT_FALSE(capped.overLimit);

    options.chooseByLook = false;
    const ConversionResult refused =
        ConvertImage(photo, folder / "refused.jpg", options, RealConverterFolder());
    EXPECT_EQ(refused.outcome, ConversionResult::Outcome::Failed);
    EXPECT_EQ(refused.reason, "the smallest format that looks right is chosen by look only");
    for (const OutputFormatRule &rule : kOutputFormats)
        EXPECT_FALSE(fs::exists(WithExtensionOf(rule.format, folder / "refused.jpg")));
}

TEST(SmallestFormat, DrawingsAreToldFromPhotosByTheirRepeatedPixels)
{
    TempFolder folder;
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto});
    EXPECT_LT(RepeatedShare(ConverterPixels(photo).pixels), 0.1);
    for (const Picture &picture : Pictures()) {
        if (picture.expected.front() != OutputFormat::Png)
            continue;
        const std::string source = folder / picture.name;
        MakeImage(source, picture.drawing);
        EXPECT_GT(RepeatedShare(ConverterPixels(source).pixels), 0.5) << picture.name;
    }
}

// In a folder that is its own output folder, a source's output may take any allowed
// format's extension, so none of those names may be a source, its own included.
TEST(SmallestFormat, ABatchPlansNamesThatNoFormatChosenCanMakeClash)
{
    TempFolder folder;
    MakeImage(folder / "a.png", {"-size", "16x16", "xc:red"});
    MakeImage(folder / "b.gif", {"-size", "16x16", "xc:blue"});
    MakeImage(folder / "c.bmp", {"-size", "16x16", "xc:green"});
    const std::string out = folder / "";
    const BatchPlan plan =
        PlanBatch({folder / "a.png", folder / "b.gif"}, out, false, false, OutputFormat::Smallest);
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(fs::path(plan.items[0].output).filename(), "a.png.jpg");
    EXPECT_EQ(fs::path(plan.items[1].output).filename(), "b.jpg");
    // A file at one of its names: skipped as an output that exists, unless allowed only
    // the formats whose names are free.
    const BatchPlan taken =
        PlanBatch({folder / "c.bmp"}, folder / "out", false, false, OutputFormat::Smallest);
    EXPECT_EQ(taken.items.size(), 1u);
    fs::create_directories(folder / "out");
    MakeImage(folder / "out/c.avif", {"-size", "16x16", "xc:green"});
    const BatchPlan exists =
        PlanBatch({folder / "c.bmp"}, folder / "out", false, false, OutputFormat::Smallest);
    ASSERT_EQ(exists.turnedDown.size(), 1u);
    EXPECT_EQ(exists.turnedDown[0].reason, kOutputExists);
    const BatchPlan others =
        PlanBatch({folder / "c.bmp"}, folder / "out", false, false, OutputFormat::Smallest,
                  SetOf(OutputFormat::Png) | SetOf(OutputFormat::Jpeg));
    EXPECT_EQ(others.items.size(), 1u);

    // The run gives the planned name the extension of the format chosen.
    const BatchResult converted = ConvertBatchItem(plan.items[1], Smallest(), RealConverterFolder());
    ASSERT_EQ(converted.outcome, BatchResult::Outcome::Done) << converted.reason;
    EXPECT_EQ(fs::path(converted.conversion.output).stem(), "b");
    EXPECT_EQ(fs::path(converted.conversion.output).extension(),
              RuleOf(converted.conversion.format).extension);
}
