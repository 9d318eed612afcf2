// The search both quality choices run, on measures made up to show what real photos
// rarely do.
#include "core/image/QualitySearch.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using Measure = std::function<std::optional<double>(int quality)>;

// A measure like a file's log size over a limit: straight on the table scale's log.
Measure Straight(double crossingQuality, double slope = -0.9)
{
    return [=](int quality) {
        return std::optional(slope * (ScaleOf(quality) - ScaleOf(crossingQuality)));
    };
}

} // namespace

TEST(QualitySearch, FindsNeighboursAcrossZeroOrSaysWhereItFailed)
{
    struct Case {
        std::string name;
        QualitySearch search;
        Measure measure;
        int atOrBelow, above; // as the search must end; -1: any neighbours across zero
        bool fails = false;
    };
    const QualitySearch fromTop{1, 100, 100};
    const QualitySearch looking{55, 95, 80, -0.5, 0.1, true};
    const Case cases[] = {
        {"straight, crossing mid-way", fromTop, Straight(71.5), 71, 72},
        {"straight, from a start below", looking, Straight(88.5), 88, 89},
        {"straight, from a start above", looking, Straight(60.5), 60, 61},
        // A step where the quality changes no table: a plateau, crossing at its end.
        {"plateau", fromTop,
         [](int q) { return std::optional(q >= 50 && q <= 60 ? -0.01 : (q - 60.5) / 10); }, 60, 61},
        // Not monotone: any neighbours across zero will do, found all the same.
        {"not monotone", fromTop,
         [](int q) { return std::optional(std::sin(q / 4.0) + (q - 50) / 40.0); }, -1, -1},
        {"every quality above zero: the target below the floor", looking,
         [](int) { return std::optional(1.0); }, 54, 55},
        {"every quality at or below zero: the target above the ceiling", looking,
         [](int) { return std::optional(-1.0); }, 95, 96},
        {"a failure in the middle", fromTop,
         [](int q) { return q < 90 ? std::nullopt : std::optional(1.0); }, -1, -1, true},
    };
    for (const Case &c : cases) {
        std::map<int, int> calls;
        std::map<int, double> values;
        const QualityCrossing crossing = FindQualityCrossing(c.search, [&](int quality) {
            EXPECT_GE(quality, c.search.lowest) << c.name;
            EXPECT_LE(quality, c.search.highest) << c.name;
            EXPECT_EQ(++calls[quality], 1) << c.name << ": measured twice at " << quality;
            const auto value = c.measure(quality);
            if (value)
                values[quality] = *value;
            return value;
        });
        if (c.fails) {
            // It stops at the first failure, and says where.
            ASSERT_TRUE(crossing.failedAt) << c.name;
            EXPECT_FALSE(c.measure(*crossing.failedAt)) << c.name;
            EXPECT_EQ(calls.size(), values.size() + 1) << c.name;
            continue;
        }
        EXPECT_FALSE(crossing.failedAt) << c.name;
        EXPECT_EQ(crossing.above - crossing.atOrBelow, 1) << c.name;
        if (c.atOrBelow >= 0) {
            EXPECT_EQ(crossing.atOrBelow, c.atOrBelow) << c.name;
            EXPECT_EQ(crossing.above, c.above) << c.name;
        }
        // The ends it gives are ones it measured, on their sides.
        if (crossing.atOrBelow >= c.search.lowest) {
            EXPECT_LE(values.at(crossing.atOrBelow), 0) << c.name;
        }
        if (crossing.above <= c.search.highest) {
            EXPECT_GT(values.at(crossing.above), 0) << c.name;
        }
        EXPECT_LE(calls.size(), 12u) << c.name;
    }
}
