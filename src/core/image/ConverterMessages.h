#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/image/ConverterRunner.h"
#include "core/image/PixelImage.h"
#include "core/Result.h"

// What the converter's own words mean for the user, from the last of what it said.

// Why it could not convert the source, such as "the file is empty" or "the image is
// 30000 × 30000 pixels, larger than the converter allows (at most 16000 × 16000
// pixels)". request: the run that failed. Its reader's own words are lost where it fails
// without saying why, so it is run once more to tell them; and for an image too large,
// the converter is asked what it allows. A stop ends that run too.
std::string ConverterFailureReason(const std::string &messages, const std::string &source,
                                   const SpawnRequest *request = nullptr,
                                   ConverterStop *stop = nullptr);

// After the converter was ended by a signal: where its pixels beyond its memory had no
// room in the folder of its temporary files (the runtime folder), that folder is full;
// else it crashed.
std::string ConverterCrashReason(const std::string &source, const SpawnRequest &request);

// What the converter allows, as its list of resources says ("Width: 16KP"); 0 where it
// sets no limit or does not say.
struct ConverterLimits {
    std::uint64_t width = 0, height = 0; // pixels
    std::uint64_t memory = 0, disk = 0;  // bytes
    std::string memoryText, diskText;    // as the converter says them ("256MiB")
};
ConverterLimits ReadConverterLimits(const std::string &listed);

// After a conversion that ended well: what it warned of while reading the source, in its
// own words, the first of each kind; empty where it said nothing of that kind.
struct ConverterWarnings {
    std::string picture; // damage to the pixels: "Premature end of JPEG file"
    std::string details; // trouble in the metadata only: "ParseError missing >"
};
ConverterWarnings ReadConverterWarnings(const std::string &messages);

// Why the converter could not be started, from the system's error number: Missing where
// it is not there at all, else what stood in the way ("the converter could not be
// started: Too many open files").
Fault ConverterStartFailure(int error);
