#include "core/image/jpeg/JpegliEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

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

} // namespace

// Written the C way, as the other encoder's: nothing here for a jump to destroy.
bool CompressWithJpegli(const PixelImage &image, const JpegSettings &settings, std::string *bytes,
                        char *message)
{
    jpeg_compress_struct info;
    using Trap = ErrorTrap<jpeg_error_mgr, j_common_ptr>;
    Trap trap;
    info.err = jpegli_std_error(&trap.manager);
    trap.Arm();
    StringDestination<jpeg_destination_mgr, j_compress_ptr> destination(bytes);
    StopWatch<jpeg_progress_mgr, j_common_ptr, Trap> watch(&settings.stopped, &trap);
    if (setjmp(trap.jump)) {
        jpegli_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", trap.message);
        return false;
    }
    jpegli_create_compress(&info);
    info.dest = &destination.manager;
    info.progress = &watch.manager;
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = image.channels;
    info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpegli_set_defaults(&info);
    if (image.channels == 3) {
        const int factor = settings.sampling == ChromaSampling::Full ? 1 : 2;
        info.comp_info[0].h_samp_factor = factor;
        info.comp_info[0].v_samp_factor = factor;
    }
    // The tables depend on the sampling: set after it.
    jpegli_set_distance(&info, DistanceFor(settings.quality), TRUE);
    // Its own fixed script: the DC, the lowest two frequencies, the rest in three bits.
    jpegli_set_progressive_level(&info, 2);
    info.optimize_coding = TRUE;
    info.write_JFIF_header = TRUE; // jpegli leaves it out unless asked
    jpegli_start_compress(&info, TRUE);
    for (const std::string &segment : settings.details)
        jpegli_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(segment.data()),
                            static_cast<unsigned>(segment.size()));
    const auto rowBytes = static_cast<std::size_t>(image.width) * image.channels;
    while (info.next_scanline < info.image_height) {
        auto *row = reinterpret_cast<JSAMPROW>(const_cast<char *>(image.samples.data()) +
                                               info.next_scanline * rowBytes);
        jpegli_write_scanlines(&info, &row, 1);
    }
    jpegli_finish_compress(&info);
    jpegli_destroy_compress(&info);
    return true;
}
