#include "core/image/ButteraugliModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>

#include "core/image/JudgeThreads.h"
#include "core/image/PlanePool.h"
#include "lib/jxl/butteraugli/butteraugli.h"
#include "lib/jxl/image.h"

namespace {

// The model reads at least this many pixels each way.
constexpr int kSmallest = 8;

// sRGB's transfer function undone, for each 8-bit level: the model reads linear light,
// 1.0 the display's white.
const std::array<float, 256> &LinearLevels()
{
    static const std::array<float, 256> levels = [] {
        std::array<float, 256> linear{};
        for (std::size_t level = 0; level < linear.size(); ++level) {
            const double value = static_cast<double>(level) / 255.0;
            linear[level] = static_cast<float>(
                value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
        }
        return linear;
    }();
    return levels;
}

// Where a band's model reads: a rectangle of the picture.
struct Area {
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

bool Readable(const PixelImage &picture)
{
    return picture.channels == 3 && picture.width >= kSmallest && picture.height >= kSmallest &&
           picture.samples.size() == static_cast<std::size_t>(picture.width) * picture.height * 3;
}

std::optional<jxl::Image3F> LinearPlanes(const PixelImage &picture, JxlMemoryManager *memory,
                                         const Area &area)
{
    auto planes = jxl::Image3F::Create(memory, area.width, area.height);
    if (!planes.ok())
        return std::nullopt;
    jxl::Image3F image = std::move(planes).value_();
    const std::array<float, 256> &linear = LinearLevels();
    const auto *samples = reinterpret_cast<const unsigned char *>(picture.samples.data());
    for (std::size_t y = 0; y < image.ysize(); ++y) {
        const unsigned char *row =
            samples + ((area.top + y) * static_cast<std::size_t>(picture.width) + area.left) * 3;
        for (std::size_t c = 0; c < 3; ++c) {
            float *plane = image.PlaneRow(c, y);
            for (std::size_t x = 0; x < image.xsize(); ++x)
                plane[x] = linear[row[x * 3 + c]];
        }
    }
    return image;
}

// How far the model looks around a pixel: its blurs and neighbourhoods reach 37 pixels
// (its widest blur 16, then 7, 3 and 2 more, the masking's blur and erosion 9 more) on
// the picture and on its half-size copy, whose each pixel is two of the picture's.
constexpr std::size_t kReach = 2 * 37;
// A band that would read more than this share of the picture saves too little.
constexpr double kMostOfPicture = 0.75;
constexpr std::size_t kLeastOwnLength = 16;
// Columns start at a multiple of this many pixels: the model's vectors read a row's last
// pixels by another path where its length is not a whole number of them, so a column's
// must leave the same remainder as the picture's. Rows need only be even, for the
// half-size copy.
constexpr std::size_t kColumnStep = 32;
constexpr std::size_t kRowStep = 2;

// A band across the picture's longer side: the model reads from to from + length, and
// its map is the picture's from own to own + ownLength.
struct Band {
    std::size_t from = 0;
    std::size_t length = 0;
    std::size_t own = 0;
    std::size_t ownLength = 0;
};

// The bands of a side of length pixels, as many as threads and the reach allow, each
// reading about the same: the inner ones have a margin on both sides. Each but the first
// starts step by step.
std::vector<Band> BandsOf(std::size_t length, int threads, std::size_t step)
{
    for (int count = threads; count > 1; --count) {
        const double reads = (static_cast<double>(length) + 2.0 * kReach * (count - 1)) / count;
        const double inner = reads - 2.0 * kReach;
        if (reads > kMostOfPicture * static_cast<double>(length) ||
            (count > 2 && inner < kLeastOwnLength))
            continue;
        std::vector<std::size_t> cuts{0};
        for (int i = 1; i < count; ++i) {
            const double start = reads - 2.0 * kReach + (i - 1) * inner;
            cuts.push_back(static_cast<std::size_t>(std::lround(start / step)) * step + kReach);
        }
        cuts.push_back(length);
        bool even = true; // every band owns some of the picture
        for (int i = 0; i < count; ++i)
            even = even && cuts[i + 1] >= cuts[i] + kLeastOwnLength;
        if (!even)
            continue;
        std::vector<Band> bands;
        for (int i = 0; i < count; ++i) {
            Band band;
            band.own = cuts[i];
            band.ownLength = cuts[i + 1] - cuts[i];
            band.from = i ? cuts[i] - kReach : 0;
            band.length = std::min(length, cuts[i + 1] + kReach) - band.from;
            bands.push_back(band);
        }
        return bands;
    }
    return {};
}

} // namespace

struct ButteraugliModel::Held {
    // One model of the reference, whole or of a band of it, with its own planes.
    struct Part {
        PlanePool pool; // the comparator's planes, all of them: it makes each from the reference's
        std::unique_ptr<jxl::ButteraugliComparator> comparator;
        Band band;
    };

    std::size_t width = 0;
    std::size_t height = 0;
    int threads = 1;
    bool columns = false;                     // the bands are columns of the picture, else rows
    std::vector<std::unique_ptr<Part>> parts; // one when measured whole

    Area AreaOf(const Part &part) const
    {
        const Band &band = part.band;
        if (parts.size() == 1)
            return {0, 0, width, height};
        return columns ? Area{band.from, 0, band.length, height}
                       : Area{0, band.from, width, band.length};
    }
};

ButteraugliModel::ButteraugliModel(std::unique_ptr<Held> held) : held_(std::move(held)) {}

ButteraugliModel::~ButteraugliModel() = default;

std::unique_ptr<ButteraugliModel> ButteraugliModel::Make(const PixelImage &reference, float nits,
                                                         int threads, bool madeAlone)
{
    if (!Readable(reference))
        return nullptr;
    try {
        auto held = std::make_unique<Held>();
        held->width = static_cast<std::size_t>(reference.width);
        held->height = static_cast<std::size_t>(reference.height);
        held->columns = held->width > held->height;
        held->threads = std::max(1, std::min(threads, kMostJudgeThreads));
        std::vector<Band> bands = held->columns ? BandsOf(held->width, held->threads, kColumnStep)
                                                : BandsOf(held->height, held->threads, kRowStep);
        if (bands.empty())
            bands.push_back({});
        for (const Band &band : bands) {
            held->parts.push_back(std::make_unique<Held::Part>());
            held->parts.back()->band = band;
        }
        jxl::ButteraugliParams params;
        params.intensity_target = nits;
        const bool made = RunJudgeTasks(
            madeAlone ? 1 : held->threads, held->parts.size(), [&](std::size_t index, int) {
                Held::Part &part = *held->parts[index];
                const auto planes =
                    LinearPlanes(reference, part.pool.Manager(), held->AreaOf(part));
                if (!planes)
                    return false;
                auto comparator = jxl::ButteraugliComparator::Make(*planes, params);
                if (!comparator.ok())
                    return false;
                part.comparator = std::move(comparator).value_();
                return true;
            });
        if (!made)
            return nullptr;
        return std::unique_ptr<ButteraugliModel>(new ButteraugliModel(std::move(held)));
    } catch (const std::exception &) {
        // Out of memory for a large picture: no model rather than no program.
        return nullptr;
    }
}

std::optional<std::vector<float>> ButteraugliModel::Map(const PixelImage &candidate) const
{
    if (static_cast<std::size_t>(candidate.width) != held_->width ||
        static_cast<std::size_t>(candidate.height) != held_->height || !Readable(candidate))
        return std::nullopt;
    try {
        std::vector<float> values(held_->width * held_->height);
        const bool measured =
            RunJudgeTasks(held_->threads, held_->parts.size(), [&](std::size_t index, int) {
                Held::Part &part = *held_->parts[index];
                const Area area = held_->AreaOf(part);
                const auto planes = LinearPlanes(candidate, part.pool.Manager(), area);
                if (!planes)
                    return false;
                jxl::ImageF map;
                if (!part.comparator->Diffmap(*planes, map))
                    return false;
                // The band's own rows or columns of its map; all of it when whole.
                const bool whole = held_->parts.size() == 1;
                const std::size_t skip = whole ? 0 : part.band.own - part.band.from;
                const std::size_t own = whole ? 0 : part.band.ownLength;
                for (std::size_t y = 0; y < area.height; ++y) {
                    if (!held_->columns && !whole && (y < skip || y >= skip + own))
                        continue;
                    const float *row = map.ConstRow(y);
                    float *into = values.data() + (area.top + y) * held_->width + area.left;
                    if (held_->columns && !whole)
                        std::copy(row + skip, row + skip + own, into + skip);
                    else
                        std::copy(row, row + area.width, into);
                }
                return true;
            });
        if (!measured)
            return std::nullopt;
        return values;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
