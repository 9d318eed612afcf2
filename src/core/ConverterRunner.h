#pragma once

#include "core/platform/childprocess.h"

enum class ConverterOutcome {
    NotStarted,
    Succeeded, // the converter exited by itself with status 0
    Failed,    // it exited with another status: a full disk, an unreadable image
    Crashed    // ended by a signal: whatever it wrote may be cut short
};

// Starts the converter, drains its output so it never stalls on a full pipe, and
// returns once it has ended or could not be started. Runs on a worker thread.
ConverterOutcome ConverterRunWorker(const SpawnRequest &request);
