/*
 * Checks that a PNG or WebP source is whole and carries its compressed picture over into a new
 * file without encoding it again. The PNG path walks the chunks, checks their CRCs, gathers the
 * image data as views into the source and inflates it against the row sizes the header implies.
 * The WebP path moves the picture and its colour profile into a new mux, then decodes the
 * assembled copy at a tiny size. Both add the kept details last, once the picture has passed, and
 * a refusal carries its reason in the error.
 */
#include "core/image/formats/KeptSource.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <webp/decode.h>
#include <webp/mux.h>
#include <zlib.h>

#include "core/image/formats/Details.h"

namespace {

// ok is false by default, so setting the reason is enough to make a refusal.
EncodedFile Refused(std::string reason)
{
    EncodedFile refused;
    refused.error = std::move(reason);
    return refused;
}

// Why a source cannot be kept before its bytes are read: nothing where it can.
const char *Unkeepable(int orientation, const FormatSettings &settings)
{
    // The stop is asked first, so a stopped job reports "stopped" and not a trait of its source.
    if (settings.stopped && settings.stopped())
        return "stopped";
    if (orientation < 1 || orientation > 8)
        return "its orientation could not be read";
    if (orientation != 1)
        return "its picture would need turning upright";
    return nullptr;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

// The chunks that define the picture beside its critical ones: how the colours of its
// samples are meant, and which of them are transparent.
constexpr std::array<std::string_view, 6> kPictureChunks = {"tRNS", "iCCP", "sRGB",
                                                            "gAMA", "cHRM", "cICP"};

// The rows of a PNG's image data as its header lays them out: how many rows of how many
// bytes (each after its filter byte), pass by pass where it is interlaced.
std::vector<std::pair<std::uint64_t, std::uint64_t>> RowsOf(std::string_view header,
                                                            std::string &problem)
{
    // These fixed offsets need all 13 bytes of the header; KeepPngPicture checks that length
    // before it calls.
    const std::uint32_t width = BigEndian32(header, 0);
    const std::uint32_t height = BigEndian32(header, 4);
    const int depth = static_cast<unsigned char>(header[8]);
    const int colourType = static_cast<unsigned char>(header[9]);
    const int interlace = static_cast<unsigned char>(header[12]);
    int channels = 0;
    // Stays false for an unknown colour type too, so the one test below refuses both a bad type
    // and a depth that its type does not allow.
    bool depthFits = false;
    switch (colourType) {
    case 0:
        channels = 1;
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        channels = 1;
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        channels = colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    // Bytes 10 and 11 are the compression and filter methods, for which PNG defines only 0. Sides
    // of at most 31 bits also keep the row arithmetic far inside 64 bits: a row has fewer than
    // 2^31 * 4 * 16 = 2^37 bits.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !depthFits ||
        header[10] != 0 || header[11] != 0 || interlace > 1) {
        problem = "its header is damaged";
        return {};
    }
    // Rows are padded to whole bytes: ten one-bit gray pixels take (10 + 7) / 8 = 2 bytes.
    const auto rowBytes = [&](std::uint64_t pixels) { return (pixels * channels * depth + 7) / 8; };
    if (interlace == 0)
        return {{height, rowBytes(width)}};
    // Adam7's passes: where each starts and how far apart its pixels are.
    constexpr std::array<std::array<int, 4>, 7> kPasses = {{{0, 0, 8, 8},
                                                            {4, 0, 8, 8},
                                                            {0, 4, 4, 8},
                                                            {2, 0, 4, 4},
                                                            {0, 2, 2, 4},
                                                            {1, 0, 2, 2},
                                                            {0, 1, 1, 2}}};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> passes;
    for (const auto &[x0, y0, dx, dy] : kPasses) {
        // Rounds up, so a partly filled last step still counts. At width 10 the first pass has (10
        // - 0 + 7) / 8 = 2 columns, at 0 and 8, and the second (10 - 4 + 7) / 8 = 1. The
        // comparison in front keeps the unsigned subtraction from wrapping on a picture narrower
        // than the pass's start.
        const std::uint64_t columns = width > std::uint32_t(x0) ? (width - x0 + dx - 1) / dx : 0;
        const std::uint64_t rows = height > std::uint32_t(y0) ? (height - y0 + dy - 1) / dy : 0;
        // A pass without pixels has no filter bytes in the stream either, so listing it would put
        // the count out of step. The first pass holds the top left pixel, so the list is empty
        // only where the header was refused.
        if (columns > 0 && rows > 0)
            passes.push_back({rows, rowBytes(columns)});
    }
    return passes;
}

// The image data inflated as it streams, never held whole: it must hold exactly the rows
// of the header, each after a filter byte PNG knows, and end where its zlib stream ends
// with its check.
bool ImageDataWhole(const std::vector<std::string_view> &pieces,
                    const std::vector<std::pair<std::uint64_t, std::uint64_t>> &passes,
                    const FormatSettings &settings, std::string &problem)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        problem = "zlib could not start";
        return false;
    }
    // Frees zlib's state on each return below. It is set up only after inflateInit has succeeded.
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> ended(&stream, inflateEnd);
    // The position is kept outside the loops, since a row may run on from one output buffer to the
    // next and from one IDAT chunk to another.
    std::size_t pass = 0;
    std::uint64_t row = 0;
    std::uint64_t left = 0; // of the row's bytes, after its filter byte
    bool filterNext = !passes.empty();
    std::array<unsigned char, 1 << 16> out;
    int status = Z_OK;
    for (const std::string_view piece : pieces) {
        // zlib's input pointer is not const by default, hence the cast; inflate only reads through
        // it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        while (stream.avail_in > 0 && status != Z_STREAM_END) {
            // Asked before each inflate call, so no more than 64 KiB of output lies between two
            // questions.
            if (settings.stopped && settings.stopped()) {
                problem = "stopped";
                return false;
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                problem = "its image data is damaged";
                return false;
            }
            const std::size_t got = out.size() - stream.avail_out;
            for (std::size_t at = 0; at < got;) {
                // Bytes are still coming although the last pass is complete. The test also guards
                // the reads of passes[pass] below.
                if (pass == passes.size()) {
                    problem = "its image data holds more than its picture";
                    return false;
                }
                if (filterNext) {
                    // PNG's filter types are 0 to 4, and each row starts with one of them.
                    if (out[at++] > 4) {
                        problem = "its image data is damaged";
                        return false;
                    }
                    filterNext = false;
                    left = passes[pass].second;
                }
                // Takes the rest of the row or of the buffer, whichever is shorter: with 100 bytes
                // left and 40 in the buffer, 40 are taken and the next buffer starts with 60 to
                // go.
                const std::uint64_t taken = std::min<std::uint64_t>(left, got - at);
                at += taken;
                left -= taken;
                if (left == 0) {
                    // The row count starts again with each pass, as the passes differ in both the
                    // number and the length of their rows.
                    if (++row == passes[pass].first) {
                        row = 0;
                        ++pass;
                    }
                    filterNext = pass < passes.size();
                }
            }
        }
    }
    // Both are needed. The stream's end shows that zlib's checksum matched, the pass count that
    // the rows are all there: two rows of three bytes need 2 * (1 + 3) = 8 inflated bytes, and a
    // valid stream of seven is refused.
    if (status != Z_STREAM_END || pass != passes.size()) {
        problem = "its image data is cut short";
        return false;
    }
    return true;
}

} // namespace

