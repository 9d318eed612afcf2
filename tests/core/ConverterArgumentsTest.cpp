#include "core/image/ConverterArguments.h"

#include <gtest/gtest.h>

using Arguments = std::vector<std::string>;

namespace {

ConversionOptions AllOff()
{
    ConversionOptions options;
    options.changeQuality = false;
    return options;
}

ConversionOptions AllOn()
{
    ConversionOptions options;
    // Width and filter name keep their defaults, which the "everything on" row expects as 800 and
    // Lanczos2.
    options.limitFileSize = options.resizeWidth = options.customFilter = true;
    return options;
}

struct ArgumentCase {
    const char *name;
    ConversionOptions options;
    Arguments expected;
};

} // namespace

// The fixed arguments around the options.
Arguments Around(Arguments options)
{
    Arguments full = {"SRC",         "-auto-orient", "-profile",    kSrgbProfile,
                      "-colorspace", "sRGB",         "-background", "white",
                      "-alpha",      "remove",       "-alpha",      "off"};
    full.insert(full.end(), options.begin(), options.end());
    full.insert(full.end(), {"-print", kConverterFacts, "-strip", "-depth", "8", "pnm:-"});
    return full;
}

TEST(ConverterArguments, FollowTheSwitchesInTheirOrder)
{
    ConversionOptions edited = AllOn();
    edited.quality = 30;
    edited.fileSizeLimitKb = 1000000;
    edited.imageWidth = 6000;
    edited.filterName = "Welch";
    ConversionOptions editedButOff = AllOff();
    editedButOff.quality = 5;
    editedButOff.imageWidth = 17;
    editedButOff.fileSizeLimitKb = 3;
    editedButOff.filterName = "Box";
    ConversionOptions onlyResize = AllOff();
    onlyResize.resizeWidth = true;
    onlyResize.imageWidth = 1;

    ConversionOptions png = AllOn();
    png.format = OutputFormat::Png;
    ConversionOptions avif = AllOff();
    avif.format = OutputFormat::Avif;

    const ArgumentCase cases[] = {
        {"defaults, in full",
         ConversionOptions{},
         {"SRC", "-auto-orient", "-profile", "/usr/share/color/icc/colord/sRGB.icc", "-colorspace",
          "sRGB", "-background", "white", "-alpha", "remove", "-alpha", "off", "-print",
          "%Q;%[jpeg:*]\n", "-strip", "-depth", "8", "pnm:-"}},
        {"nothing on", AllOff(), Around({})},
        {"values of switched-off options", editedButOff, Around({})},
        // Quality and size limit are the encoder's, not the converter's.
        {"everything on", AllOn(), Around({"-filter", "Lanczos2", "-resize", "800"})},
        {"edited values", edited, Around({"-filter", "Welch", "-resize", "6000"})},
        {"resize alone", onlyResize, Around({"-resize", "1"})},
        // Formats that keep transparency get it, as a PAM; nothing is laid on white.
        {"a PNG, everything on",
         png,
         {"SRC", "-auto-orient", "-profile", kSrgbProfile, "-colorspace", "sRGB", "-filter",
          "Lanczos2", "-resize", "800", "-print", kConverterFacts, "-strip", "-depth", "8",
          "pam:-"}},
        {"an AVIF, nothing on",
         avif,
         {"SRC", "-auto-orient", "-profile", kSrgbProfile, "-colorspace", "sRGB", "-print",
          kConverterFacts, "-strip", "-depth", "8", "pam:-"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildConverterArguments("SRC", c.options), c.expected) << c.name;
}

// A HEIF's own profile, which the converter's reader leaves out, is given to its RGB
// pixels before anything else, so that the conversion to sRGB starts from it.
TEST(ConverterArguments, ASourcesOwnProfileComesFirst)
{
    Arguments expected = Around({});
    expected.insert(expected.begin() + 1, {"-colorspace", "sRGB", "-profile", "/run/x/p.icc"});
    EXPECT_EQ(BuildConverterArguments("SRC", AllOff(), "/run/x/p.icc"), expected);
    EXPECT_EQ(ConverterRequest("/lib", "/run/x/source.heic", AllOff(), "/run/x/p.icc").arguments,
              BuildConverterArguments("/run/x/source.heic[0]", AllOff(), "/run/x/p.icc"));
    // A profile of sRGB's own is dropped instead, so that sRGB's is only given.
    Arguments dropped = Around({});
    dropped.insert(dropped.begin() + 1, {"+profile", "icc"});
    EXPECT_EQ(BuildConverterArguments("SRC", AllOff(), {}, 0, true), dropped);
    EXPECT_EQ(ConverterRequest("/lib", "/run/x/source.jpg", AllOff(), {}, 0, true).arguments,
              BuildConverterArguments("/run/x/source.jpg[0]", AllOff(), {}, 0, true));
}

// An orientation the reader left out (a WebP's) is set by its converter name before the
// turn that applies it, after the source's profile; upright, or none, sets nothing.
TEST(ConverterArguments, AnOrientationTheReaderLeftOutIsSetBeforeTheTurn)
{
    const std::pair<int, const char *> cases[] = {
        {2, "TopRight"}, {3, "BottomRight"}, {4, "BottomLeft"}, {5, "LeftTop"},
        {6, "RightTop"}, {7, "RightBottom"}, {8, "LeftBottom"}};
    for (const auto &[orientation, name] : cases) {
        Arguments expected = Around({});
        expected.insert(expected.begin() + 1,
                        {"-colorspace", "sRGB", "-profile", "/run/x/p.icc", "-orient", name});
        EXPECT_EQ(BuildConverterArguments("SRC", AllOff(), "/run/x/p.icc", orientation), expected)
            << orientation;
    }
    for (const int orientation : {0, 1, 9})
        EXPECT_EQ(BuildConverterArguments("SRC", AllOff(), {}, orientation), Around({}))
            << orientation;
}
