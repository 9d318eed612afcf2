#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/Batch.h"
#include "core/image/ConversionOptions.h"

namespace CLI {
class App;
}

// What brevand-cli was asked, as its options read; a number or name not given is
// nothing, so that "given" is never told from the value.
struct CommandLine {
    std::vector<std::string> sources;
    std::string filesFrom; // a file of source names, "-" for standard input
    bool nulSeparated = false;
    std::string outputFolder;
    std::optional<long long> quality;
    std::optional<long long> maxSizeKb;
    std::optional<long long> width;
    std::optional<long long> height;
    std::optional<long long> longEdge;
    std::optional<long long> shortEdge;
    std::optional<long long> percent;
    std::optional<std::string> box; // "1920x1080"
    bool enlarge = false;           // a smaller picture is enlarged to the size asked
    bool neverEnlarge = false;      // a smaller one is left at its size
    // How the outputs are named, and whether each goes beside its source.
    std::string prefix;
    std::string suffix;
    std::string namePattern;
    bool besideSource = false;
    std::optional<std::string> filter; // as the list spells it, whatever case was typed
    std::optional<std::string> look;   // a level's name
    std::optional<std::string> format; // a format's name, or "same" or "auto"
    std::vector<std::string> formats;  // those "auto" may choose; all when none
    std::optional<int> jobs;
    bool keepDetails = false;
    bool keepFileDate = false;
    bool allowLarger = false;
    bool recursive = false;
    bool overwrite = false;
    bool json = false;
    bool dryRun = false;
    bool quiet = false;
    bool verbose = false;
};

// Binds the options, with their help, to line.
void BindOptions(CLI::App &app, CommandLine &line);

// What makes the options read as a whole unusable, or empty. The sources are checked
// after --files-from has been read.
std::string ProblemOf(const CommandLine &line);

// The outputs' names the command line means.
OutputNaming NamingOf(const CommandLine &line);

// The conversion options the command line means: the Filters dialog's fresh start
// (the quality on, the rest off), with what was given.
ConversionOptions OptionsOf(const CommandLine &line);
