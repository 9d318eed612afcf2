#include "core/image/ConverterArguments.h"

std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &sourceProfile)
{
    std::vector<std::string> arguments{source};
    if (!sourceProfile.empty())
        arguments.insert(arguments.end(), {"-colorspace", "sRGB", "-profile", sourceProfile});
    arguments.insert(arguments.end(),
                     {"-auto-orient", "-profile", kSrgbProfile, "-colorspace", "sRGB"});
    const bool transparency = KeepsTransparency(options.format);
    if (!transparency)
        arguments.insert(arguments.end(),
                         {"-background", "white", "-alpha", "remove", "-alpha", "off"});
    if (options.customFilter) {
        arguments.emplace_back("-filter");
        arguments.push_back(options.filterName);
    }
    if (options.resizeWidth) {
        arguments.emplace_back("-resize");
        arguments.push_back(std::to_string(options.imageWidth));
    }
    arguments.insert(arguments.end(), {"-print", kConverterFacts, "-strip", "-depth", "8",
                                       transparency ? "pam:-" : "pnm:-"});
    return arguments;
}

SpawnRequest ConverterRequest(const std::string &converterFolder, const std::string &source,
                              const ConversionOptions &options, const std::string &sourceProfile)
{
    SpawnRequest request;
    request.program = converterFolder + "/convert";
    request.arguments = BuildConverterArguments(source + "[0]", options, sourceProfile);
    request.workingDirectory = converterFolder;
    request.outputApart = true;
    request.environment = {{"MAGICK_CONFIGURE_PATH", converterFolder}};
    return request;
}
