/*
 * Trims text and checks paths, reporting a failed lookup as false through error_code instead of
 * throwing.
 */
#include "uFunctions.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string TrimText(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool NamesExistingFile(const std::string &path) {
    if (path.empty())
        return false;
    std::error_code error;
    auto status = fs::status(fs::path(path), error);
    // An existing path other than a folder passes, pipes and devices included, since the type is
    // tested only against directory.
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool NameSameFile(const std::string &first, const std::string &second) {
    std::error_code error;
    return fs::equivalent(fs::path(first), fs::path(second), error) && !error;
}
