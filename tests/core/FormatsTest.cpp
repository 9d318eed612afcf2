// The formats beside JPEG, through the real converter and each format's own library:
// what the file decodes to, by that library and by the converter, its transparency, its
// layout, and the quality choices.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <avif/avif.h>
#include <png.h>
#include <webp/decode.h>

#include <gtest/gtest.h>

#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/OutputFormat.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/image/formats/FormatEncoders.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// An absolute path outside the test folders, so the tests that use it need this picture installed.
// It is passed to MakeImage as a converter argument and also read directly.
const std::string kPhoto =
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";

// A decoded file as RGBA, and what its header said of it.
struct Decoded {
    // Set only once the pixels are out. A failed decode can still have filled in other fields from
    // the header, so the tests check this one first.
    bool ok = false;
    int width = 0;
    int height = 0;
    // Four bytes a pixel, R, G, B, A, with the rows following each other without padding. Compare
    // steps through it in fours and relies on that.
    std::string rgba;
    bool alpha = false; // the file carries opacity
    bool gray = false;  // the file holds gray only (PNG's colour type, AVIF's one plane)
    // Set by DecodePng alone; it stays false for the other formats.
    bool palette = false;
};

// Uses libpng's simplified reading: the first call parses the header, the second writes the pixels
// in whatever layout image.format asks for in between. A file whose header cannot be read comes
// back with ok false and no pixels.
Decoded DecodePng(const std::string &bytes)
{
    Decoded decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return decoded;
    // The three flags describe the file only until image.format is overwritten below. Read after
    // that, they would say alpha and colour for every PNG.
    decoded.alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    decoded.gray = !(image.format & PNG_FORMAT_FLAG_COLOR);
    decoded.palette = image.format & PNG_FORMAT_FLAG_COLORMAP;
    // Asks for 8-bit samples whatever the file holds, so gray, palette and 16-bit files come out
    // in one layout. PNG_IMAGE_SIZE works from this format, so it must be set before the buffer is
    // sized.
    image.format = PNG_FORMAT_RGBA;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background is needed because the alpha
    // channel is kept, and no colour map because the output is not a palette.
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr);
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    return decoded;
}

// Takes the alpha flag from the header and the size from the decode itself. Gray and palette keep
// their defaults, which is why the gray check in the first test leaves WebP out.
Decoded DecodeWebp(const std::string &bytes)
{
    Decoded decoded;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
        return decoded;
    decoded.alpha = features.has_alpha;
    uint8_t *rgba = WebPDecodeRGBA(data, bytes.size(), &decoded.width, &decoded.height);
    if (!rgba)
        return decoded;
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    decoded.rgba.assign(reinterpret_cast<const char *>(rgba),
                        static_cast<std::size_t>(decoded.width) * decoded.height * 4);
    // The buffer was allocated by libwebp and belongs to the caller, so it goes back through the
    // library's own free once the bytes are copied.
    WebPFree(rgba);
    decoded.ok = true;
    return decoded;
}

// Reads the file into YUV planes, then converts those to 8-bit RGBA. The decoder, the image and
// the RGB buffer are each released by hand, so an early return added in the middle would leak
// them.
Decoded DecodeAvif(const std::string &bytes)
{
    Decoded decoded;
    avifDecoder *decoder = avifDecoderCreate();
    avifImage *image = avifImageCreateEmpty();
    if (avifDecoderReadMemory(decoder, image, reinterpret_cast<const uint8_t *>(bytes.data()),
                              bytes.size()) == AVIF_RESULT_OK) {
        decoded.alpha = image->alphaPlane != nullptr;
        // YUV400 has a brightness plane and no colour planes, which is how an AVIF holds gray.
        decoded.gray = image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
        avifRGBImage rgb;
        // The defaults take size and depth from the image. Format and depth are then overridden
        // before the pixels are allocated, because the allocation derives rowBytes from them: 4
        // bytes a pixel here.
        avifRGBImageSetDefaults(&rgb, image);
        rgb.format = AVIF_RGB_FORMAT_RGBA;
        rgb.depth = 8;
        avifRGBImageAllocatePixels(&rgb);
        if (avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK) {
            decoded.width = static_cast<int>(image->width);
            decoded.height = static_cast<int>(image->height);
            decoded.rgba.assign(reinterpret_cast<const char *>(rgb.pixels),
                                static_cast<std::size_t>(rgb.rowBytes) * rgb.height);
            decoded.ok = true;
        }
        avifRGBImageFreePixels(&rgb);
    }
    avifImageDestroy(image);
    avifDecoderDestroy(decoder);
    return decoded;
}

