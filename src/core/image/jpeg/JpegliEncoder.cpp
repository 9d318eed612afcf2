#include "core/image/jpeg/JpegliEncoder.h"

#include <algorithm>

#include "core/image/jpeg/LibjpegApi.h"
#include "lib/jpegli/encode.h"

namespace {

// jpegli's own quality two above the program's gives, on real photos at full chroma,
// the same look as mozjpeg's by SSIMULACRA 2 and a better one by Butteraugli (the median
// of twelve photos at qualities 65 to 95).
constexpr int kQualityAbove = 2;

// Where the scale turns to jpegli (kFullChromaFrom) it writes what jpegli's own quality
// 90 writes, cjpegli's default: there mozjpeg's half-chroma file of the quality below
// is the smaller and, on all but one of 14 photos, looks the worse by the field's three
// tools. From there the distance falls evenly to that of the two above at kAheadFrom,
// so the qualities from there up keep their looks; below the turn, where only a source
// of full chroma takes jpegli, it rises evenly over kBlend qualities to the two above.
constexpr int kOwnAtTurn = 90;
constexpr int kAheadFrom = 90;
constexpr int kBlend = 5;

float OwnDistance(int ownQuality)
{
    return jpegli_quality_to_distance(std::min(ownQuality, 100));
}

// The distance at `quality` on the line through two qualities' distances.
float Between(int quality, int low, float atLow, int high, float atHigh)
{
    return atLow + (atHigh - atLow) * static_cast<float>(quality - low) / (high - low);
}

// Over the top qualities the two ahead shrink to none, so that each writes a file of
// its own: jpegli's own 100 is near-lossless, far apart from its 99, and would otherwise
// be the file of 98, 99 and 100 alike.
float DistanceFor(int quality)
{
    constexpr int kTurn = kFullChromaFrom;
    constexpr int kTop = 100 - 2 * kQualityAbove; // the last to take the whole two
    if (quality < kTurn - kBlend || (quality >= kAheadFrom && quality <= kTop) || quality >= 100)
        return OwnDistance(quality + kQualityAbove);
    if (quality < kTurn)
        return Between(quality, kTurn - kBlend, OwnDistance(kTurn - kBlend + kQualityAbove), kTurn,
                       OwnDistance(kOwnAtTurn));
    if (quality < kAheadFrom)
        return Between(quality, kTurn, OwnDistance(kOwnAtTurn), kAheadFrom,
                       OwnDistance(kAheadFrom + kQualityAbove));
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
