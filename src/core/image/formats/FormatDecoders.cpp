/*
 * Reads PNG, WebP and AVIF files into the program's pixel layout and offers two conversions on
 * such pixels. Each decoder asks its library for 8-bit RGBA whatever the file holds, notes from
 * the file whether it is gray or has opacity, and lets one shared helper drop the channels that
 * are not needed. The conversions return new pictures and leave their input alone.
 */
#include "core/image/formats/FormatDecoders.h"

#include <cstdint>
#include <memory>

#include <avif/avif.h>
#include <png.h>
#include <webp/decode.h>

namespace {

// RGBA as a library hands it, narrowed to the channels the picture uses.
PixelImage FromRgba(const unsigned char *rgba, int width, int height, std::size_t rowBytes,
                    bool gray, bool alpha)
{
    PixelImage image;
    image.width = width;
    image.height = height;
    // Gives 1 for gray, 2 for gray with opacity, 3 for RGB and 4 for RGB with opacity; the loop
    // below must write exactly that many samples a pixel.
    image.channels = (gray ? 1 : 3) + (alpha ? 1 : 0);
    image.samples.resize(static_cast<std::size_t>(width) * height * image.channels);
    char *out = image.samples.data();
    for (int y = 0; y < height; ++y) {
        // Each row is found by the library's stride, which may be longer than width * 4, so
        // padding at a row's end is skipped.
        const unsigned char *row = rgba + y * rowBytes;
        for (int x = 0; x < width; ++x, row += 4) {
            *out++ = static_cast<char>(row[0]);
            if (!gray) {
                *out++ = static_cast<char>(row[1]);
                *out++ = static_cast<char>(row[2]);
            }
            if (alpha)
                *out++ = static_cast<char>(row[3]);
        }
    }
    return image;
}

} // namespace

std::optional<PixelImage> DecodePng(std::string_view bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return std::nullopt;
    // The file's own format has to be read before the next lines overwrite it with the one wanted
    // from libpng.
    const bool gray = !(png.format & PNG_FORMAT_FLAG_COLOR);
    const bool alpha = png.format & PNG_FORMAT_FLAG_ALPHA;
    png.format = PNG_FORMAT_RGBA;
    std::string rgba(PNG_IMAGE_SIZE(png), '\0');
    // A row stride of 0 lets libpng pack the rows tightly, which matches the width * 4 handed to
    // FromRgba.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return FromRgba(reinterpret_cast<const unsigned char *>(rgba.data()),
                    static_cast<int>(png.width), static_cast<int>(png.height),
                    static_cast<std::size_t>(png.width) * 4, gray, alpha);
}

std::optional<PixelImage> DecodeWebp(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t, decltype(&WebPFree)> rgba(
        WebPDecodeRGBA(data, bytes.size(), &width, &height), &WebPFree);
    if (!rgba)
        return std::nullopt;
    // WebP has no gray format, so a gray picture comes back as RGB here; AsGray makes it
    // comparable with a gray one.
    return FromRgba(rgba.get(), width, height, static_cast<std::size_t>(width) * 4, false,
                    features.has_alpha);
}

std::optional<PixelImage> DecodeAvif(std::string_view bytes)
{
    std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(),
                                                                         &avifDecoderDestroy);
    std::unique_ptr<avifImage, decltype(&avifImageDestroy)> avif(avifImageCreateEmpty(),
                                                                 &avifImageDestroy);
    if (!decoder || !avif)
        return std::nullopt;
    if (avifDecoderReadMemory(decoder.get(), avif.get(),
                              reinterpret_cast<const uint8_t *>(bytes.data()),
                              bytes.size()) != AVIF_RESULT_OK)
        return std::nullopt;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, avif.get());
    // Eight bits are asked for whatever the file's depth, as FromRgba reads one byte a sample.
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    std::optional<PixelImage> image;
    if (avifImageYUVToRGB(avif.get(), &rgb) == AVIF_RESULT_OK)
        image = FromRgba(rgb.pixels, static_cast<int>(avif->width),
                         static_cast<int>(avif->height), rgb.rowBytes,
                         avif->yuvFormat == AVIF_PIXEL_FORMAT_YUV400, avif->alphaPlane != nullptr);
    // The pixels belong to a plain struct that frees nothing by itself, so both outcomes of the
    // conversion have to come through here. FromRgba has already copied what it needs.
    avifRGBImageFreePixels(&rgb);
    return image;
}

PixelImage LaidOn(const PixelImage &image, unsigned char background)
{
    if (image.channels != 2 && image.channels != 4)
        return image;
    PixelImage laid;
    laid.width = image.width;
    laid.height = image.height;
    laid.channels = image.channels - 1;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    laid.samples.resize(pixels * laid.channels);
    const auto *in = reinterpret_cast<const unsigned char *>(image.samples.data());
    char *out = laid.samples.data();
    for (std::size_t i = 0; i < pixels; ++i, in += image.channels) {
        // Opacity is the last sample of a pixel, and its index equals the number of channels that
        // remain: 1 for gray, 3 for RGB.
        const unsigned opacity = in[laid.channels];
        // A weighted mean, with 127 added so that the division rounds to the nearest. Sample 100
        // at opacity 128 on white gives (12800 + 32385 + 127) / 255 = 177.
        for (int c = 0; c < laid.channels; ++c)
            *out++ = static_cast<char>(
                (in[c] * opacity + background * (255 - opacity) + 127) / 255);
    }
    return laid;
}

PixelImage AsGray(const PixelImage &rgb)
{
    PixelImage gray;
    gray.width = rgb.width;
    gray.height = rgb.height;
    gray.channels = 1;
    const std::size_t pixels = static_cast<std::size_t>(rgb.width) * rgb.height;
    gray.samples.resize(pixels);
    const auto *in = reinterpret_cast<const unsigned char *>(rgb.samples.data());
    // The input must have three channels, as the step is fixed. Adding 1 rounds to the nearest:
    // 10, 11 and 11 give 33 / 3 = 11.
    for (std::size_t i = 0; i < pixels; ++i, in += 3)
        gray.samples[i] = static_cast<char>((in[0] + in[1] + in[2] + 1) / 3);
    return gray;
}
