/*
 * Reduces a picture to at most a given number of colours, with or without dithering, and can tell
 * whether it already has that few. Pixels are counted into a histogram, median cut splits its
 * colours into boxes, k-means moves the boxes' means, and a mapper then turns each pixel into a
 * palette colour. Opaque, translucent and fully transparent pixels are kept apart all the way
 * through. Colours are compared as points in a luma and chroma space in which opacity has its own
 * axis. A stop request ends the work without a result.
 */
#include "core/image/formats/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Colour = std::array<std::uint8_t, 4>; // RGBA; gray in all three of RGB
using Point = std::array<float, 4>;         // a colour in the quantizer's space

// A pixel as a colour: gray spread to RGB, opaque where there is no opacity.
struct PixelReader {
    const unsigned char *samples;
    int channels;

    // Does no range check. The channel count must be 1 to 4, as the default case reads four
    // samples; the public functions test this first.
    Colour At(std::size_t pixel) const
    {
        const unsigned char *p = samples + pixel * static_cast<std::size_t>(channels);
        switch (channels) {
        case 1:
            return {p[0], p[0], p[0], 255};
        case 2:
            return {p[0], p[0], p[0], p[1]};
        case 3:
            return {p[0], p[1], p[2], 255};
        default:
            return {p[0], p[1], p[2], p[3]};
        }
    }
};

// One key for each colour, with opacity in the lowest byte; equal keys mean equal colours.
std::uint32_t Packed(const Colour &c)
{
    return std::uint32_t{c[0]} << 24 | std::uint32_t{c[1]} << 16 | std::uint32_t{c[2]} << 8 | c[3];
}

// The product wraps at 32 bits and its upper bits are the slot, from 0 to 2^bits - 1. bits must
// not be 0, since a shift by 32 is undefined; BitsFor gives at least 4.
std::uint32_t Hashed(std::uint32_t key, int bits)
{
    return (key * 0x9E3779B1u) >> (32 - bits);
}

// The smallest table with at least two slots an entry, so probing meets a free slot soon: 257
// entries need 514 slots and get 2^10 = 1024.
int BitsFor(std::size_t entries)
{
    int bits = 4;
    while ((std::size_t{1} << bits) < entries * 2)
        ++bits;
    return bits;
}

// The space the colours are chosen in: luma, and the two chroma differences weighted
// below it as the eye sees them, all of colour premultiplied by its opacity. A pixel's
// luma is taken less half its opacity, and the opacity is halved: the distance is then
// the mean of the two that show on white and on black. Linear, so a mean there is the
// mean colour. Measured (bench/palette_bench.py): on a photo with soft transparency
// Butteraugli's distance 4.0 where luma and opacity apart gave 5.3; opaque pictures
// are not changed.
constexpr float kBlueWeight = 0.5f;
constexpr float kRedWeight = 0.7f;
constexpr double kOpacityInLuma = 0.5;
constexpr float kOpacityWeight = 0.5f;

// Opaque white has a luma of 255 and comes out as 255 - 127.5 = 127.5, with an opacity axis of
// 127.5. ColourOf undoes these steps with the same constants, so the two must be changed together.
Point PointOf(double r, double g, double b, double a) // premultiplied, 0-255
{
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return {static_cast<float>(y - kOpacityInLuma * a),
            static_cast<float>((b - y) * 0.564 * kBlueWeight),
            static_cast<float>((r - y) * 0.713 * kRedWeight),
            static_cast<float>(a * kOpacityWeight)};
}

// Multiplies the colour by its opacity first, as the other overload expects, so a nearly clear
// pixel weighs little whatever its hue.
Point PointOf(const Colour &c)
{
    const double a = c[3] / 255.0;
    return PointOf(c[0] * a, c[1] * a, c[2] * a, c[3]);
}

