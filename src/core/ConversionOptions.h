#pragma once

#include <array>
#include <string>
#include <string_view>

// Resampling filters the converter knows, in the order the options dialog lists them.
inline constexpr std::array<std::string_view, 21> kFilterNames = {
    "Bessel",  "Box",          "Cubic",    "Gaussian",      "Hamming",       "Hermite",
    "Lanczos", "LanczosSharp", "Lanczos2", "Lanczos2Sharp", "LanczosRadius", "Mitchell",
    "Point",   "Quadratic",    "Robidoux", "RobidouxSharp", "Sinc",          "SincFast",
    "Spline",  "Triangle",     "Welch"};

inline constexpr int kDefaultFilterIndex = 8;

// The conversion choices of one run. Numbers are taken as the options dialog reads
// them; nothing here clamps them.
struct ConversionOptions {
    bool changeQuality = true;
    long long quality = 65;
    bool limitFileSize = false;
    long long fileSizeLimitKb = 250;
    bool resizeWidth = false;
    long long imageWidth = 800;
    bool customFilter = false;
    std::string filterName = std::string(kFilterNames[kDefaultFilterIndex]);
};
