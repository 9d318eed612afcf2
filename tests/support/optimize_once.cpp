// One conversion as the program runs it, ended from outside by the test.
// Usage: optimize_once CONVERTER-FOLDER SOURCE OUTPUT

#include <cstdio>

#include "core/ConverterRunner.h"
#include "core/OptimizeRun.h"
#include "core/platform/termination.h"

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    CleanUpOnTermination();
    OptimizeRun run(argv[2], argv[3], ConversionOptions{}, argv[1]);
    if (!run.Ready())
        return 1;
    return ConverterRunWorker(run.Request()) == ConverterOutcome::Succeeded && run.Complete() ? 0
                                                                                              : 1;
}
