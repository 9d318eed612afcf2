// A picture of many colours brought down to a palette: how many colours are left, how
// far they are from the picture's, what happens to opacity and gray, and the PNG of it.
#include "core/image/formats/Palette.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/ConversionOptions.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/OutputFormat.h"
#include "core/image/PixelImage.h"
#include "core/image/formats/FormatEncoders.h"
#include "support/TestSupport.h"

namespace {

// Comes from the libjxl test data installed on the system; the tests that start from a photo need
// it there.
const std::string kPhoto =
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";

std::size_t Pixels(const PixelImage &image)
{
    // Widened before the multiplication, so that the product is not worked out in int.
    return static_cast<std::size_t>(image.width) * image.height;
}

// Samples lie pixel after pixel with their channels side by side: channel 1 of pixel 2 in a
// picture of three channels is byte 7. The cast matters where char is signed, as 255 would
// otherwise read as -1. Nothing checks the range, so the caller keeps both numbers inside the
// picture.
unsigned char Sample(const PixelImage &image, std::size_t pixel, int channel)
{
    return static_cast<unsigned char>(image.samples[pixel * image.channels + channel]);
}

// Counts whole pixels, opacity included: the same red at two opacities counts twice, and so do two
// clear pixels with different colours beneath. A palette needs an entry for each of these.
std::size_t DistinctPixels(const PixelImage &image)
{
    std::set<std::string> seen;
    for (std::size_t i = 0; i < Pixels(image); ++i)
        seen.insert(image.samples.substr(i * image.channels, image.channels));
    return seen.size();
}

// The mean difference of a sample, over the pixels that show.
double MeanError(const PixelImage &a, const PixelImage &b)
{
    // Two channels are gray with opacity, four are colour with opacity, and in both the opacity
    // comes last.
    const bool opacity = a.channels == 2 || a.channels == 4;
    double total = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < Pixels(a); ++i) {
        // The colour of a clear pixel cannot be seen, so a change there is no error. The first
        // picture alone decides this. The second must have the same size and channels, as it is
        // read at the same places.
        if (opacity && Sample(a, i, a.channels - 1) == 0)
            continue;
        for (int c = 0; c < a.channels; ++c)
            total += std::abs(Sample(a, i, c) - Sample(b, i, c));
        // Opacity counts as a sample too: one RGBA pixel that is 8 off in red alone gives 8 / 4 =
        // 2.
        counted += a.channels;
    }
    // A picture with no visible pixel gives 0 and not a division by zero.
    return counted ? total / static_cast<double>(counted) : 0;
}

// The converter's pixels of a file as a PNG is written from them: with their opacity
// and gray where the file has them.
PixelImage PixelsOf(const std::string &source)
{
    ConversionOptions options;
    options.format = OutputFormat::Png;
    ConverterRun run = RunConverter(ConverterRequest(RealConverterFolder(), source, options));
    auto image = ReadConvertedImage(std::move(run.output));
    // Thrown, not returned, so a test whose source cannot be converted fails with the converter's
    // own messages and does not go on with an empty picture.
    if (!image)
        throw std::runtime_error("no pixels from the converter for " + source + ": " +
                                 run.messages);
    // The move has to be written out: this is a member of a local object, which a return would
    // otherwise copy.
    return std::move(image->pixels);
}

// The drawing goes through a PNG file and the converter, as a user's picture would. The folder
// disappears on return, by which time the pixels are in memory.
PixelImage Made(const std::vector<std::string> &drawing)
{
    TempFolder folder;
    MakeImage(folder / "source.png", drawing);
    return PixelsOf(folder / "source.png");
}

// A PNG's colour type, from its header.
int PngColourType(const std::string &file)
{
    // Eight signature bytes, four of length, four of the name IHDR, four each of width and height
    // and one of bit depth make 25, so the colour type is byte 25. A shorter file gives -1, which
    // is no colour type.
    return file.size() > 25 ? static_cast<unsigned char>(file[25]) : -1;
}

