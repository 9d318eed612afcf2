#include "core/image/JudgeThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One measure's tasks, on its caller's stack until every helper that joined has left.
struct Job {
    const std::function<bool(std::size_t, int)> *task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    int wanted = 0; // helpers still to join; the rest under the pool's lock
    int joined = 0;
    int working = 0;

    void Work(int slot)
    {
        for (std::size_t index; !failed && (index = next++) < count;) {
            try {
                if (!(*task)(index, slot))
                    failed = true;
            } catch (const std::exception &) {
                failed = true; // out of memory in one part: no measure rather than no program
            }
        }
    }
};

class Helpers {
public:
    Helpers() = default;

    ~Helpers()
    {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (auto &thread : threads_)
            thread.join();
    }

    // Hands the job to up to helpers of them, made now where there are fewer, and works
    // on it until it is done.
    void Run(Job &job, int helpers)
    {
        {
            const std::lock_guard lock(mutex_);
            while (static_cast<int>(threads_.size()) < helpers)
                threads_.emplace_back([this] { Serve(); });
            job.wanted = std::min(job.wanted, helpers);
            if (job.wanted > 0)
                waiting_.push_back(&job);
        }
        if (job.wanted > 0) {
            if (job.wanted == 1)
                wake_.notify_one();
            else
                wake_.notify_all();
        }
        job.Work(0);
        std::unique_lock lock(mutex_);
        // Every task is taken: no helper joins late for nothing.
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &job), waiting_.end());
        left_.wait(lock, [&] { return job.working == 0; });
    }

private:
    void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
            if (closing_)
                return;
            Job &job = *waiting_.front();
            const int slot = ++job.joined;
            ++job.working;
            if (--job.wanted == 0)
                waiting_.pop_front();
            lock.unlock();
            job.Work(slot);
            lock.lock();
            if (--job.working == 0)
                left_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable left_;
    std::deque<Job *> waiting_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

Helpers &SharedHelpers()
{
    static Helpers helpers;
    return helpers;
}

} // namespace

bool RunJudgeTasks(int threads, std::size_t count,
                   const std::function<bool(std::size_t index, int slot)> &task)
{
    Job job;
    job.task = &task;
    job.count = count;
    threads = std::min(threads, kMostJudgeThreads);
    if (threads > 1 && count > 1) {
        job.wanted = static_cast<int>(std::min<std::size_t>(count, threads)) - 1;
        SharedHelpers().Run(job, threads - 1);
    } else {
        job.Work(0);
    }
    return !job.failed;
}
