#include <algorithm>
#include <array>
#include <memory>

#include <webp/encode.h>

#include "core/image/formats/Details.h"
#include "core/image/formats/FormatEncoders.h"

namespace {

// WebP holds at most this many pixels a side.
constexpr int kWebpLargestSide = 16383;

int OnProgress(int, const WebPPicture *picture)
{
    const auto *settings = static_cast<const FormatSettings *>(picture->user_data);
    return settings->stopped && settings->stopped() ? 0 : 1;
}

const char *WebpErrorText(WebPEncodingError error)
{
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "Insufficient memory";
    case VP8_ENC_ERROR_USER_ABORT:
        return "stopped";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "the picture is too large for WebP (16383 pixels a side at most)";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "the picture is too large for WebP's lossy format";
    default:
        return "libwebp could not encode the picture";
    }
}

// The RGB or RGBA samples WebP reads: the pixels' own where they are in colour, widened
// from gray otherwise (WebP has no gray).
const std::string &AsColour(const PixelImage &image, std::string &widened, int &channels)
{
    if (image.channels >= 3) {
        channels = image.channels;
        return image.samples;
    }
    channels = image.channels == 2 ? 4 : 3;
    widened.reserve(image.samples.size() / image.channels * channels);
    for (std::size_t i = 0; i < image.samples.size(); i += image.channels) {
        widened.append(3, image.samples[i]);
        if (image.channels == 2)
            widened += image.samples[i + 1];
    }
    return widened;
}

} // namespace

int WebpQualityFor(int quality)
{
    // Measured points (scripts/bench-formats.sh --calibrate): the WebP quality whose median
    // look on Debian's test photos is the JPEG's at ours, the mean of what SSIMULACRA and
    // Butteraugli each find; between them, straight lines. From 95 up WebP's finest lossy
    // file is still short of the JPEG's look by Butteraugli.
    constexpr std::array<std::pair<int, int>, 7> kPoints = {
        {{1, 1}, {30, 22}, {50, 47}, {65, 62}, {80, 87}, {90, 97}, {95, 100}}};
    quality = std::clamp(quality, 1, 99);
    for (std::size_t i = 1; i < kPoints.size(); ++i) {
        const auto [q1, w1] = kPoints[i];
        if (quality <= q1) {
            const auto [q0, w0] = kPoints[i - 1];
            return w0 + ((quality - q0) * (w1 - w0) + (q1 - q0) / 2) / (q1 - q0);
        }
    }
    return kPoints.back().second;
}

EncodedFile EncodeWebp(const PixelImage &image, const FormatSettings &settings)
{
    EncodedFile encoded;
    if (settings.stopped && settings.stopped()) {
        encoded.error = "stopped";
        return encoded;
    }
    if (image.width > kWebpLargestSide || image.height > kWebpLargestSide) {
        encoded.error = WebpErrorText(VP8_ENC_ERROR_BAD_DIMENSION);
        return encoded;
    }
    const bool lossless = settings.quality >= 100;
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        encoded.error = "libwebp is not the version it was built for";
        return encoded;
    }
    if (lossless) {
        // The level past which a few bytes fewer cost many times the time (the README's
        // figures, measured with cwebp on drawings and icons).
        WebPConfigLosslessPreset(&config, 6);
    } else {
        config.quality = static_cast<float>(WebpQualityFor(settings.quality));
        config.method = 4; // its default, with which the quality table was measured
        config.alpha_quality = 100;
    }
    // The analysis on a second core and the opacity beside the colours: the same file,
    // about a 25th sooner on a 12-megapixel photo.
    config.thread_level = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        encoded.error = "libwebp is not the version it was built for";
        return encoded;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.use_argb = lossless ? 1 : 0;
    int channels = 0;
    std::string widened;
    const std::string &colour = AsColour(image, widened, channels);
    const auto *samples = reinterpret_cast<const uint8_t *>(colour.data());
    const int stride = image.width * channels;
    const int imported = channels == 4 ? WebPPictureImportRGBA(&picture, samples, stride)
                                       : WebPPictureImportRGB(&picture, samples, stride);
    const std::unique_ptr<WebPPicture, decltype(&WebPPictureFree)> owned(&picture, WebPPictureFree);
    if (!imported) {
        encoded.error = WebpErrorText(picture.error_code);
        return encoded;
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    const std::unique_ptr<WebPMemoryWriter, decltype(&WebPMemoryWriterClear)> written(
        &writer, WebPMemoryWriterClear);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    picture.progress_hook = OnProgress;
    picture.user_data = const_cast<FormatSettings *>(&settings);
    if (!WebPEncode(&config, &picture)) {
        encoded.error = WebpErrorText(picture.error_code);
        return encoded;
    }
    return WebpWithDetails(std::string(reinterpret_cast<const char *>(writer.mem), writer.size),
                           settings.details);
}
