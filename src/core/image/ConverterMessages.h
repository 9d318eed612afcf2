#pragma once

#include <string>

// What the converter's own words mean for the user, from the last of what it said.

// Why it could not convert the source, such as "the file is empty" or "the image is
// larger than the converter allows".
std::string ConverterFailureReason(const std::string &messages, const std::string &source);

// After a conversion that ended well: what it warned of while reading the source, in its
// own words, the first of each kind; empty where it said nothing of that kind.
struct ConverterWarnings {
    std::string picture; // damage to the pixels: "Premature end of JPEG file"
    std::string details; // trouble in the metadata only: "ParseError missing >"
};
ConverterWarnings ReadConverterWarnings(const std::string &messages);

// Why the converter could not be started, from the system's error number: whether it is
// not there at all, and else what stood in the way ("the converter could not be started:
// Too many open files").
bool ConverterIsMissing(int error);
std::string ConverterStartFailure(int error);
