/*
 * Turns byte counts into short readable text. InUnits and PercentChange choose the number, its
 * decimals and its unit or sign; ReadableSize and DescribeChange format those, and
 * DescribeSizeChange joins the pieces into one line with its warnings.
 */
#include "core/image/SizeReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/image/ConversionOptions.h"

SizeInUnits InUnits(std::uintmax_t bytes)
{
    const double kb = static_cast<double>(bytes) / kBytesPerKb;
    if (bytes < kBytesPerKb)
        return {static_cast<double>(bytes), 0, SizeInUnits::Unit::Bytes};
    // The rounded value is tested, so 999,499 bytes reads 999 KB while 999,500 moves on to 1.0 MB
    // rather than 1000 KB.
    if (std::round(kb) < 1000)
        return {std::round(kb), 0, SizeInUnits::Unit::Kilobytes};
    return {kb / 1000.0, 1, SizeInUnits::Unit::Megabytes};
}

std::string ReadableSize(std::uintmax_t bytes)
{
    char text[64];
    const SizeInUnits size = InUnits(bytes);
    switch (size.unit) {
    case SizeInUnits::Unit::Bytes:
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
        break;
    case SizeInUnits::Unit::Kilobytes:
        std::snprintf(text, sizeof text, "%.0f KB", size.amount);
        break;
    case SizeInUnits::Unit::Megabytes:
        std::snprintf(text, sizeof text, "%.1f MB", size.amount);
        break;
    }
    return text;
}

// From 1,000,000 bytes to 4,000 gives 99.6 with one decimal; to 100 bytes, 99.99 is capped at
// 99.9. An output of 0 bytes does give a whole 100.
ChangeInPercent PercentChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes)
{
    // An empty source has no share to take, so the percentage is 0 while the sign still shows
    // growth: "+0 %".
    const double change =
        sourceBytes == 0
            ? 0.0
            : 100.0 * (static_cast<double>(outputBytes) - static_cast<double>(sourceBytes)) /
                  static_cast<double>(sourceBytes);
    const int sign = outputBytes < sourceBytes ? -1 : outputBytes > sourceBytes ? 1 : 0;
    // The sign is the real difference's, however small. Under 1 % left, whole percents
    // would round to "−100 %", as if nothing were: one decimal, and never 100.0 for a file
    // that has bytes.
    if (outputBytes > 0 && outputBytes * 100 < sourceBytes)
        return {sign, std::min(-change, 99.9), 1};
    // The percent is stored without its sign, which the caller writes from the sign field.
    return {sign, static_cast<double>(std::llround(std::abs(change))), 0};
}

std::string DescribeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes)
{
    const ChangeInPercent change = PercentChange(sourceBytes, outputBytes);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f %%", change.decimals, change.percent);
    if (change.sign < 0)
        return "\u2212" + std::string(text);
    if (change.sign > 0)
        return "+" + std::string(text);
    return text;
}

std::string DescribeSizeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                               std::optional<long long> limitKb)
{
    std::string text = ReadableSize(sourceBytes) + " \u2192 " + ReadableSize(outputBytes) + " (" +
                       DescribeChange(sourceBytes, outputBytes);
    if (outputBytes > sourceBytes)
        text += ", larger than the source";
    // The 0 used without a limit is no real bound, hence the second test of limitKb below. An
    // output of exactly the limit is not over it.
    const auto limitBytes = limitKb ? static_cast<std::uintmax_t>(*limitKb) * kBytesPerKb : 0;
    if (limitKb && outputBytes > limitBytes)
        text += ", over the " + ReadableSize(limitBytes) + " limit";
    return text + ")";
}
