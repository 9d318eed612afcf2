#pragma once

#include <mutex>
#include <set>
#include <string>

#include "core/platform/childprocess.h"

enum class ConverterOutcome {
    NotStarted,
    Succeeded,  // the converter exited by itself with status 0
    Failed,     // it exited with another status: a full disk, an unreadable image
    Crashed,    // ended by a signal: whatever it wrote may be cut short
    OutOfMemory // its output could not be held; it was stopped
};

// What one converter run gave.
struct ConverterRun {
    ConverterOutcome outcome = ConverterOutcome::NotStarted;
    std::string output;   // its standard output, when the request kept it apart
    std::string messages; // the last of what it said, for the reason of a failure
    int startError = 0;   // when not started: the system's error number, where there was one
};

// Lets another thread end every converter run that uses it: Ctrl-C in the middle of a
// batch. Each converter has half a second to remove its temporary files, then is forced.
class ConverterStop {
public:
    void Stop();
    bool Stopped() const;

private:
    friend ConverterRun RunConverter(const SpawnRequest &, ConverterStop *);
    // A child added after the stop is stopped at once.
    void Add(ChildProcess *converter);
    void Remove(ChildProcess *converter);

    mutable std::mutex mutex_;
    bool stopped_ = false;
    std::set<ChildProcess *> running_;
};

// How much of the converter's messages a run keeps: their end says what went wrong.
inline constexpr std::size_t kKeptMessageBytes = 4096;

// Starts the converter, drains its output so it never stalls on a full pipe, and
// returns once it has ended or could not be started; what it started ends with it.
// Output too large to hold stops it: the run then keeps only the output's first bytes.
// Runs on a worker thread.
ConverterRun RunConverter(const SpawnRequest &request, ConverterStop *stop = nullptr);
