#pragma once

#include <optional>
#include <string>

// The running executable, and its folder with a trailing separator.
std::string ExecutablePath();
std::string ExecutableFolder();

// Creates a new folder only we can use inside parent; nothing when it cannot be made.
std::optional<std::string> MakePrivateFolder(const std::string &parent, const std::string &prefix);

// Pushes a file's data to the disk before it takes another file's place.
void FlushFile(const std::string &path);
