#include "core/ConverterArguments.h"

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
    options.limitFileSize = options.resizeWidth = options.customFilter = true;
    return options;
}

struct ArgumentCase {
    const char *name;
    ConversionOptions options;
    Arguments expected;
};

} // namespace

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

    const ArgumentCase cases[] = {
        {"defaults",
         ConversionOptions{},
         {"SRC", "-quality", "65", "-strip", "-interlace", "Plane", "OUT"}},
        {"nothing on", AllOff(), {"SRC", "-strip", "-interlace", "Plane", "OUT"}},
        {"values of switched-off options",
         editedButOff,
         {"SRC", "-strip", "-interlace", "Plane", "OUT"}},
        {"everything on",
         AllOn(),
         {"SRC", "-define", "jpeg:extent=250kb", "-quality", "65", "-filter", "Lanczos2", "-resize",
          "800", "-strip", "-interlace", "Plane", "OUT"}},
        {"edited values",
         edited,
         {"SRC", "-define", "jpeg:extent=1000000kb", "-quality", "30", "-filter", "Welch",
          "-resize", "6000", "-strip", "-interlace", "Plane", "OUT"}},
        {"resize alone",
         onlyResize,
         {"SRC", "-resize", "1", "-strip", "-interlace", "Plane", "OUT"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildConverterArguments("SRC", c.options, "OUT"), c.expected) << c.name;
}
