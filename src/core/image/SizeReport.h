#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A size as people read it: bytes, KB or MB, in UTF-8. A KB is 1000 bytes, as the size
// limit counts it, so an output at the limit reads as the limit.
std::string ReadableSize(std::uintmax_t bytes);

// The same size as a number and its unit, for a front end that writes numbers in the
// user's language: "2.4 MB" is {2.4, 1, Megabytes}.
struct SizeInUnits {
    enum class Unit { Bytes, Kilobytes, Megabytes };
    double amount = 0;
    int decimals = 0;
    Unit unit = Unit::Bytes;
};
SizeInUnits InUnits(std::uintmax_t bytes);

// The change as DescribeChange writes it: "−99.6 %" is {-1, 99.6, 1} (the percent not
// yet rounded to its decimals).
struct ChangeInPercent {
    int sign = 0; // -1 smaller, +1 larger, 0 the same
    double percent = 0;
    int decimals = 0;
};
ChangeInPercent PercentChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes);

// The change alone, as a percentage of the source: "−87 %", "+4 %"; "−99.6 %" where
// less than 1 % is left.
std::string DescribeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes);

// What a run did to the size, such as "2.4 MB → 312 KB (−87 %)". It says when the
// output came out larger than the source, and when it is over the size limit that was
// set (the file at the lowest quality is then still written).
std::string DescribeSizeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                               std::optional<long long> limitKb);
