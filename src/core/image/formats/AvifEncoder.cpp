#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <thread>

#include <avif/avif.h>

#include "core/image/formats/Details.h"
#include "core/image/formats/FormatEncoders.h"

namespace {

// libaom's speed, of 0 (slowest) to 10: the slowest that keeps a photo's encode within a
// few times the JPEG's, where a faster one costs bytes and a slower one far more time
// (the README's figures: sh scripts/bench-formats.sh).
constexpr int kAvifSpeed = 6;

struct ImageDeleter {
    void operator()(avifImage *image) const { avifImageDestroy(image); }
};
struct EncoderDeleter {
    void operator()(avifEncoder *encoder) const { avifEncoderDestroy(encoder); }
};

std::string ResultText(avifResult result, const avifEncoder *encoder)
{
    if (result == AVIF_RESULT_OUT_OF_MEMORY)
        return "Insufficient memory";
    std::string text = avifResultToString(result);
    if (encoder && encoder->diag.error[0] != '\0')
        text += std::string(": ") + encoder->diag.error;
    return text;
}

// Gray and its opacity go into the planes as they are: one plane of luma, no chroma.
void CopyGray(const PixelImage &image, avifImage &avif)
{
    const auto channels = static_cast<std::size_t>(image.channels);
    for (int y = 0; y < image.height; ++y) {
        uint8_t *luma = avif.yuvPlanes[AVIF_CHAN_Y] +
                        static_cast<std::size_t>(y) * avif.yuvRowBytes[AVIF_CHAN_Y];
        uint8_t *alpha = channels == 2
                             ? avif.alphaPlane + static_cast<std::size_t>(y) * avif.alphaRowBytes
                             : nullptr;
        const auto *row = reinterpret_cast<const uint8_t *>(image.samples.data()) +
                          static_cast<std::size_t>(y) * image.width * channels;
        for (int x = 0; x < image.width; ++x) {
            luma[x] = row[x * channels];
            if (alpha)
                alpha[x] = row[x * channels + 1];
        }
    }
}

} // namespace

int AvifQuantizerFor(int quality, std::optional<bool> fullChroma)
{
    // Measured points (scripts/bench-formats.sh --calibrate): the quantizer at 4:2:0 whose
    // median look on Debian's test photos is the JPEG's at ours, the mean of what
    // SSIMULACRA and Butteraugli each find; between them, straight lines. 0 is
    // lossless, 63 the coarsest. Full chroma meets the same look three steps coarser.
    constexpr std::array<std::pair<int, int>, 8> kPoints = {
        {{1, 63}, {30, 42}, {50, 36}, {65, 31}, {80, 18}, {90, 8}, {95, 2}, {99, 1}}};
    quality = std::clamp(quality, 1, 100);
    if (quality == 100)
        return AVIF_QUANTIZER_LOSSLESS;
    const int coarser = fullChroma.value_or(quality >= kAvifFullChromaFrom) ? 3 : 0;
    for (std::size_t i = 1; i < kPoints.size(); ++i) {
        const auto [q1, a1] = kPoints[i];
        if (quality <= q1) {
            const auto [q0, a0] = kPoints[i - 1];
            return coarser + a0 + ((quality - q0) * (a1 - a0) - (q1 - q0) / 2) / (q1 - q0);
        }
    }
    return coarser + kPoints.back().second;
}

EncodedFile EncodeAvif(const PixelImage &image, const FormatSettings &settings)
{
    EncodedFile encoded;
    const auto stopped = [&] {
        if (settings.stopped && settings.stopped()) {
            encoded = {};
            encoded.error = "stopped";
            return true;
        }
        return false;
    };
    if (stopped())
        return encoded;
    if (!avifCodecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_ENCODE)) {
        encoded.error = "libavif has no AV1 encoder (libaom)";
        return encoded;
    }
    const bool gray = image.channels <= 2;
    const bool alpha = image.channels == 2 || image.channels == 4;
    const bool lossless = settings.quality >= 100;
    const bool fullChroma = settings.fullChroma.value_or(settings.quality >= kAvifFullChromaFrom);
    const avifPixelFormat sampling = gray         ? AVIF_PIXEL_FORMAT_YUV400
                                     : fullChroma ? AVIF_PIXEL_FORMAT_YUV444
                                                  : AVIF_PIXEL_FORMAT_YUV420;
    std::unique_ptr<avifImage, ImageDeleter> avif(
        avifImageCreate(image.width, image.height, 8, sampling));
    if (!avif) {
        encoded.error = "Insufficient memory";
        return encoded;
    }
    avif->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    avif->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    // Lossless keeps the RGB numbers themselves (as G, B and R planes).
    avif->matrixCoefficients =
        lossless && !gray ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
    avif->yuvRange = AVIF_RANGE_FULL;
    avifResult result = AVIF_RESULT_OK;
    if (gray) {
        result = avifImageAllocatePlanes(avif.get(), alpha ? AVIF_PLANES_ALL : AVIF_PLANES_YUV);
        if (result == AVIF_RESULT_OK)
            CopyGray(image, *avif);
    } else {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, avif.get());
        rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
        rgb.depth = 8;
        rgb.pixels = reinterpret_cast<uint8_t *>(const_cast<char *>(image.samples.data()));
        rgb.rowBytes = static_cast<uint32_t>(image.width * image.channels);
        result = avifImageRGBToYUV(avif.get(), &rgb);
    }
    if (result != AVIF_RESULT_OK) {
        encoded.error = ResultText(result, nullptr);
        return encoded;
    }
    const Details details = DetailsOf(settings.details);
    if (!details.exif.empty())
        avifImageSetMetadataExif(avif.get(), reinterpret_cast<const uint8_t *>(details.exif.data()),
                                 details.exif.size());
    if (!details.xmp.empty())
        avifImageSetMetadataXMP(avif.get(), reinterpret_cast<const uint8_t *>(details.xmp.data()),
                                details.xmp.size());
    if (stopped())
        return encoded;

    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder) {
        encoded.error = "Insufficient memory";
        return encoded;
    }
    encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->speed = kAvifSpeed;
    const int quantizer = AvifQuantizerFor(settings.quality, fullChroma);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    // The edges of what shows keep more than the colours: half the colours' quantizer.
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer / 2;
    // A large picture in tiles, each on a core of its own: libaom's one thread is the
    // slowest part of a conversion otherwise.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    encoder->maxThreads = std::min(cores, 8);
    const long long pixels = static_cast<long long>(image.width) * image.height;
    encoder->tileColsLog2 = pixels >= 4'000'000 ? 1 : 0;
    encoder->tileRowsLog2 = pixels >= 8'000'000 ? 1 : 0;
    avifRWData output = AVIF_DATA_EMPTY;
    result = avifEncoderWrite(encoder.get(), avif.get(), &output);
    if (result != AVIF_RESULT_OK) {
        avifRWDataFree(&output);
        encoded.error = ResultText(result, encoder.get());
        return encoded;
    }
    encoded.bytes.assign(reinterpret_cast<const char *>(output.data), output.size);
    avifRWDataFree(&output);
    if (stopped())
        return encoded;
    encoded.ok = true;
    return encoded;
}
