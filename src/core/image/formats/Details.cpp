/*
 * Adds EXIF and XMP to finished PNG and WebP files without encoding the picture again. For PNG the
 * chunks are built by hand and spliced in ahead of the image data; for WebP libwebp's mux takes
 * the file apart and assembles it anew. Both work on the caller's string and change it only as
 * their last step, so a failure leaves it as it was.
 */
#include "core/image/formats/Details.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include <webp/mux.h>
#include <zlib.h>

namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

void AppendBigEndian32(std::string &bytes, std::uint32_t value)
{
    for (const int shift : {24, 16, 8, 0})
        bytes += static_cast<char>(value >> shift);
}

} // namespace

void AppendPngChunk(std::string &file, std::string_view type, std::string_view data)
{
    AppendBigEndian32(file, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the place where the type starts
    // is remembered.
    const std::size_t typeAt = file.size();
    file += type;
    file += data;
    AppendBigEndian32(file, static_cast<std::uint32_t>(
                                crc32(0, reinterpret_cast<const Bytef *>(file.data() + typeAt),
                                      static_cast<uInt>(file.size() - typeAt))));
}

bool PutPngDetails(std::string &file, const Details &details)
{
    // The walk starts after the eight signature bytes and steps over length, type, data and CRC: a
    // 13-byte header chunk takes it from 8 to 8 + 12 + 13 = 33.
    std::size_t at = 8;
    while (at + 12 <= file.size() && std::string_view(file.data() + at + 4, 4) != "IDAT")
        at += 12 + std::size_t{BigEndian32(file, at)};
    if (at + 12 > file.size())
        return false;
    std::string chunks;
    if (!details.exif.empty())
        AppendPngChunk(chunks, "eXIf", details.exif);
    // The length 22 is given below because the text holds zeros, 17 keyword letters and five zero
    // bytes; without it the string would end at the first zero.
    if (!details.xmp.empty()) {
        // The keyword, then no compression, no language and no translated keyword.
        std::string text("XML:com.adobe.xmp\0\0\0\0\0", 22);
        AppendPngChunk(chunks, "iTXt", text + details.xmp);
    }
    file.insert(at, chunks);
    return true;
}

bool PutWebpDetails(std::string &file, const Details &details, std::string &error)
{
    WebPData image{reinterpret_cast<const uint8_t *>(file.data()), file.size()};
    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxCreate(&image, 1),
                                                                 WebPMuxDelete);
    if (!mux) {
        error = "libwebp's mux could not read the picture";
        return false;
    }
    for (const auto &[name, data] : std::array<std::pair<const char *, const std::string *>, 2>{
             {{"EXIF", &details.exif}, {"XMP ", &details.xmp}}}) {
        if (data->empty()) {
            // Deleting a chunk the file does not have only returns a status, which does not matter
            // here, so the result is not looked at.
            WebPMuxDeleteChunk(mux.get(), name);
            continue;
        }
        WebPData chunk{reinterpret_cast<const uint8_t *>(data->data()), data->size()};
        if (WebPMuxSetChunk(mux.get(), name, &chunk, 1) != WEBP_MUX_OK) {
            error = "libwebp's mux could not keep the details";
            return false;
        }
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
        error = "libwebp's mux could not write the picture";
        return false;
    }
    file.assign(reinterpret_cast<const char *>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    return true;
}

EncodedFile WebpWithDetails(std::string file, const std::vector<std::string> &details)
{
    EncodedFile encoded;
    const Details kept = DetailsOf(details);
    // With no details the file passes through as it came, without a trip through the mux. On
    // failure ok stays false and the bytes stay empty.
    if ((!kept.exif.empty() || !kept.xmp.empty()) && !PutWebpDetails(file, kept, encoded.error))
        return encoded;
    encoded.bytes = std::move(file);
    encoded.ok = true;
    return encoded;
}
