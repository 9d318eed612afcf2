/*
 * Turns the options into the converter's arguments, one string each, in the order they take
 * effect; an option that is off adds nothing.
 */
#include "core/ConverterArguments.h"

std::vector<std::string> BuildConverterArguments(const std::string &source,
                                                 const ConversionOptions &options,
                                                 const std::string &output)
{
    // The background is set before remove, which blends transparent pixels onto it; off then drops
    // the channel.
    std::vector<std::string> arguments{source,        "-auto-orient", "-profile", kSrgbProfile,
                                       "-background", "white",        "-alpha",   "remove",
                                       "-alpha",      "off"};
    if (options.limitFileSize) {
        arguments.emplace_back("-define");
        arguments.push_back("jpeg:extent=" + std::to_string(options.fileSizeLimitKb) + "kb");
    }
    if (options.changeQuality) {
        arguments.emplace_back("-quality");
        arguments.push_back(std::to_string(options.quality));
    }
    if (options.customFilter) {
        arguments.emplace_back("-filter");
        arguments.push_back(options.filterName);
    }
    if (options.resizeWidth) {
        arguments.emplace_back("-resize");
        // A width alone lets the height follow: 800 turns 4000 by 3000 into 800 by 600.
        arguments.push_back(std::to_string(options.imageWidth));
    }
    arguments.insert(arguments.end(), {"-strip", "-interlace", "Plane"});
    arguments.push_back(output);
    return arguments;
}
