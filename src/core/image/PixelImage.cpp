/*
 * Turns the bytes an image converter printed into 8-bit pixels plus a few facts about the source,
 * and cuts rectangles out of such pixels. ReadConvertedImage chooses the path by the magic number:
 * P7 goes to ReadPam, P4 to P6 are parsed through HeaderReader. Both paths check the header's
 * ranges and the raster's length before touching a sample, then read the facts after the raster,
 * or the ones before it when none follow. A PAM, and a P5 or P6 with maximum 255, keep the input
 * string as their pixel buffer, so views into it must be used before it is trimmed.
 */
#include "core/image/PixelImage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <initializer_list>

namespace {

// A limit far above any image the converter is allowed to make, so that a header's
// numbers cannot overflow what follows.
constexpr long long kMaxSide = 1 << 20;

// Walks the text header of a P4, P5 or P6 with one cursor that only moves forward, so the numbers
// must be asked for in the order they are written, and RasterStart after the last. From "P6\n#
// note\n4 2\n255\n", Number gives 4, 2 and 255.
class HeaderReader {
public:
    explicit HeaderReader(std::string_view text) : text_(text) {}

    // The next number, skipping blanks and comments.
    std::optional<long long> Number()
    {
        for (;;) {
            while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
                ++at_;
            // The comment is skipped up to its newline, which the next round takes as a blank, so
            // several comments in a row work too.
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
        // A number too large for long long ends here as well. A minus sign is accepted, so callers
        // must still check the range.
        if (error != std::errc() || end == text_.data() + at_)
            return std::nullopt;
        at_ = static_cast<std::size_t>(end - text_.data());
        return value;
    }

    // After the header's last number comes exactly one blank, then the raster.
    std::optional<std::size_t> RasterStart()
    {
        // Just one byte is skipped, because the raster's own first bytes may have the value of a
        // blank or of '#'.
        if (at_ >= text_.size() || !std::isspace(static_cast<unsigned char>(text_[at_])))
            return std::nullopt;
        return at_ + 1;
    }

private:
    std::string_view text_;
    // Starts behind the two characters of the magic number, which the callers have checked.
    std::size_t at_ = 2;
};

// A PAM's header: "P7", lines of a name and a number (or the tuple type), "ENDHDR".
struct PamHeader {
    // Zero means that no line gave the value; the range check at ENDHDR then refuses the header.
    long long width = 0;
    long long height = 0;
    long long depth = 0;
    long long maximum = 0;
    std::size_t rasterStart = 0;
};

std::optional<PamHeader> ReadPamHeader(std::string_view stream)
{
    if (!stream.starts_with("P7\n"))
        return std::nullopt;
    PamHeader header;
    std::size_t at = 3;
    // The bound on lines keeps data without an ENDHDR from being scanned to its end.
    for (int lines = 0; lines < 64; ++lines) {
        const std::size_t end = stream.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = stream.substr(at, end - at);
        at = end + 1;
        if (line == "ENDHDR") {
            // With sides up to 2^20 and at most 4 channels, the raster's size stays within 2^42
            // bytes. A maximum up to 255 means one byte a sample.
            if (header.width < 1 || header.height < 1 || header.width > kMaxSide ||
                header.height > kMaxSide || header.depth < 1 || header.depth > 4 ||
                header.maximum < 1 || header.maximum > 255)
                return std::nullopt;
            header.rasterStart = at;
            return header;
        }
        const std::size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        // Lines with another key, such as the tuple type, are passed over. Of a key given twice,
        // the later readable number counts.
        long long *value = key == "WIDTH"    ? &header.width
                           : key == "HEIGHT" ? &header.height
                           : key == "DEPTH"  ? &header.depth
                           : key == "MAXVAL" ? &header.maximum
                                             : nullptr;
        if (value && blank != std::string_view::npos) {
            const std::string_view number = line.substr(blank + 1);
            // On text that is no number, from_chars leaves the value as it was, so a field not yet
            // set stays 0.
            std::from_chars(number.data(), number.data() + number.size(), *value);
        }
    }
    return std::nullopt;
}

// Of 4 or 2 channels, the last is opacity.
bool OpaqueThroughout(const std::string &samples, int channels)
{
    // With 4 channels this visits bytes 3, 7, 11 and so on; with 2 channels, bytes 1, 3, 5.
    for (std::size_t i = static_cast<std::size_t>(channels) - 1; i < samples.size();
         i += static_cast<std::size_t>(channels))
        if (static_cast<unsigned char>(samples[i]) != 255)
            return false;
    return true;
}

// Needs at least three channels; a fourth is stepped over and not compared.
bool GrayThroughout(const std::string &samples, int channels)
{
    for (std::size_t i = 0; i + 2 < samples.size(); i += static_cast<std::size_t>(channels))
        if (samples[i] != samples[i + 1] || samples[i] != samples[i + 2])
            return false;
    return true;
}

// The channels kept of each pixel, in place: keep[i] of channels.
void KeepChannels(PixelImage &pixels, std::initializer_list<int> keep)
{
    // Writing in place works because keep is ascending and no longer than a pixel, so the write
    // position never passes the read position. Keeping {0, 3} of 4, the second pixel's bytes 4 and
    // 7 move to 2 and 3.
    const auto from = static_cast<std::size_t>(pixels.channels);
    std::size_t to = 0;
    for (std::size_t i = 0; i < pixels.samples.size(); i += from)
        for (const int channel : keep)
            pixels.samples[to++] = pixels.samples[i + static_cast<std::size_t>(channel)];
    pixels.samples.resize(to);
    pixels.channels = static_cast<int>(keep.size());
}

// The converter's PAM: gray where it is gray, opacity where any pixel is not opaque.
void ReducePam(PixelImage &pixels)
{
    // Four channels can become one (gray and opaque), two (gray with opacity), three (opaque
    // colour) or stay four. Both tests run before any channel is dropped, since KeepChannels
    // changes the layout they read.
    const bool alpha = pixels.channels == 2 || pixels.channels == 4;
    const bool opaque = alpha && OpaqueThroughout(pixels.samples, pixels.channels);
    const bool gray = pixels.channels >= 3 && GrayThroughout(pixels.samples, pixels.channels);
    if (pixels.channels == 4 && gray)
        KeepChannels(pixels,
                     opaque ? std::initializer_list<int>{0} : std::initializer_list<int>{0, 3});
    else if (pixels.channels == 4 && opaque)
        KeepChannels(pixels, {0, 1, 2});
    else if (pixels.channels == 3 && gray)
        KeepChannels(pixels, {0});
    else if (pixels.channels == 2 && opaque)
        KeepChannels(pixels, {0});
}

std::optional<ChromaSampling> ReadSampling(std::string_view facts)
{
    constexpr std::string_view key = "sampling-factor=";
    const auto at = facts.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The value runs to the end of its line. "1x1,1x1,1x1" gives Full, "2x1,1x1,1x1" HalvedAcross
    // and "2x2,1x1,1x1" Halved.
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

void ReadFacts(std::string_view facts, ConvertedImage &image)
{
    int quality = 0;
    // The quality must be the very first thing in the facts, as from_chars skips no blanks. A
    // missing, unreadable or out-of-range number becomes 92.
    std::from_chars(facts.data(), facts.data() + facts.size(), quality);
    image.converterQuality = quality >= 1 && quality <= 100 ? quality : 92;
    image.sourceSampling = ReadSampling(facts);
    if (const auto at = facts.find("colorspace="); at != std::string_view::npos) {
        int colours = 0;
        std::from_chars(facts.data() + at + 11, facts.data() + facts.size(), colours);
        // Only the listed values are taken over; a number such as 3 leaves the colours Unknown.
        for (const auto known :
             {JpegSourceColours::Gray, JpegSourceColours::Rgb, JpegSourceColours::Cmyk})
            if (colours == static_cast<int>(known))
                image.sourceColours = known;
    }
}

// stream is whole from its "P7" on, leading what came before.
std::optional<ConvertedImage> ReadPam(std::string &whole, std::string_view stream,
                                      std::string_view leading)
{
    const auto header = ReadPamHeader(stream);
    if (!header)
        return std::nullopt;
    const std::size_t rasterBytes = static_cast<std::size_t>(header->width) *
                                    static_cast<std::size_t>(header->height) *
                                    static_cast<std::size_t>(header->depth);
    // The header ends inside the stream, so the subtraction cannot wrap. A raster cut short gives
    // nothing.
    if (stream.size() - header->rasterStart < rasterBytes)
        return std::nullopt;
    ConvertedImage image;
    // Both facts and leading are views into whole, so they have to be read before whole is resized
    // and erased below.
    const std::string_view facts = stream.substr(header->rasterStart + rasterBytes);
    ReadFacts(facts.empty() ? leading : facts, image);
    PixelImage &pixels = image.pixels;
    pixels.width = static_cast<int>(header->width);
    pixels.height = static_cast<int>(header->height);
    pixels.channels = static_cast<int>(header->depth);
    // Counts from the start of whole, so it covers any leading facts as well as the header.
    const auto offset =
        static_cast<std::size_t>(stream.data() - whole.data()) + header->rasterStart;
    // Cutting the tail first means that erase moves only the raster down, within the memory
    // already held.
    whole.resize(offset + rasterBytes);
    whole.erase(0, offset);
    pixels.samples = std::move(whole);
    // Stretches samples to the full 0 to 255, rounding to nearest: with a maximum of 15, a 7
    // becomes (1785 + 7) / 15 = 119. Samples above the maximum are capped first, so the result
    // fits a byte.
    if (header->maximum != 255) {
        const auto top = static_cast<unsigned>(header->maximum);
        for (char &sample : pixels.samples)
            sample = static_cast<char>(
                (std::min<unsigned>(static_cast<unsigned char>(sample), top) * 255 + top / 2) /
                top);
    }
    // Has to follow the stretching, because opacity is compared with 255.
    ReducePam(pixels);
    return image;
}

} // namespace

std::optional<PixelSize> PnmPictureSize(std::string_view stream)
{
    if (stream.starts_with("P7")) {
        // Its header is short: what fits in the first bytes, whatever follows.
        const auto end = stream.find("ENDHDR\n");
        // The 7 takes in "ENDHDR\n" itself, whose newline ReadPamHeader needs to see the line.
        // Without that marker the view is empty and the header is refused.
        const auto header =
            ReadPamHeader(stream.substr(0, end == std::string_view::npos ? 0 : end + 7));
        if (!header)
            return std::nullopt;
        return PixelSize{static_cast<std::uint32_t>(header->width),
                         static_cast<std::uint32_t>(header->height)};
    }
    if (stream.size() < 2 || stream[0] != 'P' || stream[1] < '4' || stream[1] > '6')
        return std::nullopt;
    // The maximum is not read here, so a picture of more than 8 bits a sample still gets its size.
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
    if (stream.starts_with("P7"))
        return ReadPam(whole, stream, leading);
    if (stream.size() < 3 || stream[0] != 'P' || stream[1] < '4' || stream[1] > '6')
        return std::nullopt;
    const char kind = stream[1];
    HeaderReader header(stream);
    const auto width = header.Number();
    const auto height = header.Number();
    // A P4 header has no maximum; asking for one would read into the raster. The 1 stands in to
    // pass the shared range check.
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
    // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes, and the last 6 bits are
    // ignored.
    const std::size_t rowBytes = kind == '4' ? (w + 7) / 8 : w * pixels.channels;
    const std::size_t rasterBytes = rowBytes * h;
    // RasterStart gives at most the stream's size, so this cannot wrap.
    if (stream.size() - *start < rasterBytes)
        return std::nullopt;
    const auto *raster = reinterpret_cast<const unsigned char *>(stream.data() + *start);
    std::string_view facts = stream.substr(*start + rasterBytes);
    ReadFacts(facts.empty() ? leading : facts, image);

    // The raster already has the layout of the samples, so the string is trimmed to it and handed
    // over without a second buffer. From the resize on, raster, stream and facts must not be used.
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
                // The leftmost pixel is the highest bit: x = 9 reads byte 1 of the row with the
                // mask 0x40.
                const bool black = raster[y * rowBytes + x / 8] & (0x80 >> (x % 8));
                pixels.samples[y * w + x] = static_cast<char>(black ? 0 : 255);
            }
    } else {
        // The same rounding stretch as in ReadPam, but written into a new buffer.
        const auto top = static_cast<unsigned>(*maximum);
        for (std::size_t i = 0; i < rasterBytes; ++i)
            pixels.samples[i] =
                static_cast<char>((std::min<unsigned>(raster[i], top) * 255 + top / 2) / top);
    }
    return image;
}

ChromaSampling SamplingFor(const ConvertedImage &image, int quality)
{
    // The source's sampling wins at every quality; without it, 82 gives Halved and 83 Full.
    if (image.sourceSampling)
        return *image.sourceSampling;
    return quality >= kFullChromaFrom ? ChromaSampling::Full : ChromaSampling::Halved;
}

// The caller must keep the rectangle inside the image, as nothing is checked here. Each row is
// copied as one run: in an RGB image 100 wide, left 10 and top 2 start at byte (200 + 10) * 3 =
// 630.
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
