#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a run leaves on disk while it lasts, removed when the program is ended from
// outside (SIGTERM at logout, SIGHUP, Ctrl-C) while the object lives: each path in
// turn, files first, then the folders that held them. However many live at once.
class RemovedOnTermination {
public:
    explicit RemovedOnTermination(const std::vector<std::string> &paths);
    RemovedOnTermination(const RemovedOnTermination &) = delete;
    RemovedOnTermination &operator=(const RemovedOnTermination &) = delete;
    ~RemovedOnTermination();

    struct List;

private:
    std::unique_ptr<List> list_;
    std::atomic<const List *> *slot_ = nullptr;
};

// From now on the program, when so ended, removes what is registered and then ends as
// the signal would have ended it.
void CleanUpOnTermination();

// Takes the signals that would end the program (Ctrl-C, SIGTERM, SIGHUP) on a thread of
// its own, so that they end nothing, and runs onSignal there with the first that comes.
// Made before any other thread starts, so that none of them takes the signals.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void(int signal)> onSignal);
    TerminationWatch(const TerminationWatch &) = delete;
    TerminationWatch &operator=(const TerminationWatch &) = delete;
    ~TerminationWatch();

    // Ends the watch: afterwards onSignal has run or never will.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
