// The quality chosen by how the picture looks: each level's distance met by the smallest
// quality, the levels' order, the size limit beside it, the sample of a large photo, and
// the distance as the field's own tool reads it.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/LookDistance.h"
#include "core/image/LookSearch.h"
#include "core/image/PixelImage.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Names are appended to this directly, so the trailing slash has to stay.
const std::string kTestData = "/usr/share/libjxl-testdata/";

ConversionOptions ByLook(int level)
{
    ConversionOptions options;
    options.chooseByLook = true;
    options.lookLevel = level;
    return options;
}

// Returns -1 when the file can't be decoded or measured. That value would pass an upper bound such
// as EXPECT_LE, so the level test first compares the result with the distance the conversion
// reported, and only then with the threshold.
double DistanceOfJpeg(const LookMeter &meter, const PixelImage &reference, const std::string &jpeg)
{
    const auto decoded = DecodeJpeg(jpeg);
    if (!decoded)
        return -1;
    const auto powers = meter.Measure(reference, *decoded);
    return powers ? DistanceOf(*powers) : -1;
}

// A file's look by both judges, measured afresh on the whole picture.
Look LookOfJpeg(const PixelImage &reference, const std::string &jpeg)
{
    const auto decoded = DecodeJpeg(jpeg);
    if (!decoded)
        return {-1e9, 1e9};
    return {Ssimulacra2Score(reference, *decoded).value_or(-1e9),
            DistanceOfJpeg(LookMeter(), reference, jpeg)};
}

bool Meets(const Look &look, const LookLevel &level)
{
    return *look.distance <= level.threshold && *look.score >= level.leastScore;
}

// The chroma sampling a file was written at.
ChromaSampling SamplingOf(const std::string &jpeg)
{
    const std::string factors = Identify(jpeg, "%[jpeg:sampling-factor]");
    if (factors.rfind("2x2", 0) == 0)
        return ChromaSampling::Halved;
    return factors.rfind("2x1", 0) == 0 ? ChromaSampling::HalvedAcross : ChromaSampling::Full;
}

// The source is read in two ways. With a drawing it is a bare file name that the test places in
// its own temporary folder; without one it is the full path of an existing photo.
struct Picture {
    const char *name;
    std::string source;
    std::vector<std::string> drawing; // made by the converter when not empty
};

// What people convert, each small enough to be measured whole.
std::vector<Picture> Pictures()
{
    // Each drawing holds the converter's arguments without the output path, which MakeImage
    // receives separately. Nothing is drawn here, so building the list of parameters runs no
    // converter.
    return {
        {"flat", "flat.png", {"-size", "480x320", "gradient:#3a6ea5-#f0c27b"}},
        {"detailed photo", kTestData + "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png", {}},
        {"screenshot",
         "screenshot.png",
         {"-size",
          "480x320",
          "xc:#f3f3f3",
          "-fill",
          "#2b579a",
          "-draw",
          "rectangle 0,0 480,28",
          "-fill",
          "white",
          "-draw",
          "rectangle 20,50 460,300",
          "-fill",
          "black",
          "-font",
          "DejaVu-Sans",
          "-pointsize",
          "13",
          "-annotate",
          "+30,80",
          "Name        Size    Modified\nholiday.jpg  2.4 MB  yesterday\nreport.pdf   "
          "310 KB  12 May\nnotes.txt    4 KB    today",
          "-fill",
          "#c42b1c",
          "-draw",
          "rectangle 30,240 140,270"}},
        {"gray photo",
         kTestData + "external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png",
         {}},
    };
}

} // namespace

// One picture at a time, so that the pictures are measured side by side.
class LookLevels : public testing::TestWithParam<Picture> {};

