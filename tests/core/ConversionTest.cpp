// One conversion through the real converter and the real encoder: the quality, the size
// limit, the sources people have, and the ways it can fail.
#include "core/image/Conversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string_view>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/image/ColourNumbers.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterMessages.h"
#include "core/image/LookDistance.h"
#include "core/image/OptimizeRun.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/image/QualityScale.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "core/platform/files.h"
#include "support/HeifEdit.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Comes from the system's libjxl test data, not from the project, so the tests that use it need
// that data installed. They count on its size of 500 × 500 pixels.
const std::string kPhoto =
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";

ConversionOptions Quality(long long quality)
{
    ConversionOptions options;
    options.quality = quality;
    return options;
}

} // namespace

// Besides the order of the sizes, this holds the result's own figures to the file on disk: the
// quality reported is the one asked for when no limit is set, and outputBytes is the real size.
TEST(Conversion, HigherQualityGivesALargerFile)
{
    TempFolder folder;
    std::vector<std::uintmax_t> sizes;
    for (int quality : {20, 65, 95}) {
        const std::string output = folder / ("q" + std::to_string(quality) + ".jpg");
        const ConversionResult result =
            ConvertImage(kPhoto, output, Quality(quality), RealConverterFolder());
        // Stops the test on failure, since there would be no file to measure and the sizes
        // compared at the end would be incomplete.
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.quality, quality);
        EXPECT_EQ(result.outputBytes, fs::file_size(output));
        // The last word is ImageMagick's interlace type; "JPEG" there means a progressive file.
        EXPECT_EQ(Identify(output, "%m %wx%h %[interlace]"), "JPEG 500x500 JPEG");
        sizes.push_back(result.outputBytes);
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

// The searches take a higher quality for a larger, closer file, and the scale turns from
// mozjpeg at half chroma to jpegli at full on the way up: every quality from 75 to 95
// writes a file no smaller than the one below's, that looks no worse by Butteraugli.
TEST(Conversion, EachQualityAcrossTheEncodersTurnIsNoSmallerAndLooksNoWorse)
{
    const LookMeter meter;
    for (const std::string &photo :
         {kPhoto, std::string("/usr/share/libjxl-testdata/jxl/hdr_room.png")}) {
        const ConvertedImage image = ConverterPixels(photo);
        std::size_t below = 0;
        double belowDistance = 1e9;
        for (int quality = 75; quality <= 95; ++quality) {
            const JpegSettings settings = SettingsFor(image, quality);
            EXPECT_EQ(settings.encoder, quality >= kFullChromaFrom ? JpegEncoderKind::Jpegli
                                                                   : JpegEncoderKind::Mozjpeg)
                << quality;
            const EncodedJpeg jpeg = EncodeJpeg(image.pixels, settings);
            ASSERT_TRUE(jpeg.ok) << jpeg.error;
            const auto decoded = DecodeJpeg(jpeg.bytes);
            ASSERT_TRUE(decoded);
            const auto powers = meter.Measure(image.pixels, *decoded);
            ASSERT_TRUE(powers);
            const double distance = DistanceOf(*powers);
            EXPECT_GE(jpeg.bytes.size(), below) << photo << " at quality " << quality;
            // Within a thousandth: the model's own noise from one encode to the next, far
            // below what it or the eye tells apart.
            EXPECT_LE(distance, belowDistance * 1.001) << photo << " at quality " << quality;
            below = jpeg.bytes.size();
            belowDistance = distance;
        }
    }
}

// A JPEG source keeps its chroma sampling, 4:2:2 as many cameras write it too, on both
// sides of the quality where the rule's own changes.
TEST(Conversion, AJpegSourceKeepsItsChromaSampling)
{
    TempFolder folder;
    for (const std::string factors : {"2x2", "2x1", "1x1"}) {
        const std::string source = folder / ("source-" + factors + ".jpg");
        ASSERT_TRUE(
            RunRealConverter({kPhoto, "-sampling-factor", factors, "-quality", "95", source}));
        const std::string sampling = Identify(source, "%[jpeg:sampling-factor]");
        ASSERT_EQ(sampling, factors + ",1x1,1x1");
        for (const int quality : {60, 95}) {
            const std::string output = folder / (factors + "-q" + std::to_string(quality) + ".jpg");
            const ConversionResult result =
                ConvertImage(source, output, Quality(quality), RealConverterFolder());
            ASSERT_TRUE(result.Optimized()) << result.reason;
            EXPECT_EQ(Identify(output, "%[jpeg:sampling-factor]"), sampling)
                << factors << " at quality " << quality;
        }
    }
}

// Checks the chosen quality from both sides: the file written fits the limit, and the same pixels
// encoded one quality higher do not. A kilobyte is 1000 bytes here, so a limit of 8 means 8000
// bytes.
TEST(Conversion, SizeLimitTakesTheLargestQualityThatFits)
{
    TempFolder folder;
    // Fetched once, as the pixels do not depend on the limit. They have to be the ones
    // ConvertImage() encodes, or the comparison one step up would say nothing about its choice.
    const ConvertedImage pixels = ConverterPixels(kPhoto);
    for (long long limitKb : {8, 15, 25, 40, 70}) {
        ConversionOptions options = Quality(95);
        options.limitFileSize = true;
        options.fileSizeLimitKb = limitKb;
        const std::string output = folder / (std::to_string(limitKb) + ".jpg");
        const ConversionResult result =
            ConvertImage(kPhoto, output, options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_FALSE(result.overLimit) << limitKb;
        EXPECT_LE(fs::file_size(output), static_cast<std::uintmax_t>(limitKb) * 1000) << limitKb;
        // Halving a range of 95 qualities takes at most 7 tries, as 2 to the 7th is 128; the
        // search may not need more than that here.
        EXPECT_LE(result.encodes, 7) << limitKb;
        // One step up would not have fitted.
        ASSERT_LT(result.quality, 95) << limitKb;
        // Stays within what was asked for, because the check before it has shown that the limit,
        // not the ceiling of 95, decided the quality.
        const int above = result.quality + 1;
        const EncodedJpeg next = EncodeJpeg(pixels.pixels, SettingsFor(pixels, above));
        EXPECT_GT(next.bytes.size(), static_cast<std::size_t>(limitKb) * 1000) << limitKb;
    }

    // Beyond reach: the smallest file is written and said to be over.
    ConversionOptions tiny = Quality(65);
    tiny.limitFileSize = true;
    // Even quality 1 gives this photo more than 1000 bytes. The search ends at the bottom and the
    // conversion still counts as Optimized, with overLimit as the sign that the limit was missed.
    tiny.fileSizeLimitKb = 1;
    const ConversionResult over =
        ConvertImage(kPhoto, folder / "over.jpg", tiny, RealConverterFolder());
    ASSERT_TRUE(over.Optimized()) << over.reason;
    EXPECT_TRUE(over.overLimit);
    EXPECT_EQ(over.quality, 1);
    EXPECT_GT(over.outputBytes, 1000u);
}

// Runs the search against a made-up encoder that only has sizes. That makes it cheap to try a
// great many limits and to compare each answer with one found by looking at every quality.
TEST(Conversion, SearchFindsTheLargestFittingQualityInFewEncodes)
{
    // Sizes as the encoder gives them, roughly: a power of libjpeg's table scale, a
    // header that does not shrink, and a step where the quality changes no table.
    const auto sizeAt = [](int quality) {
        // Qualities 50, 51 and 52 all get the size of 50. When that size fits and the size of 53
        // does not, the right answer is 52, so the search must not stop at the first of equals.
        const int q = quality >= 50 && quality < 53 ? 50 : quality;
        // The scale in percent is 5000 / q below 50 and 200 - 2q from there on: 25 gives 200, 75
        // gives 50. At 100 it would be 0, and the lower bound of 1 keeps the division below from
        // running to infinity.
        const double scale = std::max(q < 50 ? 5000.0 / q : 200.0 - 2.0 * q, 1.0);
        return static_cast<std::size_t>(600 + 4e6 / std::pow(scale, 0.9));
    };
    std::vector<int> encodes;
    for (int ceiling : {100, 65, 2, 1}) {
        // Starts one byte below the smallest size, where nothing fits, and grows by about 1 % a
        // step until just past the size at the ceiling, where the ceiling itself fits.
        for (std::size_t limit = sizeAt(1) - 1; limit <= sizeAt(ceiling) + 10;
             limit = limit * 1.01 + 1) {
            const ChosenJpeg chosen = LargestQualityWithin(ceiling, limit, [&](int quality) {
                EncodedJpeg jpeg;
                jpeg.ok = true;
                // Only the length matters to the search, so the bytes are filler.
                jpeg.bytes.assign(sizeAt(quality), 'x');
                return jpeg;
            });
            // 0 means that no quality fits; the search must then return quality 1 and say it is
            // over the limit. Otherwise the last quality that fits wins, which also settles ties
            // upwards.
            int expected = 0;
            for (int q = 1; q <= ceiling; ++q)
                if (sizeAt(q) <= limit)
                    expected = q;
            EXPECT_EQ(chosen.quality, std::max(expected, 1)) << ceiling << " " << limit;
            EXPECT_EQ(chosen.overLimit, expected == 0) << ceiling << " " << limit;
            EXPECT_EQ(chosen.jpeg.bytes.size(), sizeAt(chosen.quality));
            encodes.push_back(chosen.encodes);
        }
    }
    // The mean bounds the usual cost over all limits and ceilings together; a single awkward limit
    // is held by the looser maximum below.
    const double mean = std::accumulate(encodes.begin(), encodes.end(), 0.0) / encodes.size();
    EXPECT_LE(mean, 6.0);
    // Never worse than a bisection that failed to help at every step.
    EXPECT_LE(*std::max_element(encodes.begin(), encodes.end()), 12);
}

TEST(Conversion, SourcesPeopleHaveComeOutAsTheyLook)
{
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
        const char *expected; // colour space, size, and the middle pixel as a colour name
    };
    const Case cases[] = {
        {"gray.png",
         {"-size", "64x48", "gradient:black-white", "-colorspace", "Gray"},
         "Gray 64x48"},
        {"bilevel.png",
         {"-size", "64x48", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 31,47",
          "-monochrome"},
         "Gray 64x48"},
        {"cmyk.jpg",
         {"-size", "64x48", "xc:red", "-colorspace", "CMYK", "-quality", "95"},
         "sRGB 64x48"},
        {"deep.png", {"-size", "64x48", "gradient:red-blue", "-depth", "16"}, "sRGB 64x48"},
        {"palette.gif",
         {"-size", "64x48", "xc:red", "-fill", "blue", "-draw", "rectangle 32,0 63,47"},
         "sRGB 64x48"},
        {"plain.bmp", {"-size", "64x48", "xc:red"}, "sRGB 64x48"},
    };
    // A folder for each case, so that its entries show what the conversion left behind: the source
    // and the output, with no temporary file beside them.
    for (const auto &c : cases) {
        TempFolder folder;
        MakeImage(folder / c.name, c.drawing);
        const ConversionResult result =
            ConvertImage(folder / c.name, folder / "out.jpg", {}, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << c.name << ": " << result.reason;
        EXPECT_EQ(Identify(folder / "out.jpg", "%[colorspace] %wx%h"), c.expected) << c.name;
        Names expected = {c.name, "out.jpg"};
        // The output's name does not always come last: "cmyk.jpg" sorts before "out.jpg" but
        // "palette.gif" after it.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Entries(), expected) << c.name;
    }
    // Colours survive the way through CMYK, 16 bits and a palette: red stays red.
    for (const char *name : {"cmyk.jpg", "palette.gif", "plain.bmp"}) {
        TempFolder folder;
        // The result is used without a check for the end, so each name in the list above has to be
        // one of the cases.
        const Case &c = *std::find_if(std::begin(cases), std::end(cases), [&](const Case &each) {
            return std::string_view(each.name) == name;
        });
        MakeImage(folder / name, c.drawing);
        ASSERT_TRUE(
            ConvertImage(folder / name, folder / "out.jpg", {}, RealConverterFolder()).Optimized());
        // The expression yields 1 when the pixel at 8,8 is nearly pure red, with channels running
        // from 0 to 1. The margins leave room for colour conversion and JPEG loss. In palette.gif
        // the blue half starts at column 32, so this pixel lies in the red one.
        EXPECT_EQ(
            Identify(folder / "out.jpg", "%[fx:p{8,8}.r>0.9 && p{8,8}.g<0.1 && p{8,8}.b<0.1]"), "1")
            << name;
    }
}

namespace {

constexpr char kColord[] = "/usr/share/color/icc/colord/";

// A picture whose four quarters tell every turn and mirror apart: what the user sees.
struct Quarter {
    int x, y;    // its middle
    int r, g, b; // its colour, in sRGB
};
constexpr Quarter kQuarters[] = {
    {16, 12, 200, 60, 50}, {48, 12, 60, 170, 80}, {16, 36, 50, 80, 190}, {48, 36, 220, 200, 60}};

std::string ColourName(const Quarter &q, const std::string &alpha = "")
{
    return (alpha.empty() ? "rgb(" : "rgba(") + std::to_string(q.r) + "," + std::to_string(q.g) +
           "," + std::to_string(q.b) + (alpha.empty() ? "" : "," + alpha) + ")";
}

// The quarters on their own; a transparent one leaves the top left clear and the top
// right half-covered.
std::vector<std::string> Quarters(bool transparent = false)
{
    std::vector<std::string> drawing = {"-size", "64x48",
                                        transparent ? "xc:none" : "xc:" + ColourName(kQuarters[0])};
    const char *const places[] = {"", "rectangle 32,0 63,23", "rectangle 0,24 31,47",
                                  "rectangle 32,24 63,47"};
    for (int i = 1; i < 4; ++i)
        drawing.insert(drawing.end(),
                       {"-fill", ColourName(kQuarters[i], transparent && i == 1 ? "0.5" : ""),
                        "-draw", places[i]});
    return drawing;
}

// The drawing's numbers taken from sRGB into another profile, as a camera or a phone
// writes them.
std::vector<std::string> InProfile(std::vector<std::string> drawing, const std::string &icc)
{
    drawing.insert(drawing.end(), {"-profile", std::string(kColord) + "sRGB.icc", "-profile", icc});
    return drawing;
}

// The colour at a place of the output, decoded.
std::array<int, 3> ColourAt(const PixelImage &image, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * image.channels;
    std::array<int, 3> colour{};
    for (int c = 0; c < 3; ++c)
        colour[c] = static_cast<unsigned char>(image.samples[at + (image.channels == 3 ? c : 0)]);
    return colour;
}

void SetOrientation(const std::string &path, int orientation)
{
    ASSERT_EQ(Capture("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                            "-Orientation#=" + std::to_string(orientation), path})
                  .first,
              0);
}

} // namespace

// What phones, cameras, scanners and the web hand out comes out as a viewer shows it:
// upright, its colours in sRGB, transparency on white.
TEST(Conversion, PhotosOfPhonesScannersAndTheWebComeOutAsTheyLook)
{
    TempFolder folder;
    const std::string wide = std::string(kColord) + "AdobeRGB1998.icc";
    const std::string cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    // Stored as the sensor saw it, a quarter turn anticlockwise of what the user saw.
    std::vector<std::string> stored = InProfile(Quarters(), wide);
    stored.insert(stored.end(), {"-rotate", "-90", "-quality", "95"});
    // A phone's HEIF says its turn twice: in its own box, which the reader applies, and in
    // its EXIF, which must not turn it again.
    const auto asPhoneWrites = [&](const std::string &path) {
        SetOrientation(path, 6);
        WriteFile(path, WithHeifProperties(ReadFile(path),
                                           {HeifTurn(3), HeifColourProfile(ReadFile(wide))}));
    };
    const auto turnedBy = [&](int orientation) {
        return [orientation](const std::string &path) { SetOrientation(path, orientation); };
    };
    // Transparent top left, half-transparent top right.
    std::vector<std::string> transparent = InProfile(Quarters(true), wide);
    transparent.insert(transparent.end(), {"-define", "webp:lossless=true"});
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
        std::function<void(const std::string &)> finish;
        int tolerance;
        // Where the colours are not the quarters' own: a PNG of what they should be.
        std::vector<std::string> expected = {};
        std::string madeAs = {}; // the name it is made as, where its own name is another format's
    };
    const Case cases[] = {
        {"phone.heic", stored, asPhoneWrites, 12},
        {"phone.avif", stored, asPhoneWrites, 12},
        {"phone-named.jpg", stored, asPhoneWrites, 12, {}, "named.heic"},
        {"scan.tiff", stored, turnedBy(6), 3},
        {"logo.webp", transparent, {}, 3},
        // 16 bits a channel.
        {"deep.tiff",
         [] {
             std::vector<std::string> deep = Quarters();
             deep.insert(deep.end(), {"-depth", "16"});
             return deep;
         }(),
         {},
         2},
        // Printers' CMYK: through its profile, the colours it can print.
        {"print.tiff", InProfile(Quarters(), cmyk), {}, 3, InProfile(Quarters(), cmyk)},
        // CMYK without a profile, by the converter's formula as a CMYK JPEG; its drawing
        // gave it a transparency channel too, which the black must outlast.
        {"separated.tiff",
         [] {
             std::vector<std::string> separated = Quarters();
             separated.insert(separated.end(), {"-colorspace", "CMYK"});
             return separated;
         }(),
         {},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / c.name;
        const std::string made = c.madeAs.empty() ? source : folder / c.madeAs;
        MakeImage(made, c.drawing);
        if (c.finish)
            c.finish(made);
        fs::rename(made, source);
        const std::string output = folder / (std::string(c.name) + ".jpg");
        ConversionOptions options;
        options.quality = 95;
        const ConversionResult result =
            ConvertImage(source, output, options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_TRUE(result.warnings.empty()) << result.WarningText();
        EXPECT_FALSE(result.firstPictureOnly);
        const PixelImage pixels = ConverterPixels(output).pixels;
        ASSERT_EQ(pixels.width, 64);
        ASSERT_EQ(pixels.height, 48);
        std::optional<PixelImage> reference;
        if (!c.expected.empty()) {
            std::vector<std::string> drawing = c.expected;
            drawing.insert(drawing.end(), {"-profile", std::string(kColord) + "sRGB.icc"});
            MakeImage(folder / "expected.png", drawing);
            reference = ConverterPixels(folder / "expected.png").pixels;
        }
        for (std::size_t i = 0; i < std::size(kQuarters); ++i) {
            const Quarter &q = kQuarters[i];
            std::array<int, 3> expected = {q.r, q.g, q.b};
            if (reference)
                expected = ColourAt(*reference, q.x, q.y);
            if (c.drawing == transparent && i < 2)
                for (int &value : expected)
                    value = i == 0 ? 255 : (value + 255) / 2;
            const std::array<int, 3> got = ColourAt(pixels, q.x, q.y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(got[channel], expected[channel], c.tolerance)
                    << "quarter " << i << " channel " << channel;
        }
    }
}

// A WebP's EXIF orientation, which the converter's reader leaves out, turns it as a JPEG's
// does, each of the eight; so does a HEIF's where the HEIF has no turn of its own (as a
// HEIF made from a phone's JPEG has), and where it has one, only that one.
TEST(Conversion, AWebpOrHeifStandsAsItsOrientationSays)
{
    TempFolder folder;
    // What, done to the upright picture, stores it so that each orientation shows it
    // upright again.
    const std::vector<std::string> storedFor[] = {{},
                                                  {"-flop"},
                                                  {"-rotate", "180"},
                                                  {"-flip"},
                                                  {"-transpose"},
                                                  {"-rotate", "270"},
                                                  {"-transverse"},
                                                  {"-rotate", "90"}};
    struct Case {
        std::string name;
        int orientation;
        std::vector<std::string> stored;
        std::vector<std::string> heifBoxes; // the HEIF's own
        int tolerance;
    };
    std::vector<Case> cases;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const char *extension : {".webp", ".heic"})
            cases.push_back({std::to_string(orientation) + extension,
                             orientation,
                             storedFor[orientation - 1],
                             {},
                             extension[1] == 'w' ? 3 : 12});
    // Both the HEIF's own box and its EXIF say to turn it back (or mirror it): done once.
    cases.push_back({"both.heic", 8, {"-rotate", "90"}, {HeifTurn(1)}, 12});
    cases.push_back({"mirrored-in-both.heic", 2, {"-flop"}, {HeifMirror(true)}, 12});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / c.name;
        std::vector<std::string> drawing = Quarters();
        drawing.insert(drawing.end(), c.stored.begin(), c.stored.end());
        drawing.insert(drawing.end(), {"-define", "webp:lossless=true", "-quality", "95"});
        MakeImage(source, drawing);
        SetOrientation(source, c.orientation);
        if (!c.heifBoxes.empty())
            WriteFile(source, WithHeifProperties(ReadFile(source), c.heifBoxes));
        const ConversionResult result =
            ConvertImage(source, folder / "out.jpg", Quality(95), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        const PixelImage pixels = ConverterPixels(folder / "out.jpg").pixels;
        ASSERT_EQ(pixels.width, 64);
        ASSERT_EQ(pixels.height, 48);
        for (std::size_t i = 0; i < std::size(kQuarters); ++i) {
            const Quarter &q = kQuarters[i];
            const std::array<int, 3> got = ColourAt(pixels, q.x, q.y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(got[channel], (std::array{q.r, q.g, q.b})[channel], c.tolerance)
                    << "quarter " << i << " channel " << channel;
        }
    }
}

namespace {

// An sRGB colour's numbers in the space of other primaries (the same white, the same
// curve), by the matrix between their linear light.
std::array<int, 3> InPrimaries(const Quarter &q, const std::array<double, 9> &matrix)
{
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto encoded = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return static_cast<int>(
            std::lround(255 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
    };
    const std::array<double, 3> light = {linear(q.r), linear(q.g), linear(q.b)};
    std::array<int, 3> numbers{};
    for (int row = 0; row < 3; ++row)
        numbers[row] = encoded(matrix[row * 3] * light[0] + matrix[row * 3 + 1] * light[1] +
                               matrix[row * 3 + 2] * light[2]);
    return numbers;
}

} // namespace

// An AVIF whose colours are told only as numbers (its nclx colour box, no profile) comes
// out in sRGB, as a browser shows it; numbers that are sRGB's, or none, stay as they are.
TEST(Conversion, AnAvifsColoursToldAsNumbersComeOutInSrgb)
{
    TempFolder folder;
    constexpr std::array<double, 9> same = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        const char *name;
        const char *codes; // primaries, transfer, matrix
        std::array<double, 9> fromSrgb;
    } cases[] = {
        {"display-p3.avif",
         "12/13/1",
         {0.8225, 0.1774, 0.0000, 0.0332, 0.9669, 0.0000, 0.0171, 0.0724, 0.9108}},
        {"bt2020.avif",
         "9/13/1",
         {0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956}},
        {"srgb.avif", "1/13/6", same},
        {"not-told.avif", "2/2/6", same},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> drawing = {"-size", "64x48", "xc:black"};
        const char *const places[] = {"rectangle 0,0 31,23", "rectangle 32,0 63,23",
                                      "rectangle 0,24 31,47", "rectangle 32,24 63,47"};
        for (std::size_t i = 0; i < std::size(kQuarters); ++i) {
            const std::array<int, 3> n = InPrimaries(kQuarters[i], c.fromSrgb);
            drawing.insert(drawing.end(),
                           {"-fill",
                            "rgb(" + std::to_string(n[0]) + "," + std::to_string(n[1]) + "," +
                                std::to_string(n[2]) + ")",
                            "-draw", places[i]});
        }
        MakeImage(folder / "numbers.png", drawing);
        const std::string source = folder / c.name;
        ASSERT_EQ(Capture("/usr/bin/avifenc", {"-y", "444", "--min", "0", "--max", "0", "--cicp",
                                               c.codes, folder / "numbers.png", source})
                      .first,
                  0);
        const ConversionResult result =
            ConvertImage(source, folder / "out.jpg", Quality(95), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_TRUE(result.warnings.empty()) << result.WarningText();
        const PixelImage pixels = ConverterPixels(folder / "out.jpg").pixels;
        for (std::size_t i = 0; i < std::size(kQuarters); ++i) {
            const Quarter &q = kQuarters[i];
            const std::array<int, 3> got = ColourAt(pixels, q.x, q.y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(got[channel], (std::array{q.r, q.g, q.b})[channel], 5)
                    << "quarter " << i << " channel " << channel;
        }
    }
}

// Of a file of several pictures, the first (a HEIF's primary one) is converted, and the
// result says so.
TEST(Conversion, OfSeveralPicturesTheFirstIsConvertedAndThatIsSaid)
{
    TempFolder folder;
    std::vector<std::string> two = Quarters();
    two.insert(two.end(), {"-size", "30x20", "xc:black"});
    for (const char *name : {"pages.tiff", "pictures.heic", "animation.webp", "animation.gif",
                             "one.tiff", "one.gif"}) {
        SCOPED_TRACE(name);
        const bool several = !std::string_view(name).starts_with("one.");
        MakeImage(folder / name, several ? two : Quarters());
        const ConversionResult result =
            ConvertImage(folder / name, folder / "out.jpg", Quality(95), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.firstPictureOnly, several);
        EXPECT_TRUE(result.warnings.empty()) << result.WarningText();
        const PixelImage pixels = ConverterPixels(folder / "out.jpg").pixels;
        ASSERT_EQ(pixels.width, 64);
        ASSERT_EQ(pixels.height, 48);
        const std::array<int, 3> topRight = ColourAt(pixels, 48, 12);
        EXPECT_NEAR(topRight[1], 170, 12);
    }
}

TEST(Conversion, PixelsThatAreNoWholeImageFailWithNothingAtTheOutput)
{
    struct Case {
        const char *name;
        std::string converter;
        std::string reason;
    };
    // The first header promises 100 × 100 × 3 = 30000 bytes and 1000 follow. "Nothing" exits with
    // success and no output, so the exit status alone does not count as an image. The absurd size,
    // multiplied out, is beyond 64 bits and must be refused before memory is asked for.
    const Case cases[] = {
        {"cut short", "printf 'P6\\n100 100\\n255\\n'; head -c 1000 /dev/zero",
         "the converter's pixels could not be read"},
        {"not pixels at all", "printf 'late result'", "the converter's pixels could not be read"},
        {"nothing", "true", "the converter's pixels could not be read"},
        {"header of absurd size", "printf 'P5\\n99999999999 99999999999\\n255\\n'",
         "the converter's pixels could not be read"},
        // Whole, but wider than a JPEG can be: the encoder itself refuses it.
        {"wider than JPEG allows", "printf 'P5\\n70000 1\\n255\\n'; head -c 70000 /dev/zero",
         "the encoder failed: Maximum supported image dimension is 65500 pixels"},
    };
    for (const auto &c : cases) {
        TempFolder folder;
        // The source is a real PNG and the fake converter's output is taken for its pixels, so
        // what fails is the reading or encoding of those pixels and not the source.
        MakeFakeConverter(folder / "library", c.converter);
        MakeImage(folder / "in.png", {"-size", "8x8", "xc:red"});
        const ConversionResult result =
            ConvertImage(folder / "in.png", folder / "out.jpg", {}, folder / "library");
        EXPECT_EQ(result.outcome, ConversionResult::Outcome::Failed) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_FALSE(fs::exists(folder / "out.jpg")) << c.name;
        EXPECT_EQ(folder.Entries(), (Names{"in.png", "library"})) << c.name;
    }
}

namespace {

// A real BMP whose header claims a width beyond what the converter allows.
std::string TooWideBmp()
{
    TempFolder scratch;
    MakeImage(scratch / "small.bmp", {"-size", "100x100", "xc:red"});
    std::string bmp = ReadFile(scratch / "small.bmp");
    const std::uint32_t width = 30000;
    // A BMP keeps its width at offset 18 as four bytes, lowest first: 30000 is 0x7530 and goes in
    // as 30 75 00 00. The height after it stays at 100, which the expected reason repeats.
    for (int i = 0; i < 4; ++i)
        bmp[18 + i] = static_cast<char>(width >> (8 * i));
    return bmp;
}

// The checksum that PNG chunks carry, worked out bit by bit. 0 - (crc & 1) is all ones when the
// lowest bit is set and zero otherwise, so the polynomial is mixed in only for a set bit. The
// start value of all ones and the final inversion belong to the definition.
std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A real 100 × 100 PNG whose header claims another size; the converter checks the size
// before it reads the pixels, which then fall short.
std::string PngClaiming(std::uint32_t width, std::uint32_t height)
{
    TempFolder scratch;
    MakeImage(scratch / "small.png", {"-size", "100x100", "xc:gray"});
    std::string png = ReadFile(scratch / "small.png");
    for (int i = 0; i < 4; ++i) {
        // The width starts at offset 16, after the 8-byte signature and the chunk's 4-byte length
        // and 4-byte type; the height follows at 20. PNG stores the highest byte first, so 16001,
        // which is 0x3E81, goes in as 00 00 3E 81.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12, and
    // is stored right behind them at 29. With the old one left in place a reader could reject the
    // header as corrupt before the size came into it.
    const std::uint32_t crc = Crc32(std::string_view(png).substr(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// A real file of the converter's making, in the format its name says.
std::string Made(const std::string &name, const std::vector<std::string> &drawing)
{
    TempFolder scratch;
    MakeImage(scratch / name, drawing);
    return ReadFile(scratch / name);
}

// A real 64 × 48 TIFF whose first directory claims another width (a SHORT).
std::string TiffClaimingWidth(std::uint16_t width)
{
    std::string tiff = Made("small.tiff", {"-size", "64x48", "xc:gray"});
    const auto little = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(tiff[at + i]);
        return value;
    };
    const std::uint32_t directory = little(4, 4);
    for (std::uint32_t i = 0; i < little(directory, 2); ++i)
        if (const std::size_t entry = directory + 2 + 12 * i; little(entry, 2) == 256) {
            tiff[entry + 8] = static_cast<char>(width & 0xFF);
            tiff[entry + 9] = static_cast<char>(width >> 8);
        }
    return tiff;
}

// A real 64 × 48 HEIC whose pictures claim another size: the grid's and its tile's.
std::string HeicClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string heic = Made("small.heic", {"-size", "64x48", "xc:gray"});
    for (std::size_t at = heic.find("ispe"); at != std::string::npos;
         at = heic.find("ispe", at + 1))
        for (int i = 0; i < 4; ++i) {
            heic[at + 8 + i] = static_cast<char>(width >> (24 - 8 * i));
            heic[at + 12 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
    return heic;
}

} // namespace

TEST(Conversion, EveryFailureNamesItsCause)
{
    struct Case {
        const char *name;
        std::string content;   // the source's bytes
        std::string converter; // a fake converter's body, where the real one cannot show it
        std::string reason;
    };
    const Case cases[] = {
        {"empty.png", "", "", "the file is empty"},
        {"drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>", "",
         "the converter's policy does not take this kind of file (attempt to perform an "
         "operation not allowed by the security policy)"},
        {"text.jpg", "hello\n", "", "the image is damaged (insufficient image data in file)"},
        // The sizes the converter allows are Debian's policy's.
        {"huge.bmp", TooWideBmp(), "",
         "the image is 30000 \u00d7 100 pixels, larger than the converter allows (at most "
         "16000 \u00d7 16000 pixels)"},
        // Its PNG reader says nothing of why it failed, unless asked for its exceptions.
        {"huge.png", PngClaiming(30000, 100), "",
         "the image is 30000 \u00d7 100 pixels, larger than the converter allows (at most "
         "16000 \u00d7 16000 pixels)"},
        {"tall.png", PngClaiming(100, 16001), "",
         "the image is 100 \u00d7 16001 pixels, larger than the converter allows (at most "
         "16000 \u00d7 16000 pixels)"},
        // More pixels than the converter's memory and disk hold: told before it runs.
        {"vast.png", PngClaiming(16000, 16000), "",
         "16000 \u00d7 16000 pixels is more than the 128 megapixels this program converts"},
        {"vaster.heic", HeicClaiming(30000, 30000), "",
         "30000 \u00d7 30000 pixels is more than the 128 megapixels this program converts"},
        {"short.png", PngClaiming(100, 200), "", "the image is damaged (Not enough image data)"},
        // A name of a format the content is not: told by the content.
        {"drawing.heic", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>", "",
         "the converter's policy does not take this kind of file (attempt to perform an "
         "operation not allowed by the security policy)"},
        {"text.heic", "hello\n", "",
         "the file is not an image the converter reads (Invalid input: No 'ftyp' box)"},
        {"text.avif", "hello\n", "",
         "the file is not an image the converter reads (Invalid input: No 'ftyp' box)"},
        {"text.tiff", "hello\n", "",
         "the file is not an image the converter reads (Cannot read TIFF header)"},
        {"text.webp", "hello\n", "", "the image is damaged (insufficient image data in file)"},
        // Cut short, as by an interrupted download.
        {"cut.heic", Made("whole.heic", {"-size", "64x48", "xc:gray"}).substr(0, 300), "",
         "the image is damaged (Invalid input: No 'meta' box)"},
        // Its directory follows the pixels.
        {"cut.tiff", Made("whole.tiff", {"-size", "64x48", "xc:gray"}).substr(0, 20), "",
         "the image is damaged (Failed to read directory at offset 6152)"},
        {"cut.webp", Made("whole.webp", {"-size", "64x48", "gradient:"}).substr(0, 30), "",
         "the image is damaged (insufficient image data in file)"},
        {"huge.tiff", TiffClaimingWidth(30000), "",
         "the image is 30000 \u00d7 48 pixels, larger than the converter allows (at most "
         "16000 \u00d7 16000 pixels)"},
        {"huge.heic", HeicClaiming(30000, 100), "",
         "the image is 30000 \u00d7 100 pixels, larger than the converter allows (at most "
         "16000 \u00d7 16000 pixels)"},
        {"closed.png", "x",
         "echo \"convert: unable to open image \\`$1': Permission denied @ "
         "error/blob.c/OpenBlob/2924.\" >&2; exit 1",
         "permission denied (unable to open image: Permission denied)"},
        {"odd.png", "x", "echo 'convert: something new @ error/x.c/Y/1.' >&2; exit 1",
         "the converter could not convert it: something new"},
        {"silent.png", "x", "exit 1", "the converter could not read the image"},
    };
    for (const auto &c : cases) {
        TempFolder folder;
        WriteFile(folder / c.name, c.content);
        std::string converter = RealConverterFolder();
        if (!c.converter.empty())
            MakeFakeConverter(converter = folder / "library", c.converter);
        const ConversionResult result =
            ConvertImage(folder / c.name, folder / "out.jpg", {}, converter);
        EXPECT_EQ(result.outcome, ConversionResult::Outcome::Failed) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_FALSE(fs::exists(folder / "out.jpg")) << c.name;
    }
}

namespace {

// A JPEG with an XMP packet that is not whole XML: its last tag is never closed.
std::string WithBrokenXmp(const std::string &jpeg)
{
    // The length of 29 takes in the zero byte that ends the packet's identifier; without it the
    // string would stop before that byte and the segment would not be recognised as XMP.
    const std::string payload =
        std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\"/></rdf:RDF></x:xmpmeta";
    // A JPEG segment's length counts its own two bytes but not the marker before it.
    const std::size_t length = payload.size() + 2;
    // The segment goes directly behind the two-byte start-of-image marker, and the picture's own
    // bytes follow unchanged. The length is written highest byte first.
    return jpeg.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + payload + jpeg.substr(2);
}

// Keeps the order of the warnings, so comparing with a plain list checks their order and number as
// well as their words.
std::vector<std::string> Warnings(const ConversionResult &result)
{
    std::vector<std::string> texts;
    for (const ConversionWarning &warning : result.warnings)
        texts.push_back(warning.text);
    return texts;
}

} // namespace

// Damage to the picture is told; trouble in the metadata only where the details were to be
// kept, and then they are left out.
TEST(Conversion, DamageToThePictureIsToldApartFromTroubleInItsDetails)
{
    TempFolder folder;
    const std::string photo = ReadFile("/usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg");
    struct Case {
        const char *name;
        std::string content;
        bool keepDetails;
        Names warnings;
        bool damagedPicture;
    };
    const std::string leftOut = "the source's details are damaged and were left out "
                                "(CorruptImageProfile (XMP))";
    // The same bytes appear with keepDetails off and on: the broken XMP is silent in the first run
    // and told in the second. When both kinds of trouble occur, the picture's comes first.
    const Case cases[] = {
        {"whole.jpg", photo, false, {}, false},
        {"whole.jpg", photo, true, {}, false},
        // Cut short, as by an interrupted download: grey below the cut.
        {"cut.jpg",
         photo.substr(0, 20000),
         false,
         {"the source is damaged: Premature end of JPEG file"},
         true},
        {"xmp.jpg", WithBrokenXmp(photo), false, {}, false},
        {"xmp.jpg", WithBrokenXmp(photo), true, {leftOut}, false},
        {"both.jpg",
         WithBrokenXmp(photo.substr(0, 20000)),
         true,
         {"the source is damaged: Premature end of JPEG file", leftOut},
         true},
    };
    for (const auto &c : cases) {
        // All cases share one folder, so each one after the first converts onto an out.jpg that
        // already exists.
        WriteFile(folder / c.name, c.content);
        ConversionOptions options;
        options.keepDetails = c.keepDetails;
        const ConversionResult result =
            ConvertImage(folder / c.name, folder / "out.jpg", options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << c.name << ": " << result.reason;
        EXPECT_EQ(Warnings(result), c.warnings) << c.name << " " << c.keepDetails;
        // A warning alone does not make the picture damaged: with only the XMP broken there is
        // one, and this still has to be false.
        EXPECT_EQ(result.FromDamagedPicture(), c.damagedPicture) << c.name;
    }
}

TEST(Conversion, ConverterWarningsAreSortedByWhatTheyAreAbout)
{
    struct Case {
        const char *line;
        const char *picture;
        const char *details;
    };
    const Case cases[] = {
        {"convert: Premature end of JPEG file `/run/x/source.jpg' @ "
         "warning/jpeg.c/JPEGWarningHandler/389.",
         "Premature end of JPEG file", ""},
        {"convert: Corrupt JPEG data: 12 extraneous bytes before marker 0xd9 `s.jpg' @ "
         "warning/jpeg.c/JPEGWarningHandler/389.",
         "Corrupt JPEG data: 12 extraneous bytes before marker 0xd9", ""},
        {"convert: ParseError missing > @ warning/xml-tree.c/NewXMLTree/2224.", "",
         "ParseError missing >"},
        {"convert: CorruptImageProfile `s.jpg' (XMP) @ warning/profile.c/ValidateXMPProfile/1728.",
         "", "CorruptImageProfile (XMP)"},
        {"convert: tEXt: invalid keyword `s.png' @ warning/png.c/MagickPNGWarningHandler/1671.", "",
         "tEXt: invalid keyword"},
        {"convert: iCCP: too short `s.png' @ warning/png.c/MagickPNGWarningHandler/1671.", "", ""},
        {"convert: unable to open image `x' @ error/blob.c/OpenBlob/2924.", "", ""},
        // A maker's private TIFF tag is no trouble; a tag's broken value is the details'.
        {"convert: Unknown field with tag 65000 (0xfde8) encountered. `TIFFReadDirectory' @ "
         "warning/tiff.c/TIFFWarnings/981.",
         "", ""},
        {"convert: ASCII value for tag \"Artist\" does not end in null byte. "
         "`TIFFFetchNormalTag' @ warning/tiff.c/TIFFWarnings/981.",
         "", "ASCII value for tag \"Artist\" does not end in null byte"},
    };
    for (const auto &c : cases) {
        const ConverterWarnings said = ReadConverterWarnings(std::string(c.line) + "\n");
        EXPECT_EQ(said.picture, c.picture) << c.line;
        EXPECT_EQ(said.details, c.details) << c.line;
    }
}

// The converter's temporary files are in the runtime folder: a full disk there is said
// as that folder's, any other as the disk's.
TEST(Conversion, AFullDiskIsNamedByWhereTheConverterWrote)
{
    TempFolder folder;
    WriteFile(folder / "in.jpg", "x");
    // Two errors as one failure gives them. The first holds the cause and has to win; the second
    // only follows from it, there being no image left to write.
    const auto said = [](const std::string &place) {
        return "convert: unable to write pixel cache `" + place +
               "/magick-Ab3': No space left on device @ error/cache.c/WritePixelCachePixels/"
               "6314.\nconvert: no images defined `pnm:-' @ "
               "error/convert.c/ConvertImageCommand/3234.\n";
    };
    EXPECT_EQ(ConverterFailureReason(said(RuntimeFolder() + "/.brevand-x"), folder / "in.jpg"),
              "the runtime folder is full (unable to write pixel cache: No space left on "
              "device)");
    EXPECT_EQ(ConverterFailureReason(said("/nowhere/else"), folder / "in.jpg"),
              "the disk is full (unable to write pixel cache: No space left on device)");

    // A write to its mapped files where there is no room ends it by a signal: a picture
    // beyond its memory and beyond the room left is told by that room.
    SpawnRequest request = ConverterRequest(RealConverterFolder(), folder / "in.png", {});
    // ImageMagick puts its temporary files in the folder this variable names; here that is the
    // test's own folder.
    request.environment.emplace_back("MAGICK_TEMPORARY_PATH", folder.Path().string());
    // 4000000 × 4000000 is 16 trillion pixels, at a single byte each already 16 terabytes and so
    // more than a test machine is likely to have free. The file itself stays small, as only its
    // header makes the claim.
    WriteFile(folder / "in.png", PngClaiming(4000000, 4000000));
    const std::string crashed = ConverterCrashReason(folder / "in.png", request);
    // The start and the end are checked apart because the free room named between them differs
    // from machine to machine.
    EXPECT_TRUE(crashed.starts_with("the runtime folder is full (")) << crashed;
    EXPECT_TRUE(
        crashed.ends_with(" free, too little for the converter's 4000000 \u00d7 4000000 pixels)"))
        << crashed;
    // 100 × 100 pixels fit easily, so room cannot explain the crash and the plain reason is left.
    WriteFile(folder / "in.png", PngClaiming(100, 100));
    EXPECT_EQ(ConverterCrashReason(folder / "in.png", request), "the converter crashed");
}

TEST(Conversion, ConverterLimitsAreReadFromItsListOfResources)
{
    // The units follow two systems: 16KP is 16 × 1000 pixels, while 256MiB is 256 × 1048576 bytes.
    // A number without a unit counts as it stands. "unlimited" is read as 0 with an empty text, so
    // a 0 must not be taken for a limit of nothing.
    const ConverterLimits limits = ReadConverterLimits("Resource limits:\n"
                                                       "  Width: 16KP\n"
                                                       "  Height: 1000\n"
                                                       "  Area: 128MP\n"
                                                       "  Memory: 256MiB\n"
                                                       "  Disk: unlimited\n");
    EXPECT_EQ(limits.width, 16000u);
    EXPECT_EQ(limits.height, 1000u);
    EXPECT_EQ(limits.memory, 256u << 20);
    EXPECT_EQ(limits.memoryText, "256MiB");
    EXPECT_EQ(limits.disk, 0u);
    EXPECT_EQ(limits.diskText, "");

    // The real converter's own, beside the project's policy.
    const auto [status, listed] =
        Capture(RealConverterFolder() + "/convert", {"-list", "resource"});
    ASSERT_EQ(status, 0);
    // Asks only that a width was found in the real list; an exact number would tie the test to the
    // policy in force.
    EXPECT_GT(ReadConverterLimits(listed).width, 0u) << listed;
}

// Whatever kept the converter from starting reaches the user in its own words; only a
// converter that is not there is "missing".
TEST(Conversion, AConverterThatCannotStartSaysWhy)
{
    TempFolder folder;
    MakeImage(folder / "in.png", {"-size", "16x16", "xc:red"});
    const auto convert = [&](const std::string &converter) {
        return ConvertImage(folder / "in.png", folder / "out.jpg", {}, converter);
    };

    const ConversionResult missing = convert(folder / "nowhere");
    EXPECT_EQ(missing.outcome, ConversionResult::Outcome::Missing);

    MakeFakeConverter(folder / "closed", "exit 0");
    fs::permissions(folder / "closed/convert", fs::perms::owner_read | fs::perms::owner_write);
    const ConversionResult closed = convert(folder / "closed");
    EXPECT_EQ(closed.outcome, ConversionResult::Outcome::Failed);
    EXPECT_EQ(closed.reason, "the converter could not be started: Permission denied");

    // No descriptor left for the converter's pipes.
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const rlimit saved = limits;
    limits.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    ConversionResult crowded;
    {
        std::vector<int> held;
        for (int fd; (fd = ::dup(0)) >= 0;)
            held.push_back(fd);
        crowded = convert(RealConverterFolder());
        for (int fd : held)
            ::close(fd);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(crowded.outcome, ConversionResult::Outcome::Failed);
    EXPECT_NE(crowded.reason.find("Too many open files"), std::string::npos) << crowded.reason;

    EXPECT_EQ(ConverterStartFailure(EAGAIN).reason,
              "the converter could not be started: Resource temporarily unavailable");
    EXPECT_EQ(ConverterStartFailure(ENOENT).outcome, Outcome::Missing);
    EXPECT_FALSE(fs::exists(folder / "out.jpg"));
}

// A front end shows what a long run is doing: the stages in their order, on the run's own
// thread, and every trial of the look's searches numbered from 1 over the whole run, of
// every format tried.
TEST(Conversion, TellsItsStagesAndEachTrialOfTheLook)
{
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "640x480", "plasma:fractal", "-blur", "0x1"});
    struct Case {
        const char *name;
        bool look;
        OutputFormat format;
    };
    for (const Case &c : {Case{"set quality", false, OutputFormat::Jpeg},
                          Case{"JPEG by look", true, OutputFormat::Jpeg},
                          Case{"smallest", true, OutputFormat::Smallest}}) {
        ConversionOptions options;
        options.chooseByLook = c.look;
        options.format = c.format;
        std::vector<std::pair<ConversionStage, int>> told;
        bool elsewhere = false;
        ConversionControl control;
        const auto thread = std::this_thread::get_id();
        control.progress = [&](ConversionStage stage, int trial) {
            elsewhere |= std::this_thread::get_id() != thread;
            told.emplace_back(stage, trial);
        };
        const ConversionResult result = ConvertImage(folder / "photo.png", folder / "out.jpg",
                                                     options, RealConverterFolder(), control);
        ASSERT_TRUE(result.Optimized()) << c.name << ": " << result.reason;
        EXPECT_FALSE(elsewhere) << c.name;
        ASSERT_GE(told.size(), 2u) << c.name;
        EXPECT_EQ(told.front(), std::pair(ConversionStage::Reading, 0)) << c.name;
        EXPECT_EQ(told.back(), std::pair(ConversionStage::Writing, 0)) << c.name;
        const std::size_t trials = told.size() - 2;
        for (std::size_t i = 0; i < trials; ++i)
            EXPECT_EQ(told[i + 1], std::pair(ConversionStage::ChoosingByLook, int(i) + 1))
                << c.name;
        if (c.look) {
            EXPECT_GE(trials, 2u) << c.name;
            EXPECT_LE(static_cast<int>(trials), result.encodes) << c.name;
        } else {
            EXPECT_EQ(trials, 0u) << c.name;
        }
    }
    EXPECT_EQ(DescribeStage(ConversionStage::Reading, 0), "Reading the image");
    EXPECT_EQ(DescribeStage(ConversionStage::ChoosingByLook, 3),
              "Choosing the quality by look: trial 3");
    EXPECT_EQ(DescribeStage(ConversionStage::Writing, 0), "Writing the file");
}

namespace {

// The mean of each by × by square that lies whole in the picture.
PixelImage SquareMeans(const PixelImage &image, int by)
{
    PixelImage means{image.width / by, image.height / by, image.channels, {}};
    for (int y = 0; y < means.height; ++y)
        for (int x = 0; x < means.width; ++x)
            for (int c = 0; c < image.channels; ++c) {
                int sum = 0;
                for (int dy = 0; dy < by; ++dy)
                    for (int dx = 0; dx < by; ++dx)
                        sum += static_cast<unsigned char>(
                            image.samples[(static_cast<std::size_t>(y * by + dy) * image.width +
                                           x * by + dx) *
                                              image.channels +
                                          c]);
                means.samples.push_back(static_cast<char>((sum + by * by / 2) / (by * by)));
            }
    return means;
}

} // namespace

// A photo tagged with a profile of sRGB's own, as cameras and editors tag them, keeps its
// numbers, as an untagged one does; one whose profile is a step from sRGB's is converted.
TEST(Conversion, APhotoTaggedWithSrgbsOwnProfileKeepsItsNumbers)
{
    TempFolder folder;
    const std::string editor = EditorsSrgbProfile();
    ASSERT_FALSE(editor.empty());
    WriteFile(folder / "editor.icc", editor);
    const std::vector<std::string> photo = {"-size", "96x64", "-seed", "3", "plasma:fractal"};
    const auto pixelsOf = [&](const std::string &name, const std::string &icc) {
        std::vector<std::string> drawing = photo;
        if (!icc.empty())
            drawing.insert(drawing.end(), {"-profile", icc});
        MakeImage(folder / name, drawing);
        const auto pixels = ConverterPixelsOf(folder / name, {}, RealConverterFolder());
        EXPECT_TRUE(pixels) << name;
        return pixels ? pixels->samples : std::string();
    };
    for (const std::string extension : {".png", ".jpg", ".webp"}) {
        SCOPED_TRACE(extension);
        const std::string plain = pixelsOf("plain" + extension, "");
        EXPECT_TRUE(pixelsOf("colord" + extension, std::string(kColord) + "sRGB.icc") == plain);
        EXPECT_TRUE(pixelsOf("editor" + extension, folder / "editor.icc") == plain);
        const std::string video =
            pixelsOf("video" + extension, std::string(kColord) + "Rec709.icc");
        ASSERT_EQ(video.size(), plain.size());
        int most = 0;
        for (std::size_t i = 0; i < video.size(); ++i)
            most = std::max(most, std::abs(static_cast<unsigned char>(video[i]) -
                                           static_cast<unsigned char>(plain[i])));
        EXPECT_GT(most, 2);
    }
}

// A rough JPEG that its conversion would make larger keeps its own picture where its
// profile is sRGB's own, as an untagged one does; in another profile its numbers are not
// sRGB's, so the converted result is written.
TEST(Conversion, ARoughJpegTaggedWithSrgbsOwnProfileKeepsItsOwnPicture)
{
    TempFolder folder;
    const std::string editor = EditorsSrgbProfile();
    ASSERT_FALSE(editor.empty());
    WriteFile(folder / "editor.icc", editor);
    // Display P3's, as small.
    WriteFile(folder / "p3.icc", ProfileForColourNumbers({12, 13, 0}));
    const struct {
        const char *name;
        std::string icc;
        bool kept;
    } cases[] = {
        {"plain.jpg", "", true},
        {"srgb.jpg", folder / "editor.icc", true},
        {"p3.jpg", folder / "p3.icc", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same colours in each: their numbers taken into the profile.
        std::vector<std::string> drawing = {"-size", "800x608", "-seed", "2", "plasma:"};
        if (!c.icc.empty())
            drawing = InProfile(drawing, c.icc);
        drawing.insert(drawing.end(), {"-quality", "20"});
        MakeImage(folder / c.name, drawing);
        ConversionOptions options;
        options.keepSmallerSource = true;
        const std::string output = folder / (std::string("out-") + c.name);
        const ConversionResult result =
            ConvertImage(folder / c.name, output, options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.keptSource, c.kept);
        EXPECT_EQ(fs::file_size(output) <= fs::file_size(folder / c.name), c.kept);
    }
}

// A JPEG, a PNG or WebP without opacity, or a HEIF in another profile, as phones and
// cameras write Display P3 and Adobe RGB, comes out in sRGB as the converter itself would
// convert it, to a level or two (three for the HEIF); the converter gives its own numbers
// and the program converts them. A picture with opacity, and a CMYK JPEG, are still
// converted by the converter.
TEST(Conversion, APhotoInAnotherProfileIsTakenToSrgbAsTheConverterWould)
{
    TempFolder folder;
    const std::string p3 = folder / "p3.icc";
    WriteFile(p3, ProfileForColourNumbers({12, 13, 0}));
    const std::vector<std::string> photo = {"-size",          "120x90", "-seed", "5",
                                            "plasma:fractal", "-blur",  "0x1"};
    struct Case {
        const char *name;
        std::string icc;
        bool byTheProgram;
        std::vector<std::string> after = {};
    };
    const Case cases[] = {
        {"adobe.jpg", std::string(kColord) + "AdobeRGB1998.icc", true},
        // Gray in three components: the converter gives it gray.
        {"adobe-gray.jpg",
         std::string(kColord) + "AdobeRGB1998.icc",
         true,
         {"-modulate", "100,0", "-type", "TrueColor"}},
        {"p3.jpg", p3, true},
        {"adobe.png", std::string(kColord) + "AdobeRGB1998.icc", true, {"-depth", "8"}},
        {"adobe-16-bits.png", std::string(kColord) + "AdobeRGB1998.icc", false, {"-depth", "16"}},
        {"p3.webp", p3, true},
        // Its opacity is laid on white after its colours are converted: the converter does both.
        {"adobe-clear.png",
         std::string(kColord) + "AdobeRGB1998.icc",
         false,
         {"-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel"}},
        {"cmyk.jpg", "/usr/share/color/icc/ghostscript/default_cmyk.icc", false},
        // The converter's reader leaves a HEIF's profile out: it is given it first.
        {"phone.heic", p3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> drawing = InProfile(photo, c.icc);
        drawing.insert(drawing.end(), c.after.begin(), c.after.end());
        MakeImage(folder / c.name, drawing);
        const bool heif = fs::path(c.name).extension() == ".heic";
        // The converter's own conversion of a picture with opacity, read back, is another
        // rounding of it: only who converts is checked.
        if (std::string(c.name) == "adobe-clear.png") {
            const OptimizeRun clear(folder / c.name, folder / "out.jpg", {}, RealConverterFolder());
            EXPECT_TRUE(clear.ProfileToConvert().empty());
            continue;
        }
        if (heif)
            WriteFile(folder / c.name, WithHeifProperties(ReadFile(folder / c.name),
                                                          {HeifColourProfile(ReadFile(c.icc))}));
        const OptimizeRun run(folder / c.name, folder / "out.jpg", {}, RealConverterFolder());
        ASSERT_TRUE(run.Ready());
        EXPECT_EQ(run.ProfileToConvert().empty(), !c.byTheProgram);
        const auto pixels = ConverterPixelsOf(folder / c.name, {}, RealConverterFolder());
        ASSERT_TRUE(pixels);
        // The converter converting it all itself.
        std::vector<std::string> itselfArguments = {folder / c.name};
        if (heif)
            itselfArguments.insert(itselfArguments.end(),
                                   {"-colorspace", "sRGB", "-profile", c.icc});
        itselfArguments.insert(itselfArguments.end(),
                               {"-profile", std::string(kColord) + "sRGB.icc", "-colorspace",
                                "sRGB", "-strip", "-depth", "8", folder / "itself.png"});
        ASSERT_TRUE(RunRealConverter(itselfArguments));
        const PixelImage itself = ConverterPixels(folder / "itself.png").pixels;
        ASSERT_EQ(itself.channels, pixels->channels);
        ASSERT_EQ(itself.samples.size(), pixels->samples.size());
        int most = 0;
        double total = 0;
        for (std::size_t i = 0; i < itself.samples.size(); ++i) {
            const int off = std::abs(static_cast<unsigned char>(itself.samples[i]) -
                                     static_cast<unsigned char>(pixels->samples[i]));
            most = std::max(most, off);
            total += off;
        }
        EXPECT_LE(most, heif ? 3 : 2);
        EXPECT_LT(total / static_cast<double>(itself.samples.size()), 0.5);
    }
}

// The compare view's source, converted in bands at once, is the whole's to the last bit,
// however the bands read apart (one gray, one opaque); reduced, it is the mean of the
// whole's squares, turned and in sRGB as the whole is (a JPEG in another profile is
// reduced in that profile's numbers, before the program takes them to sRGB's: a few
// levels apart where neighbours differ most).
TEST(Conversion, TheConvertersPixelsInBandsAreTheWholesAndReducedTheirSquaresMean)
{
    TempFolder folder;
    const std::string wide = std::string(kColord) + "AdobeRGB1998.icc";
    // A photo in a wide profile, stored a quarter turn from how it is seen, at odd sizes.
    MakeImage(
        folder / "turned.jpg",
        InProfile({"-size", "151x203", "-seed", "7", "plasma:fractal", "-blur", "0x1"}, wide));
    ASSERT_TRUE(RunRealConverter(
        {folder / "turned.jpg", "-rotate", "-90", "-quality", "95", folder / "turned.jpg"}));
    SetOrientation(folder / "turned.jpg", 6);
    // Clear at the top, opaque below; gray at the top, coloured below.
    MakeImage(folder / "logo.png",
              {"-size", "120x90", "xc:rgb(40,120,200)", "-fill", "none", "-draw", "color 0,0 reset",
               "-fill", "rgba(200,50,50,0.5)", "-draw", "rectangle 0,50 119,89"});
    MakeImage(folder / "scan.png", {"-size", "120x90", "gradient:white-black", "-fill",
                                    "rgb(30,140,60)", "-draw", "rectangle 0,60 119,89"});
    ConversionOptions png;
    png.format = OutputFormat::Png;
    ConversionOptions resized;
    resized.resizeWidth = true;
    resized.imageWidth = 60;
    struct Case {
        const char *name;
        ConversionOptions options;
        int channels;
    };
    const Case cases[] = {
        {"turned.jpg", {}, 3},
        {"logo.png", png, 4},
        {"scan.png", {}, 3},
        {"turned.jpg", resized, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = ConverterPixelsOf(folder / c.name, c.options, RealConverterFolder());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->channels, c.channels);
        const PixelSize size{static_cast<std::uint32_t>(whole->width),
                             static_cast<std::uint32_t>(whole->height)};
        for (const int bands : {2, 3, 5}) {
            ConverterStop stop;
            const auto banded = ConverterPixelsOf(folder / c.name, c.options, RealConverterFolder(),
                                                  size, bands, &stop);
            ASSERT_TRUE(banded) << bands;
            EXPECT_EQ(banded->width, whole->width) << bands;
            EXPECT_EQ(banded->height, whole->height) << bands;
            EXPECT_EQ(banded->channels, whole->channels) << bands;
            EXPECT_TRUE(banded->samples == whole->samples) << bands;
        }
        for (const int by : {2, 4}) {
            const auto reduced = ReducedConverterPixelsOf(folder / c.name, c.options,
                                                          RealConverterFolder(), size, by, nullptr);
            if (c.options.resizeWidth) {
                EXPECT_FALSE(reduced);
                continue;
            }
            ASSERT_TRUE(reduced) << by;
            ASSERT_EQ(reduced->channels, whole->channels) << by;
            // As the eye sees them: the clear parts' colours count for nothing.
            const PixelImage means = SquareMeans(LaidOnWhite(*whole), by);
            const PixelImage seen = LaidOnWhite(*reduced);
            ASSERT_EQ(seen.width, means.width) << by;
            ASSERT_EQ(seen.height, means.height) << by;
            double total = 0;
            int most = 0;
            for (std::size_t i = 0; i < means.samples.size(); ++i) {
                const int off = std::abs(static_cast<unsigned char>(seen.samples[i]) -
                                         static_cast<unsigned char>(means.samples[i]));
                total += off;
                most = std::max(most, off);
            }
            const double mean = total / static_cast<double>(means.samples.size());
            EXPECT_LT(mean, 1.0) << by;
            EXPECT_LE(most, 12) << by;
        }
    }
}

// A source converted in bands stops with the stop, and gives nothing.
TEST(Conversion, TheConvertersBandsEndWithTheStop)
{
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "1200x900", "-seed", "3", "plasma:fractal"});
    ConverterStop stop;
    stop.Stop();
    EXPECT_FALSE(
        ConverterPixelsOf(folder / "photo.png", {}, RealConverterFolder(), {1200, 900}, 3, &stop));
    EXPECT_FALSE(ReducedConverterPixelsOf(folder / "photo.png", {}, RealConverterFolder(),
                                          {1200, 900}, 4, &stop));
}
