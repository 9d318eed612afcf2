#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/image/PixelImage.h"

// The encoders the program carries. Both write baseline-table progressive JPEGs with a
// JFIF header that any decoder reads.
enum class JpegEncoderKind {
    Mozjpeg, // trellis quantisation: the fewest bytes at most qualities
    Jpegli,  // libjxl's adaptive quantisation: the fewest at full chroma
};

// How a JPEG is written: the encoder, its quality and sampling, and of metadata only the
// details that are asked for.
struct JpegSettings {
    int quality = 65; // 1-100
    ChromaSampling sampling = ChromaSampling::Halved;
    // Tries many progressive scan scripts for the smallest: a few bytes fewer for more
    // encoding time, which pays for a file encoded once but not for a search's trials.
    bool searchScans = false;
    // APP1 segments' payloads written after the JFIF header: the kept EXIF and XMP, each
    // at most what one segment holds.
    std::vector<std::string> details;
    JpegEncoderKind encoder = JpegEncoderKind::Mozjpeg;
    // Asked between rows and between the encoder's passes: true gives the encode up, with
    // the error "stopped".
    std::function<bool()> stopped;
};

// The encoder's name as the command line's JSON gives it: "mozjpeg", "jpegli".
const char *EncoderName(JpegEncoderKind encoder);

// A JPEG in memory, or why there is none.
struct EncodedJpeg {
    bool ok = false;
    JpegEncoderKind encoder = JpegEncoderKind::Mozjpeg; // the one that wrote it
    std::string bytes;
    std::string error; // the encoder's own message
};

// Encodes on the calling thread; an error of the encoder never ends the program.
EncodedJpeg EncodeJpeg(const PixelImage &image, const JpegSettings &settings);

// The pixels a viewer would show for a JPEG: gray stays one channel, anything else
// comes back as RGB. Nothing when it is not a whole JPEG.
std::optional<PixelImage> DecodeJpeg(const std::string &bytes);
