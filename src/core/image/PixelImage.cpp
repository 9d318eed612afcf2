#include "core/image/PixelImage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>

namespace {

// A limit far above any image the converter is allowed to make, so that a header's
// numbers cannot overflow what follows.
constexpr long long kMaxSide = 1 << 20;

class HeaderReader {
public:
    explicit HeaderReader(std::string_view text) : text_(text) {}

    // The next number, skipping blanks and comments.
    std::optional<long long> Number()
    {
        for (;;) {
            while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ < text_.size() && text_[at_] == '#') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
                continue;
            }
            break;
        }
        long long value = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc() || end == text_.data() + at_)
            return std::nullopt;
        at_ = static_cast<std::size_t>(end - text_.data());
        return value;
    }

    // After the header's last number comes exactly one blank, then the raster.
    std::optional<std::size_t> RasterStart()
    {
        if (at_ >= text_.size() || !std::isspace(static_cast<unsigned char>(text_[at_])))
            return std::nullopt;
        return at_ + 1;
    }

private:
    std::string_view text_;
    std::size_t at_ = 2;
};

std::optional<ChromaSampling> ReadSampling(std::string_view facts)
{
    constexpr std::string_view key = "sampling-factor=";
    const auto at = facts.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view value = facts.substr(at + key.size());
    value = value.substr(0, value.find_first_of("\r\n"));
    if (value.empty())
        return std::nullopt;
    // The luma's factors, then each chroma component's: 1x1 throughout is full, the luma's
    // 2x1 over chroma of 1x1 4:2:2 (half the columns, every row), anything else halved.
    if (value.find_first_not_of("1x,") == std::string_view::npos)
        return ChromaSampling::Full;
    if (value.starts_with("2x1,1x1"))
        return ChromaSampling::HalvedAcross;
    return ChromaSampling::Halved;
}

} // namespace

std::optional<PixelSize> PnmPictureSize(std::string_view stream)
{
    if (stream.size() < 2 || stream[0] != 'P' || stream[1] < '4' || stream[1] > '6')
        return std::nullopt;
    HeaderReader header(stream);
    const auto width = header.Number();
    const auto height = header.Number();
    if (!width || !height || *width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide)
        return std::nullopt;
    return PixelSize{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
}

std::optional<ConvertedImage> ReadConvertedImage(std::string &&whole)
{
    std::string_view stream = whole;
    // The facts are printed as the converter ends; should they ever come first, they
    // hold no capital P, and the pixels start at the first one.
    std::string_view leading;
    if (!stream.starts_with('P')) {
        const auto start = stream.find('P');
        if (start == std::string_view::npos)
            return std::nullopt;
        leading = stream.substr(0, start);
        stream.remove_prefix(start);
    }
    if (stream.size() < 3 || stream[0] != 'P' || stream[1] < '4' || stream[1] > '6')
        return std::nullopt;
    const char kind = stream[1];
    HeaderReader header(stream);
    const auto width = header.Number();
    const auto height = header.Number();
    const auto maximum = kind == '4' ? std::optional<long long>(1) : header.Number();
    if (!width || !height || !maximum || *width < 1 || *height < 1 || *width > kMaxSide ||
        *height > kMaxSide || *maximum < 1 || *maximum > 255)
        return std::nullopt;
    const auto start = header.RasterStart();
    if (!start)
        return std::nullopt;

    ConvertedImage image;
    PixelImage &pixels = image.pixels;
    pixels.width = static_cast<int>(*width);
    pixels.height = static_cast<int>(*height);
    pixels.channels = kind == '6' ? 3 : 1;
    const auto w = static_cast<std::size_t>(*width);
    const auto h = static_cast<std::size_t>(*height);
    const std::size_t rowBytes = kind == '4' ? (w + 7) / 8 : w * pixels.channels;
    const std::size_t rasterBytes = rowBytes * h;
    if (stream.size() - *start < rasterBytes)
        return std::nullopt;
    const auto *raster = reinterpret_cast<const unsigned char *>(stream.data() + *start);
    std::string_view facts = stream.substr(*start + rasterBytes);
    if (facts.empty())
        facts = leading;
    int quality = 0;
    std::from_chars(facts.data(), facts.data() + facts.size(), quality);
    image.converterQuality = quality >= 1 && quality <= 100 ? quality : 92;
    image.sourceSampling = ReadSampling(facts);
    if (const auto at = facts.find("colorspace="); at != std::string_view::npos) {
        int colours = 0;
        std::from_chars(facts.data() + at + 11, facts.data() + facts.size(), colours);
        for (const auto known :
             {JpegSourceColours::Gray, JpegSourceColours::Rgb, JpegSourceColours::Cmyk})
            if (colours == static_cast<int>(known))
                image.sourceColours = known;
    }

    if (kind != '4' && *maximum == 255) {
        const auto offset = static_cast<std::size_t>(
            raster - reinterpret_cast<const unsigned char *>(whole.data()));
        whole.resize(offset + rasterBytes);
        whole.erase(0, offset);
        pixels.samples = std::move(whole);
        return image;
    }
    pixels.samples.resize(w * h * pixels.channels);
    if (kind == '4') {
        // One bit a pixel, 1 for black.
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                const bool black = raster[y * rowBytes + x / 8] & (0x80 >> (x % 8));
                pixels.samples[y * w + x] = static_cast<char>(black ? 0 : 255);
            }
    } else {
        const auto top = static_cast<unsigned>(*maximum);
        for (std::size_t i = 0; i < rasterBytes; ++i)
            pixels.samples[i] =
                static_cast<char>((std::min<unsigned>(raster[i], top) * 255 + top / 2) / top);
    }
    return image;
}

ChromaSampling SamplingFor(const ConvertedImage &image, int quality)
{
    if (image.sourceSampling)
        return *image.sourceSampling;
    return quality >= kFullChromaFrom ? ChromaSampling::Full : ChromaSampling::Halved;
}

PixelImage Crop(const PixelImage &image, int left, int top, int width, int height)
{
    PixelImage part{width, height, image.channels, {}};
    const auto rowBytes = static_cast<std::size_t>(width) * image.channels;
    part.samples.reserve(rowBytes * height);
    for (int row = 0; row < height; ++row)
        part.samples.append(
            image.samples,
            (static_cast<std::size_t>(top + row) * image.width + left) * image.channels, rowBytes);
    return part;
}
