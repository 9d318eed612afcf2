#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A size as people read it: bytes, KB or MB, in UTF-8. A KB is 1000 bytes, as the size
// limit counts it, so an output at the limit reads as the limit.
std::string ReadableSize(std::uintmax_t bytes);

// The change alone, as a percentage of the source: "−87 %", "+4 %"; "−99.6 %" where
// less than 1 % is left.
std::string DescribeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes);

// What a run did to the size, such as "2.4 MB → 312 KB (−87 %)". It says when the
// output came out larger than the source, and when it is over the size limit that was
// set (the file at the lowest quality is then still written).
std::string DescribeSizeChange(std::uintmax_t sourceBytes, std::uintmax_t outputBytes,
                               std::optional<long long> limitKb);
