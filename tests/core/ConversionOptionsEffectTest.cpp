/*
 * Converts one photo-like PNG under different options and compares what comes out: file sizes,
 * pixel dimensions or whole contents. The fixture gives each test a fresh folder with the photo in
 * it, and the tests go through Convert, which writes a named output there and returns its size.
 * Outputs are compared with each other or with a limit, so no exact file size is expected.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ConversionOptionsEffect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Photo-like: smooth areas and fine detail, so quality and size limits matter.
        MakeImage(photo, {"-size", "800x600", "plasma:fractal", "-blur", "0x0.5"});
    }

    std::uintmax_t Convert(const ConversionOptions &options, const std::string &name)
    {
        EXPECT_TRUE(OptimizeFiles(photo, folder / name, options)) << name;
        return fs::file_size(folder / name);
    }

    TempFolder folder;
    // Built from folder, so it has to be declared after it: members are initialised in that order.
    std::string photo = folder / "photo.png";
};

} // namespace

TEST_F(ConversionOptionsEffect, LowerQualityGivesASmallerFile)
{
    ConversionOptions low, high;
    low.quality = 20;
    high.quality = 95;
    EXPECT_LT(Convert(low, "low.jpg") * 2, Convert(high, "high.jpg"));
}

TEST_F(ConversionOptionsEffect, SizeLimitIsMet)
{
    ConversionOptions unlimited, limited;
    unlimited.quality = limited.quality = 95;
    limited.limitFileSize = true;
    limited.fileSizeLimitKb = 40;
    EXPECT_GT(Convert(unlimited, "unlimited.jpg"), 40 * kBytesPerKb);
    EXPECT_LE(Convert(limited, "limited.jpg"), 40 * kBytesPerKb);
}

TEST_F(ConversionOptionsEffect, WidthIsTheOutputsWidth)
{
    ConversionOptions options;
    options.resizeWidth = true;
    options.imageWidth = 123;
    Convert(options, "narrow.jpg");
    // The height follows the width: 600 × 123 / 800 = 92.25, which comes out as 92.
    EXPECT_EQ(Identify(folder / "narrow.jpg", "%wx%h"), "123x92");
}

TEST_F(ConversionOptionsEffect, FilterChangesTheResizedPixels)
{
    ConversionOptions point, gaussian;
    point.resizeWidth = gaussian.resizeWidth = true;
    point.imageWidth = gaussian.imageWidth = 200;
    point.customFilter = gaussian.customFilter = true;
    point.filterName = "Point";
    gaussian.filterName = "Gaussian";
    Convert(point, "point.jpg");
    Convert(gaussian, "gaussian.jpg");
    // Keeps the width and filter name of point, so a difference between their files comes from the
    // switch alone.
    ConversionOptions plain = point;
    plain.customFilter = false;
    Convert(plain, "plain.jpg");
    EXPECT_NE(ReadFile(folder / "point.jpg"), ReadFile(folder / "gaussian.jpg"));
    EXPECT_NE(ReadFile(folder / "point.jpg"), ReadFile(folder / "plain.jpg"));
}
