/*
 * Looks the desktop folder up in the user's XDG settings file and falls back to a fixed name under
 * the home folder. Home is read once and handed down, and an empty string stands for "not known"
 * at each step.
 */
#include "desktopfolder_posix.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

std::string Variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The value of XDG_DESKTOP_DIR as written: "$HOME/yyy" or an absolute "/yyy".
std::string ConfiguredDesktop(const std::string &home)
{
    std::string config = Variable("XDG_CONFIG_HOME");
    // A relative path counts as unset, since the folder would then depend on where the program was
    // started.
    if (config.empty() || config.front() != '/') {
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    while (std::getline(dirs, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (!text.starts_with(key))
            continue;
        text.remove_prefix(key.size());
        // A line without both quotes is passed over, so a later one can still set the folder.
        if (text.size() < 2 || text.front() != '"' || text.find('"', 1) == std::string_view::npos)
            continue;
        text = text.substr(1, text.find('"', 1) - 1);
        if (text.starts_with("$HOME")) {
            if (home.empty())
                return {};
            // With home "/home/u", "$HOME/Pictures" loses its first five characters and becomes
            // "/home/u/Pictures".
            return home + std::string(text.substr(5));
        }
        if (text.starts_with("/"))
            return std::string(text);
    }
    // A file that cannot be opened also ends here, as the first getline fails.
    return {};
}

} // namespace

std::string DesktopFolder()
{
    const std::string home = Variable("HOME");
    std::string configured = ConfiguredDesktop(home);
    if (!configured.empty())
        return configured;
    return home.empty() ? std::string() : home + "/Desktop";
}
