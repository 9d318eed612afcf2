/*
 * Writes a picture as PNG bytes by trying several ways and keeping the smallest. The pixels first
 * get one layout (gray of few bits, palette, or plain samples) that every trial shares through the
 * same row pointers. libpng then writes the whole file in memory once per trial. With zlib those
 * files compete directly; otherwise libpng only filters, and its output is taken apart, its rows
 * compressed by libdeflate and the chunks put back around them. The picture's details go in last,
 * into the finished bytes.
 */
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include "core/image/formats/Details.h"
#include "core/image/formats/FormatEncoders.h"

namespace {

// How the pixels go into the file: the PNG's colour type and depth, its palette and the
// rows as the file holds them before filtering.
struct PngLayout {
    // The defaults describe 8-bit RGB, so a layout function sets only what differs.
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Empty for every colour type but the palette one, which is how WriteWithLibpng knows to leave
    // PLTE out.
    std::vector<png_color> palette;
    std::vector<png_byte> opacity; // of the palette's first entries, tRNS
    // Bytes of one row without the filter byte that PNG puts before it; EncodePng adds that one
    // itself.
    std::size_t rowBytes = 0;
    std::string rows; // empty where they are the pixels' own
};

// Samples of fewer bits, packed from the left of each byte as PNG packs them.
void PackRow(const unsigned char *values, int width, int bitDepth, unsigned char *row)
{
    // Depth 2 puts 4 samples in a byte: sample 1 is shifted left by 8 - 2 * 2 = 4, so it lands
    // just right of sample 0, which is shifted by 6.
    const int perByte = 8 / bitDepth;
    // The samples are ORed in, so the bytes have to start at zero; this also leaves the unused
    // bits at the end of a row zero.
    std::memset(row, 0, (static_cast<std::size_t>(width) + perByte - 1) / perByte);
    for (int x = 0; x < width; ++x)
        row[x / perByte] |=
            static_cast<unsigned char>(values[x] << (8 - bitDepth * (x % perByte + 1)));
}

// The smallest depth PNG allows for that many palette entries. There is no depth of 3, so 5
// colours already take 4 bits, and 17 take 8.
int DepthFor(std::size_t levels)
{
    return levels <= 2 ? 1 : levels <= 4 ? 2 : levels <= 16 ? 4 : 8;
}

// Takes one byte per pixel and fills rowBytes and rows from it; bitDepth must be set before the
// call, and each value must fit in that many bits.
void PackRows(const std::string &values, int width, int height, PngLayout &layout)
{
    // Every row starts on a fresh byte, so the bits are rounded up: 5 pixels at depth 2 are 10
    // bits, hence 2 bytes.
    layout.rowBytes = (static_cast<std::size_t>(width) * layout.bitDepth + 7) / 8;
    if (layout.bitDepth == 8) {
        // Copied even though nothing is packed: palette indexes are not the picture's own samples,
        // and empty rows would make EncodePng write those instead.
        layout.rows = values;
        return;
    }
    layout.rows.assign(layout.rowBytes * height, '\0');
    for (int y = 0; y < height; ++y)
        PackRow(reinterpret_cast<const unsigned char *>(values.data()) +
                    static_cast<std::size_t>(y) * width,
                width, layout.bitDepth,
                reinterpret_cast<unsigned char *>(layout.rows.data()) + layout.rowBytes * y);
}

// Gray, with fewer bits where every level is one of theirs: 1, 2 or 4 bits hold the
// levels 255 / 1, 255 / 3 and 255 / 15 apart.
std::optional<PngLayout> GrayLayout(const PixelImage &image)
{
    if (image.channels != 1)
        return std::nullopt;
    PngLayout layout;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    // Which of the 256 levels occur, gathered in one pass so that testing a depth costs no further
    // look at the pixels.
    std::array<bool, 256> seen{};
    for (const char sample : image.samples)
        seen[static_cast<unsigned char>(sample)] = true;
    // Smallest depth first, so the first that fits is the best. Levels 0, 85 and 255 fail at depth
    // 1 (step 255, and 85 is no multiple) but fit depth 2 (step 85), where they are stored as 0, 1
    // and 3.
    for (const int depth : {1, 2, 4}) {
        const int step = 255 / ((1 << depth) - 1);
        bool fits = true;
        for (int level = 0; level < 256 && fits; ++level)
            fits = !seen[level] || level % step == 0;
        if (!fits)
            continue;
        layout.bitDepth = depth;
        std::string values = image.samples;
        for (char &value : values)
            value = static_cast<char>(static_cast<unsigned char>(value) / step);
        PackRows(values, image.width, image.height, layout);
        return layout;
    }
    // At full depth rows stays empty and the samples are written straight from the picture,
    // without a copy.
    layout.rowBytes = static_cast<std::size_t>(image.width);
    return layout;
}

// At most 256 colours (with their opacity) in a palette, the translucent ones first so
// that tRNS is short.
std::optional<PngLayout> PaletteLayout(const PixelImage &image)
{
    if (image.channels < 3)
        return std::nullopt;
    const auto channels = static_cast<std::size_t>(image.channels);
    // Red in the highest byte, opacity in the lowest, with 255 for a picture that has no opacity.
    // The index i counts bytes, not pixels.
    const auto colourAt = [&](std::size_t i) {
        const auto *p = reinterpret_cast<const unsigned char *>(image.samples.data()) + i;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               (channels == 4 ? p[3] : 255u);
    };
    // First used only to spot repeats, with 0 for every colour; the real positions are filled in
    // after sorting, which would have made earlier ones wrong.
    std::unordered_map<std::uint32_t, int> index;
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.samples.size(); i += channels) {
        const std::uint32_t colour = colourAt(i);
        if (index.emplace(colour, 0).second) {
            colours.push_back(colour);
            // The 257th distinct colour ends the search at once, so a photo seldom costs a full
            // pass.
            if (colours.size() > 256)
                return std::nullopt;
        }
    }
    // tRNS gives opacities by position from the first entry, and entries past its end count as
    // opaque. With 3 translucent colours among 20, sorting them first needs 3 bytes.
    std::stable_sort(colours.begin(), colours.end(), [](std::uint32_t a, std::uint32_t b) {
        return (a & 0xFF) < 255 && (b & 0xFF) == 255;
    });
    PngLayout layout;
    layout.colourType = PNG_COLOR_TYPE_PALETTE;
    layout.bitDepth = DepthFor(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t colour = colours[i];
        index[colour] = static_cast<int>(i);
        layout.palette.push_back({static_cast<png_byte>(colour >> 24),
                                  static_cast<png_byte>(colour >> 16),
                                  static_cast<png_byte>(colour >> 8)});
        // Holds together with the sort above: the translucent colours are all at the front, so
        // opacity[i] belongs to palette[i].
        if ((colour & 0xFF) < 255)
            layout.opacity.push_back(static_cast<png_byte>(colour & 0xFF));
    }
    std::string values(image.samples.size() / channels, '\0');
    for (std::size_t i = 0, at = 0; i < image.samples.size(); i += channels, ++at)
        values[at] = static_cast<char>(index[colourAt(i)]);
    PackRows(values, image.width, image.height, layout);
    return layout;
}

