#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing characters whose code is 32 or less.
std::string TrimText(std::string_view text);

// The text with its ASCII capitals made small; other bytes as they are.
std::string LowerText(std::string_view text);

// Whether the path leads, following symbolic links, to a regular file.
bool NamesExistingFile(const std::string &path);

// Whether two paths lead to the same file, however they are spelled or linked.
bool NameSameFile(const std::string &first, const std::string &second);

// The folder part of a path, with its trailing separator.
std::string FolderPart(const std::string &path);

// Whether the path leads, following symbolic links, to a folder.
bool NamesExistingFolder(const std::string &path);

// The file version of an executable as "%d.%d.%d.%d", or " " when the file has none.
std::string GetFileVersionText(const std::string &path);
