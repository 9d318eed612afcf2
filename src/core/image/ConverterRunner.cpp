#include "core/image/ConverterRunner.h"

#include <algorithm>
#include <new>

namespace {

// What a run that ran out of memory keeps of the pixels: their header, which says the
// picture's size.
constexpr std::size_t kKeptHeaderBytes = 64;

} // namespace

void ConverterStop::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (ChildProcess *converter : running_)
        converter->Stop();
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
        converter->Stop();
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
    // Registered only until it has ended and before it is reaped, so a stop never
    // reaches a process number that another process may have taken.
    if (stop)
        stop->Add(&converter);
    bool outOfMemory = false;
    try {
        converter.ReadAll(request.outputApart ? &run.output : nullptr, run.messages,
                          kKeptMessageBytes);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
        run.output.resize(std::min(run.output.size(), kKeptHeaderBytes));
        run.output.shrink_to_fit();
        converter.Stop();
        try {
            converter.ReadAll(nullptr, run.messages, kKeptMessageBytes);
        } catch (const std::bad_alloc &) {
            converter.Kill();
        }
    }
    if (stop)
        stop->Remove(&converter);
    // Whatever it left behind goes with it: a wrapper script's converter still at work.
    converter.Kill();
    const ChildExit exit = converter.Wait();
    if (outOfMemory)
        run.outcome = ConverterOutcome::OutOfMemory;
    else if (exit.Succeeded())
        run.outcome = ConverterOutcome::Succeeded;
    else
        run.outcome = exit.kind == ChildExit::Kind::Exited ? ConverterOutcome::Failed
                                                           : ConverterOutcome::Crashed;
    return run;
}
