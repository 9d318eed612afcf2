// Many runs' files at once, the program then ended from outside as a user's logout ends
// it. Usage: removed_on_termination FOLDER COUNT
// Makes COUNT files in FOLDER, each registered on its own, and ends by SIGTERM.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/termination.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    CleanUpOnTermination();
    std::vector<std::unique_ptr<RemovedOnTermination>> runs;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        const std::string file = std::string(argv[1]) + "/run" + std::to_string(i);
        std::ofstream(file) << "half";
        runs.push_back(std::make_unique<RemovedOnTermination>(std::vector<std::string>{file}));
    }
    // One gone before the end leaves its slot to nobody's files.
    runs.erase(runs.begin());
    std::raise(SIGTERM);
    return 1;
}
