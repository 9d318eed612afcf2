#pragma once

#include <cstddef>
#include <memory>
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
    // Standard output on a pipe of its own, for data; standard error then has the other.
    bool outputApart = false;
};

// How a child ended.
struct ChildExit {
    enum class Kind {
        Exited,  // by itself; code is its exit status
        Killed,  // by a signal: whatever it wrote may be cut short
        Unknown, // never started, or could not be waited for
    };
    Kind kind = Kind::Unknown;
    int code = -1;

    bool Succeeded() const { return kind == Kind::Exited && code == 0; }
};

// A child process whose standard output and standard error go to pipes that the owner
// reads: one shared, or one each when the output is kept apart. Its standard input is
// ours; it inherits no other handle of ours. It runs in a process group of its own, so
// a terminal's Ctrl-C reaches only us, and it is ended when this program dies.
// Destroying the object closes our end of the pipe; a child that was not waited for
// is left running.
class ChildProcess {
public:
    // An object that did not start a child when the pipe or the process could not be made.
    static ChildProcess Start(const SpawnRequest &request);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ~ChildProcess();

    bool Started() const;
    // Why no child was started: the system's error number (ENOENT for a missing program).
    int StartError() const;
    // The system's number for the process.
    long Id() const;

    // Reads both pipes until the child has ended, so it never stalls on a full one: a
    // kept-apart standard output into output, and of its messages (everything, when the
    // pipes are shared) the last messageLimit bytes. Once the child has ended, only what
    // the pipes already hold is read: a process it left behind may keep them open. A
    // child asked to stop is forced after a grace. The child is not yet waited for; an
    // allocation that fails throws std::bad_alloc, and reading may resume afterwards.
    void ReadAll(std::string *output, std::string &messages, std::size_t messageLimit);

    // Reads what the child wrote on the shared pipe; 0 at its end or on an error.
    std::size_t ReadOutput(char *buffer, std::size_t size);

    // Waits without a time limit for the child to end.
    ChildExit Wait();

    // Asks the child and every process it started to end, giving them the time to clean
    // up (their temporary files); ReadAll forces them once the grace is over. Safe from
    // another thread while ReadAll runs, until the child is waited for.
    void Stop();

    // Ends the child and every process it started at once; it still has to be waited for.
    void Kill();

private:
    struct State;
    explicit ChildProcess(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
