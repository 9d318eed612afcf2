/*
 * Checks the picture score against figures that libjxl's own tool printed, from several threads at
 * once and on pictures that get no score, and checks that the built programs export none of the
 * library's names. ConvertPhoto writes a photo as PNM, makes a JPEG of it at each quality and
 * reads them back as pixels. The order of kQualities ties its candidates to the expected scores,
 * so the two lists must change together.
 */
#include "core/image/Ssimulacra2.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/PixelImage.h"
#include "support/TestSupport.h"

namespace {

const std::string kPhotos = "/usr/share/libjxl-testdata/external/wesaturate/500px/";

// A picture with something in every channel, different at every pixel.
PixelImage Pattern(int width, int height, int channels)
{
    // Samples lie row by row with a pixel's channels side by side. Column 3 of row 2 gives channel
    // 1 the level 21 + 26 + 50 = 97.
    PixelImage image{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                image.samples.push_back(static_cast<char>((x * 7 + y * 13 + c * 50) % 256));
    return image;
}

// The same picture as RGB, each gray level in three equal channels.
PixelImage AsRgb(const PixelImage &gray)
{
    PixelImage rgb{gray.width, gray.height, 3, {}};
    for (const char level : gray.samples)
        rgb.samples.append(3, level);
    return rgb;
}

PixelImage ReadPnm(const std::string &path)
{
    auto image = ReadConvertedImage(ReadFile(path));
    if (!image)
        throw std::runtime_error("no PNM at " + path);
    // A member of a local is not moved out by a plain return, so without std::move the samples
    // would be copied.
    return std::move(image->pixels);
}

// A photo and the converter's JPEGs of it, each read back as PNM files, as they would be
// handed to libjxl's ssimulacra2 tool.
struct ConvertedPhoto {
    PixelImage reference;
    std::vector<PixelImage> candidates; // one a quality of kQualities
};

constexpr std::array kQualities = {90, 70, 40};

ConvertedPhoto ConvertPhoto(const std::string &photo, const std::string &extension)
{
    // The folder goes when this function ends, so the pictures are read into memory before that.
    TempFolder folder;
    const std::string reference = folder / ("reference." + extension);
    if (!RunRealConverter({kPhotos + photo, "+repage", "-strip", "-depth", "8", reference}))
        throw std::runtime_error("the converter did not read " + photo);
    ConvertedPhoto converted{ReadPnm(reference), {}};
    // The JPEGs are made from the reference just written, not from the photo, so the score sees
    // only what the JPEG step changed.
    for (const int quality : kQualities) {
        const std::string jpeg = folder / (std::to_string(quality) + ".jpg");
        const std::string decoded = folder / (std::to_string(quality) + "." + extension);
        if (!RunRealConverter({reference, "-quality", std::to_string(quality), jpeg}) ||
            !RunRealConverter({jpeg, "-depth", "8", decoded}))
            throw std::runtime_error("the converter did not make " + jpeg);
        converted.candidates.push_back(ReadPnm(decoded));
    }
    return converted;
}

TEST(Ssimulacra2, ScoresTheConvertersJpegsAsLibjxlsToolDoes)
{
    // What the ssimulacra2 tool of the same jpeg-xl 0.11.2 source prints for the same PNM
    // files, at qualities 90, 70 and 40.
    struct Photo {
        const char *name;
        const char *extension;
        int channels;
        // A quality added to kQualities without a score here leaves 0.0 in its place, and the test
        // compares with that.
        std::array<double, kQualities.size()> toolScores;
    };
    const Photo photos[] = {
        {"cvo9xd_keong_macan_srgb8.png", "ppm", 3, {85.12579065, 71.40528111, 58.25547071}},
        {"cvo9xd_keong_macan_grayscale.png", "pgm", 1, {87.37649360, 76.97232863, 64.71476781}},
    };
    for (const Photo &photo : photos) {
        SCOPED_TRACE(photo.name);
        const ConvertedPhoto converted = ConvertPhoto(photo.name, photo.extension);
        ASSERT_EQ(converted.reference.channels, photo.channels);
        // An empty score is unequal to 100.0, so this line also fails when nothing was scored.
        EXPECT_EQ(Ssimulacra2Score(converted.reference, converted.reference), 100.0);
        for (std::size_t at = 0; at < kQualities.size(); ++at) {
            const auto score = Ssimulacra2Score(converted.reference, converted.candidates[at]);
            ASSERT_TRUE(score.has_value()) << "quality " << kQualities[at];
            // The tool prints eight decimals, so its rounding takes up at most 5e-9 of the 1e-7
            // allowed.
            EXPECT_NEAR(*score, photo.toolScores[at], 1e-7) << "quality " << kQualities[at];
            // The same on the judges' threads, to the last bit.
            EXPECT_EQ(Ssimulacra2Reference(converted.reference, 4).Score(converted.candidates[at]),
                      score)
                << "quality " << kQualities[at];
            // Gray is scored as its three equal channels would be.
            if (photo.channels == 1) {
                const auto rgb =
                    Ssimulacra2Score(AsRgb(converted.reference), AsRgb(converted.candidates[at]));
                // A missing RGB score becomes -1000, far from the gray one, and fails here instead
                // of being read while empty.
                EXPECT_NEAR(rgb.value_or(-1000.0), *score, 1e-9);
            }
        }
    }
}

TEST(Ssimulacra2, SeveralThreadsAtOnceScoreAsOne)
{
    // The batch scores its images side by side.
    const ConvertedPhoto converted = ConvertPhoto("u76c0g_bliznaca_srgb8.png", "ppm");
    std::vector<std::optional<double>> alone;
    for (const PixelImage &candidate : converted.candidates)
        alone.push_back(Ssimulacra2Score(converted.reference, candidate));
    // All four lists exist before the first thread starts, since adding one later could move the
    // others away from the references the threads hold. Each thread writes to its own list only.
    std::vector<std::vector<std::optional<double>>> together(4);
    std::vector<std::thread> threads;
    for (auto &scores : together)
        threads.emplace_back([&converted, &scores] {
            for (int round = 0; round < 2; ++round)
                for (const PixelImage &candidate : converted.candidates)
                    scores.push_back(Ssimulacra2Score(converted.reference, candidate));
        });
    for (std::thread &thread : threads)
        thread.join();
    // Two empty results are equal too, so without this the comparisons below could pass with
    // nothing scored.
    ASSERT_TRUE(alone[0].has_value());
    // Two rounds over three candidates give six scores a thread. Score 4 is candidate 1 of the
    // second round, as 4 % 3 = 1.
    for (const auto &scores : together)
        for (std::size_t at = 0; at < scores.size(); ++at)
            EXPECT_EQ(scores[at], alone[at % alone.size()]) << at;
}

TEST(Ssimulacra2, NothingForPicturesTheModelCannotRead)
{
    const PixelImage rgb = Pattern(40, 30, 3);
    // One sample short: 3599 where 40 x 30 x 3 asks for 3600. It serves as both pictures of its
    // case, so their sizes agree and only the sample count can rule it out.
    PixelImage shortRows = rgb;
    shortRows.samples.pop_back();
    PixelImage twoChannels = Pattern(40, 30, 2);
    struct Case {
        const char *what;
        PixelImage reference;
        PixelImage candidate;
        bool scored;
    };
    const Case cases[] = {
        {"the smallest the model reads", Pattern(8, 8, 3), Pattern(8, 8, 3), true},
        {"one column too few", Pattern(7, 8, 3), Pattern(7, 8, 3), false},
        {"one row too few", Pattern(8, 7, 1), Pattern(8, 7, 1), false},
        {"no pixels", PixelImage{}, PixelImage{}, false},
        {"wider candidate", rgb, Pattern(41, 30, 3), false},
        {"taller candidate", rgb, Pattern(40, 31, 3), false},
        {"gray candidate", rgb, Pattern(40, 30, 1), false},
        {"fewer samples than the size", shortRows, shortRows, false},
        {"two channels", twoChannels, twoChannels, false},
    };
    for (const Case &test : cases) {
        const auto score = Ssimulacra2Score(test.reference, test.candidate);
        EXPECT_EQ(score.has_value(), test.scored) << test.what;
        if (score) {
            EXPECT_EQ(*score, 100.0) << test.what;
        }
    }
}

TEST(Ssimulacra2, NoneOfItsLibjxlLeavesThePrograms)
{
    // Another libjxl in the same process (one that a library loaded later brings) would
    // bind to any of its names that a program exported, and run this one's code in its
    // place.
    for (const std::string program : {"brevand-cli", BREVAND_TEST_PROGRAM}) {
        auto [status, symbols] = Capture(
            "/usr/bin/nm", {"-D", "--defined-only", std::string(BREVAND_TEST_BIN) + "/" + program});
        // A failed nm may leave no output, and the searches below would then pass without having
        // looked at anything.
        ASSERT_EQ(status, 0) << program;
        // Lower case lets one search find Jxl and JXL alike. The cast is needed because tolower is
        // undefined for negative values, which a plain char can hold.
        for (char &letter : symbols)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        for (const char *name : {"jxl", "ssimulacra", "butteraugli"})
            EXPECT_EQ(symbols.find(name), std::string::npos) << program << " exports " << name;
    }
}

} // namespace