// Whatever is neither PNG nor WebP goes to the AVIF decoder, so this is meant for the formats in
// kKeepingFormats and not for JPEG.
Decoded DecodeOwn(OutputFormat format, const std::string &bytes)
{
    return format == OutputFormat::Png    ? DecodePng(bytes)
           : format == OutputFormat::Webp ? DecodeWebp(bytes)
                                          : DecodeAvif(bytes);
}

// The converter's pixels of a file, with their opacity, as a conversion to format takes
// them.
PixelImage ConverterPixelsFor(const std::string &source, OutputFormat format)
{
    // The format decides what the converter is asked for: one that keeps transparency gets a PAM
    // with opacity, while JPEG would get the picture laid on white.
    ConversionOptions options;
    options.format = format;
    const auto pixels = ConverterPixelsOf(fs::absolute(source).string(), options,
                                          RealConverterFolder());
    // Throwing fails the running test at once, with the file's name, and spares the callers a
    // check for missing pixels.
    if (!pixels)
        throw std::runtime_error("no pixels from the converter for " + source);
    return *pixels;
}

// Widens 1 to 4 channels to RGBA so that Compare can set them against a decoded file. Gray is
// repeated for green and blue, and a missing opacity becomes ff: gray with opacity 10 40 gives 10
// 10 10 40, and RGB 10 20 30 gives 10 20 30 ff.
std::string AsRgba(const PixelImage &image)
{
    std::string rgba;
    rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
    const auto channels = static_cast<std::size_t>(image.channels);
    for (std::size_t i = 0; i < image.samples.size(); i += channels) {
        const bool gray = channels <= 2;
        rgba += image.samples[i];
        rgba += image.samples[gray ? i : i + 1];
        rgba += image.samples[gray ? i : i + 2];
        // Two and four channels are the layouts with opacity, and it is the last sample of the
        // pixel in both.
        rgba += channels == 2 || channels == 4 ? image.samples[i + channels - 1] : '\xff';
    }
    return rgba;
}

// How far two RGBA pictures are apart: the largest difference of a sample and the mean
// one. A fully transparent pixel's colours do not show, and do not count.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// Compares only the length both strings share, so a shorter picture can still show no difference
// and two empty ones give 0. Sizes have to be checked separately, as the first test does.
Difference Compare(const std::string &a, const std::string &b)
{
    Difference difference;
    double total = 0;
    std::size_t counted = 0;
    // Adding 3 to i, rather than taking 3 from the size, keeps the unsigned arithmetic from
    // wrapping round on an empty string.
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        // Colours are skipped only if both pixels are fully transparent; with one of them visible
        // they count. A hidden pixel starts at sample 3 and so adds just its opacity, a difference
        // of 0, to the mean.
        const bool hidden = a[i + 3] == 0 && b[i + 3] == 0;
        for (std::size_t c = hidden ? 3 : 0; c < 4; ++c) {
            // Plain char may be signed. Without the casts 7f and 80 would be 127 and -128, a
            // difference of 255 instead of 1.
            const int d = std::abs(static_cast<unsigned char>(a[i + c]) -
                                   static_cast<unsigned char>(b[i + c]));
            difference.largest = std::max(difference.largest, d);
            total += d;
            ++counted;
        }
    }
    difference.mean = counted ? total / static_cast<double>(counted) : 0;
    return difference;
}

