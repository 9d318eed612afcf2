#include "core/ConverterRunner.h"

ConverterOutcome ConverterRunWorker(const SpawnRequest &request)
{
    ChildProcess converter = ChildProcess::Start(request);
    if (!converter.Started())
        return ConverterOutcome::NotStarted;
    char piece[255];
    while (converter.ReadOutput(piece, sizeof piece) > 0) {
    }
    const ChildExit exit = converter.Wait();
    if (exit.Succeeded())
        return ConverterOutcome::Succeeded;
    return exit.kind == ChildExit::Kind::Exited ? ConverterOutcome::Failed
                                                : ConverterOutcome::Crashed;
}
