#include "core/image/jpeg/JpegliEncoder.h"

#include <algorithm>

#include "core/image/jpeg/LibjpegApi.h"
#include "lib/jpegli/encode.h"

namespace {

// jpegli's own quality two above the program's gives, on real photos at full chroma,
// the same look as mozjpeg's by SSIMULACRA 2 and a better one by Butteraugli (the median
// of twelve photos at qualities 65 to 95).
constexpr int kQualityAbove = 2;

float DistanceFor(int quality)
{
    return jpegli_quality_to_distance(std::min(quality + kQualityAbove, 100));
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
