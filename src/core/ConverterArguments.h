#pragma once

#include <string>
#include <vector>

#include "core/ConversionOptions.h"

// The converter's argument list: the source, the chosen options, then the fixed
// "-strip -interlace Plane" and the output. The filter comes before the resize,
// since the converter applies a filter only to a resize that follows it.
std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &output);
