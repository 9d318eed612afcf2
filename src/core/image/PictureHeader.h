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
// by the file's content rather than its name.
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
};

// Reads at most a few megabytes of the file, whatever its header claims.
PictureHeader ReadPictureHeader(const std::string &path);

// The header's size alone.
std::optional<PixelSize> ReadPixelSize(const std::string &path);
