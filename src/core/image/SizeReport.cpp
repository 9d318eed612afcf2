#include "core/image/SizeReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/image/ConversionOptions.h"

std::string ReadableSize(std::uintmax_t bytes)
{
    char text[64];
    const double kb = static_cast<double>(bytes) / kBytesPerKb;
    if (bytes < kBytesPerKb)
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    else if (std::round(kb) < 1000)
        std::snprintf(text, sizeof text, "%.0f KB", std::round(kb));
    else
        std::snprintf(text, sizeof text, "%.1f MB", kb / 1000.0);
    return text;
}

std::string DescribeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes)
{
    const double change =
        sourceBytes == 0
            ? 0.0
            : 100.0 * (static_cast<double>(outputBytes) - static_cast<double>(sourceBytes)) /
                  static_cast<double>(sourceBytes);
    // The sign is the real difference's, however small. Under 1 % left, whole percents
    // would round to "−100 %", as if nothing were: one decimal, and never 100.0 for a file
    // that has bytes.
    std::string percent = std::to_string(std::llround(std::abs(change))) + " %";
    if (outputBytes > 0 && outputBytes * 100 < sourceBytes) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %%", std::min(-change, 99.9));
        percent = text;
    }
    if (outputBytes < sourceBytes)
        return "\u2212" + percent;
    if (outputBytes > sourceBytes)
        return "+" + percent;
    return percent;
}

std::string DescribeSizeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                               std::optional<long long> limitKb)
{
    std::string text = ReadableSize(sourceBytes) + " \u2192 " + ReadableSize(outputBytes) + " (" +
                       DescribeChange(sourceBytes, outputBytes);
    if (outputBytes > sourceBytes)
        text += ", larger than the source";
    const auto limitBytes = limitKb ? static_cast<std::uintmax_t>(*limitKb) * kBytesPerKb : 0;
    if (limitKb && outputBytes > limitBytes)
        text += ", over the " + ReadableSize(limitBytes) + " limit";
    return text + ")";
}