// Lossless choices in order of preference. GrayLayout accepts every one-channel picture, so what
// reaches the end is gray with opacity, or colour with more than 256 distinct pixels.
PngLayout LayoutOf(const PixelImage &image)
{
    if (auto gray = GrayLayout(image))
        return *gray;
    if (auto palette = PaletteLayout(image))
        return *palette;
    PngLayout layout;
    layout.colourType = image.channels == 2   ? PNG_COLOR_TYPE_GRAY_ALPHA
                        : image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                              : PNG_COLOR_TYPE_RGB;
    layout.rowBytes = static_cast<std::size_t>(image.width) * image.channels;
    return layout;
}

// One way of having libpng filter and compress; EncodePng makes a list of them to try.
struct LibpngWrite {
    int filters = PNG_ALL_FILTERS;
    int level = 9;
    int strategy = Z_DEFAULT_STRATEGY;
};

// Given to libpng both as its error pointer and as its output pointer. The string belongs to the
// caller, outside the frame that an error jumps back to, so it is still destroyed properly.
struct WriteState {
    std::string *bytes;
    char message[200];
};

// libpng requires that an error handler never return, so this one leaves by the jump to
// WriteWithLibpng's setjmp. The message is copied first, cut to 199 characters if longer.
void OnPngError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<WriteState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; warnings do not stop the writing.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<WriteState *>(png_get_io_ptr(png))
        ->bytes->append(reinterpret_cast<const char *>(data), length);
}

