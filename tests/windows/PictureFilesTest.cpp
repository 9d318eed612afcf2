// The windows' reader of picture files: the program's own decoders for the formats it
// writes, which Qt's plug-ins on Debian partly do not read, and Qt's for the rest.
#include "windows/picturefiles.h"

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/image/formats/FormatEncoders.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "support/TestSupport.h"

namespace {

// 48 × 32, each channel its own ramp; the left half transparent where asked.
PixelImage Ramps(int channels)
{
    PixelImage image{48, 32, channels, {}};
    const bool alpha = channels == 2 || channels == 4;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int colours = alpha ? channels - 1 : channels;
            for (int c = 0; c < colours; ++c)
                image.samples.push_back(
                    static_cast<char>(c == 0 ? 40 + 4 * x : 30 + 5 * y + 20 * c));
            if (alpha)
                image.samples.push_back(static_cast<char>(x < 24 ? 0 : 255));
        }
    return image;
}

struct ReadCase {
    const char *name;
    int channels;
    std::function<std::string(const PixelImage &)> encode;
    int error; // the most a sample may differ
};

FormatSettings AtQuality90()
{
    FormatSettings settings;
    settings.quality = 90;
    return settings;
}

std::string Checked(const EncodedFile &file)
{
    EXPECT_TRUE(file.ok) << file.error;
    return file.bytes;
}

class PictureFiles : public testing::TestWithParam<ReadCase> {};

} // namespace

TEST_P(PictureFiles, AResultIsReadByItsContentWhateverItsName)
{
    const ReadCase &c = GetParam();
    TempFolder folder;
    const PixelImage pixels = Ramps(c.channels);
    // Named as another format: the content decides.
    const std::string path = folder / "result.gif";
    WriteFile(path, c.encode(pixels));
    const auto read = ReadPictureFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, pixels.width);
    EXPECT_EQ(read->height, pixels.height);
    ASSERT_EQ(read->channels, pixels.channels);
    int worst = 0;
    const bool alpha = pixels.channels == 2 || pixels.channels == 4;
    for (std::size_t i = 0; i < pixels.samples.size(); ++i) {
        // A transparent pixel's colour is the encoder's to drop, and with it what the
        // halved chroma of its opaque neighbours next to it takes.
        const auto x = static_cast<int>(i / pixels.channels % pixels.width);
        if (alpha && x < 26 && i % pixels.channels != static_cast<std::size_t>(pixels.channels - 1))
            continue;
        worst = std::max(worst, std::abs(static_cast<unsigned char>(read->samples[i]) -
                                         static_cast<unsigned char>(pixels.samples[i])));
    }
    EXPECT_LE(worst, c.error);
}

TEST(PictureFilesNone, WhatNoReaderKnowsIsNothing)
{
    TempFolder folder;
    WriteFile(folder / "result.webp", "RIFF\x10\0\0\0WEBPVP8 cut short");
    EXPECT_FALSE(ReadPictureFile(folder / "result.webp"));
    EXPECT_FALSE(ReadPictureFile(folder / "missing.png"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PictureFiles,
    testing::Values(
        ReadCase{"webp_rgb", 3,
                 [](const PixelImage &p) { return Checked(EncodeWebp(p, AtQuality90())); }, 12},
        ReadCase{"webp_rgba", 4,
                 [](const PixelImage &p) { return Checked(EncodeWebp(p, AtQuality90())); }, 12},
        ReadCase{"avif_rgb", 3,
                 [](const PixelImage &p) { return Checked(EncodeAvif(p, AtQuality90())); }, 12},
        ReadCase{"avif_rgba", 4,
                 [](const PixelImage &p) { return Checked(EncodeAvif(p, AtQuality90())); }, 12},
        ReadCase{"png_gray_alpha", 2, [](const PixelImage &p) { return Checked(EncodePng(p, {})); },
                 0},
        ReadCase{"png_rgb", 3, [](const PixelImage &p) { return Checked(EncodePng(p, {})); }, 0},
        ReadCase{"jpeg_gray", 1,
                 [](const PixelImage &p) {
                     JpegSettings settings;
                     settings.quality = 95;
                     const EncodedJpeg jpeg = EncodeJpeg(p, settings);
                     EXPECT_TRUE(jpeg.ok) << jpeg.error;
                     return jpeg.bytes;
                 },
                 6},
        // None of the four: Qt reads it.
        ReadCase{"ppm_by_qt", 3,
                 [](const PixelImage &p) {
                     return "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) +
                            "\n255\n" + p.samples;
                 },
                 0}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });
