#include "core/image/jpeg/JpegEncoder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "core/image/jpeg/JpegliEncoder.h"
#include "core/image/jpeg/LibjpegApi.h"

namespace {

// The progressive scans, every coefficient of every component brought down to its last
// bit: the DC of each component alone, the luma's low and high frequencies two bits
// short and then refined, the chroma's whole. The luma is refined before the chroma's
// high frequencies, which matter least to the eye and come last. (The encoder's own
// fixed script for colour counts one scan short and drops the Cr's frequencies 9-63.)
constexpr jpeg_scan_info kColourScans[] = {
    {1, {0}, 0, 0, 0, 0},  {1, {1}, 0, 0, 0, 0},  {1, {2}, 0, 0, 0, 0},  {1, {0}, 1, 8, 0, 2},
    {1, {1}, 1, 8, 0, 0},  {1, {2}, 1, 8, 0, 0},  {1, {0}, 9, 63, 0, 2}, {1, {0}, 1, 63, 2, 1},
    {1, {0}, 1, 63, 1, 0}, {1, {1}, 9, 63, 0, 0}, {1, {2}, 9, 63, 0, 0},
};
constexpr jpeg_scan_info kGrayScans[] = {
    {1, {0}, 0, 0, 0, 0},  {1, {0}, 1, 8, 0, 2},  {1, {0}, 9, 63, 0, 2},
    {1, {0}, 1, 63, 2, 1}, {1, {0}, 1, 63, 1, 0},
};

// Above this quality the tables lean from the encoder's own steep ones towards flat,
// nearly flat at the second: at a high look the eye, and both of the field's tools, see
// the fine detail that the steep tables' high frequencies throw away, so a look costs
// fewer bytes by both tools (the README's figures: sh scripts/bench-encoder.sh).
constexpr int kFlatterAbove = 65;
constexpr int kFlattestAt = 95;

// What the tables keep of their slope at the top. Flat, every step falls from 2 to 1
// between qualities 95 and 96, which doubles the file and leaves nothing between, so a
// high look could only be had at far more bytes than the converter's; with this slope
// kept the steps stay apart.
constexpr double kLeastSteepness = 0.15;

// Each coefficient's step only shrinks as the quality grows (its tables start at 16,
// the flat table's), so sizes still grow with the quality.
void SetQuality(j_compress_ptr info, int quality)
{
    if (quality <= kFlatterAbove) {
        jpeg_set_quality(info, quality, TRUE);
        return;
    }
    const double steepness =
        std::max(kLeastSteepness, 1.0 - static_cast<double>(quality - kFlatterAbove) /
                                            (kFlattestAt - kFlatterAbove));
    jpeg_set_linear_quality(info, 100, FALSE); // the tables as they are, unscaled
    for (int table = 0; table < 2; ++table) {
        unsigned int steps[DCTSIZE2];
        for (int k = 0; k < DCTSIZE2; ++k)
            steps[k] = static_cast<unsigned int>(std::lround(
                16.0 * std::pow(info->quant_tbl_ptrs[table]->quantval[k] / 16.0, steepness)));
        jpeg_add_quant_table(info, table, steps, jpeg_quality_scaling(quality), TRUE);
    }
}

constexpr CompressorCalls<jpeg_compress_struct> kMozjpeg = {
    jpeg_std_error,        [](j_compress_ptr info) { jpeg_create_compress(info); },
    jpeg_destroy_compress, jpeg_set_defaults,
    jpeg_start_compress,   jpeg_write_marker,
    jpeg_write_scanlines,  jpeg_finish_compress};

// jdatadst.c's memory destination, to which mozjpeg's scan search writes each trial scan
// (mozjpeg 8.0.0, as the build fetches and checks it).
struct TrialScanDestination {
    jpeg_destination_mgr pub;
    unsigned char **outbuffer;
    unsigned long *outsize;
    unsigned char *newbuffer; // from malloc
    JOCTET *buffer;
    std::size_t bufsize;
};

// The scan search keeps each trial scan in a buffer of its own and frees them all at the
// end of its last pass; jpeg_destroy_compress leaves them (1.4 MB for a 12-megapixel
// photo). So an encode that a stop or an error ended frees them as it is destroyed.
class TrialScans {
public:
    // Before the encode starts.
    explicit TrialScans(j_compress_ptr info) : info_(info), file_(info->dest)
    {
        info->client_data = this;
        freePool_ = std::exchange(info->mem->free_pool, FreePool);
        selfDestruct_ = std::exchange(info->mem->self_destruct, SelfDestruct);
    }
    TrialScans(const TrialScans &) = delete;
    TrialScans &operator=(const TrialScans &) = delete;

