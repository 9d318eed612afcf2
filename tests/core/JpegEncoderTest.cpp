#include "core/image/jpeg/JpegEncoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "support/TestSupport.h"

namespace {

JpegSettings At(int quality, ChromaSampling sampling)
{
    JpegSettings settings;
    settings.quality = quality;
    settings.sampling = sampling;
    return settings;
}

// One progressive scan as its SOS marker gives it.
struct Scan {
    std::vector<int> components; // indices into the frame's components
    int ss, se, ah, al;
};

struct Layout {
    std::vector<int> componentIds; // as the SOF gives them
    std::vector<Scan> scans;
    std::map<int, std::vector<int>> tables; // quantisation steps by table, in file order
};

int Byte(const std::string &jpeg, std::size_t at)
{
    return static_cast<unsigned char>(jpeg.at(at));
}

// Walks the markers of a JPEG, skipping each scan's entropy-coded data.
Layout ReadLayout(const std::string &jpeg)
{
    Layout layout;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (Byte(jpeg, at) != 0xFF) {
            ++at;
            continue;
        }
        const int marker = Byte(jpeg, at + 1);
        if (marker == 0xD9)
            break;
        if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;
            continue;
        }
        const std::size_t length = Byte(jpeg, at + 2) << 8 | Byte(jpeg, at + 3);
        if (marker == 0xDB) {
            for (std::size_t p = at + 4; p < at + 2 + length;) {
                const bool wide = Byte(jpeg, p) >> 4 != 0;
                std::vector<int> &steps = layout.tables[Byte(jpeg, p) & 15];
                steps.clear();
                for (int k = 0; k < 64; ++k)
                    steps.push_back(wide
                                        ? Byte(jpeg, p + 1 + 2 * k) << 8 | Byte(jpeg, p + 2 + 2 * k)
                                        : Byte(jpeg, p + 1 + k));
                p += 1 + (wide ? 128 : 64);
            }
        } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            const int count = Byte(jpeg, at + 9);
            for (int c = 0; c < count; ++c)
                layout.componentIds.push_back(Byte(jpeg, at + 10 + 3 * c));
        } else if (marker == 0xDA) {
            Scan scan;
            const int count = Byte(jpeg, at + 4);
            for (int c = 0; c < count; ++c) {
                const int id = Byte(jpeg, at + 5 + 2 * c);
                for (std::size_t i = 0; i < layout.componentIds.size(); ++i)
                    if (layout.componentIds[i] == id)
                        scan.components.push_back(static_cast<int>(i));
            }
            const std::size_t p = at + 5 + 2 * count;
            scan.ss = Byte(jpeg, p);
            scan.se = Byte(jpeg, p + 1);
            scan.ah = Byte(jpeg, p + 2) >> 4;
            scan.al = Byte(jpeg, p + 2) & 15;
            layout.scans.push_back(scan);
            at += 2 + length;
            while (at + 1 < jpeg.size() &&
                   !(Byte(jpeg, at) == 0xFF && Byte(jpeg, at + 1) != 0 &&
                     (Byte(jpeg, at + 1) < 0xD0 || Byte(jpeg, at + 1) > 0xD7)))
                ++at;
            continue;
        }
        at += 2 + length;
    }
    return layout;
}

// What is missing or out of order in the scans: each coefficient of each component must
// first come in a scan with Ah 0, then be refined one bit at a time down to Al 0.
std::vector<std::string> Gaps(const Layout &layout)
{
    std::vector<std::string> gaps;
    const std::size_t count = layout.componentIds.size();
    // The bit each coefficient is known down to; -1 none yet.
    std::vector<std::array<int, 64>> known(count);
    for (auto &coefficients : known)
        coefficients.fill(-1);
    for (const Scan &scan : layout.scans)
        for (const int c : scan.components)
            for (int k = scan.ss; k <= scan.se; ++k) {
                int &bit = known[c][k];
                const bool first = bit < 0 && scan.ah == 0;
                const bool next = bit >= 0 && scan.ah == bit && scan.al == bit - 1;
                if (!first && !next)
                    gaps.push_back("component " + std::to_string(c) + " coefficient " +
                                   std::to_string(k) + " out of order");
                bit = scan.al;
            }
    for (std::size_t c = 0; c < count; ++c)
        for (int k = 0; k < 64; ++k)
            if (known[c][k] != 0)
                gaps.push_back("component " + std::to_string(c) + " coefficient " +
                               std::to_string(k) + " never finished");
    return gaps;
}