std::uint8_t Byte(double value)
{
    // A mean taken back from the colour space can fall slightly outside 0-255; without the clamp
    // the conversion would wrap.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

Colour ColourOf(const Point &p, bool gray)
{
    const double a = p[3] / kOpacityWeight;
    // Opacity that rounds to 0 has no colour to recover, and returning here keeps the division
    // below away from zero.
    if (a < 0.5)
        return {0, 0, 0, 0};
    const double y = p[0] + kOpacityInLuma * a;
    const double b = p[1] / (0.564 * kBlueWeight) + y;
    const double r = p[2] / (0.713 * kRedWeight) + y;
    // Green has no axis of its own and follows from luma once red and blue are known.
    const double g = (y - 0.299 * r - 0.114 * b) / 0.587;
    // Takes the opacity out of the colour again: a premultiplied 50 at opacity 51 becomes 50 * 255
    // / 51 = 250.
    const double scale = 255.0 / a;
    if (gray)
        return {Byte(y * scale), Byte(y * scale), Byte(y * scale), Byte(a)};
    return {Byte(r * scale), Byte(g * scale), Byte(b * scale), Byte(a)};
}

// The squared distance, without a root. Nearest compares it with squared luma differences, and
// k-means adds it up as its error.
float Distance(const Point &a, const Point &b)
{
    float sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// The nearest of some points, searched outward in luma from where a colour's luma lies
// and no farther than the best found: a few distances each instead of all.
class Nearest {
public:
    Nearest(const std::vector<Point> &points, const std::vector<int> &members) : points_(points)
    {
        // Points are referred to by their index throughout, so sorting the members does not
        // disturb the caller's numbering.
        order_ = members;
        std::sort(order_.begin(), order_.end(),
                  [&](int a, int b) { return points[a][0] < points[b][0]; });
        for (const int i : order_)
            luma_.push_back(points[i][0]);
    }

    bool Empty() const { return order_.empty(); }

    // Gives an index into the points, not into the sorted order, or -1 where there are no members.
    int Find(const Point &p, float *distance = nullptr) const
    {
        const auto start = static_cast<std::ptrdiff_t>(
            std::lower_bound(luma_.begin(), luma_.end(), p[0]) - luma_.begin());
        float best = std::numeric_limits<float>::max();
        int found = -1;
        const auto n = static_cast<std::ptrdiff_t>(order_.size());
        for (std::ptrdiff_t i = start; i < n; ++i) {
            const float d0 = luma_[i] - p[0];
            // The squared luma difference is one term of the distance and grows along the sorted
            // order, so nothing farther on can win: with a best of 9, a difference of 3 ends the
            // search.
            if (d0 * d0 >= best)
                break;
            const float d = Distance(points_[order_[i]], p);
            if (d < best)
                best = d, found = order_[i];
        }
        // The same search downward. It starts with the best of the upward one, which often ends it
        // after a few steps.
        for (std::ptrdiff_t i = start - 1; i >= 0; --i) {
            const float d0 = p[0] - luma_[i];
            if (d0 * d0 >= best)
                break;
            const float d = Distance(points_[order_[i]], p);
            if (d < best)
                best = d, found = order_[i];
        }
        if (distance)
            *distance = best;
        return found;
    }

private:
    // Only a reference, while the lumas beside it are copies: the points must outlive this object,
    // and once they move a new one has to be built.
    const std::vector<Point> &points_;
    std::vector<int> order_;
    std::vector<float> luma_;
};

// The picture's colours, each with its count: exact where there are few enough of
// them, else in bins of the colour's upper bits (opaque ones never with translucent).
struct Histogram {
    // The vectors run in parallel: one index means the same bin in each of them.
    std::vector<Point> points;
    std::vector<float> weights;
    std::vector<Colour> colours; // each bin's colour: exact, or its mean
    std::vector<bool> opaque;
    bool exact = false;
    bool transparent = false; // some pixel is fully transparent
};

// A slot of the open hash table, and at the same time the running sums from which the bin's mean
// is taken.
struct Bin {
    std::uint32_t key = 0;
    std::uint32_t count = 0;    // 0: free
    std::uint64_t sums[4] = {}; // colour premultiplied by opacity (0-255 each), opacity
};

std::optional<Histogram> HistogramOf(const PixelImage &image, const std::function<bool()> &stopped)
{
    const PixelReader reader{reinterpret_cast<const unsigned char *>(image.samples.data()),
                             image.channels};
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    // Exact colours up to this many; a photo's are binned, first finely then coarsely.
    constexpr std::size_t kMostBins = 1 << 16;
    // Each try starts over with an empty table. The first counts exact colours, the next drop two
    // and then three bits of each colour channel.
    for (const int shift : {0, 2, 3}) {
        const bool last = shift == 3;
        int bits = BitsFor(kMostBins);
        std::vector<Bin> table(std::size_t{1} << bits);
        std::size_t used = 0;
        bool full = false;
        bool transparent = false;
        const auto place = [&](std::vector<Bin> &in, int inBits, std::uint32_t key) {
            const std::uint32_t mask = (1u << inBits) - 1;
            std::uint32_t at = Hashed(key, inBits);
            // The table is at most half full, so this ends either at the key's own slot or at a
            // free one where it belongs.
            while (in[at].count && in[at].key != key)
                at = (at + 1) & mask;
            return &in[at];
        };
        std::uint32_t lastKey = 0;
        Bin *lastBin = nullptr;
        // Opaque colours apart from translucent ones, whose opacity is binned coarser.
        const int opacityShift = shift == 0 ? 0 : shift == 2 ? 2 : 4;
        for (std::size_t i = 0; i < pixels && !full; ++i) {
            // Asked once every 1,048,576 pixels, the first included.
            if ((i & 0xFFFFF) == 0 && stopped && stopped())
                return std::nullopt;
            const Colour c = reader.At(i);
            // Fully transparent pixels enter no bin. They are only noted, and the caller sets a
            // palette entry aside for them.
            if (c[3] == 0) {
                transparent = true;
                continue;
            }
            // The low byte is 255 for opaque pixels alone: translucent ones give at most 254, 63
            // or 15 there, depending on the shift. The opaque test further down relies on it.
            const std::uint32_t key =
                std::uint32_t(c[0] >> shift) << 24 | std::uint32_t(c[1] >> shift) << 16 |
                std::uint32_t(c[2] >> shift) << 8 | (c[3] == 255 ? 255u : c[3] >> opacityShift);
            Bin *bin = lastBin;
            // Neighbouring pixels often share a bin, so the last one is tried before the table is
            // searched.
            if (!bin || key != lastKey) {
                bin = place(table, bits, key);
                if (!bin->count) {
                    bin->key = key;
                    // A colour too many ends this try and the next, coarser shift begins. At the
                    // last shift the number of bins has a natural bound, 32 * 32 * 32 opaque ones
                    // and 16 times as many translucent.
                    if (++used > kMostBins && !last) {
                        full = true;
                    } else if (used > table.size() / 2) {
                        // The coarsest bins are never given up: the table grows.
                        std::vector<Bin> larger(table.size() * 2);
                        for (const Bin &old : table)
                            if (old.count)
                                *place(larger, bits + 1, old.key) = old;
                        table.swap(larger);
                        ++bits;
                        // The new bin still has a count of 0, so the copying passed it over, and
                        // its pointer leads into the old table. It therefore has to be looked up
                        // and given its key once more.
                        bin = place(table, bits, key);
                        bin->key = key;
                    }
                }
                lastKey = key, lastBin = bin;
            }
            ++bin->count;
            // Sums of colour times opacity: 200 at opacity 128 adds 25600, which the division by
            // 255 below turns into about 100.4.
            for (int k = 0; k < 3; ++k)
                bin->sums[k] += std::uint32_t{c[k]} * c[3];
            bin->sums[3] += c[3];
        }
        if (full && !last)
            continue;
        Histogram histogram;
        histogram.exact = shift == 0;
        histogram.transparent = transparent;
        for (const Bin &bin : table) {
            if (!bin.count)
                continue;
            const double n = bin.count;
            const Point p = PointOf(bin.sums[0] / 255.0 / n, bin.sums[1] / 255.0 / n,
                                    bin.sums[2] / 255.0 / n, bin.sums[3] / n);
            histogram.points.push_back(p);
            histogram.weights.push_back(static_cast<float>(n));
            const bool opaque = (bin.key & 0xFF) == 255;
            histogram.opaque.push_back(opaque);
            if (histogram.exact) {
                // With a shift of 0 the key still holds all four bytes, so the colour is read back
                // without any rounding.
                histogram.colours.push_back({static_cast<std::uint8_t>(bin.key >> 24),
                                             static_cast<std::uint8_t>(bin.key >> 16),
                                             static_cast<std::uint8_t>(bin.key >> 8),
                                             static_cast<std::uint8_t>(bin.key)});
            } else {
                // A gray picture's mean is forced to equal channels, and an opaque bin to 255, so
                // that rounding cannot move either into another kind.
                Colour mean = ColourOf(p, image.channels <= 2);
                if (opaque)
                    mean[3] = 255;
                histogram.colours.push_back(mean);
            }
        }
        return histogram;
    }
    return std::nullopt;
}

// Median cut: the box of the largest squared error split where the two halves' errors
// add up least, along its widest axis.
struct Box {
    // A half-open range of the order that Choose keeps; the boxes together cover it without
    // overlapping.
    int begin = 0;
    int end = 0;
    bool opaque = true;
    double error = 0;
};

// The weighted squares less the squared sums over the weight, which equals the squared distances
// from the mean. Values 1 and 3 give 10 - 16 / 2 = 2. The range must not be empty, as the weight
// is a divisor.
double ErrorOf(const Histogram &h, const std::vector<int> &order, int begin, int end)
{
    double w = 0, s2 = 0;
    double s1[4] = {};
    for (int i = begin; i < end; ++i) {
        const Point &p = h.points[order[i]];
        const double wi = h.weights[order[i]];
        w += wi;
        for (int k = 0; k < 4; ++k) {
            s1[k] += wi * p[k];
            s2 += wi * p[k] * p[k];
        }
    }
    double error = s2;
    for (const double s : s1)
        error -= s * s / w;
    // Rounding can leave a tiny negative number where all the colours are the same.
    return std::max(error, 0.0);
}

bool Split(const Histogram &h, std::vector<int> &order, const Box &box, Box &left, Box &right)
{
    // A single colour, or a box without error, has nothing to gain from a cut.
    if (box.end - box.begin < 2 || box.error <= 0)
        return false;
    double w = 0;
    double s1[4] = {}, s2[4] = {};
    for (int i = box.begin; i < box.end; ++i) {
        const Point &p = h.points[order[i]];
        const double wi = h.weights[order[i]];
        w += wi;
        for (int k = 0; k < 4; ++k)
            s1[k] += wi * p[k], s2[k] += wi * p[k] * p[k];
    }
    // The axis with the largest weighted variance wins, not the one with the largest span, so a
    // few stray colours do not decide it.
    int axis = 0;
    double widest = -1;
    for (int k = 0; k < 4; ++k) {
        const double variance = s2[k] - s1[k] * s1[k] / w;
        if (variance > widest)
            widest = variance, axis = k;
    }
    // Sorts only this box's part of the order, so the ranges of the other boxes stay valid.
    std::sort(order.begin() + box.begin, order.begin() + box.end,
              [&](int a, int b) { return h.points[a][axis] < h.points[b][axis]; });
    double total2 = 0;
    for (const double s : s2)
        total2 += s;
    double lw = 0, l1[4] = {}, l2 = 0;
    double best = std::numeric_limits<double>::max();
    int at = -1;
    // Stops one short of the end, so the right half has at least one colour and its weight is not
    // zero.
    for (int i = box.begin; i < box.end - 1; ++i) {
        const Point &p = h.points[order[i]];
        const double wi = h.weights[order[i]];
        lw += wi;
        for (int k = 0; k < 4; ++k)
            l1[k] += wi * p[k], l2 += wi * p[k] * p[k];
        // Colours that are level on the axis are not parted; the cut waits until the value
        // changes.
        if (h.points[order[i + 1]][axis] == p[axis])
            continue;
        double error = l2 + (total2 - l2);
        // The squares add up to the same total wherever the cut lies, so only the subtracted part
        // decides. For 0, 1 and 10 of equal weight the total is 101: cutting after 0 leaves 101 -
        // 121 / 2 = 40.5, after 1 it leaves 101 - 0.5 - 100 = 0.5, and the second cut is taken.
        for (int k = 0; k < 4; ++k)
            error -= l1[k] * l1[k] / lw + (s1[k] - l1[k]) * (s1[k] - l1[k]) / (w - lw);
        if (error < best)
            best = error, at = i + 1;
    }
    if (at < 0)
        return false;
    left = {box.begin, at, box.opaque, ErrorOf(h, order, box.begin, at)};
    right = {at, box.end, box.opaque, ErrorOf(h, order, at, box.end)};
    return true;
}

// The palette's colours of the picture's, besides the transparent one: opaque ones for
// opaque pixels, translucent ones for translucent.
struct Chosen {
    std::vector<Colour> colours;
    std::vector<bool> opaque;
};

std::optional<Chosen> Choose(const Histogram &h, int slots, bool gray,
                             const std::function<bool()> &stopped)
{
    const int n = static_cast<int>(h.points.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // With the opaque colours in front, each kind is one unbroken range. The first boxes are made
    // from these ranges, and a split never crosses their border.
    std::stable_partition(order.begin(), order.end(), [&](int i) { return h.opaque[i]; });
    const int opaqueCount = static_cast<int>(
        std::count_if(order.begin(), order.end(), [&](int i) { return h.opaque[i]; }));
    std::vector<Box> boxes;
    if (opaqueCount > 0)
        boxes.push_back({0, opaqueCount, true, ErrorOf(h, order, 0, opaqueCount)});
    if (opaqueCount < n)
        boxes.push_back({opaqueCount, n, false, ErrorOf(h, order, opaqueCount, n)});
    while (static_cast<int>(boxes.size()) < slots) {
        if (stopped && stopped())
            return std::nullopt;
        int widest = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            if (boxes[i].end - boxes[i].begin > 1 &&
                (widest < 0 || boxes[i].error > boxes[widest].error))
                widest = i;
        Box left, right;
        // Ends early where no box can be split any more, so the palette may come out smaller than
        // the slots allow.
        if (widest < 0 || !Split(h, order, boxes[widest], left, right))
            break;
        // The left half takes the old place and the right one is appended, so each round adds
        // exactly one box.
        boxes[widest] = left;
        boxes.push_back(right);
    }

    // The boxes' means, moved by k-means to the means of the colours nearest them.
    const int k = static_cast<int>(boxes.size());
    std::vector<Point> centres(k);
    std::vector<bool> centreOpaque(k);
    std::vector<int> assigned(n);
    for (int b = 0; b < k; ++b) {
        double w = 0, s[4] = {};
        for (int i = boxes[b].begin; i < boxes[b].end; ++i) {
            const double wi = h.weights[order[i]];
            w += wi;
            for (int c = 0; c < 4; ++c)
                s[c] += wi * h.points[order[i]][c];
            // Needed where the passes below are skipped; otherwise the first pass assigns every
            // colour again.
            assigned[order[i]] = b;
        }
        for (int c = 0; c < 4; ++c)
            centres[b][c] = static_cast<float>(s[c] / w);
        centreOpaque[b] = boxes[b].opaque;
    }
    // Passes until the error falls by less than this share.
    constexpr int kMostPasses = 6;
    constexpr double kSettled = 0.005;
    double lastError = std::numeric_limits<double>::max();
    // With as many boxes as colours each mean is already its colour, and there is nothing to move.
    const bool everyPointItsOwn = k == n;
    for (int pass = 0; pass < kMostPasses && !everyPointItsOwn; ++pass) {
        if (stopped && stopped())
            return std::nullopt;
        std::vector<int> opaqueMembers, translucentMembers;
        for (int b = 0; b < k; ++b)
            (centreOpaque[b] ? opaqueMembers : translucentMembers).push_back(b);
        // Built anew in each pass, because the centres have moved and Nearest holds copies of
        // their lumas.
        const Nearest opaqueNearest(centres, opaqueMembers);
        const Nearest translucentNearest(centres, translucentMembers);
        std::vector<std::array<double, 5>> sums(k, {0, 0, 0, 0, 0});
        double error = 0;
        for (int i = 0; i < n; ++i) {
            float d = 0;
            // Each kind that has colours started with a box of its own, so the list searched here
            // has a member and b is a valid index.
            const int b = (h.opaque[i] ? opaqueNearest : translucentNearest).Find(h.points[i], &d);
            assigned[i] = b;
            const double wi = h.weights[i];
            error += wi * d;
            for (int c = 0; c < 4; ++c)
                sums[b][c] += wi * h.points[i][c];
            sums[b][4] += wi;
        }
        // A centre that attracted no colour stays where it is, which also avoids dividing by zero.
        for (int b = 0; b < k; ++b)
            if (sums[b][4] > 0)
                for (int c = 0; c < 4; ++c)
                    centres[b][c] = static_cast<float>(sums[b][c] / sums[b][4]);
        // Comes after the move, so the centres fit the latest assignment when the loop ends. With
        // errors of 100 and then 99.6, the gain of 0.4 is below 0.5 and the passes stop.
        if (lastError - error < kSettled * lastError)
            break;
        lastError = error;
    }

    // A colour that fills most of its share is kept exactly: a drawing's flat areas and
    // a screenshot's text stay as they were. (Measured: the look and bytes are those of
    // the mean, within a hundredth of Butteraugli's distance.)
    constexpr double kKeptShare = 0.6;
    std::vector<double> share(k, 0);
    std::vector<int> heaviest(k, -1);
    for (int i = 0; i < n; ++i) {
        const int b = assigned[i];
        share[b] += h.weights[i];
        if (heaviest[b] < 0 || h.weights[i] > h.weights[heaviest[b]])
            heaviest[b] = i;
    }
    Chosen chosen;
    for (int b = 0; b < k; ++b) {
        // A centre that no colour chose is left out, so no palette entry is wasted on it.
        if (heaviest[b] < 0)
            continue;
        Colour colour;
        // With weights of 70 and 30 the heavier colour reaches 0.6 * 100 and is taken as it is.
        // This needs the exact histogram, since a binned colour is itself only a mean.
        if (h.exact && h.weights[heaviest[b]] >= kKeptShare * share[b]) {
            colour = h.colours[heaviest[b]];
        } else {
            colour = ColourOf(centres[b], gray);
            // Holds a translucent entry to 1-254, because 0 and 255 are the marks of the other two
            // kinds.
            colour[3] = centreOpaque[b] ? 255 : std::clamp<std::uint8_t>(colour[3], 1, 254);
        }
        chosen.colours.push_back(colour);
        chosen.opaque.push_back(centreOpaque[b]);
    }
    return chosen;
}

// Which palette colour a pixel becomes: the one it is exactly, else the nearest, from a
// table by the colour's upper bits for opaque colours (the nearest to the bin's middle).
class Mapper {
public:
    Mapper(const Chosen &chosen, bool gray) : colours_(chosen.colours), gray_(gray)
    {
        std::vector<int> opaque, translucent;
        for (int i = 0; i < static_cast<int>(colours_.size()); ++i) {
            // The points have to be complete before the two searches are built below, as those
            // sort by them at once and keep a reference.
            points_.push_back(PointOf(colours_[i]));
            (chosen.opaque[i] ? opaque : translucent).push_back(i);
        }
        opaque_.emplace(points_, opaque);
        translucent_.emplace(points_, translucent);
        if (gray) {
            grayNearest_.assign(std::size_t{1} << 16, kNone);
            return;
        }
        first_.assign(std::size_t{1} << 18, kNone);
        near_.assign(std::size_t{1} << 18, kNone);
        for (const int i : opaque) {
            // Remembers the first palette colour of each bin. Several may share one, which is why
            // Find still searches when the first does not match.
            auto &first = first_[BinOf(colours_[i])];
            if (first == kNone)
                first = static_cast<std::uint16_t>(i);
        }
    }

    const Colour &At(int i) const { return colours_[i]; }

    // The nearest colour, and whether it is the pixel's own.
    int Find(const Colour &c, bool &exact)
    {
        if (gray_) {
            // There are only 65,536 pairs of gray and opacity, so each pair is searched once and
            // then read from the table.
            auto &found = grayNearest_[std::size_t{c[0]} << 8 | c[3]];
            if (found == kNone)
                found = static_cast<std::uint16_t>(
                    (c[3] == 255 || translucent_->Empty() ? *opaque_ : *translucent_)
                        .Find(PointOf(c)));
            exact = colours_[found] == c;
            return found;
        }
        exact = false;
        if (c[3] == 255) {
            const std::size_t bin = BinOf(c);
            // No opaque palette colour lies in this bin, so the pixel cannot be an exact match,
            // and one answer, found on first use, serves the whole bin.
            if (first_[bin] == kNone) {
                if (near_[bin] == kNone) {
                    // Bins are four levels wide: 13 belongs to 12-15 and becomes 12 | 2 = 14.
                    const auto middle = [](std::uint8_t v) {
                        return static_cast<std::uint8_t>((v & 0xFC) | 2);
                    };
                    near_[bin] = static_cast<std::uint16_t>(opaque_->Find(
                        PointOf(Colour{middle(c[0]), middle(c[1]), middle(c[2]), 255})));
                }
                return near_[bin];
            }
            if (colours_[first_[bin]] == c) {
                exact = true;
                return first_[bin];
            }
        }
        // Reached by translucent colours, and by opaque ones that share a bin with a palette
        // colour but do not equal its first.
        const Nearest &among = c[3] == 255 || translucent_->Empty() ? *opaque_ : *translucent_;
        const int found = among.Find(PointOf(c));
        exact = colours_[found] == c;
        return found;
    }

private:
    // Larger than any palette index, as a palette has at most 256 colours.
    static constexpr std::uint16_t kNone = 0xFFFF;

    // Six bits a channel make 18, hence the tables of 2^18: the colour 255, 0, 4 falls into 63 *
    // 4096 + 0 + 1 = 258049.
    static std::size_t BinOf(const Colour &c)
    {
        return std::size_t(c[0] >> 2) << 12 | std::size_t(c[1] >> 2) << 6 | (c[2] >> 2);
    }

    // Refers to the chosen colours without copying them, so they have to outlive the mapper.
    const std::vector<Colour> &colours_;
    bool gray_;
    std::vector<Point> points_;
    std::optional<Nearest> opaque_;
    std::optional<Nearest> translucent_;
    std::vector<std::uint16_t> first_;
    std::vector<std::uint16_t> near_;
    std::vector<std::uint16_t> grayNearest_; // gray's by gray and opacity: all of them
};

// The reverse of PixelReader: gray is taken from red, which is the same as the other two in a gray
// palette, and opacity is written only where the picture has a channel for it.
void Write(const Colour &c, int channels, unsigned char *out)
{
    switch (channels) {
    case 1:
        out[0] = c[0];
        break;
    case 2:
        out[0] = c[0], out[1] = c[3];
        break;
    case 3:
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
        break;
    default:
        out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3];
    }
}

} // namespace

// Counts distinct colours in a hash set and gives up at the first one too many, so a photo is
// usually settled after a short stretch. An empty picture has few enough. Clear pixels that differ
// in their hidden colour count as different here.
bool FewColours(const PixelImage &image, int atMost)
{
    if (image.channels < 1 || image.channels > 4 || atMost < 0)
        return false;
    const PixelReader reader{reinterpret_cast<const unsigned char *>(image.samples.data()),
                             image.channels};
    const std::size_t pixels = image.samples.size() / static_cast<std::size_t>(image.channels);
    const int bits = BitsFor(static_cast<std::size_t>(atMost) + 1);
    const std::uint32_t mask = (1u << bits) - 1;
    std::vector<std::uint32_t> keys(std::size_t{1} << bits);
    std::vector<bool> used(keys.size());
    int count = 0;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t key = Packed(reader.At(i));
        // Skips runs of one colour. The first pixel has to be let through, since 0 is also the key
        // of a real colour.
        if (i > 0 && key == last)
            continue;
        last = key;
        std::uint32_t at = Hashed(key, bits);
        while (used[at] && keys[at] != key)
            at = (at + 1) & mask;
        if (!used[at]) {
            if (++count > atMost)
                return false;
            used[at] = true;
            keys[at] = key;
        }
    }
    return true;
}

