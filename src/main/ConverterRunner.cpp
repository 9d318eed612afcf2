#include "ConverterRunner.h"

void ConverterRunWorker(const SpawnRequest &request)
{
    ChildProcess converter = ChildProcess::Start(request);
    if (!converter.Started())
        return;
    char piece[255];
    while (converter.ReadOutput(piece, sizeof piece) > 0) {
    }
    converter.Wait();
}
