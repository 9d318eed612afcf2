// The files people really shrink: phone photos with an orientation and a colour
// profile, logos with transparency, a stick that fills up.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/OptimizeRun.h"
#include "core/platform/files.h"
#include "core/uFunctions.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

const char kAdobeRgb[] = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

// How far two pictures are apart, as a share of the full range of a channel (0 to 1).
double MeanDifference(const std::string &a, const std::string &b)
{
    TempFolder scratch;
    std::string difference = scratch / "difference.txt";
    // The mean of the absolute difference, read from a picture of the differences.
    EXPECT_TRUE(RunRealConverter({a, b, "-compose", "difference", "-composite", "-colorspace",
                                  "gray", "-format", "%[fx:mean]", "info:" + difference}));
    return std::atof(ReadFile(difference).c_str());
}

// The mean colour difference of two pictures as people see it: CIE76 delta E in Lab,
// where about 2.3 is the least a person notices side by side.
double MeanDeltaE(const std::string &a, const std::string &b)
{
    TempFolder scratch;
    std::string difference = scratch / "difference.txt";
    // Lab channels come scaled to 0..1: L from 0..100, a and b from a range of 255.
    EXPECT_TRUE(RunRealConverter({a, b, "-colorspace", "Lab", "-compose", "difference",
                                  "-composite", "-fx", "sqrt((100*r)^2+(255*g)^2+(255*b)^2)/1000",
                                  "-format", "%[fx:mean*1000]", "info:" + difference}));
    return std::atof(ReadFile(difference).c_str());
}

} // namespace

TEST(RealPhotos, EveryOrientationComesOutUpright)
{
    TempFolder folder;
    // Lopsided, so every turn and mirror shows.
    MakeImage(folder / "plain.jpg", {"-size", "64x48", "gradient:red-blue", "-fill", "black",
                                     "-draw", "rectangle 0,0 20,10", "-quality", "95"});
    const std::string plain = ReadFile(folder / "plain.jpg");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string photo = folder / ("photo" + std::to_string(orientation) + ".jpg");
        const std::string viewed = folder / ("viewed" + std::to_string(orientation) + ".png");
        const std::string output = folder / ("out" + std::to_string(orientation) + ".jpg");
        WriteFile(photo, WithOrientation(plain, orientation));
        ASSERT_TRUE(RunRealConverter({photo, "-auto-orient", viewed})) << orientation;

        ConversionOptions options;
        options.quality = 95;
        ASSERT_TRUE(OptimizeFiles(photo, output, options)) << orientation;
        const char *size = orientation >= 5 ? "48x64" : "64x48";
        EXPECT_EQ(Identify(output, "%wx%h"), size) << orientation;
        EXPECT_EQ(Identify(output, "%[orientation]"), "Undefined") << orientation;
        EXPECT_LT(MeanDifference(output, viewed), 0.02) << orientation;
    }
}

TEST(RealPhotos, WidthIsTheWidthOfTheUprightPicture)
{
    TempFolder folder;
    MakeImage(folder / "plain.jpg", {"-size", "400x300", "gradient:red-blue"});
    WriteFile(folder / "portrait.jpg", WithOrientation(ReadFile(folder / "plain.jpg"), 6));
    ConversionOptions options;
    options.resizeWidth = true;
    options.imageWidth = 150;
    ASSERT_TRUE(OptimizeFiles(folder / "portrait.jpg", folder / "out.jpg", options));
    EXPECT_EQ(Identify(folder / "out.jpg", "%wx%h"), "150x200");
}

TEST(RealPhotos, TransparencyBecomesWhite)
{
    for (const char *name : {"logo.png", "logo.gif"}) {
        TempFolder folder;
        MakeImage(folder / name,
                  {"-size", "64x64", "xc:none", "-fill", "red", "-draw", "circle 32,32 32,22"});
        ASSERT_TRUE(OptimizeFiles(folder / name, folder / "out.jpg")) << name;
        for (const char *corner : {"p{0,0}", "p{63,0}", "p{0,63}", "p{63,63}"}) {
            const std::string lightness =
                Identify(folder / "out.jpg", std::string("%[fx:int(255*min(") + corner + ".r,min(" +
                                                 corner + ".g," + corner + ".b)))]");
            // Black, as before, reads 0.
            EXPECT_GE(std::atoi(lightness.c_str()), 245) << name << " " << corner;
        }
        EXPECT_LT(std::atoi(Identify(folder / "out.jpg", "%[fx:int(255*p{32,32}.g)]").c_str()), 30)
            << name << ": the circle stays red";
    }
}

