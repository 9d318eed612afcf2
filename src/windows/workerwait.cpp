#include "windows/workerwait.h"

#include <memory>
#include <utility>

#include <QEventLoop>
#include <QTimer>

namespace {

// Puts the wait that was under way before this one back in place, however this one ends.
class InnerLoop {
public:
    InnerLoop(QEventLoop *&current, QEventLoop *loop)
        : current_(current), outer_(std::exchange(current, loop))
    {
    }
    InnerLoop(const InnerLoop &) = delete;
    InnerLoop &operator=(const InnerLoop &) = delete;
    ~InnerLoop() { current_ = outer_; }

private:
    QEventLoop *&current_;
    QEventLoop *outer_;
};

} // namespace

bool WorkerWait::Run(std::function<void(std::stop_token)> job,
                     std::optional<std::chrono::milliseconds> limit)
{
    // The newer wait supersedes the one under way, whose job its own start stops.
    if (loop_)
        loop_->quit();
    bool finished = false;
    try {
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
        } ending{worker_, finished};
        const bool started =
            worker_.Start([&finished, &loop, job = std::move(job)](const Worker::Job &work) {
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
        InnerLoop inner(loop_, &loop);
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
