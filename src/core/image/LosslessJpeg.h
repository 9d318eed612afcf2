#pragma once

#include <string>
#include <vector>

#include "core/Result.h"

class ConverterStop;

// Debian's jpegtran (libjpeg-turbo-progs): it reads the source's own coefficients, so
// the picture is not encoded a second time. Run as a child, as the converter is: the
// source is outside input, and Debian's decoder is the maintained one.
inline constexpr char kJpegtran[] = "/usr/bin/jpegtran";

// The JPEG source's own picture, its scans optimised, without any of its metadata,
// turned upright by the given EXIF orientation, with the details (APP1 payloads, each
// at most what one segment holds) put
// after its header. None when it cannot be done without a loss (an orientation that
// does not turn whole blocks) or jpegtran fails; the reason then says why ("transformation
// is not perfect").
Result<std::string> CopyLosslessly(const std::string &source, int orientation,
                                   const std::vector<std::string> &details,
                                   ConverterStop *stop = nullptr);
