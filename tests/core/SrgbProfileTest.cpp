/*
 * Checks that DescribesSrgb accepts sRGB profiles from several makers and turns down near misses,
 * other colour spaces and broken bytes. The profiles are read from colord's files, built in memory
 * with lcms2 or taken from the test support, and each reaches the check as a plain string of
 * bytes.
 */
#include "core/image/SrgbProfile.h"

#include <array>
#include <string>

#include <lcms2.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

constexpr char kColord[] = "/usr/share/color/icc/colord/";

// Takes over the profile and closes it, so a create call can be passed straight in. A null profile
// gives an empty string.
std::string Saved(cmsHPROFILE profile)
{
    std::string bytes;
    cmsUInt32Number size = 0;
    // The call without a buffer only asks for the size.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// sRGB's primaries and white with another curve: a profile a step from sRGB's.
std::string SrgbPrimariesWithGamma(double gamma)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
    // All three channels share one curve, which is therefore freed once.
    cmsToneCurve *curves[3] = {curve, curve, curve};
    const std::string bytes = Saved(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

} // namespace

// Profiles that cameras and editors tag sRGB pictures with are told from those whose
// colours a converter must move, however little.
TEST(SrgbProfile, SrgbsOwnProfilesAreToldFromOthers)
{
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    const std::string gray = Saved(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    const struct {
        const char *name;
        std::string profile;
        bool srgb;
    } cases[] = {
        {"colord's sRGB", ReadFile(std::string(kColord) + "sRGB.icc"), true},
        {"lcms2's sRGB", Saved(cmsCreate_sRGBProfile()), true},
        {"an editor's sRGB", EditorsSrgbProfile(), true},
        {"gamma 2.2 on sRGB's primaries", SrgbPrimariesWithGamma(2.2), false},
        {"Rec. 709's curve", ReadFile(std::string(kColord) + "Rec709.icc"), false},
        {"Adobe RGB", ReadFile(std::string(kColord) + "AdobeRGB1998.icc"), false},
        {"red and green swapped", ReadFile(std::string(kColord) + "SwappedRedAndGreen.icc"), false},
        {"gray", gray, false},
        {"not a profile", std::string(600, 'x'), false},
        {"cut short", ReadFile(std::string(kColord) + "sRGB.icc").substr(0, 200), false},
        {"none", "", false},
    };
    for (const auto &c : cases) {
        // An empty string is expected to be "not sRGB", so an unreadable file could pass unnoticed
        // as one of the false rows. Only the row named "none" may be empty.
        ASSERT_FALSE(c.profile.empty() && std::string(c.name) != "none") << c.name;
        EXPECT_EQ(DescribesSrgb(c.profile), c.srgb) << c.name;
    }
}
