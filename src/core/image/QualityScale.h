#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/PixelImage.h"
#include "core/image/jpeg/JpegEncoder.h"

// How a conversion writes its JPEG at a quality: the converter's chroma sampling (or
// the one given), the encoder with the fewer bytes for the same look there, the details.
JpegSettings SettingsFor(const ConvertedImage &image, int quality,
                         const std::vector<std::string> &details = {},
                         std::optional<ChromaSampling> sampling = std::nullopt);

