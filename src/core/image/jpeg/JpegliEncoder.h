#pragma once

#include <string>

#include "core/image/jpeg/JpegEncoder.h"

// Encodes with jpegli, at the look that mozjpeg gives the quality: its own tables for the
// chroma sampling, adaptive quantisation, its fixed progression. Never its XYB colours,
// which need a profile in the file that not every viewer reads. For EncodeJpeg, which
// checks the pixels: true with the JPEG in *bytes, else false with the encoder's message
// in message (of JMSG_LENGTH_MAX).
bool CompressWithJpegli(const PixelImage &image, const JpegSettings &settings, std::string *bytes,
                        char *message);
