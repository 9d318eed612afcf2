#pragma once

#include <functional>
#include <memory>
#include <thread>

// A thread started for one job. Its owner either sees it finish, and the thread is
// joined, or gives up on it: the job then runs on to its end, detached, and tells
// no one. Jobs that outlive the program end with the process.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;
    ~WorkerThread();

    // Runs job on a new thread, then onFinished on that thread unless the owner gave up
    // first. Exceptions from the job are dropped. False when no thread could be started.
    bool Start(std::function<void()> job, std::function<void()> onFinished);

    bool Finished() const;

    // After this returns, onFinished is never called.
    void Abandon();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