// One source picture to draw, with what the converted file is expected to say of it.
struct Fixture {
    const char *name;
    std::vector<std::string> drawing; // the converter's arguments before the file's name
    // Whether some pixel is really less than opaque, not whether the source has an alpha channel:
    // opaque-alpha.png has one and is still false here.
    bool transparent;
    bool gray;
};

// The sources people have: a photo, a drawing with a few colours and soft transparency,
// gray with and without opacity, a 16-bit gradient, an opaque picture that carries an
// alpha channel all the same.
std::vector<Fixture> Fixtures()
{
    // "+repage" drops the offset that a crop leaves behind, and "-seed" makes the random plasma
    // the same on each run. For "copy_opacity" the second picture is the mask; with its own alpha
    // off, its brightness becomes the opacity, white opaque and black clear.
    return {
        {"photo.png", {kPhoto, "-crop", "160x120+200+200", "+repage"}, false, false},
        {"drawing.png",
         {"-size", "64x48", "xc:none", "-fill", "red", "-draw", "rectangle 4,4 30,30", "-fill",
          "rgba(0,0,255,0.5)", "-draw", "circle 40,24 50,30"},
         true,
         false},
        {"fade.png",
         {"-size", "96x64", "-seed", "3", "plasma:", "(", "-size", "96x64", "gradient:white-black",
          ")", "-alpha", "off", "-compose", "copy_opacity", "-composite"},
         true,
         false},
        {"gray.png",
         {"-size", "80x60", "gradient:gray10-gray90", "-colorspace", "Gray"},
         false,
         true},
        {"gray-fade.png",
         {"-size", "80x60", "gradient:gray10-gray90", "-colorspace", "Gray", "(", "-size", "80x60",
          "radial-gradient:white-black", ")", "-alpha", "off", "-compose", "copy_opacity",
          "-composite"},
         true,
         true},
        {"deep.png", {"-size", "96x64", "gradient:red-blue", "-depth", "16"}, false, false},
        {"opaque-alpha.png",
         {"-size", "64x48", "gradient:red-green", "-alpha", "set"},
         false,
         false},
    };
}

// Converts with the given format and quality and leaves the other options at their defaults.
ConversionResult ConvertTo(const std::string &source, const std::string &output,
                           OutputFormat format, int quality)
{
    ConversionOptions options;
    options.format = format;
    options.quality = quality;
    // A file from an earlier call under the same name must not pass for this one's result.
    // Removing a file that is not there is no error.
    fs::remove(output);
    return ConvertImage(source, output, options, RealConverterFolder());
}

// Beside the source, never on it: "photo.png" becomes "photo.png.png".
std::string OutputName(const TempFolder &folder, const std::string &source, OutputFormat format)
{
    return folder / (fs::path(source).filename().string() + std::string(RuleOf(format).extension));
}

// JPEG is not among them: it holds no opacity, so the comparisons below could not come out equal.
const OutputFormat kKeepingFormats[] = {OutputFormat::Png, OutputFormat::Webp, OutputFormat::Avif};

} // namespace

