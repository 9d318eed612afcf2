#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "windows/worker.h"

class QEventLoop;

// Runs a job on the waiter's worker while the user-interface thread sleeps in a nested
// event loop, so windows stay live and other handlers can run inside the wait. The wait
// ends when the job finishes, when Interrupt() is called, or at the time limit; a job
// still running then is asked to stop and tells no one, and the waiter's end waits for it.
class WorkerWait {
public:
    WorkerWait() = default;
    WorkerWait(const WorkerWait &) = delete;
    WorkerWait &operator=(const WorkerWait &) = delete;

    // True when the job finished within the wait. False also when no thread could be
    // started.
    bool Run(std::function<void(std::stop_token)> job,
             std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Ends a wait that is under way; does nothing otherwise.
    void Interrupt();

    bool Waiting() const { return loop_ != nullptr; }

private:
    QEventLoop *loop_ = nullptr;
    // One worker for each wait inside another: a wait begun by a handler during a wait
    // leaves the job of the one it is inside running.
    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t depth_ = 0;
};
