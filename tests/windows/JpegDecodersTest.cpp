/*
 * Checks that JPEG files from both encoders decode to the same pixels in three decoders:
 * DecodeJpeg, the djpeg program and Qt's JPEG plugin. Each parameter set encodes a piece of one
 * photo and writes it to a temporary folder for djpeg. The two readers at the top bring the
 * foreign results into the same PixelImage form, so the samples can be compared byte for byte. A
 * last comparison with the source pixels rules out that the decoders agree on a wrong picture.
 */
#include <cstdlib>
#include <sstream>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "core/image/PixelImage.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "support/TestSupport.h"

namespace {

// A binary PGM or PPM as djpeg writes it.
PixelImage ReadPnm(const std::string &bytes)
{
    std::istringstream stream(bytes);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    stream >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte separates the header from the samples. Reading it with >> would
    // also swallow first samples that happen to have the value of a space or a line break.
    stream.get();
    PixelImage image{width, height, magic == "P5" ? 1 : 3, {}};
    image.samples = bytes.substr(static_cast<std::size_t>(stream.tellg()));
    return image;
}

// What Qt's JPEG plugin shows for a file, as 8-bit gray or RGB rows.
PixelImage ReadWithQt(const std::string &jpeg, int channels)
{
    // Data that Qt cannot load gives an empty image, which then fails the comparison of sizes in
    // the test.
    QImage read;
    if (!read.loadFromData(reinterpret_cast<const uchar *>(jpeg.data()),
                           static_cast<int>(jpeg.size()), "JPEG"))
        return {};
    read = read.convertToFormat(channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    PixelImage image{read.width(), read.height(), channels, {}};
    // Copied row by row because QImage pads its rows to a multiple of four bytes: 5 RGB pixels are
    // 15 bytes but take up 16. The padding must not end up among the samples.
    for (int y = 0; y < read.height(); ++y)
        image.samples.append(reinterpret_cast<const char *>(read.constScanLine(y)),
                             static_cast<std::size_t>(read.width()) * channels);
    return image;
}

// One encoding to try; the name becomes part of the test's name.
struct DecoderCase {
    const char *name;
    JpegEncoderKind encoder;
    bool gray;
    ChromaSampling sampling;
    int quality;
};

class JpegDecoders : public testing::TestWithParam<DecoderCase> {};

TEST_P(JpegDecoders, DebiansDjpegAndQtShowTheSamePixels)
{
    const DecoderCase &c = GetParam();
    TempFolder folder;
    const std::string photo = "/usr/share/libjxl-testdata/jxl/flower/flower.png";
    const ConvertedImage converted = ConverterPixels(photo);
    PixelImage pixels = Crop(converted.pixels, 200, 100, 300, 200);
    if (c.gray) {
        PixelImage gray{pixels.width, pixels.height, 1, {}};
        // Takes the green sample of each RGB triple as the gray value, that is the samples 1, 4, 7
        // and so on.
        for (std::size_t i = 0; i < pixels.samples.size(); i += 3)
            gray.samples.push_back(pixels.samples[i + 1]);
        pixels = gray;
    }
    JpegSettings settings;
    settings.quality = c.quality;
    settings.sampling = c.sampling;
    settings.encoder = c.encoder;
    const EncodedJpeg jpeg = EncodeJpeg(pixels, settings);
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    WriteFile(folder / "out.jpg", jpeg.bytes);
    // The quotes keep the paths whole in the shell. Messages go to a file of their own, so they
    // stay out of the pixels and can be checked to be empty.
    const std::string command = "djpeg -pnm '" + folder / "out.jpg" + "' > '" + folder / "out.pnm" +
                                "' 2> '" + folder / "djpeg.txt" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(folder / "djpeg.txt"), "") << "djpeg warns";

    const auto ours = DecodeJpeg(jpeg.bytes);
    ASSERT_TRUE(ours);
    const PixelImage debian = ReadPnm(ReadFile(folder / "out.pnm"));
    const PixelImage qt = ReadWithQt(jpeg.bytes, pixels.channels);
    for (const PixelImage *decoded : {&*ours, &debian, &qt}) {
        EXPECT_EQ(decoded->width, pixels.width);
        EXPECT_EQ(decoded->height, pixels.height);
        EXPECT_EQ(decoded->channels, pixels.channels);
    }
    // Compared inside EXPECT_TRUE, so a mismatch does not print both pixel strings in full.
    EXPECT_TRUE(debian.samples == ours->samples) << "djpeg";
    EXPECT_TRUE(qt.samples == ours->samples) << "Qt";
    // And it is the picture, not just the same noise everywhere.
    double error = 0;
    // The samples are read as unsigned because char may be signed: 127 and 128 would otherwise
    // appear 255 apart instead of 1. The sum is then averaged over the samples, and the mean must
    // stay below 4 levels.
    for (std::size_t i = 0; i < pixels.samples.size(); ++i)
        error += std::abs(static_cast<unsigned char>(ours->samples[i]) -
                          static_cast<unsigned char>(pixels.samples[i]));
    EXPECT_LT(error / pixels.samples.size(), 4.0);
}

INSTANTIATE_TEST_SUITE_P(BothEncoders, JpegDecoders,
                         testing::Values(DecoderCase{"jpegli_full_q92", JpegEncoderKind::Jpegli,
                                                     false, ChromaSampling::Full, 92},
                                         DecoderCase{"jpegli_halved_q90", JpegEncoderKind::Jpegli,
                                                     false, ChromaSampling::Halved, 90},
                                         DecoderCase{"jpegli_gray_q95", JpegEncoderKind::Jpegli,
                                                     true, ChromaSampling::Full, 95},
                                         DecoderCase{"mozjpeg_halved_q65", JpegEncoderKind::Mozjpeg,
                                                     false, ChromaSampling::Halved, 65}),
                         [](const testing::TestParamInfo<DecoderCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique.
                             return info.param.name;
                         });

} // namespace