// A photo-like picture: smooth shading with some texture, so that every band of the
// blocks has something to say.
PixelImage Shaded(int width, int height, int channels)
{
    PixelImage image{width, height, channels, {}};
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1103515245 + 12345;
                const int noise = static_cast<int>(seed >> 16 & 31) - 16;
                const int level = (x * (c + 2) + y * (3 - c)) % 256;
                image.samples.push_back(static_cast<char>(std::clamp(level + noise, 0, 255)));
            }
    return image;
}

struct ScanCase {
    const char *name;
    int channels;
    ChromaSampling sampling;
    int quality;
    JpegEncoderKind encoder = JpegEncoderKind::Mozjpeg;
};

class EncoderScans : public testing::TestWithParam<ScanCase> {};

TEST_P(EncoderScans, EveryCoefficientOfEveryComponentIsWritten)
{
    const ScanCase &c = GetParam();
    JpegSettings settings = At(c.quality, c.sampling);
    settings.encoder = c.encoder;
    const EncodedJpeg jpeg = EncodeJpeg(Shaded(96, 80, c.channels), settings);
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    const Layout layout = ReadLayout(jpeg.bytes);
    ASSERT_EQ(layout.componentIds.size(), static_cast<std::size_t>(c.channels));
    EXPECT_GT(layout.scans.size(), 1u) << "progressive";
    const std::vector<std::string> gaps = Gaps(layout);
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " gaps, the first: " << gaps.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderScans,
    testing::Values(
        ScanCase{"gray_q20", 1, ChromaSampling::Halved, 20},
        ScanCase{"gray_q65", 1, ChromaSampling::Halved, 65},
        ScanCase{"gray_q95", 1, ChromaSampling::Halved, 95},
        ScanCase{"halved_q20", 3, ChromaSampling::Halved, 20},
        ScanCase{"halved_q65", 3, ChromaSampling::Halved, 65},
        ScanCase{"halved_q90", 3, ChromaSampling::Halved, 90},
        ScanCase{"across_q65", 3, ChromaSampling::HalvedAcross, 65},
        ScanCase{"full_q65", 3, ChromaSampling::Full, 65},
        ScanCase{"full_q90", 3, ChromaSampling::Full, 90},
        ScanCase{"full_q100", 3, ChromaSampling::Full, 100},
        ScanCase{"jpegli_gray_q95", 1, ChromaSampling::Full, 95, JpegEncoderKind::Jpegli},
        ScanCase{"jpegli_halved_q90", 3, ChromaSampling::Halved, 90, JpegEncoderKind::Jpegli},
        ScanCase{"jpegli_across_q90", 3, ChromaSampling::HalvedAcross, 90, JpegEncoderKind::Jpegli},
        ScanCase{"jpegli_full_q90", 3, ChromaSampling::Full, 90, JpegEncoderKind::Jpegli},
        ScanCase{"jpegli_full_q100", 3, ChromaSampling::Full, 100, JpegEncoderKind::Jpegli}),
    [](const testing::TestParamInfo<ScanCase> &info) { return info.param.name; });

TEST(EncoderScans, ScanSearchWritesEveryCoefficientToo)
{
    JpegSettings settings = At(90, ChromaSampling::Full);
    settings.searchScans = true;
    const EncodedJpeg jpeg = EncodeJpeg(Shaded(96, 80, 3), settings);
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    EXPECT_TRUE(Gaps(ReadLayout(jpeg.bytes)).empty());
}

// The size limit's and the look's searches take a higher quality for a larger, closer
// file: no step may grow with it, where the tables lean towards flat or anywhere else.
// At the top they are nearly flat, but not quite: flat, the steps fall from all 2 to
// all 1 in one quality.
TEST(EncoderTables, NoStepGrowsWithTheQualityAndTheHighestAreNearlyFlat)
{
    const PixelImage picture = Shaded(64, 48, 3);
    std::map<int, std::vector<int>> previous;
    for (int quality = 1; quality <= 100; ++quality) {
        const EncodedJpeg jpeg = EncodeJpeg(picture, At(quality, ChromaSampling::Halved));
        ASSERT_TRUE(jpeg.ok) << jpeg.error;
        const std::map<int, std::vector<int>> tables = ReadLayout(jpeg.bytes).tables;
        ASSERT_EQ(tables.size(), 2u) << "quality " << quality;
        for (const auto &[number, steps] : tables) {
            for (int k = 0; k < 64 && !previous.empty(); ++k) {
                ASSERT_LE(steps[k], previous[number][k])
                    << "quality " << quality << ", table " << number << ", step " << k;
            }
            const auto [lowest, highest] = std::minmax_element(steps.begin(), steps.end());
            if (quality >= 95) {
                EXPECT_LE(*highest, 2 * *lowest) << "quality " << quality << ", table " << number;
            }
            if (quality == 95) {
                EXPECT_GT(*highest, *lowest) << "table " << number;
            }
        }
        previous = tables;
    }
}

// jpegli's own quality runs ahead of the one asked: at the top, each quality must still
// write a file of its own, larger than the one below.
TEST(EncoderTables, JpegliWritesEachOfTheTopQualitiesLargerThanTheOneBelow)
{
    const PixelImage picture = Shaded(64, 48, 3);
    std::size_t below = 0;
    for (int quality = 94; quality <= 100; ++quality) {
        JpegSettings settings = At(quality, ChromaSampling::Full);
        settings.encoder = JpegEncoderKind::Jpegli;
        const EncodedJpeg jpeg = EncodeJpeg(picture, settings);
        ASSERT_TRUE(jpeg.ok) << jpeg.error;
        EXPECT_GT(jpeg.bytes.size(), below) << "quality " << quality;
        below = jpeg.bytes.size();
    }
}

// Fine detail that only the chroma carries: stripes two pixels wide of red against
// green, and in the lower half of blue against yellow, of one brightness each way.
PixelImage ColourStripes()
{
    PixelImage image{64, 64, 3, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool odd = (x / 2 + y / 2) % 2 != 0;
            const std::array<int, 3> pixel =
                y < image.height / 2 ? (odd ? std::array{200, 60, 60} : std::array{40, 160, 60})
                                     : (odd ? std::array{70, 70, 220} : std::array{170, 150, 30});
            for (const int value : pixel)
                image.samples.push_back(static_cast<char>(value));
        }
    return image;
}

TEST(EncoderColourDetail, FineRedGreenAndBlueYellowDetailSurvivesAtHighQuality)
{
    const PixelImage stripes = ColourStripes();
    const EncodedJpeg jpeg = EncodeJpeg(stripes, At(95, ChromaSampling::Full));
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    const auto decoded = DecodeJpeg(jpeg.bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->samples.size(), stripes.samples.size());
    // The mean and the largest error of each channel, in levels.
    std::array<double, 3> sum{};
    std::array<int, 3> largest{};
    for (std::size_t i = 0; i < stripes.samples.size(); ++i) {
        const int error = std::abs(static_cast<unsigned char>(decoded->samples[i]) -
                                   static_cast<unsigned char>(stripes.samples[i]));
        sum[i % 3] += error;
        largest[i % 3] = std::max(largest[i % 3], error);
    }
    const double pixels = static_cast<double>(stripes.width) * stripes.height;
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(sum[c] / pixels, 5.0) << "channel " << c;
        EXPECT_LE(largest[c], 16) << "channel " << c;
    }
}

} // namespace

namespace {

// The output of a command run by the shell, with its exit status.
std::pair<int, std::string> Output(const std::string &command)
{
    std::string text;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, text};
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    return {::pclose(pipe), text};
}

TEST(TwoEncoders, JpegliAndTheLooksModelShareOneProcess)
{
    // jpegli brings a newer highway than the one Debian's libjxl loads for the look's
    // model: each must keep its own, in either order.
    const ConvertedImage photo =
        ConverterPixels("/usr/share/libjxl-testdata/jxl/flower/flower.png");
    const PixelImage pixels = Crop(photo.pixels, 300, 200, 256, 256);
    JpegSettings settings = At(95, ChromaSampling::Full);
    settings.encoder = JpegEncoderKind::Jpegli;
    const EncodedJpeg first = EncodeJpeg(pixels, settings);
    ASSERT_TRUE(first.ok) << first.error;
    const LookMeter meter;
    const auto decoded = DecodeJpeg(first.bytes);
    ASSERT_TRUE(decoded);
    const auto powers = meter.Measure(pixels, *decoded);
    ASSERT_TRUE(powers);
    const double distance = DistanceOf(*powers);
    EXPECT_GT(distance, 0.05);
    EXPECT_LT(distance, 1.0);
    const EncodedJpeg again = EncodeJpeg(pixels, settings);
    EXPECT_TRUE(again.bytes == first.bytes);
    EXPECT_NEAR(DistanceOf(*meter.Measure(pixels, *DecodeJpeg(again.bytes))), distance, 1e-9);
}

