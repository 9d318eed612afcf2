#include "core/image/ConverterRunner.h"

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

ConverterRun RunConverter(const SpawnRequest &request, ConverterStop *stop)
{
    ConverterRun run;
    ChildProcess converter = ChildProcess::Start(request);
    if (!converter.Started()) {
        run.startError = converter.StartError();
        return run;
    }
    // Registered only until its output ends and before it is reaped, so a stop never
    // reaches a process number that another process may have taken.
    if (stop)
        stop->Add(&converter);
    converter.ReadAll(request.outputApart ? &run.output : nullptr, run.messages, kKeptMessageBytes);
    if (stop)
        stop->Remove(&converter);
    const ChildExit exit = converter.Wait();
    if (exit.Succeeded())
        run.outcome = ConverterOutcome::Succeeded;
    else
        run.outcome = exit.kind == ChildExit::Kind::Exited ? ConverterOutcome::Failed
                                                           : ConverterOutcome::Crashed;
    return run;
}
