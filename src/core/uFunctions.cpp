/*
 * Small helpers for text and paths. The path checks use the error_code forms of std::filesystem,
 * so a path that is missing or cannot be examined gives false instead of an exception.
 */
#include "core/uFunctions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/platform/fileversion.h"

namespace fs = std::filesystem;

std::string TrimText(std::string_view text)
{
    // Compared as unsigned, so bytes of 128 and up, as in UTF-8 text, are not taken for negative
    // codes and trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string LowerText(std::string_view text)
{
    std::string lower(text);
    // The unsigned parameter matters: std::tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool NamesExistingFile(const std::string &path)
{
    if (path.empty())
        return false;
    std::error_code error;
    // A pipe, a device or a socket would leave the converter waiting for ever.
    return fs::is_regular_file(fs::path(path), error) && !error;
}

bool NameSameFile(const std::string &first, const std::string &second)
{
    std::error_code error;
    return fs::equivalent(fs::path(first), fs::path(second), error) && !error;
}

std::string FolderPart(const std::string &path)
{
    // The separator stays on: "/a/b.txt" gives "/a/", while a bare "b.txt" gives the empty text.
    auto separator = path.rfind('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool NamesExistingFolder(const std::string &path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

std::string GetFileVersionText(const std::string &path)
{
    auto version = ReadFileVersion(path);
    if (!version)
        return " ";
    const auto &[major, minor, patch, tweak] = *version;
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "." +
           std::to_string(tweak);
}
