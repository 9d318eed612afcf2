#include "core/image/jpeg/JpegliEncoder.h"

#include <algorithm>

#include "core/image/jpeg/LibjpegApi.h"
#include "lib/jpegli/encode.h"

namespace {

// jpegli's own quality two above the program's gives, on real photos at full chroma,
// the same look as mozjpeg's by SSIMULACRA 2 and a better one by Butteraugli (the median
// of twelve photos at qualities 65 to 95).
constexpr int kQualityAbove = 2;

// The two shrink to none over the top qualities, so that each writes a file of its own:
// jpegli's own 100 is near-lossless, far apart from its 99, and would otherwise be the
// file of 98, 99 and 100 alike.
float DistanceFor(int quality)
{
    constexpr int kTop = 100 - 2 * kQualityAbove; // the last to take the whole two
    if (quality <= kTop || quality >= 100)
        return jpegli_quality_to_distance(std::min(quality + kQualityAbove, 100));
    // Halfway to 100 on jpegli's axis, where its distance falls linearly up to 99.
    const float own = (static_cast<float>(quality) + 100.0f) / 2.0f;
    const float at99 = jpegli_quality_to_distance(99);
    const float perQuality = jpegli_quality_to_distance(98) - at99;
    return at99 - (own - 99.0f) * perQuality;
}

constexpr CompressorCalls<jpeg_compress_struct> kJpegli = {
    jpegli_std_error,        [](j_compress_ptr info) { jpegli_create_compress(info); },
    jpegli_destroy_compress, jpegli_set_defaults,
    jpegli_start_compress,   jpegli_write_marker,
    jpegli_write_scanlines,  jpegli_finish_compress};

} // namespace

bool CompressWithJpegli(const PixelImage &image, const JpegSettings &settings, std::string *bytes,
                        char *message)
{
    return CompressWith(kJpegli, image, settings, bytes, message, [&](j_compress_ptr info) {
        // The tables depend on the sampling: set after it.
        jpegli_set_distance(info, DistanceFor(settings.quality), TRUE);
        // Its own fixed script: the DC, the lowest two frequencies, the rest in three bits.
        jpegli_set_progressive_level(info, 2);
        info->optimize_coding = TRUE;
        info->write_JFIF_header = TRUE; // jpegli leaves it out unless asked
    });
}
