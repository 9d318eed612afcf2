#include "core/platform/opener.h"

#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

bool OpenWithDesktop(const std::string &target)
{
    std::string program = "xdg-open";
    std::string argument = target;
    char *argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // Nothing of ours (a network connection, a lock) lives on in the browser.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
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
