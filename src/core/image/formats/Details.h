#pragma once

#include <string>
#include <string_view>
#include <vector>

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