// Each fixture goes through each format and is checked twice against the pixels the converter
// gives for the source: once as the format's own library decodes the result, which must match
// exactly, and once as the converter reads it back. An ASSERT that fails ends the whole test, so
// later fixtures are then not tried.
TEST(OutputFormats, TheHighestQualityDecodesToTheConvertersPixelsExactly)
{
    TempFolder folder;
    for (const Fixture &fixture : Fixtures()) {
        const std::string source = folder / fixture.name;
        MakeImage(source, fixture.drawing);
        for (const OutputFormat format : kKeepingFormats) {
            const std::string name =
                std::string(fixture.name) + " as " + std::string(RuleOf(format).name);
            const PixelImage pixels = ConverterPixelsFor(source, format);
            // Two or four channels mean that opacity was kept. For opaque-alpha.png this checks
            // that an alpha channel of nothing but ff has been dropped before encoding.
            EXPECT_EQ(pixels.channels == 2 || pixels.channels == 4, fixture.transparent) << name;
            const std::string output = OutputName(folder, source, format);
            const ConversionResult result = ConvertTo(source, output, format, 100);
            ASSERT_TRUE(result.Optimized()) << name << ": " << result.reason;
            EXPECT_EQ(result.format, format) << name;
            EXPECT_FALSE(result.encoder.has_value()) << name;
            // PNG is lossless and has no quality to report, so its result says 0 whatever was
            // asked.
            EXPECT_EQ(result.quality, format == OutputFormat::Png ? 0 : 100) << name;

            const Decoded decoded = DecodeOwn(format, ReadFile(output));
            ASSERT_TRUE(decoded.ok) << name;
            EXPECT_EQ(decoded.width, pixels.width) << name;
            EXPECT_EQ(decoded.height, pixels.height) << name;
            EXPECT_EQ(decoded.alpha, fixture.transparent) << name;
            if (format != OutputFormat::Webp) {
                EXPECT_EQ(decoded.gray, fixture.gray) << name;
            }
            const Difference own = Compare(decoded.rgba, AsRgba(pixels));
            EXPECT_EQ(own.largest, 0) << name;

            // The converter reads it back too. Debian 12's HEIF reader reads no opacity,
            // so only what is opaque is compared, and it takes the planes as YCbCr of its
            // own: colours come out a few steps off (as from avifenc's files), a hard
            // edge's far more, so only their mean counts.
            const PixelImage back = ConverterPixelsFor(output, format);
            std::string expected = AsRgba(pixels);
            std::string read = AsRgba(back);
            // Has to stop the test here, since the loop below indexes both strings by the length
            // of expected.
            ASSERT_EQ(read.size(), expected.size()) << name;
            if (format == OutputFormat::Avif) {
                // Makes the parts that are not to be judged equal on both sides. Where the source
                // is not opaque, the colours read are copied into expected; the opacity is taken
                // from expected everywhere. So expected 10 20 30 80 and read 11 22 33 ff both
                // become 11 22 33 80 and differ by 0, while an opaque pixel keeps its own colours
                // on each side.
                for (std::size_t i = 0; i < expected.size(); i += 4) {
                    if (expected[i + 3] != '\xff')
                        std::copy_n(read.begin() + i, 3, expected.begin() + i);
                    read[i + 3] = expected[i + 3];
                }
            }
            const Difference converter = Compare(read, expected);
            if (format != OutputFormat::Avif) {
                EXPECT_EQ(converter.largest, 0) << name;
            }
            // The mean bound is 0 for PNG and WebP, which must come back exactly, and 2 steps of
            // 255 for AVIF.
            EXPECT_LE(converter.mean, format == OutputFormat::Avif ? 2.0 : 0) << name;
        }
    }
}

TEST(OutputFormats, LossyFilesStayCloseAndShrinkWithTheQuality)
{
    TempFolder folder;
    const std::string source = folder / "fade.png";
    MakeImage(source, {kPhoto, "-crop", "160x120+200+200", "+repage", "(", "-size", "160x120",
                       "gradient:white-black", ")", "-alpha", "off", "-compose", "copy_opacity",
                       "-composite"});
    // The sizes are compared on the whole opaque photo; the small faded crop above serves only for
    // closeness and opacity.
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto});
    // Both formats keep opacity, so the pixels asked for WebP serve as the reference for AVIF too.
    const std::string expected = AsRgba(ConverterPixelsFor(source, OutputFormat::Webp));
    for (const OutputFormat format : {OutputFormat::Webp, OutputFormat::Avif}) {
        const std::string name(RuleOf(format).name);
        const std::string output = OutputName(folder, source, format);
        const ConversionResult high = ConvertTo(source, output, format, 95);
        ASSERT_TRUE(high.Optimized()) << name << ": " << high.reason;
        const Decoded decoded = DecodeOwn(format, ReadFile(output));
        ASSERT_TRUE(decoded.ok) << name;
        EXPECT_TRUE(decoded.alpha) << name;
        const Difference difference = Compare(decoded.rgba, expected);
        EXPECT_LT(difference.mean, 2.0) << name << " " << difference.mean;
        EXPECT_LT(difference.largest, 48) << name << " " << difference.largest;

        std::vector<std::uintmax_t> sizes;
        // In rising order, because is_sorted below then says that a higher quality never gives a
        // smaller file; equal sizes pass. The last value is the lossless one, which has to be the
        // largest or equal to it.
        for (const int quality : {30, 65, 95, 100}) {
            const ConversionResult result =
                ConvertTo(photo, OutputName(folder, photo, format), format, quality);
            ASSERT_TRUE(result.Optimized()) << name << ": " << result.reason;
            sizes.push_back(result.outputBytes);
        }
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << name;
    }
}

