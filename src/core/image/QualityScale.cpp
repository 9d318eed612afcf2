#include "core/image/QualityScale.h"

namespace {

// The lowest quality at which jpegli was measured to win: below it, with too few bytes
// for either to look good, mozjpeg's trellis may still be the better.
constexpr int kJpegliFrom = 50;

// As measured on real photos by the field's tools: jpegli for colour at full chroma from
// quality 50 up (4 to 12 % fewer bytes than mozjpeg's at full chroma by SSIMULACRA 2, 12
// to 36 % by Butteraugli), mozjpeg at half chroma, for gray (where mozjpeg needs a tenth
// fewer) and below quality 50 (not measured). Which sampling a quality takes is
// SamplingFor's: the scale turns to full chroma at kFullChromaFrom, where jpegli writes
// what cjpegli's own quality 90 writes. On 14 photos no quality from 80 to 95 then writes
// a smaller file than the one below, the turn's file looks no worse than mozjpeg's below
// it by any of the three judges, and at cjpegli's quality-90 look the files take its
// bytes (the median photo took 1.03 times them by Butteraugli when the turn was at 90,
// where no quality wrote that).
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
