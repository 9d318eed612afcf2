/*
 * Runs jobs one after another on a thread and posts their results to the owner's thread. Start
 * parks a job in a single waiting slot, and RunJobs empties that slot until it finds nothing
 * there. Start and Stop raise a counter under the shared mutex, and Deliver compares a job's id
 * with it both on posting and on arrival.
 */
#include "windows/worker.h"

#include <mutex>
#include <optional>
#include <system_error>

#include <QMetaObject>
#include <QObject>

// Held by shared pointer because posted deliveries and copies of a Job can outlive the Worker.
struct Worker::Job::State {
    QObject *mailbox = nullptr;
    mutable std::mutex mutex;
    unsigned current = 0; // the job whose deliveries count; moved on by Start and Stop
    bool threadRunning = false;
    std::stop_source running; // of the job under way
    struct Waiting {
        std::function<void(const Job &)> job;
        std::stop_source stop;
        unsigned id = 0;
    };
    std::optional<Waiting> waiting;
};

void Worker::Job::Deliver(std::function<void()> what) const
{
    const std::lock_guard lock(state_->mutex);
    if (state_->current != id_ || stop_.stop_requested())
        return;
    // Checked again on arrival: a Start or a Stop in between leaves it undone.
    QMetaObject::invokeMethod(
        state_->mailbox,
        [state = state_, id = id_, what = std::move(what)] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->current != id)
                    return;
            }
            // Called with the mutex released: what may itself call Start, Stop or Busy, which lock
            // it again.
            what();
        },
        Qt::QueuedConnection);
}

Worker::Worker() : mailbox_(std::make_unique<QObject>()), state_(std::make_shared<Job::State>())
{
    state_->mailbox = mailbox_.get();
}

Worker::~Worker()
{
    // The thread is joined before mailbox_ is destroyed, so no job can post to a dead object;
    // calls still queued go with the mailbox.
    Stop();
    if (thread_.joinable())
        thread_.join();
}

bool Worker::Start(std::function<void(const Job &)> job)
{
    bool startThread = false;
    {
        const std::lock_guard lock(state_->mutex);
        state_->running.request_stop();
        if (state_->waiting)
            state_->waiting->stop.request_stop();
        // Overwrites a job that has not begun. Raising current from 4 to 5, say, makes this job
        // number 5 and cuts off every delivery of job 4.
        state_->waiting = Job::State::Waiting{std::move(job), {}, ++state_->current};
        startThread = !state_->threadRunning;
        state_->threadRunning = true;
    }
    if (!startThread)
        return true;
    // The thread before has said it ends: only its return is left to wait for.
    if (thread_.joinable())
        thread_.join();
    try {
        thread_ = std::thread([this] { RunJobs(); });
    } catch (const std::system_error &) {
        const std::lock_guard lock(state_->mutex);
        // Emptied and marked as not running, so Busy is false and the next Start tries a new
        // thread.
        state_->waiting.reset();
        state_->threadRunning = false;
        return false;
    }
    return true;
}

void Worker::RunJobs()
{
    const std::shared_ptr<Job::State> state = state_;
    for (;;) {
        Job::State::Waiting next;
        {
            const std::lock_guard lock(state->mutex);
            if (!state->waiting) {
                // Cleared under the same lock that found the slot empty. A Start therefore either
                // leaves its job where this thread will still see it, or learns that it must start
                // a thread.
                state->threadRunning = false;
                return;
            }
            next = std::move(*state->waiting);
            state->waiting.reset();
            // Copies of a stop_source share one state, so a request made through running reaches
            // the token the job holds.
            state->running = next.stop;
        }
        try {
            next.job(Job(state, next.stop.get_token(), next.id));
        } catch (...) {
        }
    }
}

void Worker::Stop()
{
    const std::lock_guard lock(state_->mutex);
    ++state_->current;
    state_->running.request_stop();
    if (state_->waiting)
        state_->waiting->stop.request_stop();
    state_->waiting.reset();
}

bool Worker::Busy() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->threadRunning;
}
