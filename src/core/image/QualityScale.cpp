#include "core/image/QualityScale.h"

namespace {

// The lowest quality at which jpegli was measured to win: below it, with too few bytes
// for either to look good, mozjpeg's trellis may still be the better.
constexpr int kJpegliFrom = 50;

// Whichever spends fewer bytes for the same look by the field's tools on real photos
// (the README's figures: sh scripts/bench-encoder.sh): jpegli for colour at full chroma
// from quality 50 up, mozjpeg at half chroma, for gray and below quality 50 (not
// measured). Which sampling a quality takes is SamplingFor's: the scale turns to full
// chroma at kFullChromaFrom, where jpegli writes what cjpegli's own quality 90 writes, so
// that no quality past the turn writes a smaller file than the one below, the turn's
// file looks no worse than mozjpeg's below it, and at cjpegli's quality-90 look the
// files take its bytes.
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
