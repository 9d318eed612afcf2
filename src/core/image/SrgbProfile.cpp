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
    // Unoptimised: for a few thousand colours, working out a table first costs six times
    // what it saves (13 ms against 2 a profile).
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_RGB_16, to, TYPE_RGB_16, intent,
                                                 cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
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

// An RGB profile and the sRGB one the converter converts to (else lcms2's own), open
// together; neither where the first is not an RGB profile.
class ProfilePair {
public:
    explicit ProfilePair(std::string_view iccProfile)
    {
        if (iccProfile.empty())
            return;
        from_ = cmsOpenProfileFromMem(iccProfile.data(),
                                      static_cast<cmsUInt32Number>(iccProfile.size()));
        if (!from_ || cmsGetColorSpace(from_) != cmsSigRgbData)
            return;
        to_ = cmsOpenProfileFromFile(kSrgbProfile, "r");
        if (!to_)
            to_ = cmsCreate_sRGBProfile();
    }
    ~ProfilePair()
    {
        if (from_)
            cmsCloseProfile(from_);
        if (to_)
            cmsCloseProfile(to_);
    }
    ProfilePair(const ProfilePair &) = delete;
    ProfilePair &operator=(const ProfilePair &) = delete;

    bool Open() const { return from_ && to_; }
    cmsHPROFILE From() const { return from_; }
    cmsHPROFILE To() const { return to_; }

private:
    cmsHPROFILE from_ = nullptr;
    cmsHPROFILE to_ = nullptr;
};

} // namespace

ProfileColours ColoursOfProfile(std::string_view iccProfile)
{
    const ProfilePair profiles(iccProfile);
    if (!profiles.Open())
        return ProfileColours::Unusable;
    return KeepsEveryLevel(profiles.From(), profiles.To(), INTENT_PERCEPTUAL) &&
                   KeepsEveryLevel(profiles.From(), profiles.To(), INTENT_RELATIVE_COLORIMETRIC)
               ? ProfileColours::Srgb
               : ProfileColours::Other;
}

bool ConvertToSrgb(PixelImage &pixels, std::string_view iccProfile)
{
    const ProfilePair profiles(iccProfile);
    if (!profiles.Open())
        return false;
    const bool gray = pixels.channels <= 2;
    const bool opacity = pixels.channels == 4;
    const cmsUInt32Number layout = opacity ? TYPE_RGBA_8 : TYPE_RGB_8;
    cmsHTRANSFORM transform =
        cmsCreateTransform(profiles.From(), layout, profiles.To(), layout, INTENT_PERCEPTUAL,
                           opacity ? cmsFLAGS_COPY_ALPHA : 0);
    if (!transform)
        return false;
    auto *samples = reinterpret_cast<unsigned char *>(pixels.samples.data());
    const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
    if (gray) {
        // A gray's level through the profile as the same level in each channel: the
        // profile's neutral stays neutral, so its green stands for the three.
        std::array<unsigned char, 256 * 3> levels{};
        for (std::size_t level = 0; level < 256; ++level)
            levels[level * 3] = levels[level * 3 + 1] = levels[level * 3 + 2] =
                static_cast<unsigned char>(level);
        std::array<unsigned char, 256 * 3> converted{};
        cmsDoTransform(transform, levels.data(), converted.data(), 256);
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char &level = samples[i * pixels.channels];
            level = converted[static_cast<std::size_t>(level) * 3 + 1];
        }
    } else {
        cmsDoTransform(transform, samples, samples, static_cast<cmsUInt32Number>(count));
    }
    cmsDeleteTransform(transform);
    return true;
}