// The whole file as libpng writes it. No object with a destructor lives in this frame
// between setjmp and the end, where libpng's error jumps back to.
bool WriteWithLibpng(const PixelImage &image, const PngLayout &layout,
                     const std::vector<png_bytep> &rowPointers, const LibpngWrite &how,
                     WriteState &state)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(state.message, sizeof state.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Both png and info are set before setjmp and not assigned between it and a jump, so their
    // values are still defined here and can be freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Tested only after setjmp, because png_error needs somewhere to jump to; the branch above
    // then frees png and reports failure.
    if (!info)
        png_error(png, "libpng could not start");
    png_set_write_fn(png, &state, OnPngWrite, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), layout.bitDepth, layout.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.opacity.empty())
        png_set_tRNS(png, info, layout.opacity.data(), static_cast<int>(layout.opacity.size()),
                     nullptr);
    // Set explicitly because libpng by default leaves palette and low-depth rows unfiltered, which
    // would make both filter trials the same for them.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
    png_set_compression_level(png, how.level);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, how.strategy);
    png_write_info(png, info);
    // libpng's signature asks for pointers to writable rows, though writing only reads them.
    png_write_image(png, const_cast<png_bytepp>(rowPointers.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Reads four bytes from at, which the caller has to know are there. Going through unsigned char
// keeps a byte of 0x80 or more from being sign-extended: 00 00 01 2C gives 300.
std::uint32_t BigEndian32(const std::string_view bytes, std::size_t at)
{
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

// libpng's file taken apart: the chunks before its image data, its rows as libpng
// filtered them, the chunks after.
struct PngParts {
    std::string head;
    std::string filtered;
    std::string tail;
};

// filteredBytes must be the exact size of the inflated rows, filter bytes included; anything else
// is reported as a problem.
std::optional<PngParts> TakeApart(const std::string &file, std::size_t filteredBytes,
                                  std::string &problem)
{
    PngParts parts{file.substr(0, 8), std::string(filteredBytes, '\0'), {}};
    std::string stream;
    // The first 8 bytes are PNG's signature. Each chunk then takes 12 bytes besides its data: 4 of
    // length, 4 of type and 4 of checksum.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = BigEndian32(file, at);
        if (at + 12 + length > file.size())
            break;
        const std::string_view type(file.data() + at + 4, 4);
        // The data of all IDAT chunks forms one zlib stream, so the pieces are joined before
        // inflating. Whether any has been seen yet decides if another chunk goes to the head or
        // the tail.
        if (type == "IDAT")
            stream.append(file, at + 8, length);
        else
            (stream.empty() ? parts.head : parts.tail).append(file, at, 12 + length);
        at += 12 + length;
    }
    // Goes in as the room available and comes out as the bytes written, hence the comparison
    // afterwards: a stream that is too short would still return Z_OK.
    uLongf inflated = static_cast<uLongf>(filteredBytes);
    if (uncompress(reinterpret_cast<Bytef *>(parts.filtered.data()), &inflated,
                   reinterpret_cast<const Bytef *>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK ||
        inflated != filteredBytes) {
        problem = "libpng's image data could not be read back";
        return std::nullopt;
    }
    return parts;
}

// A zlib stream of the rows, by libdeflate at a level.
std::string Deflated(const std::string &filtered, int level)
{
    // Returned empty when no compressor could be made; a real zlib stream is never empty, so the
    // caller can tell.
    std::string packed;
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor)
        return packed;
    // Room for the worst case first, then cut to the size really written, which libdeflate gives
    // as 0 on failure.
    packed.resize(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    packed.resize(libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                           packed.data(), packed.size()));
    return packed;
}

// The parts with their rows in one IDAT chunk.
std::string Assembled(const PngParts &parts, const std::string &packed)
{
    std::string result = parts.head;
    AppendPngChunk(result, "IDAT", packed);
    return result + parts.tail;
}

// libdeflate's levels: the strongest for the file, which beats libpng's best with zlib;
// which filtering to compress so hard is told well enough by a quick level, at a small
// part of the time (the README's figures: sh scripts/bench-formats.sh).
constexpr int kTrialLevel = 6;
// libdeflate's highest level, run once per picture, on the winning rows only.
constexpr int kFinalLevel = 12;

} // namespace

EncodedFile EncodePng(const PixelImage &image, const FormatSettings &settings, PngDeflate deflate)
{
    EncodedFile encoded;
    // Records the error itself, so a caller only has to return encoded. It is asked between
    // compressions, not during one.
    const auto stopped = [&] {
        if (settings.stopped && settings.stopped()) {
            encoded.error = "stopped";
            return true;
        }
        return false;
    };
    // Everything below indexes the samples by width, height and channels without checking again,
    // so their number has to match exactly.
    if (image.width < 1 || image.height < 1 || image.channels < 1 || image.channels > 4 ||
        image.samples.size() != static_cast<std::size_t>(image.width) * image.height *
                                    static_cast<std::size_t>(image.channels)) {
        encoded.error = "the pixels are not a whole picture";
        return encoded;
    }
    const Details details = DetailsOf(settings.details);
    const PngLayout layout = LayoutOf(image);
    // A reference, not a copy: the row pointers below point into the picture or the layout, and
    // both outlive the trials.
    const std::string &rows = layout.rows.empty() ? image.samples : layout.rows;
    std::vector<png_bytep> rowPointers(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rowPointers[y] =
            reinterpret_cast<png_bytep>(const_cast<char *>(rows.data())) + layout.rowBytes * y;
    // One filter byte before each row: 3 rows of 2 bytes make 9.
    const std::size_t filteredBytes = (layout.rowBytes + 1) * image.height;

    // libpng's choice of filter for each row, and none: palettes and drawings often
    // compress better unfiltered.
    std::vector<LibpngWrite> trials;
    // Four trials with zlib, both strategies for each filtering, but two with libdeflate. There
    // level 0 makes libpng store the rows uncompressed, as they are inflated again and compressed
    // anew anyway.
    for (const int filters : {PNG_ALL_FILTERS, PNG_FILTER_NONE}) {
        if (deflate == PngDeflate::Zlib)
            for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED})
                trials.push_back({filters, 9, strategy});
        else
            trials.push_back({filters, 0, Z_DEFAULT_STRATEGY});
    }
    std::optional<PngParts> best;
    std::size_t bestBytes = 0;
    for (const LibpngWrite &trial : trials) {
        if (stopped())
            return encoded;
        std::string file;
        WriteState state{&file, {}};
        if (!WriteWithLibpng(image, layout, rowPointers, trial, state)) {
            // Drops what an earlier trial may have left, so that a failure never carries bytes or
            // ok.
            encoded = {};
            encoded.error = state.message;
            return encoded;
        }
        if (deflate == PngDeflate::Zlib) {
            // Whole files are compared, and the first is taken whatever its size. On a tie the
            // earlier trial stays.
            if (!encoded.ok || file.size() < encoded.bytes.size()) {
                encoded.ok = true;
                encoded.bytes = std::move(file);
            }
            continue;
        }
        // The filtering whose rows compress better at a quick level is compressed hard.
        std::string problem;
        auto parts = TakeApart(file, filteredBytes, problem);
        if (!parts) {
            encoded.error = problem;
            return encoded;
        }
        const std::size_t bytes = Deflated(parts->filtered, kTrialLevel).size();
        if (!best || bytes < bestBytes) {
            best = std::move(parts);
            bestBytes = bytes;
        }
    }
    // Set only on the libdeflate path; with zlib the bytes are already complete here.
    if (best) {
        if (stopped())
            return encoded;
        const std::string packed = Deflated(best->filtered, kFinalLevel);
        // PNG limits a chunk's length to 2^31 - 1 bytes, and the whole stream goes into a single
        // IDAT.
        if (packed.empty() || packed.size() > 0x7FFFFFFF) {
            encoded.error = "the image data could not be compressed";
            return encoded;
        }
        encoded.ok = true;
        encoded.bytes = Assembled(*best, packed);
    }
    // The details once, before the image data: libpng 1.6.39 writes an eXIf a second time
    // after it.
    if (encoded.ok && !PutPngDetails(encoded.bytes, details)) {
        encoded = {};
        encoded.error = "libpng wrote no image data";
    }
    return encoded;
}