    // At each row the encoder reports. While a trial scan is written, its destination
    // stands in for the file's.
    void Note()
    {
        const auto *scan = reinterpret_cast<const TrialScanDestination *>(info_->dest);
        if (info_->dest != file_ && (scans_.empty() || scans_.back() != scan))
            scans_.push_back(scan);
    }

private:
    static TrialScans &Of(j_common_ptr info)
    {
        return *static_cast<TrialScans *>(info->client_data);
    }

    // A finished encode lets its passes' memory go, the search's buffers already freed.
    static void FreePool(j_common_ptr info, int pool)
    {
        TrialScans &self = Of(info);
        if (pool == JPOOL_IMAGE)
            self.scans_.clear();
        self.freePool_(info, pool);
    }
    static void SelfDestruct(j_common_ptr info)
    {
        TrialScans &self = Of(info);
        // Only buffers that read as the ones written to are freed: another mozjpeg's
        // layout would leave them rather than free what is not a buffer.
        const auto readable = [](const TrialScanDestination *scan) {
            return scan->newbuffer == scan->buffer && scan->pub.next_output_byte >= scan->buffer &&
                   scan->pub.next_output_byte + scan->pub.free_in_buffer ==
                       scan->buffer + scan->bufsize;
        };
        if (std::all_of(self.scans_.begin(), self.scans_.end(), readable))
            for (const TrialScanDestination *scan : self.scans_)
                std::free(scan->newbuffer);
        self.scans_.clear();
        self.selfDestruct_(info);
    }

    j_compress_ptr info_;
    const jpeg_destination_mgr *file_;
    std::vector<const TrialScanDestination *> scans_;
    void (*freePool_)(j_common_ptr, int) = nullptr;
    void (*selfDestruct_)(j_common_ptr) = nullptr;
};

// On success *bytes is the JPEG.
bool Compress(const PixelImage &image, const JpegSettings &settings, std::string *bytes,
              char *message)
{
    // Outlives the encode's jump out and its destruction.
    std::optional<TrialScans> scans;
    JpegSettings watched = settings;
    if (settings.searchScans)
        watched.stopped = [&] {
            if (scans)
                scans->Note();
            return settings.stopped && settings.stopped();
        };
    return CompressWith(kMozjpeg, image, watched, bytes, message, [&](j_compress_ptr info) {
        if (settings.searchScans)
            scans.emplace(info);
        jpeg_c_set_bool_param(info, JBOOLEAN_OPTIMIZE_SCANS, settings.searchScans ? TRUE : FALSE);
        SetQuality(info, settings.quality);
        if (settings.searchScans) {
            jpeg_simple_progression(info); // with the search on, this searches
        } else if (image.channels == 3) {
            info->scan_info = kColourScans;
            info->num_scans = static_cast<int>(std::size(kColourScans));
        } else {
            info->scan_info = kGrayScans;
            info->num_scans = static_cast<int>(std::size(kGrayScans));
        }
    });
}

// As Compress: on success *image holds the pixels.
bool Decompress(const std::string &bytes, PixelImage *image)
{
    jpeg_decompress_struct info;
    ErrorTrap<jpeg_error_mgr, j_common_ptr> trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.Arm();
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->channels = info.output_components;
    const auto rowBytes = static_cast<std::size_t>(image->width) * image->channels;
    image->samples.resize(rowBytes * image->height);
    while (info.output_scanline < info.output_height) {
        auto *row =
            reinterpret_cast<JSAMPROW>(image->samples.data() + info.output_scanline * rowBytes);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

EncodedJpeg EncodeJpeg(const PixelImage &image, const JpegSettings &settings)
{
    EncodedJpeg result;
    result.encoder = settings.encoder;
    const auto expected = static_cast<std::size_t>(image.width) * image.height * image.channels;
    if (image.width < 1 || image.height < 1 || (image.channels != 1 && image.channels != 3) ||
        image.samples.size() != expected) {
        result.error = "the pixels do not make a whole image";
        return result;
    }
    char message[JMSG_LENGTH_MAX];
    const bool written = settings.encoder == JpegEncoderKind::Jpegli
                             ? CompressWithJpegli(image, settings, &result.bytes, message)
                             : Compress(image, settings, &result.bytes, message);
    if (!written) {
        result.bytes.clear();
        result.error = message;
        return result;
    }
    result.ok = true;
    return result;
}

const char *EncoderName(JpegEncoderKind encoder)
{
    return encoder == JpegEncoderKind::Jpegli ? "jpegli" : "mozjpeg";
}

std::optional<PixelImage> DecodeJpeg(const std::string &bytes)
{
    PixelImage image;
    if (!Decompress(bytes, &image))
        return std::nullopt;
    return image;
}
