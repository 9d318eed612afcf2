#include "core/image/SizeReport.h"

#include <gtest/gtest.h>

TEST(SizeReport, SaysWhatHappenedToTheSize)
{
    struct Case {
        std::uintmax_t source, output;
        std::optional<long long> limitKb;
        const char *text;
    };
    // A KB is 1000 bytes here, as the converter reads "jpeg:extent=250kb".
    const Case cases[] = {
        {2516582, 319488, std::nullopt, "2.5 MB \u2192 319 KB (\u221287 %)"},
        {120000, 150000, std::nullopt, "120 KB \u2192 150 KB (+25 %, larger than the source)"},
        {500000, 60000, 40, "500 KB \u2192 60 KB (\u221288 %, over the 40 KB limit)"},
        {900, 300, std::nullopt, "900 bytes \u2192 300 bytes (\u221267 %)"},
        {3000000, 1500000, 250, "3.0 MB \u2192 1.5 MB (\u221250 %, over the 250 KB limit)"},
        // At, just under and just over a limit.
        {500000, 250000, 250, "500 KB \u2192 250 KB (\u221250 %)"},
        {500000, 249999, 250, "500 KB \u2192 250 KB (\u221250 %)"},
        {500000, 250001, 250, "500 KB \u2192 250 KB (\u221250 %, over the 250 KB limit)"},
        // What rounds to 0 % keeps the sign of the real change, or has none.
        {1000000, 996000, std::nullopt, "1.0 MB \u2192 996 KB (\u22120 %)"},
        {1000000, 1004000, std::nullopt, "1.0 MB \u2192 1.0 MB (+0 %, larger than the source)"},
        {1000, 1000, std::nullopt, "1 KB \u2192 1 KB (0 %)"},
        {999499, 999500, std::nullopt, "999 KB \u2192 1.0 MB (+0 %, larger than the source)"},
        // Under 1 % left, one decimal: whole percents would say "−100 %".
        {10000000, 40000, std::nullopt, "10.0 MB \u2192 40 KB (\u221299.6 %)"},
        {10000000, 99999, std::nullopt, "10.0 MB \u2192 100 KB (\u221299.0 %)"},
        {10000000, 100000, std::nullopt, "10.0 MB \u2192 100 KB (\u221299 %)"},
        {100000000, 1000, std::nullopt, "100.0 MB \u2192 1 KB (\u221299.9 %)"},
        {1000000, 0, std::nullopt, "1.0 MB \u2192 0 bytes (\u2212100 %)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DescribeSizeChange(c.source, c.output, c.limitKb), c.text)
            << c.source << " " << c.output;
}
