#include "windows/workerwait.h"

#include <memory>
#include <utility>

#include <QEventLoop>
#include <QTimer>

namespace {

// Puts the wait that was under way before this one back in place, however this one ends.
template <typename T> class Inner {
public:
    Inner(T &current, T inner) : current_(current), outer_(std::exchange(current, inner)) {}
    Inner(const Inner &) = delete;
    Inner &operator=(const Inner &) = delete;
    ~Inner() { current_ = outer_; }

private:
    T &current_;
    T outer_;
};

} // namespace

bool WorkerWait::Run(std::function<void(std::stop_token)> job,
                     std::optional<std::chrono::milliseconds> limit)
{
    bool finished = false;
    try {
        if (workers_.size() <= depth_)
            workers_.push_back(std::make_unique<Worker>());
        Worker &worker = *workers_[depth_];
        const Inner<std::size_t> depth(depth_, depth_ + 1);
        QEventLoop loop;
        // What the job hands back arrives only while this wait lasts: a wait that ends
        // otherwise stops the job before the loop goes.
        struct Ending {
            Worker &worker;
            const bool &finished;
            ~Ending()
            {
                if (!finished)
                    worker.Stop();
            }
        } ending{worker, finished};
        const bool started =
            worker.Start([&finished, &loop, job = std::move(job)](const Worker::Job &work) {
                job(work.StopToken());
                work.Deliver([&finished, &loop] {
                    finished = true;
                    loop.quit();
                });
            });
        if (!started)
            return false;
        QTimer deadline;
        if (limit) {
            deadline.setSingleShot(true);
            // A coarse timer may fire up to 5 % early; the wait must last the whole limit.
            deadline.setTimerType(Qt::PreciseTimer);
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            deadline.start(*limit);
        }
        const Inner<QEventLoop *> inner(loop_, &loop);
        loop.exec();
    } catch (...) {
    }
    return finished;
}

void WorkerWait::Interrupt()
{
    if (loop_)
        loop_->quit();
}
