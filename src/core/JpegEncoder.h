#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/PixelImage.h"

// How a JPEG is written: mozjpeg's trellis quantisation and progressive scans, a JFIF
// header, and of metadata only the details that are asked for.
struct JpegSettings {
    int quality = 65; // 1-100
    ChromaSampling sampling = ChromaSampling::Halved;
    // Tries many progressive scan scripts for the smallest: about 1 % fewer bytes for
    // nearly twice the encoding time.
    bool searchScans = false;
    // APP1 segments' payloads written after the JFIF header: the kept EXIF and XMP, each
    // at most what one segment holds.
    std::vector<std::string> details;
};

// A JPEG in memory, or why there is none.
struct EncodedJpeg {
    bool ok = false;
    std::string bytes;
    std::string error; // the encoder's own message
};

// Encodes on the calling thread; an error of the encoder never ends the program.
EncodedJpeg EncodeJpeg(const PixelImage &image, const JpegSettings &settings);

// The pixels a viewer would show for a JPEG: gray stays one channel, anything else
// comes back as RGB. Nothing when it is not a whole JPEG.
std::optional<PixelImage> DecodeJpeg(const std::string &bytes);
