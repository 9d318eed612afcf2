#pragma once

#include "platform/childprocess_posix.h"

// Starts the converter, drains its output so it never stalls on a full pipe, and
// returns once it has ended or could not be started. Runs on a worker thread.
void ConverterRunWorker(const SpawnRequest &request);
