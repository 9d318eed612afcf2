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
    ConversionOptions onlyResize = AllOff();
    onlyResize.resizeWidth = true;
    onlyResize.imageWidth = 1;

    const ArgumentCase cases[] = {
        {"defaults",
         ConversionOptions{},
         {"SRC", "-quality", "65", "-strip", "-interlace", "Plane", "OUT"}},
        {"nothing on", AllOff(), {"SRC", "-strip", "-interlace", "Plane", "OUT"}},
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

TEST(ConverterArguments, ValueOfASwitchedOffOptionIsIgnored)
{
    ConversionOptions options = AllOff();
    options.quality = 5;
    options.imageWidth = 17;
    options.fileSizeLimitKb = 3;
    options.filterName = "Box";
    EXPECT_EQ(BuildConverterArguments("SRC", options, "OUT"),
              (Arguments{"SRC", "-strip", "-interlace", "Plane", "OUT"}));
}

#include "core/SizeReport.h"

TEST(SizeReport, SaysWhatHappenedToTheSize)
{
    struct Case {
        std::uintmax_t source, output;
        std::optional<long long> limitKb;
        const char *text;
    };
    const Case cases[] = {
        {2516582, 319488, std::nullopt, "2.4 MB \u2192 312 KB (\u221287 %)"},
        {120 * 1024, 150 * 1024, std::nullopt,
         "120 KB \u2192 150 KB (+25 %, larger than the source)"},
        {500 * 1024, 60 * 1024, 40, "500 KB \u2192 60 KB (\u221288 %, over the 40 KB limit)"},
        {500 * 1024, 40 * 1024, 40, "500 KB \u2192 40 KB (\u221292 %)"},
        {900, 300, std::nullopt, "900 bytes \u2192 300 bytes (\u221267 %)"},
        {1000, 1000, std::nullopt, "1000 bytes \u2192 1000 bytes (+0 %)"},
        {3 * 1024 * 1024, 1536 * 1024, 250,
         "3.0 MB \u2192 1.5 MB (\u221250 %, over the 250 KB limit)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DescribeSizeChange(c.source, c.output, c.limitKb), c.text);
}