TEST(OutputFormats, APngIsSmallWithoutLosingAnything)
{
    TempFolder folder;
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
        // What the written file should be. The checkerboard is false although it has two colours,
        // because black and white are stored as gray.
        bool palette;
        // An upper bound on the written file in bytes, so that a PNG that is right but poorly
        // packed fails.
        int mostBytes;
    };
    // In few.png "+antialias" turns edge smoothing off, so that no blended shades add to the few
    // fills: white, red, and the half-clear blue over each of them.
    const Case cases[] = {
        // Two colours: a one-bit palette.
        {"two.png", {"-size", "200x200", "pattern:checkerboard", "-threshold", "50%"}, false, 400},
        {"few.png",
         {"-size", "120x80", "xc:white", "-fill", "red", "-draw", "rectangle 10,10 60,60",
          "+antialias", "-fill", "rgba(0,0,255,0.5)", "-draw", "rectangle 40,40 100,70"},
         true,
         400},
        {"photo.png", {kPhoto}, false, 370000},
    };
    for (const Case &c : cases) {
        const std::string source = folder / c.name;
        MakeImage(source, c.drawing);
        // The prefix keeps the result off its source, which has the same extension and is read
        // again for the comparison below.
        const std::string output = folder / (std::string("out-") + c.name);
        // The quality has no effect on a PNG; the comparison below still expects no difference at
        // all.
        const ConversionResult result = ConvertTo(source, output, OutputFormat::Png, 65);
        ASSERT_TRUE(result.Optimized()) << c.name << ": " << result.reason;
        const Decoded decoded = DecodePng(ReadFile(output));
        ASSERT_TRUE(decoded.ok) << c.name;
        EXPECT_EQ(decoded.palette, c.palette) << c.name;
        EXPECT_LE(result.outputBytes, static_cast<std::uintmax_t>(c.mostBytes)) << c.name;
        EXPECT_EQ(
            Compare(decoded.rgba, AsRgba(ConverterPixelsFor(source, OutputFormat::Png))).largest, 0)
            << c.name;
    }
    // The checkerboard is gray: one bit of gray.
    EXPECT_EQ(
        Identify(folder / "out-two.png", "%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]"),
        "0 1");
}

