#pragma once

#include "platform/childprocess_posix.h"

enum class ConverterOutcome {
    NotStarted,
    Ended,  // the converter exited by itself, whatever its exit code
    Crashed // ended by a signal: whatever it wrote may be cut short
};

// Starts the converter, drains its output so it never stalls on a full pipe, and
// returns once it has ended or could not be started. Runs on a worker thread.
ConverterOutcome ConverterRunWorker(const SpawnRequest &request);
