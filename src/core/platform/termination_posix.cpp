#include "core/platform/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "core/platform/folderfiles_posix.h"

// The handler may only make calls that are safe inside a signal handler, so it walks
// blocks of slots of ready-made lists, each block linked to the next once and kept for
// good: a run takes a free slot, and where none is, a new block.
struct RemovedOnTermination::List {
    std::vector<std::string> paths;
    std::vector<const char *> names;
};

namespace {

constexpr int kSlots = 256;

struct SlotBlock {
    std::atomic<const RemovedOnTermination::List *> slots[kSlots] = {};
    std::atomic<SlotBlock *> next = nullptr;
};

SlotBlock firstBlock;

void RemoveAndEnd(int signal)
{
    for (SlotBlock *block = &firstBlock; block; block = block->next.load()) {
        for (auto &slot : block->slots) {
            const RemovedOnTermination::List *list = slot.load();
            if (!list)
                continue;
            for (const char *name : list->names) {
                if (::unlink(name) == 0 || errno != EISDIR)
                    continue;
                // A folder goes with what else the run put in it (the converter's
                // temporary files).
                const int folder = ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (folder >= 0) {
                    RemoveFilesInFolder(folder);
                    ::close(folder);
                }
                ::rmdir(name);
            }
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::atomic<const RemovedOnTermination::List *> *TakeSlot(const RemovedOnTermination::List *list)
{
    for (SlotBlock *block = &firstBlock;;) {
        for (auto &slot : block->slots) {
            const RemovedOnTermination::List *free = nullptr;
            if (slot.compare_exchange_strong(free, list))
                return &slot;
        }
        SlotBlock *next = block->next.load();
        if (!next) {
            // Another run may link its own block first: then that one is used.
            auto *made = new SlotBlock;
            if (block->next.compare_exchange_strong(next, made))
                next = made;
            else
                delete made;
        }
        block = next;
    }
}

} // namespace

RemovedOnTermination::RemovedOnTermination(const std::vector<std::string> &paths)
    : list_(new List{paths, {}})
{
    for (const auto &path : list_->paths)
        list_->names.push_back(path.c_str());
    slot_ = TakeSlot(list_.get());
}

RemovedOnTermination::~RemovedOnTermination()
{
    slot_->store(nullptr);
}

void CleanUpOnTermination()
{
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

struct TerminationWatch::State {
    // Sent by the program itself when the watch is over.
    static constexpr int kWake = SIGUSR1;
    sigset_t signals;
    std::thread watcher;
};

TerminationWatch::TerminationWatch(std::function<void(int signal)> onSignal)
    : state_(std::make_unique<State>())
{
    sigemptyset(&state_->signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, State::kWake})
        sigaddset(&state_->signals, signal);
    // Blocked here, before any worker starts, so only the watcher ever takes them.
    pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
    state_->watcher = std::thread([signals = state_->signals, onSignal = std::move(onSignal)] {
        int signal = 0;
        if (sigwait(&signals, &signal) == 0 && signal != State::kWake)
            onSignal(signal);
    });
}

TerminationWatch::~TerminationWatch()
{
    Finish();
}

void TerminationWatch::Finish()
{
    if (!state_->watcher.joinable())
        return;
    // A watcher that already took a signal has ended; one still waiting wakes.
    pthread_kill(state_->watcher.native_handle(), State::kWake);
    state_->watcher.join();
}