TEST(Palette, APictureOfFewColoursComesBackAsItIs)
{
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
    };
    const std::vector<Case> cases = {
        // 256 colours exactly: the most a palette holds.
        {"levels", {"-size", "256x8", "gradient:red-blue"}},
        {"translucent",
         {"-size", "64x48", "xc:none", "-fill", "red", "-draw", "rectangle 4,4 30,30", "-fill",
          "rgba(0,0,255,0.5)", "-draw", "rectangle 20,20 50,40"}},
        {"gray", {"-size", "64x48", "gradient:gray20-gray80", "-colorspace", "Gray"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage image = Made(c.drawing);
        // Makes sure that the drawing really came out with few enough colours. Otherwise a failure
        // below would say nothing about the reduction.
        ASSERT_LE(DistinctPixels(image), 256u);
        EXPECT_TRUE(FewColours(image, 256));
        for (const bool dither : {false, true}) {
            const auto reduced = ReduceToPalette(image, 256, dither);
            ASSERT_TRUE(reduced);
            EXPECT_EQ(reduced->channels, image.channels);
            // Equal byte for byte, with dithering too: where each colour has its own entry there
            // is no error to spread.
            EXPECT_EQ(reduced->samples, image.samples);
        }
    }
}

TEST(Palette, FewColoursCountsThePixelsWithTheirOpacity)
{
    // Two colours, each opaque and half transparent: four pixels of their own.
    PixelImage image{4, 1, 4, std::string("\xff\0\0\xff\xff\0\0\x80\0\xff\0\xff\0\xff\0\x80", 16)};
    EXPECT_TRUE(FewColours(image, 4));
    EXPECT_FALSE(FewColours(image, 3));
    image.channels = 2, image.width = 8; // the same bytes as gray with opacity
    EXPECT_TRUE(FewColours(image, 4));
    // Read in pairs, the sixteen bytes hold three different pixels: ff 00, 00 ff and 00 80. So
    // four are enough and two are not.
    EXPECT_FALSE(FewColours(image, 2));
}

TEST(Palette, ManyColoursComeDownToTheAskedNumberAndStayClose)
{
    struct Case {
        const char *name;
        PixelImage image;
        int colours;
        // One limit serves both the plain and the dithered result, so it has to leave room for the
        // worse of them.
        double mostMeanError; // of a sample, on 0-255
    };
    // Fewer colours get a wider limit: the same photo may be off by 4 on average with 256 colours
    // and by 9 with 32. The plasma has a fixed seed, so its picture does not change from run to
    // run.
    const std::vector<Case> cases = {
        {"photo", PixelsOf(kPhoto), 256, 4.0},
        {"photo in 32", PixelsOf(kPhoto), 32, 9.0},
        {"gradient",
         Made({"-size", "300x200", "gradient:", "-sparse-color", "Bilinear",
               "0,0 red 299,0 yellow 0,199 blue 299,199 white"}),
         256, 5.5},
        {"plasma", Made({"-size", "200x150", "-seed", "5", "plasma:"}), 64, 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each source must have more colours than the largest palette here, or it could come back
        // untouched and pass without being reduced.
        ASSERT_GT(DistinctPixels(c.image), 256u);
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(dither ? "dithered" : "plain");
            const auto reduced = ReduceToPalette(c.image, c.colours, dither);
            ASSERT_TRUE(reduced);
            EXPECT_EQ(reduced->width, c.image.width);
            EXPECT_EQ(reduced->channels, c.image.channels);
            // The number asked for is a ceiling: a result with fewer colours is fine as long as it
            // stays within the error limit.
            EXPECT_LE(DistinctPixels(*reduced), static_cast<std::size_t>(c.colours));
            EXPECT_LT(MeanError(c.image, *reduced), c.mostMeanError);
        }
    }
}

TEST(Palette, TheFlatColoursOfDrawingsStayExact)
{
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
        int colours;
    };
    const std::vector<Case> cases = {
        // Antialiased text on flat boxes: thousands of colours, most pixels in a few.
        {"screenshot",
         {"-size",
          "320x120",
          "xc:#f4f4f6",
          "-fill",
          "#2a6fdb",
          "-draw",
          "rectangle 10,10 150,50",
          "-fill",
          "#fdfdfd",
          "-stroke",
          "#c8c8cc",
          "-draw",
          "roundrectangle 170,10 310,50 6,6",
          "-stroke",
          "none",
          "-fill",
          "#202124",
          "-pointsize",
          "15",
          "-draw",
          "text 14,80 'Settings  Output format  Smallest that looks right'",
          "-fill",
          "#d93025",
          "-draw",
          "text 14,104 'The file could not be read (3 of 12)'",
          "-blur",
          "0x0.6"},
         64},
        // A shade that fades into the flat page: the page's white shares its colour with
        // the shade's lightest, and a mean of them would be off white.
        {"fade",
         {"-size", "240x100", "xc:white", "(", "-size", "100x80", "gradient:#3060b0-white",
          "-rotate", "-90", ")", "-gravity", "east", "-composite"},
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage image = Made(c.drawing);
        ASSERT_GT(DistinctPixels(image), static_cast<std::size_t>(c.colours));
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(dither ? "dithered" : "plain");
            const auto reduced = ReduceToPalette(image, c.colours, dither);
            ASSERT_TRUE(reduced);
            // Every pixel of a flat area, one that its four neighbours share.
            const auto pixel = [&](const PixelImage &of, int x, int y) {
                // Three samples a pixel are built in, so a drawing added to the cases must come
                // out in colour and without opacity.
                return of.samples.substr((static_cast<std::size_t>(y) * of.width + x) * 3, 3);
            };
            std::size_t flat = 0;
            // The outermost rows and columns are left out, so that each pixel looked at has four
            // neighbours inside the picture.
            for (int y = 1; y + 1 < image.height; ++y)
                for (int x = 1; x + 1 < image.width; ++x) {
                    const std::string here = pixel(image, x, y);
                    if (pixel(image, x - 1, y) != here || pixel(image, x + 1, y) != here ||
                        pixel(image, x, y - 1) != here || pixel(image, x, y + 1) != here)
                        continue;
                    ++flat;
                    // Must hold with dithering as well: error carried over from text or a shade
                    // nearby may not speckle a flat area.
                    ASSERT_EQ(pixel(*reduced, x, y), here) << "at " << x << "," << y;
                }
            // Guards the loop itself, which would pass if it found nothing flat. In the 240 by 100
            // fade more than 12000 pixels must be flat, and the 160 columns of plain page give
            // about 158 times 98, or 15484.
            EXPECT_GT(flat, Pixels(image) / 2);
        }
    }
}

