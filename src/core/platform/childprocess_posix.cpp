#include "core/platform/childprocess.h"

#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

extern char **environ;

struct ChildProcess::State {
    pid_t pid = -1;
    FileDescriptor output;   // standard output, when kept apart
    FileDescriptor messages; // standard error, and standard output when shared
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
    FileDescriptor outputRead, outputWrite;
    if (request.outputApart) {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return child;
        outputRead = FileDescriptor(ends[0]);
        outputWrite = FileDescriptor(ends[1]);
        // Fewer, larger reads for a photo's pixels; the default stays where this fails.
        ::fcntl(outputRead.Get(), F_SETPIPE_SZ, 1 << 20);
    }

    SpawnFileActions actions;
    if (!actions.Ok())
        return child;
    posix_spawn_file_actions_adddup2(
        actions.Get(), request.outputApart ? outputWrite.Get() : writeEnd.Get(), STDOUT_FILENO);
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
    // Our copies of the write ends must go, or the pipes never report their end.
    writeEnd.Reset();
    outputWrite.Reset();
    child.state_->pid = pid;
    child.state_->messages = std::move(readEnd);
    child.state_->output = std::move(outputRead);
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

void ChildProcess::ReadAll(std::string *output, std::string &messages, std::size_t messageLimit)
{
    if (!state_)
        return;
    std::vector<char> buffer(1 << 20);
    char *piece = buffer.data();
    for (;;) {
        pollfd pipes[2];
        nfds_t count = 0;
        for (FileDescriptor *end : {&state_->output, &state_->messages})
            if (end->Valid())
                pipes[count++] = {end->Get(), POLLIN, 0};
        if (count == 0)
            return;
        if (::poll(pipes, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (pipes[i].revents == 0)
                continue;
            const bool isOutput = state_->output.Valid() && pipes[i].fd == state_->output.Get();
            const ssize_t got = ::read(pipes[i].fd, piece, buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                (isOutput ? state_->output : state_->messages).Reset();
                continue;
            }
            const std::string_view data(piece, static_cast<std::size_t>(got));
            if (isOutput && output) {
                output->append(data);
            } else if (!isOutput) {
                messages.append(data);
                if (messages.size() > messageLimit)
                    messages.erase(0, messages.size() - messageLimit);
            }
        }
    }
}

std::size_t ChildProcess::ReadOutput(char *buffer, std::size_t size)
{
    if (!state_ || !state_->messages.Valid())
        return 0;
    for (;;) {
        ssize_t count = ::read(state_->messages.Get(), buffer, size);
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
