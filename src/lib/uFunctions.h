#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing characters whose code is 32 or less.
std::string TrimText(std::string_view text);

// Whether the path leads, following symbolic links, to something that is not a folder.
bool NamesExistingFile(const std::string &path);

// Whether two paths lead to the same file, however they are spelled or linked.
bool NameSameFile(const std::string &first, const std::string &second);

// The shell's id of the user's desktop folder.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

// The path of a special folder with a trailing separator, or the empty text.
std::string GetSpecialFolderPath(int folderId);

// The folder part of a path, with its trailing separator.
std::string FolderPart(const std::string &path);

// Whether the path leads, following symbolic links, to a folder.
bool NamesExistingFolder(const std::string &path);

// Asks the desktop to open the target (a web address) in the user's browser. Nothing
// that goes wrong on the way reaches the caller.
void OpenWithShell(const std::string &target);

// The file version of an executable as "%d.%d.%d.%d", or " " when the file has none.
std::string GetFileVersionText(const std::string &path);
