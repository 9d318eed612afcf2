#include "core/ConverterRunner.h"

void ConverterStop::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (ChildProcess *converter : running_)
        converter->Kill();
}

bool ConverterStop::Stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void ConverterStop::Add(ChildProcess *converter)
{
    std::lock_guard lock(mutex_);
    running_.insert(converter);
    if (stopped_)
        converter->Kill();
}

void ConverterStop::Remove(ChildProcess *converter)
{
    std::lock_guard lock(mutex_);
    running_.erase(converter);
}

ConverterOutcome ConverterRunWorker(const SpawnRequest &request, ConverterStop *stop)
{
    ChildProcess converter = ChildProcess::Start(request);
    if (!converter.Started())
        return ConverterOutcome::NotStarted;
    // Registered only until its output ends and before it is reaped, so a stop never
    // reaches a process number that another process may have taken.
    if (stop)
        stop->Add(&converter);
    char piece[255];
    while (converter.ReadOutput(piece, sizeof piece) > 0) {
    }
    if (stop)
        stop->Remove(&converter);
    const ChildExit exit = converter.Wait();
    if (exit.Succeeded())
        return ConverterOutcome::Succeeded;
    return exit.kind == ChildExit::Kind::Exited ? ConverterOutcome::Failed
                                                : ConverterOutcome::Crashed;
}
