#include "core/image/Ssimulacra2.h"

#include <array>
#include <cstddef>
#include <exception>
#include <utility>

#include "core/image/LinearLight.h"
#include "core/image/PlanePool.h"
#include "lib/jxl/color_encoding_internal.h"
#include "lib/jxl/image.h"
#include "lib/jxl/image_bundle.h"
#include "lib/jxl/image_metadata.h"
#include "lib/jxl/luminance.h"
#include "tools/ssimulacra2.h"

namespace {

// The model's own floor: below it the tool refuses a picture, and its first scale has
// nothing to blur.
constexpr int kSmallest = 8;

bool Readable(const PixelImage &image)
{
    if (image.width < kSmallest || image.height < kSmallest)
        return false;
    if (image.channels != 1 && image.channels != 3)
        return false;
    return image.samples.size() == static_cast<std::size_t>(image.width) *
                                       static_cast<std::size_t>(image.height) *
                                       static_cast<std::size_t>(image.channels);
}

// The facts the tool's reader gives an 8-bit sRGB picture, already in linear light (the
// model's first step), and the default brightness of a picture that is not HDR. A gray
// picture is read as its three equal channels, which scores the same.
jxl::ImageMetadata LinearMetadata()
{
    jxl::ImageMetadata metadata;
    metadata.SetUintSamples(8);
    metadata.color_encoding = jxl::ColorEncoding::LinearSRGB(false);
    jxl::SetIntensityTarget(&metadata);
    return metadata;
}

// The pixels as the model holds them: linear floats of 0 to 1, three planes.
bool Fill(const PixelImage &image, jxl::ImageBundle *bundle)
{
    auto created =
        jxl::Image3F::Create(bundle->memory_manager(), static_cast<std::size_t>(image.width),
                             static_cast<std::size_t>(image.height));
    if (!created.ok())
        return false;
    jxl::Image3F planes = std::move(created).value_();
    const std::array<float, 256> &linear = LinearLevels();
    const auto *samples = reinterpret_cast<const unsigned char *>(image.samples.data());
    const std::size_t step = static_cast<std::size_t>(image.channels);
    for (std::size_t y = 0; y < planes.ysize(); ++y) {
        const unsigned char *row = samples + y * planes.xsize() * step;
        for (std::size_t c = 0; c < 3; ++c) {
            float *plane = planes.PlaneRow(c, y);
            const std::size_t channel = step == 1 ? 0 : c;
            for (std::size_t x = 0; x < planes.xsize(); ++x)
                plane[x] = linear[row[x * step + channel]];
        }
    }
    return static_cast<bool>(
        bundle->SetFromImage(std::move(planes), jxl::ColorEncoding::LinearSRGB(false)));
}

} // namespace

struct Ssimulacra2Reference::Held {
    PlanePool pool; // the planes made from the two pictures, trial after trial
    int width = 0;
    int height = 0;
    int channels = 0;
    jxl::ImageMetadata metadata = LinearMetadata(); // the bundles point at it
    jxl::ImageBundle bundle{pool.Manager(), &metadata};
};

Ssimulacra2Reference::Ssimulacra2Reference(const PixelImage &reference)
{
    // libjxl asserts on what it is not meant to be given: each of these is refused first.
    if (!Readable(reference))
        return;
    try {
        auto held = std::make_unique<Held>();
        held->width = reference.width;
        held->height = reference.height;
        held->channels = reference.channels;
        if (Fill(reference, &held->bundle))
            held_ = std::move(held);
    } catch (const std::exception &) {
        // Out of memory for a large picture: no score rather than no program.
    }
}

Ssimulacra2Reference::~Ssimulacra2Reference() = default;

std::optional<double> Ssimulacra2Reference::Score(const PixelImage &candidate) const
{
    if (!held_ || !Readable(candidate) || candidate.width != held_->width ||
        candidate.height != held_->height || candidate.channels != held_->channels)
        return std::nullopt;
    try {
        jxl::ImageBundle second(held_->pool.Manager(), &held_->metadata);
        if (!Fill(candidate, &second))
            return std::nullopt;
        jxl::StatusOr<Msssim> scales = ComputeSSIMULACRA2(held_->bundle, second);
        if (!scales.ok())
            return std::nullopt;
        return std::move(scales).value_().Score();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<double> Ssimulacra2Score(const PixelImage &reference, const PixelImage &candidate)
{
    return Ssimulacra2Reference(reference).Score(candidate);
}
