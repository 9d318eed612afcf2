#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ConversionOptions.h"
#include "core/platform/childprocess.h"

// One conversion, once the source and output fields have passed their checks.
//
// The converter reads the very file that was checked, by its absolute path, and only
// its first frame. It writes under a plain name into a private folder beside the
// output, because it reads patterns ("%d", "[1]", a leading "-") into an output name
// and splits several frames into several files. Only what a finished converter
// produced is moved onto the output path, so a failed run never leaves a partial
// file there, and an output that names the source replaces it only on success.
class OptimizeRun {
public:
    OptimizeRun(const std::string &inputText, const std::string &outputText,
                const ConversionOptions &options, const std::string &converterFolder);
    OptimizeRun(const OptimizeRun &) = delete;
    OptimizeRun &operator=(const OptimizeRun &) = delete;
    // Removes the private folder and whatever the converter left in it.
    ~OptimizeRun();

    // False when there is nowhere to write (the output's folder is missing or closed to us).
    bool Ready() const { return staging_.has_value(); }
    const SpawnRequest &Request() const { return request_; }

    // After the converter has ended: moves its result onto the output path. True only
    // when this run wrote the output.
    bool Complete();

    // The source's size when the run began, and the output's after a completed run.
    std::uintmax_t SourceBytes() const { return sourceBytes_; }
    std::uintmax_t OutputBytes() const { return outputBytes_; }

private:
    std::string output_;
    std::optional<std::string> staging_;
    std::string staged_;
    SpawnRequest request_;
    std::uintmax_t sourceBytes_ = 0;
    std::uintmax_t outputBytes_ = 0;
};

// The path handed to the converter for the source typed as inputText: absolute, and
// trimmed only when the trimmed text leads to the same file.
std::string ConverterSourcePath(const std::string &inputText);