TEST(RealPhotos, ColoursInAnotherProfileLookTheSame)
{
    TempFolder folder;
    // A photo whose numbers are Adobe RGB, with the profile that says so.
    MakeImage(folder / "srgb.png", {"-size", "320x240", "plasma:fractal", "-blur", "0x1"});
    ASSERT_TRUE(RunRealConverter({folder / "srgb.png", "-profile", kSrgbProfile, "-profile",
                                  kAdobeRgb, "-quality", "95", folder / "adobe.jpg"}));
    // What a viewer shows: the numbers read through their profile.
    ASSERT_TRUE(
        RunRealConverter({folder / "adobe.jpg", "-profile", kSrgbProfile, folder / "seen.png"}));

    ConversionOptions options;
    options.quality = 95;
    ASSERT_TRUE(OptimizeFiles(folder / "adobe.jpg", folder / "out.jpg", options));
    EXPECT_EQ(ReadFile(folder / "out.jpg").find("ICC_PROFILE"), std::string::npos);
    // Stripping the profile alone, as before, reads Adobe RGB numbers as sRGB.
    ASSERT_TRUE(RunRealConverter(
        {folder / "adobe.jpg", "-quality", "95", "-strip", folder / "stripped.jpg"}));

    const double converted = MeanDeltaE(folder / "out.jpg", folder / "seen.png");
    const double stripped = MeanDeltaE(folder / "stripped.jpg", folder / "seen.png");
    std::printf("mean delta E from the source as seen: converted %.2f, only stripped %.2f\n",
                converted, stripped);
    EXPECT_LT(converted, 2.3);
    EXPECT_GT(stripped, 2.3);
}

TEST(RealPhotos, PlainSrgbPhotoDoesNotGrow)
{
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "640x480", "plasma:fractal", "-blur", "0x0.5"});
    ASSERT_TRUE(RunRealConverter(
        {folder / "photo.png", "-profile", kSrgbProfile, "-quality", "90", folder / "tagged.jpg"}));
    for (const char *name : {"photo.png", "tagged.jpg"}) {
        ASSERT_TRUE(OptimizeFiles(folder / name, folder / "new.jpg")) << name;
        // The arguments before photos were turned upright and converted to sRGB.
        ASSERT_TRUE(RunRealConverter({(folder / name) + "[0]", "-quality", "65", "-strip",
                                      "-interlace", "Plane", folder / "old.jpg"}));
        EXPECT_LE(fs::file_size(folder / "new.jpg"), fs::file_size(folder / "old.jpg")) << name;
    }
}

TEST(RealPhotos, FullDiskIsAFailureThatLeavesNothing)
{
    TempFolder folder;
    // Noise: no JPEG of it fits in 64 KiB.
    MakeImage(folder / "photo.png", {"-size", "800x600", "xc:gray", "+noise", "Random"});

    // The JPEG is written whole before it takes the output's place, so the disk fills up
    // in the private folder beside the output, which goes with the run.
    fs::create_directory(folder / "stick");
    if (::mount("tmpfs", (folder / "stick").c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted here; the real full disk is not tried";
    }
    const std::string output = folder / "stick/photo.jpg";
    const ConversionResult result =
        ConvertImage(folder / "photo.png", output, {}, RealConverterFolder());
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::Failed);
    EXPECT_EQ(result.reason, "the output could not be written: No space left on device");
    EXPECT_EQ(TempFolderEntries(folder / "stick"), Names{});
    ::umount((folder / "stick").c_str());
}

TEST(RealPhotos, OnlyARegularFileIsASource)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "x.png").c_str(), 0600), 0);
    WriteFile(folder / "real.png", "data");
    fs::create_symlink(folder / "real.png", folder / "link.png");
    fs::create_symlink(folder / "x.png", folder / "fifo-link.png");
    EXPECT_FALSE(NamesExistingFile(folder / "x.png"));
    EXPECT_FALSE(NamesExistingFile(folder / "fifo-link.png"));
    EXPECT_FALSE(NamesExistingFile("/dev/null"));
    EXPECT_FALSE(NamesExistingFile(folder.Path().string()));
    EXPECT_TRUE(NamesExistingFile(folder / "real.png"));
    EXPECT_TRUE(NamesExistingFile(folder / "link.png"));
}

TEST(RealPhotos, TruncatedJpegSourceIsReadAsFarAsItGoes)
{
    TempFolder folder;
    MakeImage(folder / "whole.jpg", {"-size", "320x240", "plasma:fractal"});
    const std::string whole = ReadFile(folder / "whole.jpg");
    // A copy cut short, as from an interrupted download: the converter warns and ends well.
    WriteFile(folder / "cut.jpg", whole.substr(0, whole.size() * 2 / 3));
    EXPECT_TRUE(OptimizeFiles(folder / "cut.jpg", folder / "out.jpg"));
    EXPECT_EQ(Identify(folder / "out.jpg", "%wx%h"), "320x240");
}