// WebP and AVIF must search for a quality that fits the limit, while PNG has none to lower and can
// only report whether it fits.
TEST(OutputFormats, TheSizeLimitAndAFixedQualityWorkAsForAJpeg)
{
    TempFolder folder;
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto});
    for (const OutputFormat format : {OutputFormat::Webp, OutputFormat::Avif}) {
        const std::string name(RuleOf(format).name);
        ConversionOptions options;
        options.format = format;
        options.quality = 90;
        options.limitFileSize = true;
        // The limit counts 1000 bytes to the kilobyte, so 12 means the 12000 bytes checked below.
        options.fileSizeLimitKb = 12;
        const std::string output = OutputName(folder, photo, format);
        const ConversionResult limited =
            ConvertImage(photo, output, options, RealConverterFolder());
        ASSERT_TRUE(limited.Optimized()) << name << ": " << limited.reason;
        EXPECT_LE(limited.outputBytes, 12000u) << name;
        EXPECT_EQ(limited.basis, QualityBasis::SizeLimit) << name;
        EXPECT_LT(limited.quality, 90) << name;
        // More than one encode shows that the quality was found by trying, since the first try at
        // 90 is too large.
        EXPECT_GT(limited.encodes, 1) << name;
        // One quality above is over the limit: the largest that fits was found.
        const ConversionResult above =
            ConvertTo(photo, folder / "above", format, limited.quality + 1);
        ASSERT_TRUE(above.Optimized()) << name;
        EXPECT_GT(above.outputBytes, 12000u) << name;

        // Too little for this photo at any quality. The conversion still succeeds and writes a
        // file at quality 1, the lowest, and overLimit tells the caller that it is too large.
        options.fileSizeLimitKb = 1;
        const ConversionResult over = ConvertImage(photo, output, options, RealConverterFolder());
        ASSERT_TRUE(over.Optimized()) << name << ": " << over.reason;
        EXPECT_TRUE(over.overLimit) << name;
        EXPECT_EQ(over.quality, 1) << name;
    }
    ConversionOptions png;
    png.format = OutputFormat::Png;
    png.limitFileSize = true;
    // 10000 bytes are too few for the photo as a PNG. With nothing to lower, one encode is made
    // and kept, and the result is marked as over the limit.
    png.fileSizeLimitKb = 10;
    const ConversionResult over =
        ConvertImage(photo, folder / "photo.png.png", png, RealConverterFolder());
    ASSERT_TRUE(over.Optimized()) << over.reason;
    EXPECT_TRUE(over.overLimit);
    EXPECT_EQ(over.quality, 0);
    EXPECT_EQ(over.encodes, 1);
    // A million bytes leave ample room: the test above holds the same photo to 370000 as a PNG.
    png.fileSizeLimitKb = 1000;
    const ConversionResult within =
        ConvertImage(photo, folder / "photo.png.png", png, RealConverterFolder());
    EXPECT_FALSE(within.overLimit);
}

TEST(OutputFormats, TheLookChoosesEachFormatsQualityByTheSameJudges)
{
    TempFolder folder;
    const std::string photo = folder / "photo.png";
    MakeImage(photo, {kPhoto, "-crop", "240x180+100+100", "+repage"});
    for (const OutputFormat format : kKeepingFormats) {
        SCOPED_TRACE(RuleOf(format).name);
        ConversionOptions options;
        options.format = format;
        options.chooseByLook = true;
        // An index into kLookLevels, whose entry 2 supplies the bounds checked below.
        options.lookLevel = 2;
        const std::string output = OutputName(folder, photo, format);
        const ConversionResult result = ConvertImage(photo, output, options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.format, format);
        EXPECT_EQ(result.output, fs::absolute(output).string());
        EXPECT_EQ(result.basis, QualityBasis::Look);
        // Both values are optional and are dereferenced next, so the test must stop here if either
        // is missing.
        ASSERT_TRUE(result.distance && result.score);
        // The two judges run opposite ways: a distance must stay at or below its threshold, a
        // score must reach at least its minimum.
        EXPECT_LE(*result.distance, kLookLevels[2].threshold);
        EXPECT_GE(*result.score, kLookLevels[2].leastScore);
        // Lossless, a PNG meets every level; the others stop short of their top quality.
        if (format == OutputFormat::Png)
            EXPECT_EQ(result.quality, 0);
        else
            EXPECT_LT(result.quality, kLookLevels[2].ceiling);
    }
}

// The source may be handed back only if the format to write is its own. JPEG and SameAsSource both
// come to JPEG here and keep it; PNG and WebP must deliver a converted file even though that is
// larger.
TEST(OutputFormats, ASmallerJpegSourceIsNeverHandedBackUnderAnotherFormat)
{
    TempFolder folder;
    // A JPEG of few bytes, whose converted result at a high quality is larger.
    const std::string source = folder / "small.jpg";
    MakeImage(source, {kPhoto, "-strip", "-quality", "30"});
    for (const OutputFormat format :
         {OutputFormat::Jpeg, OutputFormat::Png, OutputFormat::Webp, OutputFormat::SameAsSource}) {
        ConversionOptions options;
        options.format = format;
        options.quality = 100;
        options.keepSmallerSource = true;
        // Settles SameAsSource into a real format, JPEG for this source, and leaves an explicit
        // choice as it is. The expectations below are all about this value.
        const OutputFormat written = FormatFor(format, source);
        const std::string output = OutputName(folder, source, written) + ".out";
        const ConversionResult result =
            ConvertImage(source, output, options, RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.format, written);
        // The output's name ends in ".out", so the format has to be told from the bytes written.
        EXPECT_EQ(FormatOfFile(output), written);
        EXPECT_EQ(result.keptSource, written == OutputFormat::Jpeg);
    }
}

