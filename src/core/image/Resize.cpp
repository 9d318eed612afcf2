/*
 * Turns the resize options into a geometry string before conversion, and afterwards works out from
 * the resulting size what the resize did. Both halves switch on the same mode, so a change to what
 * a mode asks for must be made in ResizeGeometry and OutcomeOf alike.
 */
#include "core/image/Resize.h"

#include <algorithm>

namespace {

std::string Number(long long value)
{
    return std::to_string(value);
}

} // namespace

std::string ResizeGeometry(const ConversionOptions &options)
{
    // Despite its name, this field switches the resize on for every mode, not just Width.
    if (!options.resizeWidth)
        return {};
    const std::string shrinkOnly = options.neverEnlarge ? ">" : "";
    switch (options.resizeMode) {
    case ResizeMode::Width:
        return Number(options.imageWidth) + shrinkOnly;
    case ResizeMode::Height:
        return "x" + Number(options.imageHeight) + shrinkOnly;
    case ResizeMode::LongEdge:
        return Number(options.edgeLength) + "x" + Number(options.edgeLength) + shrinkOnly;
    case ResizeMode::ShortEdge:
        // The caret makes the square a minimum to cover, so the short edge lands on the length;
        // without it the long edge would.
        return Number(options.edgeLength) + "x" + Number(options.edgeLength) + "^" + shrinkOnly;
    case ResizeMode::Percent:
        if (options.neverEnlarge && options.resizePercent > 100)
            return {};
        return Number(options.resizePercent) + "%";
    case ResizeMode::Box:
        break;
    }
    return Number(options.imageWidth) + "x" + Number(options.imageHeight) + shrinkOnly;
}

namespace {

ResizeOutcome OutcomeOf(const ConversionOptions &options, const PixelSize &converted,
                        const std::optional<PixelSize> &source)
{
    if (!options.resizeWidth)
        return ResizeOutcome::NotAsked;
    // When enlarging is barred, a picture still below the size asked must have been left alone.
    // One exactly at that size counts as Resized.
    if (options.neverEnlarge) {
        const long long width = converted.width, height = converted.height;
        const long long longEdge = std::max(width, height), shortEdge = std::min(width, height);
        bool smaller = false;
        switch (options.resizeMode) {
        case ResizeMode::Width:
            smaller = width < options.imageWidth;
            break;
        case ResizeMode::Height:
            smaller = height < options.imageHeight;
            break;
        case ResizeMode::LongEdge:
            smaller = longEdge < options.edgeLength;
            break;
        case ResizeMode::ShortEdge:
            smaller = shortEdge < options.edgeLength;
            break;
        case ResizeMode::Percent:
            smaller = options.resizePercent > 100;
            break;
        case ResizeMode::Box:
            // A picture fitted to the box touches at least one side, so both must be short: for
            // 1920x1080, 1440x1080 is Resized and 640x480 is NotEnlarged.
            smaller = width < options.imageWidth && height < options.imageHeight;
            break;
        }
        return smaller ? ResizeOutcome::NotEnlarged : ResizeOutcome::Resized;
    }
    // With no source size growth can't be told, and the outcome falls through to Resized.
    if (source && converted.Pixels() > source->Pixels())
        return ResizeOutcome::Enlarged;
    return ResizeOutcome::Resized;
}

} // namespace

ResizeResult ResizeResultOf(const ConversionOptions &options, const PixelSize &converted,
                            const std::optional<PixelSize> &source)
{
    // The values follow the order of ResizeResult's fields, so reordering those means changing
    // this line too.
    return {OutcomeOf(options, converted, source), options.resizeMode, options.neverEnlarge,
            converted};
}

std::string DescribeNotEnlarged(const PixelSize &size)
{
    return "not enlarged: " + std::to_string(size.width) + " \u00d7 " +
           std::to_string(size.height) + " is smaller than asked";
}
