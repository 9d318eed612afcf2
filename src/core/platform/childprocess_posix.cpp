#include "core/platform/childprocess.h"

#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

extern char **environ;

struct ChildProcess::State {
    pid_t pid = -1;
    FileDescriptor output;
};

namespace {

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

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess &&other) noexcept = default;
ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept = default;
ChildProcess::~ChildProcess() = default;

ChildProcess ChildProcess::Start(const SpawnRequest &request)
{
    ChildProcess child(std::make_unique<State>());
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return child;
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);

    SpawnFileActions actions;
    if (!actions.Ok())
        return child;
    posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO);
    // Whatever another thread has open at this moment (a network connection, a lock)
    // stays ours.
    posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);
    if (!request.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(actions.Get(), request.workingDirectory.c_str());

    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(request.program);
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    auto argv = PointersTo(argumentTexts);
    auto environmentTexts = EnvironmentFor(request);
    auto envp = PointersTo(environmentTexts);

    // The child starts with no signal blocked or ignored, whatever this thread does.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return child;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, request.program.c_str(), actions.Get(), &attributes,
                                    argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return child;
    // Our copy of the write end must go, or the pipe never reports its end.
    writeEnd.Reset();
    child.state_->pid = pid;
    child.state_->output = std::move(readEnd);
    return child;
}

bool ChildProcess::Started() const
{
    return state_ && state_->pid > 0;
}

long ChildProcess::Id() const
{
    return state_ ? state_->pid : -1;
}

std::size_t ChildProcess::ReadOutput(char *buffer, std::size_t size)
{
    if (!state_ || !state_->output.Valid())
        return 0;
    for (;;) {
        ssize_t count = ::read(state_->output.Get(), buffer, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            return 0;
    }
}

ChildExit ChildProcess::Wait()
{
    if (!Started())
        return {};
    int status = 0;
    while (::waitpid(state_->pid, &status, 0) < 0) {
        if (errno != EINTR)
            return {};
    }
    state_->pid = 0;
    if (WIFEXITED(status))
        return {ChildExit::Kind::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status))
        return {ChildExit::Kind::Killed, WTERMSIG(status)};
    return {};
}

void ChildProcess::Kill()
{
    if (Started())
        ::kill(state_->pid, SIGKILL);
}
