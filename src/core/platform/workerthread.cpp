/*
 * Runs one job on a thread of its own and lets the owner either join it or let go. Both sides hold
 * the same State through a shared_ptr, so a detached job can still write to it after the
 * WorkerThread is gone. The mutex in it settles whether onFinished runs or Abandon clears it
 * first.
 */
#include "core/platform/workerthread.h"

#include <mutex>
#include <system_error>

struct WorkerThread::State {
    std::mutex mutex;
    bool finished = false;
    std::function<void()> onFinished;
};

WorkerThread::~WorkerThread()
{
    if (Finished() && thread_.joinable())
        thread_.join();
    else
        Abandon();
}

bool WorkerThread::Start(std::function<void()> job, std::function<void()> onFinished)
{
    if (thread_.joinable())
        return false;
    state_ = std::make_shared<State>();
    state_->onFinished = std::move(onFinished);
    try {
        thread_ = std::thread([state = state_, job = std::move(job)] {
            try {
                job();
            } catch (...) {
            }
            // The lock is held while onFinished runs, so Abandon waits for a call in progress. For
            // the same reason onFinished must not call Finished or Abandon, which would lock this
            // mutex again.
            std::lock_guard lock(state->mutex);
            state->finished = true;
            if (state->onFinished)
                state->onFinished();
            state->onFinished = nullptr;
        });
    } catch (const std::system_error &) {
        state_.reset();
        return false;
    }
    return true;
}

bool WorkerThread::Finished() const
{
    if (!state_)
        return false;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

void WorkerThread::Abandon()
{
    if (state_) {
        std::lock_guard lock(state_->mutex);
        state_->onFinished = nullptr;
    }
    if (thread_.joinable())
        thread_.detach();
}
