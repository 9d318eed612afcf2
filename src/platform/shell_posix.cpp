#include "shell_posix.h"

#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

bool OpenWithDesktop(const std::string &target)
{
    std::string program = "xdg-open";
    std::string argument = target;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener may take its time; it is reaped on a thread of its own so the caller
    // never waits and no finished child lingers.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