TEST_P(LookLevels, EachLevelIsMetByTheSmallestQualityThatMeetsIt)
{
    TempFolder folder;
    std::vector<int> encodes;
    Picture picture = GetParam();
    if (!picture.drawing.empty()) {
        picture.source = folder / picture.source;
        MakeImage(picture.source, picture.drawing);
    }
    const ConvertedImage pixels = ConverterPixels(picture.source);
    std::vector<std::uintmax_t> bytes;
    for (int level = 0; level < static_cast<int>(kLookLevels.size()); ++level) {
        const LookLevel &rule = kLookLevels[static_cast<std::size_t>(level)];
        const std::string where = std::string(picture.name) + ", " + std::string(rule.name);
        const std::string output = folder / (std::to_string(level) + ".jpg");
        const ConversionResult result =
            ConvertImage(picture.source, output, ByLook(level), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << where << ": " << result.reason;
        EXPECT_EQ(result.basis, QualityBasis::Look) << where;
        EXPECT_GE(result.quality, rule.floor) << where;
        EXPECT_LE(result.quality, rule.ceiling) << where;
        // The look reported is the file's own, as measured afresh.
        const Look reached = LookOfJpeg(pixels.pixels, ReadFile(output));
        ASSERT_TRUE(result.distance && result.score) << where;
        EXPECT_NEAR(*result.distance, *reached.distance, 1e-6) << where;
        EXPECT_NEAR(*result.score, *reached.score, 1e-6) << where;
        if (result.quality < rule.ceiling) {
            EXPECT_TRUE(Meets(reached, rule))
                << where << ": distance " << *reached.distance << ", score " << *reached.score;
        }
        // One step down, at the chroma sampling the file has and with that quality's
        // encoder, would not have been close enough by one judge or the other.
        if (result.quality > rule.floor) {
            const int below = result.quality - 1;
            const EncodedJpeg lower =
                EncodeJpeg(pixels.pixels, SettingsFor(pixels, below, {}, SamplingOf(output)));
            EXPECT_FALSE(Meets(LookOfJpeg(pixels.pixels, lower.bytes), rule))
                << where << " at " << below;
        }
        bytes.push_back(result.outputBytes);
        encodes.push_back(result.encodes);
    }
    EXPECT_GE(bytes[0], bytes[1]) << picture.name;
    EXPECT_GE(bytes[1], bytes[2]) << picture.name;
    EXPECT_LE(std::accumulate(encodes.begin(), encodes.end(), 0.0) / encodes.size(), 6.0);
}

INSTANTIATE_TEST_SUITE_P(WhatPeopleConvert, LookLevels, testing::ValuesIn(Pictures()),
                         [](const testing::TestParamInfo<Picture> &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "detailed photo" becomes "detailed_photo".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Levelling one judge alone spreads the other: on each of these photos one judge would
// have stopped a quality early, where the other still sees too much.
TEST(LookChoice, AFileMeetsBothJudgesWhereEitherAloneWouldStopEarly)
{
    struct Case {
        const char *photo;
        int level;
        bool scoreDecides; // else the distance
    };
    const Case cases[] = {
        {"jxl/hdr_room.png", 0, true},
        {"external/wesaturate/500px/tmshre_riaphotographs_srgb8.png", 2, false},
    };
    TempFolder folder;
    for (const Case &test : cases) {
        const LookLevel &rule = kLookLevels[static_cast<std::size_t>(test.level)];
        const std::string where = std::string(test.photo) + ", " + std::string(rule.name);
        const std::string output = folder / "look.jpg";
        const ConversionResult result =
            ConvertImage(kTestData + test.photo, output, ByLook(test.level), RealConverterFolder());
        ASSERT_TRUE(result.Optimized()) << where << ": " << result.reason;
        const ConvertedImage pixels = ConverterPixels(kTestData + test.photo);
        EXPECT_TRUE(Meets(LookOfJpeg(pixels.pixels, ReadFile(output)), rule)) << where;
        const Look below =
            LookOfJpeg(pixels.pixels,
                       EncodeJpeg(pixels.pixels,
                                  SettingsFor(pixels, result.quality - 1, {}, SamplingOf(output)))
                           .bytes);
        const bool distanceMet = *below.distance <= rule.threshold;
        const bool scoreMet = *below.score >= rule.leastScore;
        EXPECT_EQ(distanceMet, test.scoreDecides) << where << ": distance " << *below.distance;
        EXPECT_EQ(scoreMet, !test.scoreDecides) << where << ": score " << *below.score;
    }
}

TEST(LookChoice, ASearchWithCoresToSpareWritesWhatOneOnOneThreadWrites)
{
    // With cores to spare, the first trial is encoded while the judges take the sample
    // in, Butteraugli's side is made beside the first scores and the trials the search may
    // ask for next are encoded beside each one; in a batch that keeps every core busy,
    // each waits for the one before.
    struct Case {
        const char *photo;
        int level;
    };
    const Case cases[] = {
        {"jxl/hdr_room.png", 1},                                           // both samplings
        {"external/wesaturate/500px/tmshre_riaphotographs_alpha.png", 1},  // on white and black
        {"external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png", 0}, // gray
        {"jxl/flower/flower.png", 2},                                      // sampled
        {"external/wesaturate/500px/u76c0g_bliznaca_srgb8.png", 0},        // a high level
        {"external/wesaturate/500px/u76c0g_bliznaca_srgb8.png", 2},        // a low one
    };
    TempFolder folder;
    for (const Case &test : cases) {
        const std::string where = std::string(test.photo) + ", level " + std::to_string(test.level);
        const std::string spare = folder / "spare.jpg";
        const std::string busy = folder / "busy.jpg";
        const ConversionResult withCores =
            ConvertImage(kTestData + test.photo, spare, ByLook(test.level), RealConverterFolder());
        ConversionResult alone;
        {
            const ImagesAtOnce batch(1000);
            alone = ConvertImage(kTestData + test.photo, busy, ByLook(test.level),
                                 RealConverterFolder());
        }
        ASSERT_TRUE(withCores.Optimized() && alone.Optimized()) << where;
        EXPECT_EQ(withCores.quality, alone.quality) << where;
        EXPECT_EQ(withCores.encodes, alone.encodes) << where;
        EXPECT_EQ(withCores.distance, alone.distance) << where;
        EXPECT_EQ(withCores.score, alone.score) << where;
        EXPECT_EQ(ReadFile(withCores.output), ReadFile(alone.output)) << where;
    }
}

TEST(LookChoice, SizeLimitBesideTheLookTakesTheSmallerFile)
{
    TempFolder folder;
    const std::string photo = kTestData + "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";
    const ConversionResult byLook =
        ConvertImage(photo, folder / "look.jpg", ByLook(kDefaultLookLevel), RealConverterFolder());
    ASSERT_TRUE(byLook.Optimized()) << byLook.reason;

    // A limit the look's file is under changes nothing.
    ConversionOptions roomy = ByLook(kDefaultLookLevel);
    roomy.limitFileSize = true;
    roomy.fileSizeLimitKb = static_cast<long long>(byLook.outputBytes / 1000 + 1);
    const ConversionResult under =
        ConvertImage(photo, folder / "under.jpg", roomy, RealConverterFolder());
    EXPECT_EQ(under.basis, QualityBasis::Look);
    EXPECT_EQ(ReadFile(folder / "under.jpg"), ReadFile(folder / "look.jpg"));

    // A tighter one wins, and says so.
    ConversionOptions tight = roomy;
    tight.fileSizeLimitKb = static_cast<long long>(byLook.outputBytes / 1000 * 2 / 3);
    const ConversionResult capped =
        ConvertImage(photo, folder / "capped.jpg", tight, RealConverterFolder());
    ASSERT_TRUE(capped.Optimized()) << capped.reason;
    EXPECT_EQ(capped.basis, QualityBasis::SizeLimit);
    EXPECT_LT(capped.quality, byLook.quality);
    EXPECT_LE(capped.outputBytes, static_cast<std::uintmax_t>(tight.fileSizeLimitKb) * 1000);
    ASSERT_TRUE(capped.distance.has_value());
    EXPECT_GT(*capped.distance, *byLook.distance);
    EXPECT_EQ(DescribeQualityChoice(capped.quality, capped.basis),
              "quality " + std::to_string(capped.quality) + ", chosen by the size limit");
    EXPECT_EQ(DescribeQualityChoice(71, QualityBasis::Look), "quality 71, chosen by look");
}

TEST(LookChoice, OffItIsTheFixedQualityAndOnItIgnoresTheQualitySet)
{
    TempFolder folder;
    const std::string photo = kTestData + "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png";
    ConversionOptions off;
    off.lookLevel = 0; // a level chosen but not switched on
    ASSERT_TRUE(ConvertImage(photo, folder / "fixed.jpg", {}, RealConverterFolder()).Optimized());
    const ConversionResult plain =
        ConvertImage(photo, folder / "off.jpg", off, RealConverterFolder());
    EXPECT_EQ(plain.basis, QualityBasis::Set);
    EXPECT_FALSE(plain.distance.has_value());
    EXPECT_EQ(plain.encodes, 1);
    EXPECT_EQ(ReadFile(folder / "off.jpg"), ReadFile(folder / "fixed.jpg"));

    for (long long quality : {5, 95}) {
        ConversionOptions look = ByLook(kDefaultLookLevel);
        look.quality = quality;
        ASSERT_TRUE(ConvertImage(photo, folder / (std::to_string(quality) + ".jpg"), look,
                                 RealConverterFolder())
                        .Optimized());
    }
    EXPECT_EQ(ReadFile(folder / "5.jpg"), ReadFile(folder / "95.jpg"));
}

TEST(LookChoice, PictureTooSmallToMeasureTakesTheLevelsQuality)
{
    TempFolder folder;
    MakeImage(folder / "icon.png", {"-size", "6x6", "gradient:red-blue"});
    const ConversionResult result = ConvertImage(folder / "icon.png", folder / "icon.jpg",
                                                 ByLook(kDefaultLookLevel), RealConverterFolder());
    ASSERT_TRUE(result.Optimized()) << result.reason;
    EXPECT_EQ(result.quality, kLookLevels[kDefaultLookLevel].calibratedAt);
    EXPECT_FALSE(result.distance.has_value());
    // Nothing was chosen by look, and the result says why.
    EXPECT_EQ(result.basis, QualityBasis::Set);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].kind, ConversionWarning::Kind::LookNotMeasured);
    EXPECT_EQ(result.warnings[0].text, "the look could not be measured: quality " +
                                           std::to_string(result.quality) + " is the level's own");
    EXPECT_FALSE(result.FromDamagedPicture());
}

// Each pixel tells where it came from: x in red and the low half of blue, y in green and
// the high half (so both below 4096).
PixelImage PositionPicture(int width, int height)
{
    // For example, x = 1000 and y = 600 give red 232, green 88 and blue 3 | (2 << 4) = 35. Reading
    // back, 232 + 3 * 256 is 1000 and 88 + 2 * 256 is 600. Each high part has four bits, which is
    // where the bound of 4096 comes from.
    PixelImage picture{width, height, 3, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            picture.samples.push_back(static_cast<char>(x & 255));
            picture.samples.push_back(static_cast<char>(y & 255));
            picture.samples.push_back(static_cast<char>((x >> 8) | ((y >> 8) << 4)));
        }
    return picture;
}

// Uses pictures whose pixels hold their own coordinates, so each tile of the sample reveals where
// it was taken without the sampler having to report it.
TEST(LookChoice, LargePictureIsSampledOnWholeBlocksSpreadOverIt)
{
    struct Case {
        int width, height;
        bool whole;
    };
    // The length of a side alone does not decide: 640x640 has 409,600 pixels and 4000x100 has
    // 400,000, and both are kept whole, while 4000x120 has 480,000 and is sampled. The thin cases
    // also test the spread where one side leaves little room.
    for (const Case c : {Case{640, 640, true}, Case{2268, 1512, false}, Case{4000, 3000, false},
                         Case{4000, 100, true}, Case{4000, 120, false}, Case{120, 4000, false}}) {
        ConvertedImage picture;
        picture.pixels = PositionPicture(c.width, c.height);
        const LookSample sample = SampleForLook(picture.pixels);
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(sample.whole, c.whole) << where;
        const PixelImage &mosaic = sample.pixels;
        if (c.whole) {
            // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel buffers.
            EXPECT_TRUE(mosaic.samples == picture.pixels.samples) << where;
            continue;
        }
        // The width is a divisor in the next check, so it must be above zero first. The two
        // remainders then ensure that the loops below meet whole tiles only.
        ASSERT_GT(sample.tileWidth, 0) << where;
        ASSERT_EQ(mosaic.width % sample.tileWidth, 0) << where;
        ASSERT_EQ(mosaic.height % sample.tileHeight, 0) << where;
        const int tiles = (mosaic.width / sample.tileWidth) * (mosaic.height / sample.tileHeight);
        EXPECT_GE(tiles, 3) << where;
        EXPECT_LE(tiles, 20) << where;
        std::vector<std::pair<int, int>> origins;
        for (int top = 0; top < mosaic.height; top += sample.tileHeight)
            for (int left = 0; left < mosaic.width; left += sample.tileWidth) {
                const PixelImage tile =
                    Crop(mosaic, left, top, sample.tileWidth, sample.tileHeight);
                // The inverse of PositionPicture: the low four bits of blue complete x and the
                // high four complete y. The shift binds tighter than the |, so the parts are moved
                // before they are joined.
                const auto at = [&](int x, int y) {
                    const auto *p = reinterpret_cast<const unsigned char *>(tile.samples.data()) +
                                    (static_cast<std::size_t>(y) * tile.width + x) * 3;
                    return std::pair(p[0] | (p[2] & 15) << 8, p[1] | (p[2] >> 4) << 8);
                };
                const auto [x, y] = at(0, 0);
                // On a block's edge, and a piece of the picture as it is.
                EXPECT_EQ(x % 16, 0) << where;
                EXPECT_EQ(y % 16, 0) << where;
                // The first pixel gives the origin, and comparing the whole tile with the same
                // area of the picture shows that nothing inside it was scaled or moved.
                EXPECT_EQ(tile.samples, Crop(picture.pixels, x, y, tile.width, tile.height).samples)
                    << where;
                origins.emplace_back(x, y);
            }
        // Spread over the picture: from near one end to near the other, each way.
        const auto [left, right] = std::minmax_element(
            origins.begin(), origins.end(), [](auto a, auto b) { return a.first < b.first; });
        const auto [top, bottom] = std::minmax_element(
            origins.begin(), origins.end(), [](auto a, auto b) { return a.second < b.second; });
        // For a width of 2268, the leftmost tile must start before 567 and the rightmost must end
        // after 1701. For a height of 120 the bounds are 30 and 90.
        EXPECT_LT(left->first, c.width / 4) << where;
        EXPECT_GT(right->first + sample.tileWidth, c.width * 3 / 4) << where;
        EXPECT_LT(top->second, c.height / 4) << where;
        EXPECT_GT(bottom->second + sample.tileHeight, c.height * 3 / 4) << where;
    }
}

// The map of a whole picture, tile by tile, puts a difference where it is and nowhere
// else, whatever the tiles and the threads.
TEST(LookMap, ADifferenceShowsWhereItIsAndOnlyThere)
{
    // The two pictures differ in one small square, so the map's values can be checked both on it
    // and far from it.
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "700x300", "plasma:", "-blur", "0x2"});
    const PixelImage picture = ConverterPixels(folder / "photo.png").pixels;
    PixelImage changed = picture;
    // A bright square at (500, 100), 12 pixels wide.
    for (int y = 100; y < 112; ++y)
        for (int x = 500; x < 512; ++x)
            for (int c = 0; c < 3; ++c)
                changed.samples[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c] =
                    static_cast<char>(255);
    // One run has a cell per pixel on a single thread, the other has 4x4 cells on three threads.
    // The same expectations hold for both.
    for (const auto &[cell, threads] : {std::pair{1, 1}, std::pair{4, 3}}) {
        const auto same = MapDifferences(picture, picture, cell, threads);
        ASSERT_TRUE(same.has_value());
        // The division rounds up so that a partly filled last cell is still counted. With cells of
        // 4, 700x300 becomes 175x75.
        EXPECT_EQ(same->width, (700 + cell - 1) / cell);
        EXPECT_EQ(same->height, (300 + cell - 1) / cell);
        EXPECT_LT(*std::max_element(same->values.begin(), same->values.end()), 0.01f);

        const auto map = MapDifferences(picture, changed, cell, threads);
        ASSERT_TRUE(map.has_value());
        // Turns a pixel position into its cell. With cells of 4, (505, 105) is column 126 of row
        // 26, which is index 26 * 175 + 126 = 4676.
        const auto at = [&](int x, int y) {
            return map->values[static_cast<std::size_t>(y / cell) * map->width + x / cell];
        };
        EXPECT_GT(at(505, 105), 2.0f);
        // The first point shares a row with the square and the second a column, so a tile written
        // to the wrong place along either axis could show up here.
        for (const auto &[x, y] : {std::pair{100, 100}, std::pair{505, 250}, std::pair{300, 20}})
            EXPECT_LT(at(x, y), 0.5f) << x << "," << y;
    }
    // Pictures of different sizes have no pixel-by-pixel match, so no map is returned.
    EXPECT_FALSE(MapDifferences(picture, Crop(picture, 0, 0, 600, 300), 1, 1).has_value());
}

