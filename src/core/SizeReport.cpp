/*
 * Turns byte counts into short display text and builds the before-and-after line from it: both
 * sizes, the rounded percentage and, where they apply, remarks that the output grew or passed the
 * limit.
 */
#include "core/SizeReport.h"

#include <cmath>
#include <cstdio>

std::string ReadableSize(std::uintmax_t bytes)
{
    char text[64];
    // MB takes over at 1000 KB, not 1024: 1,024,000 bytes reads "1.0 MB".
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    else if (kb < 1000)
        std::snprintf(text, sizeof text, "%.0f KB", std::max(1.0, std::round(kb)));
    else
        std::snprintf(text, sizeof text, "%.1f MB", kb / 1024.0);
    return text;
}

std::string DescribeSizeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                               std::optional<long long> limitKb)
{
    std::string text = ReadableSize(sourceBytes) + " \u2192 " + ReadableSize(outputBytes) + " (";
    // An empty source counts as no change, which avoids dividing by zero.
    const double change =
        sourceBytes == 0
            ? 0.0
            : 100.0 * (static_cast<double>(outputBytes) - static_cast<double>(sourceBytes)) /
                  static_cast<double>(sourceBytes);
    const long long percent = std::llround(change);
    if (percent < 0)
        text += "\u2212" + std::to_string(-percent) + " %";
    else
        text += "+" + std::to_string(percent) + " %";
    // Compares bytes, not the rounded percentage, so even "+0 %" can be called larger.
    if (outputBytes > sourceBytes)
        text += ", larger than the source";
    if (limitKb && outputBytes > static_cast<std::uintmax_t>(*limitKb) * 1024)
        text +=
            ", over the " + ReadableSize(static_cast<std::uintmax_t>(*limitKb) * 1024) + " limit";
    return text + ")";
}
