#include "core/image/ButteraugliModel.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>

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

std::optional<jxl::Image3F> LinearPlanes(const PixelImage &picture, JxlMemoryManager *memory)
{
    if (picture.channels != 3 || picture.width < kSmallest || picture.height < kSmallest ||
        picture.samples.size() != static_cast<std::size_t>(picture.width) * picture.height * 3)
        return std::nullopt;
    auto planes = jxl::Image3F::Create(memory, static_cast<std::size_t>(picture.width),
                                       static_cast<std::size_t>(picture.height));
    if (!planes.ok())
        return std::nullopt;
    jxl::Image3F image = std::move(planes).value_();
    const std::array<float, 256> &linear = LinearLevels();
    const auto *samples = reinterpret_cast<const unsigned char *>(picture.samples.data());
    for (std::size_t y = 0; y < image.ysize(); ++y) {
        const unsigned char *row = samples + y * image.xsize() * 3;
        for (std::size_t c = 0; c < 3; ++c) {
            float *plane = image.PlaneRow(c, y);
            for (std::size_t x = 0; x < image.xsize(); ++x)
                plane[x] = linear[row[x * 3 + c]];
        }
    }
    return image;
}

} // namespace

struct ButteraugliModel::Held {
    PlanePool pool; // the comparator's planes, all of them: it makes each from the reference's
    std::size_t width = 0;
    std::size_t height = 0;
    std::unique_ptr<jxl::ButteraugliComparator> comparator;
};

ButteraugliModel::ButteraugliModel(std::unique_ptr<Held> held) : held_(std::move(held)) {}

ButteraugliModel::~ButteraugliModel() = default;

std::unique_ptr<ButteraugliModel> ButteraugliModel::Make(const PixelImage &reference, float nits)
{
    try {
        auto held = std::make_unique<Held>();
        const std::optional<jxl::Image3F> planes = LinearPlanes(reference, held->pool.Manager());
        if (!planes)
            return nullptr;
        jxl::ButteraugliParams params;
        params.intensity_target = nits;
        auto comparator = jxl::ButteraugliComparator::Make(*planes, params);
        if (!comparator.ok())
            return nullptr;
        held->width = planes->xsize();
        held->height = planes->ysize();
        held->comparator = std::move(comparator).value_();
        return std::unique_ptr<ButteraugliModel>(new ButteraugliModel(std::move(held)));
    } catch (const std::exception &) {
        // Out of memory for a large picture: no model rather than no program.
        return nullptr;
    }
}

std::optional<std::vector<float>> ButteraugliModel::Map(const PixelImage &candidate) const
{
    if (static_cast<std::size_t>(candidate.width) != held_->width ||
        static_cast<std::size_t>(candidate.height) != held_->height)
        return std::nullopt;
    try {
        const std::optional<jxl::Image3F> planes = LinearPlanes(candidate, held_->pool.Manager());
        if (!planes)
            return std::nullopt;
        jxl::ImageF map;
        if (!held_->comparator->Diffmap(*planes, map))
            return std::nullopt;
        std::vector<float> values;
        values.reserve(held_->width * held_->height);
        for (std::size_t y = 0; y < held_->height; ++y) {
            const float *row = map.ConstRow(y);
            values.insert(values.end(), row, row + held_->width);
        }
        return values;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
