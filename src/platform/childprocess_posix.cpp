/*
 * Starts a program with posix_spawn and gives the caller its standard output and error as one
 * stream. Start makes the pipe, prepares arguments and environment, and returns a ChildProcess
 * that holds the read end and the process id; on failure it returns the child as first
 * constructed. The caller should read through ReadOutput until it gives 0 and then call Wait,
 * since a child facing a full pipe stops until someone reads. Moving hands over both values and
 * leaves -1 behind.
 */
#include "childprocess_posix.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Owns one descriptor, so the early returns in Start leave no pipe end open; -1 means none is
// held.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnFileActions {
public:
    SpawnFileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    SpawnFileActions(const SpawnFileActions &) = delete;
    SpawnFileActions &operator=(const SpawnFileActions &) = delete;
    ~SpawnFileActions()
    {
        if (ok_)
            posix_spawn_file_actions_destroy(&actions_);
    }
    bool Ok() const { return ok_; }
    posix_spawn_file_actions_t *Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

// Our environment with the request's variables put over it.
std::vector<std::string> EnvironmentFor(const SpawnRequest &request)
{
    std::vector<std::string> result;
    for (char **entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        bool replaced = false;
        // The test for '=' keeps longer names apart: a request for LANG drops "LANG=de" but keeps
        // "LANGUAGE=de".
        for (const auto &[name, value] : request.environment)
            replaced = replaced || (text.size() > name.size() && text.starts_with(name) &&
                                    text[name.size()] == '=');
        if (!replaced)
            result.emplace_back(text);
    }
    for (const auto &[name, value] : request.environment)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into texts, which must stay alive and unchanged while they are used; the
// closing null marks the end for posix_spawn.
std::vector<char *> PointersTo(std::vector<std::string> &texts)
{
    std::vector<char *> result;
    result.reserve(texts.size() + 1);
    for (auto &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess ChildProcess::Start(const SpawnRequest &request)
{
    ChildProcess child;
    int ends[2];
    // Close-on-exec keeps both of these descriptors out of the started program; the copies that
    // dup2 makes on stdout and stderr lack the flag and stay open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return child;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);

    SpawnFileActions actions;
    if (!actions.Ok())
        return child;
    posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO);
    // The folder changes in the child before the program is run, so a relative program path is
    // looked up from there.
    if (!request.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(actions.Get(), request.workingDirectory.c_str());

    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(request.program);
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    auto argv = PointersTo(argumentTexts);
    auto environmentTexts = EnvironmentFor(request);
    auto envp = PointersTo(environmentTexts);

    pid_t pid = -1;
    if (posix_spawn(&pid, request.program.c_str(), actions.Get(), nullptr, argv.data(),
                    envp.data()) != 0)
        return child;
    // Our copy of the write end must go, or the pipe never reports its end.
    writeEnd.Reset();
    child.pid_ = pid;
    // Released, not just read, or readEnd would close the descriptor that child now holds.
    child.output_ = readEnd.Release();
    return child;
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1))
{
}

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept
{
    if (this != &other) {
        // Closed first, or the descriptor held so far would be lost when output_ is overwritten.
        CloseOutput();
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    CloseOutput();
}

void ChildProcess::CloseOutput()
{
    if (output_ >= 0)
        ::close(output_);
    output_ = -1;
}

std::size_t ChildProcess::ReadOutput(char *buffer, std::size_t size)
{
    if (output_ < 0)
        return 0;
    for (;;) {
        ssize_t count = ::read(output_, buffer, size);
        // A count of 0 is the end of the stream. Errors look the same to the caller, except an
        // interrupted read, which is tried again.
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            return 0;
    }
}

int ChildProcess::Wait()
{
    int status = 0;
    if (pid_ <= 0)
        return -1;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Marks the child as collected, so a second Wait returns -1 instead of asking for an id the
    // system may have given to another process.
    pid_ = 0;
    return status;
}
