/*
 * Finds where a rising measure crosses zero by keeping a bracket, low at or below zero and high
 * above it, and narrowing it with each measured quality. Guesses are made on the logarithm of the
 * table scale, so ScaleOf takes qualities there and QualityOf brings the root back before it is
 * rounded.
 */
#include "core/image/QualitySearch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

double ScaleOf(double quality)
{
    // The floor of 1 keeps the logarithm defined at quality 100, where the scale would be 0.
    return std::log(std::max(quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality, 1.0));
}

double QualityOf(double logScale)
{
    const double scale = std::exp(logScale);
    return scale >= 100 ? 5000.0 / scale : (200.0 - scale) / 2.0;
}

QualityCrossing
FindQualityCrossing(const QualitySearch &search,
                    const std::function<std::optional<double>(int quality)> &measure)
{
    QualityCrossing crossing;
    std::map<int, double> measured;
    // Both ends start just outside the range as unmeasured marks, so the loop also ends when all
    // values fall on one side.
    int low = search.lowest - 1, high = search.highest + 1;
    int sameSide = 0, lastSide = 0;
    int quality = std::clamp(search.start, search.lowest, search.highest);
    for (;;) {
        const std::optional<double> value = measure(quality);
        if (!value) {
            crossing.failedAt = quality;
            break;
        }
        measured[quality] = *value;
        const int side = *value <= 0 ? -1 : 1;
        sameSide = side == lastSide ? sameSide + 1 : 1;
        lastSide = side;
        (side < 0 ? low : high) = quality;
        if (high - low <= 1)
            break;
        double root;
        if (low >= search.lowest && high <= search.highest) {
            const double xl = ScaleOf(low), xh = ScaleOf(high);
            double dl = measured[low], dh = measured[high];
            // The end that did not move is halved: with -0.1 and 0.3 the root moves from 0.25 to
            // 0.4 of the way.
            if (sameSide >= 2)
                (side < 0 ? dh : dl) /= 2;
            root = QualityOf(xl + (xh - xl) * dl / (dl - dh));
        } else {
            // Every quality measured is on one side, the last nearest the crossing.
            double slope = search.slope;
            const auto last = measured.find(quality);
            const auto before = side < 0
                                    ? (last == measured.begin() ? measured.end() : std::prev(last))
                                    : std::next(last);
            if (before != measured.end()) {
                const double fitted =
                    (last->second - before->second) / (ScaleOf(quality) - ScaleOf(before->first));
                if (fitted < -search.leastSlope)
                    slope = fitted;
            }
            // At quality 75 (scale 50), a value of -0.4 and slope -0.8 give scale 30.3, quality
            // 84.8.
            root = QualityOf(ScaleOf(quality) - *value / slope);
        }
        const int guess = static_cast<int>(search.roundUp ? std::ceil(root) : std::floor(root));
        // Staying strictly inside the bracket makes each round shrink it and repeats no quality.
        quality = std::clamp(guess, low + 1, high - 1);
    }
    crossing.atOrBelow = low;
    crossing.above = high;
    return crossing;
}
