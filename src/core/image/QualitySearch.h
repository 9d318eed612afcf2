#pragma once

#include <functional>
#include <optional>

// The search both quality choices run: where a measure of the file that grows with the
// quality crosses zero. The size limit's is the file's size over the limit, the look's
// the threshold over the distance, each as a logarithm.
//
// It brackets the crossing, then closes in by the secant through the bracket's ends on
// the logarithm of libjpeg's table scale, on which both measures run nearly straight.
// When one end has moved twice in a row without the other, the other's measure counts
// half, which draws the next guess across; halving the bracket instead took a trial
// more on photos whose measure bends. Before both ends are known it follows the slope
// through the last two qualities tried, where that runs the right way and steeply
// enough, else the slope it was given. Each quality is measured at most once.
struct QualitySearch {
    int lowest = 1;
    int highest = 100;
    int start = 100; // the first quality measured
    // The measure's slope against the scale's logarithm (negative: the scale falls as
    // the quality rises), taken before two qualities are known, and the least steepness
    // of a slope fitted through two of them.
    double slope = -0.8;
    double leastSlope = 0.0;
    // Guesses rounded up (to the higher quality) rather than down.
    bool roundUp = false;
};

struct QualityCrossing {
    // The largest quality measured at or below zero (lowest - 1 when none was), and the
    // smallest measured above it (highest + 1 when none was): neighbours, unless the
    // search failed.
    int atOrBelow = 0;
    int above = 0;
    // The quality whose measure failed, which ended the search.
    std::optional<int> failedAt;
};

QualityCrossing
FindQualityCrossing(const QualitySearch &search,
                    const std::function<std::optional<double>(int quality)> &measure);

// libjpeg's table scale at a quality, as a logarithm, and back.
double ScaleOf(double quality);
double QualityOf(double logScale);
