#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/image/formats/FormatEncoders.h"

// The kept details as a JPEG carries them, made into what the other formats store: the
// TIFF block of the EXIF without its "Exif\0\0" mark, the XMP packet without its
// namespace.
struct Details {
    std::string exif;
    std::string xmp;
};

inline Details DetailsOf(const std::vector<std::string> &segments)
{
    constexpr std::string_view kExifMark{"Exif\0\0", 6};
    constexpr std::string_view kXmpMark{"http://ns.adobe.com/xap/1.0/\0", 29};
    Details details;
    for (const std::string &segment : segments) {
        const std::string_view text = segment;
        if (text.starts_with(kExifMark))
            details.exif = text.substr(kExifMark.size());
        else if (text.starts_with(kXmpMark))
            details.xmp = text.substr(kXmpMark.size());
    }
    return details;
}

// How the PNG and WebP files, the encoders' own and the kept sources, store the details.

// A PNG chunk, its length, type, data and CRC, added to the end of a file.
void AppendPngChunk(std::string &file, std::string_view type, std::string_view data);

// The EXIF in an eXIf chunk and the XMP in an uncompressed iTXt one, put before the first
// image data of a whole PNG file. False where the file has no image data.
bool PutPngDetails(std::string &file, const Details &details);

// The EXIF and XMP chunks laid into a whole WebP file, in place of any it had, with the
// VP8X header that announces them; error says why where they could not be.
bool PutWebpDetails(std::string &file, const Details &details, std::string &error);

// A whole WebP file with the kept details (APP1 payloads) laid in, or why they could not be.
EncodedFile WebpWithDetails(std::string file, const std::vector<std::string> &details);