TEST(OutputFormats, TheSourcesOwnFormatIsToldByItsContent)
{
    TempFolder folder;
    struct Case {
        const char *name; // the extension says nothing
        const char *coder;
        OutputFormat same;
    };
    // The coder prefix overrides the extension, so a.jpg really holds a PNG. GIF and BMP are not
    // among the formats written, and for them the same as the source means JPEG.
    const Case cases[] = {
        {"a.jpg", "png:", OutputFormat::Png},   {"b.png", "jpeg:", OutputFormat::Jpeg},
        {"c.gif", "gif:", OutputFormat::Jpeg},  {"d.bmp", "bmp:", OutputFormat::Jpeg},
        {"e.png", "webp:", OutputFormat::Webp},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(RunRealConverter(
            {"-size", "16x16", "xc:red", std::string(c.coder) + (folder / c.name)}))
            << c.name;
        EXPECT_EQ(FormatFor(OutputFormat::SameAsSource, folder / c.name), c.same) << c.name;
        // An explicit format is kept whatever the source holds.
        EXPECT_EQ(FormatFor(OutputFormat::Avif, folder / c.name), OutputFormat::Avif) << c.name;
    }
    // An AVIF as the format's own encoder writes it.
    const ConversionResult avif =
        ConvertTo(folder / "a.jpg", folder / "f.png", OutputFormat::Avif, 65);
    ASSERT_TRUE(avif.Optimized()) << avif.reason;
    // The file is named f.png but holds the AVIF just written, and the content wins.
    EXPECT_EQ(FormatFor(OutputFormat::SameAsSource, folder / "f.png"), OutputFormat::Avif);
    // A file that cannot be read is no error here; it gets JPEG, like a format that is not
    // recognised.
    EXPECT_EQ(FormatFor(OutputFormat::SameAsSource, folder / "missing"), OutputFormat::Jpeg);
    EXPECT_EQ(FormatNamed("WebP"), OutputFormat::Webp);
    EXPECT_EQ(FormatNamed("same"), OutputFormat::SameAsSource);
    // An unknown name gives no value rather than a default, so the caller can tell it from a valid
    // choice.
    EXPECT_EQ(FormatNamed("jxl"), std::nullopt);
}

TEST(OutputFormats, AStopGivesTheEncodeUp)
{
    const PixelImage pixels = ConverterPixels(kPhoto).pixels;
    FormatSettings settings;
    // Says stop from the very first time it is asked, so no encoder may deliver a file.
    settings.stopped = [] { return true; };
    for (const auto encode : {&EncodeWebp, &EncodeAvif}) {
        const EncodedFile file = encode(pixels, settings);
        EXPECT_FALSE(file.ok);
        EXPECT_EQ(file.error, "stopped");
    }
    const EncodedFile png = EncodePng(pixels, settings);
    EXPECT_EQ(png.error, "stopped");
    // WebP's bounds are said in words.
    const PixelImage wide{20000, 1, 1, std::string(20000, '\x80')};
    // 20000 pixels in one row are over the 16383 that WebP allows a side. The message is compared
    // whole, so a change of wording has to be made here too. The empty settings leave stopped
    // unset.
    EXPECT_EQ(EncodeWebp(wide, {}).error,
              "the picture is too large for WebP (16383 pixels a side at most)");
}

