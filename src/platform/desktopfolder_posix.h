#pragma once

#include <string>

// The user's desktop folder: XDG_DESKTOP_DIR from the user-dirs.dirs of the
// configuration folder, else $HOME/Desktop; empty when neither can be told.
std::string DesktopFolder();
