#include "core/SizeReport.h"

#include <gtest/gtest.h>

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
