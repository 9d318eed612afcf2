#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class QObject;

// A thread of a window's own for one job at a time, the job's results handed back on the
// thread that made the worker. A newer job supersedes the one under way: that one is asked
// to stop, and nothing it hands back afterwards arrives. The worker's end stops its job and
// waits for the thread, so nothing of a window runs on once the window is gone. The thread
// ends when there is nothing left to do and is started again by the next job.
class Worker {
public:
    // What a job is given: whether it is asked to stop, and a way back to the owner.
    class Job {
    public:
        std::stop_token StopToken() const { return stop_; }
        bool Stopped() const { return stop_.stop_requested(); }
        // Runs what on the owner's thread, unless this job is stopped or superseded by then.
        void Deliver(std::function<void()> what) const;

    private:
        friend class Worker;
        struct State;
        Job(std::shared_ptr<State> state, std::stop_token stop, unsigned id)
            : state_(std::move(state)), stop_(std::move(stop)), id_(id)
        {
        }
        std::shared_ptr<State> state_;
        std::stop_token stop_;
        unsigned id_;
    };

    Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
    ~Worker();

    // Runs job on the worker's thread once the job under way, now asked to stop, has ended.
    // Exceptions from the job are dropped. False when no thread could be started.
    bool Start(std::function<void(const Job &)> job);
    // The job under way is asked to stop, one waiting to start is dropped, and nothing of
    // either is delivered.
    void Stop();
    // True until the jobs started, stopped ones too, have ended.
    bool Busy() const;

private:
    void RunJobs();

    std::unique_ptr<QObject> mailbox_; // on the owner's thread: what the jobs deliver
    std::shared_ptr<Job::State> state_;
    std::thread thread_;
};