TEST(Palette, TransparentStaysTransparentAndOpaqueStaysOpaque)
{
    // A photo under a mask that is clear, soft and solid in bands.
    const PixelImage image =
        Made({kPhoto, "-crop", "240x160+100+100", "+repage", "-alpha", "set", "-channel", "A",
              "-fx", "min(max((i/w-0.3)/0.4,0),1)", "+channel"});
    // The mask rises from 0 at 30% of the width to 1 at 70%. Of the 240 columns about 72 at the
    // left are clear, about as many at the right are solid, and those between are soft. The check
    // also covers the reads of channel 3 below.
    ASSERT_EQ(image.channels, 4);
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        const auto reduced = ReduceToPalette(image, 128, dither);
        ASSERT_TRUE(reduced);
        ASSERT_EQ(reduced->channels, 4);
        EXPECT_LE(DistinctPixels(*reduced), 128u);
        std::size_t clear = 0, solid = 0, soft = 0;
        for (std::size_t i = 0; i < Pixels(image); ++i) {
            const int before = Sample(image, i, 3), after = Sample(*reduced, i, 3);
            // Fully clear and fully opaque must come back exactly, since a slight haze or a faint
            // hole would be seen. Anything between may shift, but must not reach either end.
            if (before == 0 || before == 255) {
                ASSERT_EQ(after, before) << "pixel " << i;
                // Inside this branch a value that is not 0 can only be 255, so it counts as solid.
                ++(before ? solid : clear);
            } else {
                ASSERT_TRUE(after > 0 && after < 255) << "pixel " << i;
                ++soft;
            }
        }
        // Without enough pixels of each kind, the checks in the loop could pass by hardly being
        // reached.
        EXPECT_GT(clear, 1000u);
        EXPECT_GT(solid, 1000u);
        EXPECT_GT(soft, 1000u);
        EXPECT_LT(MeanError(image, *reduced), 5.0);
    }
}