EncodedFile KeepPngPicture(std::string_view source, int orientation, const FormatSettings &settings)
{
    if (const char *reason = Unkeepable(orientation, settings))
        return Refused(reason);
    constexpr std::string_view kSignature{"\x89PNG\r\n\x1A\n", 8};
    if (!source.starts_with(kSignature))
        return Refused("it is not a PNG");
    std::string kept(kSignature);
    // Views into the source, in file order; the compressed data is copied only once, into kept.
    std::vector<std::string_view> imageData;
    std::string_view header;
    bool palette = false;
    bool ended = false;
    std::string_view last; // the type of the chunk before, for the image data's run
    for (std::size_t at = kSignature.size(); !ended;) {
        // The first test makes sure that the four length bytes can be read and that the
        // subtraction in the second cannot wrap. The length is then compared with what remains,
        // not added to the position.
        if (at + 12 > source.size() || source.size() - at - 12 < BigEndian32(source, at))
            return Refused("it is cut short");
        const std::uint32_t length = BigEndian32(source, at);
        const std::string_view chunk = source.substr(at, 12 + std::size_t{length});
        const std::string_view type = chunk.substr(4, 4);
        const std::string_view data = chunk.substr(8, length);
        at += chunk.size();
        // The type view starts at the chunk's name, and length + 4 bytes from there take in name
        // and data, just what a PNG CRC covers.
        const auto check = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef *>(type.data()), static_cast<uInt>(length + 4)));
        if (check != BigEndian32(chunk, 8 + length))
            return Refused("it is damaged: its " + std::string(type) +
                           " chunk does not match its check");
        // A matching CRC does not make a name valid, and the case of its first letter is relied on
        // below.
        if (!std::all_of(type.begin(), type.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }))
            return Refused("it is damaged: a chunk has no name");
        if (header.empty() && type != "IHDR")
            return Refused("it is damaged: it does not start with its header");
        // These are the chunks of an animated PNG. They are ancillary, so without this test they
        // would be dropped silently and a still picture kept.
        if (type == "acTL" || type == "fcTL" || type == "fdAT")
            return Refused("it is animated");
        // PNG marks a chunk that a reader must understand by a capital first letter.
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';
        // An empty header stands for "not seen yet", so a second one is refused here. The length
        // of 13 is what RowsOf relies on.
        if (type == "IHDR") {
            if (!header.empty() || length != 13)
                return Refused("its header is damaged");
            header = data;
        } else if (type == "IDAT") {
            // The image data must be one unbroken run of chunks, because it forms a single zlib
            // stream.
            if (!imageData.empty() && last != "IDAT")
                return Refused("it is damaged: its image data is split");
            imageData.push_back(data);
        } else if (type == "PLTE") {
            palette = true;
        } else if (type == "IEND") {
            // Leaves the loop, so bytes after the end chunk are neither checked nor copied. A file
            // without this chunk fails the length test of the next round.
            ended = true;
        } else if (critical) {
            // An unknown critical chunk could change how the picture is read, so it can be neither
            // copied blindly nor left out.
            return Refused("it has a " + std::string(type) + " chunk no PNG reader knows");
        }
        last = type;
        // Whole chunks are copied with their length and CRC, in the source's order, so nothing has
        // to be computed again.
        if (critical ||
            std::find(kPictureChunks.begin(), kPictureChunks.end(), type) != kPictureChunks.end())
            kept += chunk;
    }
    if (imageData.empty())
        return Refused("it has no image data");
    // Byte 9 is the colour type; 3 means that the samples are palette indices, which say nothing
    // without a palette.
    if (header[9] == 3 && !palette)
        return Refused("it is damaged: its palette is missing");
    std::string problem;
    const auto rows = RowsOf(header, problem);
    // In both cases problem is already filled: an empty list means RowsOf refused the header, and
    // the inflating is then skipped.
    if (rows.empty() || !ImageDataWhole(imageData, rows, settings, problem))
        return Refused(problem);
    EncodedFile encoded;
    // The details land right before the first IDAT, and so behind any palette and colour chunks
    // that came earlier.
    if (!PutPngDetails(kept, DetailsOf(settings.details)))
        return Refused("it has no image data");
    encoded.ok = true;
    encoded.bytes = std::move(kept);
    return encoded;
}