// The pixels as a PNM, which the field's tools read as sRGB.
void WritePnm(const std::string &path, const PixelImage &pixels)
{
    // P5 is the binary one-channel form and P6 the three-channel one. The samples follow the
    // header as they are, so they must be packed row by row without padding.
    WriteFile(path, (pixels.channels == 1 ? "P5\n" : "P6\n") + std::to_string(pixels.width) + " " +
                        std::to_string(pixels.height) + "\n255\n" + pixels.samples);
}

// The level's thresholds mean what the field's Butteraugli tool says of the same file,
// dark photos and gray ones included, at each encoder and sampling.
TEST(LookMeter, ReadsAFileAsTheFieldsButteraugliToolDoes)
{
    struct Case {
        const char *photo;
        int quality;
        ChromaSampling sampling;
        JpegEncoderKind encoder;
    };
    const Case cases[] = {
        {"jxl/hdr_room.png", 60, ChromaSampling::Halved, JpegEncoderKind::Mozjpeg},
        {"jxl/flower/flower.png", 85, ChromaSampling::Full, JpegEncoderKind::Jpegli},
        {"external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png", 75, ChromaSampling::Halved,
         JpegEncoderKind::Mozjpeg},
    };
    TempFolder folder;
    const LookMeter meter;
    for (const Case &test : cases) {
        const ConvertedImage converted = ConverterPixels(kTestData + test.photo);
        const PixelImage &whole = converted.pixels;
        // At most 512x512 pixels from the top left corner. The encoder, the tool and the meter all
        // get this same crop, since a different reference would make the two readings
        // incomparable.
        const PixelImage pixels =
            Crop(whole, 0, 0, std::min(whole.width, 512), std::min(whole.height, 512));
        // The encoder is set by hand rather than derived from the quality, so each case tests the
        // combination it names.
        JpegSettings settings;
        settings.quality = test.quality;
        settings.sampling = test.sampling;
        settings.encoder = test.encoder;
        const EncodedJpeg jpeg = EncodeJpeg(pixels, settings);
        ASSERT_TRUE(jpeg.ok) << test.photo << ": " << jpeg.error;
        const std::string reference = folder / "reference.pnm";
        const std::string file = folder / "file.jpg";
        WritePnm(reference, pixels);
        WriteFile(file, jpeg.bytes);
        const auto [status, said] =
            Capture("/usr/bin/butteraugli_main", {reference, file, "--pnorm", "3"});
        ASSERT_EQ(status, 0) << test.photo;
        const std::size_t norm = said.find("3-norm:");
        ASSERT_NE(norm, std::string::npos) << said;
        // "3-norm:" is 7 characters long, so the number starts after it; stod skips the leading
        // space and stops at the first character that isn't part of the number.
        const double tool = std::stod(said.substr(norm + 7));
        // The tolerance is 5 percent of the tool's value: a reading of 1.40 allows 0.07 either
        // way. A failed measurement, -1, falls outside it.
        EXPECT_NEAR(DistanceOfJpeg(meter, pixels, jpeg.bytes), tool, 0.05 * tool) << test.photo;
    }
}