// Feeds hand-made PAM streams to the reader. Opacity is dropped if every pixel has ff, and colour
// if red, green and blue are equal in every pixel; the two are decided separately, which leads to
// 1, 2, 3 or 4 channels.
TEST(ConverterPam, OpacityAndColourAreKeptOnlyWhereThePictureHasThem)
{
    // Builds a stream of two pixels in one row, so a whole raster has twice depth bytes. The "92;"
    // after it has the shape of the facts the converter prints last: the quality, a semicolon,
    // then the JPEG properties, here none.
    const auto pam = [](int depth, const char *type, const std::string &raster) {
        return "P7\nWIDTH 2\nHEIGHT 1\nDEPTH " + std::to_string(depth) + "\nMAXVAL 255\nTUPLTYPE " +
               type + "\nENDHDR\n" + raster + "92;";
    };
    struct Case {
        const char *name;
        std::string stream;
        int channels;
        std::string samples;
    };
    // The strings are given with their lengths because a raster may hold zero bytes. Without the
    // 8, the translucent gray in colour would end after 10 10 10. Its pixels 10 10 10 00 and 80 80
    // 80 ff become 10 00 and 80 ff.
    const Case cases[] = {
        {"translucent colour",
         pam(4, "RGB_ALPHA", std::string("\x10\x20\x30\xff\x01\x02\x03\x80", 8)), 4,
         std::string("\x10\x20\x30\xff\x01\x02\x03\x80", 8)},
        {"opaque colour", pam(4, "RGB_ALPHA", std::string("\x10\x20\x30\xff\x01\x02\x03\xff", 8)),
         3, std::string("\x10\x20\x30\x01\x02\x03", 6)},
        {"gray in colour", pam(3, "RGB", std::string("\x10\x10\x10\x80\x80\x80", 6)), 1,
         std::string("\x10\x80", 2)},
        {"translucent gray in colour",
         pam(4, "RGB_ALPHA", std::string("\x10\x10\x10\x00\x80\x80\x80\xff", 8)), 2,
         std::string("\x10\x00\x80\xff", 4)},
        {"translucent gray", pam(2, "GRAYSCALE_ALPHA", std::string("\x10\x40\x80\xff", 4)), 2,
         std::string("\x10\x40\x80\xff", 4)},
        {"opaque gray", pam(2, "GRAYSCALE_ALPHA", std::string("\x10\xff\x80\xff", 4)), 1,
         std::string("\x10\x80", 2)},
    };
    for (const Case &c : cases) {
        // The reader gets a temporary copy, so the case's own stream stays as it is.
        auto image = ReadConvertedImage(std::string(c.stream));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->pixels.channels, c.channels) << c.name;
        EXPECT_EQ(image->pixels.samples, c.samples) << c.name;
        EXPECT_EQ(image->converterQuality, 92) << c.name;
    }
    // One bit a sample, as the converter writes black and white.
    auto bilevel = ReadConvertedImage(
        std::string(
            "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE_ALPHA\nENDHDR\n") +
        std::string("\x01\x01\x00\x00", 4));
    ASSERT_TRUE(bilevel);
    // Samples are stretched from MAXVAL 1 to 255, so 01 becomes ff and 00 stays. The second pixel
    // is transparent, which is why the opacity is kept. This stream has no facts after its raster
    // and is read all the same.
    EXPECT_EQ(bilevel->pixels.samples, std::string("\xff\xff\x00\x00", 4));
    // Three streams to refuse: a raster of 2 bytes where 8 are needed, which the 3 bytes of "92;"
    // do not fill up; a header that ends before its ENDHDR; and a depth of 5, although the 10
    // bytes after it would fit two such pixels.
    for (const std::string &cut :
         {pam(4, "RGB_ALPHA", "\x10\x20"), std::string("P7\nWIDTH 2\nHEIGHT 1\n"),
          std::string("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n") +
              std::string(10, 'x')})
        EXPECT_FALSE(ReadConvertedImage(std::string(cut))) << cut;
    // The size comes from the header alone: the raster here is empty, and the width is still
    // given.
    EXPECT_EQ(PnmPictureSize(pam(4, "RGB_ALPHA", "")).value().width, 2u);
}
