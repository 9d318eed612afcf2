#include "core/image/QualityScale.h"

namespace {

// The lowest quality at which jpegli was measured to win: below it, with too few bytes
// for either to look good, mozjpeg's trellis may still be the better.
constexpr int kJpegliFrom = 50;

// As measured on real photos by both of the field's tools: jpegli for colour at full
// chroma from quality 50 up (4 to 12 % fewer bytes by SSIMULACRA 2, 12 to 36 % by
// Butteraugli; 2.5 and 20 % at the converter's quality-90 look against mozjpeg's flatter
// tables there), mozjpeg at half chroma (where jpegli is even at best), for gray (where
// mozjpeg needs a tenth fewer) and below quality 50 (not measured).
JpegEncoderKind EncoderFor(const PixelImage &pixels, int quality, ChromaSampling sampling)
{
    return pixels.channels == 3 && sampling == ChromaSampling::Full && quality >= kJpegliFrom
               ? JpegEncoderKind::Jpegli
               : JpegEncoderKind::Mozjpeg;
}

} // namespace

JpegSettings SettingsFor(const ConvertedImage &image, int quality,
                         const std::vector<std::string> &details,
                         std::optional<ChromaSampling> sampling)
{
    JpegSettings settings;
    settings.quality = quality;
    settings.sampling = sampling ? *sampling : SamplingFor(image, quality);
    settings.details = details;
    settings.encoder = EncoderFor(image.pixels, quality, settings.sampling);
    return settings;
}
