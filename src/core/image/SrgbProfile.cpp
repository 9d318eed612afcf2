#include "core/image/SrgbProfile.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <lcms2.h>

#include "core/image/ConverterArguments.h"

namespace {

// Two 8-bit levels in 16-bit units. sRGB's own profiles differ among themselves by up to
// about 1.4 levels at the edge of the gamut (a saturated green), from how each wrote the
// primaries down; another curve moves the shadows by several.
constexpr int kMostShift = 2 * 257;

// The colours tried: every gray, where a curve's difference shows first, and a grid over
// the whole cube, where the primaries' does.
std::vector<std::uint16_t> Colours()
{
    std::vector<std::uint16_t> colours;
    for (int level = 0; level < 256; ++level)
        colours.insert(colours.end(), 3, static_cast<std::uint16_t>(level * 257));
    for (int red = 0; red < 256; red += 17)
        for (int green = 0; green < 256; green += 17)
            for (int blue = 0; blue < 256; blue += 17)
                for (const int level : {red, green, blue})
                    colours.push_back(static_cast<std::uint16_t>(level * 257));
    return colours;
}

bool KeepsEveryLevel(cmsHPROFILE from, cmsHPROFILE to, cmsUInt32Number intent)
{
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_16, to, TYPE_RGB_16, intent, cmsFLAGS_NOCACHE);
    if (!transform)
        return false;
    static const std::vector<std::uint16_t> colours = Colours();
    std::vector<std::uint16_t> converted(colours.size());
    cmsDoTransform(transform, colours.data(), converted.data(),
                   static_cast<cmsUInt32Number>(colours.size() / 3));
    cmsDeleteTransform(transform);
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (std::abs(static_cast<int>(converted[i]) - colours[i]) > kMostShift)
            return false;
    return true;
}

} // namespace

bool DescribesSrgb(std::string_view iccProfile)
{
    if (iccProfile.empty())
        return false;
    cmsHPROFILE source =
        cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size()));
    if (!source)
        return false;
    bool same = false;
    if (cmsGetColorSpace(source) == cmsSigRgbData) {
        // The very profile the converter converts to, else lcms2's own sRGB.
        cmsHPROFILE srgb = cmsOpenProfileFromFile(kSrgbProfile, "r");
        if (!srgb)
            srgb = cmsCreate_sRGBProfile();
        if (srgb) {
            same = KeepsEveryLevel(source, srgb, INTENT_PERCEPTUAL) &&
                   KeepsEveryLevel(source, srgb, INTENT_RELATIVE_COLORIMETRIC);
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
    return same;
}