std::optional<PixelImage> ReduceToPalette(const PixelImage &image, int colours, bool dither,
                                          const std::function<bool()> &stopped)
{
    // Negative sides count as 0, so they are refused as an empty picture and do not turn into a
    // huge size.
    const std::size_t pixels = static_cast<std::size_t>(std::max(image.width, 0)) *
                               static_cast<std::size_t>(std::max(image.height, 0));
    if (pixels == 0 || image.channels < 1 || image.channels > 4 ||
        image.samples.size() != pixels * static_cast<std::size_t>(image.channels))
        return std::nullopt;
    colours = std::clamp(colours, 2, 256);
    // The picture is returned unchanged here, including whatever colour its clear pixels hide.
    if (FewColours(image, colours))
        return stopped && stopped() ? std::nullopt : std::optional<PixelImage>(image);
    const bool gray = image.channels <= 2;
    const auto histogram = HistogramOf(image, stopped);
    if (!histogram)
        return std::nullopt;
    // Clear, opaque and translucent pixels never share a colour.
    const bool opaque = std::find(histogram->opaque.begin(), histogram->opaque.end(), true) !=
                        histogram->opaque.end();
    const bool translucent = std::find(histogram->opaque.begin(), histogram->opaque.end(), false) !=
                             histogram->opaque.end();
    const int slots = colours - (histogram->transparent ? 1 : 0);
    // Each kind present needs at least one entry: two colours for a picture with clear, opaque and
    // translucent pixels leave one slot for two kinds, and there is no result.
    if (slots < int{opaque} + int{translucent})
        return std::nullopt;
    const auto chosen = Choose(*histogram, slots, gray, stopped);
    if (!chosen)
        return std::nullopt;
    Mapper mapper(*chosen, gray);

    // Copied for its size and channel count; the samples are all written over below.
    PixelImage reduced = image;
    const PixelReader reader{reinterpret_cast<const unsigned char *>(image.samples.data()),
                             image.channels};
    auto *out = reinterpret_cast<unsigned char *>(reduced.samples.data());
    const int channels = image.channels;
    const int width = image.width;
    constexpr Colour kTransparent = {0, 0, 0, 0};
    if (!dither) {
        Colour previous{};
        int previousIndex = -1;
        for (std::size_t i = 0; i < pixels; ++i) {
            if ((i & 0xFFFFF) == 0 && stopped && stopped())
                return std::nullopt;
            const Colour c = reader.At(i);
            if (c[3] == 0) {
                // Clear pixels are all written as zeros, so that together they take the one entry
                // set aside for them.
                Write(kTransparent, channels, out + i * channels);
                continue;
            }
            // A run of equal pixels is looked up only once.
            if (previousIndex < 0 || c != previous) {
                bool exact = false;
                previousIndex = mapper.Find(c, exact);
                previous = c;
            }
            Write(mapper.At(previousIndex), channels, out + i * channels);
        }
        return reduced;
    }

    // Floyd-Steinberg, each row the other way, on two rows of errors with a pixel spare
    // at either end. What a pixel is given is held to a limit, so that a colour far from
    // the palette does not streak, and keeps the noise small for Butteraugli.
    constexpr float kLimit = 8.0f;
    // Three quarters of the error: measured, on photos Butteraugli's distance falls by a
    // tenth to a quarter more than with all of it, and on gradients the bytes grow less.
    constexpr float kStrength = 0.75f;
    // A pixel's error is kept at x + 1, so the pushes to either side of the first and last pixel
    // stay inside the rows.
    std::vector<std::array<float, 4>> here(width + 2), next(width + 2);
    for (int y = 0; y < image.height; ++y) {
        if (stopped && stopped())
            return std::nullopt;
        // After the swap this row still holds the errors that were just used up.
        std::fill(next.begin(), next.end(), std::array<float, 4>{});
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = forward ? n : width - 1 - n;
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const Colour c = reader.At(i);
            // A clear pixel takes no error and passes none on, so noise does not travel across a
            // transparent area.
            if (c[3] == 0) {
                Write(kTransparent, channels, out + i * channels);
                continue;
            }
            bool exact = false;
            // The pixel's own colour is tried first. One that is in the palette ignores the error
            // it was given, so flat areas stay free of noise.
            int index = mapper.Find(c, exact);
            std::array<float, 4> error{};
            if (!exact) {
                const auto &spread = here[x + 1];
                Colour wanted;
                float value[4];
                const int carried = c[3] == 255 ? 3 : 4; // opaque stays opaque
                for (int k = 0; k < 4; ++k) {
                    // A sample of 100 with an error of 20 waiting becomes 108, as the limit is 8.
                    value[k] = c[k] + (k < carried ? std::clamp(spread[k], -kLimit, kLimit) : 0);
                    // Opacity stops at 1 and not 0, since a translucent pixel must not turn clear;
                    // the cap at 254 below keeps it from turning opaque.
                    value[k] = std::clamp(value[k], k == 3 ? 1.0f : 0.0f, 255.0f);
                    wanted[k] = static_cast<std::uint8_t>(std::lround(value[k]));
                }
                if (c[3] < 255)
                    wanted[3] = std::min<std::uint8_t>(wanted[3], 254);
                if (gray)
                    wanted[1] = wanted[2] = wanted[0];
                bool unused = false;
                index = mapper.Find(wanted, unused);
                const Colour &got = mapper.At(index);
                // Measured from the value before rounding, so fractions are not lost. The channels
                // not carried keep an error of 0.
                for (int k = 0; k < carried; ++k)
                    error[k] = value[k] - got[k];
            }
            Write(mapper.At(index), channels, out + i * channels);
            if (exact)
                continue;
            const auto push = [&](std::array<float, 4> &to, float share) {
                for (int k = 0; k < 4; ++k)
                    to[k] += error[k] * share * kStrength;
            };
            // With 108 wanted and 104 found, the pixel ahead receives 4 * 7 / 16 * 0.75 = 1.3125.
            // Using step for the sides mirrors the pattern on rows that run backward, so errors go
            // only to pixels not yet written.
            push(here[x + 1 + step], 7.0f / 16);
            push(next[x + 1 - step], 3.0f / 16);
            push(next[x + 1], 5.0f / 16);
            push(next[x + 1 + step], 1.0f / 16);
        }
        std::swap(here, next);
    }
    return reduced;
}
