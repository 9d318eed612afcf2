#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/image/PixelImage.h"

// The encoders of the formats beside JPEG, each on the converter's pixels (gray or RGB,
// with or without opacity) and each with its own library.

// How a file is written: the quality on the program's scale, the details that are kept,
// and the stop.
struct FormatSettings {
    int quality = 65; // 1-100; for WebP and AVIF, 100 is lossless
    // The kept details as a JPEG carries them (APP1 payloads): "Exif\0\0" and a TIFF
    // block, the XMP namespace and packet. Each format stores them its own way.
    std::vector<std::string> details;
    // Asked between the encoder's steps: true gives the encode up, with the error
    // "stopped".
    std::function<bool()> stopped;
    // AVIF's chroma: full or halved, where a search chooses it; else by the quality
    // (kAvifFullChromaFrom).
    std::optional<bool> fullChroma;
};

// A file in memory, or the encoder's own words for why there is none.
struct EncodedFile {
    bool ok = false;
    std::string bytes;
    std::string error;
};

// How a PNG's deflate stream is made. Libdeflate is the program's (measured:
// scripts/bench-formats.sh); zlib's is there to be measured against it.
enum class PngDeflate {
    Zlib,       // libpng's own, at zlib's level 9 with its strategies
    Libdeflate, // libdeflate's level 12
};

// Lossless: the quality is not used. A picture of at most 256 colours (with their
// opacity) is written with a palette, gray stays gray, and fewer bits a sample are used
// where they hold it exactly. EXIF goes into an eXIf chunk, XMP into an iTXt one.
EncodedFile EncodePng(const PixelImage &image, const FormatSettings &settings,
                      PngDeflate deflate = PngDeflate::Libdeflate);

// WebP's lossy format at the quality that looks as the JPEG of that quality does, or
// lossless at 100. EXIF and XMP in their chunks.
EncodedFile EncodeWebp(const PixelImage &image, const FormatSettings &settings);

// AV1 in AVIF at the quantizer that looks as the JPEG of that quality does: full chroma at
// the highest qualities, gray in one plane, lossless at 100. EXIF and XMP as items.
EncodedFile EncodeAvif(const PixelImage &image, const FormatSettings &settings);

// The libraries' own quality settings for the program's quality, as measured against its
// JPEGs (scripts/bench-formats.sh).
int WebpQualityFor(int quality);
int AvifQuantizerFor(int quality, std::optional<bool> fullChroma = std::nullopt);
// The quality from which AVIF keeps full chroma: there, by both SSIMULACRA and
// Butteraugli, 4:4:4 takes fewer bytes than 4:2:0 for the JPEG's look (below it, up to a
// fifth more by Butteraugli).
inline constexpr int kAvifFullChromaFrom = 95;
