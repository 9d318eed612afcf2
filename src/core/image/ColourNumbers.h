#pragma once

#include <string>

#include "core/image/PictureHeader.h"

// An ICC profile of the RGB colours that a HEIF's colour numbers (ITU-T H.273's primaries
// and transfer) describe, for the converter to convert from as from a profile of the file's
// own. Empty where they are sRGB's, or not told, or not a display's colours that a profile
// can describe (PQ and HLG's high dynamic range, say): the converter takes those as sRGB's.
std::string ProfileForColourNumbers(const PictureHeader::ColourNumbers &numbers);
