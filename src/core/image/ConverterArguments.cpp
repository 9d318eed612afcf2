/*
 * Turns one conversion's options into a converter command line and wraps it in a request ready to
 * spawn. The converter applies its operators in the order listed, so the sequence is the
 * algorithm: colours and orientation are settled first, then transparency, then the resize, and
 * the pixel output comes last.
 */
#include "core/image/ConverterArguments.h"

#include <array>

#include "core/image/Resize.h"

std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &sourceProfile, int orientation,
                                                 bool dropProfile)
{
    // The source leads because the operators act on a picture already read; ConverterFailureReason
    // later inserts its debug settings ahead of it.
    std::vector<std::string> arguments{source};
    // Without its own profile, the picture is only given sRGB's below.
    if (dropProfile)
        arguments.insert(arguments.end(), {"+profile", "icc"});
    else if (!sourceProfile.empty())
        arguments.insert(arguments.end(), {"-colorspace", "sRGB", "-profile", sourceProfile});
    // The converter's names of EXIF's orientations 1 to 8; -auto-orient then applies it.
    constexpr std::array<const char *, 8> kOrientations = {
        "TopLeft", "TopRight", "BottomRight", "BottomLeft",
        "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    // Values outside 2 to 8 add nothing, 1 being upright already; 6 picks index 5, "RightTop".
    if (orientation >= 2 && orientation <= 8)
        arguments.insert(arguments.end(), {"-orient", kOrientations[orientation - 1]});
    arguments.insert(arguments.end(),
                     {"-auto-orient", "-profile", kSrgbProfile, "-colorspace", "sRGB"});
    const bool transparency = KeepsTransparency(options.format);
    // The background must be set before "-alpha remove", which blends onto it; "-alpha off" then
    // drops the channel.
    if (!transparency)
        arguments.insert(arguments.end(),
                         {"-background", "white", "-alpha", "remove", "-alpha", "off"});
    if (options.customFilter) {
        arguments.emplace_back("-filter");
        arguments.push_back(options.filterName);
    }
    // An empty geometry means no resize, and a filter given above then has nothing to act on.
    if (const std::string geometry = ResizeGeometry(options); !geometry.empty())
        arguments.insert(arguments.end(), {"-resize", geometry});
    arguments.insert(arguments.end(), {"-print", kConverterFacts, "-strip", "-depth", "8",
                                       transparency ? "pam:-" : "pnm:-"});
    return arguments;
}

SpawnRequest ConverterRequest(const std::string &converterFolder, const std::string &source,
                              const ConversionOptions &options, const std::string &sourceProfile,
                              int orientation, bool dropProfile)
{
    SpawnRequest request;
    request.program = converterFolder + "/convert";
    // "[0]" makes photo.tif into photo.tif[0], so a file of many pages yields one picture on the
    // output.
    request.arguments =
        BuildConverterArguments(source + "[0]", options, sourceProfile, orientation, dropProfile);
    request.workingDirectory = converterFolder;
    request.outputApart = true;
    // ConverterCrashReason also searches this list for MAGICK_TEMPORARY_PATH, and takes
    // RuntimeFolder() where it is absent.
    request.environment = {{"MAGICK_CONFIGURE_PATH", converterFolder}};
    return request;
}
