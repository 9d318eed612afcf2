#include "windows/workerwait.h"

#include <utility>

#include <QEventLoop>
#include <QMetaObject>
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

bool WorkerWait::Run(std::function<void()> job, std::optional<std::chrono::milliseconds> limit)
{
    try {
        QEventLoop loop;
        WorkerThread worker;
        auto wake = [&loop] {
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        };
        if (!worker.Start(std::move(job), wake))
            return false;
        QTimer deadline;
        if (limit) {
            deadline.setSingleShot(true);
            // A coarse timer may fire up to 5 % early; the wait must last the whole limit.
            deadline.setTimerType(Qt::PreciseTimer);
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            deadline.start(*limit);
        }
        {
            InnerLoop inner(loop_, &loop);
            if (!worker.Finished())
                loop.exec();
        }
        return worker.Finished();
    } catch (...) {
        return false;
    }
}

void WorkerWait::Interrupt()
{
    if (loop_)
        loop_->quit();
}
