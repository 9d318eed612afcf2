/*
 * Runs a job on a worker thread while a local event loop keeps the calling thread handling events,
 * until the job ends, the limit passes or Interrupt quits the loop.
 */
#include "workerwait.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <utility>

bool WorkerWait::Run(std::function<void()> job, std::optional<std::chrono::milliseconds> limit)
{
    try {
        QEventLoop loop;
        WorkerThread worker;
        auto wake = [&loop] {
            // Queued, so that a job ending before exec() still stops the loop: a direct quit()
            // would be lost there.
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
        // A Run nested inside this loop puts the outer loop back when it ends.
        QEventLoop *outer = std::exchange(loop_, &loop);
        if (!worker.Finished())
            loop.exec();
        loop_ = outer;
        // Asked again after the loop, so a job that ended just as the limit fired still counts as
        // finished.
        bool finished = worker.Finished();
        if (!finished)
            worker.Abandon();
        return finished;
    } catch (...) {
        return false;
    }
}

void WorkerWait::Interrupt()
{
    if (loop_)
        loop_->quit();
}
