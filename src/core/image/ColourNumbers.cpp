#include "core/image/ColourNumbers.h"

#include <array>
#include <optional>

#include <lcms2.h>

namespace {

// The chromaticities (x, y) of red, green, blue and white.
struct Primaries {
    std::array<double, 8> xy;
};

std::optional<Primaries> PrimariesOf(int code)
{
    constexpr double d65x = 0.3127, d65y = 0.3290;
    switch (code) {
    case 4: // BT.470 M, white C
        return Primaries{{0.67, 0.33, 0.21, 0.71, 0.14, 0.08, 0.310, 0.316}};
    case 5: // BT.470 B/G, BT.601 625 lines
        return Primaries{{0.64, 0.33, 0.29, 0.60, 0.15, 0.06, d65x, d65y}};
    case 6: // BT.601 525 lines
    case 7: // SMPTE 240M
        return Primaries{{0.630, 0.340, 0.310, 0.595, 0.155, 0.070, d65x, d65y}};
    case 9: // BT.2020
        return Primaries{{0.708, 0.292, 0.170, 0.797, 0.131, 0.046, d65x, d65y}};
    case 11: // DCI-P3, its own white
        return Primaries{{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}};
    case 12: // Display P3
        return Primaries{{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, d65x, d65y}};
    case 22: // EBU 3213-E
        return Primaries{{0.630, 0.340, 0.295, 0.605, 0.155, 0.077, d65x, d65y}};
    default: // BT.709's, sRGB's, are 1; 2 is not told
        return std::nullopt;
    }
}

// The transfer as lcms2's parametric curve: its type and parameters. BT.709's and BT.2020's
// camera curves, close to sRGB's, are taken as sRGB's: their encoders mostly mean that.
std::optional<std::pair<int, std::array<double, 5>>> CurveOf(int code)
{
    constexpr std::array<double, 5> srgb = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    switch (code) {
    case 1:
    case 2:
    case 6:
    case 13:
    case 14:
    case 15:
        return std::pair{4, srgb};
    case 4:
        return std::pair{1, std::array<double, 5>{2.2}};
    case 5:
        return std::pair{1, std::array<double, 5>{2.8}};
    case 8:
        return std::pair{1, std::array<double, 5>{1.0}};
    default:
        return std::nullopt;
    }
}

} // namespace

std::string ProfileForColourNumbers(const PictureHeader::ColourNumbers &numbers)
{
    const std::optional<Primaries> primaries = PrimariesOf(numbers.primaries);
    const auto curve = CurveOf(numbers.transfer);
    const bool srgbCurve = curve && curve->first == 4;
    if (!curve || (!primaries && srgbCurve) ||
        (!primaries && numbers.primaries != 1 && numbers.primaries != 2))
        return {};
    const std::array<double, 8> xy =
        primaries ? primaries->xy
                  : std::array<double, 8>{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    const cmsCIExyY white{xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE rgb{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    cmsToneCurve *tone = cmsBuildParametricToneCurve(nullptr, curve->first, curve->second.data());
    if (!tone)
        return {};
    cmsToneCurve *curves[3] = {tone, tone, tone};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &rgb, curves);
    cmsFreeToneCurve(tone);
    if (!profile)
        return {};
    std::string bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}
