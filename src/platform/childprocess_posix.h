#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// What to start: the program, its arguments (each handed over unchanged, no shell in
// between), the folder it runs in, and variables set on top of our own environment.
struct SpawnRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::vector<std::pair<std::string, std::string>> environment;
};

// A child process whose standard output and standard error share one pipe that the
// owner reads. Its standard input is ours. Destroying the object closes our end of
// the pipe; a child that was not waited for is left running.
class ChildProcess {
public:
    // An object that did not start a child when the pipe or the process could not be made.
    static ChildProcess Start(const SpawnRequest &request);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Reads what the child wrote; 0 at the end of its output or on an error.
    std::size_t ReadOutput(char *buffer, std::size_t size);

    // Waits without a time limit for the child to end; returns the raw wait status.
    int Wait();

private:
    ChildProcess() = default;
    void CloseOutput();

    pid_t pid_ = -1;
    int output_ = -1;
};
