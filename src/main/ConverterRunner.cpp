/*
 * Runs a converter process to its end, throws away what it prints, and reduces its end to one of
 * three outcomes.
 */
#include "ConverterRunner.h"

#include <sys/wait.h>

ConverterOutcome ConverterRunWorker(const SpawnRequest &request)
{
    ChildProcess converter = ChildProcess::Start(request);
    if (!converter.Started())
        return ConverterOutcome::NotStarted;
    char piece[255];
    // Reading comes before Wait: a child blocked on a full pipe would never exit.
    while (converter.ReadOutput(piece, sizeof piece) > 0) {
    }
    int status = converter.Wait();
    return status >= 0 && WIFEXITED(status) ? ConverterOutcome::Ended : ConverterOutcome::Crashed;
}
