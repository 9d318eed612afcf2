#pragma once

#include <string>

// The shell's id of the user's desktop folder.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

// The path of a special folder with a trailing separator, or the empty text.
std::string GetSpecialFolderPath(int folderId);

// Asks the desktop to open the target (a web address, or a folder's file:// address) in
// the user's browser or file manager. Where no opener can be started a notice says so;
// nothing else that goes wrong on the way reaches the caller.
void OpenWithShell(const std::string &target);
