#pragma once

#include <string>

// What the converter's own words mean for the user, from the last of what it said.

// Why it could not convert the source, such as "the file is empty" or "the image is
// larger than the converter allows".
std::string ConverterFailureReason(const std::string &messages, const std::string &source);

// After a conversion that ended well: what it warned of while reading the source, such
// as "the source is damaged: Premature end of JPEG file"; empty when nothing.
std::string ConverterWarning(const std::string &messages);
