#include "core/platform/childprocess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long a stopped converter has to remove its temporary files before it is forced.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
// How often a read looks whether the child has ended or its grace is over.
constexpr auto kLookEvery = std::chrono::milliseconds(100);

// Whether the child has ended, leaving it unreaped: its number and its group's stay
// reserved until Wait.
bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        if (errno != EINTR)
            return true;
    return info.si_pid == pid;
}

} // namespace

struct ChildProcess::State {
    pid_t pid = -1;
    FileDescriptor output;   // standard output, when kept apart
    FileDescriptor messages; // standard error, and standard output when shared
    int startError = 0;      // when it did not start
    // When it was asked to stop, since the clock's epoch; 0 while it was not.
    std::atomic<Clock::rep> stopAskedAt = 0;
};

namespace {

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

// What the child needs, made before it exists: between vfork and exec it may only make
// calls that are safe in a signal handler, and change nothing of ours but its own
// descriptors and signal dispositions.
struct ChildSetup {
    const char *program;
    char *const *argv;
    char *const *envp;
    const char *workingDirectory; // null: ours
    int output;                   // becomes its standard output
    int messages;                 // becomes its standard error
    int report;                   // gets errno when the program cannot be started
    pid_t parent;
};

// Makes sure a descriptor survives exec in its place.
void Place(int from, int to)
{
    if (from == to)
        ::fcntl(to, F_SETFD, 0);
    else
        ::dup2(from, to);
}

[[noreturn]] void BecomeTheChild(const ChildSetup &setup)
{
    // A process group of its own: the terminal's Ctrl-C is for us, and we decide
    // whether the converter stops. It dies with us, however we end.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != setup.parent)
        ::_exit(127);
    Place(setup.output, STDOUT_FILENO);
    Place(setup.messages, STDERR_FILENO);
    // Whatever another thread has open at this moment (a network connection, a lock)
    // stays ours; only the report pipe goes on, until exec closes it.
    if (setup.report > STDERR_FILENO + 1)
        ::syscall(SYS_close_range, STDERR_FILENO + 1, setup.report - 1, 0);
    ::syscall(SYS_close_range, setup.report + 1, ~0U, 0);
    // It starts with no signal blocked or ignored, whatever this thread does.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.workingDirectory == nullptr || ::chdir(setup.workingDirectory) == 0)
        ::execve(setup.program, setup.argv, setup.envp);
    const int error = errno;
    [[maybe_unused]] ssize_t ignored = ::write(setup.report, &error, sizeof error);
    ::_exit(127);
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
    const auto failed = [&child](int error) -> ChildProcess {
        child.state_->startError = error;
        return std::move(child);
    };
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return failed(errno);
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    FileDescriptor outputRead, outputWrite;
    if (request.outputApart) {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return failed(errno);
        outputRead = FileDescriptor(ends[0]);
        outputWrite = FileDescriptor(ends[1]);
        // Fewer, larger reads for a photo's pixels; the default stays where this fails.
        ::fcntl(outputRead.Get(), F_SETPIPE_SZ, 1 << 20);
    }

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failed(errno);
    FileDescriptor reportRead(report[0]);
    FileDescriptor reportWrite(report[1]);

    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(request.program);
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    auto argv = PointersTo(argumentTexts);
    auto environmentTexts = EnvironmentFor(request);
    auto envp = PointersTo(environmentTexts);
    const ChildSetup setup{request.program.c_str(),
                           argv.data(),
                           envp.data(),
                           request.workingDirectory.empty() ? nullptr
                                                            : request.workingDirectory.c_str(),
                           request.outputApart ? outputWrite.Get() : writeEnd.Get(),
                           writeEnd.Get(),
                           reportWrite.Get(),
                           ::getpid()};

    // No handler of ours may run in the child before it becomes the program. The child
    // borrows our memory until then (vfork): a copy of a large process's page tables
    // would cost every thread of ours its next writes, the window's too.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::vfork();
    const int forkError = errno;
    if (pid == 0)
        BecomeTheChild(setup);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        return failed(forkError);
    ::setpgid(pid, pid);
    // The report pipe ends when the program starts; before, it carries why it could not.
    reportWrite.Reset();
    int error = 0;
    ssize_t got;
    while ((got = ::read(reportRead.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return failed(error);
    }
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

int ChildProcess::StartError() const
{
    return state_ ? state_->startError : 0;
}

long ChildProcess::Id() const
{
    return state_ ? state_->pid : -1;
}

void ChildProcess::ReadAll(std::string *output, std::string &messages, std::size_t messageLimit)
{
    if (!Started())
        return;
    std::vector<char> buffer(1 << 20);
    const auto keep = [&](bool isOutput, std::string_view data) {
        if (isOutput) {
            if (output)
                output->append(data);
            return;
        }
        messages.append(data);
        if (messages.size() > messageLimit)
            messages.erase(0, messages.size() - messageLimit);
    };
    // Wakes us the moment the child ends; where the system has none, the looks do.
    FileDescriptor ended(static_cast<int>(::syscall(SYS_pidfd_open, state_->pid, 0)));
    bool forced = false;
    for (;;) {
        auto timeout = kLookEvery;
        if (const auto askedAt = state_->stopAskedAt.load(); askedAt != 0 && !forced) {
            const auto left =
                Clock::time_point(Clock::duration(askedAt)) + kStopGrace - Clock::now();
            if (left <= Clock::duration::zero()) {
                ::kill(-state_->pid, SIGKILL);
                forced = true;
            } else {
                timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(left));
            }
        }
        pollfd watched[3];
        nfds_t count = 0;
        for (FileDescriptor *end : {&state_->output, &state_->messages, &ended})
            if (end->Valid())
                watched[count++] = {end->Get(), POLLIN, 0};
        if (::poll(watched, count, static_cast<int>(timeout.count())) < 0 && errno != EINTR)
            return;
        for (FileDescriptor *end : {&state_->output, &state_->messages}) {
            const auto ready = std::find_if(watched, watched + count, [end](const pollfd &p) {
                return end->Valid() && p.fd == end->Get() && p.revents != 0;
            });
            if (ready == watched + count)
                continue;
            const ssize_t got = ::read(end->Get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                end->Reset();
            else
                keep(end == &state_->output, {buffer.data(), static_cast<std::size_t>(got)});
        }
        if (!HasEnded(state_->pid))
            continue;
        // What it wrote before it ended is in the pipes; a process it left behind may
        // keep them open, and is not waited for.
        for (FileDescriptor *end : {&state_->output, &state_->messages}) {
            int held = 0;
            if (end->Valid() && ::ioctl(end->Get(), FIONREAD, &held) == 0) {
                ::fcntl(end->Get(), F_SETFL, ::fcntl(end->Get(), F_GETFL) | O_NONBLOCK);
                while (held > 0) {
                    const ssize_t got = ::read(end->Get(), buffer.data(),
                                               std::min(buffer.size(), std::size_t(held)));
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0)
                        break;
                    held -= static_cast<int>(got);
                    keep(end == &state_->output, {buffer.data(), static_cast<std::size_t>(got)});
                }
            }
            end->Reset();
        }
        return;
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

void ChildProcess::Stop()
{
    if (!Started())
        return;
    auto none = Clock::rep(0);
    state_->stopAskedAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    // Its group holds what it started (a wrapper script's converter). Not yet reaped, the
    // child keeps the group's number from being taken.
    ::kill(-state_->pid, SIGTERM);
}

void ChildProcess::Kill()
{
    if (Started())
        ::kill(-state_->pid, SIGKILL);
}
