#include "core/platform/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <unistd.h>

// The handler may only make calls that are safe inside a signal handler, so it walks
// fixed slots of ready-made lists.
struct RemovedOnTermination::List {
    std::vector<std::string> paths;
    std::vector<const char *> names;
};

namespace {

constexpr int kSlots = 256;
std::atomic<const std::vector<const char *> *> slots[kSlots];

void RemoveAndEnd(int signal)
{
    for (auto &slot : slots) {
        if (const auto *names = slot.load()) {
            for (const char *name : *names)
                if (::unlink(name) != 0 && errno == EISDIR)
                    ::rmdir(name);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

RemovedOnTermination::RemovedOnTermination(const std::vector<std::string> &paths)
    : list_(new List{paths, {}})
{
    for (const auto &path : list_->paths)
        list_->names.push_back(path.c_str());
    for (int i = 0; i < kSlots; ++i) {
        const std::vector<const char *> *free = nullptr;
        if (slots[i].compare_exchange_strong(free, &list_->names)) {
            slot_ = i;
            break;
        }
    }
}

RemovedOnTermination::~RemovedOnTermination()
{
    if (slot_ >= 0)
        slots[slot_].store(nullptr);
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
