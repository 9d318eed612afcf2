#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing characters whose code is 32 or less.
std::string TrimText(std::string_view text);

// Whether the path leads, following symbolic links, to something that is not a folder.
bool NamesExistingFile(const std::string &path);

// Whether two paths lead to the same file, however they are spelled or linked.
bool NameSameFile(const std::string &first, const std::string &second);
