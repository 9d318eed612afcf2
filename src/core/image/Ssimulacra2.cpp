#include "core/image/Ssimulacra2.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include <jxl/cms.h>
#include <jxl/types.h>

#include "core/image/PlanePool.h"
#include "core/image/Ssimulacra2Scales.h"
#include "lib/jxl/base/span.h"
#include "lib/jxl/color_encoding_internal.h"
#include "lib/jxl/enc_external_image.h"
#include "lib/jxl/image.h"
#include "lib/jxl/image_bundle.h"
#include "lib/jxl/image_metadata.h"
#include "lib/jxl/luminance.h"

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

// The facts the tool's reader gives an 8-bit PNM: sRGB (gray for one channel), 8 bits
// a sample, and the default brightness of a picture that is not HDR.
jxl::ImageMetadata MetadataFor(int channels)
{
    jxl::ImageMetadata metadata;
    metadata.SetUintSamples(8);
    metadata.color_encoding = jxl::ColorEncoding::SRGB(channels == 1);
    jxl::SetIntensityTarget(&metadata);
    return metadata;
}

// The pixels as the tool holds them, floats of 0 to 1, taken to linear light as its
// first step takes them, by the same colour management.
bool Fill(const PixelImage &image, jxl::ImageBundle *bundle)
{
    const JxlPixelFormat format = {static_cast<std::uint32_t>(image.channels), JXL_TYPE_UINT8,
                                   JXL_NATIVE_ENDIAN, 0};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(image.samples.data());
    if (!jxl::ConvertFromExternal(jxl::Span<const std::uint8_t>(bytes, image.samples.size()),
                                  static_cast<std::size_t>(image.width),
                                  static_cast<std::size_t>(image.height),
                                  bundle->metadata()->color_encoding, 8, format, nullptr, bundle))
        return false;
    return static_cast<bool>(
        bundle->TransformTo(jxl::ColorEncoding::LinearSRGB(bundle->IsGray()), *JxlGetDefaultCms()));
}

} // namespace

struct Ssimulacra2Reference::Held {
    PlanePool pool; // the planes made from the two pictures, trial after trial
    int width = 0;
    int height = 0;
    int channels = 0;
    int threads = 1;
    jxl::ImageMetadata metadata; // the bundles point at it
    std::optional<Ssimulacra2Scales> scales;
};

Ssimulacra2Reference::Ssimulacra2Reference(const PixelImage &reference, int threads)
{
    // libjxl asserts on what it is not meant to be given: each of these is refused first.
    if (!Readable(reference))
        return;
    try {
        auto held = std::make_unique<Held>();
        held->metadata = MetadataFor(reference.channels);
        held->width = reference.width;
        held->height = reference.height;
        held->channels = reference.channels;
        held->threads = threads;
        jxl::ImageBundle linear(held->pool.Manager(), &held->metadata);
        if (!Fill(reference, &linear))
            return;
        // Its scales are made from it in place; the bundle goes with them.
        jxl::StatusOr<Ssimulacra2Scales> scales = Ssimulacra2Scales::Make(linear, threads);
        if (!scales.ok())
            return;
        held->scales.emplace(std::move(scales).value_());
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
        jxl::StatusOr<Msssim> scales = held_->scales->Compare(second, held_->threads);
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