TEST(Palette, ClearOpaqueAndTranslucentPixelsEachNeedAColour)
{
    // A gradient in three bands: clear, half transparent and opaque.
    const PixelImage image =
        Made({"-size", "90x30", "gradient:red-blue", "-rotate", "90", "-alpha", "set", "-channel",
              "A", "-fx", "i < w/3 ? 0 : i < 2*w/3 ? 0.5 : 1", "+channel"});
    ASSERT_EQ(image.channels, 4);
    ASSERT_GT(DistinctPixels(image), 3u);
    // Two entries cannot hold three kinds of opacity, so nothing is given back and no pixel
    // changes its kind to fit.
    EXPECT_FALSE(ReduceToPalette(image, 2, false));
    const auto reduced = ReduceToPalette(image, 3, true);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(DistinctPixels(*reduced), 3u);
    // With three entries for three bands each band gets one, so even the half transparent pixels
    // keep their exact opacity, and dithering has no second entry to mix in.
    for (std::size_t i = 0; i < Pixels(image); ++i)
        ASSERT_EQ(Sample(*reduced, i, 3), Sample(image, i, 3)) << "pixel " << i;
}

TEST(Palette, GrayStaysGray)
{
    struct Case {
        const char *name;
        std::vector<std::string> drawing;
        int channels;
        int colours;
        double mostMeanError;
    };
    const std::vector<Case> cases = {
        {"gray", {kPhoto, "-colorspace", "Gray", "-resize", "50%"}, 1, 16, 5.0},
        {"gray with opacity",
         {kPhoto, "-colorspace", "Gray", "-resize", "50%", "(", "+clone", "-fx", "i/w", ")",
          "-alpha", "off", "-compose", "copy_opacity", "-composite"},
         2,
         64,
         10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage image = Made(c.drawing);
        // Checks the source first: had it come out in colour, keeping its channel count would
        // prove nothing about gray.
        ASSERT_EQ(image.channels, c.channels);
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(dither ? "dithered" : "plain");
            const auto reduced = ReduceToPalette(image, c.colours, dither);
            ASSERT_TRUE(reduced);
            EXPECT_EQ(reduced->channels, c.channels);
            EXPECT_LE(DistinctPixels(*reduced), static_cast<std::size_t>(c.colours));
            EXPECT_LT(MeanError(image, *reduced), c.mostMeanError);
        }
    }
}

TEST(Palette, ThePngOfItHasAPaletteAndIsSmaller)
{
    for (const std::string &source :
         {kPhoto, std::string("/usr/share/libjxl-testdata/external/wesaturate/500px/"
                              "tmshre_riaphotographs_alpha.png")}) {
        SCOPED_TRACE(source);
        const PixelImage image = PixelsOf(source);
        const EncodedFile lossless = EncodePng(image, {});
        ASSERT_TRUE(lossless.ok) << lossless.error;
        // The picture written without a reduction must not have a palette already, or the smaller
        // size below would not be the palette's doing.
        ASSERT_NE(PngColourType(lossless.bytes), 3);
        for (const bool dither : {false, true}) {
            const auto reduced = ReduceToPalette(image, 256, dither);
            ASSERT_TRUE(reduced);
            const EncodedFile palette = EncodePng(*reduced, {});
            ASSERT_TRUE(palette.ok) << palette.error;
            EXPECT_EQ(PngColourType(palette.bytes), 3); // PNG's palette colour type
            // Integer arithmetic: a lossless file of 300000 bytes asks for fewer than 200000 here.
            EXPECT_LT(palette.bytes.size(), lossless.bytes.size() * 2 / 3);
        }
    }
}

TEST(Palette, AStopOrNoPictureGivesNothing)
{
    const PixelImage photo = PixelsOf(kPhoto);
    // The callback answers no this many times and then yes. With 1, the first call compares 0 >= 1
    // and goes on, the second 1 >= 1 and stops.
    for (const int after : {0, 1, 3}) {
        SCOPED_TRACE(after);
        for (const bool dither : {false, true}) {
            int asked = 0;
            EXPECT_FALSE(ReduceToPalette(photo, 256, dither, [&] { return asked++ >= after; }));
            // Shows that the stop was really reached, not that the reduction failed earlier. For 3
            // it takes at least four calls, so the callback has to be asked again as the work goes
            // on, dithered or not.
            EXPECT_GT(asked, after);
        }
    }
    EXPECT_FALSE(ReduceToPalette(PixelImage{}, 256, false));
    // A picture of 4 by 4 with three channels needs 48 bytes and has 5. It must be turned down
    // before a pixel is read past the end.
    EXPECT_FALSE(ReduceToPalette(PixelImage{4, 4, 3, "short"}, 256, false));
}

} // namespace