EncodedFile KeepWebpPicture(std::string_view source, int orientation,
                            const FormatSettings &settings)
{
    if (const char *reason = Unkeepable(orientation, settings))
        return Refused(reason);
    // The RIFF's own length tells whether the file is whole: the picture decodes without
    // the chunks after it.
    if (source.size() < 12 || !source.starts_with("RIFF") || source.substr(8, 4) != "WEBP")
        return Refused("it is not a WebP");
    // RIFF lengths are little-endian, unlike the ones in a PNG.
    const std::uint32_t riff = static_cast<unsigned char>(source[4]) |
                               static_cast<unsigned char>(source[5]) << 8 |
                               static_cast<unsigned char>(source[6]) << 16 |
                               std::uint32_t{static_cast<unsigned char>(source[7])} << 24;
    // The length does not count the tag and itself, eight bytes together. The size is at least 12
    // here, so the subtraction cannot wrap.
    if (source.size() - 8 < riff)
        return Refused("it is cut short");
    const auto *data = reinterpret_cast<const uint8_t *>(source.data());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return Refused("libwebp is not the version it was built for");
    // Fills config.input, whose size and opacity are used again for the trial decode below.
    const VP8StatusCode told = WebPGetFeatures(data, source.size(), &config.input);
    if (told == VP8_STATUS_NOT_ENOUGH_DATA)
        return Refused("it is cut short");
    if (told != VP8_STATUS_OK)
        return Refused("it is not a whole WebP");
    if (config.input.has_animation)
        return Refused("it is animated");
    // The chunks of the picture, its image data (VP8 or VP8L, with ALPH) and its profile,
    // into a file of their own: the mux writes the VP8X header they need.
    WebPData whole{data, source.size()};
    // With 0 the mux does not copy the bytes but points into the source, which has to outlive it.
    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> read(WebPMuxCreate(&whole, 0),
                                                                  WebPMuxDelete);
    if (!read)
        return Refused("it is damaged: libwebp's mux could not read it");
    int pictures = 0;
    if (WebPMuxNumChunks(read.get(), WEBP_CHUNK_IMAGE, &pictures) != WEBP_MUX_OK || pictures != 1)
        return Refused("it is animated");
    WebPMuxFrameInfo frame{};
    if (WebPMuxGetFrame(read.get(), 1, &frame) != WEBP_MUX_OK)
        return Refused("it is damaged: libwebp's mux could not read its picture");
    // The frame's bitstream is memory that the caller must free, so it gets an owner as soon as it
    // has been handed over.
    const std::unique_ptr<WebPData, decltype(&WebPDataClear)> picture(&frame.bitstream,
                                                                      WebPDataClear);
    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> written(WebPMuxNew(), WebPMuxDelete);
    // Again nothing is copied. The new mux points at the bitstream, and being declared after its
    // owner it is destroyed before it.
    if (!written || WebPMuxSetImage(written.get(), &frame.bitstream, 0) != WEBP_MUX_OK)
        return Refused("libwebp's mux could not keep its picture");
    WebPData profile;
    // A missing profile is no failure: the second call runs only where the first found one. The
    // profile's bytes belong to the read mux and are not freed here.
    if (WebPMuxGetChunk(read.get(), "ICCP", &profile) == WEBP_MUX_OK &&
        WebPMuxSetChunk(written.get(), "ICCP", &profile, 0) != WEBP_MUX_OK)
        return Refused("libwebp's mux could not keep its colour profile");
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(written.get(), &assembled) != WEBP_MUX_OK)
        return Refused("libwebp's mux could not write its picture");
    EncodedFile encoded;
    encoded.bytes.assign(reinterpret_cast<const char *>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    // The copy decoded whole, into a few pixels so that it takes no memory of its size:
    // every byte of its image data is read, and none of what followed it in the source,
    // which libwebp reads on where the data claims more than its chunk holds.
    const auto *copy = reinterpret_cast<const uint8_t *>(encoded.bytes.data());
    config.options.use_scaling = 1;
    // Never scaled up: a picture of 4000 by 3 is decoded to 8 by 3.
    config.options.scaled_width = std::min(config.input.width, 8);
    config.options.scaled_height = std::min(config.input.height, 8);
    config.output.colorspace = config.input.has_alpha ? MODE_RGBA : MODE_RGB;
    const VP8StatusCode decoded = WebPDecode(copy, encoded.bytes.size(), &config);
    // Freed before the status is looked at, so that the refusals below leak nothing.
    WebPFreeDecBuffer(&config.output);
    if (decoded == VP8_STATUS_NOT_ENOUGH_DATA)
        return Refused("its image data is cut short");
    if (decoded != VP8_STATUS_OK)
        return Refused("its image data is damaged");
    // Asked again because the decode above cannot be interrupted.
    if (settings.stopped && settings.stopped())
        return Refused("stopped");
    return WebpWithDetails(std::move(encoded.bytes), settings.details);
}
