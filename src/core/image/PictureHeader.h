#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A picture's size as its file's header gives it.
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
};

// What a PNG, JPEG, GIF, BMP, HEIC/HEIF, AVIF, WebP or TIFF file's header says of the
// picture the converter reads (the first frame or page, a HEIF's primary picture), told
// by the file's content rather than its name. A GIF's frames are counted within its first
// few megabytes.
struct PictureHeader {
    // The format the content is, where it is one of these; a HEIF whose brands name AVIF
    // is an AVIF.
    enum class Format { Png, Jpeg, Gif, Bmp, Webp, Tiff, Heif, Avif };
    std::optional<Format> format;
    // None for another file, a header cut short, a zero size or a header that points
    // outside its file.
    std::optional<PixelSize> size;
    // The file holds other pictures beside that one: a TIFF's further pages, a HEIF's
    // other pictures (not its thumbnails, depth or transparency), an animated WebP's frames.
    bool severalPictures = false;
    // A HEIF's own RGB colour profile (ICC) of that picture, which the converter's reader
    // leaves out; empty for the other formats, which it reads itself.
    std::string colourProfile;
    // The RGB colour profile (ICC) that the converter's reader takes from a JPEG (its
    // APP2 pieces, put together), a PNG (its iCCP, inflated) or a WebP (its ICCP); empty
    // where there is none, a piece is missing, or it is not a whole RGB profile.
    std::string readersProfile;
    // A JPEG's colour components as its frame says: 1 gray, 3 YCbCr or RGB, 4 CMYK.
    int jpegComponents = 0;
    // The header says the picture has no opacity: a JPEG, a colour PNG without alpha or
    // tRNS, a WebP without alpha. False where it may have some, or for another format.
    bool opaque = false;
    // The bits of each sample, where the header says: a JPEG's precision, a PNG's depth, a
    // WebP's 8, a HEIF's "pixi". 0 for another format, or a HEIF that does not say.
    int depth = 0;
    // A HEIF's colours told only as numbers (its "nclx" colour box, the codes of ITU-T
    // H.273), which the converter's reader takes for sRGB's whatever they say.
    struct ColourNumbers {
        std::uint16_t primaries = 2, transfer = 2, matrix = 2; // 2: not told
    };
    std::optional<ColourNumbers> colourNumbers;
    // The EXIF orientation (2 to 8) the converter's reader leaves out, which the
    // converter is to apply: a WebP's, or a HEIF's whose picture has no turn or mirror of
    // its own (its "irot" and "imir", which the reader applies in the EXIF's stead).
    // 0 where there is none to apply.
    int orientation = 0;
    // A HEIF's EXIF (its Exif item, from the TIFF header on) and XMP (its item of that
    // content type), which the details reader cannot find itself; detailsUnreadable where
    // such an item is there but cannot be read (it points outside the file, is larger than
    // one read takes, or is no EXIF).
    std::string exif;
    std::string xmp;
    bool detailsUnreadable = false;
};

// Reads at most a few megabytes of the file, whatever its header claims.
PictureHeader ReadPictureHeader(const std::string &path);

// The header's size alone.
std::optional<PixelSize> ReadPixelSize(const std::string &path);