TEST(TwoEncoders, NeitherEncodersSymbolsLeaveThePrograms)
{
    for (const char *program : {"brevand-cli", BREVAND_TEST_PROGRAM}) {
        const auto [status, symbols] =
            Output(std::string("nm -D --defined-only '") + BREVAND_TEST_BIN + "/" + program + "'");
        ASSERT_EQ(status, 0) << program;
        for (const char *name : {"hwy", "jpegli", " jpeg_"})
            EXPECT_EQ(symbols.find(name), std::string::npos) << program << " exports " << name;
    }
}

} // namespace

namespace {

class EncoderErrors : public testing::TestWithParam<JpegEncoderKind> {};

TEST_P(EncoderErrors, AnErrorAfterTheOutputGrewIsAFailureWithItsMessage)
{
    // The first segment fills the first buffer; the second is longer than a segment
    // holds, and the encoder gives up with the file half-written.
    JpegSettings settings = At(80, ChromaSampling::Halved);
    settings.encoder = GetParam();
    settings.details = {std::string(65000, 'a'), std::string(70000, 'b')};
    const EncodedJpeg jpeg = EncodeJpeg(Shaded(64, 48, 3), settings);
    EXPECT_FALSE(jpeg.ok);
    EXPECT_FALSE(jpeg.error.empty());
    EXPECT_TRUE(jpeg.bytes.empty());

    // And the next file is whole.
    settings.details = {std::string(65000, 'a')};
    const EncodedJpeg whole = EncodeJpeg(Shaded(64, 48, 3), settings);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_TRUE(DecodeJpeg(whole.bytes));
}

INSTANTIATE_TEST_SUITE_P(BothEncoders, EncoderErrors,
                         testing::Values(JpegEncoderKind::Mozjpeg, JpegEncoderKind::Jpegli),
                         [](const testing::TestParamInfo<JpegEncoderKind> &info) {
                             return std::string(EncoderName(info.param));
                         });

} // namespace

#if defined(__GLIBC__)
namespace {

// What the allocator has handed out and not had back, in bytes: of every arena, and the
// blocks it mapped on their own.
std::size_t HeldBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct StopCase {
    const char *name;
    JpegEncoderKind encoder;
    bool searchScans;
};

class EncoderStops : public testing::TestWithParam<StopCase> {};

// A Stop may come at any row of any of the encoder's passes, and the window's encodes
// are stopped again and again over a session: each must take all it set aside with it.
TEST_P(EncoderStops, AStopAtAnyPassEndsTheEncodeAndLeavesNothingAllocated)
{
    const PixelImage image = Shaded(1024, 768, 3);
    JpegSettings settings = At(75, ChromaSampling::Halved);
    settings.encoder = GetParam().encoder;
    settings.searchScans = GetParam().searchScans;
    int asked = 0;
    settings.stopped = [&] {
        ++asked;
        return false;
    };
    // Also makes the encoder's tables that live as long as the program.
    ASSERT_TRUE(EncodeJpeg(image, settings).ok);
    const int whole = asked;
    ASSERT_GT(whole, 100);
    for (const double share : {0.0, 0.2, 0.5, 0.8, 0.95, 1.0}) {
        const int stopAt = std::max(1, static_cast<int>(share * whole));
        asked = 0;
        settings.stopped = [&] { return ++asked >= stopAt; };
        const std::size_t before = HeldBytes();
        {
            const EncodedJpeg jpeg = EncodeJpeg(image, settings);
            EXPECT_FALSE(jpeg.ok) << "stopped at " << stopAt << " of " << whole;
            EXPECT_EQ(jpeg.error, "stopped");
        }
        const std::size_t after = HeldBytes();
        EXPECT_LT(after, before + 16 * 1024)
            << (after - before) << " bytes left after a stop at " << stopAt << " of " << whole;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOfEncoding, EncoderStops,
    testing::Values(StopCase{"mozjpeg", JpegEncoderKind::Mozjpeg, false},
                    StopCase{"mozjpegScansSearched", JpegEncoderKind::Mozjpeg, true},
                    StopCase{"jpegli", JpegEncoderKind::Jpegli, false}),
    [](const testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

} // namespace
#endif
